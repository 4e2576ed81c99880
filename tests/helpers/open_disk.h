#pragma once
// A disk image with its file system opened, for the file-system tests.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "disk/disk_image.h"
#include "helpers/disk_images.h"

namespace kvl::test {

class OpenDisk {
 public:
  explicit OpenDisk(DiskImage made) : image(std::move(made)) {
    fs = output::openFileSystem(image, error);
    EXPECT_TRUE(fs) << error;
  }
  OpenDisk(const OpenDisk&) = delete;
  OpenDisk& operator=(const OpenDisk&) = delete;

  bool write(std::string_view path, const std::string& bytes, bool overwriteLocked = false) {
    return fs->writeFile(path, std::vector<uint8_t>(bytes.begin(), bytes.end()), error,
                         overwriteLocked);
  }
  // The file's bytes, or none with the message in `error`.
  std::optional<std::string> read(std::string_view path) {
    const auto bytes = fs->readFile(path, error);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
  }
  std::vector<output::DirectoryEntry> list(std::string_view path = "") {
    return fs->listDirectory(path, error).value_or(std::vector<output::DirectoryEntry>{});
  }
  std::vector<std::string> names(std::string_view path = "") {
    std::vector<std::string> names;
    for (const output::DirectoryEntry& entry : list(path)) names.push_back(entry.name);
    return names;
  }
  // The check's report; `ok` gets its result.
  std::string check(bool& ok) {
    std::string report;
    ok = fs->check(report);
    return report;
  }

  DiskImage image;
  std::unique_ptr<output::DiskFileSystem> fs;
  std::string error;
};

// Text of n bytes that differ from sector to sector.
inline std::string pattern(std::size_t n, int seed = 1) {
  std::string text(n, '\0');
  for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>((i * 31 + static_cast<std::size_t>(seed) * 7) & 0xFF);
  return text;
}

inline uint32_t word16At(const uint8_t* p) { return p[0] | (static_cast<uint32_t>(p[1]) << 8); }

}  // namespace kvl::test
