// The lines each statement form names, and what it does with them: the
// one list that the jump check, the program's facts, the sealed loops and
// the GOTO-only lines read.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "basic/line_targets.h"
#include "parse_test_support.h"

namespace kvl::test {
namespace {

const char* useName(LineUse use) {
  switch (use) {
    case LineUse::Goto: return "goto";
    case LineUse::Gosub: return "gosub";
    case LineUse::Trap: return "trap";
    case LineUse::Restore: return "restore";
  }
  return "?";
}

// The targets of the first line's statements, IF bodies included, as
// "goto 20, gosub chosen worked-out".
std::string targetsOf(const Program& program) {
  std::string text;
  forEachStatementInLineOrder(program.lines.at(0).statements, [&](const Stmt& stmt) {
    forEachLineTarget(stmt, [&](const LineTarget& target) {
      if (!text.empty()) text += ", ";
      text += useName(target.use);
      if (target.chosen) text += " chosen";
      if (target.line) {
        text += ' ';
        text += std::to_string(*target.line);
      }
      if (target.workedOut) text += " worked-out";
    });
  });
  return text;
}

TEST(LineTargets, EachFormAndWhatItDoesWithTheLine) {
  struct Case {
    const char* source;
    const char* targets;
  } cases[] = {
      {"10 GOTO 20", "goto 20"},
      {"10 GO TO 20:GOSUB X+1", "goto 20, gosub worked-out"},
      {"10 IF X THEN 20", "goto 20"},
      {"10 IF X THEN GOSUB 20:IF Y THEN 30:GOTO 40", "gosub 20, goto 30, goto 40"},
      {"10 ON X GOTO 20,30", "goto chosen 20, goto chosen 30"},
      // With one line worked out, the list goes to each through the line
      // table.
      {"10 ON X GOSUB 20,Y", "gosub chosen worked-out, gosub chosen worked-out"},
      {"10 ON X EXEC P:ON X GO# L", ""},
      {"10 TRAP 20:TRAP X", "trap 20, trap worked-out"},
      // TRAP past 32767 switches trapping off; outside 0..65535 it is error 3.
      {"10 TRAP 40000:TRAP 70000:TRAP #L", ""},
      {"10 RESTORE 20:RESTORE X:RESTORE:RESTORE #L", "restore 20, restore worked-out"},
  };
  for (const Case& c : cases) {
    const ParseRun run(c.source, turbo());
    EXPECT_EQ(targetsOf(run.program), c.targets) << c.source;
  }
}

TEST(LineTargets, OnlyGotoAlwaysGoesToItsLine) {
  struct Case {
    const char* source;
    std::optional<std::uint32_t> to;
  } cases[] = {
      {"10 GOTO 20", 20}, {"10 GOTO X", std::nullopt},        {"10 GOSUB 20", std::nullopt},
      {"10 ON X GOTO 20", std::nullopt}, {"10 IF X THEN 20", std::nullopt},
      {"10 TRAP 20", std::nullopt},      {"10 RESTORE 20", std::nullopt},
  };
  for (const Case& c : cases) {
    const ParseRun run(c.source, turbo());
    EXPECT_EQ(alwaysGoesTo(*run.program.lines.at(0).statements.at(0)), c.to) << c.source;
  }
}

}  // namespace
}  // namespace kvl::test
