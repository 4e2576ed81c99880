#pragma once
// ATR disk images in memory and the file systems on them. An image is read
// from an ATR file with parseAtrImage and written back with atrFileBytes; a
// DiskFileSystem found on it by openFileSystem lists, reads and writes its
// files directly in the image's bytes. Nothing here prints or reports: every
// failure returns nothing (or false) with a short message in an error text
// that the caller puts the image's name in front of.
//
// Everything about disk images shares the namespace kvl::output: this
// library, which reads and writes them, and output/, which stores the
// program on one (--atr) and lists one (--dir).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvl::output {

// An ATR image: sectors 1 to sectorCount. On a 256-byte image the first three
// sectors may be stored with 128 bytes each (shortBootSectors).
struct DiskImage {
  uint16_t sectorSize = 128;
  uint32_t sectorCount = 0;
  bool shortBootSectors = true;  // looked at only when sectorSize is 256
  std::vector<uint8_t> bytes;    // the sector data without the ATR header

  // The first byte of sector n (1 to sectorCount; not checked).
  uint8_t* sector(uint32_t n) { return bytes.data() + sectorOffset(n); }
  const uint8_t* sector(uint32_t n) const { return bytes.data() + sectorOffset(n); }
  // Where sector n begins in `bytes`.
  std::size_t sectorOffset(uint32_t n) const;
  // The bytes sector n really holds: 128 for a short boot sector, else
  // sectorSize.
  uint32_t sectorLength(uint32_t n) const;
};

// The most sectors an image may have: sector numbers on the disks are 16 bits.
inline constexpr uint32_t kMaxSectorCount = 65535;

// One entry of a directory listing.
struct DirectoryEntry {
  std::string name;  // NAME.EXT, or NAME when the extension is blank
  bool isDirectory = false;
  bool locked = false;
  uint32_t sectors = 0;              // the sector count the directory records
  std::optional<uint32_t> size;      // the length in bytes, where the disk records it
  uint32_t firstSector = 0;          // where its sectors (or its sector map) begin
  // The number of its entry in the directory, from 0 (on SpartaDOS the
  // header is entry 0).
  uint32_t index = 0;
  // Why its sectors could not all be counted (a sector map that loops or
  // runs into another one, say); empty for a sound entry.
  std::string damage;
};

// A directory as a walk over the disk lists it.
struct DirectoryListing {
  std::vector<DirectoryEntry> entries;
  // What is wrong with the directory itself though its entries could be
  // listed (a length that is no whole number of entries); empty for a
  // sound one.
  std::string damage;
};

// A walk over the directories of one disk, one directory at a time, for a
// listing of the whole disk. It lists a directory by where it begins and
// remembers what it has read, so that the walk follows no sector map twice
// however the disk's entries point into each other.
class DirectoryWalk {
 public:
  virtual ~DirectoryWalk() = default;
  // The entries of the directory that begins at `first`: the file system's
  // rootDirectorySector(), or the firstSector of a subdirectory that this
  // walk has listed. `name` names the directory in messages.
  virtual std::optional<DirectoryListing> list(uint32_t first, const std::string& name,
                                               std::string& error) = 0;
  // The bytes of a file that list() gave for the directory that begins at
  // `directory`, read by its entry as the DOS reads it; none with the
  // message when its chain or map cannot be followed.
  virtual std::optional<std::vector<uint8_t>> read(uint32_t directory, const DirectoryEntry& file,
                                                   std::string& error) = 0;
};

// The kinds DiskFileSystem::kind reports.
inline constexpr int kDos2Kind = 0;
inline constexpr int kSpartaKind = 1;
inline constexpr int kLiteDosKind = 2;

// The file system on one DiskImage, which it refers to and must not outlive.
// It keeps no copy: every change is made in the image's bytes at once, and
// the caller writes the image back when the change is to be kept. Paths are
// Atari paths ("D1:GAMES>SNAKE.BAS"); the last name given to readFile,
// writeFile and deleteFile is the file, the names before it directories.
class DiskFileSystem {
 public:
  virtual ~DiskFileSystem() = default;
  virtual int kind() const = 0;
  // One line naming the disk's format.
  virtual std::string describe() const = 0;
  virtual std::optional<std::vector<DirectoryEntry>> listDirectory(std::string_view path,
                                                                   std::string& error) const = 0;
  virtual std::optional<std::vector<uint8_t>> readFile(std::string_view path,
                                                       std::string& error) const = 0;
  // Creates the file or replaces one of that name; a locked (protected) file
  // only with overwriteLocked. A failure found before the image changes
  // leaves it as it was.
  virtual bool writeFile(std::string_view path, const std::vector<uint8_t>& bytes,
                         std::string& error, bool overwriteLocked) = 0;
  virtual bool deleteFile(std::string_view path, std::string& error) = 0;
  // The free sectors the disk's own map records.
  virtual unsigned freeSectors() const = 0;
  // Appends one line per finding to the report ("note: " lines do not make
  // the result false); true when nothing is inconsistent.
  virtual bool check(std::string& report) const = 0;
  // Where the root directory begins, in the terms of DirectoryEntry::
  // firstSector, so that a walk over the directories can tell when one leads
  // back to a directory it has seen.
  virtual uint32_t rootDirectorySector() const = 0;
  // A walk over the disk's directories (for --dir), which refers to this
  // file system and must not outlive it.
  virtual std::unique_ptr<DirectoryWalk> walkDirectories() const = 0;
};

// The bytes of an ATR file as an image; none with the reason in `error`.
std::optional<DiskImage> parseAtrImage(const std::vector<uint8_t>& bytes, std::string& error);

// The ATR file of an image: the 16-byte header and all of its bytes.
std::vector<uint8_t> atrFileBytes(const DiskImage& image);

// The file system on the image (SpartaDOS/BW-DOS, the DOS 2 family, LiteDOS,
// tried in that order), referring to the image; null with the reason.
std::unique_ptr<DiskFileSystem> openFileSystem(DiskImage& image, std::string& error);

// The names of an Atari path: a leading "D:" or "D1:" (any letter) dropped,
// the rest cut at '/', ':', '>' and '\', empty names left out.
std::vector<std::string> splitAtariPath(std::string_view path);

// The 11-byte directory form of a name (8 of name, 3 of extension, upper
// case, filled with blanks). Strict: letters and digits, a letter first;
// lenient: '_' too and any of them first.
std::optional<std::string> toDirectoryName(std::string_view name, bool lenient, std::string& error);

// NAME.EXT from 11 directory bytes, without the filling blanks.
std::string fromDirectoryName(const uint8_t* name11);

// The text after the first '.' of a name; empty without one.
std::string extensionOf(std::string_view name);

// Whether the text occurs byte for byte in the bytes.
bool containsBytes(const std::vector<uint8_t>& bytes, std::string_view text);

// The date and time written into new SpartaDOS directory entries.
struct DiskTimestamp {
  uint8_t day = 1;
  uint8_t month = 1;    // 1 to 12
  uint8_t year = 0;     // modulo 100
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
};

// The clock behind diskClockNow: the local time unless a test has fixed it.
using DiskClock = DiskTimestamp (*)();
// Replaces the clock (null: the local time again) and returns the one before.
DiskClock setDiskClock(DiskClock clock);
DiskTimestamp diskClockNow();

}  // namespace kvl::output
