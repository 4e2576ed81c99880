// Compiled programs in a real emulator (atari800 under ../shared/tools): the
// executable the simulator runs must run the same on the machine it stands
// for, loaded by the OS loader with BASIC switched off.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "helpers/basic_run.h"
#include "helpers/run_program.h"
#include "helpers/test_files.h"

namespace kvl::test {
namespace {

const std::filesystem::path kRunXex =
    std::filesystem::path(KVL_SHARED_DIR) / "tools" / "atari800" / "run_xex.sh";

struct Case {
  const char* name;
  const char* source;
  const char* until;  // text on the screen once the program is done
};

TEST(Emulator, CompiledProgramsShowTheSimulatorsScreen) {
  if (!std::filesystem::exists(kRunXex)) GTEST_SKIP() << kRunXex << " is absent";
  if (sharedRom().empty()) GTEST_SKIP() << kNoRomMessage;
  const std::vector<Case> cases = {
      {"texts and numbers", "10 PRINT \"A\";1,2.5\n20 PRINT \"END\"\n", "END"},
      {"GOSUB and STOP", "10 GOSUB 30\n20 STOP\n30 PRINT \"SUB\":RETURN\n", "STOPPED"},
      {"an error", "10 PRINT \"X\"\n20 RETURN\n", "ERROR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir("kvl-emu");
    const BasicRun simulated = runBasic(c.source, "prog.abas", {}, dir.path());
    ASSERT_EQ(simulated.status, 0) << simulated.err;
    const RunResult real = runProgram(
        {kRunXex.string(), (dir / "prog.xex").string(), "600", "-until", c.until}, dir.path());
    ASSERT_EQ(real.status, 0) << real.err;
    EXPECT_EQ(trimScreen(real.out), simulated.screen);
  }
}

}  // namespace
}  // namespace kvl::test
