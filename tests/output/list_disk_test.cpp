// --dir: the listing of each file system, directories breadth-first, and the
// disks that cannot be listed, looping ones among them.

#include "output/list_disk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <future>

#include "helpers/disk_images.h"
#include "helpers/open_disk.h"
#include "helpers/test_files.h"

namespace kvl::output {
namespace {

using test::OpenDisk;
using test::word16At;

namespace fs = std::filesystem;

class ListDisk : public ::testing::Test {
 protected:
  // Lists the image written to a file of the test's folder.
  int list(const DiskImage& image) {
    const fs::path path = test::writeAtr(dir / "disk.atr", image);
    return listPath(path);
  }
  int listPath(const fs::path& path) {
    out.clear();
    err.clear();
    return listDisk(path, out, err);
  }

  const test::TempDir dir{"kvl-dir"};
  std::string out;
  std::string err;
};

TEST_F(ListDisk, EmptyDos2) {
  EXPECT_EQ(list(test::formatDos2()), 0);
  EXPECT_EQ(out, "DOS 2, single density\n707 free sector(s)\n");
  EXPECT_EQ(err, "");
}

TEST_F(ListDisk, EachFileSystem) {
  struct Case {
    const char* name;
    DiskImage image;
    std::string listing;
  };
  DiskImage dos2 = test::formatDos2();
  ASSERT_TRUE(test::putFile(dos2, "AUTORUN.SYS", std::string(300, 'a')));
  ASSERT_TRUE(test::putFile(dos2, "README", "r"));

  DiskImage mydos = test::formatDos2(720, 128, true);
  ASSERT_TRUE(test::putFile(mydos, "TOP.BAS", "t"));
  ASSERT_TRUE(test::makeDirectory(mydos, "GAMES"));
  ASSERT_TRUE(test::makeDirectory(mydos, "GAMES>OLD"));
  ASSERT_TRUE(test::makeDirectory(mydos, "TOOLS"));
  ASSERT_TRUE(test::putFile(mydos, "GAMES>SNAKE.BAS", "s"));
  ASSERT_TRUE(test::putFile(mydos, "GAMES>OLD>PONG.BAS", "p"));
  ASSERT_TRUE(test::putFile(mydos, "TOOLS>EDIT.COM", std::string(200, 'e')));

  DiskImage lite = test::formatLiteDos(720, 2);
  ASSERT_TRUE(test::putFile(lite, "GAME.BAS", std::string(130, 'g')));

  DiskImage sparta = test::formatSparta(720, 256, 0x20, "DISK1");
  ASSERT_TRUE(test::putFile(sparta, "X32.DOS", std::string(1000, 'x')));
  ASSERT_TRUE(test::makeDirectory(sparta, "GAMES"));
  ASSERT_TRUE(test::putFile(sparta, "GAMES>SNAKE.BAS", "snake"));

  const Case cases[] = {
      {"DOS 2", dos2,
       "DOS 2, single density\nAUTORUN.SYS\t3\t?\nREADME\t1\t?\n703 free sector(s)\n"},
      // Each directory after the root under a heading of its path.
      {"MyDOS", mydos,
       "MyDOS, 720 sectors of 128 bytes\n"
       "TOP.BAS\t1\t?\nGAMES>\nTOOLS>\n"
       "\nGAMES:\nOLD>\nSNAKE.BAS\t1\t?\n"
       "\nTOOLS:\nEDIT.COM\t2\t?\n"
       "\nGAMES>OLD:\nPONG.BAS\t1\t?\n\n"},
      {"LiteDOS", lite,
       "LiteDOS, 2 sector(s) per cluster, room for 24 files\nGAME.BAS\t2\t?\n"},
      {"SpartaDOS", sparta,
       "SpartaDOS file system 2.0, volume DISK1\nX32.DOS\t5\t1000\nGAMES>\n\nGAMES:\nSNAKE.BAS\t2\t5\n\n"},
  };
  // The free-sector line ends each listing; where a case does not give it,
  // it is the count the disk's map records.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenDisk disk(c.image);
    const std::string free = std::to_string(disk.fs->freeSectors()) + " free sector(s)\n";
    EXPECT_EQ(list(c.image), 0) << err;
    const bool hasFree = c.listing.find(" free sector(s)\n") != std::string::npos;
    EXPECT_EQ(out, hasFree ? c.listing : c.listing + free);
    EXPECT_EQ(err, "");
  }
}

TEST_F(ListDisk, FilesThatCannotBeListed) {
  EXPECT_EQ(listPath(dir / "missing.atr"), 1);
  EXPECT_EQ(err, "Korvale: error KVL001: " + (dir / "missing.atr").string() + ": cannot open\n");
  EXPECT_EQ(out, "");
  const fs::path text = dir.write("text.atr", "hello");
  EXPECT_EQ(listPath(text), 1);
  EXPECT_EQ(err, "Korvale: error KVL001: " + text.string() +
                     ": not an ATR disk image (missing $96 $02 header)\n");
  EXPECT_EQ(list(test::blankDisk(720)), 1);
  EXPECT_EQ(err, "Korvale: error KVL001: " + (dir / "disk.atr").string() +
                     ": unknown file system (supported: Atari DOS 2.x, MyDOS, WolfDOS, SpartaDOS, "
                     "BW-DOS, LiteDOS)\n");
}

// A named pipe is no disk image: it is refused at once, as every other
// input that is not a regular file is, instead of waiting in open() for a
// writer that never comes. Should the listing wait all the same, the test
// opens the pipe's other end after a while, which lets it go on, and fails.
TEST_F(ListDisk, ANamedPipeIsRefusedWithoutWaiting) {
  const fs::path pipe = dir / "pipe.atr";
  if (!test::makeNamedPipe(pipe)) GTEST_SKIP() << test::kNoNamedPipes;
  std::future<int> status = std::async(std::launch::async, [&] { return listPath(pipe); });
  if (status.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    std::ofstream writer(pipe, std::ios::binary);
    writer.close();
    status.wait();
    FAIL() << "--dir of a named pipe waited for a writer";
  }
  EXPECT_EQ(status.get(), 1);
  EXPECT_EQ(err, "Korvale: error KVL001: " + pipe.string() + ": cannot open file '" +
                     pipe.string() + "' (not a regular file)\n");
  EXPECT_EQ(out, "");
}

TEST_F(ListDisk, ABrokenDirectoryStopsTheWalk) {
  DiskImage image = test::formatDos2(720, 128, true);
  ASSERT_TRUE(test::makeDirectory(image, "SUB"));
  ASSERT_TRUE(test::putFile(image, "AFTER", "a"));
  image.sector(361)[3] = 0;  // SUB begins at sector 0
  image.sector(361)[4] = 0;
  EXPECT_EQ(list(image), 1);
  EXPECT_EQ(out, "MyDOS, 720 sectors of 128 bytes\nSUB>\nAFTER\t1\t?\n");
  EXPECT_EQ(err, "Korvale: error KVL001: " + (dir / "disk.atr").string() + ": broken directory SUB\n");
}

TEST_F(ListDisk, LoopingDirectoriesAreListedOnce) {
  // MyDOS: SUB holds an entry that is the root again.
  DiskImage mydos = test::formatDos2(720, 128, true);
  ASSERT_TRUE(test::makeDirectory(mydos, "SUB"));
  ASSERT_TRUE(test::putFile(mydos, "SUB>FILE", "f"));
  uint8_t* entry = mydos.sector(word16At(mydos.sector(361) + 3)) + 16;
  entry[0] = 0x10;
  entry[3] = 361 & 0xFF;
  entry[4] = 361 >> 8;
  std::memcpy(entry + 5, "BACK       ", 11);
  EXPECT_EQ(list(mydos), 1);
  EXPECT_EQ(out,
            "MyDOS, 720 sectors of 128 bytes\nSUB>\n\nSUB:\nFILE\t1\t?\nBACK>\n\n" +
                std::to_string(OpenDisk(mydos).fs->freeSectors()) + " free sector(s)\n");
  EXPECT_EQ(err, "Korvale: error KVL001: " + (dir / "disk.atr").string() +
                     ": SUB>BACK leads back to a directory already listed (a directory loop)\n");

  // SpartaDOS: a subdirectory whose map is its parent's.
  DiskImage sparta = test::formatSparta(720);
  ASSERT_TRUE(test::makeDirectory(sparta, "A"));
  ASSERT_TRUE(test::makeDirectory(sparta, "A>B"));
  OpenDisk disk(sparta);
  const uint32_t aMap = disk.list()[0].firstSector;
  uint8_t* aData = disk.image.sector(word16At(disk.image.sector(aMap) + 4));
  aData[23 + 1] = static_cast<uint8_t>(aMap);
  aData[23 + 2] = static_cast<uint8_t>(aMap >> 8);
  EXPECT_EQ(list(disk.image), 1);
  EXPECT_EQ(out.substr(0, out.rfind('\n', out.size() - 2) + 1),
            "SpartaDOS file system 2.1\nA>\n\nA:\nB>\n\n");
  EXPECT_EQ(err, "Korvale: error KVL001: " + (dir / "disk.atr").string() +
                     ": A>B leads back to a directory already listed (a directory loop)\n");
}

TEST_F(ListDisk, ADeepTreeTakesLinesOfBoundedLength) {
  // 2000 directories A, each inside the one before: those whose path fits
  // in 255 bytes (A>A>...>A, 128 of them) are listed, each under its path
  // once; the 129th is named as an error and not entered.
  DiskImage image = test::spartaDiskWithNestedDirectories(2000);
  const std::size_t free = OpenDisk(image).fs->freeSectors();
  EXPECT_EQ(list(image), 1);
  std::string expected = "SpartaDOS file system 2.1\nA>\n";
  std::string path = "A";
  for (int depth = 1; depth <= 128; ++depth, path += ">A") expected += "\n" + path + ":\nA>\n";
  EXPECT_EQ(out, expected + "\n" + std::to_string(free) + " free sector(s)\n");
  EXPECT_EQ(err, "Korvale: error KVL001: " + (dir / "disk.atr").string() + ": " + path +
                     ": its path is longer than 255 bytes, more than an Atari DOS takes; it is "
                     "not listed\n");
  EXPECT_LT(out.size(), 40000u);
}

TEST_F(ListDisk, MapsThatRunIntoAnotherAreReported) {
  // SECOND's map goes on into FIRST's, as does the map of the directory
  // GAMES: each is counted up to the join and reported, GAMES is not
  // entered, and the rest of the disk is listed.
  DiskImage image = test::formatSparta(720);
  ASSERT_TRUE(test::putFile(image, "FIRST", std::string(600, 'f')));
  ASSERT_TRUE(test::putFile(image, "SECOND", std::string(300, 's')));
  ASSERT_TRUE(test::makeDirectory(image, "GAMES"));
  ASSERT_TRUE(test::putFile(image, "GAMES>SNAKE.BAS", "snake"));
  ASSERT_TRUE(test::putFile(image, "LAST", "l"));
  OpenDisk disk(image);
  const std::vector<DirectoryEntry> root = disk.list();
  ASSERT_EQ(root.size(), 4u);
  for (const int joined : {1, 2}) {
    uint8_t* map = disk.image.sector(root[joined].firstSector);
    map[0] = static_cast<uint8_t>(root[0].firstSector);
    map[1] = static_cast<uint8_t>(root[0].firstSector >> 8);
  }
  EXPECT_EQ(list(disk.image), 1);
  EXPECT_EQ(out, "SpartaDOS file system 2.1\nFIRST\t4\t600\nSECOND\t3\t300\nGAMES>\nLAST\t2\t1\n" +
                     std::to_string(disk.fs->freeSectors()) + " free sector(s)\n");
  const std::string start = "Korvale: error KVL001: " + (dir / "disk.atr").string() + ": ";
  EXPECT_EQ(err, start + "SECOND: broken sector map\n" + start + "GAMES: broken sector map\n");
}

TEST_F(ListDisk, ADirectoryLengthOffTheGridOfEntriesIsReported) {
  // The whole entries are listed, the directory's length named as an error.
  DiskImage image = test::formatSparta(720);
  ASSERT_TRUE(test::putFile(image, "A", "a"));
  ASSERT_TRUE(test::makeDirectory(image, "GAMES"));
  ASSERT_TRUE(test::putFile(image, "GAMES>SNAKE.BAS", "snake"));
  ASSERT_TRUE(test::putFile(image, "B", "b"));
  OpenDisk disk(image);
  const auto lengthOf = [&](uint32_t map, uint32_t length) {
    uint8_t* header = disk.image.sector(word16At(disk.image.sector(map) + 4));
    header[3] = static_cast<uint8_t>(length);
  };
  lengthOf(word16At(disk.image.sector(1) + 9), 4 * 23 + 5);
  lengthOf(disk.list()[1].firstSector, 2 * 23 - 1);
  EXPECT_EQ(list(disk.image), 1);
  EXPECT_EQ(out, "SpartaDOS file system 2.1\nA\t2\t1\nGAMES>\nB\t2\t1\n\nGAMES:\n\n" +
                     std::to_string(disk.fs->freeSectors()) + " free sector(s)\n");
  const std::string start = "Korvale: error KVL001: " + (dir / "disk.atr").string() + ": ";
  EXPECT_EQ(err, start + "directory length 97 is not a whole number of 23-byte entries\n" + start +
                     "GAMES: directory length 45 is not a whole number of 23-byte entries\n");
}

}  // namespace
}  // namespace kvl::output
