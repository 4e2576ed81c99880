// The Atari DOS 2 family: DOS 2.0 and 2.5, MyDOS and WolfDOS. A sector map
// (the VTOC) that ends in sector 360 and grows downwards on large MyDOS
// disks, directories of 64 sixteen-byte entries in 8 consecutive sectors (the
// root at 361), files as chains of linked sectors. DOS 2.5's enhanced-density
// disks keep the sectors from 720 to 1023 in a second map in sector 1024.

#include <algorithm>
#include <set>

#include "disk/file_systems.h"

namespace kvl::output::detail {

namespace {

constexpr uint32_t kVtocSector = 360;
constexpr uint32_t kRootDirectory = 361;
constexpr uint32_t kDirectorySectors = 8;
constexpr int kDirectoryEntries = 64;
constexpr uint32_t kDos25Map = 1024;      // the second map of DOS 2.5
constexpr uint32_t kDos25Gap = 720;       // a sector DOS 2.5 never gives to a file
constexpr uint32_t kDos25MapFirst = 48;   // the lowest sector of the second map
constexpr uint32_t kMyDosTotal = 708;     // the total that marks MyDOS on a DOS 2.5-coded disk

using namespace entry16;

// A file still open for writing was never closed: the DOS shows it nowhere
// and finds no file by its name, but its entry and its sectors stay its own.
bool isOpenFile(uint8_t flags) {
  return (flags & (kDeleted | kInUse | kSubdirectory | kOpenForWriting)) ==
         (kInUse | kOpenForWriting);
}

bool isPresent(uint8_t flags) {
  return flags != 0 && (flags & kDeleted) == 0 && (flags & (kInUse | kSubdirectory)) != 0 &&
         !isOpenFile(flags);
}

}  // namespace

class Dos2FileSystem final : public DiskFileSystem {
 public:
  explicit Dos2FileSystem(DiskImage& image);

  int kind() const override { return kDos2Kind; }
  std::string describe() const override;
  std::optional<std::vector<DirectoryEntry>> listDirectory(std::string_view path,
                                                           std::string& error) const override;
  std::optional<std::vector<uint8_t>> readFile(std::string_view path,
                                               std::string& error) const override;
  bool writeFile(std::string_view path, const std::vector<uint8_t>& bytes, std::string& error,
                 bool overwriteLocked) override;
  bool deleteFile(std::string_view path, std::string& error) override;
  unsigned freeSectors() const override;
  bool check(std::string& report) const override;
  uint32_t rootDirectorySector() const override { return kRootDirectory; }
  std::unique_ptr<DirectoryWalk> walkDirectories() const override;

  bool isSectorFree(uint32_t n) const;
  void markSector(uint32_t n, bool free);
  uint8_t* entryAt(uint32_t directory, int index) const;
  int findEntry(uint32_t directory, const std::string& name11) const;
  int findFile(uint32_t directory, const std::string& name, std::string& error) const;
  std::optional<uint32_t> resolveDirectory(const std::vector<std::string>& names,
                                           std::string& error) const;
  std::optional<std::vector<uint8_t>> readChain(uint32_t directory, int index,
                                                std::vector<uint32_t>* sectors,
                                                std::string& error) const;
  // The entries of the directory that begins at `first`; `name` names it in
  // the message of a directory that does not fit the disk.
  std::optional<std::vector<DirectoryEntry>> listDirectoryAt(uint32_t first, const std::string& name,
                                                             std::string& error) const;

 private:
  // Byte b of the VTOC, counted from the start of sector 360 downwards.
  uint8_t* vtocByte(uint32_t b) const {
    return image_.sector(kVtocSector - b / image_.sectorSize) + b % image_.sectorSize;
  }
  bool mayHoldFile(uint32_t n) const;
  bool directoryFits(uint32_t first) const {
    return first != 0 && first + kDirectorySectors - 1 <= image_.sectorCount;
  }
  // The directory of the file a path names, and the file's name.
  std::optional<uint32_t> fileDirectory(std::string_view path, std::string& name,
                                        std::string& error) const;
  // The entry a path names: its directory and index, or a failure.
  bool locateFile(std::string_view path, uint32_t& directory, int& index, std::string& name,
                  std::string& error) const;
  int freeEntry(uint32_t directory) const;
  // The boot sectors, the maps, every directory and every file of the disk
  // but the entry being written (`skipDirectory`, `skipIndex`; an index of
  // -1 skips nothing), with the sectors each uses. None, with the refusal
  // of the write, on a disk whose reading finds a fault (a broken
  // directory, a chain that points outside the disk, a sector used twice).
  std::optional<SectorOwners> findOwners(uint32_t skipDirectory, int skipIndex, std::string& error) const;
  // The DOS that sector 360 names, for messages.
  const char* dosName() const { return myDos_ ? "MyDOS" : "Atari DOS 2"; }
  std::vector<uint32_t> gatherSectors(uint32_t needed, const std::vector<uint32_t>& old,
                                      const SectorOwners& owners) const;

  DiskImage& image_;
  uint8_t vtocCode_ = 0;
  bool dos25_ = false;
  bool myDos_ = false;
  bool wideLinks_ = false;
  uint32_t lastSector_ = 0;
  uint32_t vtocBytes_ = 0;
  uint32_t vtocSectors_ = 0;
};

Dos2FileSystem::Dos2FileSystem(DiskImage& image) : image_(image) {
  const uint8_t* vtoc = image.sector(kVtocSector);
  const uint32_t count = image.sectorCount;
  const uint32_t total = word16(vtoc + 1);
  vtocCode_ = vtoc[0];
  dos25_ = vtocCode_ == 2 && image.sectorSize == 128 && count >= 1040;
  myDos_ = dos25_ ? total == kMyDosTotal : vtocCode_ >= 3 || (vtocCode_ == 2 && total == kMyDosTotal);
  vtocBytes_ = vtocCode_ >= 3 ? myDosVtocBytes(vtocCode_, image.sectorSize) : image.sectorSize;
  if (dos25_) {
    lastSector_ = 1023;
  } else {
    const uint32_t limit = myDos_ ? count : std::min<uint32_t>(count, 719);
    lastSector_ = std::min(limit, vtocBytes_ * 8 - 81);
  }
  vtocSectors_ = (vtocBytes_ + image.sectorSize - 1) / image.sectorSize;
  wideLinks_ = myDos_ && count > 1023;
}

bool Dos2FileSystem::mayHoldFile(uint32_t n) const {
  if (n <= 3 || n > lastSector_) return false;
  if (n >= kRootDirectory - vtocSectors_ && n < kRootDirectory + kDirectorySectors) return false;
  return !(dos25_ && (n == kDos25Gap || n == kDos25Map));
}

bool Dos2FileSystem::isSectorFree(uint32_t n) const {
  if (dos25_ && n >= kDos25Gap) {
    if (n > 1023) return false;
    const uint32_t b = (n - kDos25MapFirst) / 8;
    return (image_.sector(kDos25Map)[b] & (0x80 >> (n % 8))) != 0;
  }
  const uint32_t b = 10 + n / 8;
  return b < vtocBytes_ && (*vtocByte(b) & (0x80 >> (n % 8))) != 0;
}

void Dos2FileSystem::markSector(uint32_t n, bool free) {
  if (isSectorFree(n) == free) return;
  const auto setBit = [free](uint8_t* bits, uint8_t mask) {
    *bits = free ? static_cast<uint8_t>(*bits | mask) : static_cast<uint8_t>(*bits & ~mask);
  };
  const auto count = [free](uint8_t* counter) {
    setWord16(counter, word16(counter) + (free ? 1u : 0xFFFFu));
  };
  const uint8_t mask = static_cast<uint8_t>(0x80 >> (n % 8));
  const uint32_t b = 10 + n / 8;
  // A sector the map has no bit for (met on a damaged chain) stays as it is.
  if (!(dos25_ && n >= kDos25Gap) && b < vtocBytes_) {
    setBit(vtocByte(b), mask);
    count(vtocByte(3));
  }
  if (dos25_ && n >= kDos25MapFirst && n <= 1023) {
    uint8_t* map = image_.sector(kDos25Map);
    setBit(map + (n - kDos25MapFirst) / 8, mask);
    if (n >= kDos25Gap) count(map + 122);
  }
}

uint8_t* Dos2FileSystem::entryAt(uint32_t directory, int index) const {
  return image_.sector(directory + static_cast<uint32_t>(index) / 8) + (index % 8) * kSize;
}

int Dos2FileSystem::findEntry(uint32_t directory, const std::string& name11) const {
  for (int i = 0; i < kDirectoryEntries; ++i) {
    const uint8_t* entry = entryAt(directory, i);
    if (entry[kFlags] == 0) return -1;
    if (isPresent(entry[kFlags]) && nameIs(entry, name11)) return i;
  }
  return -1;
}

int Dos2FileSystem::findFile(uint32_t directory, const std::string& name, std::string& error) const {
  const std::optional<std::string> name11 = toDirectoryName(name, true, error);
  if (!name11) return -1;
  const int index = findEntry(directory, *name11);
  if (index < 0) error = "file not found on the disk: " + name;
  return index;
}

std::optional<uint32_t> Dos2FileSystem::resolveDirectory(const std::vector<std::string>& names,
                                                         std::string& error) const {
  uint32_t directory = kRootDirectory;
  for (const std::string& name : names) {
    std::string ignored;
    const int index = findFile(directory, name, ignored);
    if (index < 0) {
      error = "directory not found on the disk: " + name;
      return std::nullopt;
    }
    const uint8_t* entry = entryAt(directory, index);
    if ((entry[kFlags] & kSubdirectory) == 0) {
      error = name + " is not a directory";
      return std::nullopt;
    }
    const uint32_t first = word16(entry + kFirstSector);
    if (!directoryFits(first)) {
      error = "broken directory " + name;
      return std::nullopt;
    }
    directory = first;
  }
  return directory;
}

std::optional<std::vector<uint8_t>> Dos2FileSystem::readChain(uint32_t directory, int index,
                                                              std::vector<uint32_t>* sectors,
                                                              std::string& error) const {
  const uint8_t* entry = entryAt(directory, index);
  ChainRules rules;
  rules.wideLinks = (entry[kFlags] & kWideLinks) != 0;
  rules.fileNumber = static_cast<uint32_t>(index);
  rules.countBit7 = image_.sectorSize != 128;
  const uint32_t first = word16(entry + kFirstSector);
  // Every file the DOS writes has a sector, an empty one too: a first sector
  // of 0 is a damaged entry, not an empty file.
  ChainRead read;
  if (first == 0)
    read.fault = ChainFault::Broken;
  else
    read = readLinkedChain(image_, first, rules);
  if (sectors) sectors->insert(sectors->end(), read.sectors.begin(), read.sectors.end());
  const std::string name = fromDirectoryName(entry + kName);
  switch (read.fault) {
    case ChainFault::None: return std::move(read.bytes);
    case ChainFault::Broken: error = "broken sector chain in " + name; break;
    case ChainFault::OtherFile:
      error = "sector " + std::to_string(read.faultSector) + " of " + name +
              " belongs to another file (DOS error 164)";
      break;
  }
  return std::nullopt;
}

std::optional<uint32_t> Dos2FileSystem::fileDirectory(std::string_view path, std::string& name,
                                                     std::string& error) const {
  std::vector<std::string> names = splitAtariPath(path);
  if (names.empty()) {
    error = "no file name given";
    return std::nullopt;
  }
  name = names.back();
  names.pop_back();
  return resolveDirectory(names, error);
}

bool Dos2FileSystem::locateFile(std::string_view path, uint32_t& directory, int& index,
                                std::string& name, std::string& error) const {
  const std::optional<uint32_t> found = fileDirectory(path, name, error);
  if (!found) return false;
  directory = *found;
  index = findFile(directory, name, error);
  if (index < 0) return false;
  if (entryAt(directory, index)[kFlags] & kSubdirectory) {
    error = name + " is a directory";
    return false;
  }
  return true;
}

std::optional<std::vector<DirectoryEntry>> Dos2FileSystem::listDirectoryAt(uint32_t first,
                                                                           const std::string& name,
                                                                           std::string& error) const {
  if (first != kRootDirectory && !directoryFits(first)) {
    error = "broken directory " + name;
    return std::nullopt;
  }
  std::vector<DirectoryEntry> entries;
  for (int i = 0; i < kDirectoryEntries; ++i) {
    const uint8_t* entry = entryAt(first, i);
    if (entry[kFlags] == 0) break;
    if (!isPresent(entry[kFlags])) continue;
    entries.push_back(listed(entry));
    entries.back().index = static_cast<uint32_t>(i);
  }
  return entries;
}

std::optional<std::vector<DirectoryEntry>> Dos2FileSystem::listDirectory(std::string_view path,
                                                                         std::string& error) const {
  const std::optional<uint32_t> directory = resolveDirectory(splitAtariPath(path), error);
  if (!directory) return std::nullopt;
  return listDirectoryAt(*directory, std::string(), error);
}

namespace {

// Directories of 64 entries in fixed sectors: a walk needs no memory of its own.
class Dos2Walk final : public DirectoryWalk {
 public:
  explicit Dos2Walk(const Dos2FileSystem& fileSystem) : fileSystem_(fileSystem) {}
  std::optional<DirectoryListing> list(uint32_t first, const std::string& name,
                                       std::string& error) override {
    std::optional<std::vector<DirectoryEntry>> entries =
        fileSystem_.listDirectoryAt(first, name, error);
    if (!entries) return std::nullopt;
    return DirectoryListing{std::move(*entries), {}};
  }
  std::optional<std::vector<uint8_t>> read(uint32_t directory, const DirectoryEntry& file,
                                           std::string& error) override {
    return fileSystem_.readChain(directory, static_cast<int>(file.index), nullptr, error);
  }

 private:
  const Dos2FileSystem& fileSystem_;
};

}  // namespace

std::unique_ptr<DirectoryWalk> Dos2FileSystem::walkDirectories() const {
  return std::make_unique<Dos2Walk>(*this);
}

std::optional<std::vector<uint8_t>> Dos2FileSystem::readFile(std::string_view path,
                                                             std::string& error) const {
  uint32_t directory = 0;
  int index = -1;
  std::string name;
  if (!locateFile(path, directory, index, name, error)) return std::nullopt;
  return readChain(directory, index, nullptr, error);
}

int Dos2FileSystem::freeEntry(uint32_t directory) const {
  for (int i = 0; i < kDirectoryEntries; ++i) {
    const uint8_t flags = entryAt(directory, i)[kFlags];
    // As for the DOS, only a never-used or deleted entry: one in use is a
    // file's, whatever its other bits say.
    if (flags == 0 || (flags & kDeleted) != 0) return i;
  }
  return -1;
}

std::optional<SectorOwners> Dos2FileSystem::findOwners(uint32_t skipDirectory, int skipIndex,
                                                      std::string& error) const {
  SectorOwners owners(image_.sectorCount);
  const uint32_t map = owners.addSystem("the free-sector map");
  if (!owners.claimRange(1, 3, owners.addSystem("the boot sectors"), error) ||
      !owners.claimRange(kVtocSector + 1 - vtocSectors_, vtocSectors_, map, error) ||
      (dos25_ && !owners.claim(kDos25Map, map, error)) ||
      !owners.claimRange(kRootDirectory, kDirectorySectors, SectorOwners::kRoot, error))
    return std::nullopt;
  // Each directory's sectors are claimed by its entry, so one that leads
  // back to a directory met before is found as a sector used twice.
  struct Pending {
    uint32_t first;
    uint32_t owner;
  };
  std::vector<Pending> pending{{kRootDirectory, SectorOwners::kRoot}};
  // Files never closed keep what their chains reach once every other file
  // has claimed its own.
  struct Unclosed {
    uint32_t first;
    bool wideLinks;
    uint32_t owner;
  };
  std::vector<Unclosed> unclosed;
  while (!pending.empty()) {
    const Pending directory = pending.back();
    pending.pop_back();
    for (int i = 0; i < kDirectoryEntries; ++i) {
      const uint8_t* entry = entryAt(directory.first, i);
      if (entry[kFlags] == 0) break;
      if (isOpenFile(entry[kFlags])) {
        unclosed.push_back({word16(entry + kFirstSector), (entry[kFlags] & kWideLinks) != 0,
                            owners.addUnclosed(directory.owner, fromDirectoryName(entry + kName))});
        continue;
      }
      if (!isPresent(entry[kFlags])) continue;
      const bool isDirectory = (entry[kFlags] & kSubdirectory) != 0;
      if (!isDirectory && directory.first == skipDirectory && i == skipIndex) continue;
      const uint32_t owner = owners.add(directory.owner, fromDirectoryName(entry + kName), isDirectory);
      const uint32_t first = word16(entry + kFirstSector);
      if (isDirectory) {
        if (!directoryFits(first)) {
          error = owners.unreadable(owner, "broken directory");
          return std::nullopt;
        }
        if (!owners.claimRange(first, kDirectorySectors, owner, error)) return std::nullopt;
        pending.push_back({first, owner});
        continue;
      }
      if (first == 0) {
        error = SectorOwners::damaged("the entry of " + owners.describe(owner) + " names no first sector");
        return std::nullopt;
      }
      if (!claimLinkedChain(image_, first, (entry[kFlags] & kWideLinks) != 0, owners, owner, error))
        return std::nullopt;
    }
  }
  for (const Unclosed& file : unclosed)
    keepLinkedChain(image_, file.first, file.wideLinks, owners, file.owner);
  return owners;
}

std::vector<uint32_t> Dos2FileSystem::gatherSectors(uint32_t needed, const std::vector<uint32_t>& old,
                                                    const SectorOwners& owners) const {
  const std::set<uint32_t> oldSet(old.begin(), old.end());
  std::vector<uint32_t> taken;
  for (uint32_t n = 4; n <= lastSector_ && taken.size() < needed; ++n)
    if (mayHoldFile(n) && !owners.isUsed(n) && (isSectorFree(n) || oldSet.contains(n)))
      taken.push_back(n);
  return taken;
}

bool Dos2FileSystem::writeFile(std::string_view path, const std::vector<uint8_t>& bytes,
                               std::string& error, bool overwriteLocked) {
  error = spartaBootConflict(image_, dosName());
  if (!error.empty()) return false;
  std::string name;
  const std::optional<uint32_t> directory = fileDirectory(path, name, error);
  if (!directory) return false;
  const std::optional<std::string> name11 = toDirectoryName(name, false, error);
  if (!name11) return false;

  int index = findEntry(*directory, *name11);
  const bool existed = index >= 0;
  bool locked = false;
  std::vector<uint32_t> old;
  if (existed) {
    const uint8_t flags = entryAt(*directory, index)[kFlags];
    if ((flags & kLocked) && !overwriteLocked) {
      error = "file is locked on the disk: " + name;
      return false;
    }
    if (flags & kSubdirectory) {
      error = name + " is a directory";
      return false;
    }
    std::string ignored;
    readChain(*directory, index, &old, ignored);
    locked = (flags & kLocked) != 0;
  } else {
    index = freeEntry(*directory);
    if (index < 0) {
      error = "the directory is full (64 files)";
      return false;
    }
  }

  // The sectors of every other file and directory count as used whatever
  // the map says. A disk whose reading finds a fault, or whose map
  // disagrees with its files, is damaged, and writing on it could destroy a
  // file.
  const std::optional<SectorOwners> owners = findOwners(*directory, existed ? index : -1, error);
  if (!owners) return false;
  error = owners->freeButUsed(4, lastSector_,
                              [this](uint32_t n) { return mayHoldFile(n) && isSectorFree(n); });
  if (!error.empty()) return false;

  const uint32_t needed = linkedSectorsNeeded(image_, bytes.size());
  const std::vector<uint32_t> taken = gatherSectors(needed, old, *owners);
  if (taken.size() < needed) {
    error = "not enough free space on the disk (" + std::to_string(needed) + " sector(s) needed, " +
            std::to_string(taken.size()) + " free)";
    return false;
  }

  uint8_t* entry = entryAt(*directory, index);
  if (existed) {
    for (const uint32_t n : old)
      if (!owners->isUsed(n)) markSector(n, true);
    entry[kFlags] = kDeleted;
  }
  for (const uint32_t n : taken) markSector(n, false);
  writeLinkedChain(image_, taken, bytes, wideLinks_, static_cast<uint32_t>(index));
  uint8_t flags = kInUse | kWritten;
  if (wideLinks_) flags |= kWideLinks;
  if (locked) flags |= kLocked;
  fill(entry, flags, static_cast<uint32_t>(taken.size()), taken.front(), *name11);
  return true;
}

bool Dos2FileSystem::deleteFile(std::string_view path, std::string& error) {
  std::string name;
  const std::optional<uint32_t> directory = fileDirectory(path, name, error);
  if (!directory) return false;
  const int index = findFile(*directory, name, error);
  if (index < 0) return false;
  uint8_t* entry = entryAt(*directory, index);
  if (entry[kFlags] & kLocked) {
    error = "file is locked on the disk: " + name;
    return false;
  }
  if (entry[kFlags] & kSubdirectory) {
    error = name + " is a directory";
    return false;
  }
  std::vector<uint32_t> sectors;
  std::string ignored;
  readChain(*directory, index, &sectors, ignored);
  for (const uint32_t n : sectors) markSector(n, true);
  entry[kFlags] = kDeleted;
  return true;
}

unsigned Dos2FileSystem::freeSectors() const {
  unsigned free = word16(vtocByte(3));
  if (dos25_) free += word16(image_.sector(kDos25Map) + 122);
  return free;
}

std::string Dos2FileSystem::describe() const {
  if (dos25_) return "DOS 2.5 enhanced density";
  if (myDos_)
    return "MyDOS, " + std::to_string(image_.sectorCount) + " sectors of " +
           std::to_string(image_.sectorSize) + " bytes";
  if (image_.sectorSize == 256) return "DOS 2, double density";
  return image_.sectorCount >= 1040 ? "DOS 2, enhanced density" : "DOS 2, single density";
}

bool Dos2FileSystem::check(std::string& report) const {
  bool ok = true;
  std::set<uint32_t> used;
  std::set<uint32_t> visited{kRootDirectory};
  // Depth first, a subdirectory before the entries after it, with a stack of
  // its own: a disk may nest its directories deeper than calls could go.
  // Paths are put together only for a line of the report.
  struct Frame {
    uint32_t directory;
    int next = 0;
    std::string name;
  };
  std::vector<Frame> stack{{kRootDirectory, 0, ""}};
  const auto pathTo = [&stack](const std::string& name) {
    std::string path;
    for (std::size_t k = 1; k < stack.size(); ++k) path += stack[k].name + ">";
    return path + name;
  };
  while (!stack.empty()) {
    Frame& top = stack.back();
    const int i = top.next++;
    const uint32_t directory = top.directory;
    if (i >= kDirectoryEntries || entryAt(directory, i)[kFlags] == 0) {
      stack.pop_back();
      continue;
    }
    const uint8_t* entry = entryAt(directory, i);
    if (!isPresent(entry[kFlags])) continue;
    const std::string name = fromDirectoryName(entry + kName);
    if (entry[kFlags] & kSubdirectory) {
      const uint32_t first = word16(entry + kFirstSector);
      for (uint32_t k = 0; k < kDirectorySectors; ++k) used.insert(first + k);
      if (!directoryFits(first)) continue;
      if (!visited.insert(first).second) {
        report += pathTo(name) + ">: directory loop (sector " + std::to_string(first) + " again)\n";
        ok = false;
        continue;
      }
      stack.push_back({first, 0, name});
      continue;
    }
    std::vector<uint32_t> sectors;
    std::string error;
    if (!readChain(directory, i, &sectors, error)) {
      report += pathTo(name) + ": " + error + "\n";
      ok = false;
    }
    for (const uint32_t n : sectors) {
      if (!used.insert(n).second) {
        report += pathTo(name) + ": sector " + std::to_string(n) + " is used twice\n";
        ok = false;
      }
    }
    const uint32_t recorded = word16(entry + kSectorCount);
    if (sectors.size() != recorded)
      report += "note: " + pathTo(name) + " has " + std::to_string(sectors.size()) +
                " sectors, directory says " + std::to_string(recorded) + "\n";
  }
  unsigned counted = 0;
  unsigned lost = 0;
  for (uint32_t n = 1; n <= lastSector_; ++n) {
    const bool free = isSectorFree(n);
    if (free && used.contains(n)) {
      report += "sector " + std::to_string(n) + " is used by a file but marked free\n";
      ok = false;
    }
    if (!mayHoldFile(n)) continue;
    if (free)
      ++counted;
    else if (n >= 4 && !used.contains(n))
      ++lost;
  }
  return reportFreeCount(report, freeSectors(), counted, lost) && ok;
}

std::unique_ptr<DiskFileSystem> makeDos2FileSystem(DiskImage& image) {
  return std::make_unique<Dos2FileSystem>(image);
}

}  // namespace kvl::output::detail
