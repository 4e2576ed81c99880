// A whole disk read as --dir reads it, every file with its bytes, and what
// the reading after a store finds changed against the one before.

#include "output/disk_reading.h"

#include <gtest/gtest.h>

#include <functional>

#include "helpers/disk_images.h"
#include "helpers/open_disk.h"

namespace kvl::output {
namespace {

using test::OpenDisk;
using test::pattern;
using test::word16At;

std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A MyDOS disk with files in the root and in a subdirectory.
DiskImage myDosDisk() {
  DiskImage image = test::formatDos2(720, 128, true);
  EXPECT_TRUE(test::putFile(image, "DOS.SYS", pattern(400)));
  EXPECT_TRUE(test::makeDirectory(image, "GAMES"));
  EXPECT_TRUE(test::putFile(image, "GAMES>SNAKE.BAS", pattern(300, 2)));
  EXPECT_TRUE(test::putFile(image, "NOTES", "notes"));
  return image;
}

TEST(DiskReading, EveryFileWithItsBytes) {
  OpenDisk disk(myDosDisk());
  // NOTES's first sector is 0: listed, but it cannot be read.
  disk.image.sector(361)[2 * 16 + 3] = 0;
  disk.image.sector(361)[2 * 16 + 4] = 0;
  const DiskReading reading = readWholeDisk(*disk.fs);
  EXPECT_EQ(reading.description, "MyDOS, 720 sectors of 128 bytes");
  EXPECT_EQ(reading.fault, "");
  ASSERT_EQ(reading.files.size(), 3u);
  const DiskReading::File& dos = reading.files[0];
  EXPECT_EQ(dos.path, "DOS.SYS");
  ASSERT_TRUE(dos.readable);
  EXPECT_EQ(
      std::string(reading.contents.begin() + static_cast<std::ptrdiff_t>(dos.offset),
                  reading.contents.begin() + static_cast<std::ptrdiff_t>(dos.offset + dos.size)),
      pattern(400));
  EXPECT_EQ(reading.files[1].path, "NOTES");
  EXPECT_FALSE(reading.files[1].readable);
  EXPECT_EQ(reading.files[1].why, "broken sector chain in NOTES");
  const DiskReading::File& snake = reading.files[2];
  EXPECT_EQ(snake.path, "GAMES>SNAKE.BAS");
  EXPECT_EQ(snake.size, 300u);
  EXPECT_EQ(reading.contents.size(), 700u);

  // A SpartaDOS root one byte longer than its entries: the first fault.
  OpenDisk sparta(test::formatSparta(720));
  ASSERT_TRUE(sparta.write("A", "a"));
  const uint32_t rootMap = word16At(sparta.image.sector(1) + 9);
  sparta.image.sector(word16At(sparta.image.sector(rootMap) + 4))[3] = 47;  // the root's length
  const DiskReading damaged = readWholeDisk(*sparta.fs);
  EXPECT_EQ(damaged.fault, "directory length 47 is not a whole number of 23-byte entries");
  ASSERT_EQ(damaged.files.size(), 1u);
  EXPECT_TRUE(damaged.files[0].readable);
}

TEST(DiskReading, WhatTheReadingAfterAStoreFinds) {
  // The disk after a store, made by hand from the one before; the store
  // wrote PROG.AR0.
  struct Case {
    const char* name;
    std::function<void(OpenDisk&)> change;
    std::string finding;
  };
  const auto write = [](const char* path, const std::string& text) {
    return [=](OpenDisk& disk) { ASSERT_TRUE(disk.write(path, text)) << disk.error; };
  };
  const auto remove = [](const char* path) {
    return
        [=](OpenDisk& disk) { ASSERT_TRUE(disk.fs->deleteFile(path, disk.error)) << disk.error; };
  };
  const auto both = [](std::function<void(OpenDisk&)> a, std::function<void(OpenDisk&)> b) {
    return [=](OpenDisk& disk) {
      a(disk);
      b(disk);
    };
  };
  const auto stored = write("PROG.AR0", "program");
  const Case cases[] = {
      {"the program stored", stored, ""},
      {"the program stored in place of an old one", both(write("PROG.AR0", "old"), stored), ""},
      {"no program", [](OpenDisk&) {}, "does not hold PROG.AR0"},
      {"another program", write("PROG.AR0", "other"), "does not hold PROG.AR0 as it was stored"},
      {"a file lost", both(stored, remove("NOTES")), "has lost NOTES"},
      {"a file in a subdirectory lost", both(stored, remove("GAMES>SNAKE.BAS")),
       "has lost GAMES>SNAKE.BAS"},
      {"a file changed", both(stored, write("GAMES>SNAKE.BAS", "changed")),
       "reads GAMES>SNAKE.BAS differently"},
      {"a new file that cannot be read",
       both(stored,
            [](OpenDisk& disk) {
              ASSERT_TRUE(disk.write("EMPTY", ""));
              disk.image.sector(361)[4 * 16 + 3] = 0;
            }),
       "cannot read EMPTY: broken sector chain in EMPTY"},
      {"a directory that cannot be read",
       both(stored, [](OpenDisk& disk) { disk.image.sector(361)[1 * 16 + 3] = 0; }),
       "is damaged: broken directory GAMES"},
      {"another file system", [](OpenDisk& disk) { disk.image.sector(360)[1] = 0; },
       "opens as DOS 2, single density, not as MyDOS, 720 sectors of 128 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenDisk before(myDosDisk());
    OpenDisk after(myDosDisk());
    c.change(after);
    after.fs = openFileSystem(after.image, after.error);  // as the image file would be opened
    EXPECT_EQ(readBackFault(readWholeDisk(*before.fs), readWholeDisk(*after.fs),
                            {{"PROG.AR0", bytes("program")}}),
              c.finding);
  }

  // A file that could not be read before need not be read after, but must
  // still be there.
  OpenDisk before(myDosDisk());
  before.image.sector(361)[2 * 16 + 3] = 0;
  OpenDisk after(before.image);
  const std::vector<StoredFile> none;
  EXPECT_EQ(readBackFault(readWholeDisk(*before.fs), readWholeDisk(*after.fs), none), "");
  after.image.sector(361)[2 * 16] = 0x80;
  EXPECT_EQ(readBackFault(readWholeDisk(*before.fs), readWholeDisk(*after.fs), none),
            "has lost NOTES");

  // A name the directory holds twice: each of them counts.
  OpenDisk twice(myDosDisk());
  uint8_t* notes = twice.image.sector(361) + 2 * 16;
  std::copy_n(notes, 16, notes + 16);
  OpenDisk once(twice.image);
  once.image.sector(361)[3 * 16] = 0x80;
  EXPECT_EQ(readBackFault(readWholeDisk(*twice.fs), readWholeDisk(*once.fs), none),
            "has lost NOTES");
}

}  // namespace
}  // namespace kvl::output
