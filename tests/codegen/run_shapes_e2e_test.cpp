// PRINT #n; alone, TRAP to lines that are not there or are no lines, line
// numbers past 32767 while the program runs, PUT and PRINT through the
// handlers of K:, E:, S:, files and closed channels, and in Turbo-BASIC XL
// BLOAD and BRUN, the loops closed with a GOSUB above them, IF, ELSE and
// ENDIF matched by the text's order and, with --quirks, what the
// interpreter only fails on when it gets there, compiled at every level in
// both dialects and run in the simulator: the screens the interpreters
// show.

#include <gtest/gtest.h>

#include "codegen/run_shape_cases.h"

namespace kvl::test {
namespace {

class RunShapes : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(RunShapes, ShowWhatTheInterpretersShow) { expectScreenAtEveryLevel(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Programs, RunShapes, ::testing::ValuesIn(runShapeCases()),
                         screenCaseName);

}  // namespace
}  // namespace kvl::test
