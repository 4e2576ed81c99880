// The runtime's FMUL, FMULK, FDIV, IFP, FPI and rt_fpi_small against the
// decimal model of the ROM's results, every byte and the carry: the cases
// the definition names, and a few thousand generated ones (the full run is
// in fpmath_slowtest.cpp).

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "helpers/basic_run.h"
#include "helpers/fp_cases.h"
#include "helpers/fp_model.h"

namespace kvl::test {
namespace {

// The routines of a Turbo-BASIC XL program, and of an Atari BASIC one for
// FPI, whose rounding is then the definition's (fpi_rounding_test.cpp
// has the dialects' difference at the top of the range).
class FpMathTest : public ::testing::Test {
 protected:
  // The suite shares one pair of simulated machines. Without a ROM both pointers stay null, which
  // is what SetUp looks for. Whatever a call leaves in memory is still there for the next call and
  // the next test, so each test must load its operands before every call.
  static void SetUpTestSuite() {
    if (sharedRom().empty()) return;
    routines_ = std::make_unique<RuntimeRoutines>(sharedRom());
    atariRoutines_ = std::make_unique<RuntimeRoutines>(sharedRom(), RuntimeVariant{false});
  }
  static void TearDownTestSuite() {
    routines_.reset();
    atariRoutines_.reset();
  }
  void SetUp() override {
    // The two pointers are set together or not at all, so testing one of them is enough before
    // both are dereferenced.
    if (!routines_) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
    ASSERT_TRUE(routines_->ready()) << routines_->error();
    ASSERT_TRUE(atariRoutines_->ready()) << atariRoutines_->error();
  }
  static std::unique_ptr<RuntimeRoutines> routines_, atariRoutines_;
};
std::unique_ptr<RuntimeRoutines> FpMathTest::routines_, FpMathTest::atariRoutines_;

// The text after the check is evaluated only when the check fails, so front() is never called on
// an empty list.
void expectAgreement(const FpComparison& c) {
  EXPECT_TRUE(c.mismatches.empty()) << c.mismatches.size() << " of " << c.cases
                                    << " differ, the first: " << describe(c.mismatches.front());
}

// Six routines with 3000 cases each make 18,000 comparisons, all on the first machine. The trace
// names the routine in a failure message.
TEST_F(FpMathTest, GeneratedCasesGiveTheModelsBytesAndCarry) {
  for (FpRoutine r : {FpRoutine::Fmul, FpRoutine::Fmulk, FpRoutine::Fdiv, FpRoutine::Ifp,
                      FpRoutine::Fpi, FpRoutine::FpiSmall}) {
    SCOPED_TRACE(runtimeLabel(r));
    expectAgreement(compareWithModel(*routines_, r, 3000, 1234));
  }
}

// The definition's own examples, with the bytes written out (which keeps
// the model honest too).
TEST_F(FpMathTest, TheDefinitionsExamples) {
  // With the carry wanted, `want` is what must be left in FR0 after the failure. For an FPI that
  // succeeds only its first two bytes count, and the rest just repeats the argument. The same
  // `want` and `carry` are asked of the model and of the runtime.
  struct Case {
    const char* what;
    FpRoutine routine;
    FpBytes fr0, fr1, want;
    bool carry;
  };
  // The first byte is a sign bit and a power of 100 with 0x40 added, the other five hold two
  // decimal digits each, and bytes not written are 0. So {0x40, 0x10} is 10, {0x41, 0x01} is 100
  // and {0x3F, 0x50} is 0.5.
  const FpBytes one = {0x40, 0x01}, three = {0x40, 0x03}, ten = {0x40, 0x10};
  // Results are cut off, not rounded: 2/3 ends in 66, not 67. A product that is too small, as
  // 1E-60*1E-60, gives 0 with the carry clear, while a failed call such as 5/0 leaves 5 in FR0. In
  // the last case the byte 0x1F counts as 1*10+15 = 25, and the 0xF0 after it rounds that up to
  // 26.
  const Case cases[] = {
      {"1/3", FpRoutine::Fdiv, one, three, {0x3F, 0x33, 0x33, 0x33, 0x33, 0x33}, false},
      {"2/3", FpRoutine::Fdiv, {0x40, 0x02}, three, {0x3F, 0x66, 0x66, 0x66, 0x66, 0x66}, false},
      {"10/3", FpRoutine::Fdiv, ten, three, {0x40, 0x03, 0x33, 0x33, 0x33, 0x33}, false},
      {"7/7", FpRoutine::Fdiv, {0x40, 0x07}, {0x40, 0x07}, one, false},
      {"0/5", FpRoutine::Fdiv, {}, {0x40, 0x05}, {}, false},
      {"5/0", FpRoutine::Fdiv, {0x40, 0x05}, {}, {0x40, 0x05}, true},
      {"1E-97/10", FpRoutine::Fdiv, {0x0F, 0x10}, ten, {0x0F, 0x01}, false},
      {"1E97*10", FpRoutine::Fmul, {0x70, 0x10}, ten, {0x71, 0x01}, true},
      {"1E-90*1E-90", FpRoutine::Fmul, {0x13, 0x01}, {0x13, 0x01}, {0x13, 0x01}, true},
      {"1E-60*1E-60", FpRoutine::Fmul, {0x22, 0x01}, {0x22, 0x01}, {}, false},
      {"0.9999999999*0.9999999999", FpRoutine::Fmul, {0x3F, 0x99, 0x99, 0x99, 0x99, 0x99},
       {0x3F, 0x99, 0x99, 0x99, 0x99, 0x99}, {0x3F, 0x99, 0x99, 0x99, 0x99, 0x98}, false},
      {"X*0.125", FpRoutine::Fmulk, {0x40, 0x37}, {0x3F, 0x12, 0x50}, {0x40, 0x04, 0x62, 0x50},
       false},
      {"FPI 65535.4", FpRoutine::Fpi, {0x42, 0x06, 0x55, 0x35, 0x40}, {}, {0xFF, 0xFF, 0x55, 0x35, 0x40},
       false},
      {"FPI 65535.5", FpRoutine::Fpi, {0x42, 0x06, 0x55, 0x35, 0x50}, {}, {0x00, 0x00, 0x55, 0x35, 0x50},
       false},
      {"FPI 65536", FpRoutine::Fpi, {0x42, 0x06, 0x55, 0x36}, {}, {0x42, 0x06, 0x55, 0x36}, true},
      {"FPI -0.4", FpRoutine::Fpi, {0xBF, 0x40}, {}, {0xBF, 0x40}, true},
      {"FPI 0.5", FpRoutine::Fpi, {0x3F, 0x50}, {}, {0x01, 0x00}, false},
      {"FPI 0.49", FpRoutine::Fpi, {0x3F, 0x49}, {}, {0x00, 0x00}, false},
      {"FPI 0.00005", FpRoutine::Fpi, {0x3D, 0x50}, {}, {0x01, 0x00}, false},
      {"FPI 1F.F (digits of 15)", FpRoutine::Fpi, {0x40, 0x1F, 0xF0}, {}, {26, 0x00, 0xF0}, false},
  };
  for (const Case& c : cases) {
    // An FPI case runs on both FPI entries. For any other routine both elements of the list are
    // the same, so its case runs twice, the second time on the memory the first run left.
    for (FpRoutine r : {c.routine, c.routine == FpRoutine::Fpi ? FpRoutine::FpiSmall : c.routine}) {
      SCOPED_TRACE(std::string(c.what) + " " + runtimeLabel(r));
      // toWord gives a plain result, so it is wrapped in an optional to match the type of the
      // other branches. Rounding::Wraps is the model's side of the 65535.5 case, where the word
      // goes past 65535 to 0.
      const auto model = r == FpRoutine::Fdiv   ? fpmodel::divide(c.fr0, c.fr1)
                         : r == FpRoutine::Fpi || r == FpRoutine::FpiSmall
                             ? std::optional(fpmodel::toWord(c.fr0, fpmodel::Rounding::Wraps))
                             : fpmodel::multiply(c.fr0, c.fr1);
      // A failed ASSERT leaves the whole test, so the lines below never dereference an empty
      // optional.
      ASSERT_TRUE(model);
      const bool fpi = r == FpRoutine::Fpi || r == FpRoutine::FpiSmall;
      RuntimeRoutines& routines = fpi ? *atariRoutines_ : *routines_;
      EXPECT_EQ(model->carry, c.carry);
      // The word lies low byte first in the first two bytes of FR0. When FPI sets the carry there
      // is no word, and all six bytes must still be those of the argument, as with -0.4.
      if (fpi && !c.carry) {
        EXPECT_EQ(model->fr0[0], c.want[0]);
        EXPECT_EQ(model->fr0[1], c.want[1]);
      } else {
        EXPECT_EQ(hexBytes(model->fr0), hexBytes(c.want));
      }
      // Both operands are loaded afresh for each run, because the run before has put its answer in
      // FR0.
      routines.setNumber(RuntimeRoutines::kFr0, c.fr0);
      routines.setNumber(RuntimeRoutines::kFr1, c.fr1);
      // The 0x77 goes in as the X register; the FPI entries must bring it back unchanged, which is
      // not asked of the others.
      const RoutineCall call = routines.call(runtimeLabel(r), 0, 0x77);
      const FpBytes got = routines.number(RuntimeRoutines::kFr0);
      EXPECT_EQ(call.carry, c.carry);
      // A routine that returned with the decimal flag set would make its caller's next ADC or SBC
      // work in decimal.
      EXPECT_FALSE(call.decimal);
      if (fpi) {
        EXPECT_EQ(call.x, 0x77);
      }
      if (fpi && !c.carry) {
        EXPECT_EQ(got[0], c.want[0]);
        EXPECT_EQ(got[1], c.want[1]);
      } else {
        EXPECT_EQ(hexBytes(got), hexBytes(c.want));
      }
    }
  }
}

TEST_F(FpMathTest, IfpGivesTheDigitsAndLeavesFreAndZtemp4Nought) {
  // The words lie at the steps of the exponent: 99 still fits one mantissa byte, 100 needs two and
  // 10000 three. 65535 is 6*10000 + 55*100 + 35, hence the bytes 06 55 35.
  const std::pair<std::uint16_t, FpBytes> cases[] = {
      {0, {}},
      {1, {0x40, 0x01}},
      {99, {0x40, 0x99}},
      {100, {0x41, 0x01, 0x00}},
      {255, {0x41, 0x02, 0x55}},
      {256, {0x41, 0x02, 0x56}},
      {9999, {0x41, 0x99, 0x99}},
      {10000, {0x42, 0x01, 0x00, 0x00}},
      {65535, {0x42, 0x06, 0x55, 0x35}},
  };
  for (const auto& [word, want] : cases) {
    EXPECT_EQ(hexBytes(fpmodel::fromWord(word).fr0), hexBytes(want)) << word;
    // Values other than 0 go in first, so that the zeros found after the call are the routine's
    // own work.
    routines_->poke(0xDA, 0x55);  // FRE
    routines_->poke(0xF7, 0x66);  // ZTEMP4
    // The word goes in low byte first, 256 as 00 01. The four sevens behind it must be gone
    // afterwards: 99 has to give 40 99 and then zeros.
    routines_->setNumber(RuntimeRoutines::kFr0, {static_cast<std::uint8_t>(word),
                                                 static_cast<std::uint8_t>(word >> 8), 7, 7, 7, 7});
    const RoutineCall call = routines_->call("IFP");
    EXPECT_EQ(hexBytes(routines_->number(RuntimeRoutines::kFr0)), hexBytes(want)) << word;
    EXPECT_FALSE(call.carry);
    EXPECT_EQ(routines_->peek(0xDA), 0) << word;
    EXPECT_EQ(routines_->peek(0xF7), 0) << word;
    EXPECT_EQ(routines_->peek(0xF8), 0) << word;
  }
}

// The tables stay while the divisor or multiplicand comes again, and X/8
// by FMULK shares FDIV's: dividing, multiplying by the reciprocal and
// multiplying by the divisor in turn give what fresh tables give.
TEST_F(FpMathTest, KeptTablesGiveWhatFreshOnesGive) {
  const FpBytes eight = {0x40, 0x08}, eighth = {0x3F, 0x12, 0x50}, seven = {0x40, 0x07};
  const FpBytes xs[] = {{0x40, 0x37}, {0x41, 0x12, 0x34, 0x56}, {0xBF, 0x99, 0x99, 0x99, 0x99, 0x99},
                        {0x45, 0x01, 0x02, 0x03, 0x04, 0x05}};
  // From the second round on, the first division by 8 meets what the last product of the round
  // before left behind, so the order of the steps is tested across its ends too.
  for (int round = 0; round < 3; ++round) {
    for (const FpBytes& x : xs) {
      // Each step changes one thing against its neighbour: the same tables reached by another
      // routine, the same number used by another operation, a new divisor, that divisor again, and
      // last a product by x itself.
      const std::pair<FpRoutine, FpBytes> steps[] = {{FpRoutine::Fdiv, eight}, {FpRoutine::Fmulk, eighth},
                                                     {FpRoutine::Fmul, eight}, {FpRoutine::Fdiv, seven},
                                                     {FpRoutine::Fdiv, seven}, {FpRoutine::Fmul, x}};
      for (const auto& [routine, y] : steps) {
        // Only the last step has y equal to x, as none of the xs is 8; it computes 8*x instead of
        // a square.
        const FpBytes left = routine == FpRoutine::Fmul && y == x ? eight : x;
        const auto want = routine == FpRoutine::Fdiv ? fpmodel::divide(left, y) : fpmodel::multiply(left, y);
        routines_->setNumber(RuntimeRoutines::kFr0, left);
        routines_->setNumber(RuntimeRoutines::kFr1, y);
        const RoutineCall call = routines_->call(runtimeLabel(routine));
        EXPECT_EQ(hexBytes(routines_->number(RuntimeRoutines::kFr0)), hexBytes(want->fr0))
            << runtimeLabel(routine) << " " << hexBytes(left) << " , " << hexBytes(y);
        EXPECT_EQ(call.carry, want->carry);
      }
    }
  }
}

// A dividend whose mantissa lies just below, at or just above the
// divisor's (the first quotient byte 0 or 1), and windows that match a
// multiple in their first bytes and differ only further down.
TEST_F(FpMathTest, DividendsBesideTheDivisor) {
  // In the first pair the dividend is smaller by one in the last digit, so the quotient is just
  // below 1 and its exponent byte drops to 0x3F; the second pair turns them round and stays at
  // 0x40. Further down, 98.765432 differs from eight times the divisor, 98.7654312, only in the
  // fourth mantissa byte.
  const std::pair<FpBytes, FpBytes> cases[] = {
      {{0x40, 0x12, 0x34, 0x56, 0x78, 0x99}, {0x40, 0x12, 0x34, 0x56, 0x79, 0x00}},
      {{0x40, 0x12, 0x34, 0x56, 0x79, 0x00}, {0x40, 0x12, 0x34, 0x56, 0x78, 0x99}},
      {{0x40, 0x12, 0x34, 0x56, 0x78, 0x90}, {0x40, 0x12, 0x34, 0x56, 0x78, 0x90}},
      {{0x40, 0x12, 0x34, 0x56, 0x78, 0x20}, {0x40, 0x12, 0x34, 0x56, 0x78, 0x10}},
      {{0xC1, 0x99, 0x99, 0x99, 0x99, 0x98}, {0x40, 0x99, 0x99, 0x99, 0x99, 0x99}},
      {{0x40, 0x24, 0x69, 0x13, 0x57, 0x80}, {0x40, 0x12, 0x34, 0x56, 0x78, 0x90}},  // twice it
      {{0x40, 0x24, 0x69, 0x13, 0x57, 0x79}, {0x40, 0x12, 0x34, 0x56, 0x78, 0x90}},  // a hair less
      {{0x40, 0x98, 0x76, 0x54, 0x32, 0x00}, {0x40, 0x12, 0x34, 0x56, 0x78, 0x90}},
      {{0x40, 0x01, 0x00, 0x00, 0x00, 0x01}, {0x40, 0x01}},
      {{0x40, 0x01}, {0x40, 0x01, 0x00, 0x00, 0x00, 0x01}},
  };
  for (const auto& [a, b] : cases) {
    const auto want = fpmodel::divide(a, b);
    ASSERT_TRUE(want);
    routines_->setNumber(RuntimeRoutines::kFr0, a);
    routines_->setNumber(RuntimeRoutines::kFr1, b);
    const RoutineCall call = routines_->call("FDIV");
    EXPECT_EQ(hexBytes(routines_->number(RuntimeRoutines::kFr0)), hexBytes(want->fr0))
        << hexBytes(a) << " / " << hexBytes(b);
    EXPECT_EQ(call.carry, want->carry);
  }
}

// An operand whose first mantissa byte is 0, as only POKE makes one, goes
// to the ROM's own routine.
TEST_F(FpMathTest, AMantissaBeginningWithNoughtGoesToTheRom) {
  // This stands for 0*100 + 12.34, a value whose normal form would be 40 12 34.
  const FpBytes poked = {0x41, 0x00, 0x12, 0x34}, two = {0x40, 0x02};
  // FMULK has no ROM routine of its own to be compared with, so its answer is held against that of
  // the ROM's multiplication.
  const std::pair<const char*, const char*> routines[] = {{"FMUL", "ROMFMUL"}, {"FDIV", "ROMFDIV"},
                                                          {"FMULK", "ROMFMUL"}};
  for (const auto& [ours, rom] : routines) {
    // Each number takes each place once, which makes two comparisons for FMUL and FDIV and one for
    // FMULK.
    for (const auto& [a, b] : {std::pair{poked, two}, std::pair{two, poked}}) {
      if (std::string(ours) == "FMULK" && b == poked) continue;  // a constant is normal
      routines_->setNumber(RuntimeRoutines::kFr0, a);
      routines_->setNumber(RuntimeRoutines::kFr1, b);
      // The ROM's routine runs first, and its bytes and carry are kept aside, because the second
      // call puts its own answer in the same FR0.
      const RoutineCall romCall = routines_->call(rom);
      const FpBytes romAnswer = routines_->number(RuntimeRoutines::kFr0);
      routines_->setNumber(RuntimeRoutines::kFr0, a);
      routines_->setNumber(RuntimeRoutines::kFr1, b);
      const RoutineCall call = routines_->call(ours);
      EXPECT_EQ(hexBytes(routines_->number(RuntimeRoutines::kFr0)), hexBytes(romAnswer)) << ours;
      EXPECT_EQ(call.carry, romCall.carry) << ours;
    }
  }
}

}  // namespace
}  // namespace kvl::test
