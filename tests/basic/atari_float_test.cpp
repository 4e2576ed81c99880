/*
 * Checks the six-byte Atari floating point format against decimal text, 32-bit integers and 16-bit
 * words. Byte 0 holds the sign in bit 7 and a power of 100 offset by 0x40; the other five bytes
 * hold ten BCD digits, two to a byte, with the point after the first pair. Tables pin exact bytes
 * and texts for chosen values, while two randomised tests chain conversions and compare the ends.
 * Most comparisons go through hexBytes or formatAtariFloat, so that a failure prints readable
 * values.
 */
#include "basic/atari_float.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <string>

#include "helpers/hex_bytes.h"

namespace kvl {
namespace {

// Trailing bytes default to zero, so a value is written with its significant pairs alone: 12.5 is
// 0x40, 0x12, 0x50, that is 12 + 50/100.
AtariFloat bytesOf(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2 = 0, std::uint8_t b3 = 0,
                   std::uint8_t b4 = 0, std::uint8_t b5 = 0) {
  return AtariFloat{{b0, b1, b2, b3, b4, b5}};
}

using test::hexBytes;

TEST(AtariFloat, ParseValuesAndLengths) {
  struct Case {
    const char* text;
    AtariFloat value;
    // The number of characters consumed, from which a caller can go on: "12,3" gives 2. An E
    // without digits after it is not consumed, so "1E+" gives 1.
    std::size_t length;
  };
  // Digits are paired outwards from the decimal point: 65535 is 6, 55, 35 with a top weight of 100
  // squared, hence 0x42. When the top pair holds a single digit, nine digits fit instead of ten.
  // Digits beyond that are cut, not rounded: eleven nines keep nine of them, where rounding would
  // carry to 1E+11. The smallest value 1E-98 has exponent byte 0x0F, since 0x0F - 0x40 = -49 and
  // 100 to the -49 is 1E-98.
  const Case cases[] = {
      {"0", {}, 1},
      {"000", {}, 3},
      {"0.000", {}, 5},
      {"0E5", {}, 3},
      {"5.", bytesOf(0x40, 0x05), 2},
      {".5", bytesOf(0x3F, 0x50), 2},
      {"1E", bytesOf(0x40, 0x01), 1},
      {"1E+", bytesOf(0x40, 0x01), 1},
      {"1e-", bytesOf(0x40, 0x01), 1},
      {"1E+5X", bytesOf(0x42, 0x10), 4},
      {"1", bytesOf(0x40, 0x01), 1},
      {"12.5", bytesOf(0x40, 0x12, 0x50), 4},
      {"0.5", bytesOf(0x3F, 0x50), 3},
      {"0.005", bytesOf(0x3E, 0x50), 5},
      {"0012", bytesOf(0x40, 0x12), 4},
      {"100", bytesOf(0x41, 0x01), 3},
      {"65535", bytesOf(0x42, 0x06, 0x55, 0x35), 5},
      {"9999999999", bytesOf(0x44, 0x99, 0x99, 0x99, 0x99, 0x99), 10},   // ten digits fit
      {"99999999999", bytesOf(0x45, 0x09, 0x99, 0x99, 0x99, 0x99), 11},  // not with an odd exponent
      {"3.141592653589793", bytesOf(0x40, 0x03, 0x14, 0x15, 0x92, 0x65), 17},
      {"9.99E97", bytesOf(0x70, 0x99, 0x90), 7},
      {"1E-98", bytesOf(0x0F, 0x01), 5},
      {"1.5e20", bytesOf(0x4A, 0x01, 0x50), 6},
      {"12,3", bytesOf(0x40, 0x12), 2},
      {"1.2.3", bytesOf(0x40, 0x01, 0x20), 3},
      {"123456789123", bytesOf(0x45, 0x12, 0x34, 0x56, 0x78, 0x91), 12},
      {"12345678912", bytesOf(0x45, 0x01, 0x23, 0x45, 0x67, 0x89), 11},
      {"0.1E-97", bytesOf(0x0F, 0x01), 7},
  };
  for (const Case& c : cases) {
    auto r = parseAtariFloat(c.text);
    ASSERT_TRUE(r.has_value()) << c.text;
    EXPECT_EQ(r->status, 0) << c.text;
    EXPECT_EQ(hexBytes(r->value), hexBytes(c.value)) << c.text;
    EXPECT_EQ(r->length, c.length) << c.text;
  }
}

// A sign or a space in front is not part of a number, and an exponent needs a digit before it.
// These give no result at all, unlike numbers out of range, which give a status.
TEST(AtariFloat, ParseNoNumber) {
  for (const char* text : {"", ".", "E5", "-1", "+1", " 1", ".E5", "$10"})
    EXPECT_FALSE(parseAtariFloat(text).has_value()) << text;
}

TEST(AtariFloat, ParseOutOfRange) {
  struct Case {
    const char* text;
    // 1 means too large and 2 too small; 0 is the status of a number in range.
    int status;
  };
  // The limit applies to the value, not to the exponent as written: "10E97" is 1E+98 and too
  // large, "0.1E-98" is 1E-99 and too small.
  const Case cases[] = {
      {"1E98", 1},
      {"1E-99", 2},
      {"1E99999", 1},
      {"1E-99999", 2},
      {"10E97", 1},
      {"0.1E-98", 2},
      {"99999999999999999999E80", 1},
  };
  for (const Case& c : cases) {
    auto r = parseAtariFloat(c.text);
    ASSERT_TRUE(r.has_value()) << c.text;
    EXPECT_EQ(r->status, c.status) << c.text;
    // Out of range, the value is zero and the length still covers the whole text, so a caller can
    // report the number and go on behind it.
    EXPECT_EQ(r->value, AtariFloat{}) << c.text;
    EXPECT_EQ(r->length, std::string(c.text).size()) << c.text;
  }
  // Zero stays zero whatever its exponent says.
  auto zero = parseAtariFloat("0E99999");
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->status, 0);
}

TEST(AtariFloat, ParseVeryLongInputsStayBounded) {
  // Many digits and a long exponent: nothing grows without bound.
  std::string digits(100000, '9');
  auto r = parseAtariFloat(digits);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 1);
  EXPECT_EQ(r->length, digits.size());

  // The 1 stands at decimal place 100001, so the value is too small although no exponent is
  // written.
  std::string small = "0." + std::string(100000, '0') + "1";
  r = parseAtariFloat(small);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 2);

  // The digits alone are 1E-91, and with E+95 the value is 1E+4. Leading zeros and exponent must
  // be added up before the result is cut or judged.
  std::string scaled = "0." + std::string(90, '0') + "1E+95";  // 1E+4
  r = parseAtariFloat(scaled);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 0);
  EXPECT_EQ(formatAtariFloat(r->value), "10000");

  // The exponent has 50000 digits, far more than an int holds. Its value has to be limited while
  // it is read, yet each digit still counts towards the length.
  std::string longExponent = "1E" + std::string(50000, '9');
  r = parseAtariFloat(longExponent);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 1);
  EXPECT_EQ(r->length, longExponent.size());
}

TEST(AtariFloat, FormatRows) {
  struct Case {
    AtariFloat value;
    const char* text;
  };
  // Fixed notation runs from 0.01 to 9999999999; outside it an exponent is used. There the first
  // pair shows in the text: 0x45 0x01 is 1E+10, but 0x45 0x10 has a digit in the high nibble, the
  // point goes behind that digit and the low one stays, giving 1.0E+11. The formatter also takes
  // exponents that the parser refuses, such as 0x7F for 1E+126.
  const Case cases[] = {
      {bytesOf(0x40, 0x01), "1"},
      {bytesOf(0xC0, 0x01), "-1"},
      {bytesOf(0x3F, 0x50), "0.5"},
      {bytesOf(0x3F, 0x05), "0.05"},
      {bytesOf(0x40, 0x12, 0x50), "12.5"},
      {bytesOf(0x40, 0x03, 0x14), "3.14"},
      {bytesOf(0x44, 0x10), "1000000000"},
      {bytesOf(0x45, 0x01), "1E+10"},
      {bytesOf(0x45, 0x10), "1.0E+11"},
      {bytesOf(0x4A, 0x01, 0x50), "1.5E+20"},
      {bytesOf(0x3E, 0x50), "5.0E-03"},
      {bytesOf(0x3E, 0x10), "1.0E-03"},
      {bytesOf(0x0F, 0x01), "1E-98"},
      {bytesOf(0x70, 0x99, 0x90), "9.99E+97"},
      // Zero: byte 0 of 0, and a nonzero exponent byte over an empty mantissa.
      {AtariFloat{}, "0"},
      {bytesOf(0x00, 0x12, 0x34), "0"},
      {bytesOf(0x45, 0x00), "0"},
      {bytesOf(0xC5, 0x00), "0"},
      // 9 digits kept, fixed notation at both ends of its range.
      {bytesOf(0x40, 0x03, 0x14, 0x15, 0x92, 0x65), "3.14159265"},
      {bytesOf(0x44, 0x99, 0x99, 0x99, 0x99, 0x90), "9999999990"},
      {bytesOf(0x44, 0x99, 0x99, 0x99, 0x99, 0x99), "9999999999"},
      {bytesOf(0x3F, 0x01), "0.01"},
      {bytesOf(0x3F, 0x01, 0x23, 0x45, 0x67, 0x89), "0.0123456789"},
      {bytesOf(0x3E, 0x99), "9.9E-03"},
      {bytesOf(0x41, 0x01, 0x00, 0x00, 0x00, 0x01), "100.000001"},
      {bytesOf(0x42, 0x06, 0x55, 0x35), "65535"},
      {bytesOf(0xBF, 0x12, 0x50), "-0.125"},
      {bytesOf(0x4A, 0x12, 0x34, 0x56, 0x78, 0x90), "1.23456789E+21"},
      {bytesOf(0x30, 0x01, 0x00, 0x00, 0x00, 0x01), "1.00000001E-32"},
      {bytesOf(0x7F, 0x01), "1E+126"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatAtariFloat(c.value), c.text) << hexBytes(c.value);
}

// The steps of 7 and 5 give 37 times 52 = 1924 patterns, with both signs and a zero byte 0 among
// them. The text itself is not pinned, just that there is some.
TEST(AtariFloat, FormatToleratesNonBcdNibbles) {
  // Not checked: any byte pattern formats without failing.
  for (int b0 = 0; b0 < 256; b0 += 7)
    for (int b1 = 0; b1 < 256; b1 += 5)
      EXPECT_FALSE(formatAtariFloat(bytesOf(static_cast<std::uint8_t>(b0),
                                            static_cast<std::uint8_t>(b1), 0xFF, 0xAB, 0x0F, 0xF0))
                       .empty());
}

TEST(AtariFloat, RoundTripAcrossTheExponentRange) {
  std::mt19937 rng(12345);
  int checked = 0;
  // These are the exponent bytes of the parser's whole range, from 1E-98 up to just below 1E+98.
  for (int exponent = 0x0F; exponent <= 0x70; ++exponent) {
    for (int i = 0; i < 200; ++i) {
      // A normalised mantissa of at most 9 significant digits, as
      // parseAtariFloat makes them.
      AtariFloat v;
      v[0] = static_cast<std::uint8_t>(exponent);
      std::uniform_int_distribution<int> digit(0, 9);
      int digits[10];
      // With a leading zero the first pair holds one digit, as in 0x05, and nine digits remain.
      // Without it there are ten places, and the last is set to zero to keep to nine.
      const bool leadingZero = rng() & 1;
      for (int k = 0; k < 10; ++k) digits[k] = digit(rng);
      if (leadingZero) {
        digits[0] = 0;
        // The digit next to the leading zero must not be zero too: a first pair of 00 would not be
        // normalised, and parsing would give other bytes for the same value.
        if (digits[1] == 0) digits[1] = 1 + static_cast<int>(rng() % 9);
      } else {
        if (digits[0] == 0) digits[0] = 1 + static_cast<int>(rng() % 9);
        digits[9] = 0;
      }
      // Shorter mantissas now and then.
      const int keep = 1 + static_cast<int>(rng() % 10);
      // Digit 1 is spared after a leading zero, since with keep = 1 the whole first pair would
      // otherwise become zero.
      for (int k = keep; k < 10; ++k)
        if (!(leadingZero && k == 1)) digits[k] = 0;
      // The even digit goes into the high nibble: 1 and 2 become 0x12.
      for (int k = 0; k < 5; ++k)
        v[1 + k] = static_cast<std::uint8_t>(digits[2 * k] << 4 | digits[2 * k + 1]);
      if (v[1] == 0 && v[2] == 0) continue;
      // The smallest exponent byte cannot hold a mantissa below 1.
      if (exponent == 0x0F && v[1] == 0) continue;

      const std::string text = formatAtariFloat(v);
      auto back = parseAtariFloat(text);
      ASSERT_TRUE(back.has_value()) << text;
      EXPECT_EQ(back->status, 0) << text;
      EXPECT_EQ(back->length, text.size()) << text;
      // Equal bytes show that neither direction lost or rounded a digit.
      EXPECT_EQ(hexBytes(back->value), hexBytes(v)) << text;

      // The sign is an operator, not part of the number.
      AtariFloat negative = v;
      // Bit 7 of byte 0 is the sign. The negative text is compared with the positive one instead
      // of being parsed back, because parseAtariFloat takes no minus.
      negative[0] |= 0x80;
      const std::string negText = formatAtariFloat(negative);
      ASSERT_EQ(negText, "-" + text);
      ++checked;
    }
  }
  // 98 exponent bytes with 200 tries each give at most 19600 checks. The floor keeps the test from
  // passing when the loop skips most of them.
  EXPECT_GT(checked, 15000);
}

TEST(AtariFloat, FromInt) {
  struct Case {
    std::int32_t value;
    AtariFloat expected;
  };
  // INT_MIN has no positive counterpart in 32 bits, so its magnitude 2147483648 cannot come from a
  // plain negation. Its ten digits fill the five mantissa bytes exactly. 100 is stored as 01 with
  // the next higher exponent, not as a pair 01 followed by a shifted value.
  const Case cases[] = {
      {0, {}},
      {1, bytesOf(0x40, 0x01)},
      {-5, bytesOf(0xC0, 0x05)},
      {99, bytesOf(0x40, 0x99)},
      {100, bytesOf(0x41, 0x01)},
      {65535, bytesOf(0x42, 0x06, 0x55, 0x35)},
      {999999999, bytesOf(0x44, 0x09, 0x99, 0x99, 0x99, 0x99)},
      {INT_MAX, bytesOf(0x44, 0x21, 0x47, 0x48, 0x36, 0x47)},  // 2147483647, ten digits
      {INT_MIN, bytesOf(0xC4, 0x21, 0x47, 0x48, 0x36, 0x48)},  // -2147483648, ten digits
      {-1000000000, bytesOf(0xC4, 0x10)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hexBytes(atariFloatFromInt(c.value)), hexBytes(c.expected)) << c.value;
}

// Up to nine digits the formatter stays in fixed notation, so its text must equal std::to_string.
// The same values also show that atariFloatToWord succeeds exactly from 0 to 65535.
TEST(AtariFloat, WholeNumbersFormatAsTheirDecimalText) {
  std::mt19937 rng(99);
  for (int i = 0; i < 20000; ++i) {
    // Magnitudes of every length up to 9 digits, both signs.
    const std::int32_t limit = static_cast<std::int32_t>(std::pow(10, 1 + i % 9));
    // The remainder lies between 0 and limit - 1, at most 999999999, so the negation below cannot
    // overflow.
    std::int32_t v = static_cast<std::int32_t>(rng() % static_cast<std::uint32_t>(limit));
    if (i & 1) v = -v;
    const AtariFloat f = atariFloatFromInt(v);
    ASSERT_EQ(formatAtariFloat(f), std::to_string(v)) << v;
    const auto word = atariFloatToWord(f);
    if (v >= 0 && v <= 65535) {
      ASSERT_TRUE(word.has_value()) << v;
      EXPECT_EQ(*word, v);
    } else {
      EXPECT_FALSE(word.has_value()) << v;
    }
  }
}

// A value and the whole number a conversion makes of it, or none.
struct WordCase {
  AtariFloat value;
  // Empty when the value has no 16-bit result under the conversion being tested.
  std::optional<std::uint16_t> word;
};

// This conversion is exact: a fraction is refused, not rounded, even the tiny one in the last row.
// 53248 is 5 * 10000 + 32 * 100 + 48. A zero byte 0 makes the value zero whatever the mantissa
// holds.
TEST(AtariFloat, ToWord) {
  const WordCase cases[] = {
      {bytesOf(0x42, 0x06, 0x55, 0x35), 65535},
      {bytesOf(0x42, 0x06, 0x55, 0x36), std::nullopt},  // 65536
      {bytesOf(0x40, 0x12, 0x50), std::nullopt},        // 12.5
      {bytesOf(0xC0, 0x01), std::nullopt},              // -1
      {bytesOf(0x3F, 0x50), std::nullopt},              // 0.5
      {AtariFloat{}, 0},
      {bytesOf(0x00, 0x12), 0},  // byte 0 of 0 is zero
      {bytesOf(0x40, 0x01), 1},
      {bytesOf(0x41, 0x02, 0x56), 256},
      {bytesOf(0x42, 0x05, 0x32, 0x48), 53248},
      {bytesOf(0x42, 0x99, 0x99, 0x99), std::nullopt},  // 999999
      {bytesOf(0x43, 0x01), std::nullopt},              // 1000000
      {bytesOf(0x41, 0x01, 0x00, 0x00, 0x00, 0x01), std::nullopt},
  };
  for (const WordCase& c : cases)
    EXPECT_EQ(atariFloatToWord(c.value), c.word) << hexBytes(c.value);
}

// A half rounds up, so 12.5 gives 13, and the decision is made once: 12.49999999 gives 12 and must
// not climb to 12.5 first. A carry can run through the pairs, as from 9999.6 to 10000. Negative
// values are refused before rounding, even -0.4, which is nearer to 0 than to -1.
TEST(AtariFloat, ToRoundedWord) {
  const WordCase cases[] = {
      {bytesOf(0x42, 0x06, 0x55, 0x35), 65535},
      {bytesOf(0x42, 0x06, 0x55, 0x35, 0x49, 0x99), 65535},  // 65535.4999
      {bytesOf(0x42, 0x06, 0x55, 0x35, 0x50), std::nullopt},  // 65535.5
      {bytesOf(0x42, 0x06, 0x55, 0x36), std::nullopt},        // 65536
      {bytesOf(0x40, 0x12, 0x50), 13},                        // 12.5
      {bytesOf(0x40, 0x12, 0x49, 0x99, 0x99, 0x99), 12},      // 12.49999999
      {bytesOf(0x41, 0x99, 0x99, 0x60), 10000},               // 9999.6
      {bytesOf(0x3F, 0x50), 1},                               // 0.5
      {bytesOf(0x3F, 0x49), 0},                               // 0.49
      {bytesOf(0x3E, 0x99), 0},                               // 0.0099
      {bytesOf(0xC0, 0x01), std::nullopt},                    // -1
      {bytesOf(0xBF, 0x40), std::nullopt},                    // -0.4
      {AtariFloat{}, 0},
      {bytesOf(0x43, 0x01), std::nullopt},  // 1000000
      {bytesOf(0x40, 0x12, 0x49, 0x99), 12},                  // 12.4999
      {bytesOf(0x3F, 0x49, 0x99, 0x99, 0x99, 0x99), 0},       // 0.4999999999
      {bytesOf(0x41, 0x01, 0x00, 0x00, 0x00, 0x01), 100},     // 100.00000001
      {bytesOf(0x42, 0x03, 0x27, 0x67, 0x40), 32767},         // 32767.4
      {bytesOf(0x42, 0x03, 0x27, 0x67, 0x50), 32768},         // 32767.5
      {bytesOf(0x42, 0x99, 0x99, 0x99), std::nullopt},        // 999999
      {bytesOf(0xBF, 0x10), std::nullopt},                    // -0.1
  };
  for (const WordCase& c : cases)
    EXPECT_EQ(atariFloatToRoundedWord(c.value), c.word) << hexBytes(c.value);
}

// Atari BASIC's rounding wraps at the top: 65535.5 up to 65536 is 0.
TEST(AtariFloat, ToRoundedWordWrappingAtTheTop) {
  // With the second argument true, a value that rounds up from 65535 becomes 0 instead of none.
  // 65536 itself is still refused, so the wrap applies to the rounding step and not to large
  // values in general.
  const WordCase cases[] = {
      {bytesOf(0x42, 0x06, 0x55, 0x35, 0x50), 0},              // 65535.5
      {bytesOf(0x42, 0x06, 0x55, 0x35, 0x99, 0x99), 0},        // 65535.9999
      {bytesOf(0x42, 0x06, 0x55, 0x35, 0x49, 0x99), 65535},    // 65535.4999
      {bytesOf(0x42, 0x06, 0x55, 0x36), std::nullopt},         // 65536
      {bytesOf(0x42, 0x06, 0x55, 0x36, 0x50), std::nullopt},   // 65536.5
      {bytesOf(0x40, 0x12, 0x50), 13},                         // 12.5
      {bytesOf(0xBF, 0x40), std::nullopt},                     // -0.4
  };
  for (const WordCase& c : cases)
    EXPECT_EQ(atariFloatToRoundedWord(c.value, true), c.word) << hexBytes(c.value);
}

TEST(AtariFloat, ReciprocalTable) {
  const auto& table = reciprocalTable();
  ASSERT_EQ(table.size(), 24u);
  // Both calls must return the same object, so a reference or pointer into the table stays usable
  // across calls.
  EXPECT_EQ(&table, &reciprocalTable());
  // The two arrays run in parallel and in the table's own order. The divisors have no prime
  // factors but 2 and 5, so each reciprocal ends after a few digits and is stored without
  // rounding.
  const char* divisors[] = {"2",   "4",   "5",    "8",   "10",   "16",  "20",    "25",
                            "32",  "40",  "50",   "64",  "125",  "128", "200",   "250",
                            "256", "500", "1000", "0.5", "0.25", "0.2", "0.125", "0.1"};
  const char* reciprocals[] = {"0.5",     "0.25",        "0.2",     "0.125",      "0.1",
                               "0.0625",  "0.05",        "0.04",    "0.03125",    "0.025",
                               "0.02",    "0.015625",    "8.0E-03", "7.8125E-03", "5.0E-03",
                               "4.0E-03", "3.90625E-03", "2.0E-03", "1.0E-03",    "2",
                               "4",       "5",           "8",       "10"};
  for (std::size_t i = 0; i < 24; ++i) {
    EXPECT_EQ(formatAtariFloat(table[i].divisor), divisors[i]) << i;
    EXPECT_EQ(formatAtariFloat(table[i].reciprocal), reciprocals[i]) << i;
  }
  // Entry 16 is 1/256 = 0.00390625, which is 39.0625 times 100 to the -2: exponent byte 0x3E and
  // pairs 39, 06, 25.
  EXPECT_EQ(hexBytes(table[16].reciprocal), hexBytes(bytesOf(0x3E, 0x39, 0x06, 0x25)));
}

}  // namespace
}  // namespace kvl
