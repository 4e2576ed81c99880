/*
 * Pins down the conversions between ATASCII and UTF-8, the step from ATASCII to screen codes, and
 * the reader that turns map text into character codes. Many expected strings are built with a
 * local helper that calls appendUtf8, so the checks of that function against literal bytes support
 * the rest. Three tests walk tables of cases, printing a label or the input byte when a row fails.
 */
#include "basic/charset.h"

#include <gtest/gtest.h>

#include <string>

namespace kvl {
namespace {

std::string utf8(std::uint32_t cp) {
  std::string out;
  appendUtf8(out, cp);
  return out;
}

TEST(AppendUtf8, UsesTheShortestForm) {
  EXPECT_EQ(utf8(0x41), "A");
  EXPECT_EQ(utf8(0x7F), "\x7F");
  // The rows meet where the length changes: 0x7F is the last one-byte value and 0x80 the first of
  // two, its bits split into 00010 and 000000 to give C2 80.
  EXPECT_EQ(utf8(0x80), "\xC2\x80");
  EXPECT_EQ(utf8(0x7FF), "\xDF\xBF");
  EXPECT_EQ(utf8(0x800), "\xE0\xA0\x80");
  EXPECT_EQ(utf8(0x2665), "\xE2\x99\xA5");
  EXPECT_EQ(utf8(0xFFFF), "\xEF\xBF\xBF");
  EXPECT_EQ(utf8(0x10000), "\xF0\x90\x80\x80");
  EXPECT_EQ(utf8(0x10FFFF), "\xF4\x8F\xBF\xBF");
}

TEST(AtasciiToUtf8, MapsEachKindOfByte) {
  // The length is passed because the first byte is zero; built from the literal alone, the string
  // would end there and be empty.
  const std::string in("\x00\x1F\x7F\x9B\xA0\xC1", 6);
  // A byte with no character of its own goes to the private use area at 0xE000 plus the byte, so
  // $C1 becomes U+E0C1 and can be told apart on the way back.
  const std::string expected =
      utf8(0x2665) + utf8(0x2192) + "\t" + "\n" + utf8(0x2588) + utf8(0xE0C1);
  EXPECT_EQ(atasciiToUtf8(in), expected);
  EXPECT_EQ(atasciiToUtf8("PRINT \"HI\""), "PRINT \"HI\"");
  EXPECT_EQ(atasciiToUtf8(std::string("\x03\x0D\x80\xFF", 4)),
            utf8(0x251B) + utf8(0x2594) + utf8(0xE080) + utf8(0xE0FF));
}

TEST(AtasciiRoundTrip, EveryByteComesBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  // Starts at -1 so that reading 0 afterwards proves the count was written.
  int unmapped = -1;
  EXPECT_EQ(utf8ToAtascii(atasciiToUtf8(all), &unmapped), all);
  EXPECT_EQ(unmapped, 0);
}

struct Utf8Case {
  const char* what;
  std::string in;
  std::string out;
  int unmapped;
};

TEST(Utf8ToAtascii, Cases) {
  // Some literals are split after a hex escape because the escape takes in every hex digit that
  // follows: \x9B with B directly behind it would be read as the single value 0x9BB. In the broken
  // continuation row E2 alone becomes ? and counts once, and reading resumes at A.
  const Utf8Case cases[] = {
      {"plain ASCII", "10 PRINT X", "10 PRINT X", 0},
      {"CR LF is one end of line", "A\r\nB", "A\x9B" "B", 0},
      {"CR CR is two", "\r\r", "\x9B\x9B", 0},
      {"LF alone", "A\nB\n", "A\x9B" "B\x9B", 0},
      {"LF CR is two", "\n\r", "\x9B\x9B", 0},
      {"tab", "\t", "\x7F", 0},
      {"DEL has no byte", "\x7F", "?", 1},
      {"other control bytes have none", std::string("\x01\x00", 2), "??", 2},
      {"leading byte-order mark dropped", "\xEF\xBB\xBF" "A", "A", 0},
      {"a later byte-order mark is a character", "A\xEF\xBB\xBF", "A?", 1},
      {"lone Windows-1252 byte", "caf\xE9", "caf?", 1},
      {"cut-off sequence read byte by byte", "\xE2\x94", "??", 2},
      {"broken continuation", "\xE2" "AB", "?AB", 1},
      {"stray continuation byte", "\x80", "?", 1},
      {"full block", utf8(0x2588), "\xA0", 0},
      {"private use area", utf8(0xE09B) + utf8(0xE0A0), "\x9B\xA0", 0},
      {"below the private range", utf8(0xE07F), "?", 1},
      {"graphics character", utf8(0x251B), "\x03", 0},
      {"unknown character", utf8(0x00E9) + utf8(0x1F600), "??", 2},
  };
  for (const Utf8Case& c : cases) {
    int unmapped = -1;
    EXPECT_EQ(utf8ToAtascii(c.in, &unmapped), c.out) << c.what;
    EXPECT_EQ(unmapped, c.unmapped) << c.what;
  }
}

TEST(Utf8ToAtascii, CountIsOptional) { EXPECT_EQ(utf8ToAtascii("\x7F" "A"), "?A"); }

TEST(Utf8ToAtascii, CharmapIsAskedBeforeTheBuiltInMappings) {
  Charmap map;
  map.codes[0xE9] = 0x01;     // é
  map.codes[0x2665] = 0x41;   // moves the heart
  map.codes[0x2588] = 0x42;   // moves the full block
  int unmapped = -1;
  // Traced by character: é takes 0x01 from the map, the heart 0x41 (A), the full block 0x42 (B),
  // and U+2663, which the map does not hold, falls through to its built-in code 0x10.
  EXPECT_EQ(utf8ToAtascii(utf8(0xE9) + utf8(0x2665) + utf8(0x2588) + utf8(0x2663), &unmapped,
                          &map),
            "\x01" "AB\x10");
  EXPECT_EQ(unmapped, 0);
  // A lone $E9 byte has the value $E9 and so finds the map's é.
  EXPECT_EQ(utf8ToAtascii("\xE9", &unmapped, &map), "\x01");
  EXPECT_EQ(unmapped, 0);
  // ASCII stays what it is even when the map names it.
  map.codes['A'] = 0x05;
  EXPECT_EQ(utf8ToAtascii("A", &unmapped, &map), "A");
}

struct ScreenCase {
  unsigned char in;
  unsigned char out;
};

TEST(ToScreenCodes, Cases) {
  // Bit 7 is carried over and the low seven bits move by range: 0x00 to 0x1F go up by 0x40, 0x20
  // to 0x5F down by 0x20, and 0x60 to 0x7F stay. So 0x9B, as 0x80 + 0x1B, becomes 0x80 + 0x5B =
  // 0xDB.
  const ScreenCase cases[] = {
      {0x41, 0x21}, {0x20, 0x00}, {0x1B, 0x5B}, {0xC1, 0xA1}, {0x61, 0x61}, {0x00, 0x40},
      {0x1F, 0x5F}, {0x5F, 0x3F}, {0x60, 0x60}, {0x7F, 0x7F}, {0x80, 0xC0}, {0xA0, 0x80},
      {0x9B, 0xDB}, {0xFF, 0xFF},
  };
  for (const ScreenCase& c : cases) {
    const std::string out = toScreenCodes(std::string(1, static_cast<char>(c.in)));
    ASSERT_EQ(out.size(), 1u);
    // char may be signed, so the cast is needed before comparing values from 0x80 up.
    EXPECT_EQ(static_cast<unsigned char>(out[0]), c.out) << std::hex << int(c.in);
  }
  EXPECT_EQ(toScreenCodes(""), "");
  EXPECT_EQ(toScreenCodes("HI"), std::string("\x28\x29"));
}

struct CharmapCase {
  const char* what;
  std::string text;
  const char* error;  // null: accepted
};

TEST(ReadCharmap, Cases) {
  const std::string e = "\xC3\xA9";  // é
  // The value is limited, not the count of digits: 22 digits that amount to 1 pass, while 256
  // fails. $9B and 155 are the same code and are refused alike. In 1a the decimal number ends
  // after the 1, and what is left counts as extra text.
  const CharmapCase cases[] = {
      {"empty file", "", nullptr},
      {"byte-order mark only", "\xEF\xBB\xBF", nullptr},
      {"blank and comment lines", "\n  \t\n; comment\n   ; indented comment\n", nullptr},
      {"decimal", e + " 12\n", nullptr},
      {"hexadecimal", e + " $1f", nullptr},
      {"hex upper case", e + "\t$FF", nullptr},
      {"comment after the code", e + " 12 ; accent", nullptr},
      {"CR LF line ends", e + " 1\r\n" + "\xC3\xA1 2\r\n", nullptr},
      {"leading blanks", "   " + e + " 0", nullptr},
      {"listed twice", e + " $01\n" + e + " 2", "line 2: the character is listed twice"},
      {"ASCII character",
       "A 65",
       "line 1: a map lists characters outside ASCII, each with its code (\xC3\xA1 $01); an "
       "ASCII character stays what it is"},
      {"too big", e + " 256", "line 1: the code is a byte, 0 to 255 or $00 to $FF"},
      {"too big in hex", e + " $100", "line 1: the code is a byte, 0 to 255 or $00 to $FF"},
      {"long number", e + " 0000000000000000000001", nullptr},
      {"end of line code", e + " $9B", "line 1: $9B ends a line and cannot be a letter"},
      {"end of line decimal", e + " 155", "line 1: $9B ends a line and cannot be a letter"},
      {"no code", e, "line 1: one character, a blank and its code"},
      {"no blank", e + "12", "line 1: one character, a blank and its code"},
      {"only blanks after", e + "  \r", "line 1: the code is a number, such as 23 or $17"},
      {"dollar alone", e + " $", "line 1: the code is a number, such as 23 or $17"},
      {"not a digit", e + " x", "line 1: the code is a number, such as 23 or $17"},
      {"hex digit without dollar", e + " 1a", "line 1: one character and its code on a line"},
      {"two codes", e + " 1 2", "line 1: one character and its code on a line"},
      {"error on a later line", "; map\n\n" + e + " 1\n\xC3\xA1 x", 
       "line 4: the code is a number, such as 23 or $17"},
  };
  for (const CharmapCase& c : cases) {
    std::map<std::uint32_t, std::uint8_t> codes;
    std::string error;
    const bool ok = readCharmap(c.text, codes, error);
    if (c.error) {
      EXPECT_FALSE(ok) << c.what;
      EXPECT_EQ(error, c.error) << c.what;
    } else {
      EXPECT_TRUE(ok) << c.what << ": " << error;
    }
  }
}

TEST(ReadCharmap, FillsTheCodesAndKeepsThoseBeforeAnError) {
  std::map<std::uint32_t, std::uint8_t> codes;
  std::string error;
  ASSERT_TRUE(readCharmap("\xEF\xBB\xBF\xC3\xA9 $01\n\xE2\x99\xA5 32 ; heart\n\xF0\x9F\x98\x80 $7e",
                          codes, error));
  const std::map<std::uint32_t, std::uint8_t> expected{
      {0xE9, 0x01}, {0x2665, 0x20}, {0x1F600, 0x7E}};
  EXPECT_EQ(codes, expected);

  codes.clear();
  EXPECT_FALSE(readCharmap("\xC3\xA9 1\n\xC3\xA1 2\n\xC3\xA9 3\n\xC3\xB3 4\n", codes, error));
  EXPECT_EQ(error, "line 3: the character is listed twice");
  const std::map<std::uint32_t, std::uint8_t> before{{0xE9, 1}, {0xE1, 2}};
  EXPECT_EQ(codes, before);
}

TEST(ReadCharmap, LoneBytesAreReadLeniently) {
  // A Windows-1252 é is the value $E9, the same character as U+00E9.
  std::map<std::uint32_t, std::uint8_t> codes;
  std::string error;
  ASSERT_TRUE(readCharmap("\xE9 5", codes, error)) << error;
  EXPECT_EQ(codes.at(0xE9), 5);
}

TEST(CharmapError, Format) { EXPECT_EQ(charmapError(7, "oops"), "line 7: oops"); }

}  // namespace
}  // namespace kvl
