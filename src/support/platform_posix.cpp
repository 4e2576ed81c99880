// The POSIX side of the platform services (Linux and its kin): arguments and
// file names are bytes, taken as UTF-8 as they come.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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

// --- The files a stopped run removes ---

// The signals that stop a run from outside: Ctrl-C, kill, a closed terminal.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A place in the table: the path, and the C string of it that the handler
// reads, null while the place is free or being filled.
struct ListedFile {
  fs::path path;
  std::atomic<const char*> name{nullptr};
};
static_assert(std::atomic<const char*>::is_always_lock_free, "the handler reads the names");

// A run lists two files at a time at most (the lock of a disk image and the
// temporary file beside it).
ListedFile listedFiles[8];

extern "C" void removeListedFilesAndStop(int signal) {
  for (ListedFile& file : listedFiles)
    if (const char* name = file.name.load()) ::unlink(name);
  // The action went back to the default as the handler was called
  // (SA_RESETHAND), and the signal is not held back (SA_NODEFER): raised
  // again, it ends the run as it would have without the handler.
  ::raise(signal);
}

void setUpStopHandlers() {
  static bool done = false;
  if (done) return;
  done = true;
  for (const int signal : kStopSignals) {
    struct sigaction now {};
    if (::sigaction(signal, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;
    struct sigaction handler {};
    handler.sa_handler = removeListedFilesAndStop;
    sigemptyset(&handler.sa_mask);
    for (const int other : kStopSignals)
      if (other != signal) sigaddset(&handler.sa_mask, other);
    handler.sa_flags = SA_RESETHAND | SA_NODEFER;
    ::sigaction(signal, &handler, nullptr);
  }
}

// Holds the stop signals back while it lives, so that a file is made and
// listed in one step.
class StopsHeldBack {
 public:
  StopsHeldBack() {
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : kStopSignals) sigaddset(&stops, signal);
    ::sigprocmask(SIG_BLOCK, &stops, &before_);
  }
  ~StopsHeldBack() {
    const int error = errno;
    ::sigprocmask(SIG_SETMASK, &before_, nullptr);
    errno = error;
  }
  StopsHeldBack(const StopsHeldBack&) = delete;
  StopsHeldBack& operator=(const StopsHeldBack&) = delete;

 private:
  sigset_t before_;
};

ListedFile* freePlace() {
  for (ListedFile& file : listedFiles)
    if (!file.name.load()) return &file;
  return nullptr;
}

void list(ListedFile& place, const fs::path& path) {
  place.path = path;
  place.name.store(place.path.c_str());
}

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

std::FILE* createListedFile(const fs::path& path) {
  setUpStopHandlers();
  const StopsHeldBack heldBack;
  ListedFile* place = freePlace();
  if (!place) {
    errno = ENOSPC;
    return nullptr;
  }
  std::FILE* file = createNewFile(path);
  if (file) list(*place, path);
  return file;
}

void unlistFile(const fs::path& path) {
  for (ListedFile& file : listedFiles) {
    if (!file.name.load() || file.path != path) continue;
    file.name.store(nullptr);
    file.path.clear();
  }
}

LockAttempt tryLockFile(const fs::path& path, FileLock& lock) {
  lock.release();
  // A stop waits until the lock file this try may make is held and listed,
  // or left to the run that holds it.
  setUpStopHandlers();
  const StopsHeldBack heldBack;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return LockAttempt::Failed;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK || errno == EINTR;
    ::close(fd);
    return busy ? LockAttempt::Busy : LockAttempt::Failed;
  }
  // The holder before removed the file as it let go: what this run has
  // locked may be a file no name leads to any more, with a new one under the
  // name.
  struct stat locked {};
  struct stat named {};
  if (::fstat(fd, &locked) != 0 || ::stat(path.c_str(), &named) != 0 ||
      locked.st_dev != named.st_dev || locked.st_ino != named.st_ino) {
    ::close(fd);
    return LockAttempt::Busy;
  }
  lock.path_ = path;
  lock.handle_ = fd;
  if (ListedFile* place = freePlace()) list(*place, path);
  return LockAttempt::Held;
}

void FileLock::release() {
  if (!held()) return;
  // Off the list before the file goes, since after that the name may be
  // another run's new lock file, which a stop must not remove; and a stop
  // waits until it has gone.
  const StopsHeldBack heldBack;
  unlistFile(path_);
  ::unlink(path_.c_str());
  ::close(static_cast<int>(handle_));  // lets go of the lock
  handle_ = kNone;
  path_.clear();
}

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
