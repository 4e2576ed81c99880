#pragma once
// What the three file systems share, visible only inside src/disk: their
// factories (openFileSystem is the one way in from outside), little-endian
// numbers, the VTOC size of MyDOS, a set of sector numbers, the owners of a
// disk's sectors that guard every write, and the linked data sectors that
// Atari DOS 2 and LiteDOS both use (data from the start of a sector, its last
// three bytes the link to the next sector and the byte count).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "disk/disk_image.h"

namespace kvl::output::detail {

std::unique_ptr<DiskFileSystem> makeDos2FileSystem(DiskImage& image);
std::unique_ptr<DiskFileSystem> makeLiteDosFileSystem(DiskImage& image);
std::unique_ptr<DiskFileSystem> makeSpartaFileSystem(DiskImage& image);

inline uint32_t word16(const uint8_t* p) { return p[0] | (static_cast<uint32_t>(p[1]) << 8); }
inline uint32_t word24(const uint8_t* p) { return word16(p) | (static_cast<uint32_t>(p[2]) << 16); }
inline void setWord16(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}
inline void setWord24(uint8_t* p, uint32_t value) {
  setWord16(p, value);
  p[2] = static_cast<uint8_t>(value >> 16);
}

// The first byte of the VTOC that MyDOS writes on a disk whose map needs
// more than one sector: the number of VTOC sectors the map (10 bytes, then a
// bit for every sector from 0) takes, plus 1 on 128-byte sectors and plus 2
// on 256-byte ones.
inline uint32_t myDosVtocCode(uint32_t sectorCount, uint32_t sectorSize) {
  const uint32_t mapBytes = 10 + sectorCount / 8 + 1;
  return (mapBytes + sectorSize - 1) / sectorSize + (sectorSize == 256 ? 2 : 1);
}
// The bytes of the VTOC that such a code stands for (3 or more).
inline uint32_t myDosVtocBytes(uint32_t code, uint32_t sectorSize) {
  return (code - (sectorSize == 256 ? 2 : 1)) * sectorSize;
}

// Sector numbers 0 to a highest one; numbers above it are never members.
class SectorSet {
 public:
  explicit SectorSet(uint32_t highest) : bits_(static_cast<std::size_t>(highest) + 1, false) {}
  // True when the sector was not in the set before.
  bool insert(uint32_t sector) {
    if (sector >= bits_.size() || bits_[sector]) return false;
    bits_[sector] = true;
    return true;
  }
  bool contains(uint32_t sector) const { return sector < bits_.size() && bits_[sector]; }

 private:
  std::vector<bool> bits_;
};

// The files and directories a walk over a disk finds, the parts of the file
// system itself, and the sectors each of them uses: what every write
// consults so that it never writes over a file, whatever the disk's
// free-sector map says. Each sector has one owner: a sector that a second
// owner (or the same one again) claims is a fault of a damaged disk, on
// which nothing is written. An owner's path is kept as its parent and its
// name, so a deep tree costs no more than its entries.
class SectorOwners {
 public:
  static constexpr uint32_t kNone = 0;
  static constexpr uint32_t kRoot = 1;  // the root directory

  explicit SectorOwners(uint32_t sectorCount);
  // A new owner: the entry `name` of the directory `parent`.
  uint32_t add(uint32_t parent, std::string name, bool isDirectory);
  // A part of the file system itself: "the boot sectors", "the free-sector map".
  uint32_t addSystem(std::string what);
  // A file left open for writing, the entry `name` of `parent`: the DOS
  // shows it nowhere, but its sectors are still its own. Its map may call
  // them free (the DOS writes the map when a file is closed), so they are
  // only kept from being handed out.
  uint32_t addUnclosed(uint32_t parent, std::string name);
  // Gives the sector to the owner. False, with the refusal of the write in
  // `error`, when it has an owner already. Sector 0 and the sectors beyond
  // the disk are nobody's (true).
  bool claim(uint32_t sector, uint32_t owner, std::string& error);
  // The same for `count` sectors from `first`.
  bool claimRange(uint32_t first, uint32_t count, uint32_t owner, std::string& error);
  bool isUsed(uint32_t sector) const { return ownerAt(sector) != kNone; }
  uint32_t ownerAt(uint32_t sector) const { return sector < owner_.size() ? owner_[sector] : kNone; }
  // "DOS.SYS", "the directory GAMES", "the root directory", "the boot sectors".
  std::string describe(uint32_t owner) const;

  // The refusal of a write on a disk whose map calls a file's sector free:
  // the message for the first sector from `first` to `last` that a file
  // uses and `markedFree` calls free, or an empty text. (A directory's
  // sector marked free is only kept from being handed out.)
  template <typename MarkedFree>
  std::string freeButUsed(uint32_t first, uint32_t last, MarkedFree markedFree) const {
    for (uint32_t n = first; n <= last; ++n)
      if (isFile(ownerAt(n)) && markedFree(n)) return freeButUsedMessage(n);
    return {};
  }
  // The refusal of a write on a damaged disk: "the disk is damaged: " and
  // what is wrong.
  static std::string damaged(const std::string& what);
  // The refusal of a write when a directory of the disk cannot be read
  // (`why`): which sectors its files use is not known.
  std::string unreadable(uint32_t directory, const std::string& why) const;

 private:
  enum class Kind : uint8_t { File, Directory, System, Unclosed };
  struct Owner {
    uint32_t parent;
    std::string name;
    Kind kind;
  };
  bool isFile(uint32_t owner) const { return owner != kNone && owners_[owner].kind == Kind::File; }
  std::string path(uint32_t owner) const;
  std::string freeButUsedMessage(uint32_t sector) const;

  std::vector<Owner> owners_;
  std::vector<uint32_t> owner_;  // by sector
};

// How a chain of linked sectors is read.
struct ChainRules {
  bool wideLinks = false;    // 16-bit links; else 10 bits and a file number
  uint32_t fileNumber = 0;   // what each sector of a 10-bit chain must carry
  bool countBit7 = true;     // false: bit 7 of the byte count is ignored
};

// Why a chain could not be read to its end.
enum class ChainFault {
  None,
  Broken,        // a sector beyond the disk, or one met a second time
  OtherFile,     // a sector carrying another file number
};

struct ChainRead {
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> sectors;  // in chain order, those read without a fault
  ChainFault fault = ChainFault::None;
  uint32_t faultSector = 0;       // the sector of an OtherFile fault
};

// Follows the chain from `first` until a next sector of 0. The walk stops at
// the first sector met a second time, so a chain that loops back costs no
// more reads than the disk has sectors.
ChainRead readLinkedChain(const DiskImage& image, uint32_t first, const ChainRules& rules);

// Follows the chain from `first` as far as its links lead, whatever file
// numbers its sectors carry, and gives every sector it reaches to `owner`:
// a file whose chain has a fault still keeps all of it. False, with the
// refusal of a write in `error`, when the chain points outside the disk or
// into a sector that has an owner (another's, or its own in a loop).
bool claimLinkedChain(const DiskImage& image, uint32_t first, bool wideLinks, SectorOwners& owners,
                      uint32_t owner, std::string& error);

// Gives every sector the chain from `first` reaches that has no owner yet
// to `owner`, following its links past the sectors of others, up to a link
// of 0, outside the disk or back into itself: the chain of a file never
// closed, whose last link may lead anywhere. Called after every other
// owner has claimed its sectors, so it takes none from them.
void keepLinkedChain(const DiskImage& image, uint32_t first, bool wideLinks, SectorOwners& owners,
                     uint32_t owner);

// The refusal of a write on a disk whose boot sector is SpartaDOS's but for
// one of its signs, while sector 360 made it open as `dosOf360` ("Atari DOS
// 2", "LiteDOS"): which file system the disk holds is not known. Empty when
// the boot sector is not SpartaDOS's.
std::string spartaBootConflict(const DiskImage& image, const std::string& dosOf360);

// Writes the bytes over the sectors in their order, each zero-filled over its
// length, holding sectorSize - 3 bytes of data and then the link to the next
// one (0 after the last) and its byte count. With wide links the link's
// first byte is bits 8-15 of the next sector, else the file number times 4
// plus bits 8-9.
void writeLinkedChain(DiskImage& image, const std::vector<uint32_t>& sectors,
                      const std::vector<uint8_t>& bytes, bool wideLinks, uint32_t fileNumber);

// The data sectors a file of `size` bytes takes on a linked-sector disk: at
// least 1.
uint32_t linkedSectorsNeeded(const DiskImage& image, std::size_t size);

// The 16-byte directory entry shared by DOS 2 and LiteDOS.
// The end of a file system's check: the free count the disk states against
// the sectors its map marks free (false where they differ), and a note of
// the sectors marked in use that no file holds.
bool reportFreeCount(std::string& report, unsigned stated, unsigned counted, unsigned lost);

namespace entry16 {
inline constexpr uint8_t kOpenForWriting = 0x01;  // DOS 2: opened for writing, never closed
inline constexpr uint8_t kDeleted = 0x80;
inline constexpr uint8_t kInUse = 0x40;
inline constexpr uint8_t kLocked = 0x20;
inline constexpr uint8_t kSubdirectory = 0x10;
inline constexpr uint8_t kWideLinks = 0x04;
inline constexpr uint8_t kWritten = 0x02;  // set on every file this system writes
inline constexpr int kSize = 16;
inline constexpr int kFlags = 0;
inline constexpr int kSectorCount = 1;
inline constexpr int kFirstSector = 3;
inline constexpr int kName = 5;

// Whether the stored name, upper-cased, is the 11 bytes asked for.
bool nameIs(const uint8_t* entry, const std::string& name11);
// Fills an entry for a file just written.
void fill(uint8_t* entry, uint8_t flags, uint32_t sectorCount, uint32_t firstSector,
          const std::string& name11);
DirectoryEntry listed(const uint8_t* entry);
}  // namespace entry16

}  // namespace kvl::output::detail
