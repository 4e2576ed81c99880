#include "support/files.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>
#include <utility>

#include "support/diagnostics.h"
#include "support/paths.h"
#include "support/platform.h"
#include "support/text.h"

namespace kvl {
namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& path) {
  std::string text = pathText(path);
  text.insert(text.begin(), '\'');
  text.push_back('\'');
  return text;
}

enum class ReadOutcome { Read, TooLarge, Failed };

// Reads an open file whole. It reads up to one byte past the limit, so that a
// file that grew since its size was taken is still refused rather than read
// without bound.
ReadOutcome readOpenFile(const fs::path& path, std::FILE* file, std::vector<uint8_t>& bytes) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return ReadOutcome::Failed;
  if (size > kMaxHostFileBytes) return ReadOutcome::TooLarge;
  bytes.reserve(static_cast<std::size_t>(size));
  uint8_t buffer[65536];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
    bytes.insert(bytes.end(), buffer, buffer + got);
    if (bytes.size() > kMaxHostFileBytes) return ReadOutcome::TooLarge;
    if (got < sizeof buffer) break;
  }
  return std::ferror(file) != 0 ? ReadOutcome::Failed : ReadOutcome::Read;
}

bool writeAll(std::FILE* file, const void* data, std::size_t size) {
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  const bool flushed = std::fflush(file) == 0;
  const bool closed = std::fclose(file) == 0;
  return written && flushed && closed;
}

// A fresh file beside `target` that nobody else has opened, listed for
// removal when the run is stopped before it is renamed into place.
std::FILE* createTemporary(const fs::path& target, fs::path& temporary) {
  static std::mt19937_64 generator{std::random_device{}()};
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp",
                  static_cast<unsigned long long>(generator()));
    temporary = target;
    temporary += suffix;
    if (std::FILE* file = platform::createListedFile(temporary)) return file;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

}  // namespace

std::string refusalBeforeOpening(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (fs::is_directory(status)) return quoted(path) + " is a directory, not a file";
  if (ec || !fs::exists(status)) return "cannot open file " + quoted(path);
  if (!fs::is_regular_file(status))
    return "cannot open file " + quoted(path) + " (not a regular file)";
  return {};
}

std::optional<std::vector<uint8_t>> readFileBytes(const fs::path& path, std::string& error) {
  if (std::string refusal = refusalBeforeOpening(path); !refusal.empty()) {
    error = std::move(refusal);
    return std::nullopt;
  }
  std::FILE* file = platform::openFile(path, "rb");
  if (!file) {
    error = "cannot open file " + quoted(path);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  const ReadOutcome outcome = readOpenFile(path, file, bytes);
  std::fclose(file);
  switch (outcome) {
    case ReadOutcome::Read: return bytes;
    case ReadOutcome::TooLarge:
      error = "cannot read file " + quoted(path) + ": it is larger than 16 MiB";
      break;
    case ReadOutcome::Failed: error = "cannot read file " + quoted(path); break;
  }
  return std::nullopt;
}

std::optional<std::string> readTextFile(const fs::path& path, std::string& error) {
  std::optional<std::vector<uint8_t>> bytes = readFileBytes(path, error);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

fs::path replacedFile(const fs::path& path, std::error_code& error) {
  error.clear();
  // Written through a symbolic link, the file it names is replaced, so the
  // link stays.
  if (!fs::is_symlink(fs::symlink_status(path, error))) {
    error.clear();
    return path;
  }
  return fs::weakly_canonical(path, error);
}

bool writeFileBytes(const fs::path& path, const std::vector<uint8_t>& bytes, std::string& error) {
  error = "cannot write file '" + pathText(path) + "'";
  if (path.empty()) return false;

  std::error_code ec;
  const fs::path target = replacedFile(path, ec);
  if (ec) return false;
  const fs::file_status status = fs::status(target, ec);
  const bool exists = !ec && fs::exists(status);
  if (exists && fs::is_directory(status)) return false;
  if (platform::isDevice(target)) {
    // A device or a pipe (/dev/null, /dev/stdout, NUL): it cannot be
    // replaced, so it is written in place.
    std::FILE* file = platform::openFile(target, "wb");
    if (!file || !writeAll(file, bytes.data(), bytes.size())) return false;
    error.clear();
    return true;
  }

  if (exists) {
    // Replacing by rename would also succeed for a file we may not write;
    // refuse that as opening it would (r+ opens without truncating).
    std::FILE* probe = platform::openFile(target, "r+b");
    if (!probe) return false;
    std::fclose(probe);
  }
  fs::path temporary;
  std::FILE* file = createTemporary(target, temporary);
  if (!file) return false;
  bool written = writeAll(file, bytes.data(), bytes.size());
  if (written) {
    if (exists) fs::permissions(temporary, status.permissions(), ec);
    fs::rename(temporary, target, ec);
    written = !ec;
  }
  if (!written) fs::remove(temporary, ec);
  platform::unlistFile(temporary);
  if (!written) return false;
  error.clear();
  return true;
}

void writeTextFile(const fs::path& path, const std::string& text, Diagnostics& diagnostics) {
  if (path.empty()) return;
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  std::string error;
  if (!writeFileBytes(path, bytes, error))
    diagnostics.unrelatedError(202, SourcePos{}, pathText(path) + ": " + error);
}

std::optional<ImagePath> splitImagePath(std::string_view text) {
  if (text.size() < 5) return std::nullopt;
  static constexpr std::string_view kMarker = ".atr:";
  for (std::size_t i = 0; i + kMarker.size() <= text.size(); ++i) {
    bool match = true;
    for (std::size_t k = 0; k < kMarker.size(); ++k) {
      if (toLower(text[i + k]) != kMarker[k]) {
        match = false;
        break;
      }
    }
    if (!match) continue;
    const std::size_t colon = i + kMarker.size() - 1;
    if (colon + 1 >= text.size()) return std::nullopt;
    return ImagePath{std::string(text.substr(0, colon)), std::string(text.substr(colon + 1))};
  }
  return std::nullopt;
}

bool pathExists(const fs::path& path) {
  std::error_code ec;
  return !path.empty() && fs::exists(path, ec);
}

fs::path resolveProgramPath(const Options& options, const fs::path& path) {
  std::error_code ec;
  if (path.empty() || path.is_absolute() || fs::exists(path, ec)) return path;
  // The program's directory; for a program on a disk image (dir/games.atr:X),
  // the directory that holds the image.
  std::string input = pathText(options.input);
  if (const std::optional<ImagePath> split = splitImagePath(input)) input = split->imagePath;
  const fs::path directory = pathFromText(input).parent_path();
  if (directory.empty()) return path;
  const fs::path joined = directory / path;
  if (fs::exists(joined, ec)) return joined;
  return path;
}

}  // namespace kvl
