// --int end to end: programs compiled with 32-bit whole numbers, run in the
// simulator at every optimisation level. Programs whose values stay whole
// and in range must print what they print without --int; the others show
// the whole-number rules: truncating division, error 11 on overflow, the
// range checks of memory, arrays and strings, and REM @FLOAT variables.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/screen_case.h"
#include "helpers/test_names.h"

namespace kvl::test {
namespace {

// A program with no expected screen: the run without --int supplies it. Whatever the program shows
// must therefore come out the same in floating point and in 32-bit whole numbers. A printed 7/2
// would not do, being 3.5 in one run and 3 in the other.
struct SameCase {
  const char* name;
  // Held as a string, not a pointer, since fractionProgram() builds its text at run time and the
  // case has to own it.
  std::string source;
  // Cases with Turbo-BASIC XL statements such as DPOKE, DIV or WHILE name prog.tbas instead.
  const char* file = "prog.abas";
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SameCase; without it a failure would print the raw bytes of the struct.
inline void PrintTo(const SameCase& c, std::ostream* os) { *os << c.name; }

// Programs for the comparison with floating point. None of them uses /, and the square root is of
// 16, so no fraction arises that whole numbers would cut off.
const std::vector<SameCase>& sameCases() {
  // The loops are picked for their ends and their carries. 10 TO 1 STEP -3 runs through 10, 7, 4
  // and 1 and leaves -2; 1 TO 1000 STEP 300 runs through 1, 301, 601 and 901 and leaves 1201; 250
  // TO 260 STEP 5 crosses from one byte to two between 255 and 260. The variable is printed after
  // the loop because its value past the limit has to agree too.
  static const std::vector<SameCase> all = {
      {"arithmetic and signs",
       "10 A=12:B=5:C=-3\n20 PRINT A+B;\" \";A-B;\" \";A*B;\" \";-A;\" \";A*B-A*3+7;\" \";C*C*C\n"
       "30 PRINT A+300;\" \";A-300;\" \";B*8;\" \";B*10;\" \";10*B;\" \";A*B*B*B*B*B*B\n"
       "40 PRINT 123456*789;\" \";A+B+C;\" \";(A+B)*(A-B)\n"},
      {"comparisons and truth values",
       "10 A=3:B=7\n20 PRINT A<B;A=B;A>B;A<=B;A>=B;A<>B;\" \";NOT A;NOT 0;A AND B;A AND 0;0 OR B\n"
       "30 IF A<B AND B<10 THEN PRINT \"BOTH\"\n40 IF A>B OR B=7 THEN PRINT \"EITHER\"\n"
       "50 IF NOT A=B THEN PRINT \"NOT\"\n60 IF A THEN PRINT \"TRUE\"\n"
       "70 IF A-3 THEN PRINT \"NO\"\n80 IF A+1=4 THEN PRINT \"FOUR\"\n"},
      {"FOR loops up, down, nested and past the limit",
       "10 FOR I=10 TO 1 STEP -3:PRINT I;\" \";:NEXT I:PRINT I\n"
       "20 S=0:FOR I=1 TO 10:FOR J=I TO 10 STEP 3:S=S+I*J:NEXT J:NEXT I:PRINT S\n"
       "30 FOR I=1 TO 0:PRINT \"ONCE \";:NEXT I:PRINT I\n"
       "40 FOR I=1 TO 1000 STEP 300:NEXT I:PRINT I\n"
       "50 FOR I=250 TO 260 STEP 5:PRINT I;\" \";:NEXT I:PRINT\n"},
      {"arrays of one and two dimensions",
       "10 DIM A(10),M(3,4)\n20 FOR I=0 TO 10:A(I)=I*I:NEXT I\n"
       "30 FOR I=0 TO 3:FOR J=0 TO 4:M(I,J)=I*10+J:NEXT J:NEXT I\n"
       "40 S=0:FOR I=0 TO 10:S=S+A(I):NEXT I:PRINT S;\" \";A(7);\" \";M(2,3);\" \";M(3,4)\n"
       "50 K=5:A(K)=K:A(K+1)=A(K)+A(K-1):PRINT A(K);\" \";A(6);\" \";M(K-2,K-1)\n"},
      {"strings, pieces and characters",
       "10 DIM A$(20),B$(20),C$(1)\n20 A$=\"HELLO WORLD\":B$=A$(7):PRINT B$;\" \";LEN(A$);\" \";ASC(A$)\n"
       "30 PRINT A$(2,4);\" \";A$(5,5):I=1:IF A$(I,I)=\"H\" THEN PRINT \"H FIRST\"\n"
       "40 A$(5,5)=\"X\":PRINT A$:B$=A$(1,3):PRINT B$:A$=A$(7):PRINT A$\n"
       "50 PRINT STR$(-45);\" \";CHR$(65);\" \";VAL(\"123\")+1;\" \";LEN(STR$(1000))\n"
       "60 IF B$<A$ THEN PRINT \"LESS\"\n70 IF B$=\"HEL\" THEN PRINT \"SAME\"\n"
       "80 C$=B$:IF C$=\"H\" THEN PRINT \"ONE\"\n90 A$(3)=\"AB\":PRINT A$;LEN(A$)\n"
       "100 B$=\"H\":IF C$=B$ THEN PRINT \"EQ\"\n110 I=2:PRINT C$=B$;C$<>B$;A$(I,I)=\"O\";A$(1,1)<>\"W\"\n"
       "120 B$=A$(2,3):PRINT B$;A$(I,I):A$(2,3)=C$:PRINT A$\n"},
      {"memory words",
       "10 POKE 1536,77:PRINT PEEK(1536)\n20 DPOKE 1538,4660:PRINT DPEEK(1538);\" \";PEEK(1539)\n"
       "30 A=1540:B=200:POKE A,B:POKE A+1,PEEK(A)+1:PRINT PEEK(A+1)\n"
       "40 MOVE 1536,1600,4:PRINT PEEK(1600);\" \";DPEEK(1602)\n",
       "prog.tbas"},
      {"READ, DATA and RESTORE",
       "10 DATA 12,-3, 7,HI,40000\n20 DIM S$(5):READ A,B,C,S$,D:PRINT A+B+C;\" \";S$;\" \";D\n"
       "30 RESTORE:READ A:PRINT A\n"},
      {"functions and jumps",
       "10 A=-17:PRINT ABS(A);\" \";SGN(A);\" \";SGN(0);\" \";SGN(5);\" \";INT(A);\" \";SQR(16)\n"
       "20 X=2:ON X GOSUB 100,200:PRINT \"BACK\"\n30 END\n100 PRINT \"ONE\":RETURN\n"
       "200 PRINT \"TWO\":RETURN\n"},
      {"the word operators and blocks of Turbo-BASIC XL",
       "10 A=47:B=5:PRINT A DIV B;\" \";A MOD B;\" \";A&B;\" \";A!B;\" \";A EXOR B\n"
       "20 I=0:WHILE I<5:I=I+2:WEND:PRINT I\n30 REPEAT:I=I-1:UNTIL I=0:PRINT I\n"
       "40 DO:I=I+1:IF I>3 THEN EXIT\n50 LOOP:PRINT I\n"
       "60 IF A>B\n70 PRINT \"BIGGER\"\n80 ELSE\n90 PRINT \"SMALLER\"\n100 ENDIF\n",
       "prog.tbas"},
      {"string functions of Turbo-BASIC XL given pieces of strings",
       "10 DIM A$(10):A$=\"HELLO\":I=2\n"
       "20 PRINT INSTR(A$,A$(I,I));\" \";INSTR(A$,A$(I+1));\" \";UINSTR(A$,A$(I+2,I+2))\n",
       "prog.tbas"},
  };
  return all;
}

// Shared by two instantiations below, the fixed programs and the generated fraction comparisons,
// which differ in their source but are judged alike.
class IntModeSame : public ::testing::TestWithParam<SameCase> {};

// Runs the program once without --int at -O0 as the reference, then with --int at the three
// levels, and compares the screens.
TEST_P(IntModeSame, PrintsWhatFloatingPointPrints) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const SameCase& c = GetParam();
  const BasicRun plain = runBasic(c.source, c.file, {"-O0"});
  // An ASSERT, because the screen of a reference run that failed would be nothing to compare with.
  ASSERT_EQ(plain.status, 0) << plain.err;
  for (const char* level : {"-O0", "-O1", "-O2"}) {
    SCOPED_TRACE(level);
    const BasicRun whole = runBasic(c.source, c.file, {"--int", level});
    EXPECT_EQ(whole.status, 0) << whole.err;
    // The screens are compared as they come, margin included, since both runs come from the same
    // helper.
    EXPECT_EQ(whole.screen, plain.screen) << whole.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, IntModeSame, ::testing::ValuesIn(sameCases()), NameOfCase());

// Comparisons with a fraction on either side: the operands are worked out in
// floating point and the result is a whole number, in every place a number
// goes. Each program uses one place for every comparison of the list.
const std::vector<std::string>& fractionComparisons() {
  // With B=1, C=0 and D=2 as fractionProgram() sets them, the results are 0, 1 or 2. 0.5<B is 1,
  // 1.5=B is 0, and 4*(B>0.5)*0.5 is 4*1*0.5=2, whole again although a fraction took part. An
  // entry added here has to stay whole and within 0 to 255, because one of the places is a POKE.
  static const std::vector<std::string> all = {
      "0.5<B",        "B>0.5",          "1.5=B",           "B<>1.5",
      "0.5<=C",       "D>=2.5",         "SIN(1)>2",        "C<SIN(1)",
      "B=1.0",        "0.5+0.5=B",      "NOT (0.5<B)",     "(0.5<B)+1",
      "4*(B>0.5)*0.5", "(0.5<B) AND (C<0.5)", "(B<0.5) OR (D=2)", "SQR(D*2)=D"};
  return all;
}

// The program that puts each comparison into one place: `place` holds @
// where the comparison goes.
std::string fractionProgram(const std::string& place) {
  // The statements built below may change A and address 1536 but not B, C or D, so a comparison
  // does not depend on those before it.
  std::string program = "10 B=1:C=0:D=2\n";
  // Two BASIC lines go to a comparison, 20 and 21 for the first, 30 and 31 for the second, hence
  // the step of 10.
  int line = 20;
  for (const std::string& comparison : fractionComparisons()) {
    std::string statement = place;
    // Replaces the first @ alone, so a place holds exactly one. With none, find() returns npos and
    // replace() throws std::out_of_range.
    statement.replace(statement.find('@'), 1, comparison);
    program += std::to_string(line) + " " + statement + "\n";
    // The comma has a line to itself because a false IF skips the rest of its own line. It prints
    // either way, so a missing T shows where it is missing: the IF program starts T,T,,T, for
    // true, true, false, true.
    program += std::to_string(line + 1) + " PRINT \",\";\n";
    line += 10;
  }
  return program;
}

// Four ways a result is used: as a condition, as a value stored in a variable, as an item of PRINT
// and as a byte for POKE. The parentheses after A= and in the POKE keep a comparison with = or a
// comma-separated argument a single expression.
std::vector<SameCase> fractionCases() {
  return {{"fraction comparisons in IF", fractionProgram("IF @ THEN PRINT \"T\";")},
          {"fraction comparisons assigned", fractionProgram("A=(@):PRINT A;")},
          {"fraction comparisons printed", fractionProgram("PRINT @;")},
          {"fraction comparisons poked", fractionProgram("POKE 1536,(@):PRINT PEEK(1536);")}};
}

// Runs the same test body as the Programs instantiation; the prefix keeps the test names apart.
INSTANTIATE_TEST_SUITE_P(FractionComparisons, IntModeSame, ::testing::ValuesIn(fractionCases()),
                         NameOfCase());

// A line that TRAPs its own error and prints E and the error number.
std::string trapped(const std::string& setup, const std::string& statement) {
  return "10 " + setup + "\n20 TRAP 40:" + statement + ":PRINT \"DONE\"\n30 END\n" +
         "40 PRINT \"E\";PEEK(195)\n";
}

// Operands at the edges of 32 bits: A is the largest value and B the smallest. C*D is
// 65536*32768=2147483648, one more than A, and N*2 gives the same number. B/M would be that number
// as well, the one quotient that does not fit.
const char* kValues = "A=2147483647:B=-2147483648:C=65536:D=32768:Z=0:M=-1:N=1073741824";

// Programs that differ from floating point or stop with an error, so their screens are written
// out. Several end in an error that is not trapped, which has to be the last thing the program
// does, as nothing after it would run.
const std::vector<ScreenCase>& wholeCases() {
  // Some numbers traced. -7/2 is -3 and leaves -7-(-3*2)=-1. 46340*46340 is 2147395600 and fits,
  // while 46341*46341 is 2147488281 and is error 11. A loop whose next step would pass 32 bits
  // ends with its variable unchanged: 2147483640 is printed in the loop and again after it.
  // STR$(1)=STR$(2) is 1 because the second result overwrites the first in their common buffer
  // before the two are compared.
  static const std::vector<ScreenCase> all = {
      {"printing whole numbers",
       "10 A=65535:B=A+1:C=-1:D=2147483647:E=-D-1:Z=0\n"
       "20 PRINT Z;\" \";C;\" \";A;\" \";B:PRINT D;\" \";E\n30 PRINT 1/3;\" \";STR$(-45);LEN(STR$(-45))\n"
       "40 PRINT CHR$(321);\" \";-D;\" \";1000000;\" \";D/10\n",
       "0 -1 65535 65536\n2147483647 -2147483648\n0 -453\nA -2147483647 1000000 214748364\n",
       "prog.abas", {"--int"}},
      {"division truncates toward nought",
       "10 A=-7:B=2:C=7:D=-2:M=-1:E=-2147483648\n"
       "20 PRINT A/B;\" \";C/D;\" \";A-A/B*B;\" \";C-C/D*D;\" \";E*1;\" \";E/M+0*0\n",
       "-3 -3 -1 1 -2147483648\nERROR-   11 AT LINE 20\n", "prog.abas", {"--int"}},
      {"MOD, shifts and products by a byte",
       "10 A=-7:E=-2147483648:M=-1:C=65536:N=-65536:D=32768\n"
       "20 PRINT A MOD 2;\" \";7 MOD -2;\" \";E MOD M;\" \";A/2;\" \";M/8;\" \";A*2;\" \";A*200\n"
       "30 PRINT N*D;\" \";C*C/C/C\n",
       "-1 1 0 -3 0 -14 -1400\n-2147483648\nERROR-   11 OVERFLOW  AT LINE 30\n", "prog.tbas", {"--int"}},
      // A divisor is -1, whose remainder is 0, only when all four of its
      // bytes are $FF.
      {"MOD by divisors whose three low bytes are $FF",
       "10 A=20000000:B=16777215:C=-16777217:D=-1\n"
       "20 PRINT A MOD B;\" \";A MOD C;\" \";-A MOD B;\" \";A MOD D;\" \";A DIV B\n",
       "3222785 3222783 -3222785 0 1\n", "prog.tbas", {"--int"}},
      {"products of small and large factors, either way round",
       "10 A=255:B=65535:C=-3:D=256:E=46341:F=46340\n"
       "20 PRINT A*B;\" \";B*A;\" \";C*B;\" \";B*C:PRINT D*B\n30 PRINT A*A;\" \";F*F\n"
       "40 PRINT E*E\n",
       "16711425 16711425 -196605 -196605\n16776960\n65025 2147395600\n\nERROR-   11 AT LINE 40\n",
       "prog.abas", {"--int"}},
      {"FOR at the top of the range and NEXT of a loop that is not open",
       "10 FOR I=2147483640 TO 2147483647 STEP 10:PRINT I:NEXT I:PRINT I\n"
       "20 FOR I=-2147483640 TO -2147483648 STEP -10:NEXT I:PRINT I\n"
       "30 FOR I=1 TO 3:FOR K=1 TO 2:NEXT K:NEXT J\n",
       "2147483640\n2147483640\n-2147483640\n\nERROR-   13 AT LINE 30\n", "prog.abas",
       {"--int", "--quirks"}},
      {"NEXT in a subroutine does not reach the caller's loop",
       "10 FOR I=1 TO 3:IF I=2 THEN 30\n20 NEXT I\n30 GOSUB 100:PRINT \"BACK\"\n40 END\n"
       "100 NEXT I:RETURN\n",
       "\nERROR-   13 AT LINE 100\n", "prog.abas", {"--int", "--quirks"}},
      {"REM @FLOAT variables keep fractions",
       "10 REM @FLOAT F,G,H(\n20 DIM H(3):F=1/3.0:G=F*3:H(1)=2.5:A=H(1)*2\n"
       "30 PRINT F;\" \";G;\" \";H(1);\" \";A;\" \";H(1)+A\n"
       "40 FOR G=0 TO 1 STEP 0.25:PRINT G;\" \";:NEXT G:PRINT\n"
       "50 F=-2.7:A=F:PRINT A;:F=99.5:A=F:PRINT \" \";A;:F=0.999:A=F:PRINT \" \";A;\n"
       "60 F=-0.5:A=F:PRINT \" \";A:F=2147483647:A=F:PRINT A:F=-2147483648:A=F:PRINT A\n"
       "70 F=2147483648:A=F\n",
       "0.333333333 0.999999999 2.5 5 7.5\n0 0.25 0.5 0.75 1\n-2 99 0 0\n2147483647\n"
       "-2147483648\n\nERROR-   11 AT LINE 70\n",
       "prog.abas", {"--int"}},
      {"VAL reads whole numbers, floating point and no number",
       "10 PRINT VAL(\"+5\");\" \";VAL(\"-0012\");\" \";VAL(\" 7\");\" \";VAL(\"7 \");\" \";VAL(\"1.9\")\n"
       "20 TRAP 40:A=VAL(\"ABC\"):PRINT A\n30 END\n40 PRINT \"E\";PEEK(195)\n"
       "50 TRAP 70:A=VAL(\"99999999999\")\n60 END\n70 PRINT \"E\";PEEK(195)\n",
       "5 -12 7 7 1\nE18\nE11\n", "prog.abas", {"--int"}},
      {"READ of whole, floating and no numbers",
       "10 DATA 12, -3,2.5,ABC\n20 READ A,B,C:PRINT A;\" \";B;\" \";C\n30 READ D\n",
       "12 -3 2\n\nERROR-   8 AT LINE 30\n", "prog.abas", {"--int"}},
      // STR$ of a whole number lies where FASC would leave it (behind a
      // nought for an odd count of digits, the sign in front), in the same
      // buffer as STR$ of a fraction; CHR$ has a byte of its own.
      {"STR$ and CHR$ keep their results where the interpreter does",
       "10 PRINT STR$(1)=CHR$(50);\" \";CHR$(50)=STR$(1);\" \";STR$(1)=STR$(2);\" \";"
       "CHR$(65)=CHR$(66)\n"
       "20 A=-12:B=-5:C=0:PRINT STR$(10)<STR$(1);STR$(1)<STR$(10);STR$(0.5)<STR$(12);"
       "STR$(A)<STR$(B);STR$(B)<STR$(A);STR$(C)=STR$(7);STR$(7)<STR$(C);STR$(-123)>STR$(B);"
       "STR$(-1)>STR$(-123)\n"
       "30 PRINT INSTR(STR$(12),STR$(5));INSTR(CHR$(65),STR$(1));INSTR(STR$(A),STR$(B));"
       "INSTR(STR$(-1234567890),STR$(B))\n",
       "0 0 1 1\n111100010\n2022\n", "prog.tbas", {"--int"}},
      {"characters and pieces of strings",
       "10 DIM A$(10),B$(1):A$=\"AB\":A$(5,5)=\"X\":PRINT LEN(A$);A$(5);ASC(B$)\n"
       "20 A$=\"HELLO\":A$=A$(3):PRINT A$:A$=A$(1,2):PRINT A$\n"
       "30 I=11:A$(I,I)=\"Y\"\n",
       "5X0\nLLO\nLL\n\nERROR-   5 AT LINE 30\n", "prog.abas", {"--int"}},
      {"whole numbers after a comma after the channel",
       "10 A=7:PRINT \"AB\";:PRINT #0,A;A+1\n20 PRINT #0,,A\n30 PRINT \"DONE\"\n",
       "AB          78\n                    7\nDONE\n", "prog.abas", {"--int"}},
      {"DIM of whole-number arrays past the allocator's limit",
       "10 DIM A(2,100):A(2,100)=7:PRINT A(2,100)\n20 TRAP 40:DIM B(8191)\n30 END\n"
       "40 PRINT \"E\";PEEK(195):DIM C(2,2730)\n",
       "7\nE9\n\nERROR-   9 AT LINE 40\n", "prog.abas", {"--int"}},
  };
  return all;
}

// Unlike IntModeSame, these cases carry the screen they expect, and their options include --int
// themselves.
class IntModeScreens : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(IntModeScreens, Run) { expectScreenAtEveryLevel(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Programs, IntModeScreens, ::testing::ValuesIn(wholeCases()),
                         screenCaseName);

// Run-time errors of whole-number operations, each TRAPped.
struct ErrorCase {
  const char* statement;
  int error;  // 0: the statement runs
};

// A failing case shows its text.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.statement; }

class IntModeErrors : public ::testing::TestWithParam<ErrorCase> {};

// One run with no level given. prog.tbas is used for every case because some need MOD or DPOKE.
TEST_P(IntModeErrors, AreRaised) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const ErrorCase& c = GetParam();
  const BasicRun run = runBasic(trapped(kValues, c.statement), "prog.tbas", {"--int"});
  // A trapped error still ends the program normally, so the status is 0 whether the statement
  // fails or not.
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string expected = c.error ? "E" + std::to_string(c.error) + "\n" : "DONE\n";
  EXPECT_EQ(withoutMargin(run.screen), expected) << c.statement;
}

// Limits are tried from both sides where possible. DPOKE of C=65536 is error 3 and of C-1=65535
// runs; DIM Q(5) takes subscripts 0 to 5, so Q(5) runs while Q(6) and Q(-1) are error 9. The last
// case adds nought to the largest number, which must not count as an overflow.
INSTANTIATE_TEST_SUITE_P(
    Statements, IntModeErrors,
    ::testing::Values(ErrorCase{"X=A+1", 11}, ErrorCase{"X=B-1", 11}, ErrorCase{"X=-B", 11},
                      ErrorCase{"X=ABS(B)", 11}, ErrorCase{"X=C*D", 11},
                      ErrorCase{"X=A*A", 11}, ErrorCase{"X=A/Z", 11},
                      ErrorCase{"X=A MOD Z", 11}, ErrorCase{"X=B/M", 11},
                      ErrorCase{"X=N*2", 11}, ErrorCase{"X=A+A", 11}, ErrorCase{"X=B+B", 11},
                      ErrorCase{"X=A*7", 11}, ErrorCase{"X=B+M", 11},
                      ErrorCase{"X=PEEK(M)", 3}, ErrorCase{"X=PEEK(C)", 3},
                      ErrorCase{"POKE 1536,256", 3}, ErrorCase{"POKE 1536,M", 3},
                      ErrorCase{"DPOKE 1536,C", 3}, ErrorCase{"DPOKE 1536,C-1", 0},
                      ErrorCase{"DIM Q(5):K=6:Q(K)=1", 9}, ErrorCase{"DIM Q(5):Q(M)=1", 9},
                      ErrorCase{"DIM Q(5):Q(5)=1", 0}, ErrorCase{"X=R(1)", 9},
                      ErrorCase{"DIM Q(2,3):K=4:Q(2,K)=1", 9}, ErrorCase{"DIM Q(2,3):Q(2,3)=1", 0},
                      ErrorCase{"X=LEN(U$)", 9}, ErrorCase{"DIM U$(3):X=ASC(U$)+1", 0},
                      ErrorCase{"DIM U$(3):U$(0,0)=\"X\"", 5}, ErrorCase{"X=VAL(\"\")", 18},
                      ErrorCase{"X=2147483647:X=X+Z", 0}));

// What does not compile, and what compiles with a warning.
struct MessageCase {
  const char* source;
  // A part of the message, looked for anywhere in the error output, so the text around it may
  // change without breaking the case.
  const char* message;
  int status;  // 0 compiled (a warning), 1 an error
  // A case that leaves this out is compiled with --int; the one about REM @FLOAT without --int
  // passes an empty list instead.
  std::vector<std::string> options = {"--int"};
  const char* file = "prog.abas";
};

// A failing case shows its text.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.source; }

class IntModeMessages : public ::testing::TestWithParam<MessageCase> {};

// Cases that fail to compile are checked even without the OS ROM, so the skip depends on the
// expected status.
TEST_P(IntModeMessages, AreReported) {
  const MessageCase& c = GetParam();
  // A program that compiles also runs, and running needs the OS ROM.
  if (c.status == 0 && sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  // Copied because the parameter is const and the level still has to be added.
  std::vector<std::string> options = c.options;
  options.push_back("-O2");
  const BasicRun run = runBasic(c.source, c.file, options);
  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  // One message for one fault: a loop that does not compile still matches its NEXT.
  EXPECT_EQ(run.err.find("NEXT without FOR"), std::string::npos) << run.err;
}

// The arithmetic behind some messages: with A=7, B=2 and C=3, A/B*C is 3*3=9 but C*A/B is 21/2=10,
// hence the advice to multiply first. X/N and INT(X/N) are the same truncated quotient, so <
// between them cannot be true and is an error, while = is taken as a test for divisibility:
// 8-8/2*2 is 0, but 7-7/2*2 is 1. 2147483647+1 is reported by its sum, as either operand alone
// would fit.
INSTANTIATE_TEST_SUITE_P(
    Programs, IntModeMessages,
    ::testing::Values(
        MessageCase{"10 X=1.5\n", "error KVL011: with --int, 1.5 is no whole number of 32 bits; "
                                  "add X to REM @FLOAT", 1},
        MessageCase{"10 DIM A(5):A(3)=0.5\n", "add A( to REM @FLOAT", 1},
        MessageCase{"10 A=3000000000\n", "error KVL011: 3000000000 does not fit in 32 bits", 1},
        MessageCase{"10 A=2147483647+1\n", "2147483648 does not fit in 32 bits", 1},
        MessageCase{"10 FOR I=1 TO 10 STEP 0.5:NEXT I\n",
                    "with --int, a STEP with a fraction needs a floating point loop variable "
                    "(REM @FLOAT)", 1},
        MessageCase{"10 X=RND(0)\n",
                    "warning KVL233: with --int, X=RND(...) is always 0; add X to REM @FLOAT", 0},
        MessageCase{"10 X=8:N=2:IF X/N<INT(X/N) THEN 10\n",
                    "error KVL040: with --int, / divides whole numbers and this comparison is "
                    "always the same", 1},
        MessageCase{"10 X=8:N=2:IF X/N=INT(X/N) THEN PRINT 1\n",
                    "warning KVL233: with --int this asks whether N divides X, and is compiled "
                    "so; X-X/N*N=0 says it plainly", 0},
        MessageCase{"10 A=7:B=2:C=3:X=A/B*C\n", "multiplying first (C*A/B rather than A/B*C)", 0},
        MessageCase{"10 A=7:B=2:X=INT(A/B)\n", "INT(A/B) is A/B", 0},
        MessageCase{"10 REM @FLOAT F\n20 F=1/3\n", "a point makes it floating point (X/2.0)", 0},
        MessageCase{"10 REM @FLOAT Q\n20 A=1\n",
                    "REM @FLOAT Q: the program has no such variable (an array is written A()", 0},
        MessageCase{"10 REM @FLOAT A$\n20 A=1\n", "error KVL042: REM @FLOAT A$: a string is not "
                                                  "a number", 1},
        MessageCase{"10 REM @FLOAT A\n20 A=1\n",
                    "REM @FLOAT is for --int; without it every number is floating point", 0,
                    {}},
        MessageCase{"10 *F\n20 FOR I=1 TO 2:NEXT I\n", "*F is not supported in int mode yet", 1,
                    {"--int"}, "prog.tbas"}));

}  // namespace
}  // namespace kvl::test
