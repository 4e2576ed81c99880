// --int: INPUT into whole-number targets (the number is read as floating
// point and then made whole, error 11 when it does not fit) and into a
// REM @FLOAT variable, answered from a --sim-input file.

#include <gtest/gtest.h>

#include "codegen/program_cases.h"

namespace kvl::test {
namespace {

class IntModeInput : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(IntModeInput, StoresWholeNumbers) { expectScreens(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Programs, IntModeInput,
    ::testing::Values(
        ProgramCase{"INPUT into variables, elements and a floating variable",
                    "10 REM @FLOAT F\n20 DIM M(3):INPUT A,B:PRINT A*B:INPUT M(2),F\n"
                    "30 PRINT M(2);\" \";F\n40 INPUT A\n",
                    "?12,34\n408\n?-2.7,2.5\n-2 2.5\n?3000000000\n\nERROR-   11 AT LINE 40\n",
                    "prog.abas", {"--int"}, "12,34\n-2.7,2.5\n3000000000\n"}),
    [](const auto& info) { return caseName(info.param.name); });

}  // namespace
}  // namespace kvl::test
