// Errors, TRAP, ERR and ERL, jumps to lines worked out while the program
// runs, STOP and BREAK, compiled and run in the simulator: the message each
// dialect prints, where a TRAP sends the program and what it finds there,
// and the line the line map gives back for the place of the error.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/screen_case.h"
#include "helpers/test_files.h"

namespace kvl::test {
namespace {

// A line of PRINT 1;1;...;1 whose code is longer than 255 bytes.
std::string longPrintLine(int number) {
  std::string line = std::to_string(number) + " PRINT 1";
  for (int i = 1; i < 100; ++i) line += ";1";
  return line;
}
// PRINT 1+(1+(...(1+X))): `depth` values wait on the stack at the innermost.
std::string nestedSum(int depth) {
  std::string e = "1+X";
  for (int i = 0; i < depth; ++i) e = "1+(" + e + ")";
  return "10 X=1\n20 PRINT " + e + "\n";
}

// PRINT A$>B$(1+(A$<B$(1+(...(A$<B$))))): `depth` comparisons each keep
// their first string waiting while a comparison inside their second one
// is worked out, and one more waits at the innermost. The answer is 1 for
// an even depth, as the interpreter shows it.
std::string nestedComparison(int depth) {
  std::string e = "A$<B$";
  for (int i = 0; i < depth; ++i)
    e = std::string("A$") + (i % 2 == 0 ? "<" : ">") + "B$(1+(" + e + "))";
  return "10 DIM A$(1),B$(2):A$=\"B\":B$=\"AB\"\n20 PRINT " + e + "\n";
}

const std::string kHundredOnes = std::string(38, '1') + "\n" + std::string(38, '1') + "\n" +
                                 std::string(24, '1') + "\n";

const std::vector<ScreenCase>& messageCases() {
  static const std::vector<ScreenCase> all = {
      {"Atari BASIC error message", "10 PRINT \"A\"\n20 X=1/0\n", "A\n\nERROR-   11 AT LINE 20\n"},
      {"Turbo-BASIC XL error message with the word", "10 PRINT \"A\"\n20 X=1/0\n",
       "A\n\nERROR-   11 OVERFLOW  AT LINE 20\n", "prog.tbas"},
      {"one digit starts where two and three do", "10 GOSUB 10\n", "\nERROR-   2 MEM  AT LINE 10\n",
       "prog.tbas"},
      {"a POKE value past 255", "10 POKE 1536,256\n", "\nERROR-   3 VALUE  AT LINE 10\n",
       "prog.tbas"},
      {"a computed GOTO to a missing line", "10 N=9:GOTO 10*N\n", "\nERROR-   12 ?LINE  AT LINE 10\n",
       "prog.tbas"},
      {"a closed channel", "10 PRINT #3;\"X\"\n", "\nERROR-   133 AT LINE 10\n"},
      {"the line after a step above 255", "10 PRINT \"A\"\n1000 X=1/0\n",
       "A\n\nERROR-   11 AT LINE 1000\n"},
      {"line 0", "0 X=1/0\n", "\nERROR-   11 AT LINE 0\n"},
      {"the line after one of more than 255 bytes", longPrintLine(10) + "\n20 X=1/0\n",
       kHundredOnes + "\nERROR-   11 AT LINE 20\n"},
      {"the end of a line of more than 255 bytes", longPrintLine(10) + ":X=1/0\n20 PRINT\n",
       kHundredOnes + "\nERROR-   11 AT LINE 10\n"},
      {"sixteen values waiting at once", nestedSum(16), "18\n"},
      {"nine strings waiting at once", nestedComparison(8), "1\n"},
      {"nine strings waiting at once, --int", nestedComparison(8), "1\n", "prog.abas", {"--int"}},
      {"STOP in a line far down", "10 PRINT \"A\"\n300 STOP\n", "A\n\nSTOPPED  AT LINE 300\n",
       "prog.tbas"},
      // BRKKEY cleared as BREAK clears it: the PRINT after it is not carried out.
      {"BREAK stops in its line", "10 PRINT \"A\"\n20 POKE 17,LEN(\"\"):PRINT \"B\"\n30 PRINT \"C\"\n",
       "A\n\nSTOPPED  AT LINE 20\n"},
      {"BREAK in a Turbo-BASIC XL program", "10 PRINT \"A\"\n300 POKE 17,LEN(\"\"):PRINT \"B\"\n",
       "A\n\nSTOPPED  AT LINE 300\n", "prog.tbas"},
  };
  return all;
}

const std::vector<ScreenCase>& trapCases() {
  static const std::vector<ScreenCase> all = {
      {"TRAP then an error, PEEK 195 and 186",
       "10 TRAP 100:N=7:GOTO 10*N\n100 GOTO 1000+PEEK(195)\n"
       "1012 GOTO 2000+PEEK(186)+256*PEEK(187)\n2010 PRINT \"ERROR 12 IN LINE 10\"\n",
       "ERROR 12 IN LINE 10\n"},
      {"TRAP inside GOSUB keeps the GOSUB open",
       "10 TRAP 500\n20 GOSUB 100\n30 PRINT \"BACK\"\n40 END\n100 PRINT \"IN\":X=1/0\n"
       "110 PRINT \"NO\"\n500 PRINT \"TRAPPED\":RETURN\n",
       "IN\nTRAPPED\nBACK\n"},
      {"ERR and ERL", "10 TRAP 100\n20 X=1E90*1E10\n30 END\n100 PRINT \"ERR \";ERR;\" ERL \";ERL\n",
       "ERR 11 ERL 20\n", "prog.tbas"},
      {"a TRAP is used once",
       "10 TRAP 100\n20 X=1/0\n100 PRINT \"TRAPPED\"\n110 X=1/0\n",
       "TRAPPED\n\nERROR-   11 AT LINE 110\n"},
      // It is taken as it is set: error 12 would come only with an error.
      {"a computed TRAP to a missing line", "10 N=9:TRAP 10*N\n20 PRINT \"NO\"\n", "NO\n"},
      {"TRAP to a line not in the program makes the error error 12", "10 TRAP 99:X=1/0\n",
       "\nERROR-   12 AT LINE 10\n"},
      // The last line number is a line, the next one switches TRAP off.
      {"TRAP 32767 in a program without line 32767", "10 TRAP 32767\n20 PRINT 1\n30 X=1/0\n",
       "1\n\nERROR-   12 AT LINE 30\n"},
      {"TRAP 32768", "10 TRAP 100:TRAP 32768\n20 X=1/0\n100 PRINT \"NO\"\n",
       "\nERROR-   11 AT LINE 20\n"},
      {"TRAP 40000", "10 TRAP 100:TRAP 40000:X=1/0\n100 PRINT \"NO\"\n",
       "\nERROR-   11 AT LINE 10\n"},
      {"a computed TRAP 40000", "10 TRAP 100:N=4000:TRAP 10*N:X=1/0\n100 PRINT \"NO\"\n",
       "\nERROR-   11 AT LINE 10\n"},
      // Three values wait on the stack at each error; the TRAP empties it.
      {"errors in the middle of an expression, again and again",
       "10 TRAP 20\n20 TRAP 20:C=1+C:IF 30>C THEN X=1+(3*(5+(4/0)))\n30 PRINT C\n", "30\n"},
      // RETURN looks for a GOSUB through the FOR loops and takes them off as
      // it goes, so when there is none the loop of line 10 is gone too.
      {"RETURN without GOSUB empties the stack of loops",
       "10 FOR J=1 TO 2:GOTO 20:NEXT J\n20 TRAP 30:RETURN\n"
       "30 FOR K=1 TO 3:FOR J=1 TO 2:NEXT J:PRINT K;:NEXT K\n40 PRINT \"DONE\"\n",
       "123DONE\n"},
      {"RETURN without GOSUB empties the stack of loops in Turbo-BASIC XL",
       "10 FOR J=1 TO 2:GOTO 20:NEXT J\n20 TRAP 30:RETURN\n"
       "30 FOR K=1 TO 3:FOR J=1 TO 2:NEXT J:PRINT K;:NEXT K\n40 PRINT \"DONE\"\n",
       "123DONE\n", "prog.tbas"},
      {"RETURN without GOSUB empties the stack of loops with whole numbers",
       "10 FOR J=1 TO 2:GOTO 20:NEXT J\n20 TRAP 30:RETURN\n"
       "30 FOR K=1 TO 3:FOR J=1 TO 2:NEXT J:PRINT K;:NEXT K\n40 PRINT \"DONE\"\n",
       "123DONE\n", "prog.abas", {"--int"}},
      {"the handler's GOTO of a computed line", "10 TRAP 100:X=1/0\n100 GOTO 10*PEEK(195)\n"
       "110 PRINT \"LINE 110\"\n", "LINE 110\n"},
  };
  return all;
}

class ErrorMessageTest : public ::testing::TestWithParam<ScreenCase> {};
TEST_P(ErrorMessageTest, ShowsWhatTheInterpreterShows) { expectScreenAtEveryLevel(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Programs, ErrorMessageTest, ::testing::ValuesIn(messageCases()),
                         screenCaseName);

class TrapTest : public ::testing::TestWithParam<ScreenCase> {};
TEST_P(TrapTest, ShowsWhatTheInterpreterShows) { expectScreenAtEveryLevel(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Programs, TrapTest, ::testing::ValuesIn(trapCases()), screenCaseName);

TEST(ExpressionDepth, SeventeenValuesWaitingIsRefused) {
  TempDir dir("kvl-depth");
  const BasicRun run = runBasic(nestedSum(17), "prog.abas", {}, dir.path());
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("error KVL014: this expression keeps more than 16 values waiting at once"),
            std::string::npos)
      << run.err;
}

TEST(ExpressionDepth, TenStringsWaitingIsRefused) {
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, std::vector<std::string>{"--int"}}) {
    SCOPED_TRACE(options.empty() ? "floating point" : "--int");
    TempDir dir("kvl-depth");
    const BasicRun run = runBasic(nestedComparison(9), "prog.abas", options, dir.path());
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("prog.abas(2,"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("error KVL014: this expression keeps more than 9 strings waiting at "
                           "once for comparisons and INSTR"),
              std::string::npos)
        << run.err;
  }
}

}  // namespace
}  // namespace kvl::test
