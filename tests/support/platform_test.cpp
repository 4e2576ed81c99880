// The platform services and paths as UTF-8 text, on the system the tests run
// on (also under wine, for the Windows build).

#include "support/platform.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "helpers/test_files.h"
#include "support/paths.h"

namespace kvl {
namespace {
namespace fs = std::filesystem;

const std::string kLetters = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC";  // "Grüße €" in UTF-8

void setVariable(const char* name, const std::string& value) {
#ifdef _WIN32
  SetEnvironmentVariableW(pathFromText(name).c_str(), pathFromText(value).c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

void clearVariable(const char* name) {
#ifdef _WIN32
  SetEnvironmentVariableW(pathFromText(name).c_str(), nullptr);
#else
  unsetenv(name);
#endif
}

TEST(Paths, TextIsUtf8BothWays) {
  const fs::path path = pathFromText(kLetters + ".bas");
  EXPECT_EQ(pathText(path), kLetters + ".bas");
  EXPECT_EQ(pathText(path.stem()), kLetters);
  // Bytes that are not UTF-8 make some path and no exception.
  EXPECT_NO_THROW(pathText(pathFromText("a\xE9" "b")));
}

TEST(Paths, Separators) {
  EXPECT_TRUE(isPathSeparator('/'));
  EXPECT_EQ(isPathSeparator('\\'), fs::path::preferred_separator == '\\');
  EXPECT_FALSE(isPathSeparator(':'));
  EXPECT_EQ(lastElementStart("dir/sub/prog.bas"), 8u);
  EXPECT_EQ(lastElementStart("prog.bas"), 0u);
  EXPECT_EQ(lastElementStart("C:\\games\\prog.bas"), fs::path::preferred_separator == '\\' ? 9u : 0u);
}

TEST(Platform, EnvironmentVariablesAsUtf8) {
  const char* name = "KVL_PLATFORM_TEST";
  clearVariable(name);
  EXPECT_FALSE(platform::environmentVariable(name));
  setVariable(name, kLetters);
  EXPECT_EQ(platform::environmentVariable(name), kLetters);
  clearVariable(name);
}

TEST(Platform, RunningProgramDirectoryHoldsThisProgram) {
  const std::optional<fs::path> directory = platform::runningProgramDirectory();
  ASSERT_TRUE(directory);
  const auto names = platform::programFileNames("support_tests");
  EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const fs::path& name) { return fs::exists(*directory / name); }))
      << *directory;
}

TEST(Platform, FilesWithLettersOutsideAscii) {
  const test::TempDir dir("kvl-platform");
  const fs::path path = dir / pathFromText(kLetters + ".bin");
  std::FILE* created = platform::createNewFile(path);
  ASSERT_NE(created, nullptr);
  std::fputs("xy", created);
  std::fclose(created);
  // Only once.
  errno = 0;
  EXPECT_EQ(platform::createNewFile(path), nullptr);
  EXPECT_EQ(errno, EEXIST);
  std::FILE* opened = platform::openFile(path, "rb");
  ASSERT_NE(opened, nullptr);
  char text[3] = {};
  EXPECT_EQ(std::fread(text, 1, 2, opened), 2u);
  std::fclose(opened);
  EXPECT_EQ(std::string(text), "xy");
  // The name on the disk is the UTF-8 text.
  EXPECT_EQ(pathText(fs::directory_iterator(dir.path())->path().filename()), kLetters + ".bin");
}

TEST(Platform, ShortPathNames) {
  const test::TempDir dir("kvl-platform");
  const fs::path plain = dir.write("plain.xex", "x");
  EXPECT_EQ(platform::shortPathName(plain), plain);
  const fs::path lettered = dir.write(pathFromText(kLetters + " long name.xex"), "x");
  const fs::path shortened = platform::shortPathName(lettered);
  if (fs::path::preferred_separator != '\\') {
    EXPECT_EQ(shortened, lettered);
    return;
  }
  if (shortened == lettered) GTEST_SKIP() << "this file system keeps no short names";
  // A name the ANSI code page can hold, for the same file.
  const std::string text = pathText(shortened);
  EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c > 0 && c < 0x7F; })) << text;
  EXPECT_TRUE(fs::equivalent(shortened, lettered));
  // No file, no short form.
  const fs::path missing = dir / pathFromText(kLetters + ".missing");
  EXPECT_EQ(platform::shortPathName(missing), missing);
}

TEST(Platform, Devices) {
  const test::TempDir dir("kvl-platform");
  EXPECT_TRUE(platform::isDevice(test::nullDevice()));
  EXPECT_FALSE(platform::isDevice(dir.write("file", "x")));
  EXPECT_FALSE(platform::isDevice(dir.path()));
  EXPECT_FALSE(platform::isDevice(dir / "missing"));
}

TEST(Platform, FileIdentities) {
  // One file by every name it has, and nothing else: the INCLUDE check
  // tells a file included under another name by it.
  const test::TempDir dir("kvl-platform");
  const fs::path file = dir.write("sub/a.bas", "x");
  const std::optional<platform::FileIdentity> identity = platform::fileIdentity(file);
  ASSERT_TRUE(identity);
  EXPECT_EQ(platform::fileIdentity(dir / "sub" / ".." / "sub" / "a.bas"), identity);
  const fs::path linked = dir / pathFromText(kLetters + ".bas");
  fs::create_hard_link(file, linked);
  EXPECT_EQ(platform::fileIdentity(linked), identity);
  const fs::path twin = dir.write("b.bas", "x");
  EXPECT_NE(platform::fileIdentity(twin), identity);
  EXPECT_TRUE(platform::fileIdentity(twin));
  EXPECT_TRUE(platform::fileIdentity(dir / "sub"));
  EXPECT_NE(platform::fileIdentity(dir / "sub"), platform::fileIdentity(dir.path()));
  EXPECT_FALSE(platform::fileIdentity(dir / "missing.bas"));
  EXPECT_FALSE(platform::fileIdentity(fs::path()));
}

TEST(Platform, FileLocks) {
  const test::TempDir dir("kvl-platform");
  const fs::path path = dir / ".disk.atr.lock";
  platform::FileLock first;
  ASSERT_EQ(platform::tryLockFile(path, first), platform::LockAttempt::Held);
  EXPECT_TRUE(first.held());
  EXPECT_TRUE(fs::exists(path));
  // One holder at a time, also within one process.
  platform::FileLock second;
  EXPECT_EQ(platform::tryLockFile(path, second), platform::LockAttempt::Busy);
  EXPECT_FALSE(second.held());
  // Letting go removes the file.
  first.release();
  EXPECT_FALSE(first.held());
  EXPECT_FALSE(fs::exists(path));
  ASSERT_EQ(platform::tryLockFile(path, second), platform::LockAttempt::Held);
  platform::FileLock moved = std::move(second);
  EXPECT_TRUE(moved.held());
  EXPECT_FALSE(second.held());
  moved.release();
  EXPECT_FALSE(fs::exists(path));
  // A lock file left by a run that was killed is no obstacle.
  test::writeFile(path, "");
  EXPECT_EQ(platform::tryLockFile(path, first), platform::LockAttempt::Held);
  first.release();
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(platform::tryLockFile(dir / "none" / ".x.lock", first), platform::LockAttempt::Failed);
}

// The files a stop would remove: a table of its own size, each made and
// listed in one step.
TEST(Platform, ListedFiles) {
  const test::TempDir dir("kvl-platform");
  std::vector<fs::path> made;
  for (int i = 0;; ++i) {
    const fs::path path = dir / std::string("f").append(std::to_string(i)).append(".tmp");
    errno = 0;
    std::FILE* file = platform::createListedFile(path);
    if (!file) {
      EXPECT_EQ(errno, ENOSPC);
      EXPECT_FALSE(fs::exists(path));
      break;
    }
    std::fclose(file);
    made.push_back(path);
    ASSERT_LT(i, 100);
  }
  EXPECT_GE(made.size(), 2u);  // a lock and a temporary file at once
  errno = 0;
  EXPECT_EQ(platform::createListedFile(made[0]), nullptr);  // full
  platform::unlistFile(made[0]);
  errno = 0;
  EXPECT_EQ(platform::createListedFile(made[0]), nullptr);  // there already
  EXPECT_EQ(errno, EEXIST);
  for (const fs::path& path : made) platform::unlistFile(path);
}

TEST(Platform, ProgramFileNames) {
  const auto names = platform::programFileNames("atari800/atari800");
  ASSERT_FALSE(names.empty());
  // Windows starts .exe files only; elsewhere the bare name comes first.
  EXPECT_EQ(names.back(), fs::path("atari800/atari800.exe"));
  EXPECT_EQ(names.size(), fs::path::preferred_separator == '\\' ? 1u : 2u);
}

}  // namespace
}  // namespace kvl
