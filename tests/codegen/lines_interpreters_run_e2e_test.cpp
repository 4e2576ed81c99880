// Lines both interpreters take and run, compiled as they run them: a
// function's name (or NOT) where a variable stands is a variable of that
// name, Turbo-BASIC XL's '#' in the middle of PRINT switches the channel,
// and a line number that is no whole line is worked out when the jump is
// taken (--quirks). Each row was watched in Turbo-BASIC XL 1.5 and, for
// Atari BASIC, Altirra BASIC 1.59 (atari800).

#include <gtest/gtest.h>

#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "codegen/line_verdict.h"

namespace kvl::test {
namespace {

using enum VerdictDialect;
using enum Interpreter;

const char* const kNoLine = "error KVL044: a line number must be a whole number in 0..32767";

// Every row of both dialects that shows the same screen in each.
std::vector<LineVerdict> inBoth(const LineVerdict& row) {
  LineVerdict turbo = row;
  turbo.dialect = TurboBasic;
  LineVerdict atari = row;
  atari.dialect = AtariBasic;
  return {atari, turbo};
}

// ---- A function's name where a statement stores into a variable.

const char* const kLoopAndRead =
    "10 FOR SIN=1 TO 3:NEXT SIN:? \"F\"\n20 READ PEEK:? \"R\"\n30 ? \"DONE\"\n40 DATA 5\n";

// The value stored is the loop variable's: one X where the loop would
// print three.
const char* const kReadIntoTheLoop =
    "10 FOR SIN=1 TO 3:READ SIN:PRINT \"X\";:NEXT SIN:PRINT\n20 DATA 3\n";

std::vector<LineVerdict> namesInBothDialects() {
  const LineVerdict rows[] = {
      {"FOR, NEXT and READ of a function's name", kLoopAndRead, AtariBasic, Runs, {},
       "F\nR\nDONE\n", {}, {kQuirksNote}},
      {"FOR, NEXT and READ of a function's name, with --quirks", kLoopAndRead, AtariBasic, Runs,
       {"--quirks"}, "F\nR\nDONE\n", {}, {kErrorLineText}},
      {"FOR, NEXT and READ of a function's name, with --int", kLoopAndRead, AtariBasic, Runs,
       {"--int"}, "F\nR\nDONE\n"},
      {"READ into a loop variable named SIN", kReadIntoTheLoop, AtariBasic, Runs, {}, "X\n"},
      {"READ into a loop variable named SIN, with --int", kReadIntoTheLoop, AtariBasic, Runs,
       {"--int"}, "X\n"},
      {"LET with and without the word into a loop variable named COS",
       "10 FOR COS=1 TO 9:COS=5:LET COS=9:PRINT \"X\";:NEXT COS:PRINT\n", AtariBasic, Runs, {},
       "X\n"},
      {"INPUT into a loop variable named RND",
       "10 OPEN #1,8,0,\"H:N\":PRINT #1;3:CLOSE #1:OPEN #1,4,0,\"H:N\"\n"
       "20 FOR RND=1 TO 3:INPUT #1,RND:PRINT \"X\";:NEXT RND:PRINT\n",
       AtariBasic, Runs, {}, "X\n"},
      {"GET into a loop variable named ASC",
       "10 OPEN #1,8,0,\"H:N\":PUT #1,3:CLOSE #1:OPEN #1,4,0,\"H:N\"\n"
       "20 FOR ASC=1 TO 3:GET #1,ASC:PRINT \"X\";:NEXT ASC:PRINT\n",
       AtariBasic, Runs, {}, "X\n"},
      {"STATUS into a loop variable named SIN",
       "10 OPEN #1,4,0,\"K:\":FOR SIN=0 TO 1:STATUS #1,SIN:PRINT \"X\";:NEXT SIN:PRINT\n",
       AtariBasic, Runs, {}, "X\n"},
      // (The count is printed on a cleared screen, away from the character
      // LOCATE read.)
      {"LOCATE into a loop variable named SIN",
       "10 GRAPHICS 0:PRINT \"AB\":FOR SIN=1 TO 65:LOCATE 2,0,SIN:N=N+1:NEXT SIN\n"
       "20 GRAPHICS 0:PRINT N\n",
       AtariBasic, Runs, {}, "1\n"},
      {"READ into a loop variable named NOT",
       "10 NOT=1:FOR NOT=1 TO 3:READ NOT:PRINT \"X\";:NEXT NOT:PRINT\n20 DATA 3\n", AtariBasic,
       Runs, {}, "X\n"},
  };
  std::vector<LineVerdict> all;
  for (const LineVerdict& row : rows)
    for (const LineVerdict& one : inBoth(row)) all.push_back(one);
  return all;
}

// A string named as a function has no DIM (both refuse DIM CHR$(3)): it
// stops with error 9 as the interpreters stop.
const LineVerdict kStringNames[] = {
    {"an assignment to CHR$", "10 CHR$=\"A\"\n", AtariBasic, Runs, {}, "\nERROR-   9 AT LINE 10\n"},
    {"an assignment to CHR$", "10 CHR$=\"A\"\n", TurboBasic, Runs, {},
     "\nERROR-   9 DIM  AT LINE 10\n"},
    {"READ into STR$", "10 READ STR$\n20 DATA X\n", AtariBasic, Runs, {},
     "\nERROR-   9 AT LINE 10\n"},
    {"READ into STR$", "10 READ STR$\n20 DATA X\n", TurboBasic, Runs, {},
     "\nERROR-   9 DIM  AT LINE 10\n"},
    // Atari BASIC takes an element or a substring there; Turbo-BASIC XL
    // refuses the line.
    {"an element of SIN( and a substring of CHR$",
     "10 TRAP 20:SIN(1)=3\n20 PRINT PEEK(195):CHR$(1)=\"A\"\n", AtariBasic, Runs, {},
     "9\n\nERROR-   9 AT LINE 20\n"},
};

// Turbo-BASIC XL reads the name as a variable where it is followed, with
// no blank between, by the end of the line, ':', ';', '^' or a comparison:
// it reads and stores it so.
const LineVerdict kTurboNames[] = {
    {"SIN and NOT read as variables",
     "10 SIN=4:? SIN;SIN^2:IF SIN=4 THEN ? \"Y\"\n20 NOT=2:? 1+NOT:? NOT;SIN(0)\n", TurboBasic,
     Runs, {}, "416\nY\n3\n20\n"},
    {"SIN and NOT read as variables, with --int",
     "10 SIN=4:? SIN;SIN^2:IF SIN=4 THEN ? \"Y\"\n20 NOT=2:? 1+NOT:? NOT;SIN(0)\n", TurboBasic,
     Runs, {"--int"}, "416\nY\n3\n20\n"},
    {"CHR$ read as a string", "10 DIM A$(1):A$=CHR$\n", TurboBasic, Runs, {},
     "\nERROR-   9 DIM  AT LINE 10\n"},
    {"DPEEK as a variable", "10 DPEEK=5:? DPEEK\n", TurboBasic, Runs, {}, "5\n"},
    {"%GET into SIN",
     "10 OPEN #1,8,0,\"H:N\":%PUT #1;3:CLOSE #1:OPEN #1,4,0,\"H:N\":%GET #1,SIN:? SIN\n",
     TurboBasic, Runs, {}, "3\n"},
};

// ---- Turbo-BASIC XL: a '#' right after a number of PRINT switches the
// channel for the rest of the statement. The file written is read back,
// its bytes printed.

const char* const kReadBack =
    "20 PRINT :OPEN #1,4,0,\"H:X\":TRAP 40\n30 GET #1,B:PRINT B;\" \";:GOTO 30\n"
    "40 PRINT :PRINT \"END\"\n";

std::string printedToFile(const std::string& statement) {
  return "10 OPEN #1,8,0,\"H:X\":" + statement + ":CLOSE #1\n" + kReadBack;
}

std::vector<LineVerdict> channelSwitches() {
  struct Switch {
    const char* name;
    const char* statement;
    const char* screen;
  };
  const Switch switches[] = {
      {"T on the screen and X to channel 1", "T=5:PRINT T#1;\"X\"", "5\n88 155\nEND\n"},
      // The tab stops count from the start of the statement on any channel.
      {"a ',' after the channel", "PRINT 12345#1;2,3", "12345\n50 32 32 32 32 51 155\nEND\n"},
      {"a ',' right after the channel", "PRINT 1#1,2",
       "1\n32 32 32 32 32 32 32 32 32 50 155\nEND\n"},
      // The line end goes to the channel in force at the end.
      {"back to the screen", "PRINT 1#1;2#0;3", "13\n\n50\nEND\n"},
      {"from channel 1 to the screen", "PRINT #1;1#0;2", "2\n\n49\nEND\n"},
      {"a ';' that ends the statement", "PRINT 1#1;", "1\n\nEND\n"},
      {"a '#' after a channel", "PRINT 1#1#0;2", "12\n\n\nEND\n"},
      {"after a ','", "PRINT 1,2#1;3", "1         2\n51 155\nEND\n"},
      {"a channel that is not open", "PRINT 1#1+1;2", "1\nERROR-   133 NOT OPEN  AT LINE 10\n"},
      // The switch ends with its statement: the next PRINT without a
      // channel is the screen's.
      {"the next PRINT on the screen", "PRINT 1#1;2:PRINT \"AFTER\"", "1AFTER\n\n50 155\nEND\n"},
  };
  static std::deque<std::string> programs;  // (the rows point into it)
  std::vector<LineVerdict> all;
  for (const Switch& s : switches) {
    programs.push_back(printedToFile(s.statement));
    all.push_back({s.name, programs.back().c_str(), TurboBasic, Runs, {}, s.screen});
  }
  all.push_back({"1#0;2", "10 PRINT 1#0;2\n", TurboBasic, Runs, {}, "12\n"});
  all.push_back({"1#0;2, with --int", "10 PRINT 1#0;2\n", TurboBasic, Runs, {"--int"}, "12\n"});
  all.push_back({"LPRINT 1#0;2", "10 LPRINT 1#0;2\n", TurboBasic, Runs, {}, "2\n"});
  return all;
}

// ---- A line number that is no whole line, worked out when the jump is
// taken: rounded, error 7 past 32767, error 3 below 0 or past 65535 (in
// Atari BASIC 65535.5 goes round to line 0).

const char* const kThirty = "20 ? \"L20\"\n30 ? \"L30\"\n";
const char* const kSubroutine = "20 ? \"L20\":RETURN\n30 ? \"L30\":RETURN\n";

std::vector<LineVerdict> roundedLines() {
  static const std::string jumps[][2] = {
      {"GOTO 29.6", std::string("10 GOTO 29.6\n") + kThirty},
      {"IF THEN 29.6", std::string("10 IF 1 THEN 29.6\n") + kThirty},
      {"ON GOTO 29.6", std::string("10 ON 2 GOTO 20,29.6\n") + kThirty},
      {"GOSUB 29.6", std::string("10 GOSUB 29.6:? \"BACK\":END\n") + kSubroutine},
      {"ON GOSUB 29.6", std::string("10 ON 2 GOSUB 20,29.6:? \"BACK\":END\n") + kSubroutine},
  };
  std::vector<LineVerdict> all;
  for (const auto& jump : jumps) {
    const bool gosub = jump[0].find("GOSUB") != std::string::npos;
    const LineVerdict row{jump[0].c_str(), jump[1].c_str(), AtariBasic, Runs, {"--quirks"},
                          gosub ? "L30\nBACK\n" : "L30\n"};
    for (const LineVerdict& one : inBoth(row)) all.push_back(one);
  }
  return all;
}

// Each error caught by TRAP, its number printed, and the program going on
// behind the line (ERL is kept at 186).
const char* const kJumpErrors =
    "10 TRAP 100:GOTO 32768\n20 TRAP 100:GOTO 65535.5\n30 TRAP 100:GOTO 65536\n"
    "40 TRAP 100:GOTO -0.4\n50 TRAP 100:GOSUB 40000\n60 TRAP 100:IF 1 THEN 40000\n70 END\n"
    "100 ? PEEK(195);\" \";:GOTO PEEK(186)+256*PEEK(187)+10\n";
const char* const kWholeJumpErrors =
    "10 TRAP 100:GOTO 32768\n20 TRAP 100:GOTO 65536\n30 TRAP 100:GOTO -1\n"
    "40 TRAP 100:GOSUB 40000\n50 TRAP 100:IF 1 THEN 40000\n60 END\n"
    "100 ? PEEK(195);\" \";:GOTO PEEK(186)+256*PEEK(187)+10\n";

// Atari BASIC works out every target of ON up to the one chosen (all of
// them for a choice past the list); Turbo-BASIC XL only the one chosen.
const char* const kOnErrors =
    "10 TRAP 100:ON 2 GOTO 40000,20\n20 ? \"B\";:TRAP 100:ON 3 GOTO 40000,30\n25 ? \"C\";\n"
    "30 ? \"D\";:TRAP 100:ON 2 GOTO -1,40\n40 ? \"E\";:TRAP 100:ON 2 GOTO 65535.5,50\n"
    "50 ? \"F\":END\n100 ? PEEK(195);:GOTO PEEK(186)+256*PEEK(187)+10\n";
const char* const kWholeOnErrors =
    "10 TRAP 100:ON 2 GOTO 40000,20\n20 ? \"B\";:TRAP 100:ON 3 GOTO 40000,30\n25 ? \"C\";\n"
    "30 ? \"D\";:TRAP 100:ON 2 GOTO -1,40\n40 ? \"E\":END\n"
    "100 ? PEEK(195);:GOTO PEEK(186)+256*PEEK(187)+10\n";

const LineVerdict kJumpsToNoLine[] = {
    {"jumps past 32767, past 65535 and below 0", kJumpErrors, AtariBasic, Runs, {"--quirks"},
     "7 12 3 3 7 7\n"},
    {"jumps past 32767, past 65535 and below 0", kJumpErrors, TurboBasic, Runs, {"--quirks"},
     "7 3 3 3 7 7\n"},
    {"jumps to whole numbers past 32767 and below 0, with --int", kWholeJumpErrors, AtariBasic,
     Runs, {"--quirks", "--int"}, "7 3 3 7 7\n"},
    {"jumps to whole numbers past 32767 and below 0, with --int", kWholeJumpErrors, TurboBasic,
     Runs, {"--quirks", "--int"}, "7 3 3 7 7\n"},
    {"ON with targets that are no line", kOnErrors, AtariBasic, Runs, {"--quirks"},
     "7B7D3EF\n"},
    {"ON with targets that are no line", kOnErrors, TurboBasic, Runs, {"--quirks"}, "BCDEF\n"},
    {"ON with whole targets that are no line, with --int", kWholeOnErrors, AtariBasic, Runs,
     {"--quirks", "--int"}, "7B7D3E\n"},
    {"ON with whole targets that are no line, with --int", kWholeOnErrors, TurboBasic, Runs,
     {"--quirks", "--int"}, "BCDE\n"},
    // Without --quirks: an error that --quirks takes.
    {"GOTO 29.6 without --quirks", "10 GOTO 29.6\n30 ? 1\n", AtariBasic, Runs, {}, nullptr,
     {kNoLine, kQuirksNote}},
    {"GOTO 29.6 without --quirks", "10 GOTO 29.6\n30 ? 1\n", TurboBasic, Runs, {}, nullptr,
     {kNoLine, kQuirksNote}},
    {"ON GOSUB 40000 without --quirks", "10 ON X GOSUB 10,40000\n", AtariBasic, Runs, {},
     nullptr, {kNoLine, kQuirksNote}},
    {"ON GOSUB 40000 without --quirks", "10 ON X GOSUB 10,40000\n", TurboBasic, Runs, {},
     nullptr, {kNoLine, kQuirksNote}},
};

// ---- A sign written against the number after THEN belongs to it: +40 is
// line 40, -0 line 0, and -1 a line below 0, error 3 when the jump is
// taken; +29.5 is rounded as any line worked out. (With a blank after the
// sign both refuse the line.)

const char* const kSignedWholeLines =
    "0 IF N THEN ? \"L0\":END\n10 N=1:A=1:IF A THEN +40\n20 ? \"L20\"\n40 ? \"L40\"\n"
    "50 IF A THEN -0\n";
const char* const kSignedNoLines =
    "10 TRAP 40:A=0:IF A THEN -1\n20 ? \"NOT TAKEN\":A=1:IF A THEN +29.5\n29 ? \"L29\"\n"
    "30 ? \"L30\":IF A THEN -1\n40 ? \"ERR\";PEEK(195)\n";

std::vector<LineVerdict> signedLinesAfterThen() {
  const LineVerdict rows[] = {
      {"THEN +40 and THEN -0", kSignedWholeLines, AtariBasic, Runs, {}, "L40\nL0\n"},
      {"THEN +40 and THEN -0, with --int", kSignedWholeLines, AtariBasic, Runs, {"--int"},
       "L40\nL0\n"},
      {"THEN -1 and THEN +29.5", kSignedNoLines, AtariBasic, Runs, {"--quirks"},
       "NOT TAKEN\nL30\nERR3\n", {}, {kErrorLineText}},
      {"THEN -1 and THEN +29.5 without --quirks", kSignedNoLines, AtariBasic, Runs, {}, nullptr,
       {kNoLine, kQuirksNote}},
  };
  std::vector<LineVerdict> all;
  for (const LineVerdict& row : rows)
    for (const LineVerdict& one : inBoth(row)) all.push_back(one);
  all.push_back({"THEN and a sign with a blank after it", "10 A=0:IF A THEN - 1\n20 ? \"X\"\n",
                 TurboBasic, ErrorLine, {"--quirks"}, "\nERROR-   17 GARBAGE  AT LINE 10\n",
                 {kErrorLineText}});
  return all;
}

// ---- Turbo-BASIC XL: a function written without a value ends an operand,
// so the word after it is read as after a number: TO12 is TO 12, THEN40
// THEN 40, GOTO50 GOTO 50, DIV2 DIV 2 (ERR is 11 here).
const char* const kWordsAfterErr =
    "5 TRAP 10:X=1/0\n10 FOR I=ERR TO12:NEXT I:? I\n20 IF ERR THEN40\n30 ? \"L30\"\n"
    "40 ON ERR-10 GOTO50,60\n50 ? \"L50\"\n60 ? \"L60\";ERR DIV2;ERR MOD2\n";

const LineVerdict kWordsAfterFunctions[] = {
    {"TO, THEN, GOTO, DIV and MOD after ERR", kWordsAfterErr, TurboBasic, Runs, {},
     "13\nL50\nL6051\n"},
    {"TO, THEN, GOTO, DIV and MOD after ERR, with --int", kWordsAfterErr, TurboBasic, Runs,
     {"--int"}, "13\nL50\nL6051\n"},
    // Written against the function (ERRTO12) the interpreter still reads
    // ERR and the word, and runs the line; the compiler reads one name, so
    // with --quirks it is not compiled, and never an error line.
    {"a word written against ERR, with --quirks",
     "10 FOR I=ERRTO12:NEXT I\n20 IF ERRTHEN40\n30 X=ERRAND1\n40 ? ERRS\n", TurboBasic, Runs,
     {"--quirks"}, nullptr,
     {"prog.tbas(1,10): error KVL017: Korvale reads ERRTO12 as one name",
      "prog.tbas(2,7): error KVL017: Korvale reads ERRTHEN40", "(3,6): error KVL017",
      "prog.tbas(4,6): warning KVL230"},
     {"expected TO", "expected THEN", kQuirksNote}},
};

// ---- Turbo-BASIC XL: a ',' that ends a list of variables. READ, INPUT,
// GET and %GET read nothing more; DIM and COM dimension what is before it
// and stop with error 9 there. Atari BASIC refuses the line.
const char* const kReadEndingInComma = "10 READ Z,Z1,:? Z+Z1\n20 READ Z:? Z\n30 DATA 1,2,3\n";
const char* const kListsEndingInComma =
    "10 OPEN #1,8,0,\"H:N\":PUT #1,65:%PUT #1;1.5:? #1;\"XY\":? #1;\"Q\":CLOSE #1\n"
    "20 OPEN #1,4,0,\"H:N\"\n30 GET #1,Z,:? Z\n40 %GET #1,Z,:? Z\n"
    "50 DIM Z$(9):INPUT #1,Z$,:? Z$\n55 INPUT #1,Z$:? Z$\n60 CLOSE #1\n"
    "70 TRAP 100:DIM QC(2),:? \"NO\"\n80 TRAP 110:COM QD(2),:? \"NO\"\n90 END\n"
    "100 ? \"DIM\";PEEK(195):GOTO 80\n110 ? \"COM\";PEEK(195):? QC(1):? QD(1)\n";

const LineVerdict kCommasEndingLists[] = {
    {"READ of a list ending in a ','", kReadEndingInComma, TurboBasic, Runs, {}, "3\n3\n"},
    {"READ of a list ending in a ','", kReadEndingInComma, AtariBasic, ErrorLine, {"--quirks"},
     "\nERROR-   17 AT LINE 10\n", {kErrorLineText}},
    {"GET, %GET, INPUT and DIM of lists ending in a ','", kListsEndingInComma, TurboBasic, Runs,
     {"--quirks"}, "65\n1.5\nXY\nQ\nDIM9\nCOM9\n0\n0\n"},
    {"DIM and COM of lists ending in a ',', with --int",
     "10 TRAP 30:DIM QC(2),:? \"NO\"\n20 END\n30 ? PEEK(195);QC(1)\n", TurboBasic, Runs,
     {"--quirks", "--int"}, "90\n"},
    {"DIM of a list ending in a ',' without --quirks", "10 DIM QC(2),\n", TurboBasic, Runs, {},
     nullptr, {"error KVL009: a ',' that ends the list of DIM stops with error 9", kQuirksNote}},
};

// ---- Turbo-BASIC XL: a '#' after a number ends the value of an
// assignment: what follows it is never worked out. Another statement after
// it with no ':' between is refused.
const char* const kHashInAssignment =
    "10 X=3#4:? X\n20 Y=2#AB+1:? Y\n30 Q=2+3#4+5:? Q\n40 Q=5 #4 :? Q\n50 X=3#4#5:? X\n";

const LineVerdict kHashesInAssignments[] = {
    {"a '#' in an assignment", kHashInAssignment, TurboBasic, Runs, {}, "3\n2\n5\n5\n3\n"},
    {"a '#' in an assignment, with --quirks", kHashInAssignment, TurboBasic, Runs, {"--quirks"},
     "3\n2\n5\n5\n3\n", {}, {kErrorLineText}},
    {"a '#' in an assignment, with --int", kHashInAssignment, TurboBasic, Runs, {"--int"},
     "3\n2\n5\n5\n3\n"},
    {"a '#' and a statement after it", "10 ? 1\n20 X=3 #4 ? 5\n", TurboBasic, ErrorLine,
     {"--quirks"}, "1\n\nERROR-   17 GARBAGE  AT LINE 20\n", {kErrorLineText}},    // Elsewhere the '#' after a value is one Turbo-BASIC XL runs (POKE
    // 1536,3#4 stores 3, FOR I=1#2 TO 3 runs once, IF 1#2 THEN is error
    // 12) and Korvale does not compile: never an error line, with --quirks
    // neither.
    {"a '#' after a value in POKE, brackets, FOR, GOTO and IF, with --quirks",
     "10 POKE 1536,3#4\n20 X=(3#4)+1\n30 FOR I=1#2 TO 3:NEXT I\n40 GOTO 60#4\n"
     "50 X=SIN(3#4)\n60 IF 1#2 THEN ? 1\n",
     TurboBasic, Runs, {"--quirks"}, nullptr,
     {"prog.tbas(1,15): error KVL017: Korvale does not compile a '#' after a value",
      "(2,8): error KVL017", "(3,11): error KVL017", "(4,11): error KVL017",
      "(5,11): error KVL017", "(6,8): error KVL017"},
     {kErrorLineText, kQuirksNote}},
    {"a '#' after a variable stored into is refused", "10 ? 1\n20 ZZ #1\n", TurboBasic,
     ErrorLine, {"--quirks"}, "1\n\nERROR-   17 GARBAGE  AT LINE 20\n", {kErrorLineText}},
    {"a '#' after a string is refused", "10 ? 1\n20 A$=\"Q\"#4\n", TurboBasic, ErrorLine,
     {"--quirks"}, "1\n\nERROR-   17 GARBAGE  AT LINE 20\n", {kErrorLineText}},
};

class LinesInterpretersRun : public ::testing::TestWithParam<LineVerdict> {};

TEST_P(LinesInterpretersRun, CompileAsTheInterpretersRunThem) {
  expectVerdictAtLevels(GetParam(), {"-O0", "-O2"});
}

INSTANTIATE_TEST_SUITE_P(FunctionNames, LinesInterpretersRun,
                         ::testing::ValuesIn(namesInBothDialects()), lineVerdictName);
INSTANTIATE_TEST_SUITE_P(StringNames, LinesInterpretersRun, ::testing::ValuesIn(kStringNames),
                         lineVerdictName);
INSTANTIATE_TEST_SUITE_P(TurboNames, LinesInterpretersRun, ::testing::ValuesIn(kTurboNames),
                         lineVerdictName);
INSTANTIATE_TEST_SUITE_P(ChannelSwitches, LinesInterpretersRun,
                         ::testing::ValuesIn(channelSwitches()), lineVerdictName);
INSTANTIATE_TEST_SUITE_P(RoundedLines, LinesInterpretersRun, ::testing::ValuesIn(roundedLines()),
                         lineVerdictName);
INSTANTIATE_TEST_SUITE_P(JumpsToNoLine, LinesInterpretersRun,
                         ::testing::ValuesIn(kJumpsToNoLine), lineVerdictName);
INSTANTIATE_TEST_SUITE_P(SignedLinesAfterThen, LinesInterpretersRun,
                         ::testing::ValuesIn(signedLinesAfterThen()), lineVerdictName);
INSTANTIATE_TEST_SUITE_P(WordsAfterFunctions, LinesInterpretersRun,
                         ::testing::ValuesIn(kWordsAfterFunctions), lineVerdictName);
INSTANTIATE_TEST_SUITE_P(CommasEndingLists, LinesInterpretersRun,
                         ::testing::ValuesIn(kCommasEndingLists), lineVerdictName);
INSTANTIATE_TEST_SUITE_P(HashesInAssignments, LinesInterpretersRun,
                         ::testing::ValuesIn(kHashesInAssignments), lineVerdictName);

// A variable named as a word operator or a statement word after LIST is
// read as any variable there: the program runs as with LIST X (a compiled
// program has no text to list).
TEST(ListOfAName, RunsAsListOfAVariable) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const struct {
    const char* file;
    const char* names;
  } dialects[] = {{"prog.abas", "AND OR TO STEP THEN"},
                  {"prog.tbas", "AND OR TO STEP THEN DIV MOD EXOR"}};
  for (const auto& d : dialects) {
    SCOPED_TRACE(d.file);
    const BasicRun plain = runBasic("10 X=1:LIST X\n20 ? \"DONE\"\n", d.file);
    ASSERT_EQ(plain.status, 0) << plain.err;
    std::istringstream names(d.names);
    for (std::string name; names >> name;) {
      SCOPED_TRACE(name);
      const BasicRun run =
          runBasic("10 " + name + "=1:LIST " + name + "\n20 ? \"DONE\"\n", d.file);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.screen, plain.screen) << run.err;
    }
  }
}

}  // namespace
}  // namespace kvl::test
