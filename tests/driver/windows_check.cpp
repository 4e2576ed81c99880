// The Windows check: the cross-built korvale.exe run under wine beside the
// Linux program. It compiles the examples and the oracle programs to the
// same bytes and screens as the Linux build, reads and writes files whose
// names hold letters outside ASCII, reads a response file with CR LF line
// ends, writes its standard streams byte for byte, and starts the emulator
// for --run with the command line Windows programs expect (a stand-in
// emulator, built with the Windows program, writes down how it was started).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "helpers/basic_run.h"
#include "helpers/disk_images.h"
#include "helpers/run_program.h"
#include "helpers/test_files.h"

namespace kvl::test {
namespace {
namespace fs = std::filesystem;

using Words = std::vector<std::string>;

const fs::path kWindowsBuild = KVL_WINDOWS_BUILD;
const fs::path kWindowsKorvale = kWindowsBuild / "korvale.exe";
const fs::path kStandIn = kWindowsBuild / "tests" / "driver" / "stand-in-emulator.exe";
const fs::path kWithoutManifest = kWindowsBuild / "tests" / "driver" / "korvale-without-manifest.exe";

// wine with a prefix of its own in the build folder, without a display, its
// own messages silenced and no offer to install Mono or Gecko.
class WineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("WINEPREFIX", KVL_WINEPREFIX, 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
  }
};
const auto* const kWine = ::testing::AddGlobalTestEnvironment(new WineEnvironment);

RunResult runLinux(const Words& words, const fs::path& dir) { return runKorvale(words, dir); }

// Under load wine now and then loses what a program writes just before it
// ends (seen about once in a hundred runs of a program that writes one line
// to standard error and returns 1). korvale.exe never fails without saying
// why, so a failed run with nothing on standard error is run again.
constexpr int kWineAttempts = 3;

bool wineLostTheStreams(const RunResult& run) { return run.status > 0 && run.err.empty(); }

RunResult runWindows(const fs::path& program, const Words& words, const fs::path& dir) {
  Words args{KVL_WINE, program.string()};
  args.insert(args.end(), words.begin(), words.end());
  RunResult run = runProgram(args, dir);
  for (int attempt = 1; attempt < kWineAttempts && wineLostTheStreams(run); ++attempt)
    run = runProgram(args, dir);
  return run;
}

RunResult runWindows(const Words& words, const fs::path& dir) { return runWindows(kWindowsKorvale, words, dir); }

// How a Windows program sees a path of this machine: on drive Z:, with
// backslashes.
std::string windowsPath(const fs::path& path) {
  std::string text = "Z:" + fs::absolute(path).lexically_normal().string();
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

// The files below a folder with their bytes, by their paths in it.
std::map<std::string, std::string> filesIn(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), dir).string()] = readFile(entry.path());
  return files;
}

// Runs the same words through both programs, each in a folder of its own
// that starts with the same files, and expects the same status, the same
// standard output and error and the same files afterwards.
void expectSameRun(const Words& words, const std::map<std::string, std::string>& files,
                   const fs::path& windowsProgram = kWindowsKorvale) {
  const TempDir dir("kvl-windows");
  const fs::path linux = dir / "linux";
  const fs::path windows = dir / "windows";
  const auto startWith = [&files](const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& [name, bytes] : files) writeFile(folder / fs::path(name), bytes);
  };
  startWith(linux);
  const RunResult onLinux = runLinux(words, linux);
  // A run that differs is made again from the same files, as wine may have
  // lost what the program wrote (see runWindows); a real difference stays.
  RunResult onWindows;
  for (int attempt = 0; attempt < kWineAttempts; ++attempt) {
    startWith(windows);
    onWindows = runWindows(windowsProgram, words, windows);
    if (onWindows.status == onLinux.status && onWindows.out == onLinux.out &&
        onWindows.err == onLinux.err)
      break;
  }
  EXPECT_EQ(onWindows.status, onLinux.status);
  EXPECT_EQ(onWindows.out, onLinux.out);
  EXPECT_EQ(onWindows.err, onLinux.err);
  const auto linuxFiles = filesIn(linux);
  const auto windowsFiles = filesIn(windows);
  EXPECT_EQ(windowsFiles.size(), linuxFiles.size());
  for (const auto& [name, bytes] : linuxFiles) {
    const auto found = windowsFiles.find(name);
    if (found == windowsFiles.end()) {
      ADD_FAILURE() << "korvale.exe wrote no " << name;
    } else {
      EXPECT_TRUE(found->second == bytes) << name << " differs";
    }
  }
}

TEST(WindowsCheck, ProgramsAreThere) {
  ASSERT_TRUE(fs::is_regular_file(kWindowsKorvale)) << kWindowsKorvale;
  ASSERT_TRUE(fs::is_regular_file(kStandIn)) << kStandIn;
  ASSERT_TRUE(fs::is_regular_file(kWithoutManifest)) << kWithoutManifest;
  const RunResult version = runWindows({"--version"}, fs::current_path());
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_EQ(version.out, runLinux({"--version"}, fs::current_path()).out);
}

// --- The same executables and screens as on Linux ---

struct Program {
  std::string name;     // the test's name
  fs::path source;
  fs::path input;       // what --sim-input types, or nothing
};

std::vector<Program> programsToCompare() {
  std::vector<Program> programs;
  for (const char* name : {"hello.bas", "hello.asm"}) {
    const fs::path source = fs::path(KVL_SOURCE_DIR) / "examples" / name;
    programs.push_back({"examples_" + source.stem().string() + "_" + source.extension().string().substr(1), source, {}});
  }
  const fs::path oracle = sharedOracle();
  std::error_code ec;
  std::vector<fs::path> sources;
  for (const auto& entry : fs::directory_iterator(oracle, ec))
    if (entry.path().extension() == ".abas" || entry.path().extension() == ".tbas") sources.push_back(entry.path());
  std::sort(sources.begin(), sources.end());
  for (const fs::path& source : sources) {
    fs::path input = source;
    input.replace_extension(".input");
    programs.push_back({"oracle_" + source.stem().string(), source, fs::exists(input) ? input : fs::path()});
  }
  return programs;
}

void PrintTo(const Program& program, std::ostream* out) { *out << program.source; }

class SameAsLinux : public ::testing::TestWithParam<Program> {};

TEST_P(SameAsLinux, AtO0AndO2) {
  const Program& program = GetParam();
  std::map<std::string, std::string> files{{program.source.filename().string(), readFile(program.source)}};
  Words common{program.source.filename().string(), "-o", "out.xex", "--sim", "--sim-screen"};
  if (!program.input.empty()) {
    files["keys.txt"] = readFile(program.input);
    common.insert(common.end(), {"--sim-input", "keys.txt"});
  }
  // The ROM under its Linux path: wine's current drive Z: is this machine.
  if (const fs::path rom = sharedRom(); !rom.empty()) common.insert(common.end(), {"--rom", rom.string()});
  for (const char* level : {"-O0", "-O2"}) {
    SCOPED_TRACE(level);
    Words words = common;
    words.push_back(level);
    expectSameRun(words, files);
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, SameAsLinux, ::testing::ValuesIn(programsToCompare()),
                         [](const ::testing::TestParamInfo<Program>& info) { return info.param.name; });

TEST(WindowsCheck, OracleProgramsAreThere) {
  if (!fs::is_directory(sharedOracle()))
    KVL_SKIP_WITHOUT_SHARED(kNoOracleMessage << ": only the examples are compared");
  EXPECT_GT(programsToCompare().size(), 2u);
}

// --- Names outside ASCII, response files, standard streams ---

// Also without the manifest, as on a Windows that ignores its UTF-8 code
// page: the arguments then come from the wide command line alone.
class NamesOutsideAscii : public ::testing::TestWithParam<fs::path> {};

TEST_P(NamesOutsideAscii, AreReadAndWritten) {
  const fs::path& korvale = GetParam();
  const std::string program = "10 PRINT \"GRUESSE\"\n";
  // An output named on the command line, and the listing.
  expectSameRun({"Grüße aus Köln.bas", "-o", "Ausgabe ü.xex", "--list", "Liste ö.txt", "--sim"},
                {{"Grüße aus Köln.bas", program}}, korvale);
  // The default output beside the input, in a folder with such a name.
  expectSameRun({"Übungen/Grüße aus Köln.bas"}, {{"Übungen/Grüße aus Köln.bas", program}}, korvale);
  // A message naming the file; letters of no Western code page.
  expectSameRun({"Žluťoučký kůň.bas"}, {{"Žluťoučký kůň.bas", "10 PRINT \"A\n20 GOTO\n"}}, korvale);
  expectSameRun({"Žluťoučký kůň.bas", "-o", "Ελληνικά.xex"}, {{"Žluťoučký kůň.bas", program}}, korvale);
  // A response file with such a name, naming such files.
  expectSameRun({"@Antwort ö.txt"},
                {{"Antwort ö.txt", "\"Grüße aus Köln.bas\" -o \"Über.xex\"\n"}, {"Grüße aus Köln.bas", program}},
                korvale);
  // An INCLUDE file with such a name.
  expectSameRun({"prog.tbas", "--modern", "--no-line-numbers", "--sim"},
                {{"prog.tbas", "INCLUDE \"Bibliothek ä.tbas\"\nPRINT \"NACH\"\n"},
                 {"Bibliothek ä.tbas", "PRINT \"VOR\"\n"}}, korvale);
}

INSTANTIATE_TEST_SUITE_P(WindowsCheck, NamesOutsideAscii, ::testing::Values(kWindowsKorvale, kWithoutManifest),
                         [](const ::testing::TestParamInfo<fs::path>& info) {
                           return info.index == 0 ? std::string("WithManifest") : std::string("WithoutManifest");
                         });

TEST(WindowsCheck, ResponseFileWithCrLfLineEnds) {
  const std::map<std::string, std::string> program{{"my prog.bas", "10 PRINT \"CR LF\"\n"}};
  for (const char* end : {"\n", "\r\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
    std::map<std::string, std::string> files = program;
    const std::string e = end;
    files["options.txt"] = "# how to compile it" + e + "-O0" + e + "\"my prog.bas\"" + e + "-o" + e +
                           "\"out put.xex\"" + e + "--list" + e + "listing.txt" + e;
    expectSameRun({"@options.txt"}, files);
  }
}

TEST(WindowsCheck, StandardStreamsByteForByte) {
  // No LF becomes CR LF: the usage text, diagnostics and a program's output.
  expectSameRun({"--help"}, {});
  expectSameRun({"prog.bas", "--sim"}, {{"prog.bas", "10 PRINT \"ONE\"\n20 PRINT \"TWO\"\n30 GOTO 99\n"}});
  expectSameRun({"missing.bas"}, {});
  expectSameRun({"--no-such-option"}, {});
}

// --- Devices ---

// A path that a program's REM @COMPILE names with a device of Windows as any
// part is refused as on Linux, at its REM line, and korvale.exe opens no
// device for it: COM1.atr would be the serial port, NUL.atr a store thrown
// away.
TEST(WindowsCheck, NoDeviceThroughThePathsAProgramNames) {
  // With a template at hand, so that the store would reach the device.
  const std::string store = " --dos t.atr";
  const std::string lines[] = {
      "0 REM @COMPILE --atr \"COM1.atr\"" + store,  "0 REM @COMPILE --atr NUL.atr" + store,
      "0 REM @COMPILE --atr aux" + store,           "0 REM @COMPILE --atr Prn.atr" + store,
      "0 REM @COMPILE --atr lpt1.atr" + store,      "0 REM @COMPILE --atr sub\\com9.atr" + store,
      "0 REM @COMPILE --atr \"con .atr\"" + store,  "0 REM @COMPILE --embed CON@$9800",
      "0 REM @COMPILE --charmap conin$.map",        "0 REM @COMPILE --file H:A=CONOUT$",
      "0 REM @COMPILE --dos nul.atr --atr new.atr",
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    expectSameRun({"prog.bas"}, {{"prog.bas", line + "\n10 PRINT \"X\"\n"},
                                 {"t.atr", atrText(dosTemplate("dos25"))}});
  }
}

// A device named on the command line is the user's own and is written.
TEST(WindowsCheck, DevicesOnTheCommandLineAreWritten) {
  const TempDir dir("kvl-windows-devices");
  writeFile(dir / "prog.bas", "10 PRINT \"X\"\n");
  const RunResult r = runWindows({"prog.bas", "--listing", "NUL", "--lab", "nul.lab"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> names;
  for (const auto& [name, bytes] : filesIn(dir)) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"prog.bas", "prog.xex"}));
}

// --- --run: the emulator's command line ---

// A folder with the stand-in emulator as emu/atari800.exe and a program.
class WindowsRun : public ::testing::Test {
 protected:
  TempDir dir{"kvl-windows-run"};
  fs::path emulator = dir / "emu" / "atari800.exe";

  void SetUp() override {
    fs::create_directories(emulator.parent_path());
    fs::copy_file(kStandIn, emulator);
    writeFile(dir / "prog.bas", "10 PRINT \"RUN\"\n");
  }
  // Runs korvale.exe in the folder; the report is not there yet when it
  // returns, since the stand-in waits a second and korvale.exe does not
  // wait for it.
  void run(const Words& words) {
    Words args{KVL_WINE, kWindowsKorvale.string()};
    args.insert(args.end(), words.begin(), words.end());
    const RunResult result = runProgram(args, dir, korvaleOutput());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_FALSE(fs::exists(reportFile())) << "korvale.exe waited for the emulator";
  }
  // Where korvale.exe's standard output went: the stand-in, which writes to
  // its own, must not reach it.
  fs::path korvaleOutput() const { return dir / "korvale-output.txt"; }
  fs::path reportFile() const { return emulator.parent_path() / "command-line.txt"; }
  // The stand-in's report, waiting for it up to half a minute.
  Words report() const {
    for (int i = 0; i < 300 && !fs::exists(reportFile()); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Words lines;
    const std::string text = readFile(reportFile());
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }
  std::string quoted(const fs::path& path) const {
    std::string text(1, '"');
    text += windowsPath(path);
    text += '"';
    return text;
  }
};

TEST_F(WindowsRun, TheExecutableWithTheEmulatorsPathFirst) {
  run({"prog.bas", "--run", "--emulator", "emu\\atari800.exe"});
  EXPECT_EQ(report(), (Words{quoted(emulator) + " -run " + quoted(dir / "prog.xex"), windowsPath(dir / "emu"),
                             "opens"}));
  EXPECT_EQ(readFile(korvaleOutput()).find("stand-in"), std::string::npos);
}

TEST_F(WindowsRun, AnXlRomBesideTheEmulator) {
  writeFile(dir / "emu" / "ATARIXL.ROM", std::string(16384, '\0'));
  run({"prog.bas", "--run", "--emulator", "emu\\atari800.exe"});
  EXPECT_EQ(report().at(0), quoted(emulator) + " -xl -xlxe_rom " + quoted(dir / "emu" / "ATARIXL.ROM") +
                                " -nobasic -run " + quoted(dir / "prog.xex"));
}

TEST_F(WindowsRun, FoundThroughTheVariableAndTheSearch) {
  // An .xex given as the input is started without compiling.
  writeFile(dir / "game.xex", std::string("\xFF\xFF\x00\x20\x00\x20\x60", 7));
  // The variable, naming a folder with a letter outside ASCII.
  const fs::path named = dir / "Emulatör" / "atari800.exe";
  fs::create_directories(named.parent_path());
  fs::copy_file(kStandIn, named);
  emulator = named;
  setenv("ATARI800", windowsPath(named).c_str(), 1);
  run({"game.xex", "--run"});
  unsetenv("ATARI800");
  EXPECT_EQ(report().at(0), quoted(named) + " -run " + quoted(dir / "game.xex"));

  // atari800\atari800.exe in the current directory.
  const fs::path searched = dir / "atari800" / "atari800.exe";
  fs::create_directories(searched.parent_path());
  fs::copy_file(kStandIn, searched);
  emulator = searched;
  run({"game.xex", "--run"});
  EXPECT_EQ(report().at(0), quoted(searched) + " -run " + quoted(dir / "game.xex"));
}

TEST_F(WindowsRun, ANameOutsideAsciiGoesAsItsShortForm) {
  writeFile(dir / "Spiel für zwei.bas", "10 PRINT \"ZWEI\"\n");
  run({"Spiel für zwei.bas", "--run", "--emulator", "emu\\atari800.exe"});
  const Words lines = report();
  ASSERT_EQ(lines.size(), 3u);
  const std::string prefix = quoted(emulator) + " -run \"";
  ASSERT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
  const std::string shortPath = lines[0].substr(prefix.size(), lines[0].size() - prefix.size() - 1);
  EXPECT_TRUE(std::all_of(shortPath.begin(), shortPath.end(), [](char c) { return c > 0 && c < 0x7F; }))
      << shortPath;
  EXPECT_EQ(shortPath.rfind("Z:\\", 0), 0u) << shortPath;
  // The emulator, which reads its arguments in the ANSI code page, opens it.
  EXPECT_EQ(lines[2], "opens");
}

TEST_F(WindowsRun, NoEmulator) {
  const RunResult result = runWindows({"prog.bas", "--run", "--emulator", "emu\\none.exe"}, dir);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Korvale: error KVL001: atari800 not found (--emulator EXE, or the ATARI800 variable)\n");
}

}  // namespace
}  // namespace kvl::test
