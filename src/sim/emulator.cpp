#include "sim/emulator.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "sim/support_files.h"
#include "support/text.h"

extern char** environ;

namespace kvl::sim {
namespace fs = std::filesystem;

namespace {

const char* const kNotFound = "atari800 not found (--emulator EXE, or the ATARI800 variable)";

std::optional<fs::path> emulatorPath(const Options& options) {
  if (!options.emulator.empty()) return options.emulator;
  if (const char* variable = std::getenv("ATARI800"); variable && *variable) return fs::path(variable);
  return findSupportFile({"atari800/atari800", "atari800/atari800.exe"});
}

fs::path absolutePath(const fs::path& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  return (ec ? path : absolute).lexically_normal();
}

// Undoes a posix_spawn set-up whatever happens on the way.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  bool actionsMade = false;
  bool attributesMade = false;
  ~SpawnSetup() {
    if (actionsMade) posix_spawn_file_actions_destroy(&actions);
    if (attributesMade) posix_spawnattr_destroy(&attributes);
  }
};

}  // namespace

std::string quotePath(const fs::path& path) {
  std::string quoted(1, '"');
  quoted += path.string();
  quoted += '"';
  return quoted;
}

fs::path shortPathForEmulator(const fs::path& path) { return absolutePath(path); }

std::vector<std::string> emulatorArguments(const Options& options, const fs::path& executable,
                                           const fs::path& bootImage, std::string& error) {
  const std::optional<fs::path> found = emulatorPath(options);
  std::error_code ec;
  if (!found || !fs::is_regular_file(*found, ec)) {
    error = kNotFound;
    return {};
  }
  const fs::path emulator = absolutePath(*found);
  const fs::path directory = emulator.parent_path();
  std::vector<std::string> arguments{emulator.string()};
  const fs::path rom = directory / "ATARIXL.ROM";
  if (fs::is_regular_file(rom, ec)) {
    arguments.insert(arguments.end(), {"-xl", "-xlxe_rom", rom.string(), "-nobasic"});
  }
  if (!bootImage.empty()) {
    arguments.push_back(shortPathForEmulator(bootImage).string());
  } else {
    arguments.push_back("-run");
    arguments.push_back(shortPathForEmulator(executable).string());
  }
  return arguments;
}

bool startEmulator(const Options& options, const fs::path& executable, const fs::path& bootImage,
                   std::string& error) {
  const std::vector<std::string> arguments = emulatorArguments(options, executable, bootImage, error);
  if (arguments.empty()) return false;
  const fs::path emulator = arguments.front();
  if (!launchProcess(emulator, arguments, emulator.parent_path())) {
    error = "cannot start " + emulator.string();
    return false;
  }
  if (options.verbose) writeStderr("started " + emulator.string() + "\n");
  return true;
}

bool launchProcess(const fs::path& application, const std::vector<std::string>& arguments,
                   const fs::path& workingDirectory) {
  if (arguments.empty() || ::access(application.c_str(), X_OK) != 0) return false;

  SpawnSetup setup;
  if (posix_spawn_file_actions_init(&setup.actions) != 0) return false;
  setup.actionsMade = true;
  if (posix_spawnattr_init(&setup.attributes) != 0) return false;
  setup.attributesMade = true;

  // Standard streams on /dev/null; nothing else of this process reaches it.
  static const int flags[3] = {O_RDONLY, O_WRONLY, O_WRONLY};
  for (int fd = 0; fd < 3; ++fd)
    if (posix_spawn_file_actions_addopen(&setup.actions, fd, "/dev/null", flags[fd], 0) != 0) return false;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  if (posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3) != 0) return false;
#endif
  if (!workingDirectory.empty() &&
      posix_spawn_file_actions_addchdir_np(&setup.actions, workingDirectory.c_str()) != 0)
    return false;

  // A session of its own, with no signal blocked.
  sigset_t none;
  sigemptyset(&none);
  if (posix_spawnattr_setsigmask(&setup.attributes, &none) != 0) return false;
  if (posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK) != 0) return false;

  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  // posix_spawn reports a failed exec (and a failed chdir) as its result.
  pid_t child = 0;
  return posix_spawn(&child, application.c_str(), &setup.actions, &setup.attributes, argv.data(), environ) == 0;
}

}  // namespace kvl::sim
