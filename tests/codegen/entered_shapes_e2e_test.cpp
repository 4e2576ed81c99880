// DIM of a string of no characters, lines that hold only their number, PUT
// after a fill, TRAP to a line that does not exist and lines the
// interpreter refuses as they are entered, compiled at every level in both
// dialects and run in the simulator: the screens the interpreters show.

#include <gtest/gtest.h>

#include "codegen/entered_shape_cases.h"

namespace kvl::test {
namespace {

class EnteredShapes : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(EnteredShapes, ShowWhatTheInterpretersShow) { expectScreenAtEveryLevel(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Programs, EnteredShapes, ::testing::ValuesIn(enteredShapeCases()),
                         screenCaseName);

}  // namespace
}  // namespace kvl::test
