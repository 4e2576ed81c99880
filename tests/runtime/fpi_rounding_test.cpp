// FPI's rounding at the top of the range in each dialect: in Atari BASIC
// (as in the ROM's FPI) 65535.5 up to 65536 rounds round to 0; in
// Turbo-BASIC XL it rounds to 65536, which is past 65535 (the carry, error
// 3 in the program). FPI, rt_fpi_small and, with --rom-fp, kvl_fpi of each
// dialect, on the values around it, on numbers made with POKE whose digits
// past 9 reach 65535, and on the generated cases of the model.

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "helpers/basic_run.h"
#include "helpers/fp_cases.h"
#include "helpers/fp_model.h"

namespace kvl::test {
namespace {

// The routines as a program of each dialect has them, below -O2 too (the
// variant only sets the equates; FPI and rt_fpi_small are called by name),
// and with --rom-fp.
class FpiRounding : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (sharedRom().empty()) return;
    atari_ = std::make_unique<RuntimeRoutines>(sharedRom(), RuntimeVariant{false});
    turbo_ = std::make_unique<RuntimeRoutines>(sharedRom(), RuntimeVariant{true});
    turboRomFp_ = std::make_unique<RuntimeRoutines>(sharedRom(), RuntimeVariant{true, true});
  }
  static void TearDownTestSuite() {
    atari_.reset();
    turbo_.reset();
    turboRomFp_.reset();
  }
  void SetUp() override {
    if (!atari_) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
    for (const RuntimeRoutines* r : {atari_.get(), turbo_.get(), turboRomFp_.get()})
      ASSERT_TRUE(r->ready()) << r->error();
  }
  static std::unique_ptr<RuntimeRoutines> atari_, turbo_, turboRomFp_;
};
std::unique_ptr<RuntimeRoutines> FpiRounding::atari_, FpiRounding::turbo_,
    FpiRounding::turboRomFp_;

// What a conversion gives: the word, or none for the carry.
using Word = std::optional<std::uint16_t>;

struct Conversion {
  Word word;
  FpBytes fr0{};  // all six bytes afterwards
  bool returned = false;
  bool decimal = false;
  std::uint8_t x = 0;
};

Conversion convert(RuntimeRoutines& routines, const char* label, const FpBytes& value) {
  routines.setNumber(RuntimeRoutines::kFr0, value);
  const RoutineCall call = routines.call(label, 0, 0x77);
  Conversion c;
  c.fr0 = routines.number(RuntimeRoutines::kFr0);
  if (!call.carry) c.word = static_cast<std::uint16_t>(c.fr0[0] | c.fr0[1] << 8);
  c.returned = call.returned;
  c.decimal = call.decimal;
  c.x = call.x;
  return c;
}

std::string shown(const Word& w) { return w ? std::to_string(*w) : "carry"; }

struct EdgeCase {
  const char* what;
  FpBytes value;
  Word atari;  // Atari BASIC's, and the ROM's
  Word turbo;  // Turbo-BASIC XL's
};

// Around 65535 and the other places where the sum of the whole bytes
// changes its way: three whole bytes from 10000, the ten thousands 6, a
// byte of 255, and a number made with POKE whose digits of 15 add up to
// 65535. And words from 50000 on whose low byte is 0, which a look for
// 65535 rounded up to 0 must not take for it.
const EdgeCase kEdges[] = {
    {"65535.4", {0x42, 0x06, 0x55, 0x35, 0x40}, 65535, 65535},
    {"65535.5", {0x42, 0x06, 0x55, 0x35, 0x50}, 0, std::nullopt},
    {"65535.99999999", {0x42, 0x06, 0x55, 0x35, 0x99, 0x99}, 0, std::nullopt},
    {"65536", {0x42, 0x06, 0x55, 0x36}, std::nullopt, std::nullopt},
    {"65534.5", {0x42, 0x06, 0x55, 0x34, 0x50}, 65535, 65535},
    {"65535", {0x42, 0x06, 0x55, 0x35}, 65535, 65535},
    {"69999.9", {0x42, 0x06, 0x99, 0x99, 0x90}, std::nullopt, std::nullopt},
    {"70000", {0x42, 0x07}, std::nullopt, std::nullopt},
    {"60000.5", {0x42, 0x06, 0x00, 0x00, 0x50}, 60001, 60001},
    {"59999.5", {0x42, 0x05, 0x99, 0x99, 0x50}, 60000, 60000},
    {"10000", {0x42, 0x01}, 10000, 10000},
    {"9999.5", {0x41, 0x99, 0x99, 0x50}, 10000, 10000},
    {"255.5", {0x41, 0x02, 0x55, 0x50}, 256, 256},
    {"1000000", {0x43, 0x01}, std::nullopt, std::nullopt},
    {"0.5", {0x3F, 0x50}, 1, 1},
    {"-0.4", {0xBF, 0x40}, std::nullopt, std::nullopt},
    {"6,55,2F . 50 (digits of 15: 65535.5)", {0x42, 0x06, 0x55, 0x2F, 0x50}, 0, std::nullopt},
    {"0,00,00 . 50 (a first byte of 0)", {0x42, 0x00, 0x00, 0x00, 0x50}, 1, 1},
    {"60160 ($EB00)", {0x42, 0x06, 0x01, 0x60}, 60160, 60160},
    {"65280 ($FF00)", {0x42, 0x06, 0x52, 0x80}, 65280, 65280},
    {"65279.5 (rounded up to $FF00)", {0x42, 0x06, 0x52, 0x79, 0x50}, 65280, 65280},
    {"51200 ($C800)", {0x42, 0x05, 0x12}, 51200, 51200},
};

// The top of the range from a first whole byte below 6: digits past 9, as
// POKE makes them, add up to 65535 from 50000 on (4,FF,FF is 56665 at
// most). (The shared ROM, a replacement OS, sums digits past 9 its own
// way: 5,EE,CF.5 is 50040 to it, so these are not asked of its FPI.)
const EdgeCase kPokedDigits[] = {
    {"5,EE,CF . 50 (digits past 9: 65535.5)", {0x42, 0x05, 0xEE, 0xCF, 0x50}, 0, std::nullopt},
    {"5,EE,CF . 40 (65535.4)", {0x42, 0x05, 0xEE, 0xCF, 0x40}, 65535, 65535},
    {"5,EE,CE . 50 (65534.5)", {0x42, 0x05, 0xEE, 0xCE, 0x50}, 65535, 65535},
    {"5,EE,D6 (65536)", {0x42, 0x05, 0xEE, 0xD6}, std::nullopt, std::nullopt},
    {"5,FF,FF (66665)", {0x42, 0x05, 0xFF, 0xFF}, std::nullopt, std::nullopt},
    {"4,FF,FF . 50 (56665.5)", {0x42, 0x04, 0xFF, 0xFF, 0x50}, 56666, 56666},
};

TEST_F(FpiRounding, TheTopOfTheRangeRoundsAsEachDialectRounds) {
  std::vector<EdgeCase> cases(std::begin(kEdges), std::end(kEdges));
  cases.insert(cases.end(), std::begin(kPokedDigits), std::end(kPokedDigits));
  for (const EdgeCase& c : cases) {
    for (const char* label : {"FPI", "rt_fpi_small"}) {
      for (const bool turbo : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + ", " + label + (turbo ? ", Turbo-BASIC XL" : ", Atari BASIC"));
        const Word want = turbo ? c.turbo : c.atari;
        const fpmodel::Outcome model = fpmodel::toWord(
            c.value, turbo ? fpmodel::Rounding::PastWord : fpmodel::Rounding::Wraps);
        const Word modelWord =
            model.carry ? Word{} : Word{static_cast<std::uint16_t>(model.fr0[0] | model.fr0[1] << 8)};
        EXPECT_EQ(shown(modelWord), shown(want)) << "the model";
        const Conversion got = convert(turbo ? *turbo_ : *atari_, label, c.value);
        ASSERT_TRUE(got.returned);
        EXPECT_EQ(shown(got.word), shown(want));
        if (!want) {
          EXPECT_EQ(hexBytes(got.fr0), hexBytes(c.value)) << "FR0 as it came";
        }
        EXPECT_EQ(got.x, 0x77);
        EXPECT_FALSE(got.decimal);
      }
    }
  }
}

// With --rom-fp a Turbo-BASIC XL program converts through the ROM's FPI,
// and only where that wraps at the top does its kvl_fpi answer otherwise.
// The ROM has wrapped where it gives 0 for a number of three whole bytes
// from 50000 to 69999: nothing else there is 0. (This asks the ROM's
// answer, not the model's: the shared ROM sums digits past 9 its own way.)
TEST_F(FpiRounding, TheRomsFpiInTurboBasicXlStopsWhereItWouldWrap) {
  auto expectRomButTheTop = [this](const FpBytes& value) {
    const Conversion rom = convert(*turboRomFp_, "ROMFPI", value);
    const Conversion got = convert(*turboRomFp_, "kvl_fpi", value);
    ASSERT_TRUE(got.returned);
    const bool wraps = rom.word == 0 && value[0] == 0x42 && (value[1] == 5 || value[1] == 6);
    EXPECT_EQ(shown(got.word), wraps ? "carry" : shown(rom.word)) << hexBytes(value);
  };
  for (const EdgeCase& c : kEdges) {
    SCOPED_TRACE(c.what);
    expectRomButTheTop(c.value);
    if (c.turbo || !c.atari) continue;
    EXPECT_EQ(shown(convert(*turboRomFp_, "ROMFPI", c.value).word), shown(c.atari)) << "the ROM wraps";
  }
  for (const EdgeCase& c : kPokedDigits) {
    SCOPED_TRACE(c.what);
    expectRomButTheTop(c.value);
  }
  // Where the shared ROM's own sum of digits past 9 wraps, from a first
  // whole byte of 5.
  const FpBytes wrapsFromFive = {0x42, 0x05, 0xAC, 0x9D, 0x50};
  EXPECT_EQ(shown(convert(*turboRomFp_, "ROMFPI", wrapsFromFive).word), "0");
  expectRomButTheTop(wrapsFromFive);
  FpCaseMaker maker(7215);
  for (int i = 0; i < 2000; ++i) expectRomButTheTop(maker.next(FpRoutine::Fpi).fr0);
}

// Every number of three whole bytes from 40000 to 69999 rounded up, the
// two bytes after the first being anything from $00 to $FF (digits past 9
// as POKE makes them): the model's word or carry in each dialect.
TEST_F(FpiRounding, EveryPokedNumberFrom40000RoundsAsTheModelRounds) {
  for (RuntimeRoutines* routines : {atari_.get(), turbo_.get()}) {
    const fpmodel::Rounding rounding =
        routines->variant().turbo ? fpmodel::Rounding::PastWord : fpmodel::Rounding::Wraps;
    for (const char* label : {"FPI", "rt_fpi_small"}) {
      SCOPED_TRACE(std::string(label) +
                   (routines->variant().turbo ? ", Turbo-BASIC XL" : ", Atari BASIC"));
      int mismatches = 0;
      std::string first;
      for (int tenThousands = 4; tenThousands <= 6; ++tenThousands) {
        for (int pair = 0; pair < 0x10000; ++pair) {
          const FpBytes value = {0x42, static_cast<std::uint8_t>(tenThousands),
                                 static_cast<std::uint8_t>(pair >> 8),
                                 static_cast<std::uint8_t>(pair), 0x50, 0};
          const fpmodel::Outcome model = fpmodel::toWord(value, rounding);
          const Conversion got = convert(*routines, label, value);
          const bool same = got.word ? !model.carry && got.fr0[0] == model.fr0[0] &&
                                           got.fr0[1] == model.fr0[1]
                                     : model.carry;
          if (same) continue;
          if (mismatches++ == 0) first = hexBytes(value) + ": " + shown(got.word);
        }
      }
      EXPECT_EQ(mismatches, 0) << "the first: " << first;
    }
  }
}

// The generated numbers of the model's comparison, for each dialect.
TEST_F(FpiRounding, GeneratedCasesRoundAsTheModelRoundsInEachDialect) {
  for (RuntimeRoutines* routines : {atari_.get(), turbo_.get()}) {
    for (FpRoutine r : {FpRoutine::Fpi, FpRoutine::FpiSmall}) {
      SCOPED_TRACE(std::string(runtimeLabel(r)) +
                   (routines->variant().turbo ? ", Turbo-BASIC XL" : ", Atari BASIC"));
      const FpComparison c = compareWithModel(*routines, r, 3000, 5511);
      EXPECT_TRUE(c.mismatches.empty()) << c.mismatches.size() << " of " << c.cases
                                        << " differ, the first: " << describe(c.mismatches.front());
    }
  }
}

}  // namespace
}  // namespace kvl::test
