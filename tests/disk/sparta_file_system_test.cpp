// SpartaDOS and BW-DOS: sector maps, directories with dates, subdirectories,
// the bitmap, and damaged maps and bitmaps.

#include <gtest/gtest.h>

#include <cstring>

#include "helpers/open_disk.h"

namespace kvl::output {
namespace {

using test::formatSparta;
using test::OpenDisk;
using test::pattern;
using test::word16At;

// The root directory's entry i (0 the header) on a fresh disk, whose root
// has one data sector: sector 4 + bitmap sectors + 1.
uint8_t* rootEntry(DiskImage& image, int i) {
  const uint32_t rootMap = word16At(image.sector(1) + 9);
  return image.sector(word16At(image.sector(rootMap) + 4)) + i * 23;
}

DiskTimestamp fixedTime() { return {24, 12, 89, 18, 30, 5}; }

// The clock fixed for one test.
class FixedClock {
 public:
  FixedClock() : before_(setDiskClock(fixedTime)) {}
  ~FixedClock() { setDiskClock(before_); }

 private:
  DiskClock before_;
};

TEST(Sparta, Descriptions) {
  struct Case {
    DiskImage image;
    std::string description;
  };
  const Case cases[] = {
      {formatSparta(720, 256, 0x21, "MYDISK"), "SpartaDOS file system 2.1, volume MYDISK"},
      {formatSparta(720, 128, 0x20), "SpartaDOS file system 2.0"},
      {formatSparta(1040, 128, 0x11, "V"), "SpartaDOS file system 1.1, volume V"},
  };
  for (const Case& c : cases) {
    OpenDisk disk(c.image);
    EXPECT_EQ(disk.fs->describe(), c.description);
    bool ok = false;
    EXPECT_EQ(disk.check(ok), "");
    EXPECT_TRUE(ok);
  }
}

TEST(Sparta, WriteReadAndList) {
  const FixedClock clock;
  struct Case {
    uint16_t sectorSize;
    uint32_t sectors;  // of a 1000-byte file, map included
  };
  for (const Case c : {Case{256, 5}, Case{128, 9}}) {
    SCOPED_TRACE(c.sectorSize);
    OpenDisk disk(formatSparta(720, c.sectorSize));
    const unsigned free = disk.fs->freeSectors();
    ASSERT_TRUE(disk.write("D1:PROG.COM", pattern(1000))) << disk.error;
    ASSERT_TRUE(disk.write("EMPTY", "")) << disk.error;
    ASSERT_TRUE(disk.write("1ST", "lenient names")) << disk.error;
    EXPECT_EQ(disk.read("prog.com"), pattern(1000));
    EXPECT_EQ(disk.read("EMPTY"), "");
    EXPECT_EQ(disk.read("1ST"), "lenient names");
    const std::vector<DirectoryEntry> entries = disk.list();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "PROG.COM");
    EXPECT_EQ(entries[0].size, 1000u);
    EXPECT_EQ(entries[0].sectors, c.sectors);
    EXPECT_EQ(entries[1].sectors, 1u);  // an empty file: its map alone
    EXPECT_EQ(entries[1].size, 0u);
    EXPECT_EQ(disk.fs->freeSectors(), free - c.sectors - 1 - 2);

    const uint8_t* entry = rootEntry(disk.image, 1);
    EXPECT_EQ(entry[0], 0x08);
    EXPECT_EQ(entry[3] | (entry[4] << 8) | (entry[5] << 16), 1000);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry + 6), 11), "PROG    COM");
    EXPECT_EQ(std::vector<uint8_t>(entry + 17, entry + 23),
              (std::vector<uint8_t>{24, 12, 89, 18, 30, 5}));
    // The header records the directory's length.
    EXPECT_EQ(rootEntry(disk.image, 0)[3], 4 * 23);
    bool ok = false;
    EXPECT_EQ(disk.check(ok), "");
    EXPECT_TRUE(ok);
  }
}

TEST(Sparta, Refusals) {
  OpenDisk disk(formatSparta(720, 256));
  ASSERT_TRUE(disk.write("SAFE", "x"));
  rootEntry(disk.image, 1)[0] |= 0x01;  // protected
  EXPECT_FALSE(disk.write("SAFE", "y"));
  EXPECT_EQ(disk.error, "file is protected on the disk: SAFE");
  EXPECT_FALSE(disk.fs->deleteFile("SAFE", disk.error));
  EXPECT_EQ(disk.error, "file is protected on the disk: SAFE");
  ASSERT_TRUE(disk.write("SAFE", "y", true)) << disk.error;
  EXPECT_EQ(rootEntry(disk.image, 1)[0], 0x09);  // still protected
  EXPECT_EQ(disk.read("SAFE"), "y");

  struct Case {
    const char* path;
    std::string message;
  };
  // (The names and paths DOS 2 refuses too are in file_systems_test.cpp.)

  const DiskImage before = disk.image;
  const unsigned free = disk.fs->freeSectors();
  EXPECT_FALSE(disk.write("HUGE", std::string(free * 256, 'x')));
  EXPECT_EQ(disk.error, "not enough free space on the disk (" + std::to_string(free + 6) +
                            " sector(s) needed, " + std::to_string(free) + " free)");
  EXPECT_EQ(disk.image.bytes, before.bytes);
}

TEST(Sparta, ReplacingCountsTheOldSectors) {
  OpenDisk disk(formatSparta(720, 256));
  ASSERT_TRUE(disk.write("OLD", pattern(9 * 256)));  // 10 sectors with its map
  // A file that leaves 5 sectors free: its data and its maps of 126 entries.
  const unsigned free = disk.fs->freeSectors();
  unsigned fill = free - 5;
  while (fill + (fill + 125) / 126 > free - 5) --fill;
  ASSERT_TRUE(disk.write("FILL", std::string(fill * 256, 'f')));
  ASSERT_EQ(disk.fs->freeSectors(), 5u);
  // 14 data sectors and a map: 15, with 5 free and 10 of the old file.
  ASSERT_TRUE(disk.write("OLD", pattern(14 * 256, 3))) << disk.error;
  EXPECT_EQ(disk.read("OLD"), pattern(14 * 256, 3));
  EXPECT_EQ(disk.fs->freeSectors(), 0u);
  EXPECT_FALSE(disk.write("OLD", pattern(15 * 256)));
  EXPECT_EQ(disk.error, "not enough free space on the disk (16 sector(s) needed, 15 free)");
  bool ok = false;
  EXPECT_EQ(disk.check(ok), "");
  EXPECT_TRUE(ok);
}

TEST(Sparta, DirectoryGrowthAndReuse) {
  // On 128-byte sectors a directory of 230 bytes (the header and 9 entries)
  // still fits two sectors with one entry more; one of 253 bytes does not.
  OpenDisk disk(formatSparta(720, 128));
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(disk.write(std::string(1, 'F').append(std::to_string(i)), ""));
  // The data sectors, their maps of 62 entries, and 2 when the directory grows.
  const auto message = [](unsigned data, unsigned grows, unsigned free) {
    return "not enough free space on the disk (" + std::to_string(data + (data + 61) / 62 + grows) +
           " sector(s) needed, " + std::to_string(free) + " free)";
  };
  const unsigned free = disk.fs->freeSectors();
  EXPECT_FALSE(disk.write("BIG", std::string(free * 128, 'x')));
  EXPECT_EQ(disk.error, message(free, 0, free));
  ASSERT_TRUE(disk.write("F9", ""));
  EXPECT_FALSE(disk.write("BIG", std::string((free - 1) * 128, 'x')));
  EXPECT_EQ(disk.error, message(free - 1, 2, free - 1));

  // A deleted entry is taken before the directory grows.
  ASSERT_TRUE(disk.fs->deleteFile("F3", disk.error)) << disk.error;
  ASSERT_TRUE(disk.write("NEW", "n")) << disk.error;
  const std::vector<std::string> names = disk.names();
  ASSERT_EQ(names.size(), 10u);
  EXPECT_EQ(names[3], "NEW");
  // Growing past two sectors takes a third one through the root's map.
  ASSERT_TRUE(disk.write("F10", "")) << disk.error;
  ASSERT_TRUE(disk.write("F11", "")) << disk.error;
  EXPECT_EQ(disk.names().size(), 12u);
  EXPECT_EQ(disk.read("NEW"), "n");
  bool ok = false;
  EXPECT_EQ(disk.check(ok), "");
  EXPECT_TRUE(ok);
}

TEST(Sparta, Subdirectories) {
  DiskImage image = formatSparta(720, 256);
  ASSERT_TRUE(test::makeDirectory(image, "GAMES"));
  ASSERT_TRUE(test::makeDirectory(image, "GAMES>OLD"));
  OpenDisk disk(image);
  ASSERT_TRUE(disk.write("GAMES>SNAKE.BAS", "snake")) << disk.error;
  ASSERT_TRUE(disk.write("GAMES>OLD>PONG", "pong")) << disk.error;
  // (Reading, listing and refusing in the tree, as on MyDOS, are in
  // file_systems_test.cpp.)
  const std::vector<DirectoryEntry> root = disk.list();
  ASSERT_EQ(root.size(), 1u);
  EXPECT_FALSE(root[0].size);
  // The parent follows the subdirectory's length.
  EXPECT_EQ(rootEntry(disk.image, 1)[3], 3 * 23);

  // OLD's map made the root's: a directory loop.
  uint8_t* games = disk.image.sector(word16At(disk.image.sector(root[0].firstSector) + 4));
  const uint32_t rootMap = word16At(disk.image.sector(1) + 9);
  games[23 + 1] = static_cast<uint8_t>(rootMap);
  games[23 + 2] = static_cast<uint8_t>(rootMap >> 8);
  bool ok = true;
  const std::string report = disk.check(ok);
  EXPECT_FALSE(ok);
  EXPECT_NE(report.find("GAMES>OLD>: directory loop (sector map " + std::to_string(rootMap) + " again)\n"),
            std::string::npos)
      << report;
}

TEST(Sparta, DamagedMaps) {
  OpenDisk disk(formatSparta(720, 256));
  ASSERT_TRUE(disk.write("LOOP", pattern(300)));
  ASSERT_TRUE(disk.write("HOLE", pattern(600)));
  const uint32_t loopMap = word16At(rootEntry(disk.image, 1) + 1);
  const uint32_t holeMap = word16At(rootEntry(disk.image, 2) + 1);
  // A map sector of 0 is a sector of zeros.
  disk.image.sector(holeMap)[6] = 0;
  disk.image.sector(holeMap)[7] = 0;
  std::string expected = pattern(600);
  std::fill(expected.begin() + 256, expected.begin() + 512, '\0');
  EXPECT_EQ(disk.read("HOLE"), expected);
  // A map that leads back to itself, once the file's length needs more.
  disk.image.sector(loopMap)[0] = static_cast<uint8_t>(loopMap);
  disk.image.sector(loopMap)[1] = static_cast<uint8_t>(loopMap >> 8);
  rootEntry(disk.image, 1)[5] = 0x40;  // 4 MB long
  EXPECT_FALSE(disk.read("LOOP"));
  EXPECT_EQ(disk.error, "broken sector map");
  EXPECT_EQ(disk.list().size(), 2u);
  disk.image.sector(holeMap)[8] = 0xFF;
  disk.image.sector(holeMap)[9] = 0xFF;
  EXPECT_FALSE(disk.read("HOLE"));
  EXPECT_EQ(disk.error, "sector map points outside the disk");
  // A root whose header says it is longer than its sectors.
  rootEntry(disk.image, 0)[5] = 0x01;
  EXPECT_FALSE(disk.fs->listDirectory("", disk.error));
  EXPECT_EQ(disk.error, "broken directory length");
}

TEST(Sparta, CheckFindsSharedAndLostSectors) {
  OpenDisk disk(formatSparta(720, 256));
  ASSERT_TRUE(disk.write("FILE", pattern(100)));
  const uint32_t map = word16At(rootEntry(disk.image, 1) + 1);
  const uint32_t rootData = word16At(disk.image.sector(word16At(disk.image.sector(1) + 9)) + 4);
  // The file's data sector is the root's, and its own is lost.
  disk.image.sector(map)[4] = static_cast<uint8_t>(rootData);
  disk.image.sector(map)[5] = static_cast<uint8_t>(rootData >> 8);
  bool ok = true;
  EXPECT_EQ(disk.check(ok), "FILE: sector " + std::to_string(rootData) +
                                " is used twice\nnote: 1 sector(s) marked in use belong to no file\n");
  EXPECT_FALSE(ok);
}

TEST(Sparta, DamagedBitmapKeepsSystemSectors) {
  // A bitmap that calls every sector free: the boot sectors, the bitmap and
  // the directory still never go to a file.
  DiskImage image = formatSparta(720, 128);
  const uint32_t bitmapSectors = image.sector(1)[15];
  for (uint32_t k = 0; k < bitmapSectors; ++k) std::memset(image.sector(4 + k), 0xFF, 128);
  OpenDisk disk(image);
  ASSERT_TRUE(disk.write("FIRST", pattern(128 * 3))) << disk.error;
  const uint32_t rootMap = word16At(disk.image.sector(1) + 9);
  const uint32_t map = word16At(rootEntry(disk.image, 1) + 1);
  EXPECT_EQ(map, rootMap + 2);  // after the root's map and its data sector
  EXPECT_EQ(disk.read("FIRST"), pattern(128 * 3));
  EXPECT_EQ(disk.names(), std::vector<std::string>{"FIRST"});
}

TEST(Sparta, AnUnusedEntryEndsTheDirectoryAndTakesTheNextFile) {
  // Header, A, an entry of flags 0 and an old entry after it: the DOS sees
  // A alone, and a new file goes where the list ends, the old entry staying
  // out of sight.
  OpenDisk disk(formatSparta(720, 256));
  ASSERT_TRUE(disk.write("A", "a"));
  ASSERT_TRUE(disk.write("GHOST", "g"));
  ASSERT_TRUE(disk.write("LAST", "l"));
  rootEntry(disk.image, 2)[0] = 0;
  EXPECT_EQ(disk.names(), std::vector<std::string>{"A"});
  ASSERT_TRUE(disk.write("NEW", "n")) << disk.error;
  EXPECT_EQ(disk.names(), (std::vector<std::string>{"A", "NEW"}));
  EXPECT_EQ(test::spartaRootNames(disk.image), (std::vector<std::string>{"A", "NEW"}));
  EXPECT_EQ(rootEntry(disk.image, 3)[0], 0);
  EXPECT_EQ(disk.read("NEW"), "n");
}

TEST(Sparta, ADirectoryLengthOffTheGridOfEntriesIsDamage) {
  // The DOS writes every directory's length as a whole number of 23-byte
  // entries. One that is not is damaged: no file is written (a new entry
  // would lie off the grid, where no reader sees it), but the whole entries
  // it holds are listed and read.
  struct Case {
    const char* name;
    const char* directory;  // whose header is changed
    uint32_t length;
    std::vector<std::string> listed;  // in the root
    std::string refusal;
  };
  const std::string damaged = "the disk is damaged: the length of ";
  const std::string rest = " is not a whole number of 23-byte entries; nothing was written";
  const Case cases[] = {
      {"the root one byte longer", "", 5 * 23 + 1, {"A", "B", "GAMES", "C"},
       damaged + "the root directory, 116 bytes," + rest},
      {"the root 77 bytes long", "", 77, {"A", "B"},
       damaged + "the root directory, 77 bytes," + rest},
      {"a subdirectory one byte long", "GAMES", 24, {"A", "B", "GAMES", "C"},
       damaged + "the directory GAMES, 24 bytes," + rest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiskImage image = formatSparta(720, 256);
    ASSERT_TRUE(test::putFile(image, "A", "a"));
    ASSERT_TRUE(test::putFile(image, "B", pattern(300)));
    ASSERT_TRUE(test::makeDirectory(image, "GAMES"));
    ASSERT_TRUE(test::putFile(image, "C", "c"));
    OpenDisk disk(image);
    const uint32_t map = std::string(c.directory).empty() ? word16At(disk.image.sector(1) + 9)
                                                          : disk.list()[2].firstSector;
    uint8_t* header = disk.image.sector(word16At(disk.image.sector(map) + 4));
    header[3] = static_cast<uint8_t>(c.length);
    header[4] = static_cast<uint8_t>(c.length >> 8);
    EXPECT_EQ(disk.names(), c.listed);
    EXPECT_EQ(disk.read("B"), pattern(300));
    const DiskImage before = disk.image;
    std::vector<std::string> paths{"NEW", "A"};
    if (c.listed.size() > 2) paths.push_back("GAMES>NEW");
    for (const std::string& path : paths) {
      SCOPED_TRACE(path);
      EXPECT_FALSE(disk.write(path, "x"));
      EXPECT_EQ(disk.error, c.refusal);
      EXPECT_EQ(disk.image.bytes, before.bytes);
    }
  }
}

// Sets sector n's bit in the bitmap (free) and counts it.
void markFree(DiskImage& image, uint32_t n) {
  const uint32_t k = n / 8;
  image.sector(4 + k / image.sectorSize)[k % image.sectorSize] |= static_cast<uint8_t>(0x80 >> (n % 8));
  uint8_t* boot = image.sector(1);
  const uint32_t count = word16At(boot + 13) + 1;
  boot[13] = static_cast<uint8_t>(count);
  boot[14] = static_cast<uint8_t>(count >> 8);
}

TEST(Sparta, ABitmapThatCallsAFileFreeIsNotWrittenOn) {
  // Two of the ways a bitmap goes wrong: a file's data sector, and the map
  // sector of a file in a subdirectory, marked free.
  for (const bool inDirectory : {false, true}) {
    SCOPED_TRACE(inDirectory);
    DiskImage image = formatSparta(720, 256);
    ASSERT_TRUE(test::makeDirectory(image, "GAMES"));
    const std::string path = inDirectory ? "GAMES>SNAKE.BAS" : "DOS.SYS";
    ASSERT_TRUE(test::putFile(image, path, pattern(2000)));
    OpenDisk disk(image);
    const std::vector<DirectoryEntry> entries = disk.list(inDirectory ? "GAMES" : "");
    const uint32_t map = entries.back().firstSector;
    const uint32_t victim = inDirectory ? map : word16At(disk.image.sector(map) + 4 + 2 * 3);
    markFree(disk.image, victim);
    const DiskImage before = disk.image;
    EXPECT_FALSE(disk.write("HELLO.COM", pattern(3000, 2)));
    EXPECT_EQ(disk.error, "the disk's free-sector map is damaged: it marks sector " + std::to_string(victim) +
                              " of " + path + " free; nothing was written");
    EXPECT_EQ(disk.image.bytes, before.bytes);
    EXPECT_EQ(disk.read(path), pattern(2000));
  }
}

TEST(Sparta, WritesThatWouldDestroyAFileAreRefused) {
  DiskImage image = formatSparta(720, 256);
  ASSERT_TRUE(test::makeDirectory(image, "GAMES"));
  ASSERT_TRUE(test::putFile(image, "GAMES>SNAKE.BAS", "snake"));
  ASSERT_TRUE(test::putFile(image, "FILE", pattern(600)));
  OpenDisk disk(image);
  // A subdirectory that cannot be read: which sectors its files use is not
  // known.
  const uint32_t games = disk.list()[0].firstSector;
  uint8_t* header = disk.image.sector(word16At(disk.image.sector(games) + 4));
  header[5] = 0x01;  // longer than its sectors
  DiskImage before = disk.image;
  EXPECT_FALSE(disk.write("NEW", "x"));
  EXPECT_EQ(disk.error, "the directory GAMES cannot be read (broken directory length), so the sectors "
                        "its files use are not known; nothing was written");
  EXPECT_EQ(disk.image.bytes, before.bytes);
  header[5] = 0;

  // A file whose map names a sector of the bitmap.
  const uint32_t map = disk.list()[1].firstSector;
  disk.image.sector(map)[8] = 4;
  disk.image.sector(map)[9] = 0;
  before = disk.image;
  EXPECT_FALSE(disk.write("NEW", "x"));
  EXPECT_EQ(disk.error,
            "the disk is damaged: sector 4 of FILE is also part of the free-sector map; nothing was written");
  EXPECT_EQ(disk.image.bytes, before.bytes);
  // Replacing that file itself is no danger to it.
  ASSERT_TRUE(disk.write("FILE", "new")) << disk.error;
  EXPECT_EQ(disk.read("FILE"), "new");
}

}  // namespace
}  // namespace kvl::output
