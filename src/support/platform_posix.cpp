// The POSIX side of the platform services (Linux and its kin): arguments and
// file names are bytes, taken as UTF-8 as they come.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "support/platform.h"

extern char** environ;

namespace kvl::platform {
namespace fs = std::filesystem;

namespace {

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

std::vector<std::string> programArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

void useBinaryStandardStreams() {}

std::optional<fs::path> runningProgramDirectory() {
  // The link the kernel keeps to the program's file.
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) return std::nullopt;
  return self.parent_path();
}

std::optional<std::string> environmentVariable(const char* name) {
  if (const char* value = std::getenv(name)) return std::string(value);
  return std::nullopt;
}

std::vector<fs::path> programFileNames(const fs::path& stem) {
  fs::path withExe = stem;
  withExe += ".exe";
  return {stem, withExe};
}

fs::path shortPathName(const fs::path& absolute) { return absolute; }

bool isDevice(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  return !ec && fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
}

std::optional<FileIdentity> fileIdentity(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

std::FILE* openFile(const fs::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }

std::FILE* createNewFile(const fs::path& path) { return std::fopen(path.c_str(), "wbx"); }

bool startDetached(const ProgramLaunch& launch) {
  if (launch.arguments.empty() || ::access(launch.program.c_str(), X_OK) != 0) return false;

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
  if (!launch.workingDirectory.empty() &&
      posix_spawn_file_actions_addchdir_np(&setup.actions, launch.workingDirectory.c_str()) != 0)
    return false;

  // A session of its own, with no signal blocked.
  sigset_t none;
  sigemptyset(&none);
  if (posix_spawnattr_setsigmask(&setup.attributes, &none) != 0) return false;
  if (posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK) != 0) return false;

  std::vector<char*> argv;
  argv.reserve(launch.arguments.size() + 1);
  for (const std::string& argument : launch.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  // posix_spawn reports a failed exec (and a failed chdir) as its result.
  pid_t child = 0;
  return posix_spawn(&child, launch.program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ) == 0;
}

}  // namespace kvl::platform
