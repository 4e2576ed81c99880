// INPUT answered from a --sim-input file, and READ, DATA and RESTORE,
// compiled and run in the simulator. The editor echoes every line read
// after its prompt.

#include <gtest/gtest.h>

#include "codegen/program_cases.h"

namespace kvl::test {
namespace {

const std::vector<ProgramCase>& cases() {
  static const std::vector<ProgramCase> all = {
      {"INPUT takes values off one line and prompts for more",
       "10 DIM A$(20)\n"
       "20 INPUT A,B:PRINT A+B:INPUT A,B:PRINT A*B\n"
       "30 INPUT A$,B:PRINT A$;\"/\";B\n",
       "?1,2\n3\n?3\n?4\n12\n?HELLO, WORLD\n?5\nHELLO, WORLD/5\n", "prog.abas", {},
       "1,2\n3\n4\nHELLO, WORLD\n5\n"},
      {"INPUT's error 8",
       "10 INPUT A:PRINT A:TRAP 20:INPUT A,B:PRINT \"NO\"\n"
       "20 PRINT PEEK(195);\" \";A:TRAP 30:INPUT A\n"
       "30 PRINT PEEK(195):TRAP 40:INPUT A\n"
       "40 PRINT PEEK(195):TRAP 50:INPUT A\n"
       "50 PRINT PEEK(195)\n",
       "?7,\n7\n?8,\n8 8\n?\n8\n?8 X\n8\n?9\n8\n", "prog.abas", {}, "7,\n8,\n\n8 X\n9 \n"},
      {"INPUT cuts a string to its capacity and leaves the line in LBUFF",
       "10 DIM N$(5):INPUT N$:PRINT N$\n"
       "20 INPUT #16,A:INPUT #0,B:X=PEEK(1408):Y=PEEK(1409):PRINT A;B;\" \";X;\" \";Y\n"
       "30 TRAP 40:INPUT A\n"
       "40 PRINT PEEK(195)\n",
       "?ATARI LONG\nATARI\n  42\n?6\n426 54 155\n?136\n", "prog.abas", {},
       "ATARI LONG\n  42\n6\n"},
      {"INPUT with a text of its own",
       "10 DIM N$(10)\n20 INPUT \"NAME\";N$:INPUT \"AGE\",A:? N$;\" \";A\n"
       "30 INPUT \"X=\";X,Y:? X+Y\n",
       "NAME?ATARI\nAGE42\nATARI 42\nX=?1\n?2\n3\n", "prog.tbas", {}, "ATARI\n42\n1\n2\n"},
      {"READ, DATA and RESTORE",
       "10 DIM A$(5),B$(5),C$(5)\n"
       "20 READ A,B,A$:PRINT A;\" \";B;\" \";A$:READ A$,B$,C$:PRINT A$;\"/\";B$;\"/\";C$;\"/\";"
       "LEN(B$)\n"
       "30 READ A:TRAP 40:READ B\n"
       "40 PRINT A;\" \";PEEK(195);:TRAP 50:READ B\n"
       "50 PRINT \" \";PEEK(195);:READ A$:READ C:PRINT \" \";A$;\" \";C\n"
       "60 RESTORE 200:READ A:RESTORE 100+100:READ B:N=199:RESTORE N:READ C:PRINT A;B;C\n"
       "70 RESTORE 210:READ A:TRAP 75:READ B\n"
       "75 PRINT A;\" \";PEEK(195);:RESTORE:READ C:PRINT \" \";C\n"
       "80 RESTORE 305:READ A$:PRINT A$:N=400:RESTORE N:TRAP 90:READ A\n"
       "90 PRINT PEEK(195):RESTORE 300:READ A,B:PRINT A;\" \";B\n"
       "100 DATA 10,-20.5,FIRST,A,,12\n"
       "110 DATA 1,,2,3\n"
       "200 DATA 5\n"
       "210 DATA  7,8 ,9\n"
       "300 DATA 14,22222222222222222222222222222222222222222222222222\n"
       "310 DATA LAST\n",
       "10 -20.5 FIRST\nA//12/0\n1 8 8  2\n555\n7 8 10\nLAST\n6\n14 2.22222222E+49\n"},
      // Each INPUT reads a line of its own, so the 2 behind the first value
      // is never read; past the last line INPUT #1 is error 136, which the
      // TRAP takes.
      {"INPUT from a file to its end",
       "10 OPEN #1,4,0,\"H:NUMBERS.TXT\":TRAP 30:S=0\n"
       "20 INPUT #1,A:S=S+A:GOTO 20\n"
       "30 PRINT S;\" \";PEEK(195):CLOSE #1\n",
       "4 136\n", "prog.abas", {}, nullptr, {{"NUMBERS.TXT", "1,2\n3\n"}}},
      // INPUT reads a line into the 120 bytes of LBUFF: 119 characters and
      // the end of line fill it, one character more is error 137 and the
      // whole line is gone. (The interpreters read up to 255 bytes, on past
      // LBUFF into page 6, and take the 120 characters.)
      {"INPUT # of a line that fills the buffer",
       "10 DIM A$(200),B$(200):FOR I=1 TO 119:A$(I)=CHR$(48+I-INT(I/10)*10):NEXT I\n"
       "20 OPEN #1,8,0,\"H:R.DAT\":? #1;A$:? #1;A$;\"X\":? #1;A$(1,118):? #1;\"END\":CLOSE #1\n"
       "30 OPEN #1,4,0,\"H:R.DAT\":INPUT #1,B$:? LEN(B$);\" \";B$=A$:TRAP 50\n"
       "40 INPUT #1,B$:? LEN(B$):GOTO 60\n"
       "50 ? \"E\";PEEK(195)\n"
       "60 INPUT #1,B$:? LEN(B$);\" \";B$=A$(1,118):INPUT #1,B$:? B$:CLOSE #1\n",
       "119 1\nE137\n118 1\nEND\n"},
      {"READ past the last item",
       "10 READ A,B:PRINT A+B:READ C\n20 DATA 1,2\n", "3\n\nERROR-   6 AT LINE 10\n"},
  };
  return all;
}

class InputTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(InputTest, ShowsWhatTheInterpreterShows) { expectScreens(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Programs, InputTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return caseName(info.param.name); });

}  // namespace
}  // namespace kvl::test
