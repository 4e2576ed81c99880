// The hexadecimal writer every message, listing and report uses, and the
// line reader of every text that is read a line at a time.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/text.h"

namespace kvl {
namespace {

// The digit count is a minimum: 5 with two digits is padded to $05, while 0xBEEF with two keeps
// all four. Zero still gives one digit when none are asked for.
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
  // The higher bits are dropped, 0x1FFFF & 0xFFFF being 0xFFFF, where formatHex would widen to
  // five digits.
  EXPECT_EQ(formatAddress(0x1FFFF), "$FFFF");
}

// Copies each line into a string, so the result does not depend on the text staying alive.
std::vector<std::string> linesOf(std::string_view text, LineEnds ends) {
  std::vector<std::string> lines;
  LineReader reader(text, ends);
  for (std::string_view line; reader.next(line);) lines.emplace_back(line);
  return lines;
}

using Lines = std::vector<std::string>;

TEST(LineReader, EachKindOfLineEnd) {
  struct Case {
    const char* name;
    std::string text;
    LineEnds ends;
    Lines lines;
  };
  // An end closes a line rather than separating two, so "A\nB\n" gives two lines and no empty
  // third. Under Any, "\n\r" is two ends with an empty line between them, unlike "\r\n". Literals
  // are split after \x9B because a following B would be read as another hex digit, and the text
  // with a NUL passes its length because the constructor would otherwise stop there.
  const Case cases[] = {
      {"nothing", "", LineEnds::Lf, {}},
      {"LF", "A\nB\n", LineEnds::Lf, {"A", "B"}},
      {"LF, a last line without an end", "A\nB", LineEnds::Lf, {"A", "B"}},
      {"LF, empty lines", "\n\nA\n\n", LineEnds::Lf, {"", "", "A", ""}},
      {"LF keeps a CR in the line", "A\r\nB\rC", LineEnds::Lf, {"A\r", "B\rC"}},
      {"$9B", "A\x9B\x9B" "B\r\nC", LineEnds::Atascii, {"A", "", "B\r\nC"}},
      {"CR LF", "A\r\nB\rC\nD\r\n", LineEnds::CrLf, {"A", "B\rC\nD"}},
      {"CR LF, a CR at the very end", "A\r\nB\r", LineEnds::CrLf, {"A", "B\r"}},
      {"any: CR LF is one end", "A\r\nB\rC\nD\n\rE", LineEnds::Any,
       {"A", "B", "C", "D", "", "E"}},
      {"any keeps $9B in the line", "A\x9B" "B\r", LineEnds::Any, {"A\x9B" "B"}},
      {"any or $9B", "A\x9B" "B\r\nC\rD\n", LineEnds::AnyOrAtascii, {"A", "B", "C", "D"}},
      {"a NUL is a character", std::string("A\0B\n", 4), LineEnds::Lf, {std::string("A\0B", 3)}},
  };
  for (const Case& c : cases) EXPECT_EQ(linesOf(c.text, c.ends), c.lines) << c.name;
}

TEST(LineReader, TheLinesLieInTheText) {
  const std::string text = "ONE\nTWO";
  LineReader reader(text, LineEnds::Lf);
  std::string_view line;
  ASSERT_TRUE(reader.next(line));
  EXPECT_EQ(line.data(), text.data());
  ASSERT_TRUE(reader.next(line));
  // Offset 4 is the three letters of ONE plus the line feed. Equal pointers show that the views
  // refer to the caller's text, which must therefore outlive them.
  EXPECT_EQ(line.data(), text.data() + 4);
  EXPECT_FALSE(reader.next(line));
  EXPECT_EQ(line, "TWO");  // left alone after the last
}

}  // namespace
}  // namespace kvl
