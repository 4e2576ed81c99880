// ATR images: the header and its checks, where sectors lie, which file system
// a disk is taken for, and the Atari path and name forms.

#include "disk/disk_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/disk_images.h"

namespace kvl::output {
namespace {

// An ATR file whose header announces `announced` bytes and which holds `held`.
std::vector<uint8_t> atrFile(uint32_t announced, uint16_t sectorSize, std::size_t held) {
  // The image data follows a 16-byte header, and header bytes not set below stay zero. Keeping
  // `held` apart from `announced` lets a test build a file whose length contradicts its header.
  std::vector<uint8_t> file(16 + held, 0);
  file[0] = 0x96;
  file[1] = 0x02;
  // The header counts the size in units of 16 bytes, so a remainder would be lost. For 720 sectors
  // of 128 bytes, 92160 / 16 = 5760 = $1680, stored as $80 in byte 2 and $16 in byte 3.
  const uint32_t paragraphs = announced / 16;
  file[2] = static_cast<uint8_t>(paragraphs);
  file[3] = static_cast<uint8_t>(paragraphs >> 8);
  // Bytes 4 and 5 hold the sector size, so the top byte of the paragraph count sits apart in byte
  // 6.
  file[6] = static_cast<uint8_t>(paragraphs >> 16);
  file[4] = static_cast<uint8_t>(sectorSize);
  file[5] = static_cast<uint8_t>(sectorSize >> 8);
  return file;
}

std::vector<uint8_t> atrFile(uint32_t size, uint16_t sectorSize) {
  return atrFile(size, sectorSize, size);
}

TEST(ParseAtrImage, SectorCountsAndBootSectors) {
  struct Case {
    uint32_t size;
    uint16_t sectorSize;
    uint32_t sectors;
    bool shortBoot;
  };
  // With 256-byte sectors the size tells whether the first three are short: 183936 bytes make
  // 718.5 full sectors but exactly 3 * 128 + 717 * 256, while 184320 bytes divide evenly into 720.
  const Case cases[] = {
      {720 * 128, 128, 720, true},
      {3 * 128 + 717 * 256, 256, 720, true},
      {720 * 256, 256, 720, false},
      {1040 * 128 + 64, 128, 1040, true},  // a part of a sector does not count
      {3 * 128, 128, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::string error;
    const std::optional<DiskImage> image = parseAtrImage(atrFile(c.size, c.sectorSize), error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->sectorCount, c.sectors);
    EXPECT_EQ(image->sectorSize, c.sectorSize);
    EXPECT_EQ(image->shortBootSectors, c.shortBoot);
    // The bytes leave out the header but keep a trailing part of a sector: the fourth case holds
    // 133184 bytes, 64 more than its 1040 sectors.
    EXPECT_EQ(image->bytes.size(), c.size);
  }
}

TEST(ParseAtrImage, Refusals) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    std::string message;
  };
  // Only the second magic byte is wrong here, so no other check can cause the refusal.
  std::vector<uint8_t> badMagic = atrFile(720 * 128, 128);
  badMagic[1] = 0x03;
  // The 512-byte and two-sector files agree with their headers in length, so the size comparison
  // cannot be what refuses them. Two sectors count as none, while three were accepted above.
  const Case cases[] = {
      {"too short", std::vector<uint8_t>(15, 0), "not an ATR disk image (missing $96 $02 header)"},
      {"bad magic", badMagic, "not an ATR disk image (missing $96 $02 header)"},
      {"512-byte sectors", atrFile(720 * 512, 512), "unsupported ATR sector size 512"},
      {"two sectors", atrFile(256, 128), "ATR image has no sectors"},
      // A cut-off image, or one with more after its sectors, is not taken
      // for a smaller or a different disk.
      {"cut off", atrFile(720 * 128, 128, 700 * 128),
       "ATR image size does not match its header (92160 bytes of sectors announced, 89600 in "
       "the file)"},
      {"longer than its header", atrFile(720 * 128, 128, 720 * 128 + 16),
       "ATR image size does not match its header (92160 bytes of sectors announced, 92176 in "
       "the file)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(parseAtrImage(c.file, error));
    EXPECT_EQ(error, c.message);
  }
}

TEST(ParseAtrImage, SectorCountIsCappedAt65535) {
  // 65540 sectors of 128 bytes: the header can say so, the disks cannot.
  std::string error;
  // The size is 524320 paragraphs, $80020, so this case also needs header byte 6. A count cut to
  // 16 bits would come out as 4.
  const std::optional<DiskImage> image = parseAtrImage(atrFile(65540 * 128, 128), error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->sectorCount, 65535u);
}

TEST(DiskImage, SectorPlacesAndLengths) {
  DiskImage image;
  image.sectorSize = 256;
  image.shortBootSectors = true;
  EXPECT_EQ(image.sectorOffset(1), 0u);
  EXPECT_EQ(image.sectorOffset(3), 256u);
  // Sectors count from 1. Three boot sectors of 128 bytes put sector 4 at 384, and one full sector
  // more puts sector 5 at 640.
  EXPECT_EQ(image.sectorOffset(4), 384u);
  EXPECT_EQ(image.sectorOffset(5), 640u);
  EXPECT_EQ(image.sectorLength(3), 128u);
  EXPECT_EQ(image.sectorLength(4), 256u);
  image.shortBootSectors = false;
  // Without short boot sectors the place is plainly (4 - 1) * 256.
  EXPECT_EQ(image.sectorOffset(4), 768u);
  EXPECT_EQ(image.sectorLength(1), 256u);
  image.sectorSize = 128;
  EXPECT_EQ(image.sectorOffset(4), 384u);
  EXPECT_EQ(image.sectorLength(2), 128u);
}

TEST(AtrFileBytes, RoundTrip) {
  DiskImage image = test::blankDisk(720, 256);
  // Size and flag have to change together: the header bytes checked below carry no such flag, so
  // parsing must recover it from the 183936 bytes.
  image.bytes.resize(3 * 128 + 717 * 256);
  image.shortBootSectors = true;
  // Neighbouring bytes differ, so data shifted by a byte or left zero fails the comparison at the
  // end.
  for (std::size_t i = 0; i < image.bytes.size(); ++i) image.bytes[i] = static_cast<uint8_t>(i * 7);
  const std::vector<uint8_t> file = atrFileBytes(image);
  ASSERT_EQ(file.size(), 16 + 3 * 128 + 717 * 256u);
  EXPECT_EQ(file[0], 0x96);
  EXPECT_EQ(file[1], 0x02);
  // 183936 / 16 = 11496 = $2CE8, so bytes 2, 3 and 6 are $E8, $2C and 0.
  const uint32_t paragraphs = file[2] | (file[3] << 8) | (file[6] << 16);
  EXPECT_EQ(paragraphs * 16, 3 * 128 + 717 * 256u);
  EXPECT_EQ(file[4] | (file[5] << 8), 256);
  for (int i = 7; i < 16; ++i) EXPECT_EQ(file[i], 0) << i;
  std::string error;
  const std::optional<DiskImage> back = parseAtrImage(file, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->sectorCount, 720u);
  EXPECT_TRUE(back->shortBootSectors);
  EXPECT_EQ(back->bytes, image.bytes);
}

TEST(OpenFileSystem, RecognisesEachFormat) {
  struct Case {
    const char* name;
    DiskImage image;
    int kind;
  };
  // DOS 2 keeps its map in sector 360, with a format code in the first byte. Setting that code
  // makes this disk resemble both formats, so the case pins the order of the tests.
  DiskImage spartaOnDos2 = test::formatSparta(720, 128);
  spartaOnDos2.sector(360)[0] = 2;  // SpartaDOS wins over the DOS 2 test
  const Case cases[] = {
      {"DOS 2", test::formatDos2(), kDos2Kind},
      {"DOS 2.5", test::formatDos25(), kDos2Kind},
      {"MyDOS large", test::formatDos2(4000, 256, true), kDos2Kind},
      {"SpartaDOS", test::formatSparta(720), kSpartaKind},
      {"SpartaDOS before DOS 2", spartaOnDos2, kSpartaKind},
      {"LiteDOS", test::formatLiteDos(720, 4), kLiteDosKind},
      {"LiteDOS of 365 sectors", test::formatLiteDos(365, 1), kLiteDosKind},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before fileSystem, this copy is destroyed after it, so the image outlives the file
    // system opened on it.
    DiskImage image = c.image;
    std::string error;
    const auto fileSystem = openFileSystem(image, error);
    ASSERT_TRUE(fileSystem) << error;
    EXPECT_EQ(fileSystem->kind(), c.kind);
  }
}

TEST(OpenFileSystem, UnknownDisks) {
  const std::string unknown =
      "unknown file system (supported: Atari DOS 2.x, MyDOS, WolfDOS, SpartaDOS, BW-DOS, LiteDOS)";
  DiskImage small = test::blankDisk(365);
  small.sector(360)[0] = 2;  // too small for DOS 2, and no LiteDOS map
  // The unchanged disk is recognised in the test above, so the code byte alone makes this one
  // unknown.
  DiskImage badCode = test::formatDos2();
  badCode.sector(360)[0] = 5;  // not what the disk's size gives
  const DiskImage cases[] = {test::blankDisk(720), test::blankDisk(300), small, badCode};
  for (DiskImage image : cases) {
    std::string error;
    EXPECT_FALSE(openFileSystem(image, error));
    EXPECT_EQ(error, unknown);
  }
}

TEST(AtariPaths, Split) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(splitAtariPath("D1:GAMES>SNAKE.BAS"), (Names{"GAMES", "SNAKE.BAS"}));
  EXPECT_EQ(splitAtariPath("D:"), Names{});
  EXPECT_EQ(splitAtariPath(""), Names{});
  EXPECT_EQ(splitAtariPath("H:FOO"), Names{"FOO"});
  // A colon past the device prefix separates names like the other signs, and the doubled '>'
  // yields no empty name.
  EXPECT_EQ(splitAtariPath("a/b\\c:d>>e"), (Names{"a", "b", "c", "d", "e"}));
  // A digit cannot start a device prefix, so "1" stays as a name.
  EXPECT_EQ(splitAtariPath("1:X"), (Names{"1", "X"}));
}

TEST(AtariPaths, DirectoryNames) {
  struct Case {
    const char* name;
    // No value means the name is refused. Writing a new file goes by the strict form, while the
    // lenient one lets odd names already on a disk be found.
    std::optional<std::string> strict;
    std::optional<std::string> lenient;
  };
  // A directory name is 11 characters without the dot: 8 for the name and 3 for the extension, in
  // capitals and padded with spaces. Lenient allows a leading digit and '_', but keeps the limits
  // on length, dots and an empty name.
  const Case cases[] = {
      {"snake.bas", "SNAKE   BAS", "SNAKE   BAS"},
      {"A.", "A          ", "A          "},
      {"1ST", std::nullopt, "1ST        "},
      {"MY_FILE", std::nullopt, "MY_FILE    "},
      {"NINECHARS", std::nullopt, std::nullopt},
      {"A.B.C", std::nullopt, std::nullopt},
      {".BAS", std::nullopt, std::nullopt},
      {"A.TOOL", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(toDirectoryName(c.name, false, error), c.strict);
    EXPECT_EQ(toDirectoryName(c.name, true, error), c.lenient);
  }
  std::string error;
  // The lenient form reports the strict rule's wording too.
  toDirectoryName("A.B.C", true, error);
  EXPECT_EQ(error,
            "invalid file name 'A.B.C' (1-8 letters or digits starting with a letter, optional "
            ".EXT of up to 3)");
}

TEST(AtariPaths, NamesFromTheDirectory) {
  EXPECT_EQ(fromDirectoryName(reinterpret_cast<const uint8_t*>("AUTORUN SYS")), "AUTORUN.SYS");
  EXPECT_EQ(fromDirectoryName(reinterpret_cast<const uint8_t*>("DOS        ")), "DOS");
  // The extension starts after the first dot, not the last.
  EXPECT_EQ(extensionOf("A.TAR.GZ"), "TAR.GZ");
  EXPECT_EQ(extensionOf("README"), "");
  // The match lies between other bytes, so comparing only the start or the end would miss it.
  const std::vector<uint8_t> bytes{'x', '*', 'A', 'R', '0', 'y'};
  EXPECT_TRUE(containsBytes(bytes, "*AR0"));
  EXPECT_FALSE(containsBytes(bytes, "*WR0"));
  EXPECT_FALSE(containsBytes({}, "*WR0"));
}

}  // namespace
}  // namespace kvl::output
