// The Windows side of the platform services. Windows names files and passes
// arguments in UTF-16; Korvale works in UTF-8, so everything that crosses
// over is converted here, and files are opened by their wide names.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "support/platform.h"

namespace kvl::platform {
namespace fs = std::filesystem;

namespace {

// Longest path a wide Windows call takes (with the \\?\ form).
constexpr DWORD kLongestPath = 32768;
// Below this many units a short path also suits calls that take MAX_PATH.
constexpr DWORD kShortPathLimit = MAX_PATH;

std::string utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}

std::wstring wideFromUtf8(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool createProcess(const ProgramLaunch& launch, DWORD flags) {
  // CreateProcessW may write into the command line, so it gets a copy.
  std::wstring line = wideFromUtf8(launch.commandLine);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;  // and no handles: no console
  PROCESS_INFORMATION process{};
  const wchar_t* directory = launch.workingDirectory.empty() ? nullptr : launch.workingDirectory.c_str();
  if (!CreateProcessW(launch.program.c_str(), line.data(), nullptr, nullptr, FALSE, flags, nullptr, directory,
                      &startup, &process))
    return false;
  // Nobody waits for it.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// --- The files a stopped run removes ---

// A place in the table. The handler of a stop runs in a thread of its own,
// so the table is guarded by listLock; the handler takes it and keeps it, so
// that nothing is made or listed after it has removed the files.
struct ListedFile {
  fs::path path;
  bool listed = false;
};

// A run lists two files at a time at most (the lock of a disk image and the
// temporary file beside it).
ListedFile listedFiles[8];
CRITICAL_SECTION listLock;

BOOL WINAPI removeListedFilesAndStop(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  EnterCriticalSection(&listLock);
  // The files are open with FILE_SHARE_DELETE: they go when the process
  // ends and closes them.
  for (const ListedFile& file : listedFiles)
    if (file.listed) DeleteFileW(file.path.c_str());
  // As the system's own handler would, and with its status (which wine
  // would leave 0).
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

void setUpStopHandler() {
  static bool done = false;
  if (done) return;
  done = true;
  InitializeCriticalSection(&listLock);
  SetConsoleCtrlHandler(removeListedFilesAndStop, TRUE);
}

// The table's lock, taken for as long as it lives (again by the thread that
// holds it, too).
class TableHeld {
 public:
  TableHeld() {
    setUpStopHandler();
    EnterCriticalSection(&listLock);
  }
  ~TableHeld() { LeaveCriticalSection(&listLock); }
  TableHeld(const TableHeld&) = delete;
  TableHeld& operator=(const TableHeld&) = delete;
};

ListedFile* freePlace() {
  for (ListedFile& file : listedFiles)
    if (!file.listed) return &file;
  return nullptr;
}

void list(ListedFile& place, const fs::path& path) {
  place.path = path;
  place.listed = true;
}

// After CreateFileW failed on a lock file: whether it is another run's that
// is being removed, which cannot be opened until its last handle is closed
// (its attributes cannot be read either, where a folder that may not be
// written lets them be read or says the file is not there).
bool lockFileBeingRemoved(const fs::path& path) {
  const DWORD error = GetLastError();
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return true;
  if (error != ERROR_ACCESS_DENIED) return false;
  return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES &&
         GetLastError() == ERROR_ACCESS_DENIED;
}

}  // namespace

std::vector<std::string> programArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  int count = 0;
  if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) arguments.push_back(utf8FromWide(wide[i]));
    LocalFree(wide);
    return arguments;
  }
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

void useBinaryStandardStreams() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

std::optional<fs::path> runningProgramDirectory() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::nullopt;
    if (length < buffer.size()) {
      buffer.resize(length);
      return fs::path(buffer).parent_path();
    }
    // Cut short: try again with more room, up to the longest path.
    if (buffer.size() >= kLongestPath) return std::nullopt;
    buffer.resize(std::min<std::size_t>(buffer.size() * 2, kLongestPath));
  }
}

std::optional<std::string> environmentVariable(const char* name) {
  const std::wstring wideName = wideFromUtf8(name);
  const DWORD needed = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (needed == 0) {
    // Not set, or set to nothing.
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring value(needed, L'\0');
  const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), needed);
  if (length == 0 || length >= needed) return std::nullopt;
  value.resize(length);
  return utf8FromWide(value);
}

std::vector<fs::path> programFileNames(const fs::path& stem) {
  fs::path withExe = stem;
  withExe += ".exe";
  return {withExe};
}

fs::path shortPathName(const fs::path& absolute) {
  const std::wstring& wide = absolute.native();
  if (std::none_of(wide.begin(), wide.end(), [](wchar_t unit) { return unit > 127; })) return absolute;
  const DWORD needed = GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (needed == 0 || needed > kShortPathLimit) return absolute;
  std::wstring shortened(needed, L'\0');
  const DWORD length = GetShortPathNameW(wide.c_str(), shortened.data(), needed);
  if (length == 0 || length >= needed || length >= kShortPathLimit) return absolute;
  shortened.resize(length);
  return fs::path(shortened);
}

bool isDevice(const fs::path& path) {
  // The C runtime's stat knows no devices (NUL, CON, COM1 ...); the handle's
  // type tells them from files.
  const HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(handle);
  CloseHandle(handle);
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

std::optional<FileIdentity> fileIdentity(const fs::path& path) {
  // The C runtime's stat leaves the file number out; the handle has it.
  const HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  if (!known) return std::nullopt;
  return identityOf(info);
}

std::FILE* openFile(const fs::path& path, const char* mode) {
  return _wfopen(path.c_str(), wideFromUtf8(mode).c_str());
}

std::FILE* createNewFile(const fs::path& path) {
  // Opened so that a stop may remove it while it is being written.
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    errno = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? EEXIST
            : error == ERROR_PATH_NOT_FOUND                             ? ENOENT
                                                                        : EACCES;
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "wb");
  if (!file) _close(fd);
  return file;
}

std::FILE* createListedFile(const fs::path& path) {
  const TableHeld held;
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
  const TableHeld held;
  for (ListedFile& file : listedFiles) {
    if (!file.listed || file.path != path) continue;
    file.listed = false;
    file.path.clear();
  }
}

LockAttempt tryLockFile(const fs::path& path, FileLock& lock) {
  lock.release();
  // A stop waits until the lock file this try may make is held and listed,
  // or left to the run that holds it.
  const TableHeld held;
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return lockFileBeingRemoved(path) ? LockAttempt::Busy : LockAttempt::Failed;
  OVERLAPPED start{};
  if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &start)) {
    const DWORD error = GetLastError();
    CloseHandle(handle);
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? LockAttempt::Busy
                                                                      : LockAttempt::Failed;
  }
  // The holder before removed the file as it let go: what this run has
  // locked may be a file that is going, or gone with a new one under the
  // name.
  BY_HANDLE_FILE_INFORMATION info{};
  const std::optional<FileIdentity> named = fileIdentity(path);
  const bool same =
      GetFileInformationByHandle(handle, &info) && named && *named == identityOf(info);
  if (!same) {
    UnlockFileEx(handle, 0, 1, 0, &start);
    CloseHandle(handle);
    return LockAttempt::Busy;
  }
  lock.path_ = path;
  lock.handle_ = reinterpret_cast<std::intptr_t>(handle);
  if (ListedFile* place = freePlace()) list(*place, path);
  return LockAttempt::Held;
}

void FileLock::release() {
  if (!held()) return;
  // Off the list before the file goes, since after that the name may be
  // another run's new lock file, which a stop must not remove; and a stop
  // waits until it has gone.
  const TableHeld held;
  unlistFile(path_);
  const HANDLE handle = reinterpret_cast<HANDLE>(handle_);
  DeleteFileW(path_.c_str());  // gone once the last handle on it closes
  OVERLAPPED start{};
  UnlockFileEx(handle, 0, 1, 0, &start);
  CloseHandle(handle);
  handle_ = kNone;
  path_.clear();
}

bool startDetached(const ProgramLaunch& launch) {
  if (launch.commandLine.empty()) return false;
  const DWORD flags = CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP;
  // Out of the caller's job where the job allows it, so that the emulator
  // lives on when whoever started Korvale (an editor, a build tool) ends its
  // job; else inside it.
  return createProcess(launch, flags | CREATE_BREAKAWAY_FROM_JOB) || createProcess(launch, flags);
}

}  // namespace kvl::platform
