#pragma once
// A line as the interpreter takes it: what the interpreter of one dialect
// does with it (runs it, or refuses it as it is entered and keeps it as a
// line that stops with error 17), and what the compiled program shows, or
// that the compiler refuses it, with the options given. Each row was watched
// in Turbo-BASIC XL 1.5 and, for Atari BASIC, Altirra BASIC 1.59 (atari800).

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "helpers/basic_run.h"
#include "helpers/test_names.h"

namespace kvl::test {

enum class VerdictDialect { AtariBasic, TurboBasic };

// The driver's note where every error is one --quirks compiles, and the end
// of the warning at a line that --quirks keeps as the interpreter's error line.
inline constexpr const char* kQuirksNote =
    "--quirks compiles this program as the interpreter runs it";
inline constexpr const char* kErrorLineText =
    "the interpreter keeps the line and stops with error 17 there";

// What the interpreter does with the line under test.
enum class Interpreter {
  Runs,       // takes the line and runs it
  ErrorLine,  // refuses it as it is entered and keeps it: ERROR- 17 where it runs
  NoLine,     // enters no line by its number: the program runs without it
};

struct LineVerdict {
  const char* name;
  const char* program;  // LF line ends
  VerdictDialect dialect;
  Interpreter interpreter;
  std::vector<std::string> options;  // --quirks, --strict, --int ...
  // The screen of the compiled program, without the margin; null when the
  // compiler refuses the program (exit status 1).
  const char* screen;
  // Texts standard error must hold, and texts it must not.
  std::vector<std::string> messages = {};
  std::vector<std::string> absent = {};
};

inline void PrintTo(const LineVerdict& v, std::ostream* os) { *os << v.name; }

inline std::string lineVerdictName(const ::testing::TestParamInfo<LineVerdict>& info) {
  return caseName(std::string(info.param.name) +
                  (info.param.dialect == VerdictDialect::TurboBasic ? "_turbo" : "_atari"));
}

// Compiles the row at each level and checks the status, the messages and,
// for a program that compiles, the screen of its run in the simulator.
inline void expectVerdictAtLevels(const LineVerdict& v, std::initializer_list<const char*> levels) {
  if (v.screen != nullptr && sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const char* file = v.dialect == VerdictDialect::TurboBasic ? "prog.tbas" : "prog.abas";
  for (const char* level : levels) {
    SCOPED_TRACE(level);
    std::vector<std::string> options = v.options;
    options.push_back(level);
    const BasicRun run = runBasic(v.program, file, options);
    if (v.screen == nullptr) {
      EXPECT_EQ(run.status, 1) << run.err;
    } else {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(withoutMargin(run.screen), v.screen) << run.err;
    }
    for (const std::string& text : v.messages)
      EXPECT_NE(run.err.find(text), std::string::npos) << "no \"" << text << "\" in\n" << run.err;
    for (const std::string& text : v.absent)
      EXPECT_EQ(run.err.find(text), std::string::npos) << "\"" << text << "\" in\n" << run.err;
  }
}

}  // namespace kvl::test
