// The screen editor of the simulator, end to end: programs compiled and run
// with --sim --sim-screen leave the screens the machine leaves.

#include <gtest/gtest.h>

#include <string>

#include "helpers/basic_run.h"
#include "sim/screen_editor_cases.h"

namespace kvl::test {
namespace {

class ScreenEditorProgram : public ::testing::TestWithParam<EditorCase> {};

TEST_P(ScreenEditorProgram, LeavesTheMachinesScreen) {
  if (sharedRom().empty()) GTEST_SKIP() << kNoRomMessage;
  const EditorCase& c = GetParam();
  const BasicRun run = runBasic(c.source, c.file);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.screen, c.screen);
}

INSTANTIATE_TEST_SUITE_P(ControlCharacters, ScreenEditorProgram, ::testing::ValuesIn(editorCases()),
                         editorCaseName);
INSTANTIATE_TEST_SUITE_P(CursorOffTheScreen, ScreenEditorProgram,
                         ::testing::ValuesIn(cursorRangeCases()), editorCaseName);
INSTANTIATE_TEST_SUITE_P(FullScreenGraphics, ScreenEditorProgram,
                         ::testing::ValuesIn(fullScreenCases()), editorCaseName);

}  // namespace
}  // namespace kvl::test
