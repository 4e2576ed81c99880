// Options: the defaults and the line delays.

#include <gtest/gtest.h>

#include "support/options.h"

namespace kvl {
namespace {

// For dialect and inputKind a separate flag tells a default from a value that was set, so both
// halves are checked. The last two lines pin enumerator numbers, so reordering those enums fails
// here.
TEST(Options, Defaults) {
  const Options o;
  EXPECT_EQ(o.origin, 0x2000);
  EXPECT_EQ(o.ramtop, 0xC000);
  EXPECT_EQ(o.optimizeLevel, 2);
  EXPECT_EQ(o.maxErrors, 20);
  EXPECT_EQ(o.simLimit, 10000000u);
  EXPECT_EQ(o.textInBanks, 0);
  EXPECT_EQ(o.keepRem, KeepRemMode::NotGiven);
  EXPECT_EQ(o.dialect.value, Dialect::TurboBasic);
  EXPECT_FALSE(o.dialect.set);
  EXPECT_EQ(o.inputKind.value, InputKind::Basic);
  EXPECT_FALSE(o.inputKind.set);
  EXPECT_FALSE(o.memLo || o.memTop || o.scrambleKey);
  EXPECT_TRUE(o.input.empty() && o.output.empty() && o.dos.empty() && o.simMem.empty());
  EXPECT_TRUE(o.embed.empty() && o.patch.empty() && o.reserve.empty() && o.files.empty());
  EXPECT_TRUE(o.given.empty());
  EXPECT_EQ(static_cast<int>(InputKind::Assembler), 1);
  EXPECT_EQ(static_cast<int>(KeepRemMode::Lines), 3);
}

TEST(Options, LineDelayTakesTheLastCoveringEntry) {
  Options o;
  EXPECT_EQ(o.lineDelay(0), 0);
  EXPECT_EQ(o.lineDelay(32767), 0);

  o.lineDelays = {{5, 0, 32767}, {9, 100, 200}};
  EXPECT_EQ(o.lineDelay(150), 9);
  EXPECT_EQ(o.lineDelay(100), 9);
  EXPECT_EQ(o.lineDelay(200), 9);
  EXPECT_EQ(o.lineDelay(99), 5);
  EXPECT_EQ(o.lineDelay(201), 5);

  o.lineDelays = {{9, 100, 200}, {5, 0, 32767}};
  EXPECT_EQ(o.lineDelay(150), 5);

  o.lineDelays = {{3, 10, 10}};
  EXPECT_EQ(o.lineDelay(10), 3);
  EXPECT_EQ(o.lineDelay(11), 0);
}

TEST(Options, CopyIsIndependent) {
  Options commandLine;
  commandLine.reserve.push_back({0x8000, 0x8FFF});
  commandLine.given.insert("--reserve");
  Options copy = commandLine;
  copy.reserve.push_back({0x9000, 0x9FFF});
  copy.given.insert("--xmem");
  copy.origin = 0x3000;
  EXPECT_EQ(commandLine.reserve.size(), 1u);
  EXPECT_EQ(commandLine.given.size(), 1u);
  EXPECT_EQ(commandLine.origin, 0x2000);
}

}  // namespace
}  // namespace kvl

namespace kvl {
namespace {

// The initializers are a name, an optional address and an optional bank. The extra parentheses
// keep the commas inside the braces from splitting the macro's argument.
TEST(EmbedSpecPlacement, BankOrUnderRom) {
  EXPECT_TRUE((EmbedSpec{"a", std::nullopt, 1}.inBankOrUnderRom()));
  EXPECT_TRUE((EmbedSpec{"a", uint16_t{0xC000}, std::nullopt}.inBankOrUnderRom()));
  // Two limits in one case: 0xBFFF is one below the first address that counts, and bank 0 does not
  // count as a bank.
  EXPECT_FALSE((EmbedSpec{"a", uint16_t{0xBFFF}, 0}.inBankOrUnderRom()));
  EXPECT_FALSE((EmbedSpec{"a", std::nullopt, std::nullopt}.inBankOrUnderRom()));
}

}  // namespace
}  // namespace kvl
