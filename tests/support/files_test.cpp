// Whole-file reads and writes and the lookup beside the program.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "helpers/test_files.h"
#include "support/diagnostics.h"
#include "support/files.h"

namespace kvl {
namespace {
namespace fs = std::filesystem;

// Each test gets its own fixture object and so its own dir_, which lets a test compare the whole
// list of names in the folder.
class Files : public ::testing::Test {
 protected:
  fs::path write(const std::string& name, const std::string& content) {
    return dir_.write(name, content);
  }
  // The names in the folder, to see that no temporary file is left behind.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    // The directory iterator gives names in no fixed order, so they are sorted before a
    // comparison.
    std::sort(names.begin(), names.end());
    return names;
  }
  const test::TempDir dir_{"kvl-files"};
};

TEST_F(Files, ReadBytesAndText) {
  // The length 5 is needed because the bytes include a zero, where a plain literal would end. The
  // zero, the CR LF pair and the byte above 127 show that neither reader translates or cuts the
  // content.
  const fs::path path = write("a.bin", std::string("x\r\n\0\x9b", 5));
  std::string error;
  const auto bytes = readFileBytes(path, error);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, (std::vector<uint8_t>{'x', '\r', '\n', 0, 0x9B}));
  const auto text = readTextFile(path, error);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, std::string("x\r\n\0\x9b", 5));

  // An empty file gives a result that holds no bytes, which callers can tell from a failed read,
  // where there is no result.
  const auto empty = readFileBytes(write("empty", ""), error);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

// The same error string is used for every call, so each failure has to replace the text left by
// the one before. Both readers must give the same message for the same cause.
TEST_F(Files, ReadFailures) {
  std::string error;
  const fs::path missing = dir_ / "missing.bas";
  EXPECT_FALSE(readFileBytes(missing, error));
  EXPECT_EQ(error, "cannot open file '" + missing.string() + "'");
  EXPECT_FALSE(readTextFile(missing, error));
  EXPECT_EQ(error, "cannot open file '" + missing.string() + "'");

  // A directory reads as nothing, not as an empty file, and is named as one.
  const std::string notAFile =
      std::string("'").append(dir_.path().string()).append("' is a directory, not a file");
  EXPECT_FALSE(readFileBytes(dir_, error));
  EXPECT_EQ(error, notAFile);
  EXPECT_FALSE(readTextFile(dir_, error));
  EXPECT_EQ(error, notAFile);
}

TEST_F(Files, SixteenMiBIsTheLimit) {
  std::string error;
  const fs::path path = dir_ / "big.bin";
  // Growing an empty file by resize_file fills it with zeros, so the test needs no buffer of its
  // own for the content. The limit itself is still accepted; one byte more is refused.
  fs::resize_file(write("big.bin", ""), kMaxHostFileBytes);
  const auto bytes = readFileBytes(path, error);
  ASSERT_TRUE(bytes) << error;
  EXPECT_EQ(bytes->size(), kMaxHostFileBytes);
  fs::resize_file(path, kMaxHostFileBytes + 1);
  EXPECT_FALSE(readFileBytes(path, error));
  EXPECT_NE(error.find(path.string()), std::string::npos);
  EXPECT_NE(error.find("16 MiB"), std::string::npos);
}

// Each content is shorter than the last, three bytes, then one, then none, so bytes left over from
// an earlier write would show up in the comparison.
TEST_F(Files, WriteReplacesWholeAndLeavesNoTemporary) {
  std::string error;
  const fs::path path = dir_ / "out.xex";
  ASSERT_TRUE(writeFileBytes(path, {1, 2, 3}, error)) << error;
  EXPECT_EQ(test::readFile(path), "\x01\x02\x03");
  ASSERT_TRUE(writeFileBytes(path, {9}, error));
  EXPECT_EQ(test::readFile(path), "\x09");
  ASSERT_TRUE(writeFileBytes(path, {}, error));
  EXPECT_EQ(test::readFile(path), "");
  EXPECT_EQ(entries(), (std::vector<std::string>{"out.xex"}));
}

TEST_F(Files, DevicesAreWrittenInPlace) {
  // /dev/null, or NUL on Windows, where the C runtime sees no file at all.
  std::string error;
  EXPECT_TRUE(writeFileBytes(test::nullDevice(), {1, 2, 3}, error)) << error;
  // The device is outside the test folder; the empty list shows that the write put nothing in here
  // either.
  EXPECT_EQ(entries(), std::vector<std::string>{});
}

TEST_F(Files, WriteKeepsPermissionsAndSymbolicLinks) {
  std::string error;
  const fs::path target = write("real.txt", "old");
  // The execute bit serves as the marker, since a newly created file would not normally have it.
  // It must still be on the target after the write.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec);
  const fs::path link = dir_ / "link.txt";
  if (!test::makeSymlink(target, link)) GTEST_SKIP() << test::kNoSymlinks;
  // Writing through the link has to change real.txt and leave link.txt a link; replacing the name
  // itself would turn the link into a plain file and keep the old text in the target.
  ASSERT_TRUE(writeFileBytes(link, {'n', 'e', 'w'}, error)) << error;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(test::readFile(target), "new");
  EXPECT_NE(fs::status(target).permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST_F(Files, FailedWriteLeavesTheOldFile) {
  std::string error;
  EXPECT_FALSE(writeFileBytes("", {1}, error));
  EXPECT_EQ(error, "cannot write file ''");

  const fs::path missingDir = dir_ / "no" / "such" / "x.xex";
  EXPECT_FALSE(writeFileBytes(missingDir, {1}, error));
  EXPECT_EQ(error, "cannot write file '" + missingDir.string() + "'");

  EXPECT_FALSE(writeFileBytes(dir_, {1}, error));  // a directory is not replaced
  EXPECT_TRUE(fs::is_directory(dir_));

  // A full device: the write fails and is reported (close or flush fails).
  if (fs::exists("/dev/full")) {
    EXPECT_FALSE(writeFileBytes("/dev/full", {1, 2, 3}, error));
    EXPECT_EQ(error, "cannot write file '/dev/full'");
  }

  // A privileged user can write despite the permission bits, so the two permission checks run only
  // where the helpers say that the bits hold.
  if (test::readOnlyFileHolds()) {
    const fs::path readOnly = write("ro.xex", "old");
    fs::permissions(readOnly, fs::perms::owner_read);
    EXPECT_FALSE(writeFileBytes(readOnly, {1}, error));
    EXPECT_EQ(test::readFile(readOnly), "old");
    fs::permissions(readOnly, fs::perms::owner_all);
  }
  if (test::readOnlyFolderHolds()) {
    const fs::path old = write("keep.xex", "old");
    // The file itself stays writable and only its folder refuses new entries. The write must then
    // fail with the old content kept, not fall back to overwriting the file in place.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(writeFileBytes(old, {1}, error));
    // Removing entries needs write permission on the folder, so it is given back here.
    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_EQ(test::readFile(old), "old");
  }
}

TEST_F(Files, WriteTextFileReportsError202) {
  std::vector<std::string> lines;
  // With no list of files there is no place to print, so the line expected below starts with
  // Korvale.
  Diagnostics diagnostics(nullptr);
  diagnostics.sink = [&](const std::string& line) { lines.push_back(line); };

  writeTextFile("", "x", diagnostics);  // an output that was not asked for
  EXPECT_EQ(diagnostics.errors, 0);

  const fs::path path = dir_ / "list.txt";
  writeTextFile(path, "10 PRINT\n", diagnostics);
  EXPECT_EQ(test::readFile(path), "10 PRINT\n");
  EXPECT_EQ(diagnostics.errors, 0);

  const fs::path bad = dir_ / "none" / "list.txt";
  writeTextFile(bad, "x", diagnostics);
  EXPECT_EQ(diagnostics.errors, 1);
  ASSERT_EQ(lines.size(), 1u);
  // The path appears twice: once as the subject of error 202 and once inside the message that the
  // failed write gives.
  EXPECT_EQ(lines[0], "Korvale: error KVL202: " + bad.string() + ": cannot write file '" +
                          bad.string() + "'");
}

// The current directory belongs to the whole process, so it is saved first and put back at the
// end. The checks between are EXPECTs, which carry on after a failure and so still reach that last
// step.
TEST_F(Files, ResolveProgramPath) {
  write("games/font.fnt", "g");
  write("games/prog.bas", "10 END");
  write("games/disk.atr", "");
  Options options;
  options.input = dir_ / "games" / "prog.bas";

  // Not in the current directory: taken from the program's directory.
  const fs::path cwd = fs::current_path();
  fs::current_path(dir_);
  EXPECT_EQ(resolveProgramPath(options, "font.fnt"), dir_ / "games" / "font.fnt");
  // Found in the current directory first.
  write("font.fnt", "c");
  // The path comes back relative, just as it was given, not joined to the current directory.
  EXPECT_EQ(resolveProgramPath(options, "font.fnt"), "font.fnt");
  // Missing everywhere, or absolute: unchanged.
  EXPECT_EQ(resolveProgramPath(options, "none.fnt"), "none.fnt");
  EXPECT_EQ(resolveProgramPath(options, dir_ / "x" / "none.fnt"), dir_ / "x" / "none.fnt");
  // A program on a disk image looks beside the image.
  fs::remove(dir_ / "font.fnt");
  // The part after the colon names a program inside the image, so the folder searched is games,
  // which holds disk.atr, and not SUB. The copy in the current directory had to go first, as it
  // would have been found before this one.
  options.input = (dir_ / "games" / "disk.atr").string() + ":SUB/PROG.BAS";
  EXPECT_EQ(resolveProgramPath(options, "font.fnt"), dir_ / "games" / "font.fnt");
  fs::current_path(cwd);
}

}  // namespace
}  // namespace kvl
