/*
 * Checks how an emulator is looked up, how its arguments and command line are built, and how it is
 * started as a detached program. The fixture moves each test into a fresh directory with ATARI800
 * unset, so that the option, the variable and the search can be set up one by one. Tests that
 * start something use a shell script, which reports its surroundings in a file that report() waits
 * for and reads back. The others ask emulatorLaunch for the finished launch and compare its fields
 * without starting a process.
 */
#include "sim/emulator.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "helpers/test_files.h"
#include "support/support_files.h"

namespace kvl::sim {
namespace {
namespace fs = std::filesystem;

using Words = std::vector<std::string>;

// The ATARI800 variable as the emulator lookup reads it.
void setVariable(const std::string& value) {
#ifdef _WIN32
  SetEnvironmentVariableA("ATARI800", value.c_str());
#else
  // The 1 replaces a value that is already set. An empty string leaves the variable set but empty,
  // which is a different case from clearVariable.
  setenv("ATARI800", value.c_str(), 1);
#endif
}
void clearVariable() {
#ifdef _WIN32
  SetEnvironmentVariableA("ATARI800", nullptr);
#else
  unsetenv("ATARI800");
#endif
}

// The fake emulator below is a shell script, which Windows does not start;
// there the Windows check starts a stand-in emulator instead.
#ifdef _WIN32
#define SKIP_WITHOUT_SHELL_SCRIPTS() GTEST_SKIP() << "the fake emulator is a shell script"
#else
#define SKIP_WITHOUT_SHELL_SCRIPTS() (void)0
#endif

// A fake emulator: it writes where it runs, its arguments, where its
// standard input and error lead and whether it leads a session of its own
// into argv.txt beside itself, then ends.
const char* const kFakeEmulator =
    "#!/bin/sh\n"
    "{\n"
    "  pwd\n"
    "  printf '%s\\n' \"$0\"\n"
    "  for a in \"$@\"; do printf '%s\\n' \"$a\"; done\n"
    "  readlink /proc/$$/fd/0\n"
    "  readlink /proc/$$/fd/2\n"
    "  sid=$(cut -d' ' -f6 /proc/$$/stat)\n"
    "  if [ \"$sid\" = \"$$\" ]; then echo session; else echo no-session; fi\n"
    "} > argv.tmp\n"
    "mv argv.tmp argv.txt\n";

class EmulatorTest : public ::testing::Test {
 protected:
  fs::path dir;
  // Taken when the fixture is constructed, before SetUp changes the directory.
  fs::path saved = fs::current_path();
  // Empty when the variable was not set at all, so TearDown can tell that from a variable set to
  // an empty string.
  std::optional<std::string> savedVariable;
  Options options;

  void SetUp() override {
    dir = test::makeTempDirectory("kvl-emu");
    fs::current_path(dir);
    // Read back after the change, because the system may report another spelling of the path, for
    // example with symbolic links resolved. The expected paths must match what pwd and the path
    // functions give.
    dir = fs::current_path();
    if (const char* v = std::getenv("ATARI800")) savedVariable = v;
    clearVariable();
  }
  void TearDown() override {
    if (savedVariable)
      setVariable(*savedVariable);
    else
      clearVariable();
    std::error_code ec;
    // The directory is left before it is removed, since some systems refuse to delete the current
    // directory. The error code keeps both calls from throwing during teardown.
    fs::current_path(saved, ec);
    fs::remove_all(dir, ec);
  }
  void write(const fs::path& path, const std::string& text, bool executable) const {
    fs::create_directories(path.parent_path());
    // The stream is a temporary and closes at the end of this statement. The text is then
    // complete, and the script is no longer open for writing when it is started.
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
  }
  fs::path fakeEmulator(const fs::path& relative = "emu/atari800") const {
    write(dir / relative, kFakeEmulator, true);
    return (dir / relative).lexically_normal();
  }
  // The lines the fake emulator wrote, waiting for it at most ten seconds.
  static Words report(const fs::path& emulator) {
    // The script writes to its working directory, so the report lies beside the emulator only if
    // the launch made that folder the working directory.
    const fs::path file = emulator.parent_path() / "argv.txt";
    // Waiting for the name is enough: the script fills argv.tmp first and renames it when it is
    // complete. If it never appears, the stream below fails to open and the result is empty.
    for (int i = 0; i < 1000 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(file);
    Words lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // A failed lookup gives an empty list, on which at(0) in the tests throws instead of reading out
  // of range.
  Words arguments(const fs::path& executable, const fs::path& boot, std::string& error) const {
    const std::optional<platform::ProgramLaunch> launch = emulatorLaunch(options, executable, boot, error);
    return launch ? launch->arguments : Words{};
  }
  // On failure the error text is returned in place of the command line, so a failed comparison
  // shows the reason.
  std::string commandLine(const fs::path& executable, const fs::path& boot) const {
    std::string error;
    const std::optional<platform::ProgramLaunch> launch = emulatorLaunch(options, executable, boot, error);
    return launch ? launch->commandLine : error;
  }
};

TEST_F(EmulatorTest, StartsTheFakeEmulatorWithTheExecutable) {
  SKIP_WITHOUT_SHELL_SCRIPTS();
  const fs::path emulator = fakeEmulator();
  options.emulator = emulator;
  std::string error;
  ASSERT_TRUE(startEmulator(options, "prog.xex", "", error)) << error;
  // In the script's order: working directory, its own path, the arguments, standard input,
  // standard error, session. The relative prog.xex must arrive as an absolute path, because the
  // emulator runs in another directory.
  EXPECT_EQ(report(emulator), (Words{(dir / "emu").string(), emulator.string(), "-run", (dir / "prog.xex").string(),
                                     "/dev/null", "/dev/null", "session"}));
}

TEST_F(EmulatorTest, RomBesideTheEmulatorAndABootImage) {
  SKIP_WITHOUT_SHELL_SCRIPTS();
  const fs::path emulator = fakeEmulator();
  write(dir / "emu" / "ATARIXL.ROM", "rom", false);
  options.emulator = emulator;
  options.verbose = true;
  std::string error;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(startEmulator(options, "prog.xex", "disks/boot.atr", error)) << error;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "started " + emulator.string() + "\n");
  // With a boot image the disk takes the place of the executable: there is no -run and prog.xex
  // does not appear.
  EXPECT_EQ(report(emulator),
            (Words{(dir / "emu").string(), emulator.string(), "-xl", "-xlxe_rom",
                   (dir / "emu" / "ATARIXL.ROM").string(), "-nobasic", (dir / "disks" / "boot.atr").string(),
                   "/dev/null", "/dev/null", "session"}));
}

TEST_F(EmulatorTest, WhereTheEmulatorIsFound) {
  const fs::path given = fakeEmulator("given/atari800");
  const fs::path variable = fakeEmulator("variable/atari800");
  // Uses the first file name the platform gives for the program, placed under the current
  // directory where the search can find it.
  const fs::path searched = fakeEmulator(platform::programFileNames("atari800/atari800").front());
  std::string error;
  // The option first, then the variable, then the search; an empty variable
  // counts as none.
  options.emulator = given;
  setVariable(variable.string());
  EXPECT_EQ(arguments("p.xex", "", error).at(0), given.string());
  options.emulator.clear();
  EXPECT_EQ(arguments("p.xex", "", error).at(0), variable.string());
  setVariable("");
  EXPECT_EQ(arguments("p.xex", "", error).at(0), searched.string());
  // A relative path is made absolute and tidied.
  options.emulator = "./given/../given/atari800";
  EXPECT_EQ(arguments("p.xex", "", error).at(0), given.string());
}

TEST_F(EmulatorTest, NotFound) {
  const std::string notFound = "atari800 not found (--emulator EXE, or the ATARI800 variable)";
  // A directory exists but is no program, so it must be reported in the same way as a missing
  // path.
  fs::create_directories(dir / "emu-dir");
  for (const fs::path& emulator : {dir / "emu-dir", dir / "missing"}) {
    options.emulator = emulator;
    std::string error;
    EXPECT_FALSE(startEmulator(options, "p.xex", "", error));
    EXPECT_EQ(error, notFound);
  }
  // With the option empty the variable is consulted, and a directory there gives the same message.
  options.emulator.clear();
  setVariable((dir / "emu-dir").string());
  std::string error;
  EXPECT_TRUE(arguments("p.xex", "", error).empty());
  EXPECT_EQ(error, notFound);
}

TEST_F(EmulatorTest, CannotStart) {
  SKIP_WITHOUT_SHELL_SCRIPTS();
  // Not executable, and executable but no program the system can start.
  write(dir / "plain" / "atari800", kFakeEmulator, false);
  // This one has the execute permission but neither a program header nor a #! line, so the failure
  // comes only when the system tries to run it.
  write(dir / "junk" / "atari800", std::string("\x01\x02\x03 not a program\n"), true);
  for (const fs::path& emulator : {dir / "plain" / "atari800", dir / "junk" / "atari800"}) {
    options.emulator = emulator;
    std::string error;
    EXPECT_FALSE(startEmulator(options, "p.xex", "", error));
    EXPECT_EQ(error, "cannot start " + emulator.string());
  }
}

TEST_F(EmulatorTest, CommandLineQuotesEveryPath) {
  // The same arguments as one line, as a system that passes a command line
  // gets them: paths quoted, option words bare.
  const fs::path emulator = fakeEmulator("Atari 800/atari800");
  options.emulator = emulator;
  const std::string e = "\"" + emulator.string() + "\"";
  EXPECT_EQ(commandLine("my prog.xex", ""), e + " -run \"" + (dir / "my prog.xex").string() + "\"");
  write(dir / "Atari 800" / "ATARIXL.ROM", "rom", false);
  EXPECT_EQ(commandLine("p.xex", "boot.atr"),
            e + " -xl -xlxe_rom \"" + (dir / "Atari 800" / "ATARIXL.ROM").string() + "\" -nobasic \"" +
                (dir / "boot.atr").string() + "\"");
  std::string error;
  // Program and working directory are plain paths; the quotes belong to the command line alone.
  const std::optional<platform::ProgramLaunch> launch = emulatorLaunch(options, "p.xex", "", error);
  ASSERT_TRUE(launch);
  EXPECT_EQ(launch->program, emulator);
  EXPECT_EQ(launch->workingDirectory, dir / "Atari 800");
}

TEST_F(EmulatorTest, StartFailures) {
  SKIP_WITHOUT_SHELL_SCRIPTS();
  const fs::path emulator = fakeEmulator();
  // Calls the platform layer directly, past the checks of emulatorLaunch, so that each bad field
  // reaches startDetached itself.
  const auto launch = [&](const fs::path& program, const Words& arguments, const fs::path& directory) {
    return platform::startDetached({program, arguments, "\"" + program.string() + "\"", directory});
  };
  EXPECT_FALSE(launch(dir / "missing", {"missing"}, dir));
  // An empty list lacks even the program's own name, which is the first argument.
  EXPECT_FALSE(launch(emulator, {}, dir));
  EXPECT_FALSE(launch(emulator, {emulator.string()}, dir / "no-such-directory"));
  EXPECT_FALSE(fs::exists(dir / "emu" / "argv.txt"));
}

TEST(EmulatorPaths, QuotesAndAbsolutePaths) {
  EXPECT_EQ(quotePath("C:/Atari 800/atari800.exe"), "\"C:/Atari 800/atari800.exe\"");
  EXPECT_EQ(quotePath(""), "\"\"");
  // The ".." is folded in the text of the path, so neither folder has to exist. The expected value
  // goes through fs::absolute because a system with drive letters adds one.
  EXPECT_EQ(shortPathForEmulator("/a/b/../c.xex"), fs::absolute("/a/c.xex").lexically_normal());
  EXPECT_EQ(shortPathForEmulator("x.xex"), fs::current_path() / "x.xex");
  // No such file, so no short form either.
  EXPECT_EQ(shortPathForEmulator("/tmp/\xc3\xa9t\xc3\xa9.xex"),
            fs::absolute("/tmp/\xc3\xa9t\xc3\xa9.xex").lexically_normal());
}

}  // namespace
}  // namespace kvl::sim
