// NEXT and V = V + c add whole steps to a variable in its BCD bytes instead
// of through the floating-point package; a program that PEEKs its variables
// must see the very bytes FADD gives. Checked two ways: sweeps in BASIC that
// compare every in-place result with the same sum made by FADD (a variable
// step, which the in-place way never takes), and the bytes themselves,
// read from the memory the program leaves. The fused forms of -O2 beside
// them give the values of the plain operations of -O0.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "helpers/basic_memory.h"
#include "helpers/basic_run.h"
#include "helpers/test_names.h"

namespace kvl::test {
namespace {

using Bytes = std::array<std::uint8_t, 6>;

const char* const kLevels[] = {"-O0", "-O1", "-O2"};

// Starting values around 100, 10^4, 10^6 and 10^8 (nought and below, every
// whole byte count, the last whole number the in-place way takes and the
// first it does not), each stepped by 1, 7 and 99 both ways.
const char* const kStepSweep =
    "10 UNO=1:SEVEN=7:NN=99:C=0:N=0:B=1\n"
    "20 FOR E=1 TO 4:B=B*100\n"
    "30 FOR D=-120 TO 120\n"
    "40 S=B+D\n"
    "50 X=S:Y=S:X=X+1:Y=Y+UNO:GOSUB 900\n"
    "60 X=S:Y=S:X=X+7:Y=Y+SEVEN:GOSUB 900\n"
    "70 X=S:Y=S:X=X+99:Y=Y+NN:GOSUB 900\n"
    "80 X=S:Y=S:X=X-1:Y=Y-UNO:GOSUB 900\n"
    "90 X=S:Y=S:X=X-7:Y=Y-SEVEN:GOSUB 900\n"
    "100 X=S:Y=S:X=X-99:Y=Y-NN:GOSUB 900\n"
    "110 NEXT D:NEXT E\n"
    "120 PRINT N;\" CHECKED \";C;\" DIFFER\"\n"
    "130 END\n"
    "900 N=N+1:IF X<>Y THEN C=C+1:PRINT S\n"
    "910 RETURN\n";

// The same starting values as FOR loops of four rounds with steps of 1, 7
// and 99 both ways, to a limit on the last value and half a step past it:
// every value the loop variable takes, its value after the loop and the
// number of rounds must be those of the same loop counted by FADD.
const char* const kNextSweep =
    "10 C=0:N=0:B=1\n"
    "20 FOR E=1 TO 4:B=B*100\n"
    "30 FOR D=-120 TO 120:S=B+D\n"
    "40 FOR W=-1 TO 1 STEP 2:FOR G=1 TO 3:T=(1+6*(G>1)+92*(G>2))*W\n"
    "50 FOR H=0 TO 1:L=S+3*T+H*W/2\n"
    "60 Y=S:K=0:FOR I=S TO L STEP T:K=K+1:IF I<>Y THEN C=C+1:PRINT \"V \";S;\" \";T\n"
    "70 Y=Y+T:NEXT I:N=N+1\n"
    "80 IF I<>Y THEN C=C+1:PRINT \"E \";S;\" \";T\n"
    "90 IF K<>4 THEN C=C+1:PRINT \"K \";S;\" \";T;\" \";K\n"
    "100 NEXT H:NEXT G:NEXT W:NEXT D:NEXT E\n"
    "110 PRINT N;\" LOOPS \";C;\" DIFFER\"\n";

TEST(InPlaceSweep, StepsGiveTheSumsOfFadd) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  for (const char* level : kLevels) {
    SCOPED_TRACE(level);
    const BasicRun run = runBasic(kStepSweep, "prog.abas", {level});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(withoutMargin(run.screen), "5784 CHECKED 0 DIFFER\n") << run.err;
  }
}

TEST(InPlaceSweep, NextGivesTheValuesAndRoundsOfFadd) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  for (const char* level : kLevels) {
    SCOPED_TRACE(level);
    const BasicRun run = runBasic(kNextSweep, "prog.abas", {level, "--sim-limit", "400000000"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(withoutMargin(run.screen), "11568 LOOPS 0 DIFFER\n") << run.err;
  }
}

// Each fused and in-place form of -O2 beside the plain operations of -O0:
// V = P op Q for every operator with a variable, a constant, a doubling
// and a reciprocal on the right, V = W, V = c, V = V +- n, the same
// operations inside PRINT, whole-number POKE values, elements, characters
// of a string and INT(W/C) with variables as subscripts, IF on a comparison,
// once with fractions and once with whole numbers (which -O2 works out in
// binary where it can), and the overflow and division by nought that leave
// V as it was. The screen is the one both interpreters show.
const char* const kFormsProgram =
    "10 DIM A(9),S$(5):S$=\"ABCDE\":C=2:Z=0:W=2.5:Q=4:GOSUB 100:W=8:Q=-4:GOSUB 100\n"
    "20 V=5:TRAP 30:V=W/Z\n"
    "30 PRINT PEEK(195);\" \";V;\" \";:TRAP 40:H=9E+97:V=H*2\n"
    "40 PRINT PEEK(195);\" \";V;\" \";:TRAP 50:V=H+H\n"
    "50 PRINT PEEK(195);\" \";V;\" \";:TRAP 60:V=H*C\n"
    "60 PRINT PEEK(195);\" \";V;\" \";:TRAP 70:V=W/0\n"
    "70 PRINT PEEK(195);\" \";V:END\n"
    "100 V=W/2:PRINT V;\" \";:V=2/W:PRINT V;\" \";:V=W/C:PRINT V;\" \";:V=C/W:PRINT V\n"
    "110 V=W*2:PRINT V;\" \";:V=2*W:PRINT V;\" \";:V=W*C:PRINT V;\" \";:V=W*Q:PRINT V\n"
    "120 V=W+Q:PRINT V;\" \";:V=W+1.5:PRINT V;\" \";:V=W-Q:PRINT V;\" \";:V=W-7:PRINT V\n"
    "130 V=W/8:PRINT V;\" \";:V=W/4:PRINT V;\" \";:V=W/Q:PRINT V;\" \";:V=W*3:PRINT V\n"
    "140 V=W:V=V+1:PRINT V;\" \";:V=V-99:PRINT V;\" \";:V=W:PRINT V;\" \";:V=7:PRINT V\n"
    "150 PRINT W/2;\" \";2/W;\" \";W*2;\" \";2*W;\" \";W/C;\" \";W+Q;\" \";W-Q;\" \";W*Q\n"
    "160 POKE 1536,W*2:POKE 1537,W+Q+2:PRINT PEEK(1536);\" \";PEEK(1537);\" \";\n"
    "165 I=W:J=2:A(I)=W:A(J)=Q:PRINT A(I);\" \";A(J);\" \";A(J+1);\" \";INT(W/C);\" \";"
    "INT(Q/C);\" \";S$(J,J);:S$(J,J)=\"Z\":PRINT S$;\" \";\n"
    "170 IF W<Q THEN PRINT \"L\";\n"
    "180 IF W>=Q THEN PRINT \"G\";\n"
    "190 IF W<3 THEN PRINT \"S\";\n"
    "200 IF W>3 THEN PRINT \"B\";\n"
    "210 PRINT :RETURN\n";

const char* const kFormsScreen =
    "1.25 0.8 1.25 0.8\n5 5 5 10\n6.5 4 -1.5 -4.5\n0.3125 0.625 0.625 7.5\n"
    "3.5 -95.5 2.5 7\n1.25 0.8 5 5 1.25 6.5 -1.5 10\n5 9 2.5 4 2.5 1 2 BAZCDE LS\n"
    "4 0.25 4 0.25\n16 16 16 -32\n4 9.5 12 1\n1 2 -2 24\n"
    "9 -90 8 7\n4 0.25 16 16 4 4 12 -32\n16 6 8 -4 2.5 4 -2 ZAZCDE GB\n"
    "11 5 11 5 11 5 11 5 11 5\n";

// The forms the program above must meet at -O2, or it would only compare
// the plain operations with themselves.
const std::vector<std::string> kFormsAtO2 = {
    "rt_op_vv_add_set", "rt_op_vc_add_set", "rt_op_vv_sub_set", "rt_op_vc_sub_set",
    "rt_op_vv_mul_set", "rt_op_vc_mul_set", "rt_op_vv_div_set", "rt_op_vc_div_set",
    "rt_op_vc_rcp_set", "rt_op_v_dbl_set",  "rt_fdouble",       "rt_op_var_set",
    "rt_op_cst_set",    "rt_op_step",       "rt_op_var_var1",   "rt_op_var_cst1",
    "rt_op_vv_if",      "rt_op_vc_if",      "rt_iv_mulw",       "rt_iv_addv",
    "rt_op_elem_v",     "rt_op_sget_at",    "rt_op_sput_at",    "rt_op_whole"};

TEST(FusedValues, AreThoseOfThePlainOperations) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  for (const char* file : {"prog.abas", "prog.tbas"}) {
    for (const char* level : kLevels) {
      SCOPED_TRACE(std::string(file) + " " + level);
      const BasicMemoryRun run = runBasicForMemory(kFormsProgram, file, {level});
      ASSERT_TRUE(run.finished) << run.err;
      EXPECT_EQ(withoutMargin(run.screen), kFormsScreen) << run.err;
      if (std::string(level) != "-O2") continue;
      for (const std::string& name : kFormsAtO2) EXPECT_TRUE(run.labels.count(name)) << name;
    }
  }
}

struct ByteCase {
  const char* name;
  const char* source;
  const char* variable;
  Bytes bytes;
};

// A failing case shows its name.
void PrintTo(const ByteCase& c, std::ostream* os) { *os << c.name; }

const std::vector<ByteCase>& byteCases() {
  static const std::vector<ByteCase> all = {
      {"99 plus 1 gains a whole byte", "10 X=99:X=X+1\n", "X", {0x41, 0x01, 0x00, 0, 0, 0}},
      {"100 less 1 loses one", "10 X=100:X=X-1\n", "X", {0x40, 0x99, 0x00, 0, 0, 0}},
      {"9999999 plus 1", "10 X=9999999:X=X+1\n", "X", {0x43, 0x10, 0x00, 0x00, 0x00, 0}},
      {"99999999 plus 99", "10 X=99999999:X=X+99\n", "X", {0x44, 0x01, 0x00, 0x00, 0x00, 0x98}},
      {"10000 less 1", "10 X=10000:X=X-1\n", "X", {0x41, 0x99, 0x99, 0x00, 0, 0}},
      {"3 less 3 is six nought bytes", "10 X=3:X=X-3\n", "X", {0, 0, 0, 0, 0, 0}},
      {"3 less 5 by FADD", "10 X=3:X=X-5\n", "X", {0xC0, 0x02, 0, 0, 0, 0}},
      {"FOR I=99 TO 100 ends at 101", "10 FOR I=99 TO 100:NEXT I\n", "I",
       {0x41, 0x01, 0x01, 0, 0, 0}},
      {"FOR I=100 TO 98 STEP -1 ends at 97", "10 FOR I=100 TO 98 STEP -1:NEXT I\n", "I",
       {0x40, 0x97, 0, 0, 0, 0}},
      {"a loop counting down to nought ends below it", "10 FOR I=2 TO 0 STEP -1:NEXT I\n", "I",
       {0xC0, 0x01, 0, 0, 0, 0}},
  };
  return all;
}

class InPlaceBytes : public ::testing::TestWithParam<ByteCase> {};

TEST_P(InPlaceBytes, AreTheBytesOfFadd) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const ByteCase& c = GetParam();
  for (const char* level : kLevels) {
    SCOPED_TRACE(level);
    const BasicMemoryRun run = runBasicForMemory(c.source, "prog.abas", {level});
    ASSERT_TRUE(run.finished) << run.err;
    EXPECT_EQ(run.variable(c.variable), c.bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Values, InPlaceBytes, ::testing::ValuesIn(byteCases()),
                         NameOfCase());

// POKE through a loop variable, which -O2 keeps in binary beside its BCD
// bytes: the same addresses get the same bytes at every level.
TEST(LoopVariableInBinary, PokesTheAddressesTheVariableHolds) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const char* const source =
      "20 FOR I=1540 TO 1549:POKE I,7:NEXT I\n"
      "30 FOR J=1569 TO 1560 STEP -3:POKE J,8:NEXT J\n"
      "40 FOR K=1580 TO 1780 STEP 100:POKE K,9:NEXT K\n"
      "50 FOR L=1600 TO 1700 STEP 25:POKE L,3:NEXT L\n"
      "60 FOR N=1800 TO 1750 STEP -12:POKE N,4:NEXT N\n";
  for (const char* level : kLevels) {
    SCOPED_TRACE(level);
    const BasicMemoryRun run = runBasicForMemory(source, "prog.abas", {level});
    ASSERT_TRUE(run.finished) << run.err;
    const std::vector<std::uint8_t>& m = run.memory;
    for (int a = 1540; a <= 1549; ++a) EXPECT_EQ(m[a], 7) << a;
    EXPECT_EQ(m[1550], 0);
    for (int a = 1560; a <= 1569; ++a) EXPECT_EQ(m[a], (1569 - a) % 3 == 0 ? 8 : 0) << a;
    for (int a : {1580, 1680, 1780}) EXPECT_EQ(m[a], 9) << a;
    for (int a = 1600; a <= 1700; a += 25) EXPECT_EQ(m[a] * 10 + m[a + 1], 30) << a;
    for (int a = 1800; a >= 1750; a -= 12) EXPECT_EQ(m[a] * 10 + m[a - 1], 40) << a;
    EXPECT_EQ(run.variable("I"), (Bytes{0x41, 0x15, 0x50, 0, 0, 0}));
    EXPECT_EQ(run.variable("J"), (Bytes{0x41, 0x15, 0x57, 0, 0, 0}));
    if (std::string(level) == "-O2") {
      EXPECT_TRUE(run.labels.count("rt_lv_next")) << "the loop variables were not kept in binary";
    }
  }
}

TEST(LoopVariableInBinary, GivesTheAddressesOfWholeNumberExpressions) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const char* const source = "10 FOR I=0 TO 9:POKE 1600+I,I+1:NEXT I\n";
  for (const char* level : kLevels) {
    SCOPED_TRACE(level);
    const BasicMemoryRun run = runBasicForMemory(source, "prog.abas", {level});
    ASSERT_TRUE(run.finished) << run.err;
    for (int i = 0; i <= 9; ++i) EXPECT_EQ(run.memory[1600 + i], i + 1) << i;
    EXPECT_EQ(run.memory[1610], 0);
  }
}

TEST(LoopVariableInBinary, IsReadFromTheVariableAgainAfterClr) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const char* const source = "10 FOR M=1800 TO 1800:POKE M,5:NEXT M:CLR:POKE M,6\n";
  for (const char* level : kLevels) {
    SCOPED_TRACE(level);
    const BasicMemoryRun run = runBasicForMemory(source, "prog.abas", {level});
    ASSERT_TRUE(run.finished) << run.err;
    EXPECT_EQ(run.memory[1800], 5);
    EXPECT_EQ(run.memory[1801], 0) << "after CLR, M is nought, not 1801";
    EXPECT_EQ(run.memory[0], 6);
  }
}

}  // namespace
}  // namespace kvl::test
