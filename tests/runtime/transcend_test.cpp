// The runtime's exponentials, logarithms, square roots and halvings on the
// simulated Atari: each gives the bytes of what it stands for. The ROM's
// logarithm and exponential (which the shared OS ROM computes the way the
// Atari OS does) for ordinary arguments; FMUL by 0.5 for both halvings;
// seven full rounds of Atari BASIC's square root, run step by step from
// the host, for that square root's early end.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "helpers/basic_run.h"
#include "helpers/fp_cases.h"

namespace kvl::test {
namespace {

constexpr std::uint16_t kFr0 = RuntimeRoutines::kFr0;
constexpr std::uint16_t kFr1 = RuntimeRoutines::kFr1;

std::uint8_t bcd(int v) { return static_cast<std::uint8_t>((v / 10) << 4 | (v % 10)); }

// A normal number of ten random digits with an exponent byte from `low`
// to `high`, negative when asked.
FpBytes randomNumber(std::mt19937& rng, int low, int high, bool negative = false) {
  FpBytes n{};
  n[0] = static_cast<std::uint8_t>(low + static_cast<int>(rng() % (high - low + 1)));
  if (negative) n[0] |= 0x80;
  n[1] = bcd(1 + static_cast<int>(rng() % 99));
  for (int i = 2; i <= 5; ++i) n[i] = bcd(static_cast<int>(rng() % 100));
  if (rng() % 5 == 0) n[3] = n[4] = n[5] = 0;
  return n;
}

class TranscendTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (sharedRom().empty()) return;
    routines_ = std::make_unique<RuntimeRoutines>(sharedRom(), RuntimeVariant{false, false, false});
  }
  static void TearDownTestSuite() { routines_.reset(); }
  void SetUp() override {
    if (!routines_) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
    ASSERT_TRUE(routines_->ready()) << routines_->error();
  }

  // FR0 and the carry after the routine, run on `x` (and `y` in FR1).
  struct Answer {
    FpBytes fr0;
    bool carry;
    bool operator==(const Answer&) const = default;
  };
  Answer run(const char* label, const FpBytes& x, const FpBytes& y = {}) {
    RuntimeRoutines& r = *routines_;
    r.setNumber(kFr0, x);
    r.setNumber(kFr1, y);
    const RoutineCall call = r.call(label);
    EXPECT_TRUE(call.returned) << label << ": " << call.message;
    return {r.number(kFr0), call.carry};
  }

  static std::unique_ptr<RuntimeRoutines> routines_;
};
std::unique_ptr<RuntimeRoutines> TranscendTest::routines_;

TEST_F(TranscendTest, LogarithmsAndExponentialsGiveTheRomsBytes) {
  struct Pair {
    const char* ours;
    const char* rom;
    int low, high;
    bool signs;
  };
  const Pair pairs[] = {{"rt_log", "ROMLOG", 0x10, 0x6F, false},
                        {"rt_log10", "ROMLOG10", 0x10, 0x6F, false},
                        {"rt_exp", "ROMEXP", 0x3D, 0x40, true},
                        {"rt_exp10", "ROMEXP10", 0x3D, 0x40, true}};
  std::mt19937 rng(7);
  for (const Pair& p : pairs) {
    for (int i = 0; i < 400; ++i) {
      const FpBytes x = randomNumber(rng, p.low, p.high, p.signs && rng() % 2);
      const Answer ours = run(p.ours, x);
      const Answer rom = run(p.rom, x);
      ASSERT_EQ(ours, rom) << p.ours << " of " << hexBytes(x) << ": " << hexBytes(ours.fr0)
                           << " against " << hexBytes(rom.fr0);
    }
  }
}

TEST_F(TranscendTest, LogarithmOfNoughtOrBelowSetsTheCarry) {
  for (const char* label : {"rt_log", "rt_log10"}) {
    EXPECT_TRUE(run(label, FpBytes{}).carry) << label;
    EXPECT_TRUE(run(label, FpBytes{0xC0, 0x01}).carry) << label;
  }
  EXPECT_TRUE(run("rt_exp", FpBytes{0x41, 0x03}).carry);     // EXP(300)
  EXPECT_TRUE(run("rt_tb_exp", FpBytes{0x41, 0x03}).carry);
  EXPECT_TRUE(run("rt_tb_sqr", FpBytes{0xC0, 0x01}).carry);  // SQR(-1)
  EXPECT_TRUE(run("rt_ab_sqr", FpBytes{0xC0, 0x01}).carry);
}

// Both square roots halve their step; each must give FMUL's bytes of x
// times 0.5.
TEST_F(TranscendTest, BothHalvingsGiveTheBytesOfAProductByAHalf) {
  const FpBytes half = {0x3F, 0x50};
  std::mt19937 rng(11);
  for (int i = 0; i < 3000; ++i) {
    FpBytes x = randomNumber(rng, 0x10, 0x70, rng() % 2);
    if (i % 7 == 0) x = {0x3B, 0x01, 0x99, 0x99, 0x99, 0x99};
    const Answer product = run("FMUL", x, half);
    EXPECT_EQ(run("rt_ab_half", x), product) << hexBytes(x);
    EXPECT_EQ(run("rt_tb_half", x).fr0, product.fr0) << hexBytes(x);
  }
}

// Atari BASIC's square root with all seven rounds, each step called from
// here: the bytes the runtime's early end must reproduce. `pattern` tells
// whether the roots settled, took turns, or ran through.
TEST_F(TranscendTest, AtariBasicSquareRootEndsEarlyWithTheBytesOfSevenRounds) {
  RuntimeRoutines& r = *routines_;
  const FpBytes two = {0x40, 0x02};
  auto sevenRounds = [&](const FpBytes& x, std::string& pattern) {
    int power = 0;
    FpBytes y = x;
    if (x[0] != 0x3F) {
      power = x[0] + 1;
      y = run("FDIV", x, FpBytes{static_cast<std::uint8_t>(power), 0x01}).fr0;
    }
    FpBytes g = run("FMUL", run("FSUB", two, y).fr0, y).fr0;
    FpBytes kept{}, before{}, beforeThat{};
    pattern = "seven rounds";
    for (int count = 6; count >= 0; --count) {
      if (count <= 4 && g == beforeThat && pattern == "seven rounds") pattern = "in turn";
      if (count <= 5 && g == kept && pattern == "seven rounds") pattern = "settled";
      beforeThat = before;
      before = kept = g;
      const FpBytes d = run("rt_ab_half", run("FSUB", run("FDIV", y, g).fr0, g).fr0).fr0;
      if (d[0] == 0) break;
      g = run("FADD", d, g).fr0;
    }
    if (power == 0) return Answer{kept, false};
    const int half = static_cast<std::int8_t>(power - 0x40) >> 1;
    const FpBytes scale = {static_cast<std::uint8_t>((half + 0x40) & 0x7F),
                           static_cast<std::uint8_t>(power & 1 ? 0x10 : 0x01)};
    return run("FMUL", kept, scale);
  };
  std::mt19937 rng(3);
  int settled = 0;
  for (int i = 0; i < 600; ++i) {
    FpBytes x = i == 0 ? FpBytes{0x3F, 0x50} : randomNumber(rng, 0x10, 0x70);
    if (i % 2) x = {static_cast<std::uint8_t>(0x3F + rng() % 3), bcd(1 + i % 99), bcd(i / 99 % 100)};
    std::string pattern;
    const Answer full = sevenRounds(x, pattern);
    r.setNumber(kFr0, x);
    const RoutineCall call = r.call("rt_ab_sqr");
    ASSERT_EQ(r.number(kFr0), full.fr0) << hexBytes(x) << " (" << pattern << ")";
    EXPECT_EQ(call.carry, full.carry);
    settled += pattern == "settled";
  }
  // (Roots that take turns, the other early end, were not seen in a
  // million random arguments; settled ones are half of all.)
  EXPECT_GT(settled, 100);
}

}  // namespace
}  // namespace kvl::test
