#include "support/files.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

#include "support/diagnostics.h"
#include "support/text.h"

namespace kvl {
namespace fs = std::filesystem;

namespace {

// Reads a regular file whole. `openMessage` is the text for a file that is
// missing or cannot be opened; the other failures name the path themselves.
std::optional<std::vector<uint8_t>> readWhole(const fs::path& path, const std::string& openMessage,
                                              std::string& error) {
  const std::string name = path.string();
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) {
    error = openMessage;
    return std::nullopt;
  }
  if (!fs::is_regular_file(status)) {
    error = openMessage + " (not a regular file)";
    return std::nullopt;
  }
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) {
    error = "cannot read file '" + name + "'";
    return std::nullopt;
  }
  if (size > kMaxHostFileBytes) {
    error = "cannot read file '" + name + "': it is larger than 16 MiB";
    return std::nullopt;
  }
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (!file) {
    error = openMessage;
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(size));
  // Read up to one byte past the limit, so a file that grew since its size was
  // taken is still refused rather than read without bound.
  uint8_t buffer[65536];
  bool tooLarge = false;
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
    bytes.insert(bytes.end(), buffer, buffer + got);
    if (bytes.size() > kMaxHostFileBytes) {
      tooLarge = true;
      break;
    }
    if (got < sizeof buffer) break;
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (tooLarge) {
    error = "cannot read file '" + name + "': it is larger than 16 MiB";
    return std::nullopt;
  }
  if (failed) {
    error = "cannot read file '" + name + "'";
    return std::nullopt;
  }
  return bytes;
}

bool writeAll(std::FILE* file, const void* data, std::size_t size) {
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  const bool flushed = std::fflush(file) == 0;
  const bool closed = std::fclose(file) == 0;
  return written && flushed && closed;
}

// A fresh file beside `target` that nobody else has opened.
std::FILE* createTemporary(const fs::path& target, fs::path& temporary) {
  static std::mt19937_64 generator{std::random_device{}()};
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp",
                  static_cast<unsigned long long>(generator()));
    temporary = target;
    temporary += suffix;
    if (std::FILE* file = std::fopen(temporary.string().c_str(), "wbx")) return file;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

}  // namespace

std::optional<std::vector<uint8_t>> readFileBytes(const fs::path& path, std::string& error) {
  return readWhole(path, "cannot open file '" + path.string() + "'", error);
}

std::optional<std::string> readTextFile(const fs::path& path, std::string& error) {
  std::optional<std::vector<uint8_t>> bytes = readWhole(path, "cannot open " + path.string(), error);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool writeFileBytes(const fs::path& path, const std::vector<uint8_t>& bytes, std::string& error) {
  error = "cannot write file '" + path.string() + "'";
  if (path.empty()) return false;

  std::error_code ec;
  fs::path target = path;
  // Write through a symbolic link to the file it names, so the link stays.
  if (fs::is_symlink(fs::symlink_status(path, ec))) {
    const fs::path resolved = fs::weakly_canonical(path, ec);
    if (ec) return false;
    target = resolved;
  }
  const fs::file_status status = fs::status(target, ec);
  const bool exists = !ec && fs::exists(status);
  if (exists && fs::is_directory(status)) return false;
  if (exists && !fs::is_regular_file(status)) {
    // A device or a pipe (/dev/null, /dev/stdout): it cannot be replaced, so
    // it is written in place.
    std::FILE* file = std::fopen(target.string().c_str(), "wb");
    if (!file || !writeAll(file, bytes.data(), bytes.size())) return false;
    error.clear();
    return true;
  }

  if (exists) {
    // Replacing by rename would also succeed for a file we may not write;
    // refuse that as opening it would (r+ opens without truncating).
    std::FILE* probe = std::fopen(target.string().c_str(), "r+b");
    if (!probe) return false;
    std::fclose(probe);
  }
  fs::path temporary;
  std::FILE* file = createTemporary(target, temporary);
  if (!file) return false;
  if (!writeAll(file, bytes.data(), bytes.size())) {
    fs::remove(temporary, ec);
    return false;
  }
  if (exists) fs::permissions(temporary, status.permissions(), ec);
  fs::rename(temporary, target, ec);
  if (ec) {
    fs::remove(temporary, ec);
    return false;
  }
  error.clear();
  return true;
}

void writeTextFile(const fs::path& path, const std::string& text, Diagnostics& diagnostics) {
  if (path.empty()) return;
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  std::string error;
  if (!writeFileBytes(path, bytes, error))
    diagnostics.error(202, SourcePos{}, path.string() + ": " + error);
}

fs::path resolveProgramPath(const Options& options, const fs::path& path) {
  std::error_code ec;
  if (path.empty() || path.is_absolute() || fs::exists(path, ec)) return path;
  // The program's directory; for a program on a disk image (dir/games.atr:X),
  // the directory that holds the image.
  std::string input = options.input.string();
  const std::size_t image = toLower(input).find(".atr:");
  if (image != std::string::npos && image + 5 < input.size()) input.resize(image + 4);
  const fs::path directory = fs::path(input).parent_path();
  if (directory.empty()) return path;
  const fs::path joined = directory / path;
  if (fs::exists(joined, ec)) return joined;
  return path;
}

}  // namespace kvl
