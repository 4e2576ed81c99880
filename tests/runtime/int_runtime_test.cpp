// The whole-number runtime text of --int: its form (the assembler and the
// listings read it as plain lines) and that it is one text for every
// program.

#include <gtest/gtest.h>

#include <string>

#include "runtime/int_runtime.h"

namespace kvl {
namespace {

TEST(IntRuntimeText, IsPlainLinesBeginningWithItsPlaces) {
  const std::string text = buildIntRuntime();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find('\t'), std::string::npos);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(text.rfind(
                "; ---- Whole numbers, 32 bits, error 11 on overflow\n"
                "rt_i_t   = $E6                  ; scratch, eight bytes (FR2 and on)\n"
                "rt_i_ep  = $F5                  ; where an element of an array is\n"
                "rt_i_n   = $F7\n"
                "rt_i_sg  = $F8                  ; a sign, in bit 7\n",
                0),
            0u);
  EXPECT_EQ(buildIntRuntime(), text);
}

TEST(IntRuntimeText, HasNoEmptyLinesAndIndentsInstructionsByEightBlanks) {
  const std::string text = buildIntRuntime();
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    // Every line is a label, an equate, a comment or an instruction.
    ASSERT_FALSE(line.empty()) << "an empty line before " << text.substr(start, 40);
    if (line[0] != ' ') continue;
    EXPECT_EQ(line.rfind("        ", 0), 0u) << line;
    EXPECT_NE(line[8], ' ') << line;
  }
}

}  // namespace
}  // namespace kvl
