// SpartaDOS and BW-DOS disks: files and directories reached through chains of
// sector maps, directories that are files of 23-byte entries with a date and
// time, and a bitmap of free sectors. Everything is read from the image when
// it is needed; the boot sector says where the root directory and the bitmap
// lie.

#include <algorithm>
#include <cstring>
#include <functional>

#include "disk/file_systems.h"
#include "support/text.h"

namespace kvl::output::detail {

namespace {

constexpr uint32_t kEntrySize = 23;

// Directory entry flags.
constexpr uint8_t kProtected = 0x01;
constexpr uint8_t kInUse = 0x08;
constexpr uint8_t kDeleted = 0x10;
constexpr uint8_t kSubdirectory = 0x20;

// Boot sector fields.
constexpr int kRootMap = 9;
constexpr int kFreeCount = 13;
constexpr int kBitmapCount = 15;
constexpr int kFirstBitmap = 16;
constexpr int kVolumeName = 22;
constexpr int kVersion = 32;

// Directory entry fields.
constexpr int kFirstMap = 1;
constexpr int kLength = 3;
constexpr int kName = 6;
constexpr int kStamp = 17;

bool isListed(uint8_t flags) { return (flags & kInUse) != 0 && (flags & kDeleted) == 0; }

// The DOS writes every directory's length as a whole number of entries; a
// new entry in one that is not would lie off their grid, where no reader
// sees it.
bool isWholeEntries(std::size_t length) { return length % kEntrySize == 0; }

const std::string kNoSpace = "not enough free space on the disk";

// What a writing operation hands out sectors from: the lowest free sector not
// below `from` that no file or directory uses.
struct Allocation {
  explicit Allocation(const SectorOwners* owners) : owners(owners) {}
  uint32_t from = 4;
  const SectorOwners* owners;  // none: the bitmap alone decides
};

}  // namespace

class SpartaFileSystem final : public DiskFileSystem {
 public:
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
  unsigned freeSectors() const override { return word16(boot() + kFreeCount); }
  bool check(std::string& report) const override;
  uint32_t rootDirectorySector() const override { return word16(boot() + kRootMap); }
  std::unique_ptr<DirectoryWalk> walkDirectories() const override;

 private:
  friend class SpartaWalk;
  using SectorVisitor = std::function<void(uint32_t)>;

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
  std::optional<std::vector<uint8_t>> readDirectory(uint32_t first, std::string& error) const;
  bool writeDirectory(uint32_t first, const std::vector<uint8_t>& bytes, Allocation& allocation,
                      std::string& error);
  // Frees the sectors of a map, but not the system's nor those that another
  // file or a directory uses (`owners`, when given).
  void freeSectorMap(uint32_t first, const SectorOwners* owners);
  int findEntryIndex(const std::vector<uint8_t>& directory, const std::string& name11) const;
  int findFile(const std::vector<uint8_t>& directory, const std::string& name,
               std::string& error) const;
  // The directories a path names, from the root: their first map sectors in
  // order, the root first.
  std::optional<std::vector<uint32_t>> resolvePath(const std::vector<std::string>& names,
                                                   std::vector<int>* indexes, std::string& error) const;
  // The boot sectors, the bitmap, every directory and every file of the
  // disk but the entry being written (index `skipIndex` of the directory at
  // `skipDirectory`; -1 skips nothing), with the sectors each uses. None,
  // with the refusal of the write, on a disk whose reading finds a fault: a
  // directory that cannot be read (the sectors of its files are then not
  // known), a sector map that points outside the disk, a sector used twice.
  std::optional<SectorOwners> findOwners(uint32_t skipDirectory, int skipIndex, std::string& error) const;
  // The first steps of the check for one directory: its map sectors into
  // `used`, a loop or a broken map into the report; the directory's bytes
  // to walk, or none. `path` gives its path text for the report.
  std::optional<std::vector<uint8_t>> checkedDirectory(uint32_t first,
                                                       const std::function<std::string()>& path,
                                                       SectorSet& used, std::string& report, bool& ok,
                                                       SectorSet& seen) const;
  bool writeData(const std::vector<uint8_t>& bytes, uint32_t dataSectors, uint32_t mapCount,
                 Allocation& allocation, uint32_t& firstMap);
  struct FileSectors {
    uint32_t data = 0;
    uint32_t maps = 0;
  };
  FileSectors fileSectors(std::size_t length) const;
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
  const uint32_t k = n / 8;
  const uint32_t index = k / sectorSize();
  if (index >= boot()[kBitmapCount]) return nullptr;
  const uint32_t sector = word16(boot() + kFirstBitmap) + index;
  const uint32_t offset = k % sectorSize();
  if (sector < 1 || sector > image_.sectorCount || offset >= image_.sectorLength(sector))
    return nullptr;
  return image_.sector(sector) + offset;
}

bool SpartaFileSystem::isSectorFree(uint32_t n) const {
  const uint8_t* bits = bitmapByte(n);
  return bits && (*bits & (0x80 >> (n % 8))) != 0;
}

void SpartaFileSystem::setSectorFree(uint32_t n, bool free) {
  uint8_t* bits = bitmapByte(n);
  if (!bits || isSectorFree(n) == free) return;
  const uint8_t mask = static_cast<uint8_t>(0x80 >> (n % 8));
  *bits = free ? static_cast<uint8_t>(*bits | mask) : static_cast<uint8_t>(*bits & ~mask);
  setWord16(boot() + kFreeCount, word16(boot() + kFreeCount) + (free ? 1u : 0xFFFFu));
}

bool SpartaFileSystem::isSystemSector(uint32_t n) const {
  const uint32_t firstBitmap = word16(boot() + kFirstBitmap);
  return n <= 3 || (n >= firstBitmap && n < firstBitmap + boot()[kBitmapCount]);
}

std::optional<uint32_t> SpartaFileSystem::allocateSector(Allocation& allocation) {
  for (uint32_t n = allocation.from; n <= image_.sectorCount; ++n) {
    if (!isSectorFree(n) || isSystemSector(n) || (allocation.owners && allocation.owners->isUsed(n)))
      continue;
    setSectorFree(n, false);
    std::memset(image_.sector(n), 0, image_.sectorLength(n));
    allocation.from = n + 1;
    return n;
  }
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
  const auto full = [&] { return entryLimit && visited >= *entryLimit; };
  for (uint32_t map = first; map != 0;) {
    if (map > image_.sectorCount || !seen.insert(map)) {
      error = "broken sector map";
      return false;
    }
    if (onSector) onSector(map);
    const uint8_t* data = image_.sector(map);
    const uint32_t entries = (image_.sectorLength(map) - 4) / 2;
    for (uint32_t i = 0; i < entries && !full(); ++i, ++visited) {
      const uint32_t n = word16(data + 4 + 2 * i);
      if (n > image_.sectorCount) {
        error = "sector map points outside the disk";
        return false;
      }
      if (n != 0 && onSector) onSector(n);
      if (onEntry) onEntry(n);
    }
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
  const auto onEntry = [&](uint32_t n) {
    const std::size_t at = bytes.size();
    bytes.resize(at + size, 0);
    if (n != 0) std::memcpy(bytes.data() + at, image_.sector(n), std::min(size, image_.sectorLength(n)));
  };
  SectorVisitor onSector;
  if (sectors) onSector = [sectors](uint32_t n) { sectors->push_back(n); };
  std::optional<uint64_t> limit;
  if (length) limit = (static_cast<uint64_t>(*length) + size - 1) / size;
  if (!walkSectorMap(first, limit, onEntry, onSector, error)) return std::nullopt;
  if (length) bytes.resize(*length, 0);
  return bytes;
}

std::optional<std::vector<uint32_t>> SpartaFileSystem::mapSectors(uint32_t first,
                                                                  std::string& error) const {
  std::vector<uint32_t> sectors;
  if (!walkSectorMap(first, std::nullopt, {}, [&sectors](uint32_t n) { sectors.push_back(n); },
                     error))
    return std::nullopt;
  return sectors;
}

std::optional<std::vector<uint8_t>> SpartaFileSystem::readDirectory(uint32_t first,
                                                                    std::string& error) const {
  // The whole map is walked once (a damaged map fails here), but only the
  // bytes the header's length covers are read: a damaged map can be far
  // longer than any directory.
  std::vector<uint32_t> data;
  if (!walkSectorMap(first, std::nullopt, [&data](uint32_t n) { data.push_back(n); }, {}, error))
    return std::nullopt;
  const uint32_t size = sectorSize();
  const uint64_t total = static_cast<uint64_t>(data.size()) * size;
  if (total <= 22) {
    error = "broken directory";
    return std::nullopt;
  }
  // The header lies in the first sector (every sector holds more than 23 bytes).
  const uint32_t length = data[0] != 0 ? word24(image_.sector(data[0]) + kLength) : 0;
  if (length <= 22 || length > total) {
    error = "broken directory length";
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(length, 0);
  for (std::size_t j = 0, at = 0; at < length; ++j, at += size) {
    if (data[j] == 0) continue;
    const std::size_t count = std::min<std::size_t>({size, image_.sectorLength(data[j]), length - at});
    std::memcpy(bytes.data() + at, image_.sector(data[j]), count);
  }
  return bytes;
}

bool SpartaFileSystem::writeDirectory(uint32_t first, const std::vector<uint8_t>& bytes,
                                      Allocation& allocation, std::string& error) {
  const uint32_t size = sectorSize();
  const std::size_t needed = (bytes.size() + size - 1) / size;
  const std::string noSpace = kNoSpace + " for the directory";
  std::size_t written = 0;
  SectorSet seen(image_.sectorCount);
  for (uint32_t map = first; written < needed;) {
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
      std::memset(image_.sector(n), 0, length);
      const std::size_t from = written * size;
      const std::size_t count = std::min<std::size_t>({size, length, bytes.size() - from});
      std::memcpy(image_.sector(n), bytes.data() + from, count);
      ++written;
    }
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
      setWord16(image_.sector(next) + 2, map);
    }
    map = next;
  }
  return true;
}

void SpartaFileSystem::freeSectorMap(uint32_t first, const SectorOwners* owners) {
  std::vector<uint32_t> sectors;
  std::string ignored;
  walkSectorMap(first, std::nullopt, {}, [&sectors](uint32_t n) { sectors.push_back(n); }, ignored);
  // A damaged map may name the boot or bitmap sectors, or sectors of another
  // file; they stay in use.
  for (const uint32_t n : sectors)
    if (!isSystemSector(n) && !(owners && owners->isUsed(n))) setSectorFree(n, true);
}

// ---------------------------------------------------------------------------
// Directories

int SpartaFileSystem::findEntryIndex(const std::vector<uint8_t>& directory,
                                     const std::string& name11) const {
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

int SpartaFileSystem::findFile(const std::vector<uint8_t>& directory, const std::string& name,
                               std::string& error) const {
  const std::optional<std::string> name11 = toDirectoryName(name, true, error);
  if (!name11) return -1;
  const int index = findEntryIndex(directory, *name11);
  if (index < 0) error = "file not found on the disk: " + name;
  return index;
}

std::optional<std::vector<uint32_t>> SpartaFileSystem::resolvePath(
    const std::vector<std::string>& names, std::vector<int>* indexes, std::string& error) const {
  std::vector<uint32_t> maps{rootDirectorySector()};
  for (const std::string& name : names) {
    const std::optional<std::vector<uint8_t>> directory = readDirectory(maps.back(), error);
    if (!directory) return std::nullopt;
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

// A walk over the directories of one disk. Every sector map it counts
// claims its map sectors, so that a map which runs into one counted before
// (or into itself) is found at once, the damaged-chain fault of its entry,
// and no map sector is followed twice whatever the entries point at.
class SpartaWalk final : public DirectoryWalk {
 public:
  explicit SpartaWalk(const SpartaFileSystem& fileSystem)
      : fs_(fileSystem),
        claimed_(fileSystem.image_.sectorCount),
        counted_(static_cast<std::size_t>(fileSystem.image_.sectorCount) + 1) {}

  std::optional<DirectoryListing> list(uint32_t first, const std::string&,
                                       std::string& error) override {
    const Count own = count(first);
    if (own.fault != Fault::None) {
      error = message(own.fault);
      return std::nullopt;
    }
    const std::optional<std::vector<uint8_t>> directory = fs_.readDirectory(first, error);
    if (!directory) return std::nullopt;
    DirectoryListing listing;
    if (!isWholeEntries(directory->size()))
      listing.damage = "directory length " + std::to_string(directory->size()) +
                       " is not a whole number of " + std::to_string(kEntrySize) + "-byte entries";
    std::vector<DirectoryEntry>& entries = listing.entries;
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
      item.index = static_cast<uint32_t>(at / kEntrySize);
      const Count counted = count(item.firstSector);
      item.sectors = counted.sectors;
      if (counted.fault != Fault::None) item.damage = message(counted.fault);
      entries.push_back(std::move(item));
    }
    return listing;
  }

  std::optional<std::vector<uint8_t>> read(uint32_t, const DirectoryEntry& file,
                                           std::string& error) override {
    return fs_.readSectorMap(file.firstSector, file.size.value_or(0), nullptr, error);
  }

 private:
  enum class Fault : uint8_t { Unknown, None, Broken, Outside };
  struct Count {
    uint32_t sectors = 0;
    Fault fault = Fault::Unknown;
  };

  static std::string message(Fault fault) {
    return fault == Fault::Outside ? "sector map points outside the disk" : "broken sector map";
  }

  // The sectors of the map from `first` (its map sectors and every data
  // sector but 0); the same count for an entry whose first map sector has
  // been counted already.
  Count count(uint32_t first) {
    const DiskImage& image = fs_.image_;
    if (first > image.sectorCount) return {0, Fault::Broken};
    Count& known = counted_[first];
    if (known.fault != Fault::Unknown) return known;
    Count result{0, Fault::None};
    for (uint32_t map = first; map != 0 && result.fault == Fault::None;) {
      if (map > image.sectorCount || !claimed_.insert(map)) {
        result.fault = Fault::Broken;
        break;
      }
      ++result.sectors;
      const uint8_t* data = image.sector(map);
      const uint32_t entries = (image.sectorLength(map) - 4) / 2;
      for (uint32_t i = 0; i < entries; ++i) {
        const uint32_t n = word16(data + 4 + 2 * i);
        if (n > image.sectorCount) {
          result.fault = Fault::Outside;
          break;
        }
        if (n != 0) ++result.sectors;
      }
      map = word16(data);
    }
    if (first != 0) known = result;
    return result;
  }

  const SpartaFileSystem& fs_;
  SectorSet claimed_;
  std::vector<Count> counted_;  // by first map sector
};

std::unique_ptr<DirectoryWalk> SpartaFileSystem::walkDirectories() const {
  return std::make_unique<SpartaWalk>(*this);
}

std::optional<std::vector<DirectoryEntry>> SpartaFileSystem::listDirectory(
    std::string_view path, std::string& error) const {
  const std::vector<std::string> names = splitAtariPath(path);
  const std::optional<std::vector<uint32_t>> maps = resolvePath(names, nullptr, error);
  if (!maps) return std::nullopt;
  SpartaWalk walk(*this);
  std::optional<DirectoryListing> listing =
      walk.list(maps->back(), names.empty() ? std::string() : names.back(), error);
  if (!listing) return std::nullopt;
  return std::move(listing->entries);
}

std::optional<std::vector<uint8_t>> SpartaFileSystem::readFile(std::string_view path,
                                                               std::string& error) const {
  std::vector<std::string> names = splitAtariPath(path);
  if (names.empty()) {
    error = "no file name given";
    return std::nullopt;
  }
  const std::string name = names.back();
  names.pop_back();
  const std::optional<std::vector<uint32_t>> maps = resolvePath(names, nullptr, error);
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
  return readSectorMap(word16(entry + kFirstMap), word24(entry + kLength), nullptr, error);
}

// ---------------------------------------------------------------------------
// Writing

bool SpartaFileSystem::writeData(const std::vector<uint8_t>& bytes, uint32_t dataSectors,
                                 uint32_t mapCount, Allocation& allocation, uint32_t& firstMap) {
  const uint32_t size = sectorSize();
  const uint32_t perMap = (size - 4) / 2;
  std::vector<uint32_t> maps;
  for (uint32_t i = 0; i < mapCount; ++i) {
    const std::optional<uint32_t> map = allocateSector(allocation);
    if (!map) return false;
    maps.push_back(*map);
  }
  for (std::size_t i = 0; i < maps.size(); ++i) {
    uint8_t* data = image_.sector(maps[i]);
    setWord16(data, i + 1 < maps.size() ? maps[i + 1] : 0);
    setWord16(data + 2, i > 0 ? maps[i - 1] : 0);
  }
  for (uint32_t j = 0; j < dataSectors; ++j) {
    const std::optional<uint32_t> sector = allocateSector(allocation);
    if (!sector) return false;
    const std::size_t from = static_cast<std::size_t>(j) * size;
    std::memcpy(image_.sector(*sector), bytes.data() + from, std::min<std::size_t>(size, bytes.size() - from));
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
  sectors.data = static_cast<uint32_t>((length + size - 1) / size);
  sectors.maps = std::max<uint32_t>(1, (sectors.data + perMap - 1) / perMap);
  return sectors;
}

std::optional<SectorOwners> SpartaFileSystem::findOwners(uint32_t skipDirectory, int skipIndex,
                                                         std::string& error) const {
  const uint32_t count = image_.sectorCount;
  SectorOwners owners(count);
  if (!owners.claimRange(1, 3, owners.addSystem("the boot sectors"), error) ||
      !owners.claimRange(word16(boot() + kFirstBitmap), boot()[kBitmapCount],
                         owners.addSystem("the free-sector map"), error))
    return std::nullopt;
  // Every sector a map names: its map sectors and its data sectors.
  const auto claimMap = [&](uint32_t first, uint32_t owner) {
    const auto outside = [&] {
      error = SectorOwners::damaged("the sector map of " + owners.describe(owner) +
                                    " points outside the disk");
      return false;
    };
    for (uint32_t map = first; map != 0;) {
      if (map > count) return outside();
      if (!owners.claim(map, owner, error)) return false;
      const uint8_t* data = image_.sector(map);
      const uint32_t entries = (image_.sectorLength(map) - 4) / 2;
      for (uint32_t i = 0; i < entries; ++i) {
        const uint32_t n = word16(data + 4 + 2 * i);
        if (n > count) return outside();
        if (!owners.claim(n, owner, error)) return false;
      }
      map = word16(data);
    }
    return true;
  };
  // A directory's map is claimed once it has been read, so one that leads
  // back to a directory met before is found as a sector used twice.
  struct Pending {
    uint32_t first;
    uint32_t owner;
  };
  std::vector<Pending> pending{{rootDirectorySector(), SectorOwners::kRoot}};
  while (!pending.empty()) {
    const Pending directory = pending.back();
    pending.pop_back();
    std::string why;
    const std::optional<std::vector<uint8_t>> bytes = readDirectory(directory.first, why);
    if (!bytes) {
      error = owners.unreadable(directory.owner, why);
      return std::nullopt;
    }
    if (!isWholeEntries(bytes->size())) {
      error = SectorOwners::damaged("the length of " + owners.describe(directory.owner) + ", " +
                                    std::to_string(bytes->size()) +
                                    " bytes, is not a whole number of " +
                                    std::to_string(kEntrySize) + "-byte entries");
      return std::nullopt;
    }
    if (!claimMap(directory.first, directory.owner)) return std::nullopt;
    for (std::size_t at = kEntrySize; at + kEntrySize <= bytes->size(); at += kEntrySize) {
      const uint8_t* entry = bytes->data() + at;
      if (entry[0] == 0) break;
      if (!isListed(entry[0])) continue;
      const bool isDirectory = (entry[0] & kSubdirectory) != 0;
      const int index = static_cast<int>(at / kEntrySize);
      if (!isDirectory && directory.first == skipDirectory && index == skipIndex) continue;
      const uint32_t owner = owners.add(directory.owner, fromDirectoryName(entry + kName), isDirectory);
      const uint32_t map = word16(entry + kFirstMap);
      if (isDirectory)
        pending.push_back({map, owner});
      else if (!claimMap(map, owner))
        return std::nullopt;
    }
  }
  return owners;
}

std::size_t SpartaFileSystem::newEntryPlace(std::vector<uint8_t>& directory) const {
  // The entries end at the first one of flags 0, and nothing after it is
  // seen: that entry is the place, as it is for the DOS. Before it, a deleted
  // entry is taken, unless the directory holds only its header and one entry
  // at most; else a new entry at the end.
  const std::size_t length = directory.size();
  for (std::size_t at = kEntrySize; at + kEntrySize <= length; at += kEntrySize) {
    const uint8_t flags = directory[at];
    if (flags == 0) {
      // What lay after it stays out of the list.
      if (at + 2 * kEntrySize <= length) directory[at + kEntrySize] = 0;
      return at;
    }
    if ((flags & kDeleted) && length >= 2 * kEntrySize) return at;
  }
  directory.resize(length + kEntrySize, 0);
  return length;
}

void SpartaFileSystem::fillEntry(uint8_t* entry, uint8_t flags, uint32_t firstMap, std::size_t length,
                                 const std::string& name11) const {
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
  std::optional<std::vector<uint8_t>> parent = readDirectory(parentMap, ignored);
  if (!parent) return;
  uint8_t* own = parent->data() + static_cast<std::size_t>(index) * kEntrySize;
  if (word24(own + kLength) == 0) return;
  setWord24(own + kLength, static_cast<uint32_t>(length));
  writeDirectory(parentMap, *parent, allocation, ignored);
}

bool SpartaFileSystem::writeFile(std::string_view path, const std::vector<uint8_t>& bytes,
                                 std::string& error, bool overwriteLocked) {
  std::vector<std::string> names = splitAtariPath(path);
  if (names.empty()) {
    error = "no file name given";
    return false;
  }
  const std::string name = names.back();
  names.pop_back();
  std::vector<int> indexes;
  const std::optional<std::vector<uint32_t>> maps = resolvePath(names, &indexes, error);
  if (!maps) return false;
  const std::optional<std::string> name11 = toDirectoryName(name, true, error);
  if (!name11) return false;
  std::optional<std::vector<uint8_t>> directory = readDirectory(maps->back(), error);
  if (!directory) return false;

  const int index = findEntryIndex(*directory, *name11);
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
  if (index < 0 && (dirLength + kEntrySize + size - 1) / size > (dirLength + size - 1) / size)
    needed += 2;  // a data sector and a map sector more for the directory
  std::size_t available = freeSectors();
  const uint32_t oldMap = index >= 0 ? word16(directory->data() + oldAt + kFirstMap) : 0;
  std::string ignored;
  if (index >= 0)
    if (const auto old = mapSectors(oldMap, ignored)) available += old->size();
  if (available < needed) {
    error = "not enough free space on the disk (" + std::to_string(needed) + " sector(s) needed, " +
            std::to_string(available) + " free)";
    return false;
  }

  // The sectors of every other file and of the directories count as used
  // whatever the bitmap says. A disk whose reading finds a fault, or whose
  // bitmap disagrees with its files, is damaged, and writing on it could
  // destroy a file.
  const std::optional<SectorOwners> owners = findOwners(maps->back(), index, error);
  if (!owners) return false;
  error = owners->freeButUsed(1, image_.sectorCount, [this](uint32_t n) {
    return !isSystemSector(n) && isSectorFree(n);
  });
  if (!error.empty()) return false;

  Allocation allocation(&*owners);
  std::size_t at = oldAt;
  if (index >= 0) {
    freeSectorMap(oldMap, &*owners);
    (*directory)[at] = kDeleted;
  } else {
    at = newEntryPlace(*directory);
  }
  uint32_t firstMap = 0;
  if (!writeData(bytes, sectors.data, sectors.maps, allocation, firstMap)) {
    error = kNoSpace;
    return false;
  }
  fillEntry(directory->data() + at, static_cast<uint8_t>(kInUse | (oldFlags & kProtected)), firstMap,
            bytes.size(), *name11);
  setWord24(directory->data() + kLength, static_cast<uint32_t>(directory->size()));
  if (!writeDirectory(maps->back(), *directory, allocation, error)) return false;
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
  const std::optional<std::vector<uint32_t>> maps = resolvePath(names, nullptr, error);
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
  freeSectorMap(word16(entry + kFirstMap), nullptr);
  entry[0] = kDeleted;
  Allocation allocation(nullptr);
  return writeDirectory(maps->back(), *directory, allocation, error);
}

// ---------------------------------------------------------------------------
// Description and check

std::string SpartaFileSystem::describe() const {
  const uint8_t version = boot()[kVersion];
  std::string text = "SpartaDOS file system " + hexDigits(version >> 4, 1) + "." +
                     hexDigits(version & 0x0F, 1);
  std::size_t length = 8;
  const uint8_t* volume = boot() + kVolumeName;
  while (length > 0 && volume[length - 1] == ' ') --length;
  if (length > 0) text += ", volume " + std::string(reinterpret_cast<const char*>(volume), length);
  return text;
}

std::optional<std::vector<uint8_t>> SpartaFileSystem::checkedDirectory(
    uint32_t first, const std::function<std::string()>& path, SectorSet& used, std::string& report,
    bool& ok, SectorSet& seen) const {
  if (!seen.insert(first)) {
    report += path() + ": directory loop (sector map " + std::to_string(first) + " again)\n";
    ok = false;
    return std::nullopt;
  }
  std::string error;
  uint64_t entries = 0;
  const bool walked = walkSectorMap(first, std::nullopt, [&entries](uint32_t) { ++entries; },
                                    [&used](uint32_t n) { used.insert(n); }, error);
  const uint64_t total = entries * sectorSize();
  if (!walked || total <= 22) {
    report += path() + ": broken directory " + (walked ? std::string() : error) + "\n";
    ok = false;
    return std::nullopt;
  }
  // The entries the header's length covers, at most all the map holds.
  const std::optional<std::vector<uint8_t>> header = readSectorMap(first, kEntrySize, nullptr, error);
  const uint64_t length = std::min<uint64_t>(word24(header->data() + kLength), total);
  return readSectorMap(first, static_cast<uint32_t>(length), nullptr, error);
}

bool SpartaFileSystem::check(std::string& report) const {
  bool ok = true;
  SectorSet used(image_.sectorCount);
  SectorSet seen(image_.sectorCount);
  // Depth first, a subdirectory before the entries after it, with a stack of
  // its own: a disk may nest its directories deeper than calls could go.
  // Paths are put together only for a line of the report.
  struct Frame {
    std::vector<uint8_t> bytes;
    std::size_t at = kEntrySize;
    std::string name;
  };
  std::vector<Frame> stack;
  const auto pathTo = [&stack](const std::string& name) {
    std::string path;
    for (std::size_t k = 1; k < stack.size(); ++k) path += stack[k].name + ">";
    return path + name;
  };
  if (auto root = checkedDirectory(rootDirectorySector(), [] { return std::string(); }, used, report, ok, seen))
    stack.push_back({std::move(*root), kEntrySize, ""});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.at + kEntrySize > top.bytes.size() || top.bytes[top.at] == 0) {
      stack.pop_back();
      continue;
    }
    const uint8_t* entry = top.bytes.data() + top.at;
    top.at += kEntrySize;
    if (!isListed(entry[0])) continue;
    const std::string name = fromDirectoryName(entry + kName);
    const uint32_t map = word16(entry + kFirstMap);
    if (entry[0] & kSubdirectory) {
      auto directory = checkedDirectory(map, [&] { return pathTo(name) + ">"; }, used, report, ok, seen);
      if (directory) stack.push_back({std::move(*directory), kEntrySize, name});
      continue;
    }
    std::vector<uint32_t> fileSectors;
    std::string fileError;
    if (!readSectorMap(map, word24(entry + kLength), &fileSectors, fileError)) {
      report += pathTo(name) + ": " + fileError + "\n";
      ok = false;
    }
    for (const uint32_t n : fileSectors) {
      if (!used.insert(n)) {
        report += pathTo(name) + ": sector " + std::to_string(n) + " is used twice\n";
        ok = false;
      }
    }
  }
  unsigned counted = 0;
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
  return reportFreeCount(report, freeSectors(), counted, lost) && ok;
}

std::unique_ptr<DiskFileSystem> makeSpartaFileSystem(DiskImage& image) {
  return std::make_unique<SpartaFileSystem>(image);
}

}  // namespace kvl::output::detail
