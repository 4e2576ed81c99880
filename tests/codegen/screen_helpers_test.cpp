// The screen helpers every end-to-end test compares with: the margin of two
// blanks taken off and the trailing blanks cut.

#include <gtest/gtest.h>

#include <string>

#include "helpers/basic_run.h"

namespace kvl::test {
namespace {

TEST(WithoutMargin, TakesTheTwoBlanksOffEveryLine) {
  EXPECT_EQ(withoutMargin("  HELLO\n  42\n"), "HELLO\n42\n");
  EXPECT_EQ(withoutMargin("  A\n X\nB\n   C\n"), "A\n X\nB\n C\n");
  EXPECT_EQ(withoutMargin("\n  A\n"), "\nA\n");
  EXPECT_EQ(withoutMargin(""), "");
}

// A screen whose last line has no line feed (a copy of the helper once
// looked for the next line feed past it and started over at the front,
// for ever): the last line ends like the others.
TEST(WithoutMargin, EndsTheLastLineThatHasNoLineFeed) {
  EXPECT_EQ(withoutMargin("  HELLO"), "HELLO\n");
  EXPECT_EQ(withoutMargin("  A\n  B"), "A\nB\n");
  EXPECT_EQ(withoutMargin("X"), "X\n");
}

TEST(TrimScreen, CutsTrailingBlanksAndEmptyRows) {
  EXPECT_EQ(trimScreen("  READY  \n  \n\n"), "  READY\n");
  EXPECT_EQ(trimScreen("A \r\nB"), "A\nB\n");
  EXPECT_EQ(trimScreen(""), "");
}

}  // namespace
}  // namespace kvl::test
