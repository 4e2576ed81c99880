// Which operations an assignment, a POKE, an IF or a FOR becomes: the
// fused forms are what makes these statements fast, and a program that
// gives the right screen through the long way would not show that it lost
// them. The operations a program uses are read from its operation table in
// the listing.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "helpers/run_program.h"
#include "helpers/test_files.h"
#include "helpers/test_names.h"

namespace kvl::test {
namespace {

// A case passes when every name in uses is in the program's operation table and no name in avoids
// is. The options have an empty default, so most rows can leave them out.
struct Case {
  const char* source;
  const char* level;
  std::vector<std::string> uses;
  std::vector<std::string> avoids;
  std::vector<std::string> options = {};
};

// A failing case shows its text.
void PrintTo(const Case& c, std::ostream* os) { *os << c.source << " " << c.level; }

// The routines of rt_optab, from the listing's ".WORD" lines after it.
std::set<std::string> operationTable(const std::string& listing) {
  std::set<std::string> names;
  std::istringstream in(listing);
  std::string line;
  bool inTable = false;
  while (std::getline(in, line)) {
    if (line.find("rt_optab:") != std::string::npos) {
      inTable = true;
      // The label's own line is skipped here, because without a .WORD on it the check below would
      // end the table before its first entry.
      continue;
    }
    if (!inTable) continue;
    const size_t word = line.find(".WORD ");
    // The first line without .WORD closes the table, so words further down the listing are not
    // counted. If the label is never found the set stays empty. That would satisfy every avoids
    // list, so each case also needs at least one name in uses.
    if (word == std::string::npos) break;
    // The 6 is the length of ".WORD " with its blank. The rest of the line is kept whole, so
    // anything after the name would become part of it and the lookup would miss.
    names.insert(line.substr(word + 6));
  }
  return names;
}

const std::vector<Case>& cases() {
  // One table serves the whole program, so a name in uses does not tell which statement needed it.
  // In V=P*2:V=2*P either statement alone could bring in rt_op_v_dbl_set; it is avoids, with
  // rt_op_vc_mul_set and rt_fmul, that catches the other one taking a longer way. Neighbouring
  // rows often change one thing and swap the lists: P/8 against P/3, or a FOR loop with and
  // without the *F - that follows it.
  static const std::vector<Case> all = {
      {"10 V=V+1:V=V-99\n", "-O0", {"rt_op_step"}, {"rt_fadd", "rt_fsub"}},
      {"10 V=V+1\n", "-O2", {"rt_op_vc_add_set"}, {"rt_op_step"}, {"--rom-fp"}},
      {"10 V=V+100:V=V+0:V=V+1.5\n", "-O2", {"rt_op_vc_add_set"}, {"rt_op_step"}},
      {"10 V=V+100\n", "-O1", {"rt_fadd"}, {"rt_op_step", "rt_op_vc_add_set"}},
      {"10 V=1+V\n", "-O2", {"rt_fadd"}, {"rt_op_vc_add_set", "rt_op_step"}},
      {"10 V=P-Q:V=P*Q:V=P/Q\n", "-O2",
       {"rt_op_vv_sub_set", "rt_op_vv_mul_set", "rt_op_vv_div_set"},
       {"rt_fsub", "rt_fmul", "rt_fdiv"}},
      {"10 V=P/8\n", "-O2", {"rt_op_vc_rcp_set"}, {"rt_op_vc_div_set"}},
      {"10 V=P/3\n", "-O2", {"rt_op_vc_div_set"}, {"rt_op_vc_rcp_set"}},
      {"10 V=P*2:V=2*P\n", "-O2", {"rt_op_v_dbl_set"}, {"rt_op_vc_mul_set", "rt_fmul"}},
      {"10 V=P/2:V=2/P\n", "-O2", {"rt_op_vc_rcp_set"}, {"rt_op_v_dbl_set", "rt_fdouble"}},
      {"10 V=W:V=7\n", "-O2", {"rt_op_var_set", "rt_op_cst_set"}, {"rt_op_setvar"}},
      {"10 V=W\n", "-O0", {"rt_op_var", "rt_op_setvar"}, {"rt_op_var_set"}},
      {"10 POKE 710,0:POKE A,255\n", "-O2", {"rt_op_poke_byte"}, {"rt_poke"}},
      {"10 POKE 710,-1\n", "-O2", {"rt_poke"}, {"rt_op_poke_byte"}},
      {"10 POKE 710,V\n", "-O0", {"rt_op_var_poke"}, {"rt_poke"}},
      {"10 IF A<10 THEN 10\n20 IF A<B THEN 10\n", "-O0", {"rt_op_vc_if", "rt_op_vv_if"},
       {"rt_op_if", "rt_lt"}},
      {"10 FOR I=1 TO 2:NEXT I\n", "-O2", {"rt_for_begin", "rt_op_next"}, {"rt_op_for_f"}},
      {"10 FOR I=1 TO 2:NEXT I\n20 *F -\n", "-O2", {"rt_op_for_f"}, {"rt_for_begin"}},
  };
  return all;
}

class FusedForms : public ::testing::TestWithParam<Case> {};

TEST_P(FusedForms, AreChosen) {
  const Case& c = GetParam();
  TempDir dir("kvl-forms");
  dir.write("prog.tbas", c.source);
  std::vector<std::string> words = {"prog.tbas", c.level, "-o", "prog.xex",
                                    "--listing", "prog.lst"};
  words.insert(words.end(), c.options.begin(), c.options.end());
  // The file names are relative, so the compiler has to run inside the temporary directory.
  const RunResult run = runKorvale(words, dir.path());
  // Stops the case here, since a failed compilation leaves no listing worth reading.
  ASSERT_EQ(run.status, 0) << run.err;
  const std::set<std::string> table = operationTable(readFile(dir / "prog.lst"));
  for (const std::string& name : c.uses) EXPECT_TRUE(table.count(name)) << name;
  for (const std::string& name : c.avoids) EXPECT_FALSE(table.count(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Statements, FusedForms, ::testing::ValuesIn(cases()),
                         [](const auto& info) {
                           std::string name = std::string(info.param.source) + info.param.level;
                           for (const std::string& option : info.param.options) name += option;
                           // GoogleTest wants a different name for each case; the index keeps them
                           // apart even where caseName turns two texts into the same one.
                           return caseName(name) + "_" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace kvl::test
