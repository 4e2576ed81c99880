// The hexadecimal writer every message, listing and report uses.

#include <gtest/gtest.h>

#include "support/text.h"

namespace kvl {
namespace {

TEST(FormatHex, PadsToTheGivenDigits) {
  EXPECT_EQ(formatHex(0x2A, 4), "$002A");
  EXPECT_EQ(formatHex(0xBEEF, 2), "$BEEF");
  EXPECT_EQ(formatHex(5, 2), "$05");
  EXPECT_EQ(formatHex(0, 0), "$0");
  EXPECT_EQ(formatHex(0x12345, 4), "$12345");
  EXPECT_EQ(formatHex(0xFFFFFFFFu, 8), "$FFFFFFFF");
}

TEST(FormatHex, WithoutTheDollar) {
  EXPECT_EQ(hexDigits(0x2A, 4), "002A");
  EXPECT_EQ(hexDigits(0xA, 2), "0A");
  EXPECT_EQ(hexDigits(0x1234, 2), "1234");
}

TEST(FormatAddress, FourDigitsOfTheLowSixteenBits) {
  EXPECT_EQ(formatAddress(0x700), "$0700");
  EXPECT_EQ(formatAddress(0xBC20), "$BC20");
  EXPECT_EQ(formatAddress(0x1FFFF), "$FFFF");
}

}  // namespace
}  // namespace kvl
