// What DOS 2 and SpartaDOS share, one suite run over each: the names and
// paths they refuse, and the trees of directories of MyDOS and SpartaDOS.
// What only one of them does (the stored forms, locks and protection, maps
// and chains) stays in its own file's tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/open_disk.h"

namespace kvl::output {
namespace {

using test::OpenDisk;

struct FileSystemCase {
  const char* name;
  DiskImage (*format)();  // an empty disk of the file system
};

void PrintTo(const FileSystemCase& c, std::ostream* os) { *os << c.name; }

std::string nameOf(const ::testing::TestParamInfo<FileSystemCase>& info) { return info.param.name; }

DiskImage dos2() { return test::formatDos2(); }
DiskImage myDos() { return test::formatDos2(720, 128, true); }
DiskImage sparta() { return test::formatSparta(720, 256); }

class EveryFileSystem : public ::testing::TestWithParam<FileSystemCase> {};

TEST_P(EveryFileSystem, RefusesNamesAndPathsThatLeadNowhere) {
  OpenDisk disk(GetParam().format());
  ASSERT_TRUE(disk.write("SAFE", "x")) << disk.error;
  struct Case {
    const char* path;
    std::string message;
  };
  const Case writes[] = {
      {"", "no file name given"},
      {"TOOLONGNAME",
       "invalid file name 'TOOLONGNAME' (1-8 letters or digits starting with a letter, optional "
       ".EXT of up to 3)"},
      {"TOOLONGNAME.BAS",
       "invalid file name 'TOOLONGNAME.BAS' (1-8 letters or digits starting with a letter, "
       "optional .EXT of up to 3)"},
      {"NONAME>X", "directory not found on the disk: NONAME"},
      {"GAMES>X.BAS", "directory not found on the disk: GAMES"},
      {"SAFE>X", "SAFE is not a directory"},
  };
  for (const Case& c : writes) {
    SCOPED_TRACE(c.path);
    EXPECT_FALSE(disk.write(c.path, "x"));
    EXPECT_EQ(disk.error, c.message);
  }
  EXPECT_FALSE(disk.read("MISSING"));
  EXPECT_EQ(disk.error, "file not found on the disk: MISSING");
  EXPECT_FALSE(disk.read("SAFE>X"));
  EXPECT_EQ(disk.error, "SAFE is not a directory");
  EXPECT_EQ(disk.read("safe"), "x");
}

INSTANTIATE_TEST_SUITE_P(Dos2AndSparta, EveryFileSystem,
                         ::testing::Values(FileSystemCase{"Dos2", dos2}, FileSystemCase{"MyDos", myDos},
                                           FileSystemCase{"Sparta", sparta}),
                         nameOf);

// The file systems with directories in directories.
class DirectoryTrees : public ::testing::TestWithParam<FileSystemCase> {};

TEST_P(DirectoryTrees, HoldFilesInSubdirectories) {
  DiskImage image = GetParam().format();
  ASSERT_TRUE(test::makeDirectory(image, "GAMES"));
  ASSERT_TRUE(test::makeDirectory(image, "GAMES>OLD"));
  OpenDisk disk(image);
  ASSERT_TRUE(disk.write("GAMES>SNAKE.BAS", "snake")) << disk.error;
  ASSERT_TRUE(disk.write("D1:GAMES>OLD>PONG", "pong")) << disk.error;
  // Every separator a path may use: >, / and \, and : after a directory.
  EXPECT_EQ(disk.read("D:GAMES>SNAKE.BAS"), "snake");
  EXPECT_EQ(disk.read("GAMES/SNAKE.BAS"), "snake");
  EXPECT_EQ(disk.read("GAMES/OLD/PONG"), "pong");
  EXPECT_EQ(disk.read("GAMES\\OLD:PONG"), "pong");
  const std::vector<DirectoryEntry> root = disk.list();
  ASSERT_EQ(root.size(), 1u);
  EXPECT_TRUE(root[0].isDirectory);
  EXPECT_EQ(disk.names("GAMES"), (std::vector<std::string>{"OLD", "SNAKE.BAS"}));
  EXPECT_FALSE(disk.read("GAMES"));
  EXPECT_EQ(disk.error, "GAMES is a directory");
  EXPECT_FALSE(disk.write("GAMES", "x"));
  EXPECT_EQ(disk.error, "GAMES is a directory");
  bool ok = false;
  EXPECT_EQ(disk.check(ok), "");
  EXPECT_TRUE(ok);
}

INSTANTIATE_TEST_SUITE_P(MyDosAndSparta, DirectoryTrees,
                         ::testing::Values(FileSystemCase{"MyDos", myDos}, FileSystemCase{"Sparta", sparta}),
                         nameOf);

}  // namespace
}  // namespace kvl::output
