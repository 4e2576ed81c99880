// Arrays, DIM and the heap, compiled and run in the simulator: the layout a
// program finds by PEEK, the limits of DIM, elements of one and two
// dimensions, and the compile-time check of constant subscripts.

#include <gtest/gtest.h>

#include "codegen/program_cases.h"

namespace kvl::test {
namespace {

// DIM clears an array a page at a time: arrays of 6 bytes to more than a
// page and a part, each where A$'s X's and the array before it were (CLR
// gives the heap back; the count of rounds waits in 1536 meanwhile). The
// count of elements that are not nought is 0 for each. Turbo-BASIC XL's
// screen; Atari BASIC leaves the old bytes in an array.
const char* const kDimClears =
    "10 DIM A$(1800):A$=\"X\":A$(1800)=\"X\":A$(2)=A$:PRINT LEN(A$);\" \";A$(1799,1800):"
    "POKE 1536,0\n"
    "20 CLR:POKE 1536,PEEK(1536)+1:RESTORE 90:FOR J=1 TO PEEK(1536):READ N:NEXT J:IF N<0 THEN 40\n"
    "30 DIM B(N):Z=0:FOR I=0 TO N:Z=Z+(B(I)<>0):NEXT I:PRINT N;\" \";Z;\" \";:FOR I=0 TO N:"
    "B(I)=I+1:NEXT I:GOTO 20\n"
    "40 PRINT :END\n"
    "90 DATA 0,42,43,85,250,-1\n";

const std::vector<ProgramCase>& cases() {
  static const std::vector<ProgramCase> all = {
      // Variables in the order the program names them: A$ 0, B 1, C$ 2, V 3.
      {"the heap as the interpreter lays it out",
       "10 DIM A$(10),B(2),C$(3)\n"
       "20 V=DPEEK(134):H=DPEEK(140):? PEEK(V);\" \";PEEK(V+1);\" \";PEEK(V+8);\" \";"
       "PEEK(V+9);\" \";PEEK(V+16);\" \";PEEK(V+24)\n"
       "30 ? DPEEK(V+2);\" \";DPEEK(V+4);\" \";DPEEK(V+6);\" \";DPEEK(V+10);\" \";DPEEK(V+12);"
       "\" \";DPEEK(V+14);\" \";DPEEK(V+18);\" \";DPEEK(V+22)\n"
       "40 ? DPEEK(144)-H;\" \";DPEEK(142)-H;\" \";H=ADR(A$)\n"
       "50 A$=\"HI\":B(1)=5:? DPEEK(V+4);\" \";PEEK(H);\" \";PEEK(H+1);\" \";PEEK(H+16);\" \";"
       "PEEK(H+17)\n",
       "129 0 65 1 129 0\n0 0 10 10 3 1 28 3\n31 31 1\n2 72 73 64 5\n", "prog.tbas"},
      {"DIM of all that is free in Turbo-BASIC XL",
       "10 DIM S$(10000):F=FRE(0):DIM E$(F):? FRE(0)\n"
       "20 F=FRE(0):TRAP 30:DIM B(5461)\n"
       "30 ? ERR;\" \";FRE(0)=F:TRAP 40:DIM C(100,54)\n"
       "40 ? ERR;\" \";FRE(0)=F:TRAP 50:DIM D(10)\n"
       "50 ? ERR;\" \";FRE(0)=F\n",
       "0\n9 1\n9 1\n2 1\n", "prog.tbas"},
      {"Atari BASIC keeps one byte free",
       "10 DIM S$(10000):F=FRE(0):TRAP 20:DIM E$(F):PRINT \"NO\"\n"
       "20 PRINT PEEK(195);\" \";FRE(0)=F:DIM G$(F-1):PRINT FRE(0)\n",
       "2 1\n1\n"},
      // S$ takes half of what is free, whatever the runtime's size (all of
      // it is kept at -O0), so that D's 24006 bytes do not fit.
      {"a DIM that does not fit leaves the array undimensioned",
       "10 DIM S$(INT(FRE(0)/2)):F=FRE(0):TRAP 20:DIM D(4000)\n"
       "20 ? ERR;\" \";FRE(0)=F:TRAP 30:X=D(0)\n"
       "30 ? ERR:DIM G(3,4):G(3,4)=7:G(0,0)=1:I=4:J=5:TRAP 40:X=G(I,0)\n"
       "40 ? ERR;:TRAP 50:X=G(0,J)\n"
       "50 ? ERR;:TRAP 60:X=G(3,4)+G(0,0):? \" \";X:I=-1:X=G(I,0)\n"
       "60 ? ERR\n",
       "2 1\n9\n99 8\n3\n", "prog.tbas"},
      {"DIM clears arrays of one page and more", kDimClears,
       "1800 XX\n0 0 42 0 43 0 85 0 250 0\n", "prog.tbas"},
      {"elements in place and with elements as subscripts",
       "10 DIM A(10),B(3,4),C(2)\n"
       "20 FOR I=0 TO 10:A(I)=I*I:NEXT I:FOR I=0 TO 10:A(I)=A(I)+1:NEXT I:PRINT A(0);\" \";"
       "A(10);\" \";\n"
       "30 I=3:A(I)=A(I)*2:A(I)=A(I)-1:A(I)=A(I)/8:PRINT A(3);\" \";\n"
       "40 FOR I=0 TO 3:FOR J=0 TO 4:B(I,J)=I*10+J:NEXT J:NEXT I:PRINT B(3,4);\" \";B(2,1);\" \";\n"
       "50 C(0)=0:C(1)=4:C(2)=1:J=2:I=1:PRINT B(I,C(J));\" \";B(C(J),C(1));\" \";B(I+1,J+C(2))\n"
       "60 A(A(0))=9:A(C(J)+1)=A(C(J))+A(C(1)):PRINT A(1);\" \";A(2)\n",
       "1 101 2.375 34 21 11 14 23\n9 26\n"},
      // The first size waits while the second is worked out, which itself
      // needs rt_from for its element: A is 3 by 4.
      {"DIM with sizes that are elements",
       "10 DIM B(3),S$(5):B(1)=2:B(2)=3:DIM A(B(1),B(2)):A(2,3)=7:PRINT A(2,3);\" \";\n"
       "20 I=3:TRAP 30:X=A(I,0):PRINT \"NO\"\n"
       "30 PRINT PEEK(195);\" \";:J=4:TRAP 40:X=A(0,J):PRINT \"NO\"\n"
       "40 PRINT PEEK(195);\" \";:S$=\"AB\":DIM C(ASC(S$(2)),LEN(S$)):C(66,2)=1:PRINT C(66,2)\n",
       "7 9 9 1\n"},
      {"a constant subscript past DIM under --quirks meets the runtime's error",
       "10 DIM A(10):A(10)=1:PRINT A(10)\n20 A(11)=2\n", "1\n\nERROR-   9 AT LINE 20\n",
       "prog.abas", {"--quirks"}},
  };
  return all;
}

class ArraysTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ArraysTest, ShowsWhatTheInterpreterShows) { expectScreens(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Programs, ArraysTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return caseName(info.param.name); });

// Constant subscripts past the constant size of a variable dimensioned once.
TEST(SubscriptCheck, ReportsConstantsPastDim) {
  const std::string source =
      "10 DIM A(10,5),B$(5)\n"
      "20 X=A(11,0)+A(0,6)+A(10,5)\n"
      "30 B$(6)=\"X\":PRINT B$(2,7);B$(5)\n";
  const BasicRun run = runBasic(source, "prog.abas");
  EXPECT_EQ(run.status, 1);
  for (const char* line : {"prog.abas(2,8): error KVL009: A(11) is past DIM A(10)",
                           "prog.abas(2,18): error KVL009: A(...,6) is past DIM A(...,5)",
                           "prog.abas(3,7): error KVL005: B$(6) is past DIM B$(5)",
                           "prog.abas(3,25): error KVL005: B$(7) is past DIM B$(5)"})
    EXPECT_NE(run.err.find(line), std::string::npos) << line << "\n" << run.err;

  // With --quirks the program compiles and runs, which needs the OS ROM.
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const BasicRun quirks = runBasic(source, "prog.abas", {"--quirks"});
  EXPECT_EQ(quirks.status, 0) << quirks.err;
  EXPECT_NE(quirks.err.find("prog.abas(2,8): warning KVL230: A(11) is past DIM A(10)"),
            std::string::npos)
      << quirks.err;
  EXPECT_NE(quirks.err.find("prog.abas(3,25): warning KVL230: B$(7) is past DIM B$(5)"),
            std::string::npos)
      << quirks.err;
}

// A DIM that fails whenever it runs (a size below 0, a string of no
// characters) dimensions nothing: the DIM after it is the only one, and its
// sizes are checked.
TEST(SubscriptCheck, ADimThatAlwaysFailsLeavesTheCheck) {
  const struct {
    const char* source;
    const char* message;
  } cases[] = {
      {"10 TRAP 20:DIM A(-1)\n20 DIM A(5):A(9)=1\n",
       "prog.abas(2,15): error KVL009: A(9) is past DIM A(5)"},
      {"10 TRAP 20:DIM A(3,-2)\n20 DIM A(5,2):A(1,3)=1\n",
       "prog.abas(2,19): error KVL009: A(...,3) is past DIM A(...,2)"},
      {"10 TRAP 20:DIM B$(0)\n20 DIM B$(5):B$(9)=\"X\"\n",
       "prog.abas(2,17): error KVL005: B$(9) is past DIM B$(5)"},
  };
  for (const auto& c : cases) {
    const BasicRun run = runBasic(c.source, "prog.abas");
    EXPECT_EQ(run.status, 1) << c.source;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.source << run.err;
  }
}

TEST(SubscriptCheck, LeavesVariableSizesAndSecondDimsAlone) {
  // A size held in a variable, and an array dimensioned again after CLR,
  // give no bound to compare with.
  const BasicRun run = runBasic(
      "10 N=3:DIM A(N),C(3)\n20 X=A(5)\n30 CLR:DIM C(40):C(30)=1\n", "prog.abas", {"--quirks"});
  EXPECT_EQ(run.err.find("is past DIM"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace kvl::test
