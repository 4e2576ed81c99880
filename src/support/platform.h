#pragma once
// What Korvale needs of the system it runs on, where POSIX systems and
// Windows differ: each service is one function here, with one implementation
// in platform_posix.cpp and one in platform_windows.cpp, and the build takes
// the file of its system. Nothing else in Korvale calls the system directly.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kvl::platform {

// The process's arguments after its own name, as UTF-8. Windows hands a C
// program its arguments in the ANSI code page, so there they are taken from
// the wide command line instead.
std::vector<std::string> programArguments(int argc, char** argv);

// Makes standard output and error pass every byte as it is (Windows would
// otherwise turn LF into CR LF).
void useBinaryStandardStreams();

// The directory of the running program's file, or nothing when the system
// does not say.
std::optional<std::filesystem::path> runningProgramDirectory();

// The value of an environment variable as UTF-8, or nothing when it is not
// set.
std::optional<std::string> environmentVariable(const char* name);

// The names a program file called `stem` may have, in the order they are
// tried: on Windows only stem.exe, elsewhere stem itself and then stem.exe.
std::vector<std::filesystem::path> programFileNames(const std::filesystem::path& stem);

// For an absolute path that holds a character outside ASCII, Windows' 8.3
// short form of it when the file system has one of fewer than 260 units,
// which a program that reads its arguments in the ANSI code page can open;
// otherwise (and on other systems) the path itself.
std::filesystem::path shortPathName(const std::filesystem::path& absolute);

// Whether the path names a device or a pipe rather than a file or a folder
// (/dev/null, or NUL on Windows): it takes any number of writers and is
// written in place.
bool isDevice(const std::filesystem::path& path);

// What tells one file from every other while it exists: the device (volume)
// it is on and its number there. Two paths with the same identity name one
// file, through links or not, as std::filesystem::equivalent says.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file or folder the path names (links followed), or
// nothing when there is none or the system does not say: one query for one
// path, which a caller may keep, where std::filesystem::equivalent asks
// again about both paths for every pair.
std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path);

// std::fopen with the path as the system names files.
std::FILE* openFile(const std::filesystem::path& path, const char* mode);

// Creates the file for binary writing only when it does not exist yet; else
// nothing, with errno EEXIST when it does exist. (On Windows others may
// remove it while it is open.)
std::FILE* createNewFile(const std::filesystem::path& path);

// --- What a stopped run leaves behind: nothing ---
//
// A run stopped from outside (SIGINT, SIGTERM or SIGHUP; on Windows Ctrl-C,
// Ctrl-Break or its console closed) first removes the files listed here (the
// temporary file it is writing, the lock file it holds) and then ends as the
// stop ends it: on POSIX systems the signal is raised again with its default
// action, on Windows the process ends with the status of Ctrl-C
// (STATUS_CONTROL_C_EXIT). The list is a fixed table of paths, made before
// the files are; the handler only reads it and removes files. It is set up
// when the first file is listed, and leaves alone a signal the run was
// started to ignore.

// As createNewFile, and the file is listed for removal in the same step: a
// stop at any moment finds it not made yet, or listed. Nothing (errno
// ENOSPC) when the table is full.
std::FILE* createListedFile(const std::filesystem::path& path);

// Takes the path off the list, once the file is renamed or removed.
void unlistFile(const std::filesystem::path& path);

// --- Locks between runs ---

class FileLock;

enum class LockAttempt {
  Held,    // this run holds the lock now
  Busy,    // another run holds it, or is letting go of it: try again
  Failed,  // the lock file cannot be made or opened
};

// One try, without waiting, at the lock on the file at `path`, which is made
// when it is missing (on Windows hidden).
LockAttempt tryLockFile(const std::filesystem::path& path, FileLock& lock);

// An exclusive advisory lock on a lock file, which only the runs that lock
// the same file heed. The holder removes the file as it lets go, so that
// nothing is left behind; a run that then finds the file under the name
// changed or gone takes it again. While held, the file is listed for removal
// when the run is stopped.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { release(); }
  FileLock(FileLock&& other) noexcept { *this = std::move(other); }
  FileLock& operator=(FileLock&& other) noexcept {
    if (this != &other) {
      release();
      path_ = std::move(other.path_);
      handle_ = std::exchange(other.handle_, kNone);
    }
    return *this;
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool held() const { return handle_ != kNone; }
  // Removes the lock file and lets go.
  void release();

 private:
  friend LockAttempt tryLockFile(const std::filesystem::path& path, FileLock& lock);
  static constexpr std::intptr_t kNone = -1;
  std::filesystem::path path_;
  std::intptr_t handle_ = kNone;  // a file descriptor, or a Windows HANDLE
};

// A program to start: its file, its arguments one by one with its own name
// first (how a POSIX system passes them), the same arguments as one command
// line (how Windows passes them), and the directory it runs in.
struct ProgramLaunch {
  std::filesystem::path program;
  std::vector<std::string> arguments;
  std::string commandLine;
  std::filesystem::path workingDirectory;
};

// Starts the program as a process of its own, cut off from this one's
// terminal or console (a new session, or on Windows a new process group
// without a window, its standard streams on nothing), and does not wait for
// it. False when it could not be started.
bool startDetached(const ProgramLaunch& launch);

}  // namespace kvl::platform
