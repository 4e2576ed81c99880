// FPI's rounding at the top of the range in each dialect: in Atari BASIC
// (as in the ROM's FPI) 65535.5 up to 65536 rounds round to 0; in
// Turbo-BASIC XL it rounds to 65536, which is past 65535 (the carry, error
// 3 in the program). FPI, rt_fpi_small and, with --rom-fp, kvl_fpi of each
// dialect, on the values around it, and the generated cases of the model.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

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
// 65535.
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
};

TEST_F(FpiRounding, TheTopOfTheRangeRoundsAsEachDialectRounds) {
  for (const EdgeCase& c : kEdges) {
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
TEST_F(FpiRounding, TheRomsFpiInTurboBasicXlStopsWhereItWouldWrap) {
  auto expectRomButTheTop = [this](const FpBytes& value) {
    const Conversion rom = convert(*turboRomFp_, "ROMFPI", value);
    const Conversion got = convert(*turboRomFp_, "kvl_fpi", value);
    ASSERT_TRUE(got.returned);
    const bool wraps = !fpmodel::toWord(value, fpmodel::Rounding::Wraps).carry &&
                       fpmodel::toWord(value, fpmodel::Rounding::PastWord).carry;
    EXPECT_EQ(shown(got.word), wraps ? "carry" : shown(rom.word)) << hexBytes(value);
  };
  for (const EdgeCase& c : kEdges) {
    SCOPED_TRACE(c.what);
    expectRomButTheTop(c.value);
    if (c.turbo || !c.atari) continue;
    EXPECT_EQ(shown(convert(*turboRomFp_, "ROMFPI", c.value).word), shown(c.atari)) << "the ROM wraps";
  }
  FpCaseMaker maker(7215);
  for (int i = 0; i < 2000; ++i) expectRomButTheTop(maker.next(FpRoutine::Fpi).fr0);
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
