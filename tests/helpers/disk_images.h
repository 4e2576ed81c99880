#pragma once
// Disk images for tests: empty formatted disks of each file system, DOS boot
// disks standing in for the templates (a formatted disk with the DOS file
// that tells which DOS it boots, written by the file system's own code), and
// subdirectories made on them.

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "disk/disk_image.h"

namespace kvl::test {

using output::DiskImage;

// An image of zeros.
DiskImage blankDisk(uint32_t sectors, uint16_t sectorSize = 128);

// An empty DOS 2 disk (code 2, 720 or more sectors); with myDos the MyDOS
// layout: on 128-byte sectors code 2 and the total 708 up to 943 sectors, a
// VTOC of several sectors above; on 256-byte sectors a VTOC code from 3 on.
DiskImage formatDos2(uint32_t sectors = 720, uint16_t sectorSize = 128, bool myDos = false);
// An empty DOS 2.5 enhanced-density disk: 1040 sectors of 128 bytes.
DiskImage formatDos25();
// An empty LiteDOS disk; bootable gives its boot sector a first byte.
DiskImage formatLiteDos(uint32_t sectors, uint32_t sectorsPerCluster, uint16_t sectorSize = 128,
                        bool bootable = true);
// An empty SpartaDOS disk: bitmap from sector 4, then the root's map and its
// one data sector.
DiskImage formatSparta(uint32_t sectors, uint16_t sectorSize = 256, uint8_t version = 0x21,
                       std::string_view volume = "");

// A boot disk of a DOS as --dos names it (dos25, mydos, wolfdos, sparta,
// bwdos, litedos).
DiskImage dosTemplate(std::string_view dos);

// Makes a subdirectory (a MyDOS or SpartaDOS disk); the path of the new
// directory from the root ("GAMES>OLD"). False when it cannot be made.
bool makeDirectory(DiskImage& image, std::string_view path);

// Writes a file with the image's file system; false with nothing changed
// when that fails.
bool putFile(DiskImage& image, std::string_view path, const std::string& bytes);

// The ATR file's bytes as text, for TempDir::write and writeFile.
std::string atrText(const DiskImage& image);
std::filesystem::path writeAtr(const std::filesystem::path& path, const DiskImage& image);
// The image in an ATR file; an empty image when it cannot be read.
DiskImage readAtr(const std::filesystem::path& path);

// The file's bytes read with the image's file system; empty on failure.
std::string fileOnDisk(DiskImage& image, std::string_view path);

// The names in the root directory of a SpartaDOS disk as the DOS shows them,
// read from the sectors by the rules alone: the entries the header's length
// covers up to the first one of flags 0, those in use and not deleted.
std::vector<std::string> spartaRootNames(const DiskImage& image);

// What the files and directories of a disk use, read from the sectors by
// each file system's rules alone: for every file its chain of linked
// sectors (DOS 2 family, LiteDOS) or its whole sector map (SpartaDOS), and
// for every directory its sectors, each followed as far as its links lead,
// whatever file numbers the sectors carry. A DOS 2 file left open for
// writing, which no listing shows, counts as a file too, but not the
// system's sectors (boot, map, root directory) its chain may run into. The
// paths are those of a listing, a directory's with '>' at its end.
struct DiskUse {
  std::map<uint32_t, std::set<std::string>> users;          // sector -> paths
  std::vector<std::string> files;                           // every file found
  std::map<std::string, std::vector<uint32_t>> sectorsOf;   // a file's sectors in order
  std::set<uint32_t> maps;                                  // SpartaDOS: the sector-map sectors
  // Every directory entry in use up to the end of its directory's list (DOS
  // 2 family and LiteDOS: bit 6 set, bit 7 clear; SpartaDOS: in use, not
  // deleted, the header left out), by its directory's path and its number:
  // "#3" in the root, "GAMES>#3" in GAMES.
  struct Entry {
    std::string name;     // as a listing names it
    std::string bytes;    // the whole entry
    uint32_t sector = 0;  // where its first byte, the flags, lies
    uint32_t offset = 0;
  };
  std::map<std::string, Entry> entries;
  std::vector<uint32_t> headers;  // SpartaDOS: the sector of each directory's header
};
DiskUse diskUse(const DiskImage& image);

// For every file diskUse finds, the bytes of all the sectors its chain or
// map reaches, in order: what writing another file must leave as it was.
std::map<std::string, std::string> filesAsReached(const DiskImage& image);

// Marks a sector free in the disk's own map (the DOS 2 family's VTOC and
// DOS 2.5's second map, LiteDOS's cluster map, the SpartaDOS bitmap) and
// counts it, as a damaged map would.
void markSectorFree(DiskImage& image, uint32_t sector);

// Large SpartaDOS disks for the timing of walks over a whole disk, built
// sector by sector from the file system's rules: 65535 sectors of 256 bytes.
// The root holds `entries` files F00000 and up, each with a map sector of its
// own that goes on into one long chain of map sectors filling the disk.
DiskImage spartaDiskWithSharedMapChain(uint32_t entries);
// `depth` directories, each named A and each inside the one before.
DiskImage spartaDiskWithNestedDirectories(uint32_t depth);

}  // namespace kvl::test
