/*
 * Turns the options and the freshly built files into a launch description, then hands it to the
 * platform layer. emulatorLaunch does the deciding and starts nothing: it settles on a program,
 * then builds the argument list and the command line side by side through addWord and addPath, so
 * both hold the same words in the same order. startEmulator only carries that description out and
 * reports the outcome.
 */
#include "sim/emulator.h"

#include <system_error>
#include <utility>
#include <vector>

#include "support/paths.h"
#include "support/support_files.h"
#include "support/text.h"

namespace kvl::sim {
namespace fs = std::filesystem;

namespace {

const char* const kNotFound = "atari800 not found (--emulator EXE, or the ATARI800 variable)";

// The first source that is set wins, even if its file does not exist: a wrong --emulator does not
// fall back to ATARI800. The caller checks the file.
std::optional<fs::path> emulatorPath(const Options& options) {
  if (!options.emulator.empty()) return options.emulator;
  if (const std::optional<std::string> variable = platform::environmentVariable("ATARI800");
      variable && !variable->empty())
    return pathFromText(*variable);
  return findSupportFile(platform::programFileNames("atari800/atari800"));
}

// When the system cannot make the path absolute, it is kept as given and only tidied.
fs::path absolutePath(const fs::path& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  return (ec ? path : absolute).lexically_normal();
}

// Adds an argument to both forms of the launch: a path is quoted in the
// command line, an option word stands as it is.
void addWord(platform::ProgramLaunch& launch, const std::string& word) {
  launch.arguments.push_back(word);
  if (!launch.commandLine.empty()) launch.commandLine += ' ';
  launch.commandLine += word;
}

// The list takes the path bare, since each element is one argument already; the command line needs
// the quotes to keep a path such as a b.xex in one piece.
void addPath(platform::ProgramLaunch& launch, const fs::path& path) {
  launch.arguments.push_back(pathText(path));
  if (!launch.commandLine.empty()) launch.commandLine += ' ';
  launch.commandLine += quotePath(path);
}

}  // namespace

std::string quotePath(const fs::path& path) {
  std::string quoted(1, '"');
  quoted += pathText(path);
  quoted += '"';
  return quoted;
}

fs::path shortPathForEmulator(const fs::path& path) { return platform::shortPathName(absolutePath(path)); }

std::optional<platform::ProgramLaunch> emulatorLaunch(const Options& options, const fs::path& executable,
                                                      const fs::path& bootImage, std::string& error) {
  const std::optional<fs::path> found = emulatorPath(options);
  std::error_code ec;
  // With `ec` passed, a file system error does not throw and counts as not found.
  if (!found || !fs::is_regular_file(*found, ec)) {
    error = kNotFound;
    return std::nullopt;
  }
  platform::ProgramLaunch launch;
  launch.program = absolutePath(*found);
  launch.workingDirectory = launch.program.parent_path();
  // The program's own path must come first, before any option.
  addPath(launch, launch.program);
  const fs::path rom = launch.workingDirectory / "ATARIXL.ROM";
  if (fs::is_regular_file(rom, ec)) {
    addWord(launch, "-xl");
    addWord(launch, "-xlxe_rom");
    addPath(launch, rom);
    addWord(launch, "-nobasic");
  }
  // A boot image takes the place of -run and the executable; the two are never passed together.
  if (!bootImage.empty()) {
    addPath(launch, shortPathForEmulator(bootImage));
  } else {
    addWord(launch, "-run");
    addPath(launch, shortPathForEmulator(executable));
  }
  return launch;
}

bool startEmulator(const Options& options, const fs::path& executable, const fs::path& bootImage,
                   std::string& error) {
  const std::optional<platform::ProgramLaunch> launch = emulatorLaunch(options, executable, bootImage, error);
  if (!launch) return false;
  if (!platform::startDetached(*launch)) {
    error = "cannot start " + pathText(launch->program);
    return false;
  }
  if (options.verbose) writeStderr("started " + pathText(launch->program) + "\n");
  return true;
}

}  // namespace kvl::sim
