/*
 * Gives tests scratch directories and whole-file input and output, and finds out what the system
 * they run on permits. A TempDir owns one freshly made directory, writes into it through writeFile
 * and deletes the tree when destroyed. The two rights checks use such a directory: they withdraw
 * write rights, try a real open and put the rights back, so the answer comes from the system
 * itself.
 */
#include "helpers/test_files.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace kvl::test {

namespace fs = std::filesystem;

fs::path makeTempDirectory(const std::string& prefix) {
  // A name nobody has taken: create_directory says whether it made it.
  static std::mt19937_64 generator{std::random_device{}()};
  const fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "-%012llx",
                  static_cast<unsigned long long>(generator() & 0xFFFFFFFFFFFFull));
    const fs::path candidate = base / (prefix + suffix);
    std::error_code ec;
    // False without an error means a directory of that name exists, so another name is tried; a
    // real error throws at once.
    if (fs::create_directory(candidate, ec)) return candidate;
    if (ec) throw std::system_error(ec, "cannot make the directory " + candidate.string());
  }
  throw std::system_error(std::make_error_code(std::errc::file_exists),
                          "cannot make a directory in " + base.string());
}

TempDir::TempDir(const std::string& prefix) : path_(makeTempDirectory(prefix)) {}

TempDir::~TempDir() {
  // A test may have taken the owner's rights away; give them back so that
  // everything can go.
  std::error_code ignored;
  // Only the top directory gets its rights back here. Errors are taken as codes, since an
  // exception leaving a destructor would end the program.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

// An absolute `name` would replace path_ in the join, so it must be relative.
fs::path TempDir::write(const fs::path& name, const std::string& bytes) const {
  const fs::path path = path_ / name;
  writeFile(path, bytes);
  return path;
}

fs::path TempDir::write(const fs::path& name, const std::vector<std::uint8_t>& bytes) const {
  return write(name, std::string(bytes.begin(), bytes.end()));
}

bool makeSymlink(const fs::path& target, const fs::path& link) {
  std::error_code ec;
  fs::create_symlink(target, link, ec);
  return !ec;
}

bool makeNamedPipe(const fs::path& path) {
#ifdef _WIN32
  (void)path;
  return false;
#else
  return ::mkfifo(path.c_str(), 0600) == 0;
#endif
}

namespace {

// Whether opening for writing fails once the rights are taken away.
bool writeRefused(const fs::path& path) {
  // Append mode keeps existing content and creates a missing file, which the folder check relies
  // on.
  std::ofstream out(path, std::ios::binary | std::ios::app);
  return !out;
}

}  // namespace

bool readOnlyFileHolds() {
  const TempDir dir("kvl-rights");
  const fs::path file = dir.write("probe", "x");
  fs::permissions(file, fs::perms::owner_read);
  const bool holds = writeRefused(file);
  fs::permissions(file, fs::perms::owner_all);
  return holds;
}

bool readOnlyFolderHolds() {
  const TempDir dir("kvl-rights");
  // The execute right stays so that names in the folder can still be looked up and only creating
  // one is refused.
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  const bool holds = writeRefused(dir / "probe");
  fs::permissions(dir.path(), fs::perms::owner_all);
  return holds;
}

fs::path nullDevice() { return fs::path::preferred_separator == '\\' ? "NUL" : "/dev/null"; }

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
  // Opening truncates the old content, and the temporary stream closes at the end of the
  // statement, before the caller reads the file back.
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace kvl::test
