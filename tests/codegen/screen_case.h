#pragma once
// A table of end-to-end cases: a BASIC program, compiled at -O0, -O1 and
// -O2 and run in the simulator, must leave the given screen each time.

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "helpers/basic_run.h"
#include "helpers/test_names.h"

namespace kvl::test {

struct ScreenCase {
  const char* name;
  std::string source;
  std::string screen;             // without the margin of two blanks
  const char* file = "prog.abas";  // the extension chooses the dialect
  std::vector<std::string> options = {};
};

// gtest names a failing case by its name.
inline void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

// Runs the case at each of the optimisation levels and compares the screens.
inline void expectScreenAtLevels(const ScreenCase& c, std::initializer_list<const char*> levels) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  for (const char* level : levels) {
    SCOPED_TRACE(level);
    std::vector<std::string> options = c.options;
    options.push_back(level);
    const BasicRun run = runBasic(c.source, c.file, options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(withoutMargin(run.screen), c.screen) << run.err;
  }
}

// Runs the case at every optimisation level and compares the screens.
inline void expectScreenAtEveryLevel(const ScreenCase& c) {
  expectScreenAtLevels(c, {"-O0", "-O1", "-O2"});
}

// The case's name as a test name: letters and digits, the rest '_'.
inline std::string screenCaseName(const ::testing::TestParamInfo<ScreenCase>& info) {
  return caseName(info.param.name);
}

}  // namespace kvl::test
