// The DOS 2 family: DOS 2.0, DOS 2.5 with its second map, MyDOS with
// subdirectories and 16-bit links, and what a damaged disk does to reading,
// writing and the check.

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "helpers/open_disk.h"

namespace kvl::output {
namespace {

using test::formatDos2;
using test::OpenDisk;
using test::pattern;
using test::word16At;

// Entry i of the root directory.
uint8_t* rootEntry(DiskImage& image, int i) { return image.sector(361 + i / 8) + (i % 8) * 16; }

// The sectors of a file's chain, read from the links (10-bit).
std::vector<uint32_t> chain(DiskImage& image, uint32_t first) {
  std::vector<uint32_t> sectors;
  for (uint32_t n = first; n != 0 && sectors.size() < 2000;) {
    sectors.push_back(n);
    const uint8_t* data = image.sector(n);
    const uint32_t length = image.sectorLength(n);
    n = ((data[length - 3] & 3u) << 8) | data[length - 2];
  }
  return sectors;
}

TEST(Dos2, EmptyDisks) {
  struct Case {
    const char* name;
    DiskImage image;
    std::string description;
    unsigned free;
  };
  const Case cases[] = {
      {"single density", formatDos2(720, 128), "DOS 2, single density", 707},
      {"double density", formatDos2(720, 256), "DOS 2, double density", 707},
      {"DOS 2.5", test::formatDos25(), "DOS 2.5 enhanced density", 1010},
      {"MyDOS", formatDos2(720, 128, true), "MyDOS, 720 sectors of 128 bytes", 708},
      {"MyDOS large", formatDos2(4000, 256, true), "MyDOS, 4000 sectors of 256 bytes", 4000 - 3 - 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenDisk disk(c.image);
    EXPECT_EQ(disk.fs->describe(), c.description);
    EXPECT_EQ(disk.fs->freeSectors(), c.free);
    EXPECT_TRUE(disk.list().empty());
    bool ok = false;
    EXPECT_EQ(disk.check(ok), "");
    EXPECT_TRUE(ok);
  }
}

TEST(Dos2, WriteReadAndList) {
  OpenDisk disk(formatDos2());
  const std::string big = pattern(1000);
  ASSERT_TRUE(disk.write("D1:SNAKE.BAS", big)) << disk.error;
  ASSERT_TRUE(disk.write("empty", "")) << disk.error;
  ASSERT_TRUE(disk.write("README", "hello")) << disk.error;
  EXPECT_EQ(disk.read("snake.bas"), big);
  EXPECT_EQ(disk.read("D:EMPTY"), "");
  EXPECT_EQ(disk.read("README"), "hello");

  const std::vector<DirectoryEntry> entries = disk.list();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "SNAKE.BAS");
  EXPECT_EQ(entries[0].sectors, 8u);  // 1000 bytes of 125 a sector
  EXPECT_FALSE(entries[0].size);
  EXPECT_EQ(entries[1].name, "EMPTY");
  EXPECT_EQ(entries[1].sectors, 1u);
  EXPECT_EQ(disk.fs->freeSectors(), 707u - 10);

  // The stored form: flags $42, the count, the first sector, the name; the
  // chain of 10-bit links carries the file number.
  const uint8_t* entry = rootEntry(disk.image, 0);
  EXPECT_EQ(entry[0], 0x42);
  EXPECT_EQ(word16At(entry + 1), 8u);
  EXPECT_EQ(word16At(entry + 3), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry + 5), 11), "SNAKE   BAS");
  EXPECT_EQ(chain(disk.image, 4), (std::vector<uint32_t>{4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(disk.image.sector(4)[126], 5);   // file 0 links on to sector 5
  EXPECT_EQ(disk.image.sector(11)[126], 0);  // the last sector
  EXPECT_EQ(disk.image.sector(11)[127], 1000 - 7 * 125);
  const uint8_t* empty = disk.image.sector(word16At(rootEntry(disk.image, 1) + 3));
  EXPECT_EQ(empty[127], 0);  // an empty file: one sector holding no byte
  EXPECT_EQ(empty[125] >> 2, 1);

  bool ok = false;
  EXPECT_EQ(disk.check(ok), "");
  EXPECT_TRUE(ok);
}

TEST(Dos2, NamesAndPaths) {
  OpenDisk disk(formatDos2());
  struct Case {
    const char* path;
    std::string message;
  };
  // (What SpartaDOS refuses too is in file_systems_test.cpp.)
  const Case writes[] = {
      {"D1:", "no file name given"},
      {"MY_FILE",
       "invalid file name 'MY_FILE' (1-8 letters or digits starting with a letter, optional .EXT "
       "of up to 3)"},
  };
  for (const Case& c : writes) {
    SCOPED_TRACE(c.path);
    EXPECT_FALSE(disk.write(c.path, "x"));
    EXPECT_EQ(disk.error, c.message);
  }
  // The longest names fit; a name with '_' that is on the disk can be read.
  ASSERT_TRUE(disk.write("ABCDEFGH.XYZ", "8.3")) << disk.error;
  EXPECT_EQ(disk.read("abcdefgh.xyz"), "8.3");
  ASSERT_TRUE(disk.write("MYXFILE", "lenient")) << disk.error;
  rootEntry(disk.image, 1)[7] = '_';
  EXPECT_EQ(disk.names(), (std::vector<std::string>{"ABCDEFGH.XYZ", "MY_FILE"}));
  EXPECT_EQ(disk.read("MY_FILE"), "lenient");
}

TEST(Dos2, ReplacingKeepsThePlaceAndTheLock) {
  OpenDisk disk(formatDos2());
  ASSERT_TRUE(disk.write("FIRST", pattern(1250)));   // sectors 4-13
  ASSERT_TRUE(disk.write("SECOND", "two"));          // sector 14
  const unsigned free = disk.fs->freeSectors();
  rootEntry(disk.image, 0)[0] |= 0x20;  // locked
  EXPECT_FALSE(disk.write("FIRST", "x"));
  EXPECT_EQ(disk.error, "file is locked on the disk: FIRST");
  EXPECT_FALSE(disk.fs->deleteFile("FIRST", disk.error));
  EXPECT_EQ(disk.error, "file is locked on the disk: FIRST");

  ASSERT_TRUE(disk.write("FIRST", pattern(300, 2), true)) << disk.error;
  EXPECT_EQ(rootEntry(disk.image, 0)[0], 0x62);  // in its old place, still locked
  EXPECT_EQ(chain(disk.image, word16At(rootEntry(disk.image, 0) + 3)),
            (std::vector<uint32_t>{4, 5, 6}));
  EXPECT_EQ(disk.fs->freeSectors(), free + 7);
  EXPECT_EQ(disk.read("FIRST"), pattern(300, 2));
  EXPECT_EQ(disk.read("SECOND"), "two");
  bool ok = false;
  EXPECT_EQ(disk.check(ok), "");
  EXPECT_TRUE(ok);

  rootEntry(disk.image, 0)[0] &= 0xDF;
  ASSERT_TRUE(disk.fs->deleteFile("FIRST", disk.error)) << disk.error;
  EXPECT_EQ(rootEntry(disk.image, 0)[0], 0x80);
  EXPECT_EQ(disk.names(), std::vector<std::string>{"SECOND"});
  EXPECT_EQ(disk.fs->freeSectors(), free + 10);
  // A new file takes the deleted entry.
  ASSERT_TRUE(disk.write("THIRD", "3"));
  EXPECT_EQ(disk.names(), (std::vector<std::string>{"THIRD", "SECOND"}));
}

TEST(Dos2, FullDiskAndFullDirectory) {
  OpenDisk disk(formatDos2());
  const DiskImage before = disk.image;
  EXPECT_FALSE(disk.write("HUGE", std::string(708 * 125, 'x')));
  EXPECT_EQ(disk.error, "not enough free space on the disk (708 sector(s) needed, 707 free)");
  EXPECT_EQ(disk.image.bytes, before.bytes);
  ASSERT_TRUE(disk.write("HUGE", std::string(707 * 125, 'x'))) << disk.error;
  EXPECT_EQ(disk.fs->freeSectors(), 0u);
  EXPECT_FALSE(disk.write("ONE", ""));
  EXPECT_EQ(disk.error, "not enough free space on the disk (1 sector(s) needed, 0 free)");
  // Sector 720 and the VTOC and directory sectors never went to the file.
  const std::vector<uint32_t> sectors = chain(disk.image, 4);
  ASSERT_EQ(sectors.size(), 707u);
  for (const uint32_t n : sectors) EXPECT_TRUE(n >= 4 && n <= 719 && (n < 360 || n > 368)) << n;

  OpenDisk many(formatDos2());
  for (int i = 0; i < 64; ++i) ASSERT_TRUE(many.write(std::string(1, 'F').append(std::to_string(i)), "")) << i;
  EXPECT_FALSE(many.write("F64", ""));
  EXPECT_EQ(many.error, "the directory is full (64 files)");
  EXPECT_EQ(many.list().size(), 64u);
}

TEST(Dos2, Dos25SecondMap) {
  OpenDisk disk(test::formatDos25());
  // 700 sectors fill the low map (707 sectors) almost; the next file runs past 719.
  ASSERT_TRUE(disk.write("LOW", std::string(700 * 125, 'l'))) << disk.error;
  ASSERT_TRUE(disk.write("HIGH", pattern(20 * 125))) << disk.error;
  const std::vector<uint32_t> sectors = chain(disk.image, word16At(rootEntry(disk.image, 1) + 3));
  ASSERT_EQ(sectors.size(), 20u);
  EXPECT_EQ(sectors[6], 719u);
  EXPECT_EQ(sectors[7], 721u);  // 720 passed over
  EXPECT_EQ(disk.read("HIGH"), pattern(20 * 125));
  // Both counts follow: 0 left below 720, 303 - 13 above.
  EXPECT_EQ(word16At(disk.image.sector(360) + 3), 0u);
  EXPECT_EQ(word16At(disk.image.sector(1024) + 122), 290u);
  EXPECT_EQ(disk.fs->freeSectors(), 290u);
  // The second map has the low sectors too.
  EXPECT_EQ(disk.image.sector(1024)[(100 - 48) / 8] & (0x80 >> (100 % 8)), 0);
  bool ok = false;
  EXPECT_EQ(disk.check(ok), "");
  EXPECT_TRUE(ok);
  ASSERT_TRUE(disk.fs->deleteFile("HIGH", disk.error));
  EXPECT_EQ(disk.fs->freeSectors(), 310u);
}

TEST(Dos2, MyDosLinkWidths) {
  {
    OpenDisk disk(formatDos2(4000, 256, true));
    ASSERT_TRUE(disk.write("WIDE", pattern(600))) << disk.error;
    const uint8_t* entry = rootEntry(disk.image, 0);
    EXPECT_EQ(entry[0], 0x46);
    const uint8_t* first = disk.image.sector(word16At(entry + 3));
    EXPECT_EQ(first[253], 0);  // bits 8-15 of sector 5, no file number
    EXPECT_EQ(first[254], 5);
    EXPECT_EQ(disk.read("WIDE"), pattern(600));
  }
  {
    OpenDisk disk(formatDos2(1023, 128, true));
    ASSERT_TRUE(disk.write("NARROW", pattern(600))) << disk.error;
    EXPECT_EQ(rootEntry(disk.image, 0)[0], 0x42);
    EXPECT_EQ(disk.read("NARROW"), pattern(600));
  }
}

// (Files in subdirectories, on MyDOS as on SpartaDOS, are in
// file_systems_test.cpp.)
TEST(Dos2, MyDosSubdirectories) {
  DiskImage image = formatDos2(720, 128, true);
  ASSERT_TRUE(test::makeDirectory(image, "GAMES"));
  ASSERT_TRUE(test::makeDirectory(image, "GAMES>OLD"));
  OpenDisk disk(image);
  ASSERT_TRUE(disk.write("GAMES>SNAKE.BAS", "snake")) << disk.error;
  ASSERT_TRUE(disk.write("D1:GAMES>OLD>PONG", "pong")) << disk.error;

  // A directory entry whose first sector is 0 is broken for every path.
  rootEntry(disk.image, 0)[3] = 0;
  rootEntry(disk.image, 0)[4] = 0;
  EXPECT_FALSE(disk.read("GAMES>SNAKE.BAS"));
  EXPECT_EQ(disk.error, "broken directory GAMES");
  EXPECT_FALSE(disk.fs->listDirectory("GAMES", disk.error));
  EXPECT_EQ(disk.error, "broken directory GAMES");
}

TEST(Dos2, DamagedChains) {
  OpenDisk disk(formatDos2());
  ASSERT_TRUE(disk.write("LOOP", pattern(500)));   // sectors 4-7
  ASSERT_TRUE(disk.write("OTHER", pattern(250)));  // sectors 8-9
  ASSERT_TRUE(disk.write("OUTSIDE", "x"));         // sector 10
  // LOOP's last sector leads back to its first; OTHER's first to LOOP's.
  disk.image.sector(7)[126] = 4;
  disk.image.sector(8)[126] = 5;
  disk.image.sector(10)[125] = static_cast<uint8_t>(2 * 4 + 3);  // sector $3FF: beyond the disk
  disk.image.sector(10)[126] = 0xFF;

  EXPECT_FALSE(disk.read("LOOP"));
  EXPECT_EQ(disk.error, "broken sector chain in LOOP");
  EXPECT_FALSE(disk.read("OTHER"));
  EXPECT_EQ(disk.error, "sector 5 of OTHER belongs to another file (DOS error 164)");
  EXPECT_FALSE(disk.read("OUTSIDE"));
  EXPECT_EQ(disk.error, "broken sector chain in OUTSIDE");

  bool ok = true;
  const std::string report = disk.check(ok);
  EXPECT_FALSE(ok);
  EXPECT_NE(report.find("LOOP: broken sector chain in LOOP\n"), std::string::npos) << report;
  EXPECT_NE(report.find("OTHER: sector 5 of OTHER belongs to another file (DOS error 164)\n"),
            std::string::npos)
      << report;

  // No file is written on the disk while another chain leads into a loop or
  // off the disk.
  const DiskImage before = disk.image;
  EXPECT_FALSE(disk.write("LOOP", "short"));
  EXPECT_EQ(disk.error, "the disk is damaged: sector 5 of OTHER is used twice; nothing was written");
  EXPECT_EQ(disk.image.bytes, before.bytes);
  // With OTHER and OUTSIDE mended, LOOP's own loop still keeps any other
  // file from being written, but LOOP itself may be replaced, which frees
  // what its chain reached.
  disk.image.sector(8)[126] = 9;
  disk.image.sector(10)[125] = 2 * 4;
  disk.image.sector(10)[126] = 0;
  EXPECT_FALSE(disk.write("NEW", "new"));
  EXPECT_EQ(disk.error, "the disk is damaged: sector 4 of LOOP is used twice; nothing was written");
  const unsigned free = disk.fs->freeSectors();
  ASSERT_TRUE(disk.write("LOOP", "short")) << disk.error;
  EXPECT_EQ(disk.read("LOOP"), "short");
  EXPECT_EQ(disk.fs->freeSectors(), free + 3);
}

TEST(Dos2, CheckFindsMapFaults) {
  OpenDisk disk(formatDos2());
  ASSERT_TRUE(disk.write("A", pattern(250)));  // sectors 4-5
  // Sector 5 marked free while A holds it; sector 100 marked used by nothing.
  disk.image.sector(360)[10] |= 0x80 >> 5;
  disk.image.sector(360)[10 + 100 / 8] &= static_cast<uint8_t>(~(0x80 >> (100 % 8)));
  bool ok = true;
  EXPECT_EQ(disk.check(ok),
            "sector 5 is used by a file but marked free\n"
            "note: 1 sector(s) marked in use belong to no file\n");
  EXPECT_FALSE(ok);
}

TEST(Dos2, CheckFindsDirectoryLoops) {
  DiskImage image = formatDos2(720, 128, true);
  ASSERT_TRUE(test::makeDirectory(image, "SUB"));
  OpenDisk disk(image);
  // SUB's first entry is a directory that is the root again.
  uint8_t* sub = disk.image.sector(word16At(rootEntry(disk.image, 0) + 3));
  sub[0] = 0x10;
  sub[1] = 8;
  sub[3] = 361 & 0xFF;
  sub[4] = 361 >> 8;
  std::memcpy(sub + 5, "BACK       ", 11);
  bool ok = true;
  EXPECT_EQ(disk.check(ok), "SUB>BACK>: directory loop (sector 361 again)\n");
  EXPECT_FALSE(ok);
}

// The 64 entries of a directory, 16 bytes each.
std::vector<std::string> entriesOf(DiskImage& image, uint32_t directory) {
  std::vector<std::string> entries;
  for (int i = 0; i < 64; ++i)
    entries.emplace_back(
        reinterpret_cast<const char*>(image.sector(directory + i / 8) + (i % 8) * 16), 16);
  return entries;
}

TEST(Dos2, EntriesOpenForWritingStayAsTheyAre) {
  // An entry in use with bit 0 set was opened for writing and never closed:
  // the DOS lists it nowhere and finds no file by its name, but gives its
  // place to no new file. It stays byte for byte, and its sectors go to no
  // other file, also where the map calls them free (the DOS writes its map
  // when a file is closed). Whatever its other bits, an entry in use is
  // never a free place.
  struct Case {
    const char* name;
    bool myDos;
    uint8_t flags;
    bool markedFree;
  };
  const Case cases[] = {
      {"DOS 2, $43", false, 0x43, false},
      {"MyDOS, $43", true, 0x43, false},
      {"DOS 2, $41, its sectors marked free", false, 0x41, true},
      {"MyDOS, $63 locked, its sectors marked free", true, 0x63, true},
      {"DOS 2, $47 with 16-bit links", false, 0x47, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenDisk disk(formatDos2(720, 128, c.myDos));
    ASSERT_TRUE(disk.write("FIRST", "1"));              // sector 4
    ASSERT_TRUE(disk.write("OPEN.DAT", pattern(300)));  // sectors 5-7
    ASSERT_TRUE(disk.write("LAST", "3"));               // sector 8
    rootEntry(disk.image, 1)[0] = c.flags;
    if (c.flags & 0x04)  // 16-bit links: the high byte of each next sector, no file number
      for (const uint32_t n : {5u, 6u, 7u}) disk.image.sector(n)[125] = 0;
    if (c.markedFree)
      for (const uint32_t n : {5u, 6u, 7u}) test::markSectorFree(disk.image, n);
    EXPECT_EQ(disk.names(), (std::vector<std::string>{"FIRST", "LAST"}));
    EXPECT_FALSE(disk.read("OPEN.DAT"));
    EXPECT_EQ(disk.error, "file not found on the disk: OPEN.DAT");
    const std::vector<std::string> before = entriesOf(disk.image, 361);
    const DiskImage image = disk.image;

    // A file of that name is new, and so is another: both take never-used
    // entries after LAST, and sectors from 9 on.
    ASSERT_TRUE(disk.write("OPEN.DAT", "new")) << disk.error;
    ASSERT_TRUE(disk.write("NEXT", pattern(500, 2))) << disk.error;
    const std::vector<std::string> after = entriesOf(disk.image, 361);
    for (int i = 0; i < 64; ++i) {
      SCOPED_TRACE(i);
      if (i == 3 || i == 4) continue;
      EXPECT_EQ(after[i], before[i]);
    }
    EXPECT_EQ(disk.names(), (std::vector<std::string>{"FIRST", "LAST", "OPEN.DAT", "NEXT"}));
    EXPECT_EQ(word16At(rootEntry(disk.image, 3) + 3), 9u);
    EXPECT_EQ(chain(disk.image, word16At(rootEntry(disk.image, 4) + 3)),
              (std::vector<uint32_t>{10, 11, 12, 13}));
    for (uint32_t n = 4; n <= 8; ++n)
      EXPECT_EQ(std::memcmp(disk.image.sector(n), image.sector(n), 128), 0) << "sector " << n;
    EXPECT_EQ(disk.read("OPEN.DAT"), "new");
    EXPECT_EQ(disk.read("NEXT"), pattern(500, 2));
  }

  // A directory of 63 files and an open entry is full.
  OpenDisk full(formatDos2());
  for (int i = 0; i < 64; ++i)
    ASSERT_TRUE(full.write(std::string(1, 'F').append(std::to_string(i)), "")) << i;
  rootEntry(full.image, 10)[0] = 0x43;
  const DiskImage before = full.image;
  EXPECT_FALSE(full.write("F64", ""));
  EXPECT_EQ(full.error, "the directory is full (64 files)");
  EXPECT_EQ(full.image.bytes, before.bytes);
}

TEST(Dos2, AFileWhoseFirstSectorIsZeroIsBroken) {
  OpenDisk disk(formatDos2());
  ASSERT_TRUE(disk.write("PROG.BAS", "10 PRINT 1\n"));
  rootEntry(disk.image, 0)[3] = 0;
  rootEntry(disk.image, 0)[4] = 0;
  EXPECT_FALSE(disk.read("PROG.BAS"));
  EXPECT_EQ(disk.error, "broken sector chain in PROG.BAS");
  bool ok = true;
  EXPECT_NE(disk.check(ok).find("PROG.BAS: broken sector chain in PROG.BAS\n"), std::string::npos);
  EXPECT_FALSE(ok);
}

TEST(Dos2, MyDosDiskLargerThan2048DoubleDensitySectors) {
  // Blank disks as MyDOS formats them: the VTOC's first byte is the number
  // of 256-byte VTOC sectors its map needs (10 bytes, then a bit for every
  // sector from 0) plus 2; the VTOC ends in sector 360 and grows downwards,
  // every other sector from 4 on is free.
  struct Case {
    uint32_t sectors;
    uint8_t code;
  };
  for (const Case c : {Case{1440, 3}, Case{2048, 4}, Case{3132, 4}, Case{4096, 5}, Case{8192, 7}}) {
    SCOPED_TRACE(c.sectors);
    DiskImage image = test::blankDisk(c.sectors, 256);
    image.shortBootSectors = false;
    const uint32_t vtocSectors = c.code - 2u;
    const auto vtocByte = [&](uint32_t b) { return image.sector(360 - b / 256) + b % 256; };
    uint32_t free = 0;
    for (uint32_t n = 4; n <= c.sectors; ++n) {
      if (n > 360 - vtocSectors && n <= 368) continue;
      *vtocByte(10 + n / 8) |= static_cast<uint8_t>(0x80 >> (n % 8));
      ++free;
    }
    *vtocByte(0) = c.code;
    *vtocByte(1) = static_cast<uint8_t>(free);
    *vtocByte(2) = static_cast<uint8_t>(free >> 8);
    *vtocByte(3) = static_cast<uint8_t>(free);
    *vtocByte(4) = static_cast<uint8_t>(free >> 8);
    ASSERT_EQ(free, c.sectors - 3 - vtocSectors - 8);

    OpenDisk disk(image);
    ASSERT_TRUE(disk.fs) << disk.error;
    EXPECT_EQ(disk.fs->describe(), "MyDOS, " + std::to_string(c.sectors) + " sectors of 256 bytes");
    EXPECT_EQ(disk.fs->freeSectors(), free);
    bool ok = false;
    EXPECT_EQ(disk.check(ok), "");
    EXPECT_TRUE(ok);
    // A file over the whole disk takes exactly the sectors MyDOS calls free,
    // the last sector of the disk among them.
    const std::string big = pattern(free * 253, 5);
    ASSERT_TRUE(disk.write("BIG.DAT", big)) << disk.error;
    EXPECT_EQ(disk.fs->freeSectors(), 0u);
    EXPECT_EQ(disk.read("BIG.DAT"), big);
    std::set<uint32_t> taken;
    for (uint32_t n = word16At(rootEntry(disk.image, 0) + 3); n != 0 && taken.size() <= free;) {
      taken.insert(n);
      const uint8_t* data = disk.image.sector(n);
      n = (data[253] << 8) | data[254];
    }
    EXPECT_EQ(taken.size(), free);
    EXPECT_TRUE(taken.contains(c.sectors));
    for (uint32_t n = 361 - vtocSectors; n <= 368; ++n) EXPECT_FALSE(taken.contains(n)) << n;
    EXPECT_EQ(disk.check(ok), "");
    EXPECT_TRUE(ok);
  }
}

// Sets sector n's bit in a 128-byte DOS 2 disk's VTOC (free) and counts it.
void markFreeInVtoc(DiskImage& image, uint32_t n) {
  uint8_t* vtoc = image.sector(360);
  vtoc[10 + n / 8] |= static_cast<uint8_t>(0x80 >> (n % 8));
  const uint32_t count = word16At(vtoc + 3) + 1;
  vtoc[3] = static_cast<uint8_t>(count);
  vtoc[4] = static_cast<uint8_t>(count >> 8);
}

TEST(Dos2, AMapThatCallsAFileFreeIsNotWrittenOn) {
  // The VTOC marks one of DOS.SYS's sectors free (its count agreeing): the
  // map is damaged, and a write that took the sector would destroy the file.
  struct Case {
    const char* name;
    DiskImage image;
    const char* path;      // of the file whose sector the map calls free
    uint32_t sectorIndex;  // which of its sectors
  };
  DiskImage mydos = formatDos2(720, 128, true);
  ASSERT_TRUE(test::makeDirectory(mydos, "GAMES"));
  DiskImage dos25 = test::formatDos25();
  ASSERT_TRUE(test::putFile(dos25, "LOW", std::string(700 * 125, 'l')));
  std::vector<Case> cases;
  cases.push_back({"DOS 2", formatDos2(), "DOS.SYS", 0});
  cases.push_back({"MyDOS subdirectory", mydos, "GAMES>SNAKE.BAS", 1});
  cases.push_back({"DOS 2.5 above 720", dos25, "HIGH", 10});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(test::putFile(c.image, c.path, pattern(20 * 125)));
    OpenDisk disk(c.image);
    const std::vector<DirectoryEntry> entries = disk.list(splitAtariPath(c.path).size() > 1 ? "GAMES" : "");
    const uint32_t victim = chain(disk.image, entries.back().firstSector)[c.sectorIndex];
    if (victim < 720) {
      markFreeInVtoc(disk.image, victim);
    } else {
      uint8_t* map = disk.image.sector(1024);
      map[(victim - 48) / 8] |= static_cast<uint8_t>(0x80 >> (victim % 8));
      ++map[122];
    }
    const DiskImage before = disk.image;
    EXPECT_FALSE(disk.write("AUTORUN.SYS", pattern(30 * 125, 2)));
    EXPECT_EQ(disk.error, "the disk's free-sector map is damaged: it marks sector " +
                              std::to_string(victim) + " of " + c.path + " free; nothing was written");
    EXPECT_EQ(disk.image.bytes, before.bytes);
    EXPECT_EQ(disk.read(c.path), pattern(20 * 125));
  }
}

TEST(Dos2, SectorsOfDirectoriesAndFilesAreNeverHandedOut) {
  // A subdirectory's sectors marked free are only kept, and a file whose
  // chain runs through the VTOC makes every write a danger to it.
  DiskImage image = formatDos2(720, 128, true);
  ASSERT_TRUE(test::makeDirectory(image, "GAMES"));  // sectors 4-11
  for (uint32_t n = 4; n <= 11; ++n) markFreeInVtoc(image, n);
  OpenDisk disk(image);
  ASSERT_TRUE(disk.write("NEW", pattern(500))) << disk.error;
  EXPECT_EQ(chain(disk.image, word16At(rootEntry(disk.image, 1) + 3)), (std::vector<uint32_t>{12, 13, 14, 15}));
  ASSERT_TRUE(disk.write("GAMES>IN.BAS", "in")) << disk.error;
  EXPECT_EQ(disk.read("GAMES>IN.BAS"), "in");

  // NEW's last sector goes on into the VTOC.
  disk.image.sector(15)[126] = 360 & 0xFF;
  disk.image.sector(15)[125] = static_cast<uint8_t>(1 * 4 + (360 >> 8));
  disk.image.sector(360)[125] = 1 * 4;  // NEW's file number, and no sector after it
  disk.image.sector(360)[126] = 0;
  const DiskImage before = disk.image;
  EXPECT_FALSE(disk.write("OTHER", "x"));
  EXPECT_EQ(disk.error,
            "the disk is damaged: sector 360 of NEW is also part of the free-sector map; nothing was written");
  EXPECT_EQ(disk.image.bytes, before.bytes);
}

}  // namespace
}  // namespace kvl::output
