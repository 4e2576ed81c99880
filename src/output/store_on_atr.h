#pragma once
// --atr: the finished executable stored on an ATR image under the name with
// which the disk's DOS starts it when the disk boots, the image made from a
// DOS boot disk (a template) when it does not exist yet.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "disk/disk_image.h"
#include "output/disk_reading.h"
#include "support/diagnostics.h"
#include "support/file_lock.h"
#include "support/options.h"

namespace kvl::output {

// Which DOS a disk boots.
enum class DosKind : int {
  None = 0,
  AtariDos2 = 1,
  MyDos = 2,
  WolfDos = 3,
  SpartaDos = 4,
  BwDos = 5,
  LiteDos = 6,
};

// The file a DOS starts, and what has to go with it.
struct AutorunName {
  std::string fileName;   // in the root directory
  std::string command;    // the line STARTUP.BAT must hold; empty: none
  bool viaDosvec = false; // pass the executable through wrapForDosvec first
};

// Finds a DOS template among the relative paths; the directories it looked
// in go into the second argument.
using TemplateFinder = std::function<std::optional<std::filesystem::path>(
    const std::vector<std::filesystem::path>&, std::vector<std::filesystem::path>&)>;

// Stores the executable's bytes on Options::atr, made from the --dos template
// when it does not exist, and writes the image back (through a temporary
// file, so a failure leaves the old image whole). Runs that store onto one
// image at the same time take turns (support/file_lock.h): a run that waited
// kLockWait for the others gives up with error 202 and writes nothing. The store is made on the
// image in memory; before the file is replaced, the result is read back as
// --dir reads it, and it is written only when it reads whole, with every
// file listed before the store still there and the same, and the stored
// files as they were stored (error 202 with what the reading found
// otherwise). The templates are found by
// the support-file search (support/support_files.h). Reports errors 200, 201
// and 202 and warnings 219 without a position; with -v, the file it stored
// and the one it replaced. Returns the image when a DOS on it starts the
// program, else an empty path (also after an error, when nothing has been
// written).
std::filesystem::path storeOnAtr(const Options& options, const std::vector<uint8_t>& xex,
                                 Diagnostics& diagnostics);

// The same with the templates found by `findTemplate` instead (a test's own
// folder of them), waiting at most `lockWait` for other runs.
std::filesystem::path storeOnAtr(const Options& options, const std::vector<uint8_t>& xex,
                                 Diagnostics& diagnostics, const TemplateFinder& findTemplate,
                                 std::chrono::milliseconds lockWait = kLockWait);

// The name on the disk for an executable path: 1 to 8 letters and digits, a
// letter first; "PROGRAM" when the stem has none.
std::string dosFileName(const std::filesystem::path& executable);

// Which DOS the disk boots; the image is the one the file system works on
// (LiteDOS is told by its boot sector).
DosKind detectDos(const DiskFileSystem& fileSystem, const DiskImage& image);
const char* dosName(DosKind kind);

// The file name the DOS starts for a base name (kind 1 to 6).
AutorunName autorunName(const DiskFileSystem& fileSystem, DosKind kind, const std::string& base);

// Writes the program under the name, and for SpartaDOS and BW-DOS its line
// into STARTUP.BAT; false with the file system's message. `stored`, when
// given, gets each file written with its bytes.
bool storeProgram(DiskFileSystem& fileSystem, const AutorunName& name,
                  const std::vector<uint8_t>& xex, std::string& error,
                  std::vector<StoredFile>* stored = nullptr);

}  // namespace kvl::output
