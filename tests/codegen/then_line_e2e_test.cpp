// IF ... THEN <line>:<more statements>. Neither interpreter ever runs what
// follows the line number: when the condition holds the jump is taken, and
// when it does not the rest of the line is skipped. A DATA there is still
// read, as the interpreters' READ goes through every statement; a false
// WHILE of Turbo-BASIC XL finds a WEND there as its search finds it, and so
// does EXIT. Nothing there closes or opens a structure, names a line or
// makes code.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "codegen/line_verdict.h"
#include "helpers/test_files.h"

namespace kvl::test {
namespace {

using enum VerdictDialect;
using enum Interpreter;

constexpr const char* kNeverRuns = "warning KVL055: this never runs";

// Both issue programs, in both dialects, with a false and a true
// condition, with --int, and with a loop word after the jump.
const LineVerdict kThenLineRows[] = {
    {"a false condition skips the rest", "10 IF 0 THEN 20:PRINT \"X\"\n20 PRINT \"DONE\"\n",
     AtariBasic, Runs, {}, "DONE\n", {"(1,17): " + std::string(kNeverRuns)}},
    {"a false condition skips the rest", "10 IF 0 THEN 20:PRINT \"X\"\n20 PRINT \"DONE\"\n",
     TurboBasic, Runs, {}, "DONE\n", {"(1,17): " + std::string(kNeverRuns)}},
    {"a true condition jumps", "10 IF 1 THEN 30:PRINT \"X\"\n20 PRINT \"NOT\"\n30 PRINT \"DONE\"\n",
     AtariBasic, Runs, {}, "DONE\n", {kNeverRuns}},
    {"a true condition jumps", "10 IF 1 THEN 30:PRINT \"X\"\n20 PRINT \"NOT\"\n30 PRINT \"DONE\"\n",
     TurboBasic, Runs, {}, "DONE\n", {kNeverRuns}},
    {"a false condition with --int", "10 IF 0 THEN 20:PRINT \"X\"\n20 PRINT \"DONE\"\n",
     AtariBasic, Runs, {"--int"}, "DONE\n", {kNeverRuns}},
    {"a false condition with --int", "10 IF 0 THEN 20:PRINT \"X\"\n20 PRINT \"DONE\"\n",
     TurboBasic, Runs, {"--int"}, "DONE\n", {kNeverRuns}},
    {"a false condition with --quirks", "10 IF 0 THEN 20:PRINT \"X\"\n20 PRINT \"DONE\"\n",
     TurboBasic, Runs, {"--quirks"}, "DONE\n", {kNeverRuns}},
    {"a false condition with --strict", "10 IF 0 THEN 20:PRINT \"X\"\n20 PRINT \"DONE\"\n",
     AtariBasic, Runs, {"--strict"}, "DONE\n", {kNeverRuns}, {"KVL219"}},
    // The WEND never runs, so the loop goes round once. It closes nothing:
    // the loop is left open, which --quirks compiles.
    {"a WEND after the jump",
     "10 C=0:N=4\n20 WHILE C<N:C=C+1\n30 IF 0 THEN 40:WEND\n40 PRINT C\n", TurboBasic, Runs,
     {"--quirks"}, "1\n", {"(3,17): " + std::string(kNeverRuns)}},
    {"a WEND after the jump with --int",
     "10 C=0:N=4\n20 WHILE C<N:C=C+1\n30 IF 0 THEN 40:WEND\n40 PRINT C\n", TurboBasic, Runs,
     {"--int", "--quirks"}, "1\n", {kNeverRuns}},
    {"a WEND after the jump without --quirks",
     "10 C=0:N=4\n20 WHILE C<N:C=C+1\n30 IF 0 THEN 40:WEND\n40 PRINT C\n", TurboBasic, Runs, {},
     nullptr, {"(2,4): error KVL024: WHILE without WEND", kQuirksNote}},
    {"a NEXT after the jump", "10 FOR I=1 TO 4\n20 C=C+1\n30 IF 0 THEN 40:NEXT I\n40 PRINT C\n",
     AtariBasic, Runs, {"--quirks"}, "1\n", {kNeverRuns}},
    {"a NEXT after the jump", "10 FOR I=1 TO 4\n20 C=C+1\n30 IF 0 THEN 40:NEXT I\n40 PRINT C\n",
     TurboBasic, Runs, {"--quirks"}, "1\n", {kNeverRuns}},
    {"a NEXT after the jump without --quirks",
     "10 FOR I=1 TO 4\n20 C=C+1\n30 IF 0 THEN 40:NEXT I\n40 PRINT C\n", AtariBasic, Runs, {},
     nullptr, {"(1,4): error KVL024: FOR I has no NEXT", kQuirksNote}},
    // The ELSE never runs, so the block's first part goes on to its ENDIF.
    {"an ELSE after the jump",
     "10 A=1:B=0\n20 IF A\n30 IF B THEN 50:ELSE\n40 PRINT \"X\";\n50 PRINT \"Y\";\n60 ENDIF\n"
     "70 PRINT \"Z\"\n",
     TurboBasic, Runs, {}, "XYZ\n", {kNeverRuns}},
    // A false WHILE looks for its WEND from behind itself: it finds the one
    // after the jump and goes on behind it, at line 40; the WEND of line 50
    // then has no WHILE.
    {"a false WHILE finds the WEND after the jump",
     "10 WHILE C<1\n20 C=C+1:PRINT C;\n30 IF 0 THEN 40:WEND\n40 PRINT \"E\";\n50 WEND\n"
     "60 PRINT \"F\"\n",
     TurboBasic, Runs, {"--quirks"}, "1EE\nERROR-   24 ?REPEAT  AT LINE 50\n", {kNeverRuns}},
    // A closing word after the jump closes nothing, so the block it stands
    // in goes on to its own closing word, with --quirks or without.
    {"an UNTIL after the jump",
     "10 X=0:N=0\n20 REPEAT\n30 N=N+1\n40 IF X THEN 100:UNTIL 1\n50 UNTIL N=3\n"
     "60 PRINT \"N=\";N\n100 PRINT \"100\"\n",
     TurboBasic, Runs, {}, "N=3\n100\n", {kNeverRuns}, {"KVL023", kQuirksNote}},
    {"an UNTIL after the jump with --quirks",
     "10 X=0:N=0\n20 REPEAT\n30 N=N+1\n40 IF X THEN 100:UNTIL 1\n50 UNTIL N=3\n"
     "60 PRINT \"N=\";N\n100 PRINT \"100\"\n",
     TurboBasic, Runs, {"--quirks"}, "N=3\n100\n", {kNeverRuns}, {"KVL230"}},
    {"an ENDIF after the jump",
     "10 A=0:B=2:? \"M1\"\n15 IF A\n20 IF B THEN 30:ENDIF\n22 ? \"X\"\n24 ENDIF\n"
     "26 ? \"Z\"\n30 ? \"M2\"\n",
     TurboBasic, Runs, {}, "M1\nZ\nM2\n", {kNeverRuns}, {"KVL023", kQuirksNote}},
    {"an ENDIF after the jump with --quirks",
     "10 A=0:B=2:? \"M1\"\n15 IF A\n20 IF B THEN 30:ENDIF\n22 ? \"X\"\n24 ENDIF\n"
     "26 ? \"Z\"\n30 ? \"M2\"\n",
     TurboBasic, Runs, {"--quirks"}, "M1\nZ\nM2\n", {kNeverRuns}, {"KVL230"}},
    {"a NEXT after the jump closes no FOR",
     "10 FOR I=1 TO 3\n20 IF 0 THEN 40:NEXT I\n30 NEXT I\n40 PRINT \"I=\";I\n", AtariBasic,
     Runs, {}, "I=4\n", {kNeverRuns}, {"KVL023"}},
    {"a NEXT after the jump closes no FOR",
     "10 FOR I=1 TO 3\n20 IF 0 THEN 40:NEXT I\n30 NEXT I\n40 PRINT \"I=\";I\n", TurboBasic,
     Runs, {"--int"}, "I=4\n", {kNeverRuns}, {"KVL023"}},
    {"a LOOP after the jump",
     "10 DO\n20 N=N+1\n30 IF N>=3 THEN 60:LOOP\n40 LOOP\n60 PRINT \"N=\";N\n", TurboBasic,
     Runs, {}, "N=3\n", {kNeverRuns}, {"KVL023"}},
    {"an ENDPROC after the jump",
     "10 EXEC P\n20 PRINT \"B\"\n30 END\n40 PROC P\n50 PRINT \"A\":IF 0 THEN 60:ENDPROC\n"
     "60 PRINT \"C\"\n70 ENDPROC\n",
     TurboBasic, Runs, {}, "A\nC\nB\n", {kNeverRuns}, {"KVL023"}},
    // A line named after the jump alone is never jumped to: no error, and
    // with --quirks no warning that the jump fails.
    {"a missing line named after the jump",
     "10 A=1:B=1\n20 IF A THEN 30:IF B THEN 999\n30 PRINT \"OK\"\n", AtariBasic, Runs, {},
     "OK\n", {kNeverRuns}, {"999"}},
    {"a missing line named after the jump",
     "10 A=1:B=1\n20 IF A THEN 30:IF B THEN 999\n30 PRINT \"OK\"\n", TurboBasic, Runs,
     {"--quirks"}, "OK\n", {kNeverRuns}, {"999"}},
    // The searches of a false WHILE and of EXIT go through the text and
    // find a closing word after the jump; the program goes on behind it, in
    // the next line, where the closing word of the loop finds no loop.
    {"a false WHILE finds the WEND after the jump without --quirks",
     "10 WHILE C<1\n20 C=C+1:PRINT C;\n30 IF 0 THEN 40:WEND\n40 PRINT \"E\";\n50 WEND\n"
     "60 PRINT \"F\"\n",
     TurboBasic, Runs, {}, "1EE\nERROR-   24 ?REPEAT  AT LINE 50\n", {kNeverRuns}},
    {"an EXIT finds the UNTIL after the jump",
     "10 REPEAT\n20 EXIT\n30 IF 0 THEN 40:UNTIL 1\n40 PRINT \"E\"\n50 UNTIL 1\n"
     "60 PRINT \"F\"\n",
     TurboBasic, Runs, {"--int"}, "E\n\nERROR-   23 ?WHILE  AT LINE 50\n", {kNeverRuns}},
    // The interpreter runs what follows such a closing word in the line
    // (here "T", then "E" and "F"); that is not compiled.
    {"what follows a closing word an EXIT finds after the jump",
     "10 REPEAT\n20 EXIT\n30 IF 0 THEN 40:UNTIL 1:PRINT \"T\"\n40 PRINT \"E\"\n"
     "60 PRINT \"F\"\n",
     TurboBasic, Runs, {}, nullptr, {"(3,25): error KVL099", "does not compile that rest"}},
    // The shape of real programs: the blank line is never printed.
    {"a PRINT after a jump back",
     "100 T6=-1\n110 T6=T6+1:PRINT T6;\n120 IF T6<1 THEN 110:PRINT\n130 PRINT \"DONE\"\n",
     AtariBasic, Runs, {}, "01DONE\n", {"(3,22): " + std::string(kNeverRuns)}},
    {"a PRINT after a jump back",
     "100 T6=-1\n110 T6=T6+1:PRINT T6;\n120 IF T6<1 THEN 110:PRINT\n130 PRINT \"DONE\"\n",
     TurboBasic, Runs, {}, "01DONE\n", {kNeverRuns}},
    {"a PRINT after a jump back with --int",
     "100 T6=-1\n110 T6=T6+1:PRINT T6;\n120 IF T6<1 THEN 110:PRINT\n130 PRINT \"DONE\"\n",
     TurboBasic, Runs, {"--int"}, "01DONE\n", {kNeverRuns}},
    // DATA and REM after the jump do nothing and do not warn; READ finds
    // the DATA in its place, RESTORE to its line too. The assignment after
    // the jump never runs.
    {"DATA and REM after the jump",
     "10 IF 0 THEN 20:DATA 5\n20 IF 0 THEN 30:REM 6\n30 IF 0 THEN 40:A=9\n"
     "40 READ B:RESTORE 10:READ C:PRINT A;B;C\n",
     AtariBasic, Runs, {}, "055\n", {"(3,17): " + std::string(kNeverRuns)}, {"(1,", "(2,"}},
    {"DATA and REM after the jump",
     "10 IF 0 THEN 20:DATA 5\n20 IF 0 THEN 30:REM 6\n30 IF 0 THEN 40:A=9\n"
     "40 READ B:RESTORE 10:READ C:PRINT A;B;C\n",
     TurboBasic, Runs, {"--int"}, "055\n", {"(3,17): " + std::string(kNeverRuns)}, {"(1,", "(2,"}},
};

class ThenLine : public ::testing::TestWithParam<LineVerdict> {};

// What follows the jump makes no code and pulls no routine of the runtime
// in: the XEX is the one made without it, at every level.
TEST(ThenLineCode, WhatFollowsTheLineNumberMakesNoCode) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const char* const withTail =
      "10 X=1:Y=0\n20 IF X THEN 30:PRINT \"...\":Y=SIN(X)*COS(X)+Y\n30 PRINT Y\n";
  const char* const without = "10 X=1:Y=0\n20 IF X THEN 30\n30 PRINT Y\n";
  for (const char* level : {"-O0", "-O2"}) {
    for (const bool intMode : {false, true}) {
      SCOPED_TRACE(std::string(level) + (intMode ? " --int" : ""));
      std::vector<std::string> options = {level};
      if (intMode) options.push_back("--int");
      const TempDir a("kvl-tail-a");
      const TempDir b("kvl-tail-b");
      const BasicRun tail = runBasic(withTail, "prog.abas", options, a.path());
      const BasicRun none = runBasic(without, "prog.abas", options, b.path());
      ASSERT_EQ(tail.status, 0) << tail.err;
      ASSERT_EQ(none.status, 0) << none.err;
      EXPECT_EQ(withoutMargin(tail.screen), "0\n");
      EXPECT_EQ(std::filesystem::file_size(a / "prog.xex"),
                std::filesystem::file_size(b / "prog.xex"));
    }
  }
}

TEST_P(ThenLine, NeverRunsWhatFollowsTheLineNumber) {
  expectVerdictAtLevels(GetParam(), {"-O0", "-O2"});
}

INSTANTIATE_TEST_SUITE_P(Lines, ThenLine, ::testing::ValuesIn(kThenLineRows), lineVerdictName);

// A row whose program reads the keyboard, and the lines typed.
struct AnsweredRow {
  LineVerdict row;
  const char* typed;
};

inline void PrintTo(const AnsweredRow& r, std::ostream* os) { *os << r.row.name; }

// INPUT again while the answer is out of range: a second check after the
// jump would never let 0 through.
const AnsweredRow kAnsweredRows[] = {
    {{"a second check after the jump",
      "760 PRINT \"S\";\n770 INPUT S:IF S>4 THEN 770:IF S<1 THEN 770\n780 PRINT \"GOT \";S\n",
      AtariBasic, Runs, {}, "S?9\n?0\nGOT 0\n", {kNeverRuns}},
     "9\n0\n"},
    {{"a second check after the jump",
      "760 PRINT \"S\";\n770 INPUT S:IF S>4 THEN 770:IF S<1 THEN 770\n780 PRINT \"GOT \";S\n",
      TurboBasic, Runs, {}, "S?9\n?0\nGOT 0\n", {kNeverRuns}},
     "9\n0\n"},
    {{"a second check after the jump with --int",
      "760 PRINT \"S\";\n770 INPUT S:IF S>4 THEN 770:IF S<1 THEN 770\n780 PRINT \"GOT \";S\n",
      TurboBasic, Runs, {"--int"}, "S?9\n?0\nGOT 0\n", {kNeverRuns}},
     "9\n0\n"},
};

class ThenLineAnswered : public ::testing::TestWithParam<AnsweredRow> {};

TEST_P(ThenLineAnswered, NeverRunsWhatFollowsTheLineNumber) {
  const TempDir dir("kvl-then-line");
  LineVerdict row = GetParam().row;
  row.options.push_back("--sim-input");
  row.options.push_back(dir.write("input.txt", GetParam().typed).string());
  expectVerdictAtLevels(row, {"-O0", "-O2"});
}

INSTANTIATE_TEST_SUITE_P(Lines, ThenLineAnswered, ::testing::ValuesIn(kAnsweredRows),
                         [](const ::testing::TestParamInfo<AnsweredRow>& info) {
                           return lineVerdictName({info.param.row, info.index});
                         });

}  // namespace
}  // namespace kvl::test
