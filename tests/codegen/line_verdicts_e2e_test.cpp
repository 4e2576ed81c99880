// Lines the interpreter refuses as they are entered: --quirks keeps each as
// a line that stops with error 17 where it runs, whatever else it holds.

#include <gtest/gtest.h>

#include "codegen/line_verdict.h"

namespace kvl::test {
namespace {

using enum VerdictDialect;
using enum Interpreter;

const LineVerdict kRefusedLines[] = {
    {"a character after a value", "10 PRINT \"A\"\n20 PRINT 1?\n30 PRINT \"B\"\n", AtariBasic,
     ErrorLine, {"--quirks"}, "A\n\nERROR-   17 AT LINE 20\n",
     {"the interpreter keeps the line and stops with error 17 there"}},
    {"a character after a value", "10 PRINT \"A\"\n20 PRINT 1?\n30 PRINT \"B\"\n", TurboBasic,
     ErrorLine, {"--quirks"}, "A\n\nERROR-   17 GARBAGE  AT LINE 20\n",
     {"the interpreter keeps the line and stops with error 17 there"}},
    {"a character after a value, without --quirks", "10 PRINT 1?\n", TurboBasic, ErrorLine, {},
     nullptr, {"--quirks compiles this program as the interpreter runs it"}},
};

class RefusedLines : public ::testing::TestWithParam<LineVerdict> {};

TEST_P(RefusedLines, AreKeptAsTheInterpreterKeepsThem) {
  expectVerdictAtLevels(GetParam(), {"-O0", "-O2"});
}

INSTANTIATE_TEST_SUITE_P(Lines, RefusedLines, ::testing::ValuesIn(kRefusedLines), lineVerdictName);

}  // namespace
}  // namespace kvl::test
