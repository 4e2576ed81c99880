// The screens of the screen editor's cases as atari800 shows them: each
// program compiled and run on the machine until it sits in the runtime's
// end loop, its screen read from the memory the machine leaves.

#include <gtest/gtest.h>

#include "helpers/machine_memory.h"
#include "sim/screen_editor_cases.h"

namespace kvl::test {
namespace {

class ScreenEditorOnTheMachine : public ::testing::TestWithParam<EditorCase> {};

TEST_P(ScreenEditorOnTheMachine, ShowsTheScreenOfTheTable) {
  KVL_SKIP_WITHOUT_MACHINE();
  const EditorCase& c = GetParam();
  const MachineMemoryRun run = runOnMachineForMemory(c.source, c.file);
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(run.finished) << run.err;
  ASSERT_EQ(run.memory.size(), 65536u);
  EXPECT_EQ(screenOfMemory(run.memory), c.screen);
}

INSTANTIATE_TEST_SUITE_P(ControlCharacters, ScreenEditorOnTheMachine,
                         ::testing::ValuesIn(editorCases()), editorCaseName);
INSTANTIATE_TEST_SUITE_P(CursorOffTheScreen, ScreenEditorOnTheMachine,
                         ::testing::ValuesIn(cursorRangeCases()), editorCaseName);
INSTANTIATE_TEST_SUITE_P(FullScreenGraphics, ScreenEditorOnTheMachine,
                         ::testing::ValuesIn(fullScreenCases()), editorCaseName);

}  // namespace
}  // namespace kvl::test
