// Damaged disks at random: images of every file system with files and
// directories on them, their bytes mutated where the file systems keep
// their structures, then parsed, opened, listed, read, written and checked.
// Nothing may crash, read outside the image or run without end, and no
// write may land on another file; the run is bounded in time and repeatable
// (a fixed seed).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "helpers/disk_images.h"
#include "helpers/test_files.h"
#include "output/disk_image.h"
#include "output/list_disk.h"

namespace kvl::output {
namespace {

using Clock = std::chrono::steady_clock;

// The disks the mutations start from.
std::vector<DiskImage> seedDisks() {
  std::vector<DiskImage> disks;
  const std::string text(700, 'p');
  const auto fill = [&](DiskImage image, bool directories) {
    if (directories) {
      EXPECT_TRUE(test::makeDirectory(image, "GAMES"));
      EXPECT_TRUE(test::makeDirectory(image, "GAMES>OLD"));
      EXPECT_TRUE(test::putFile(image, "GAMES>SNAKE.BAS", text));
      EXPECT_TRUE(test::putFile(image, "GAMES>OLD>PONG.BAS", text + text));
    }
    EXPECT_TRUE(test::putFile(image, "AUTORUN.SYS", text));
    EXPECT_TRUE(test::putFile(image, "EMPTY", ""));
    EXPECT_TRUE(test::putFile(image, "BIG.DAT", std::string(9000, 'b')));
    disks.push_back(std::move(image));
  };
  fill(test::formatDos2(), false);
  fill(test::formatDos25(), false);
  fill(test::formatDos2(720, 128, true), true);
  fill(test::formatDos2(2000, 256, true), true);
  fill(test::formatLiteDos(720, 1), false);
  fill(test::formatLiteDos(720, 8), false);
  fill(test::formatLiteDos(1500, 4, 256), false);
  fill(test::formatSparta(720, 128), true);
  fill(test::formatSparta(720, 256), true);
  DiskImage shortBoot = test::formatSparta(720, 256);
  shortBoot.bytes.erase(shortBoot.bytes.begin() + 128, shortBoot.bytes.begin() + 256);
  shortBoot.bytes.erase(shortBoot.bytes.begin() + 256, shortBoot.bytes.begin() + 384);
  shortBoot.bytes.erase(shortBoot.bytes.begin() + 384, shortBoot.bytes.begin() + 512);
  shortBoot.shortBootSectors = true;
  fill(shortBoot, true);
  return disks;
}

// The sectors where the file systems keep their structures.
std::vector<uint32_t> structureSectors(const DiskImage& image) {
  std::vector<uint32_t> sectors{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  for (uint32_t n = 352; n <= 372 && n <= image.sectorCount; ++n) sectors.push_back(n);
  if (image.sectorCount >= 1024) sectors.push_back(1024);
  return sectors;
}

// One mutation of the ATR file's bytes.
void mutate(std::vector<uint8_t>& file, const DiskImage& image, std::mt19937& random) {
  const auto pick = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random() % n); };
  const std::vector<uint32_t> structures = structureSectors(image);
  switch (pick(10)) {
    case 0:  // the header
      file[pick(std::min<std::size_t>(16, file.size()))] = static_cast<uint8_t>(random());
      break;
    case 1: {  // cut short or made longer, the header saying so or not
      file.resize(16 + pick(file.size()) / 16 * 16);
      if (random() % 2 == 0) {
        const std::size_t paragraphs = (file.size() - 16) / 16;
        file[2] = static_cast<uint8_t>(paragraphs);
        file[3] = static_cast<uint8_t>(paragraphs >> 8);
        file[6] = static_cast<uint8_t>(paragraphs >> 16);
      }
      break;
    }
    case 2: {  // a structure sector's byte set to a small sector number
      const uint32_t sector = structures[pick(structures.size())];
      const std::size_t at = 16 + image.sectorOffset(sector) + pick(image.sectorLength(sector));
      if (at + 1 < file.size()) {
        const uint32_t n = static_cast<uint32_t>(pick(image.sectorCount + 8));
        file[at] = static_cast<uint8_t>(n);
        file[at + 1] = static_cast<uint8_t>(n >> 8);
      }
      break;
    }
    case 3:
    case 4:
    case 5: {  // a structure sector's byte changed
      const uint32_t sector = structures[pick(structures.size())];
      const std::size_t at = 16 + image.sectorOffset(sector) + pick(image.sectorLength(sector));
      if (at < file.size()) file[at] = static_cast<uint8_t>(random());
      break;
    }
    case 6: {  // a link at the end of some sector
      const uint32_t sector = 1 + static_cast<uint32_t>(pick(image.sectorCount));
      const std::size_t at = 16 + image.sectorOffset(sector) + image.sectorLength(sector) - 3 + pick(3);
      if (at < file.size()) file[at] = static_cast<uint8_t>(random());
      break;
    }
    default:  // anywhere
      if (file.size() > 16) file[16 + pick(file.size() - 16)] = static_cast<uint8_t>(random());
      break;
  }
}

// Writes a file and checks that the write destroyed no other file: none of
// the new file's sectors was another file's or a directory's before, as the
// disk's own rules tell them (not the file system's code), and every other
// file that could be read before reads the same.
void guardedWrite(DiskImage& image, DiskFileSystem& fileSystem, const std::string& path,
                  const std::vector<uint8_t>& bytes, bool overwriteLocked, int& faults) {
  std::string error;
  const test::DiskUse before = test::diskUse(image);
  std::map<std::string, std::vector<uint8_t>> contents;
  for (const std::string& file : before.files)
    if (file != path)
      if (const auto read = fileSystem.readFile(file, error)) contents.emplace(file, *read);
  if (!fileSystem.writeFile(path, bytes, error, overwriteLocked)) return;
  const test::DiskUse after = test::diskUse(image);
  const auto fault = [&](const std::string& what) {
    if (++faults <= 5) ADD_FAILURE() << "writing " << path << ": " << what;
  };
  for (const auto& [sector, users] : after.users) {
    if (!users.contains(path)) continue;
    const auto was = before.users.find(sector);
    if (was == before.users.end()) continue;
    for (const std::string& user : was->second)
      if (user != path) fault("sector " + std::to_string(sector) + " was used by " + user);
  }
  for (const auto& [file, old] : contents) {
    const auto now = fileSystem.readFile(file, error);
    if (!now || *now != old) fault(file + " changed");
  }
}

// Everything the file system offers, over the whole disk; the writes are
// guarded.
void exercise(DiskImage& image, DiskFileSystem& fileSystem, int& faults) {
  std::string error;
  std::string report;
  fileSystem.describe();
  fileSystem.freeSectors();
  fileSystem.check(report);
  std::set<uint32_t> seen{fileSystem.rootDirectorySector()};
  std::deque<std::string> queue{""};
  std::vector<std::string> directories;
  while (!queue.empty() && seen.size() < 200) {
    const std::string path = queue.front();
    queue.pop_front();
    directories.push_back(path);
    const auto entries = fileSystem.listDirectory(path, error);
    if (!entries) continue;
    for (const DirectoryEntry& entry : *entries) {
      const std::string full = path.empty() ? entry.name : path + ">" + entry.name;
      if (entry.isDirectory) {
        if (seen.insert(entry.firstSector).second) queue.push_back(full);
      } else {
        fileSystem.readFile(full, error);
      }
    }
  }
  const std::vector<uint8_t> bytes(3000, 0x5A);
  for (const std::string& path : directories) {
    const std::string file = path.empty() ? "NEW.DAT" : path + ">NEW.DAT";
    guardedWrite(image, fileSystem, file, bytes, false, faults);
    fileSystem.readFile(file, error);
    guardedWrite(image, fileSystem, path.empty() ? "AUTORUN.SYS" : path + ">SNAKE.BAS", bytes, true, faults);
    fileSystem.deleteFile(file, error);
    if (directories.size() > 4) break;
  }
  fileSystem.check(report);
}

TEST(DiskFuzz, MutatedImagesNeitherCrashNorHang) {
  const std::vector<DiskImage> seeds = seedDisks();
  std::mt19937 random(20240607);
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  int rounds = 0;
  int opened = 0;
  int faults = 0;
  for (; rounds < 200000 && Clock::now() < deadline; ++rounds) {
    const DiskImage& seed = seeds[static_cast<std::size_t>(rounds) % seeds.size()];
    std::vector<uint8_t> file = atrFileBytes(seed);
    const int mutations = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < mutations; ++i) mutate(file, seed, random);
    std::string error;
    std::optional<DiskImage> image = parseAtrImage(file, error);
    if (!image) continue;
    const std::unique_ptr<DiskFileSystem> fileSystem = openFileSystem(*image, error);
    if (!fileSystem) continue;
    ++opened;
    exercise(*image, *fileSystem, faults);
  }
  EXPECT_EQ(faults, 0) << "writes that destroyed another file";
  EXPECT_GT(opened, rounds / 4) << "too few mutated images could be opened to test anything";
  std::printf("%d mutated images, %d opened\n", rounds, opened);
}

TEST(DiskFuzz, ListingLoopingDisksEnds) {
  // Directories pointing at each other at random on MyDOS and SpartaDOS disks.
  const std::vector<DiskImage> seeds = seedDisks();
  std::mt19937 random(7);
  const test::TempDir dir("kvl-fuzz");
  for (int round = 0; round < 300; ++round) {
    DiskImage image = seeds[round % 2 == 0 ? 2 : 8];
    std::vector<uint8_t> file = atrFileBytes(image);
    for (int i = 0; i < 3; ++i) mutate(file, image, random);
    test::writeFile(dir / "disk.atr", std::string(file.begin(), file.end()));
    std::string out;
    std::string err;
    const int status = listDisk(dir / "disk.atr", out, err);
    EXPECT_TRUE(status == 0 || status == 1);
    EXPECT_LT(out.size(), 1u << 20);
  }
}

}  // namespace
}  // namespace kvl::output
