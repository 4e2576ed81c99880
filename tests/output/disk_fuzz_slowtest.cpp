// Damaged disks at random: images of every file system with files and
// directories on them, their bytes mutated where the file systems keep
// their structures, then parsed, opened, listed, read, written and checked.
// Nothing may crash, read outside the image or run without end, and no
// write may land on another file; the run is bounded in time and repeatable
// (a fixed seed). Disks whose chains are damaged (file numbers, links past
// the end, links and maps into the system's sectors or another file's, a
// SpartaDOS boot byte) or their entries (flag bits of DOS 2 and LiteDOS
// entries in use, SpartaDOS directory lengths off the grid of entries) go
// through --atr: a store that succeeds leaves every other file and every
// entry in use as it was, and --dir lists the program and every file it
// listed before; one that fails leaves the image as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "asm/xex.h"
#include "disk/disk_image.h"
#include "helpers/disk_images.h"
#include "helpers/open_disk.h"
#include "helpers/test_files.h"
#include "output/list_disk.h"
#include "output/store_on_atr.h"
#include "support/files.h"

namespace kvl::output {
namespace {

using test::word16At;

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

// A seed disk with what damaging its chains needs to know of it.
struct ChainSeed {
  const DiskImage* image = nullptr;
  int kind = 0;                       // DiskFileSystem::kind
  bool wideLinks = false;             // the files' links are 16 bits wide
  std::vector<uint32_t> fileSectors;  // every sector of a file (on linked disks each holds a link)
  std::vector<uint32_t> maps;         // SpartaDOS: the sector-map sectors
  std::vector<uint32_t> used;         // every sector a file or directory uses
  std::vector<uint32_t> system;       // boot sectors, maps and directories
  std::vector<uint32_t> entrySectors; // directory sectors whose entries may be damaged
  std::vector<test::DiskUse::Entry> inUse;  // every entry in use
  std::vector<uint32_t> headers;            // SpartaDOS: the sector of each directory's header
};

ChainSeed chainSeed(const DiskImage& image) {
  ChainSeed seed;
  seed.image = &image;
  DiskImage copy = image;
  std::string error;
  const auto fileSystem = openFileSystem(copy, error);
  seed.kind = fileSystem->kind();
  const test::DiskUse use = test::diskUse(image);
  for (const auto& [file, sectors] : use.sectorsOf)
    seed.fileSectors.insert(seed.fileSectors.end(), sectors.begin(), sectors.end());
  for (const auto& [sector, users] : use.users) seed.used.push_back(sector);
  seed.maps.assign(use.maps.begin(), use.maps.end());
  for (const auto& [key, entry] : use.entries) seed.inUse.push_back(entry);
  seed.headers = use.headers;
  seed.system = {1, 2, 3};
  if (seed.kind == kSpartaKind) {
    const uint8_t* boot = image.sector(1);
    const uint32_t rootMap = word16At(boot + 9);
    const uint32_t rootData = word16At(image.sector(rootMap) + 4);
    seed.system.insert(seed.system.end(), {word16At(boot + 16), rootMap, rootData});
    seed.entrySectors = {rootData};
  } else {
    seed.system.insert(seed.system.end(), {359, 360, 361, 364, 368});
    if (image.sectorCount >= 1024) seed.system.push_back(1024);
    seed.entrySectors = {361, 362};
    // The seeds of more than 1040 sectors (MyDOS and LiteDOS) have 16-bit
    // links in every file; DOS 2.5's disk of 1040 has 10-bit ones.
    seed.wideLinks = image.sectorCount > 1040;
  }
  return seed;
}

// Damages the chains of a seed disk in the ATR file's bytes: a file number,
// a link or sector-map entry pointed past the end of the disk, at a sector of
// the system or at a sector some file or directory uses, an entry's first
// sector pointed there, or (with `bootByte`) a SpartaDOS boot byte changed
// with sector 360 made to look like another DOS's map.
void damageChain(std::vector<uint8_t>& file, const ChainSeed& seed, std::mt19937& random, bool bootByte) {
  const DiskImage& image = *seed.image;
  const auto pick = [&](const std::vector<uint32_t>& from) {
    return from.empty() ? 1u : from[random() % from.size()];
  };
  const auto at = [&](uint32_t sector, uint32_t offset) -> uint8_t& {
    return file[16 + image.sectorOffset(sector) + offset];
  };
  const auto target = [&]() -> uint32_t {
    switch (random() % 4) {
      case 0: return image.sectorCount + 1 + random() % 16;  // past the end
      case 1: return pick(seed.system);
      case 2: return pick(seed.used);
      default: return pick(seed.fileSectors);
    }
  };
  const bool sparta = seed.kind == kSpartaKind;
  switch (random() % (bootByte ? 4 : 3)) {
    case 0:
      if (!sparta) {  // a file number
        const uint32_t n = pick(seed.fileSectors);
        uint8_t& high = at(n, image.sectorLength(n) - 3);
        high = static_cast<uint8_t>((random() % 2 ? random() & 0xFC : 0) | (high & 0x03));
        return;
      }
      [[fallthrough]];
    case 1:
      if (!sparta) {  // a link
        const uint32_t n = pick(seed.fileSectors);
        const uint32_t length = image.sectorLength(n);
        const uint32_t next = target();
        uint8_t& high = at(n, length - 3);
        high = seed.wideLinks ? static_cast<uint8_t>(next >> 8)
                              : static_cast<uint8_t>((high & 0xFC) | ((next >> 8) & 0x03));
        at(n, length - 2) = static_cast<uint8_t>(next);
      } else {  // a map entry, or the link to the next map sector
        const uint32_t map = pick(seed.maps);
        const uint32_t entry = static_cast<uint32_t>(random() % ((image.sectorLength(map) - 4) / 2 + 1));
        const uint32_t offset = entry == 0 ? 0 : 4 + 2 * (entry - 1);
        const uint32_t value = target();
        at(map, offset) = static_cast<uint8_t>(value);
        at(map, offset + 1) = static_cast<uint8_t>(value >> 8);
      }
      return;
    case 2: {  // an entry's first sector (or first map sector)
      const uint32_t sector = pick(seed.entrySectors);
      const uint32_t offset = sparta ? 23 * (1 + random() % 4) + 1 : 16 * (random() % 8) + 3;
      const uint32_t value = target();
      at(sector, offset) = static_cast<uint8_t>(value);
      at(sector, offset + 1) = static_cast<uint8_t>(value >> 8);
      return;
    }
    default: {
      if (!sparta) return damageChain(file, seed, random, false);
      // One of the boot bytes the SpartaDOS test reads; sector 360, a data
      // sector, made to look like a DOS 2 or LiteDOS map, or just begun
      // with $02.
      const uint32_t fields[] = {9, 10, 11, 12, 15, 16, 17, 31, 32};
      at(1, fields[random() % 9]) = static_cast<uint8_t>(random());
      const uint16_t size = image.sectorSize;
      const DiskImage other =
          random() % 2 ? test::formatDos2(720, size) : test::formatLiteDos(720, 1 + random() % 4, size);
      if (random() % 3 == 0)
        at(360, 0) = 0x02;
      else
        std::copy_n(other.sector(360), size, &at(360, 0));
      return;
    }
  }
}

// Damages what a directory says of an entry in the ATR file's bytes: on a
// DOS 2 or LiteDOS disk, one or two flag bits of an entry in use set (bit 0,
// open for writing, among them); on a SpartaDOS disk a directory's length
// put off the grid of 23-byte entries.
void damageEntry(std::vector<uint8_t>& file, const ChainSeed& seed, std::mt19937& random) {
  const DiskImage& image = *seed.image;
  const auto at = [&](uint32_t sector, uint32_t offset) -> uint8_t& {
    return file[16 + image.sectorOffset(sector) + offset];
  };
  if (seed.kind != kSpartaKind) {
    if (seed.inUse.empty()) return;
    const test::DiskUse::Entry& entry = seed.inUse[random() % seed.inUse.size()];
    const uint8_t bits[] = {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20};
    for (int k = 1 + static_cast<int>(random() % 2); k > 0; --k)
      at(entry.sector, entry.offset) |= bits[random() % sizeof bits];
    return;
  }
  if (seed.headers.empty()) return;
  const uint32_t header = seed.headers[random() % seed.headers.size()];
  const uint32_t length = at(header, 3) | (at(header, 4) << 8);
  const uint32_t off = 1 + static_cast<uint32_t>(random() % 22);
  uint32_t wrong = random() % 2 || length <= off + 22 ? length + off : length - off;
  if (random() % 4 == 0) wrong = 23 + static_cast<uint32_t>(random() % 400);  // anywhere
  at(header, 3) = static_cast<uint8_t>(wrong);
  at(header, 4) = static_cast<uint8_t>(wrong >> 8);
}

// The files a listing names, each with the path --dir gives it
// ("GAMES>SNAKE.BAS"), in the order listed.
std::vector<std::string> listedFiles(const std::string& listing) {
  std::vector<std::string> files;
  std::string directory;
  std::size_t from = listing.find('\n');  // after the description
  while (from != std::string::npos && from + 1 < listing.size()) {
    const std::size_t end = listing.find('\n', from + 1);
    const std::string line =
        listing.substr(from + 1, end == std::string::npos ? end : end - from - 1);
    from = end;
    if (line.empty()) continue;
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos)
      files.push_back(directory + line.substr(0, tab));
    else if (line.back() == ':')  // the heading of a directory after the root
      directory = line.substr(0, line.size() - 1) + ">";
  }
  return files;
}

// What --atr found on a damaged disk.
struct AtrOutcome {
  int stored = 0;
  int refused = 0;
  int otherDos = 0;  // SpartaDOS disks that opened as another file system
  int faults = 0;
};

// Stores a program with --atr on the image in `path` and checks the outcome.
void storeAndCompare(const std::filesystem::path& path, const std::vector<uint8_t>& atr, bool wasSparta,
                     const std::string& what, AtrOutcome& outcome) {
  const auto fault = [&](const std::string& text) {
    if (++outcome.faults <= 5) ADD_FAILURE() << what << ": " << text;
  };
  std::string error;
  DiskImage image = *parseAtrImage(atr, error);
  const std::unique_ptr<DiskFileSystem> fileSystem = openFileSystem(image, error);
  if (!fileSystem) return;
  if (wasSparta && fileSystem->kind() != kSpartaKind) ++outcome.otherDos;
  // A new file each time: rewriting one in place costs the file system far
  // more.
  std::filesystem::remove(path);
  ASSERT_TRUE(writeFileBytes(path, atr, error)) << error;
  // What the program is stored as, found as --atr finds it.
  const DosKind kind = detectDos(*fileSystem, image);
  AutorunName name;
  name.fileName = "PROG.XEX";
  if (kind != DosKind::None) name = autorunName(*fileSystem, kind, "PROG");
  const std::map<std::string, std::string> before = test::filesAsReached(image);
  std::map<std::string, std::vector<uint8_t>> readable;
  for (const auto& [file, bytes] : before)
    if (const auto read = fileSystem->readFile(file, error)) readable.emplace(file, *read);
  const std::map<std::string, test::DiskUse::Entry> entriesBefore = test::diskUse(image).entries;
  std::string listing;
  std::string ignored;
  listDisk(path, listing, ignored);
  const std::vector<std::string> listedBefore = listedFiles(listing);

  Options options;
  options.input = path.parent_path() / "prog.bas";
  options.output = path.parent_path() / "prog.xex";
  options.atr = path;
  Diagnostics diagnostics;
  std::string lines;
  diagnostics.sink = [&lines](const std::string& line) { lines += line + "\n"; };
  const std::vector<uint8_t> xex = {0xFF, 0xFF, 0x00, 0x30, 0x00, 0x30, 0x60, 0xE0, 0x02, 0xE1, 0x02, 0x00, 0x30};
  const TemplateFinder noTemplates = [](const auto&, auto&) { return std::optional<std::filesystem::path>{}; };
  storeOnAtr(options, xex, diagnostics, noTemplates);
  if (diagnostics.errors > 0) {
    ++outcome.refused;
    if (readFileBytes(path, error) != atr) fault("refused (" + lines + "), yet the image changed");
    return;
  }
  ++outcome.stored;
  if (wasSparta && fileSystem->kind() != kSpartaKind)
    fault("a SpartaDOS disk opened as " + fileSystem->describe() + " was written");
  DiskImage after = parseAtrImage(readFileBytes(path, error).value_or(std::vector<uint8_t>{}), error)
                        .value_or(DiskImage{});
  const std::vector<uint8_t> stored = name.viaDosvec ? wrapForDosvec(xex) : xex;
  if (test::fileOnDisk(after, name.fileName) != std::string(stored.begin(), stored.end()))
    fault("the program does not read back as " + name.fileName);
  const std::map<std::string, std::string> now = test::filesAsReached(after);
  std::string afterError;
  const std::unique_ptr<DiskFileSystem> afterSystem = openFileSystem(after, afterError);
  const auto isStored = [&](const std::string& file) {
    return file == name.fileName || (!name.command.empty() && file == "STARTUP.BAT");
  };
  // --dir lists the program and every file it listed before, which reads
  // as it read.
  listing.clear();
  listDisk(path, listing, ignored);
  const std::vector<std::string> listedAfter = listedFiles(listing);
  if (std::find(listedAfter.begin(), listedAfter.end(), name.fileName) == listedAfter.end())
    fault("--dir does not list " + name.fileName);
  for (const std::string& file : listedBefore) {
    if (isStored(file)) continue;
    if (std::ranges::count(listedAfter, file) < std::ranges::count(listedBefore, file))
      fault("--dir no longer lists " + file);
    const auto read = readable.find(file);
    if (read == readable.end()) continue;
    const auto again = afterSystem ? afterSystem->readFile(file, afterError) : std::nullopt;
    if (!again || *again != read->second) fault(file + " listed before no longer reads the same");
  }
  // Every entry in use but the stored files' stays byte for byte.
  const std::map<std::string, test::DiskUse::Entry> entriesAfter = test::diskUse(after).entries;
  for (const auto& [key, entry] : entriesBefore) {
    if (isStored(entry.name)) continue;
    const auto found = entriesAfter.find(key);
    if (found == entriesAfter.end() || found->second.bytes != entry.bytes)
      fault("the entry " + key + " of " + entry.name + " changed");
  }
  for (const auto& [file, bytes] : before) {
    if (isStored(file)) continue;
    const auto found = now.find(file);
    if (found == now.end() || found->second != bytes) fault(file + " changed on the disk");
    const auto read = readable.find(file);
    if (read == readable.end()) continue;
    const auto again = afterSystem ? afterSystem->readFile(file, afterError) : std::nullopt;
    if (!again || *again != read->second) fault(file + " no longer reads the same");
  }
}

TEST(DiskFuzz, DamagedChainsNeverLoseAFileToAtr) {
  const std::vector<DiskImage> seeds = seedDisks();
  std::vector<ChainSeed> chainSeeds;
  for (const DiskImage& seed : seeds) chainSeeds.push_back(chainSeed(seed));
  std::mt19937 random(20240921);
  const test::TempDir dir("kvl-fuzz");
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  AtrOutcome outcome;
  int rounds = 0;
  for (; rounds < 40000 && Clock::now() < deadline; ++rounds) {
    const std::size_t which = static_cast<std::size_t>(rounds) % chainSeeds.size();
    const ChainSeed& seed = chainSeeds[which];
    std::vector<uint8_t> file = atrFileBytes(*seed.image);
    // At most one boot byte: a boot sector with more of them wrong may be
    // any DOS's.
    const int damages = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < damages; ++i) {
      if (random() % 3 == 0)
        damageEntry(file, seed, random);
      else
        damageChain(file, seed, random, i == 0);
    }
    storeAndCompare(dir / "disk.atr", file, seed.kind == kSpartaKind,
                    "round " + std::to_string(rounds) + " (seed disk " + std::to_string(which) + ")", outcome);
  }
  EXPECT_EQ(outcome.faults, 0);
  EXPECT_GT(outcome.stored, rounds / 20) << "too few damaged disks were written to test anything";
  EXPECT_GT(outcome.refused, rounds / 20) << "too few damaged disks were refused";
  EXPECT_GT(outcome.otherDos, 0) << "no SpartaDOS disk was taken for another DOS";
  std::printf("%d disks with damaged chains: %d stored, %d refused (%d SpartaDOS disks taken for another DOS)\n",
              rounds, outcome.stored, outcome.refused, outcome.otherDos);
}

}  // namespace
}  // namespace kvl::output
