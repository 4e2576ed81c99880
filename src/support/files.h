#pragma once
// Whole-file reads and writes shared by every step, and the lookup of a
// relative path beside the program.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "support/options.h"

namespace kvl {

class Diagnostics;

// The largest host file that is read (a file of exactly this size is read).
inline constexpr std::uintmax_t kMaxHostFileBytes = 16u * 1024u * 1024u;

// All bytes of a regular file of at most kMaxHostFileBytes: the one reader of
// every input file. On failure: nothing, and in `error` one of these, each
// naming the file once, so callers report it without the path in front:
//   "cannot open file 'PATH'"            missing, or it cannot be opened
//   "'PATH' is a directory, not a file"
//   "cannot open file 'PATH' (not a regular file)"   a device, a pipe
//   "cannot read file 'PATH'"            reading failed
//   "cannot read file 'PATH': it is larger than 16 MiB"
std::optional<std::vector<uint8_t>> readFileBytes(const std::filesystem::path& path,
                                                  std::string& error);

// Why the path cannot be read as a file, told from what it is without
// opening it (opening a named pipe would wait for a writer): empty when
// nothing speaks against it, else readFileBytes' message for a missing file,
// a directory or what is not a regular file.
std::string refusalBeforeOpening(const std::filesystem::path& path);

// Writes the bytes to a temporary file beside `path` and renames it into
// place, so a failure leaves whatever was there before untouched, and a run
// stopped on the way leaves no temporary file (platform::createListedFile).
// On failure: false and "cannot write file 'PATH'" in `error`.
bool writeFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                    std::string& error);

// The file that writeFileBytes replaces for the path: the path itself, or
// the file a symbolic link there names; with `error` set when the link
// cannot be followed.
std::filesystem::path replacedFile(const std::filesystem::path& path, std::error_code& error);

// As readFileBytes, with its messages, but the bytes as a string.
std::optional<std::string> readTextFile(const std::filesystem::path& path, std::string& error);

// Writes the text byte for byte; does nothing for an empty path. A failure is
// reported as error 202 "PATH: cannot write file 'PATH'".
void writeTextFile(const std::filesystem::path& path, const std::string& text,
                   Diagnostics& diagnostics);

// A path into a disk image, split at the first ".atr:" (of either case)
// that has a name after it: "dir/GAMES.ATR:SNAKE.BAS".
struct ImagePath {
  std::string imagePath;                    // up to and including ".atr", case as written
  std::string innerPath;                    // the text after the colon
};

// The image and the name inside it; nothing for a path not into an image.
std::optional<ImagePath> splitImagePath(std::string_view text);

// Whether anything (a file, a folder, a device) is at the path; false for an
// empty path or when it cannot be told. Never throws.
bool pathExists(const std::filesystem::path& path);

// The path itself, unless it is relative, does not exist, and exists in the
// program's directory (the parent of Options::input): then that one.
std::filesystem::path resolveProgramPath(const Options& options,
                                         const std::filesystem::path& path);

}  // namespace kvl
