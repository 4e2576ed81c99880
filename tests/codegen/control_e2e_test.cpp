// Programs of lines, jumps and the words that stop a program, compiled and
// run in the simulator: what they leave on the screen is what the
// interpreter shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/screen_case.h"

namespace kvl::test {
namespace {

using Case = ScreenCase;

// ON N GOSUB and ON N GOTO with a list of 140 lines, longer than a line
// of the interpreter can hold (its tokenized line ends at 255 bytes): the
// entries from the 129th on lie 256 bytes and more into the list. Line
// 1000+i and 2000+i print i. 141 and 0 name no entry.
std::string longOnProgram() {
  std::string gosubs, gotos, targets;
  for (int i = 1; i <= 140; ++i) {
    if (i > 1) {
      gosubs += ',';
      gotos += ',';
    }
    gosubs += std::to_string(1000 + i);
    gotos += std::to_string(2000 + i);
    targets += std::to_string(1000 + i) + " PRINT " + std::to_string(i) + ";\" \";:RETURN\n";
    targets += std::to_string(2000 + i) + " PRINT " + std::to_string(i) + ";\" \";:GOTO 30\n";
  }
  return "10 FOR K=1 TO 7:READ N:ON N GOSUB " + gosubs + ":NEXT K\n"
         "20 PRINT :FOR K=1 TO 7:READ N:ON N GOTO " + gotos + "\n"
         "25 PRINT \"-\";\n30 NEXT K:PRINT :PRINT \"DONE\":END\n"
         "40 DATA 1,128,129,130,140,141,0\n50 DATA 1,128,129,130,140,141,0\n" +
         targets;
}

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"texts with semicolons and commas",
       "10 PRINT \"AB\";\"CD\",\"E\"\n20 PRINT \"12345678\",\"X\"\n30 PRINT \"123456789\",\"Y\"\n",
       "ABCD      E\n12345678  X\n123456789           Y\n"},
      {"a comma after a PRINT that ended in a semicolon",
       "10 PRINT \"AB\";\n20 PRINT ,\"C\"\n", "AB          C\n"},
      {"GOTO forward and back",
       "10 GOTO 40\n20 PRINT \"TWO\"\n30 END\n40 PRINT \"ONE\"\n50 GOTO 20\n", "ONE\nTWO\n"},
      {"GOTO through lines that only jump",
       "10 GOTO 20\n20 GOTO 30\n30 PRINT \"HERE\"\n", "HERE\n"},
      {"GOSUB and RETURN", "10 GOSUB 100\n20 PRINT \"BACK\"\n30 END\n100 PRINT \"SUB\"\n110 RETURN\n",
       "SUB\nBACK\n"},
      {"ON GOTO takes the rounded entry",
       "10 ON 1.6 GOTO 20,30\n20 PRINT \"FIRST\":END\n30 PRINT \"SECOND\"\n", "SECOND\n"},
      {"ON with a value that names no entry goes on",
       "10 ON 0 GOTO 30\n15 ON 3 GOTO 30,30\n20 PRINT \"ON\":END\n30 PRINT \"OFF\"\n", "ON\n"},
      {"ON GOSUB returns after the ON",
       "10 ON 2 GOSUB 100,200\n20 PRINT \"DONE\"\n30 END\n100 PRINT \"A\":RETURN\n200 PRINT "
       "\"B\":RETURN\n",
       "B\nDONE\n"},
      {"ON with 140 targets takes those past the 128th", longOnProgram(),
       "1 128 129 130 140\n1 128 129 130 140 --\nDONE\n"},
      {"ON with 140 targets takes those past the 128th, --int", longOnProgram(),
       "1 128 129 130 140\n1 128 129 130 140 --\nDONE\n", "prog.abas", {"--int"}},
      {"REM and END", "10 REM NOTHING HERE\n20 PRINT \"X\"\n30 END\n40 PRINT \"Y\"\n", "X\n"},
      {"STOP says where", "10 PRINT \"A\"\n20 STOP\n30 PRINT \"B\"\n",
       "A\n\nSTOPPED  AT LINE 20\n"},
      {"STOP in a Turbo-BASIC XL program", "10 STOP\n", "\nSTOPPED  AT LINE 10\n", "prog.tbas"},
      {"RETURN without GOSUB", "10 PRINT \"A\"\n20 RETURN\n", "A\n\nERROR-   16 AT LINE 20\n"},
      {"RETURN without GOSUB in Turbo-BASIC XL", "10 RETURN\n",
       "\nERROR-   16 ?GOSUB  AT LINE 10\n", "prog.tbas"},
      {"the 33rd open GOSUB", "10 GOSUB 10\n", "\nERROR-   2 AT LINE 10\n"},
      {"a jump to a missing line under --quirks", "10 PRINT \"A\"\n20 GOTO 99\n",
       "A\n\nERROR-   12 AT LINE 20\n", "prog.abas", {"--quirks"}},
      {"editor words", "10 NEW\n20 PRINT \"NO\"\n", ""},
      {"ENTER is not in a compiled program", "10 ENTER \"D:X\"\n20 PRINT \"ON\"\n",
       "NOT IN COMP PRG\nON\n"},
      // Line 100 only jumps, so other jumps are threaded past it; paced by
      // --line-delay it must still be run, ten times 300,000 cycles here.
      {"--line-delay paces a line that only jumps",
       "10 POKE 19,0:POKE 20,0:FOR I=1 TO 10:GOSUB 100:NEXT I\n"
       "20 PRINT PEEK(20)+256*PEEK(19)>50\n30 END\n100 GOTO 110\n110 RETURN\n",
       "1\n", "prog.abas", {"--line-delay", "3000@100"}},
      {"numbers printed", "10 PRINT 1;-2.5,1E10\n20 PRINT 0.001\n", "1-2.5     1E+10\n1.0E-03\n"},
  };
  return all;
}

class ControlTest : public ::testing::TestWithParam<Case> {};

TEST_P(ControlTest, ShowsWhatTheInterpreterShows) { expectScreenAtEveryLevel(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Programs, ControlTest, ::testing::ValuesIn(cases()), screenCaseName);

}  // namespace
}  // namespace kvl::test
