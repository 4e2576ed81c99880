// --int: which whole-number operations a statement becomes. The one-byte
// constants, the combined variable forms, the shifts and the compare-and-
// branch forms are what makes --int fast; a program that prints the right
// screen the long way would not show that it lost them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/generated_program.h"

namespace kvl::test {
namespace {

struct FormCase {
  const char* source;
  std::vector<std::string> code;  // the operations of line 20, with their operands
};

// The code of line 20 (from its label to the next line's).
std::vector<std::string> lineTwenty(const Generated& g) {
  const std::vector<std::string> all = g.code();
  std::vector<std::string> out;
  bool inside = false;
  for (const std::string& item : all) {
    if (item.rfind("L line_", 0) == 0) {
      inside = item == "L line_20";
      continue;
    }
    if (!inside || item.rfind("L ", 0) == 0) continue;
    // A label the generator made up is shown by its kind only.
    out.push_back(item.rfind("w __L", 0) == 0 ? "w L" : item);
  }
  return out;
}

inline void PrintTo(const FormCase& c, std::ostream* os) { *os << c.source; }

class IntModeForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(IntModeForms, AreChosen) {
  Options options = atariOptions(2);
  options.intMode = true;
  // Line 10 gives the variables their slots: A 0, B 1, I 2, X 3.
  const std::string source = std::string("10 A=0:B=0:I=0:X=0:DIM A$(9),M(9)\n") +
                             GetParam().source + "\n30 END\n";
  const Generated g(source, options);
  EXPECT_EQ(g.parse.diagnostics->errors, 0);
  EXPECT_EQ(lineTwenty(g), GetParam().code) << GetParam().source;
}

INSTANTIATE_TEST_SUITE_P(
    Statements, IntModeForms,
    ::testing::Values(
        FormCase{"20 A=B+1", {"op rt_i_vaddkb", "b 1", "b 1", "op rt_i_set", "b 0"}},
        FormCase{"20 A=B+300",
                 {"op rt_i_vaddk", "b 1", "b 44", "b 1", "b 0", "b 0", "op rt_i_set", "b 0"}},
        FormCase{"20 A=B*8", {"op rt_i_var", "b 1", "op rt_i_shl", "b 3", "op rt_i_set", "b 0"}},
        FormCase{"20 A=B/8", {"op rt_i_var", "b 1", "op rt_i_sar", "b 3", "op rt_i_set", "b 0"}},
        FormCase{"20 A=10*B",
                 {"op rt_i_var", "b 1", "op rt_i_mulk", "b 10", "op rt_i_set", "b 0"}},
        FormCase{"20 A=100/B",
                 {"op rt_i_cstb", "b 100", "op rt_i_var1", "b 1", "op rt_i_div", "op rt_i_set",
                  "b 0"}},
        FormCase{"20 A=B*1", {"op rt_i_var", "b 1", "op rt_i_set", "b 0"}},
        FormCase{"20 A=B-I", {"op rt_i_vsubv", "b 1", "b 2", "op rt_i_set", "b 0"}},
        FormCase{"20 A=-5", {"op rt_i_cst", "b 251", "b 255", "b 255", "b 255", "op rt_i_set",
                             "b 0"}},
        FormCase{"20 IF A<5 THEN A=1",
                 {"op rt_i_vk_ifb", "b 0", "b 5", "b 1", "w L", "op rt_i_cstb", "b 1",
                  "op rt_i_set", "b 0"}},
        FormCase{"20 IF A>=B THEN END",
                 {"op rt_i_vv_if", "b 0", "b 1", "b 6", "w L", "op rt_op_end"}},
        FormCase{"20 POKE A,B", {"op rt_i_var_addr", "b 0", "b <rt_from", "op rt_i_pokev", "b 1"}},
        FormCase{"20 POKE 710,0",
                 {"op rt_op_setptr", "b <rt_from", "w $02C6", "op rt_op_poke_byte", "b 0"}},
        FormCase{"20 M(I)=A",
                 {"op rt_i_var", "b 2", "op rt_i_elem", "b 5", "op rt_i_var", "b 0",
                  "op rt_i_est"}},
        FormCase{"20 X=M(I)", {"op rt_i_elem_v", "b 2", "b 5", "op rt_i_set", "b 3"}},
        FormCase{"20 IF A$(I,I)=\"X\" THEN END",
                 {"op rt_i_chif_v", "b 2", "b 4", "b 88", "b 1", "w L", "op rt_op_end"}},
        FormCase{"20 A$=A$(3)",
                 {"op rt_op_setptr", "b <rt_from", "w $03", "op rt_op_setptr", "b <rt_to",
                  "w $FFFF", "op rt_i_sself", "b 4"}},
        FormCase{"20 A=X-X/B*B",
                 {"op rt_i_var", "b 3", "op rt_i_push", "op rt_i_var", "b 3", "op rt_i_var1",
                  "b 1", "op rt_i_div", "op rt_i_var1", "b 1", "op rt_i_mul", "op rt_i_binop",
                  "op rt_i_sub", "op rt_i_set", "b 0"}}));

}  // namespace
}  // namespace kvl::test
