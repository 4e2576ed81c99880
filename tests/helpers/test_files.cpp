#include "helpers/test_files.h"

#include <stdlib.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

namespace kvl::test {

namespace fs = std::filesystem;

TempDir::TempDir(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "cannot make the directory " + pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  // A test may have taken the owner's rights away; give them back so that
  // everything can go.
  std::error_code ignored;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

fs::path TempDir::write(const fs::path& name, const std::string& bytes) const {
  const fs::path path = path_ / name;
  writeFile(path, bytes);
  return path;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::uint8_t> readBytes(const fs::path& path) {
  const std::string bytes = readFile(path);
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void writeFile(const fs::path& path, const std::string& bytes) {
  if (path.has_parent_path()) {
    std::error_code ignored;
    fs::create_directories(path.parent_path(), ignored);
  }
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace kvl::test
