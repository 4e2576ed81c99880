// The korvale program from the outside: exit statuses and the texts of main,
// plus the input's extension and the default output name.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "driver/command_line.h"
#include "driver/entry.h"
#include "helpers/run_program.h"
#include "helpers/test_files.h"

namespace kvl {
namespace {
namespace fs = std::filesystem;

TEST(Entry, InputExtension) {
  struct Case {
    const char* input;
    const char* extension;
  };
  const Case cases[] = {
      {"prog.bas", ".bas"},           {"prog.ASM", ".asm"},
      {"src/prog.A65", ".a65"},       {"game.xex", ".xex"},
      {"games.atr:SNAKE.BAS", ".atr"}, {"dir/GAMES.ATR:SUB/X.ASM", ".atr"},
      {"d.v2/prog", ""},              {".asm", ""},
      {"dir/.asm", ""},               {"prog.", "."},
      {"x:y.asm", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(inputExtension(c.input), c.extension) << c.input;
}

TEST(Entry, DefaultOutputPath) {
  struct Case {
    const char* input;
    const char* output;
  };
  const Case cases[] = {
      {"prog.bas", "prog.xex"},
      {"prog.BAS", "prog.xex"},
      {"src/prog.bas", "src/prog.xex"},
      {"d.v2/prog", "d.v2/prog.xex"},
      {".hidden", ".hidden.xex"},
      {"C:\\games\\disk.atr:SNAKE.BAS", "SNAKE.xex"},
      {"disks/games.atr:D1:SNAKE.BAS", "SNAKE.xex"},
      {"disks/games.atr:GAMES>SNAKE.BAS", "SNAKE.xex"},
      {"disks/games.atr:GAMES/SNAKE.BAS", "SNAKE.xex"},
      {"C:prog.bas", "C:prog.xex"},
  };
  for (const Case& c : cases) EXPECT_EQ(defaultOutputPath(c.input).string(), c.output) << c.input;
}

// Runs the korvale program in a fresh folder and keeps what it wrote.
class Program : public ::testing::Test {
 protected:
  int run(const std::vector<std::string>& args, const fs::path& stdoutTo = {}) {
    const test::RunResult result = test::runKorvale(args, dir_, stdoutTo);
    out_ = result.out;
    err_ = result.err;
    return result.status;
  }
  void write(const std::string& name, const std::string& content) { dir_.write(name, content); }
  const test::TempDir dir_{"kvl-entry"};
  std::string out_;
  std::string err_;
};

const std::string kTry = "Try 'Korvale --help'.\n";

// How long a stand-in emulator may take to note its start, however busy the
// machine: the wait for a start that must come, and the whole wait that
// proves that none came.
constexpr std::chrono::milliseconds kStartWait{5000};

// Whether the file is there within kStartWait.
bool appearsInTime(const fs::path& path) {
  const auto deadline = std::chrono::steady_clock::now() + kStartWait;
  while (!fs::exists(path)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST_F(Program, HelpAndVersion) {
  EXPECT_EQ(run({"--help"}), 0);
  EXPECT_EQ(out_, bannerText() + usageText());
  EXPECT_EQ(err_, "");
  // --help wins over a missing input and over other work.
  EXPECT_EQ(run({"-h", "missing.bas", "--dir", "x.atr"}), 0);
  EXPECT_EQ(out_, bannerText() + usageText());

  EXPECT_EQ(run({"--version", "--dir", "x.atr"}), 0);
  EXPECT_EQ(out_, bannerText());
  EXPECT_EQ(err_, "");
}

TEST_F(Program, CommandLineErrorsEndWithStatus2) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{}, "no input file"},
      {{"-v"}, "no input file"},
      {{"-O3", "prog.bas"}, "unknown option -O3"},
      {{"a.bas", "b.bas"}, "more than one input file (a.bas, b.bas)"},
      {{"prog.bas", "--origin"}, "option --origin needs a value"},
      {{"--origin", "$0600", "prog.bas"}, "--origin has to be between $0700 and $C000"},
      {{"--help", "--bogus"}, "unknown option --bogus"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.args), 2) << c.message;
    EXPECT_EQ(err_, "Korvale: error KVL200: " + c.message + "\n" + kTry);
    EXPECT_EQ(out_, "");
  }
}

TEST_F(Program, ResponseFiles) {
  write("opts.rsp", "\xEF\xBB\xBF# options\r\n--version\r\n");
  EXPECT_EQ(run({"@opts.rsp"}), 0);
  EXPECT_EQ(out_, bannerText());

  // A word in the file that fails is reported like one on the command line.
  write("bad.rsp", "\"--no such\"\n");
  EXPECT_EQ(run({"@bad.rsp"}), 2);
  EXPECT_EQ(err_, "Korvale: error KVL200: unknown option --no such\n" + kTry);

  // A file that cannot be read: the one line, no "Try" line.
  EXPECT_EQ(run({"--help", "@missing.rsp"}), 2);
  EXPECT_EQ(err_, "Korvale: error KVL200: cannot read response file 'missing.rsp'\n");
  EXPECT_EQ(out_, "");

  // A quote left open: the file and the line, no "Try" line.
  write("open.rsp", "--version\n\"--list x\n");
  EXPECT_EQ(run({"@open.rsp"}), 2);
  EXPECT_EQ(err_, "Korvale: error KVL200: response file 'open.rsp', line 2: the double quote has "
                  "no closing quote\n");
  EXPECT_EQ(out_, "");

  // Words in a response file are not expanded again.
  write("outer.rsp", "@inner.rsp");
  EXPECT_EQ(run({"@outer.rsp", "@outer.rsp"}), 2);
  EXPECT_EQ(err_,
            "Korvale: error KVL200: more than one input file (@inner.rsp, @inner.rsp)\n" + kTry);
}

TEST_F(Program, WorkThatIsNotThereFailsWithStatus1) {
  // Nothing may end with status 0 unless it was done.
  EXPECT_EQ(run({"prog.bas"}), 1);
  EXPECT_NE(err_.find("error KVL"), std::string::npos) << err_;
  EXPECT_EQ(out_, "");

  EXPECT_EQ(run({"--dir", "disk.atr"}), 1);
  EXPECT_EQ(err_.rfind("Korvale: error KVL001: ", 0), 0u) << err_;

  write("game.xex", "\xFF\xFF");
  EXPECT_EQ(run({"game.xex", "--run", "--emulator", "./no-such-emulator"}), 1);
  EXPECT_EQ(err_.rfind("Korvale: error KVL001: ", 0), 0u) << err_;
}

TEST_F(Program, RunOfAnXexStartsTheEmulatorWithoutCompiling) {
  if (!test::shellScriptsRun()) GTEST_SKIP() << test::kNoShellScripts;
  // A stand-in emulator that notes the arguments it was started with.
  write("game.xex", "\xFF\xFF");
  fs::create_directories(dir_ / "emu");
  write("emu/fake", "#!/bin/sh\necho \"$@\" > started.tmp && mv started.tmp started.txt\n");
  fs::permissions(dir_ / "emu" / "fake", fs::perms::owner_all);
  EXPECT_EQ(run({"game.xex", "--run", "--emulator", "emu/fake"}), 0);
  EXPECT_EQ(err_, "");
  EXPECT_EQ(out_, "");
  const fs::path started = dir_ / "emu" / "started.txt";
  ASSERT_TRUE(appearsInTime(started));
  EXPECT_EQ(test::readFile(started), "-run " + fs::absolute(dir_ / "game.xex").lexically_normal().string() + "\n");
}

// An executable given as the input that cannot be read is refused before
// anything starts: the emulator, which is not waited for, would fail where
// nobody sees it.
TEST_F(Program, RunOfAnXexThatCannotBeReadStartsNoEmulator) {
  if (!test::shellScriptsRun()) GTEST_SKIP() << test::kNoShellScripts;
  fs::create_directories(dir_ / "emu");
  write("emu/fake", "#!/bin/sh\necho \"$@\" > started.tmp && mv started.tmp started.txt\n");
  fs::permissions(dir_ / "emu" / "fake", fs::perms::owner_all);
  fs::create_directories(dir_ / "folder.xex");
  struct Case {
    const char* input;
    const char* message;
  };
  const Case cases[] = {
      {"nosuch.xex", "cannot open file 'nosuch.xex'"},
      {"folder.xex", "'folder.xex' is a directory, not a file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run({c.input, "--run", "--emulator", "emu/fake"}), 1) << c.input;
    EXPECT_EQ(err_, std::string("Korvale: error KVL001: ") + c.message + "\n");
    EXPECT_EQ(out_, "");
  }
  // A start would be noted within the time a start that must come is given.
  EXPECT_FALSE(appearsInTime(dir_ / "emu" / "started.txt"));
}

TEST_F(Program, RunOfAnUnreadableXexWithAtr) {
  EXPECT_EQ(run({"--run", "--atr", "disk.atr", "game.xex"}), 1);
  EXPECT_EQ(err_, "Korvale: error KVL001: cannot open file 'game.xex'\n");
}

TEST_F(Program, LostStandardOutputIsAFailure) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  EXPECT_EQ(run({"--help"}, "/dev/full"), 1);
  EXPECT_EQ(err_, "Korvale: error KVL001: cannot write to standard output\n");
}

}  // namespace
}  // namespace kvl
