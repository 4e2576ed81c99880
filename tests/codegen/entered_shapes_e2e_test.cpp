// DIM of a string of no characters and lines that hold only their number,
// compiled at every level in both dialects and run in the simulator: the
// screens the interpreters show.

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
