// The screens of the screen editor's cases as atari800 shows them: each
// program compiled and run on the machine until it sits in the runtime's
// end loop, its screen read from the memory the machine leaves.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "helpers/basic_run.h"
#include "helpers/label_file.h"
#include "helpers/run_program.h"
#include "helpers/test_files.h"
#include "sim/screen.h"
#include "sim/screen_editor_cases.h"
#include "support/text.h"

namespace kvl::test {
namespace {

const std::filesystem::path kRunXex =
    std::filesystem::path(KVL_SHARED_DIR) / "tools" / "atari800" / "run_xex.sh";

// The GRAPHICS 0 screen at SAVMSC in a 64 KB memory dump as text, trailing
// blanks and empty rows cut. The OS's cursor (the character at OLDADR
// shown inverse) is taken off first: the simulator draws none.
std::string screenOfDump(std::vector<uint8_t> memory) {
  const auto word = [&](unsigned at) { return memory[at] | memory[at + 1] << 8; };
  const unsigned cursor = word(0x5E);
  const uint8_t under = memory[0x5D];
  if (memory[cursor] == (under ^ 0x80)) memory[cursor] = under;
  const unsigned screen = word(0x58);
  std::string text;
  for (unsigned row = 0; row < 24; ++row) {
    for (unsigned column = 0; column < 40; ++column)
      text += static_cast<char>(kvl::sim::internalToAtascii(memory[(screen + row * 40 + column) & 0xFFFF]));
    text += '\n';
  }
  return trimScreen(text);
}

class ScreenEditorOnTheMachine : public ::testing::TestWithParam<EditorCase> {};

TEST_P(ScreenEditorOnTheMachine, ShowsTheScreenOfTheTable) {
  if (!shellScriptsRun()) GTEST_SKIP() << kNoShellScripts;
  if (!std::filesystem::exists(kRunXex)) GTEST_SKIP() << kRunXex << " is absent";
  const EditorCase& c = GetParam();
  TempDir dir("kvl-editor");
  const std::filesystem::path program = dir.write(c.file, c.source);
  const RunResult compiled =
      runKorvale({program.string(), "-o", (dir / "prog.xex").string(), "--lab", (dir / "prog.lab").string()});
  ASSERT_EQ(compiled.status, 0) << compiled.err;
  const std::optional<uint32_t> end = labelInLabFile(readFile(dir / "prog.lab"), "rt_end_loop");
  ASSERT_TRUE(end);
  const RunResult real = runProgram({kRunXex.string(), (dir / "prog.xex").string(), "1200", "-until-pc",
                                     formatAddress(*end), "-mem", (dir / "memory").string()},
                                    dir.path());
  ASSERT_EQ(real.status, 0) << real.err;
  const std::vector<uint8_t> memory = readBytes(dir / "memory");
  ASSERT_EQ(memory.size(), 65536u);
  EXPECT_EQ(screenOfDump(memory), c.screen);
}

INSTANTIATE_TEST_SUITE_P(ControlCharacters, ScreenEditorOnTheMachine,
                         ::testing::ValuesIn(editorCases()), editorCaseName);
INSTANTIATE_TEST_SUITE_P(CursorOffTheScreen, ScreenEditorOnTheMachine,
                         ::testing::ValuesIn(cursorRangeCases()), editorCaseName);
INSTANTIATE_TEST_SUITE_P(FullScreenGraphics, ScreenEditorOnTheMachine,
                         ::testing::ValuesIn(fullScreenCases()), editorCaseName);

}  // namespace
}  // namespace kvl::test
