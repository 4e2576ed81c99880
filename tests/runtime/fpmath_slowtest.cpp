// The full comparison of the runtime's FMUL, FMULK, FDIV, IFP, FPI and
// rt_fpi_small with the decimal model of the ROM's results: 150,000
// generated cases of each, every byte and the carry; and the same cases on
// the OS ROM of ../shared/roms, to see where that ROM agrees with the
// model.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "helpers/basic_run.h"
#include "helpers/fp_cases.h"
#include "helpers/fp_model.h"

namespace kvl::test {
namespace {

constexpr std::size_t kCases = 150000;

class FpMathSlowTest : public ::testing::TestWithParam<FpRoutine> {
 protected:
  void SetUp() override {
    if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
    routines_ = std::make_unique<RuntimeRoutines>(sharedRom());
    ASSERT_TRUE(routines_->ready()) << routines_->error();
  }
  std::unique_ptr<RuntimeRoutines> routines_;
};

TEST_P(FpMathSlowTest, EveryGeneratedCaseGivesTheModelsBytesAndCarry) {
  const FpComparison c = compareWithModel(*routines_, GetParam(), kCases, 20260817);
  std::printf("%s: %zu cases, %zu left to the ROM, %zu with the carry set, %.1f instructions a call\n",
              runtimeLabel(GetParam()), c.cases, c.againstRom, c.carrySet,
              static_cast<double>(c.instructions) / static_cast<double>(c.cases));
  EXPECT_TRUE(c.mismatches.empty()) << c.mismatches.size() << " differ, the first: "
                                    << describe(c.mismatches.front());
}

// Whether a difference of the ROM from the model lies inside what programs
// compute with: decimal digits and a result inside the range, short of its
// smallest and largest exponents; for FPI a normal number of 1 and above.
bool inside(const FpMismatch& m) {
  if (fpmodel::hasDigitAboveNine(m.input.fr0) || fpmodel::hasDigitAboveNine(m.input.fr1)) return false;
  switch (m.input.routine) {
    case FpRoutine::Ifp: return true;
    case FpRoutine::Fpi:
    case FpRoutine::FpiSmall: return !m.wantCarry && m.input.fr0[0] >= 0x40 && m.input.fr0[1] != 0;
    default: return !m.wantCarry && (m.want[0] & 0x7F) >= 0x10 && (m.want[0] & 0x7F) <= 0x6F;
  }
}

// The shared ROM is a replacement OS, not Atari's: this says where it
// agrees with the model. It does inside the range; it differs at the ends
// (printed), where its products and quotients of exponent $0F are 0 and
// those of $70 too large, an exponent below 0 gives 0 and not the carry,
// FR0 is 0 after a carry, and FPI rounds a number below 1 only from 0.5.
TEST_P(FpMathSlowTest, TheSharedRomAgreesWithTheModelInsideTheRange) {
  if (GetParam() == FpRoutine::Fmulk || GetParam() == FpRoutine::FpiSmall)
    GTEST_SKIP() << "the same ROM routine as FMUL and FPI";
  const FpComparison c = compareWithModel(*routines_, GetParam(), kCases, 20260817, true);
  std::size_t outside = 0;
  std::vector<const FpMismatch*> inner;
  for (const FpMismatch& m : c.mismatches) {
    if (inside(m))
      inner.push_back(&m);
    else
      ++outside;
  }
  std::printf("%s: the ROM differs from the model in %zu of %zu cases, %zu of them inside\n",
              romLabel(GetParam()), outside + inner.size(), c.cases, inner.size());
  EXPECT_TRUE(inner.empty()) << inner.size() << " differ inside the range, the first: "
                             << describe(*inner.front());
}

INSTANTIATE_TEST_SUITE_P(Routines, FpMathSlowTest,
                         ::testing::Values(FpRoutine::Fmul, FpRoutine::Fmulk, FpRoutine::Fdiv,
                                           FpRoutine::Ifp, FpRoutine::Fpi, FpRoutine::FpiSmall),
                         [](const auto& info) { return std::string(runtimeLabel(info.param)); });

}  // namespace
}  // namespace kvl::test
