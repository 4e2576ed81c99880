#pragma once
// Files for tests: a fresh temporary directory per test, and whole-file reads
// and writes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kvl::test {

// Makes a new, empty directory below the system's temporary directory,
// named after `prefix`, and returns its path. Throws std::system_error when
// it cannot be made.
std::filesystem::path makeTempDirectory(const std::string& prefix);

// A new, empty directory made by makeTempDirectory; removed with all it
// holds when the object goes.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "kvl-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  operator const std::filesystem::path&() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

  // Writes a file below the directory, making the folders on its way, and
  // returns its path.
  std::filesystem::path write(const std::filesystem::path& name, const std::string& bytes) const;
  std::filesystem::path write(const std::filesystem::path& name,
                              const std::vector<std::uint8_t>& bytes) const;

 private:
  std::filesystem::path path_;
};

// Makes a symbolic link; false when this system makes none for the tests
// (wine, Windows without the right to).
bool makeSymlink(const std::filesystem::path& target, const std::filesystem::path& link);
inline constexpr const char* kNoSymlinks = "no symbolic links can be made here";

// Makes a named pipe (a FIFO); false where the system has none in its file
// system (Windows).
bool makeNamedPipe(const std::filesystem::path& path);
inline constexpr const char* kNoNamedPipes = "no named pipes can be made here";

// Whether taking the write rights away from a file (or a folder) keeps this
// process from writing it (a new file into the folder): not for root, and a
// folder's read-only flag means nothing on Windows.
bool readOnlyFileHolds();
bool readOnlyFolderHolds();

// A device any number of writers may write to: /dev/null, or NUL on
// Windows.
std::filesystem::path nullDevice();

// The whole file; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);
std::vector<std::uint8_t> readBytes(const std::filesystem::path& path);

// Replaces the file with the bytes, making the folders on its way.
void writeFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace kvl::test
