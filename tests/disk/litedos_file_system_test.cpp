// LiteDOS: clusters, the directory around sector 360, file numbers, and a
// damaged map that must not give the disk's own sectors to a file.

#include <gtest/gtest.h>

#include <cstring>

#include "helpers/open_disk.h"

namespace kvl::output {
namespace {

using test::formatLiteDos;
using test::OpenDisk;
using test::pattern;
using test::word16At;

// Fills a 16-byte directory entry by hand, without going through the file system. Bytes 1-4, among
// them the first sector at byte 3, keep what the image already had, so the entry serves tests of
// listing and counting, not of reading. The name must be 11 characters padded with spaces, since
// exactly 11 bytes are copied and no terminator is looked for; slot runs from 0 to 7 in a 128-byte
// sector.
void putEntry(DiskImage& image, uint32_t sector, int slot, uint8_t flags, const char* name11) {
  uint8_t* entry = image.sector(sector) + slot * 16;
  entry[0] = flags;
  std::memcpy(entry + 5, name11, 11);
}

TEST(LiteDos, DirectoryAreaAndDescription) {
  struct Case {
    uint32_t spc;
    int entries;
  };
  // The directory takes the rest of the map's cluster and one cluster more, 2 * spc - 1 sectors of
  // 8 entries: with 4 sectors a cluster that is 361-367, 7 * 8 = 56.
  for (const Case c : {Case{1, 8}, Case{2, 24}, Case{4, 56}, Case{8, 120}}) {
    SCOPED_TRACE(c.spc);
    OpenDisk disk(formatLiteDos(720, c.spc));
    EXPECT_EQ(disk.fs->describe(), "LiteDOS, " + std::to_string(c.spc) +
                                       " sector(s) per cluster, room for " +
                                       std::to_string(c.entries) + " files");
    bool ok = false;
    EXPECT_EQ(disk.check(ok), "");
    EXPECT_TRUE(ok);
  }
  // With 8 sectors a cluster the directory is 361-367, then 352-359; flags
  // $00 and deleted entries end nothing.
  DiskImage image = formatLiteDos(720, 8);
  // LOW lies in the lower sector but is expected last, because the listing starts at 361 and comes
  // to 352 only after 367.
  putEntry(image, 352, 0, 0x42, "LOW        ");
  putEntry(image, 361, 1, 0x80, "GONE       ");
  putEntry(image, 361, 3, 0x42, "HIGH       ");
  OpenDisk disk(image);
  EXPECT_EQ(disk.names(), (std::vector<std::string>{"HIGH", "LOW"}));
}

TEST(LiteDos, WriteReadAndClusters) {
  OpenDisk disk(formatLiteDos(720, 4));
  const unsigned free = disk.fs->freeSectors();
  ASSERT_TRUE(disk.write("ONE.BYT", "1")) << disk.error;
  EXPECT_EQ(disk.fs->freeSectors(), free - 4);  // a whole cluster for one sector
  const std::vector<DirectoryEntry> entries = disk.list();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].sectors, 1u);
  EXPECT_EQ(entries[0].firstSector, 4u);  // cluster 1: clusters 0 holds the boot sectors

  ASSERT_TRUE(disk.write("BIG", pattern(1000))) << disk.error;  // 8 sectors: 2 clusters
  EXPECT_EQ(disk.fs->freeSectors(), free - 12);
  EXPECT_EQ(disk.read("big"), pattern(1000));
  EXPECT_EQ(disk.read("ONE.BYT"), "1");
  // Replacing gives back what the shorter file no longer needs: BIG shrinks from two clusters to
  // one, so 4 + 4 sectors are in use.
  ASSERT_TRUE(disk.write("BIG", "small")) << disk.error;
  EXPECT_EQ(disk.fs->freeSectors(), free - 8);
  EXPECT_EQ(disk.read("BIG"), "small");
  ASSERT_TRUE(disk.fs->deleteFile("ONE.BYT", disk.error)) << disk.error;
  EXPECT_EQ(disk.fs->freeSectors(), free - 4);
  bool ok = false;
  EXPECT_EQ(disk.check(ok), "");
  EXPECT_TRUE(ok);
}

TEST(LiteDos, Refusals) {
  OpenDisk disk(formatLiteDos(720, 1));
  EXPECT_FALSE(disk.write("SUB>FILE", "x"));
  EXPECT_EQ(disk.error, "LiteDOS has no subdirectories");
  EXPECT_FALSE(disk.read("SUB>FILE"));
  EXPECT_EQ(disk.error, "LiteDOS has no subdirectories");
  EXPECT_FALSE(disk.fs->listDirectory("SUB", disk.error));
  EXPECT_EQ(disk.error, "LiteDOS has no subdirectories");
  // A bare drive prefix names the root, so it is not refused as a subdirectory.
  EXPECT_TRUE(disk.fs->listDirectory("D1:", disk.error));
  EXPECT_FALSE(disk.write("", "x"));
  EXPECT_EQ(disk.error, "no file name given");
  EXPECT_FALSE(disk.write("LONGERNAME", "x"));
  EXPECT_EQ(disk.error.rfind("invalid file name 'LONGERNAME'", 0), 0u);
  EXPECT_FALSE(disk.read("NONE"));
  EXPECT_EQ(disk.error, "file not found on the disk: NONE");

  ASSERT_TRUE(disk.write("LOCKED", "x"));
  // LOCKED is the first file on the disk, so its flags are the first byte of sector 361; bit $20
  // is the lock.
  disk.image.sector(361)[0] |= 0x20;
  EXPECT_FALSE(disk.write("LOCKED", "y"));
  EXPECT_EQ(disk.error, "file is locked on the disk: LOCKED");
  EXPECT_FALSE(disk.fs->deleteFile("LOCKED", disk.error));
  EXPECT_EQ(disk.error, "file is locked on the disk");
  ASSERT_TRUE(disk.write("LOCKED", "y", true));
  // The forced write replaces the contents but keeps the lock: $42 with $20 is $62.
  EXPECT_EQ(disk.image.sector(361)[0], 0x62);

  // Empty files take an entry too: F1 to F7 and LOCKED fill the 8 that one directory sector holds.
  for (int i = 1; i < 8; ++i) ASSERT_TRUE(disk.write(std::string(1, 'F').append(std::to_string(i)), ""));
  EXPECT_FALSE(disk.write("F8", ""));
  EXPECT_EQ(disk.error, "the directory is full (8 files)");

  const DiskImage before = disk.image;
  // F1 exists, so this is a replacement that fails for lack of space; the old file and its entry
  // must survive, hence the comparison of the whole image.
  EXPECT_FALSE(disk.write("F1", std::string(800 * 125, 'x')));
  EXPECT_EQ(disk.error, "not enough free space on the disk");
  EXPECT_EQ(disk.image.bytes, before.bytes);
}

TEST(LiteDos, FileNumbersAndBigDisks) {
  // Entry 64 has no 10-bit file number (16 sectors a cluster: the directory
  // is 361-383, then 352-359).
  DiskImage image = formatLiteDos(720, 16);
  // Fills entries 0-63 in sectors 361-368. The directory has room for more, so the refusal comes
  // from the file number, which has only the six bits beside the link's upper two.
  for (int i = 0; i < 64; ++i) putEntry(image, 361 + i / 8, i % 8, 0x42, "TAKEN      ");
  OpenDisk full(image);
  EXPECT_FALSE(full.write("NEW", "x"));
  EXPECT_EQ(full.error,
            "no file number left for a 10-bit sector link (LiteDOS disk with more than 64 files)");

  OpenDisk big(formatLiteDos(2000, 4, 256));
  ASSERT_TRUE(big.write("WIDE", pattern(700))) << big.error;
  // $46 is the usual $42 with bit $04 added, the mark of a file on a big disk.
  EXPECT_EQ(big.image.sector(361)[0], 0x46);
  EXPECT_EQ(big.read("WIDE"), pattern(700));
}

TEST(LiteDos, SectorTenTwentyFourIsNeverLinked) {
  // 1024 sectors are not a big disk: 10-bit links reach only sector 1023.
  OpenDisk disk(formatLiteDos(1024, 2));
  // Sectors 4-1023 are 1020, less the map and directory in 360-363: 1016 can hold data. One sector
  // more would need sector 1024.
  EXPECT_FALSE(disk.write("ALL", std::string(1017 * 125, 'a')));
  EXPECT_EQ(disk.error, "not enough free space on the disk");
  ASSERT_TRUE(disk.write("ALL", std::string(1016 * 125, 'a'))) << disk.error;
  EXPECT_EQ(disk.read("ALL"), std::string(1016 * 125, 'a'));
}

TEST(LiteDos, ByteCountKeepsBit7) {
  OpenDisk disk(formatLiteDos(720, 1));
  ASSERT_TRUE(disk.write("FILE", "abc"));
  const uint32_t first = word16At(disk.image.sector(361) + 3);
  // Byte 127 is the sector's byte count. Taken whole it says 255, and the read must stop at the
  // 125 data bytes before the link.
  disk.image.sector(first)[127] = 0xFF;  // more than a sector holds
  const auto bytes = disk.read("FILE");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), 125u);
}

TEST(LiteDos, DamagedChainsAndMaps) {
  OpenDisk disk(formatLiteDos(720, 1));
  ASSERT_TRUE(disk.write("LOOP", pattern(400)));  // sectors 4-7
  ASSERT_TRUE(disk.write("OTHER", "x"));
  // Sector 7 ended the chain; its link now goes back to 5, so following it would run 5, 6, 7
  // without end.
  disk.image.sector(7)[126] = 5;
  EXPECT_FALSE(disk.read("LOOP"));
  EXPECT_EQ(disk.error, "broken sector chain");
  // The upper six bits of byte 125 are the file number: 9 * 4 stores number 9 with link bits of 0,
  // while OTHER is entry 1.
  disk.image.sector(8)[125] = 9 * 4;
  EXPECT_FALSE(disk.read("OTHER"));
  EXPECT_EQ(disk.error, "sector 8 belongs to another file");
  bool ok = true;
  const std::string report = disk.check(ok);
  EXPECT_FALSE(ok);
  EXPECT_NE(report.find("LOOP: broken sector chain\n"), std::string::npos) << report;

  // A map that calls the boot sectors, the map and the directory free: they
  // still never go to a file.
  OpenDisk damaged(formatLiteDos(720, 2));
  uint8_t* map = damaged.image.sector(360);
  // The bitmap starts at byte 10 of the map, one bit per cluster, set when free.
  std::memset(map + 10, 0xFF, 118);
  ASSERT_TRUE(damaged.write("FIRST", pattern(125 * 10))) << damaged.error;
  const uint32_t first = word16At(damaged.image.sector(361) + 3);
  EXPECT_EQ(first, 4u);  // clusters 0 and 1 hold sectors 0-3
  // Up to sector 719, 702 data sectors are left after FIRST, so 700 of them force the allocation
  // past the directory in the middle of the disk.
  ASSERT_TRUE(damaged.write("FILL", std::string(125 * 700, 'f'))) << damaged.error;
  EXPECT_EQ(damaged.names(), (std::vector<std::string>{"FIRST", "FILL"}));
  EXPECT_EQ(damaged.read("FIRST"), pattern(125 * 10));
  EXPECT_EQ(damaged.read("FILL"), std::string(125 * 700, 'f'));
  // Walks the chain of FILL, the second entry, from its first sector to the link of 0, checking
  // that each sector lies outside 0-3 and 360-363.
  for (uint32_t n = word16At(damaged.image.sector(361) + 16 + 3); n != 0;) {
    EXPECT_TRUE(n > 3 && (n < 360 || n > 363)) << n;
    const uint8_t* data = damaged.image.sector(n);
    n = ((data[125] & 3u) << 8) | data[126];
  }
}

// A new file must be refused before any byte changes when the map offers a cluster that an
// existing file still uses.
TEST(LiteDos, AMapThatCallsAFileFreeIsNotWrittenOn) {
  for (const uint32_t spc : {1u, 4u}) {
    SCOPED_TRACE(spc);
    OpenDisk disk(formatLiteDos(720, spc));
    ASSERT_TRUE(disk.write("DOS.SYS", pattern(125 * 6)));
    // The first sector of the file's second cluster.
    const uint32_t victim = word16At(disk.image.sector(361) + 3) + spc;
    uint8_t* map = disk.image.sector(360);
    const uint32_t cluster = victim / spc;
    // Sets the cluster's bit, highest bit first: with the file starting at sector 4 and 4 sectors
    // a cluster, the victim is sector 8, cluster 2, bit $20 of byte 10.
    map[10 + cluster / 8] |= static_cast<uint8_t>(0x80 >> (cluster % 8));
    // The free count rises by the same cluster, so that it agrees with the altered bitmap.
    map[3] = static_cast<uint8_t>(map[3] + spc);
    const DiskImage before = disk.image;
    // The other pattern seed gives this file different contents, so a write over DOS.SYS would
    // show when it is read back.
    EXPECT_FALSE(disk.write("AUTORUN.SYS", pattern(125 * 6, 2)));
    EXPECT_EQ(disk.error, "the disk's free-sector map is damaged: it marks sector " + std::to_string(victim) +
                              " of DOS.SYS free; nothing was written");
    EXPECT_EQ(disk.image.bytes, before.bytes);
    EXPECT_EQ(disk.read("DOS.SYS"), pattern(125 * 6));
  }
}

}  // namespace
}  // namespace kvl::output
