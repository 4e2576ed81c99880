// SpartaDOS and BW-DOS disks: files and directories reached through chains of
// sector maps, directories that are files of 23-byte entries with a date and
// time, and a bitmap of free sectors. Everything is read from the image when
// it is needed; the boot sector says where the root directory and the bitmap
// lie.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

#include "output/file_systems.h"
#include "support/text.h"

namespace kvl::output::detail {

namespace {

// The first 23 bytes of a directory are its header, so entry scans start at this offset, and entry
// k lies at byte k * 23.
constexpr uint32_t kEntrySize = 23;

// Directory entry flags.
constexpr uint8_t kProtected = 0x01;
constexpr uint8_t kInUse = 0x08;
constexpr uint8_t kDeleted = 0x10;
constexpr uint8_t kSubdirectory = 0x20;

// Boot sector fields.
constexpr int kRootMap = 9;
constexpr int kFreeCount = 13;
// One byte holds the number of bitmap sectors; they follow one another from the sector given at
// kFirstBitmap.
constexpr int kBitmapCount = 15;
constexpr int kFirstBitmap = 16;
constexpr int kVolumeName = 22;
constexpr int kVersion = 32;

// Directory entry fields.
constexpr int kFirstMap = 1;
// Three bytes, low to high as word24 reads them for both uses: a file's length in its entry, and
// in the header the length of the directory itself, header included.
constexpr int kLength = 3;
constexpr int kName = 6;
// The six stamp bytes, 17 to 22, end the entry: the 11 bytes of the name lie before them, at 6 to
// 16.
constexpr int kStamp = 17;

// A flag byte of 0 ends a directory; callers test for that first, since this function gives false
// for it as it does for a deleted entry.
bool isListed(uint8_t flags) { return (flags & kInUse) != 0 && (flags & kDeleted) == 0; }

const std::string kNoSpace = "not enough free space on the disk";

// What a writing operation hands out sectors from: the lowest free sector not
// below `from` that is not reserved.
struct Allocation {
  explicit Allocation(uint32_t sectorCount) : reserved(sectorCount) {}
  // Sectors 1 to 3 are boot sectors. allocateSector moves this on past each sector it hands out,
  // so one operation never gets the same sector twice, and its sectors come in rising order.
  uint32_t from = 4;
  SectorSet reserved;
};

}  // namespace

// Reads and changes the image in place, with no copy of the directories or the bitmap kept between
// calls. A path is resolved by walkDirectories to the first map sectors of its directories;
// readDirectory then gives the last of them as plain bytes, in which an entry is found or changed,
// and writeDirectory puts the bytes back. File contents go through readSectorMap and writeData,
// and every sector taken or given back goes through setSectorFree, which keeps the bitmap and the
// free count in the boot sector in step.
class SpartaFileSystem final : public DiskFileSystem {
 public:
  // The image is held by reference: it must outlive this object, and writes show in it at once.
  explicit SpartaFileSystem(DiskImage& image) : image_(image) {}

  int kind() const override { return kSpartaKind; }
  std::string describe() const override;
  std::optional<std::vector<DirectoryEntry>> listDirectory(std::string_view path,
                                                           std::string& error) const override;
  std::optional<std::vector<uint8_t>> readFile(std::string_view path,
                                               std::string& error) const override;
  bool writeFile(std::string_view path, const std::vector<uint8_t>& bytes, std::string& error,
                 bool overwriteLocked) override;
  bool deleteFile(std::string_view path, std::string& error) override;
  // This is the count recorded in the boot sector, not a count of the bitmap's bits; check()
  // compares the two.
  unsigned freeSectors() const override { return word16(boot() + kFreeCount); }
  bool check(std::string& report) const override;
  uint32_t rootDirectorySector() const override { return word16(boot() + kRootMap); }

 private:
  using SectorVisitor = std::function<void(uint32_t)>;

  // The image is a reference member, so even const methods get a pointer that can be written
  // through.
  uint8_t* boot() const { return image_.sector(1); }
  uint32_t sectorSize() const { return image_.sectorSize; }
  uint8_t* bitmapByte(uint32_t n) const;
  bool isSectorFree(uint32_t n) const;
  void setSectorFree(uint32_t n, bool free);
  // Boot sectors and bitmap sectors: never handed out and never freed.
  bool isSystemSector(uint32_t n) const;
  std::optional<uint32_t> allocateSector(Allocation& allocation);
  // Walks the map from `first`: onEntry gets every data entry in order (0
  // for a sector of zeros), at most `entryLimit` of them, onSector every map
  // sector and every data sector but 0. False with the message on a fault.
  bool walkSectorMap(uint32_t first, std::optional<uint64_t> entryLimit,
                     const SectorVisitor& onEntry, const SectorVisitor& onSector,
                     std::string& error) const;
  std::optional<std::vector<uint8_t>> readSectorMap(uint32_t first, std::optional<uint32_t> length,
                                                    std::vector<uint32_t>* sectors,
                                                    std::string& error) const;
  // Every sector of a sector map (map sectors and data sectors but 0).
  std::optional<std::vector<uint32_t>> mapSectors(uint32_t first, std::string& error) const;
  // The number of data entries of a whole map.
  std::optional<uint64_t> mapEntries(uint32_t first, std::string& error) const;
  std::optional<std::vector<uint8_t>> readDirectory(uint32_t first, std::string& error) const;
  bool writeDirectory(uint32_t first, const std::vector<uint8_t>& bytes, Allocation& allocation,
                      std::string& error);
  void freeSectorMap(uint32_t first);
  int findEntryIndex(const std::vector<uint8_t>& directory, const std::string& name11) const;
  int findFile(const std::vector<uint8_t>& directory, const std::string& name,
               std::string& error) const;
  // The directories a path names, from the root: their first map sectors in
  // order, the root first.
  std::optional<std::vector<uint32_t>> walkDirectories(const std::vector<std::string>& names,
                                                       std::vector<int>* indexes,
                                                       std::string& error) const;
  void checkDirectory(uint32_t first, const std::string& path, SectorSet& used,
                      std::string& report, bool& ok, SectorSet& seen) const;
  bool writeData(const std::vector<uint8_t>& bytes, uint32_t dataSectors, uint32_t mapCount,
                 Allocation& allocation, uint32_t& firstMap);
  struct FileSectors {
    uint32_t data = 0;
    uint32_t maps = 0;
  };
  FileSectors fileSectors(std::size_t length) const;
  Allocation allocationKeeping(const std::vector<uint32_t>& directoryMaps) const;
  // Where a new entry goes; the directory grows by one entry when needed.
  std::size_t newEntryPlace(std::vector<uint8_t>& directory) const;
  void fillEntry(uint8_t* entry, uint8_t flags, uint32_t firstMap, std::size_t length,
                 const std::string& name11) const;
  void followInParent(uint32_t parentMap, int index, std::size_t length, Allocation& allocation);

  DiskImage& image_;
};

// ---------------------------------------------------------------------------
// The bitmap

uint8_t* SpartaFileSystem::bitmapByte(uint32_t n) const {
  // Eight sectors to a byte, the bytes running on through the bitmap sectors. With 128-byte
  // sectors, sector 1030 gives byte 128, which is offset 0 of the second bitmap sector; its bit is
  // 1030 % 8 = 6, mask 0x02.
  const uint32_t k = n / 8;
  const uint32_t index = k / sectorSize();
  // A sector the bitmap does not cover has no byte; isSectorFree then calls it in use and
  // setSectorFree leaves it alone.
  if (index >= boot()[kBitmapCount]) return nullptr;
  const uint32_t sector = word16(boot() + kFirstBitmap) + index;
  const uint32_t offset = k % sectorSize();
  // The boot sector's numbers may be damaged, and a sector can be shorter than the disk's sector
  // size, so both the place and the offset are checked before a pointer is made.
  if (sector < 1 || sector > image_.sectorCount || offset >= image_.sectorLength(sector))
    return nullptr;
  return image_.sector(sector) + offset;
}

// A set bit means free, and the highest bit of a byte stands for the lowest sector number.
bool SpartaFileSystem::isSectorFree(uint32_t n) const {
  const uint8_t* bits = bitmapByte(n);
  return bits && (*bits & (0x80 >> (n % 8))) != 0;
}

void SpartaFileSystem::setSectorFree(uint32_t n, bool free) {
  uint8_t* bits = bitmapByte(n);
  // Nothing is done when the bit already says so. Freeing a sector twice, as when a map names it
  // twice, therefore raises the free count once.
  if (!bits || isSectorFree(n) == free) return;
  const uint8_t mask = static_cast<uint8_t>(0x80 >> (n % 8));
  *bits = free ? static_cast<uint8_t>(*bits | mask) : static_cast<uint8_t>(*bits & ~mask);
  // Adding 0xFFFF takes one away in 16 bits: 5 + 0xFFFF is 0x10004, whose low word is 4.
  setWord16(boot() + kFreeCount, word16(boot() + kFreeCount) + (free ? 1u : 0xFFFFu));
}

bool SpartaFileSystem::isSystemSector(uint32_t n) const {
  const uint32_t firstBitmap = word16(boot() + kFirstBitmap);
  // Sector 0 falls under this too, so the "no sector" value can never be handed out or freed.
  return n <= 3 || (n >= firstBitmap && n < firstBitmap + boot()[kBitmapCount]);
}

std::optional<uint32_t> SpartaFileSystem::allocateSector(Allocation& allocation) {
  for (uint32_t n = allocation.from; n <= image_.sectorCount; ++n) {
    // The bitmap alone is not relied on: a damaged one may mark system sectors or the sectors of a
    // directory on the path as free.
    if (!isSectorFree(n) || isSystemSector(n) || allocation.reserved.contains(n)) continue;
    setSectorFree(n, false);
    // Callers count on the zeros: in a new map sector they are empty entries and the end of the
    // chain, and in a data sector they fill the space after the last byte.
    std::memset(image_.sector(n), 0, image_.sectorLength(n));
    allocation.from = n + 1;
    return n;
  }
  // The next call then fails at once, without searching again.
  allocation.from = image_.sectorCount + 1;
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Sector maps

bool SpartaFileSystem::walkSectorMap(uint32_t first, std::optional<uint64_t> entryLimit,
                                     const SectorVisitor& onEntry, const SectorVisitor& onSector,
                                     std::string& error) const {
  // A chain of map sectors that leads back to one already read is broken:
  // following it would read the same sectors for ever.
  SectorSet seen(image_.sectorCount);
  uint64_t visited = 0;
  // Without a limit this is never true, and the walk goes on to the end of the chain.
  const auto full = [&] { return entryLimit && visited >= *entryLimit; };
  // A first sector of 0 is an empty map: nothing is visited, and the walk succeeds.
  for (uint32_t map = first; map != 0;) {
    if (map > image_.sectorCount || !seen.insert(map)) {
      error = "broken sector map";
      return false;
    }
    // The map sector is reported before the limit is looked at, so a file of length 0 still yields
    // its first map sector.
    if (onSector) onSector(map);
    const uint8_t* data = image_.sector(map);
    // Four bytes of a map sector hold the links to the next and the previous map; the rest are
    // two-byte entries, 62 in a sector of 128 bytes and 126 in one of 256.
    const uint32_t entries = (image_.sectorLength(map) - 4) / 2;
    for (uint32_t i = 0; i < entries && !full(); ++i, ++visited) {
      const uint32_t n = word16(data + 4 + 2 * i);
      if (n > image_.sectorCount) {
        error = "sector map points outside the disk";
        return false;
      }
      // A 0 entry stands for a sector of zeros. It has no sector to report, but onEntry must still
      // get it, or the data after it would move forward.
      if (n != 0 && onSector) onSector(n);
      if (onEntry) onEntry(n);
    }
    // Leaving before the link is read means that a damaged link after the last entry asked for
    // does no harm.
    if (full()) break;
    map = word16(data);
  }
  return true;
}

std::optional<std::vector<uint8_t>> SpartaFileSystem::readSectorMap(
    uint32_t first, std::optional<uint32_t> length, std::vector<uint32_t>* sectors,
    std::string& error) const {
  const uint32_t size = sectorSize();
  std::vector<uint8_t> bytes;
  // Each entry adds exactly one sector size of bytes. What a 0 entry or a shorter sector does not
  // supply stays zero, so later entries keep their places.
  const auto onEntry = [&](uint32_t n) {
    const std::size_t at = bytes.size();
    bytes.resize(at + size, 0);
    if (n != 0) std::memcpy(bytes.data() + at, image_.sector(n), std::min(size, image_.sectorLength(n)));
  };
  SectorVisitor onSector;
  if (sectors) onSector = [sectors](uint32_t n) { sectors->push_back(n); };
  std::optional<uint64_t> limit;
  // Rounded up to whole sectors: 300 bytes in sectors of 128 take 3 entries.
  if (length) limit = (static_cast<uint64_t>(*length) + size - 1) / size;
  if (!walkSectorMap(first, limit, onEntry, onSector, error)) return std::nullopt;
  // Cuts off the unused end of the last sector. When the map ends before the length is reached,
  // the missing bytes are given as zeros.
  if (length) bytes.resize(*length, 0);
  return bytes;
}

// Map sectors and data sectors come mixed, in the order of the walk. A data sector that the map
// names twice appears twice, for the walk refuses a repeat among map sectors alone.
std::optional<std::vector<uint32_t>> SpartaFileSystem::mapSectors(uint32_t first,
                                                                  std::string& error) const {
  std::vector<uint32_t> sectors;
  if (!walkSectorMap(first, std::nullopt, {}, [&sectors](uint32_t n) { sectors.push_back(n); },
                     error))
    return std::nullopt;
  return sectors;
}

// Unused entries of the last map sector count as well, so this measures the room in the map, not
// the length of the contents: one map sector of 128 bytes gives 62 entries, or 7936 bytes.
std::optional<uint64_t> SpartaFileSystem::mapEntries(uint32_t first, std::string& error) const {
  uint64_t entries = 0;
  if (!walkSectorMap(first, std::nullopt, [&entries](uint32_t) { ++entries; }, {}, error))
    return std::nullopt;
  return entries;
}

std::optional<std::vector<uint8_t>> SpartaFileSystem::readDirectory(uint32_t first,
                                                                    std::string& error) const {
  // The whole map is checked first, but only the bytes the header's length
  // covers are read: a damaged map can be far longer than any directory.
  const std::optional<uint64_t> entries = mapEntries(first, error);
  if (!entries) return std::nullopt;
  const uint64_t total = *entries * sectorSize();
  // The header needs 23 bytes. A map with no entries at all, as when the first sector is 0, ends
  // here.
  if (total <= 22) {
    error = "broken directory";
    return std::nullopt;
  }
  const std::optional<std::vector<uint8_t>> header = readSectorMap(first, kEntrySize, nullptr, error);
  if (!header) return std::nullopt;
  const uint32_t length = word24(header->data() + kLength);
  // The length must cover the header itself and fit in the map. Past this check the result holds
  // at least 23 bytes, so callers may read or write the header without a test of their own.
  if (length <= 22 || length > total) {
    error = "broken directory length";
    return std::nullopt;
  }
  return readSectorMap(first, length, nullptr, error);
}

// Writes over the directory's own sectors in the order of its map, and takes new ones just where
// the map has a 0 entry or ends too early. A map longer than needed is not shortened. Sectors
// written before a fault stay written.
bool SpartaFileSystem::writeDirectory(uint32_t first, const std::vector<uint8_t>& bytes,
                                      Allocation& allocation, std::string& error) {
  const uint32_t size = sectorSize();
  const std::size_t needed = (bytes.size() + size - 1) / size;
  const std::string noSpace = kNoSpace + " for the directory";
  std::size_t written = 0;
  SectorSet seen(image_.sectorCount);
  for (uint32_t map = first; written < needed;) {
    // A 0 can be met here as the first sector alone, since a missing link further on is filled
    // with a new map sector below.
    if (map == 0 || map > image_.sectorCount || !seen.insert(map)) {
      error = "broken sector map";
      return false;
    }
    uint8_t* data = image_.sector(map);
    const uint32_t entries = (image_.sectorLength(map) - 4) / 2;
    for (uint32_t i = 0; i < entries && written < needed; ++i) {
      uint32_t n = word16(data + 4 + 2 * i);
      if (n > image_.sectorCount) {
        error = "sector map points outside the disk";
        return false;
      }
      // A hole cannot take the bytes, so it gets a sector of its own, entered in the map.
      if (n == 0) {
        const std::optional<uint32_t> taken = allocateSector(allocation);
        if (!taken) {
          error = noSpace;
          return false;
        }
        n = *taken;
        setWord16(data + 4 + 2 * i, n);
      }
      const uint32_t length = image_.sectorLength(n);
      // Old bytes after the new end are cleared; a 0 flag byte there ends the entries for code
      // that reads on.
      std::memset(image_.sector(n), 0, length);
      const std::size_t from = written * size;
      const std::size_t count = std::min<std::size_t>({size, length, bytes.size() - from});
      std::memcpy(image_.sector(n), bytes.data() + from, count);
      ++written;
    }
    // Without this, a directory that exactly fills its map would be given another map sector it
    // has no use for.
    if (written == needed) break;
    uint32_t next = word16(data);
    if (next == 0) {
      const std::optional<uint32_t> taken = allocateSector(allocation);
      if (!taken) {
        error = noSpace;
        return false;
      }
      next = *taken;
      setWord16(data, next);
      // The new map sector points back to the one before it, as writeData links the maps of a
      // file.
      setWord16(image_.sector(next) + 2, map);
    }
    map = next;
  }
  return true;
}

// The message of a broken map is dropped; the sectors reached before the break are still given
// back.
void SpartaFileSystem::freeSectorMap(uint32_t first) {
  std::vector<uint32_t> sectors;
  std::string ignored;
  walkSectorMap(first, std::nullopt, {}, [&sectors](uint32_t n) { sectors.push_back(n); }, ignored);
  // A damaged map may name the boot or bitmap sectors; they stay in use.
  for (const uint32_t n : sectors)
    if (!isSystemSector(n)) setSectorFree(n, true);
}

// ---------------------------------------------------------------------------
// Directories

int SpartaFileSystem::findEntryIndex(const std::vector<uint8_t>& directory,
                                     const std::string& name11) const {
  // Starts after the header and leaves out a last piece shorter than an entry. The result counts
  // the header as 0, so the first entry has index 1 and -1 can mean that nothing was found.
  for (std::size_t at = kEntrySize; at + kEntrySize <= directory.size(); at += kEntrySize) {
    const uint8_t flags = directory[at];
    if (flags == 0) break;
    if (!isListed(flags)) continue;
    bool same = true;
    for (int i = 0; i < 11 && same; ++i)
      same = toUpper(static_cast<char>(directory[at + kName + i])) == name11[i];
    if (same) return static_cast<int>(at / kEntrySize);
  }
  return -1;
}

// Gives -1 both for a name that cannot be put in directory form and for one that is not there,
// with the message in `error`. Directories match too, so callers must test the entry's flags.
int SpartaFileSystem::findFile(const std::vector<uint8_t>& directory, const std::string& name,
                               std::string& error) const {
  const std::optional<std::string> name11 = toDirectoryName(name, true, error);
  if (!name11) return -1;
  const int index = findEntryIndex(directory, *name11);
  if (index < 0) error = "file not found on the disk: " + name;
  return index;
}

std::optional<std::vector<uint32_t>> SpartaFileSystem::walkDirectories(
    const std::vector<std::string>& names, std::vector<int>* indexes, std::string& error) const {
  // The result has one map more than there are names: for GAMES>OLD it holds the root, GAMES and
  // OLD. `indexes` gets one number per name, the entry's place in the directory before it, which
  // followInParent needs.
  std::vector<uint32_t> maps{rootDirectorySector()};
  for (const std::string& name : names) {
    const std::optional<std::vector<uint8_t>> directory = readDirectory(maps.back(), error);
    if (!directory) return std::nullopt;
    // findFile's message speaks of a file, so it is replaced by one about a directory.
    std::string ignored;
    const int index = findFile(*directory, name, ignored);
    if (index < 0) {
      error = "directory not found on the disk: " + name;
      return std::nullopt;
    }
    const uint8_t* entry = directory->data() + index * kEntrySize;
    if ((entry[0] & kSubdirectory) == 0) {
      error = name + " is not a directory";
      return std::nullopt;
    }
    maps.push_back(word16(entry + kFirstMap));
    if (indexes) indexes->push_back(index);
  }
  return maps;
}

std::optional<std::vector<DirectoryEntry>> SpartaFileSystem::listDirectory(
    std::string_view path, std::string& error) const {
  const std::optional<std::vector<uint32_t>> maps = walkDirectories(splitAtariPath(path), nullptr, error);
  if (!maps) return std::nullopt;
  const std::optional<std::vector<uint8_t>> directory = readDirectory(maps->back(), error);
  if (!directory) return std::nullopt;
  std::vector<DirectoryEntry> entries;
  // Entries that share a first map sector are counted once, so a directory full of entries leading
  // to one long map does not walk it again for each.
  std::map<uint32_t, uint32_t> counted;  // sector counts by first map sector
  for (std::size_t at = kEntrySize; at + kEntrySize <= directory->size(); at += kEntrySize) {
    const uint8_t* entry = directory->data() + at;
    if (entry[0] == 0) break;
    if (!isListed(entry[0])) continue;
    DirectoryEntry item;
    item.name = fromDirectoryName(entry + kName);
    item.isDirectory = (entry[0] & kSubdirectory) != 0;
    item.locked = (entry[0] & kProtected) != 0;
    if (!item.isDirectory) item.size = word24(entry + kLength);
    item.firstSector = word16(entry + kFirstMap);
    const auto known = counted.find(item.firstSector);
    if (known != counted.end()) {
      item.sectors = known->second;
    } else {
      uint32_t sectors = 0;
      std::string ignored;
      // The whole map is walked, whatever length the entry gives: map sectors and data sectors
      // count, entries of 0 do not.
      walkSectorMap(item.firstSector, std::nullopt, {}, [&sectors](uint32_t) { ++sectors; }, ignored);
      item.sectors = sectors;
      counted[item.firstSector] = item.sectors;
    }
    entries.push_back(std::move(item));
  }
  return entries;
}

std::optional<std::vector<uint8_t>> SpartaFileSystem::readFile(std::string_view path,
                                                               std::string& error) const {
  std::vector<std::string> names = splitAtariPath(path);
  if (names.empty()) {
    error = "no file name given";
    return std::nullopt;
  }
  // The last name is the file; the ones before it are directories. A bare file name leaves none,
  // and the walk gives just the root.
  const std::string name = names.back();
  names.pop_back();
  const std::optional<std::vector<uint32_t>> maps = walkDirectories(names, nullptr, error);
  if (!maps) return std::nullopt;
  const std::optional<std::vector<uint8_t>> directory = readDirectory(maps->back(), error);
  if (!directory) return std::nullopt;
  const int index = findFile(*directory, name, error);
  if (index < 0) return std::nullopt;
  const uint8_t* entry = directory->data() + index * kEntrySize;
  if (entry[0] & kSubdirectory) {
    error = name + " is a directory";
    return std::nullopt;
  }
  // The entry's length limits how much of the map is followed, so entries beyond it are not read.
  return readSectorMap(word16(entry + kFirstMap), word24(entry + kLength), nullptr, error);
}

// ---------------------------------------------------------------------------
// Writing

bool SpartaFileSystem::writeData(const std::vector<uint8_t>& bytes, uint32_t dataSectors,
                                 uint32_t mapCount, Allocation& allocation, uint32_t& firstMap) {
  // The counts must be those fileSectors gives for these bytes. There is at least one map even for
  // an empty file, so maps.front() below is there to take.
  const uint32_t size = sectorSize();
  const uint32_t perMap = (size - 4) / 2;
  std::vector<uint32_t> maps;
  // All maps are taken before any data, because each data sector is entered in its map as soon as
  // it is written.
  for (uint32_t i = 0; i < mapCount; ++i) {
    const std::optional<uint32_t> map = allocateSector(allocation);
    if (!map) return false;
    maps.push_back(*map);
  }
  for (std::size_t i = 0; i < maps.size(); ++i) {
    uint8_t* data = image_.sector(maps[i]);
    // Bytes 0 and 1 lead to the next map and bytes 2 and 3 back to the previous one; 0 marks
    // either end of the chain.
    setWord16(data, i + 1 < maps.size() ? maps[i + 1] : 0);
    setWord16(data + 2, i > 0 ? maps[i - 1] : 0);
  }
  for (uint32_t j = 0; j < dataSectors; ++j) {
    const std::optional<uint32_t> sector = allocateSector(allocation);
    if (!sector) return false;
    const std::size_t from = static_cast<std::size_t>(j) * size;
    // The last piece may be short; allocateSector has already cleared the rest of the sector.
    std::memcpy(image_.sector(*sector), bytes.data() + from, std::min<std::size_t>(size, bytes.size() - from));
    // With 62 entries to a map, data sector 62 (counted from 0) goes in the second map, at entry
    // 0, which is byte 4.
    setWord16(image_.sector(maps[j / perMap]) + 4 + 2 * (j % perMap), *sector);
  }
  firstMap = maps.front();
  return true;
}

// The sectors a file of `length` bytes takes: its data and its maps.
SpartaFileSystem::FileSectors SpartaFileSystem::fileSectors(std::size_t length) const {
  const uint32_t size = sectorSize();
  const uint32_t perMap = (size - 4) / 2;
  FileSectors sectors;
  // For 10000 bytes in sectors of 128 this gives 79 data sectors, and at 62 entries to a map, 2
  // maps.
  sectors.data = static_cast<uint32_t>((length + size - 1) / size);
  // An empty file has no data but still one map sector, so its entry has a first map to name.
  sectors.maps = std::max<uint32_t>(1, (sectors.data + perMap - 1) / perMap);
  return sectors;
}

Allocation SpartaFileSystem::allocationKeeping(const std::vector<uint32_t>& directoryMaps) const {
  // The directories on the path keep their sectors, whatever the bitmap says.
  Allocation allocation(image_.sectorCount);
  // Both the map sectors and the data sectors of each directory are reserved, so new file data
  // cannot be laid over either.
  for (const uint32_t map : directoryMaps) {
    std::string ignored;
    if (const auto sectors = mapSectors(map, ignored))
      for (const uint32_t n : *sectors) allocation.reserved.insert(n);
  }
  return allocation;
}

std::size_t SpartaFileSystem::newEntryPlace(std::vector<uint8_t>& directory) const {
  // A deleted entry, unless the directory holds only its header and one
  // entry at most; else a new entry at the end.
  const std::size_t length = directory.size();
  // The result is a byte offset, not an index. A directory of 46 bytes has one entry to test, at
  // 23; one of 23 bytes grows to 46, and the new entry is at 23.
  if (length >= 2 * kEntrySize)
    for (std::size_t at = kEntrySize; at + kEntrySize <= length; at += kEntrySize)
      if (directory[at] & kDeleted) return at;
  directory.resize(length + kEntrySize, 0);
  return length;
}

void SpartaFileSystem::fillEntry(uint8_t* entry, uint8_t flags, uint32_t firstMap, std::size_t length,
                                 const std::string& name11) const {
  // Clears all but the flags and the first map, which are set next, so nothing of a deleted entry
  // stays behind.
  std::memset(entry + 3, 0, kEntrySize - 3);
  entry[0] = flags;
  setWord16(entry + kFirstMap, firstMap);
  setWord24(entry + kLength, static_cast<uint32_t>(length));
  std::memcpy(entry + kName, name11.data(), 11);
  const DiskTimestamp now = diskClockNow();
  const uint8_t stamp[6] = {now.day, now.month, now.year, now.hour, now.minute, now.second};
  std::memcpy(entry + kStamp, stamp, sizeof stamp);
}

void SpartaFileSystem::followInParent(uint32_t parentMap, int index, std::size_t length,
                                      Allocation& allocation) {
  // The parent records the subdirectory's length, unless it records 0.
  std::string ignored;
  // `index` is the subdirectory's place in the parent, as walkDirectories gave it. The parent
  // keeps its own length, so it goes back into the sectors it has.
  std::optional<std::vector<uint8_t>> parent = readDirectory(parentMap, ignored);
  if (!parent) return;
  uint8_t* own = parent->data() + static_cast<std::size_t>(index) * kEntrySize;
  if (word24(own + kLength) == 0) return;
  setWord24(own + kLength, static_cast<uint32_t>(length));
  // The result is not handed on: the file and its directory are already written by now, and
  // writeFile does not fail over the parent's record.
  writeDirectory(parentMap, *parent, allocation, ignored);
}

bool SpartaFileSystem::writeFile(std::string_view path, const std::vector<uint8_t>& bytes,
                                 std::string& error, bool overwriteLocked) {
  // Everything that can be refused beforehand (the path, the name, a protected file, a directory
  // of that name, the space) is tested before the image is touched. After that the order is: free
  // the old file, write the data, then the directory, then the parent's record.
  std::vector<std::string> names = splitAtariPath(path);
  if (names.empty()) {
    error = "no file name given";
    return false;
  }
  const std::string name = names.back();
  names.pop_back();
  std::vector<int> indexes;
  const std::optional<std::vector<uint32_t>> maps = walkDirectories(names, &indexes, error);
  if (!maps) return false;
  const std::optional<std::string> name11 = toDirectoryName(name, true, error);
  if (!name11) return false;
  std::optional<std::vector<uint8_t>> directory = readDirectory(maps->back(), error);
  if (!directory) return false;

  // findEntryIndex is used rather than findFile because a missing file is no error here: it means
  // a new entry.
  const int index = findEntryIndex(*directory, *name11);
  // For a new file this is 0, the header's place, and is replaced below by newEntryPlace.
  const std::size_t oldAt = static_cast<std::size_t>(std::max(index, 0)) * kEntrySize;
  const uint8_t oldFlags = index >= 0 ? (*directory)[oldAt] : 0;
  if ((oldFlags & kProtected) && !overwriteLocked) {
    error = "file is protected on the disk: " + name;
    return false;
  }
  if (oldFlags & kSubdirectory) {
    error = name + " is a directory";
    return false;
  }

  const FileSectors sectors = fileSectors(bytes.size());
  uint32_t needed = sectors.data + sectors.maps;
  const std::size_t size = sectorSize();
  const std::size_t dirLength = directory->size();
  // Asks whether one more entry needs another sector: with 128-byte sectors, 115 bytes fit in one,
  // but 115 + 23 = 138 need two. A deleted entry that could be used again is not taken into
  // account, so the need may be put too high.
  if (index < 0 && (dirLength + kEntrySize + size - 1) / size > (dirLength + size - 1) / size)
    needed += 2;  // a data sector and a map sector more for the directory
  std::size_t available = freeSectors();
  const uint32_t oldMap = index >= 0 ? word16(directory->data() + oldAt + kFirstMap) : 0;
  std::string ignored;
  // The old file's sectors are given back before the new data is written, so they count as
  // available: a file can be replaced on a full disk by one no larger.
  if (index >= 0)
    if (const auto old = mapSectors(oldMap, ignored)) available += old->size();
  if (available < needed) {
    error = "not enough free space on the disk (" + std::to_string(needed) + " sector(s) needed, " +
            std::to_string(available) + " free)";
    return false;
  }

  // Must come before the old file is freed or any sector is taken, so the directories are reserved
  // from the start. The one allocation serves the data, the directory and the parent.
  Allocation allocation = allocationKeeping(*maps);
  std::size_t at = oldAt;
  if (index >= 0) {
    freeSectorMap(oldMap);
    (*directory)[at] = kDeleted;
  } else {
    // The directory may be resized here, so a pointer into it must be taken afterwards, as the
    // call of fillEntry does.
    at = newEntryPlace(*directory);
  }
  uint32_t firstMap = 0;
  if (!writeData(bytes, sectors.data, sectors.maps, allocation, firstMap)) {
    error = kNoSpace;
    return false;
  }
  // A protected file that is written over stays protected; no other flag of the old entry is kept.
  fillEntry(directory->data() + at, static_cast<uint8_t>(kInUse | (oldFlags & kProtected)), firstMap,
            bytes.size(), *name11);
  // The header must follow a directory that has grown, for readDirectory reads no further than
  // this length.
  setWord24(directory->data() + kLength, static_cast<uint32_t>(directory->size()));
  if (!writeDirectory(maps->back(), *directory, allocation, error)) return false;
  // With at least one directory named, `maps` has two items or more, and the last but one is the
  // parent. The root has no parent to record its length.
  if (!indexes.empty()) followInParent((*maps)[maps->size() - 2], indexes.back(), directory->size(), allocation);
  return true;
}

bool SpartaFileSystem::deleteFile(std::string_view path, std::string& error) {
  std::vector<std::string> names = splitAtariPath(path);
  if (names.empty()) {
    error = "no file name given";
    return false;
  }
  const std::string name = names.back();
  names.pop_back();
  const std::optional<std::vector<uint32_t>> maps = walkDirectories(names, nullptr, error);
  if (!maps) return false;
  std::optional<std::vector<uint8_t>> directory = readDirectory(maps->back(), error);
  if (!directory) return false;
  const int index = findFile(*directory, name, error);
  if (index < 0) return false;
  uint8_t* entry = directory->data() + static_cast<std::size_t>(index) * kEntrySize;
  if (entry[0] & kProtected) {
    error = "file is protected on the disk: " + name;
    return false;
  }
  if (entry[0] & kSubdirectory) {
    error = name + " is a directory";
    return false;
  }
  // The sectors are freed in the bitmap alone; their contents are left as they are.
  freeSectorMap(word16(entry + kFirstMap));
  // The other bytes of the entry stay, and the directory keeps its length; newEntryPlace may give
  // the place to a later file.
  entry[0] = kDeleted;
  // The directory goes back at its old length into its own sectors, so new ones are taken only for
  // 0 entries in its map.
  Allocation allocation(image_.sectorCount);
  return writeDirectory(maps->back(), *directory, allocation, error);
}

// ---------------------------------------------------------------------------
// Description and check

std::string SpartaFileSystem::describe() const {
  char version[8];
  // The two halves of the byte are the parts of the version: 0x21 is shown as 2.1.
  std::snprintf(version, sizeof version, "%X.%X", boot()[kVersion] >> 4, boot()[kVersion] & 0x0F);
  std::string text = std::string("SpartaDOS file system ") + version;
  // The name is 8 bytes filled up with spaces; one that is all spaces is left out of the text.
  std::size_t length = 8;
  const uint8_t* volume = boot() + kVolumeName;
  while (length > 0 && volume[length - 1] == ' ') --length;
  if (length > 0) text += ", volume " + std::string(reinterpret_cast<const char*>(volume), length);
  return text;
}

void SpartaFileSystem::checkDirectory(uint32_t first, const std::string& path, SectorSet& used,
                                      std::string& report, bool& ok, SectorSet& seen) const {
  // `seen` holds the first map sectors of the directories visited. It ends the recursion on a disk
  // whose directories lead back to one another.
  if (!seen.insert(first)) {
    report += path + ": directory loop (sector map " + std::to_string(first) + " again)\n";
    ok = false;
    return;
  }
  std::string error;
  uint64_t entries = 0;
  // The directory's sectors are marked before its entries are looked at, so a file lying on one of
  // them is reported as used twice.
  const bool walked = walkSectorMap(first, std::nullopt, [&entries](uint32_t) { ++entries; },
                                    [&used](uint32_t n) { used.insert(n); }, error);
  const uint64_t total = entries * sectorSize();
  if (!walked || total <= 22) {
    report += path + ": broken directory " + (walked ? std::string() : error) + "\n";
    ok = false;
    return;
  }
  // The entries the header's length covers, at most all the map holds.
  const std::optional<std::vector<uint8_t>> header = readSectorMap(first, kEntrySize, nullptr, error);
  // A length larger than the map is cut to it, so the check still goes through the entries there
  // are. Both reads follow parts of a map just walked without a fault, which is why their results
  // are used untested.
  const uint64_t length = std::min<uint64_t>(word24(header->data() + kLength), total);
  const std::optional<std::vector<uint8_t>> directory =
      readSectorMap(first, static_cast<uint32_t>(length), nullptr, error);
  for (std::size_t at = kEntrySize; at + kEntrySize <= directory->size(); at += kEntrySize) {
    const uint8_t* entry = directory->data() + at;
    if (entry[0] == 0) break;
    if (!isListed(entry[0])) continue;
    const std::string entryPath = path + fromDirectoryName(entry + kName);
    const uint32_t map = word16(entry + kFirstMap);
    if (entry[0] & kSubdirectory) {
      // The path handed down ends in ">", so names are simply added to it, and the root's is
      // empty.
      checkDirectory(map, entryPath + ">", used, report, ok, seen);
      continue;
    }
    std::vector<uint32_t> fileSectors;
    std::string fileError;
    // The sectors met before a fault are still in the list and are marked below, so they do not
    // count as lost as well.
    if (!readSectorMap(map, word24(entry + kLength), &fileSectors, fileError)) {
      report += entryPath + ": " + fileError + "\n";
      ok = false;
    }
    for (const uint32_t n : fileSectors) {
      // insert gives false for a sector already marked, whether by this file, another file or a
      // directory.
      if (!used.insert(n)) {
        report += entryPath + ": sector " + std::to_string(n) + " is used twice\n";
        ok = false;
      }
    }
  }
}

bool SpartaFileSystem::check(std::string& report) const {
  bool ok = true;
  SectorSet used(image_.sectorCount);
  SectorSet seen(image_.sectorCount);
  // The walk must come first: the loop over the bitmap compares each sector with the `used` it
  // fills.
  checkDirectory(rootDirectorySector(), "", used, report, ok, seen);
  unsigned counted = 0;
  // Sectors that the bitmap has in use though no file or directory found holds them; boot and
  // bitmap sectors are left out.
  unsigned lost = 0;
  const uint32_t firstBitmap = word16(boot() + kFirstBitmap);
  for (uint32_t n = 1; n <= image_.sectorCount; ++n) {
    if (isSectorFree(n)) {
      ++counted;
      if (used.contains(n)) {
        report += "sector " + std::to_string(n) + " is used by a file but marked free\n";
        ok = false;
      }
    } else if (n > 3 && !(n >= firstBitmap && n < firstBitmap + boot()[kBitmapCount]) &&
               !used.contains(n)) {
      ++lost;
    }
  }
  // reportFreeCount stands before `ok` so that it is called, and can add to the report, even when
  // a fault was found above.
  return reportFreeCount(report, freeSectors(), counted, lost) && ok;
}

// The file system keeps a reference to `image`, which must live as long as the object returned.
std::unique_ptr<DiskFileSystem> makeSpartaFileSystem(DiskImage& image) {
  return std::make_unique<SpartaFileSystem>(image);
}

}  // namespace kvl::output::detail
