#pragma once
// Tables of BASIC programs and the screens they leave, shared by the
// end-to-end tests of strings, arrays and INPUT/READ: each case is compiled
// at the optimisation levels, run in the simulator (answering INPUT from an
// input file when it has one) and its screen compared without the margin.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "helpers/basic_run.h"
#include "helpers/test_files.h"
#include "helpers/test_names.h"

namespace kvl::test {

struct ProgramCase {
  const char* name;
  const char* source;
  const char* screen;             // without the margin of two blanks
  const char* file = "prog.abas";
  std::vector<std::string> options = {};
  const char* input = nullptr;    // the lines --sim-input types, when given
  std::vector<std::pair<std::string, std::string>> files = {};  // name, bytes: on H:
};

// A failing case shows its name.
inline void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

// The case compiled at `level` and run in a directory of its own, with the
// files it carries.
inline BasicRun runCase(const ProgramCase& c, const std::string& level) {
  TempDir dir("kvl-case");
  std::vector<std::string> options = c.options;
  options.push_back(level);
  for (const auto& [name, bytes] : c.files) dir.write(name, bytes);
  if (c.input) {
    options.push_back("--sim-input");
    options.push_back(dir.write("input.txt", c.input).string());
  }
  return runBasic(c.source, c.file, options, dir.path());
}

// Runs the case at -O0 and -O2 (-O2 may choose other operations, never
// other results) and checks its screen.
inline void expectScreens(const ProgramCase& c) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  for (const char* level : {"-O0", "-O2"}) {
    SCOPED_TRACE(level);
    const BasicRun run = runCase(c, level);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(withoutMargin(run.screen), c.screen) << run.err;
  }
}

}  // namespace kvl::test
