#pragma once
// One run at a time reads, changes and replaces a file that several runs may
// change at once (a disk image that a make -j over a folder of programs
// stores them all onto): each takes the lock file beside it first, waiting
// for the run that holds it, so each reads the file as the one before left
// it. Only the runs that lock the file heed the lock.

#include <chrono>
#include <filesystem>
#include <string>

#include "support/platform.h"

namespace kvl {

// How long a run waits for the others before it gives up.
inline constexpr std::chrono::milliseconds kLockWait = std::chrono::seconds(60);

// The lock file of a file: ".NAME.lock" beside the file that writeFileBytes
// replaces for the path (the one a symbolic link names), hidden as the
// system hides such names; the run that holds it removes it as it lets go.
std::filesystem::path lockFileOf(const std::filesystem::path& file);

// Takes the lock of `file`, waiting at most `wait` while another run holds
// it. Held until the result goes. On failure, a lock that is not held and in
// `error` one of
//   "another run holds its lock file 'LOCK' and did not let go within 60 seconds"
//   "cannot make its lock file 'LOCK'"
// for the caller to put the file in front of.
platform::FileLock lockForReplacing(const std::filesystem::path& file,
                                    std::chrono::milliseconds wait, std::string& error);

}  // namespace kvl
