// Drawing on the GRAPHICS 0 screen through S:, end to end: each program
// compiled at -O0 and -O2 in both dialects and run in the simulator with
// --sim --sim-screen, and on the machine (atari800) until it sits in the
// runtime's end loop; both must leave the screen the interpreters leave.

#include <gtest/gtest.h>

#include "helpers/basic_run.h"
#include "helpers/machine_memory.h"
#include "sim/text_screen_cases.h"

namespace kvl::test {
namespace {

class TextScreenDrawing : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(TextScreenDrawing, LeavesTheInterpretersScreenInTheSimulator) {
  expectScreenAtLevels(GetParam(), {"-O0", "-O2"});
}

TEST_P(TextScreenDrawing, LeavesTheInterpretersScreenOnTheMachine) {
  KVL_SKIP_WITHOUT_MACHINE();
  const ScreenCase& c = GetParam();
  for (const char* level : {"-O0", "-O2"}) {
    SCOPED_TRACE(level);
    const MachineMemoryRun run = runOnMachineForMemory(c.source, c.file, {level});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(run.finished) << run.err;
    EXPECT_EQ(withoutMargin(screenOfMemory(run.memory)), c.screen);
  }
}

INSTANTIATE_TEST_SUITE_P(Graphics0, TextScreenDrawing,
                         ::testing::ValuesIn(textScreenDrawingCases()), screenCaseName);

}  // namespace
}  // namespace kvl::test
