/*
 * Serialises runs that replace the same file by polling for a lock file beside it.
 * lockForReplacing gets the lock's path from lockFileOf, then tries, sleeps and tries again until
 * it holds the lock, fails or reaches the deadline.
 */
#include "support/file_lock.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "support/files.h"
#include "support/paths.h"

namespace kvl {
namespace fs = std::filesystem;

namespace {

// "60 seconds", "1 second", "250 ms".
std::string durationText(std::chrono::milliseconds wait) {
  // Only whole seconds are shown as seconds: 1500 gives "1500 ms".
  const long long ms = wait.count();
  if (ms % 1000 != 0) return std::to_string(ms) + " ms";
  return std::to_string(ms / 1000) + (ms == 1000 ? " second" : " seconds");
}

}  // namespace

fs::path lockFileOf(const fs::path& file) {
  std::error_code ignored;
  // Resolving a link first makes runs that use the link and runs that use the real name meet at
  // one lock. If that fails, the path is taken as given.
  fs::path target = replacedFile(file, ignored);
  if (ignored) target = file;
  fs::path name = ".";
  name += target.filename();
  name += ".lock";
  return target.parent_path() / name;
}

platform::FileLock lockForReplacing(const fs::path& file, std::chrono::milliseconds wait,
                                    std::string& error) {
  const fs::path lockFile = lockFileOf(file);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  // Short pauses first, since a store takes a few milliseconds; longer ones
  // while many runs wait.
  auto pause = std::chrono::milliseconds(1);
  platform::FileLock lock;
  for (;;) {
    switch (platform::tryLockFile(lockFile, lock)) {
      case platform::LockAttempt::Held: return lock;
      case platform::LockAttempt::Failed:
        error = "cannot make its lock file '" + pathText(lockFile) + "'";
        return lock;
      case platform::LockAttempt::Busy: break;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      error = "another run holds its lock file '" + pathText(lockFile) +
              "' and did not let go within " + durationText(wait);
      return lock;
    }
    // Pauses run 1, 2, 4 and so on up to 50 ms, cut to the time left, so one last try follows at
    // the deadline.
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

}  // namespace kvl
