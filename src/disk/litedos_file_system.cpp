// LiteDOS: the directory entries and linked sectors of Atari DOS 2, but space
// handed out in clusters of 1 to 64 sectors, a map of clusters in sector 360,
// the directory in the aligned pair of clusters around sector 360, and no
// subdirectories.

#include <algorithm>
#include <set>

#include "disk/file_systems.h"

namespace kvl::output::detail {

namespace {

constexpr uint32_t kMapSector = 360;
// A 10-bit link cannot name sector 1024, the last one of a disk that is not
// big; a file there would end early when read.
constexpr uint32_t kHighestNarrowLink = 1023;

using namespace entry16;

bool isPresent(uint8_t flags) {
  return flags != 0 && (flags & kDeleted) == 0 && (flags & kInUse) != 0;
}

}  // namespace

class LiteDosFileSystem final : public DiskFileSystem {
 public:
  explicit LiteDosFileSystem(DiskImage& image);

  int kind() const override { return kLiteDosKind; }
  std::string describe() const override;
  std::optional<std::vector<DirectoryEntry>> listDirectory(std::string_view path,
                                                           std::string& error) const override;
  std::optional<std::vector<uint8_t>> readFile(std::string_view path,
                                               std::string& error) const override;
  bool writeFile(std::string_view path, const std::vector<uint8_t>& bytes, std::string& error,
                 bool overwriteLocked) override;
  bool deleteFile(std::string_view path, std::string& error) override;
  unsigned freeSectors() const override { return word16(image_.sector(kMapSector) + 3); }
  bool check(std::string& report) const override;
  uint32_t rootDirectorySector() const override { return directorySectors_.front(); }
  std::unique_ptr<DirectoryWalk> walkDirectories() const override;

  uint8_t* clusterMapByte(uint32_t cluster) const;
  uint8_t* entryAt(int index) const;
  int findEntry(const std::string& name11) const;
  std::optional<std::vector<uint8_t>> readChain(int index, std::vector<uint32_t>* sectors,
                                                std::string& error) const;

 private:
  int entryCount() const { return static_cast<int>(directorySectors_.size() * 8); }
  bool isClusterFree(uint32_t cluster) const;
  void markCluster(uint32_t cluster, bool free);
  // The clusters a walk over the disk looks at.
  uint32_t clusterLimit() const {
    return std::min((image_.sectorCount + spc_) / spc_, mapClusters_);
  }
  // Whether the cluster holds a boot sector, the map or the directory: such a
  // cluster never goes to a file, whatever a damaged map says of it.
  bool isSystemCluster(uint32_t cluster) const;
  // The one name of a path to a file; false with the message otherwise.
  bool fileName(std::string_view path, std::string& name, std::string& error) const;
  int findFile(const std::string& name, std::string& error) const;
  // Frees the clusters of the sectors, but not those that hold a sector of
  // another file (`owners`, when given) or of the system.
  void freeClustersOf(const std::vector<uint32_t>& sectors, const SectorOwners* owners);
  // The boot sectors, the map, the directory and every file but the entry
  // `skip` (-1: none), with the sectors each uses. None, with the refusal
  // of the write, on a disk whose reading finds a fault (a chain that
  // points outside the disk, a sector used twice).
  std::optional<SectorOwners> findOwners(int skip, std::string& error) const;
  // Whether a file other than the one being written has a sector in the cluster.
  bool holdsOwnedSector(uint32_t cluster, const SectorOwners& owners) const;
  // The sectors for a file of `needed` sectors, in order, from the free
  // clusters and those of the old file that no other file shares;
  // `clusters` gets the clusters taken.
  std::vector<uint32_t> gatherSectors(uint32_t needed, const std::vector<uint32_t>& oldSectors,
                                      const SectorOwners& owners, std::vector<uint32_t>& clusters) const;

  DiskImage& image_;
  uint32_t spc_ = 1;
  uint32_t dirFirst_ = 0;
  uint32_t dirLast_ = 0;
  uint32_t mapClusters_ = 0;
  bool bigDisk_ = false;
  std::vector<uint32_t> directorySectors_;
};

LiteDosFileSystem::LiteDosFileSystem(DiskImage& image) : image_(image) {
  spc_ = (image.sector(kMapSector)[0] & 0x3Fu) + 1;
  dirFirst_ = kMapSector - kMapSector % (2 * spc_);
  dirLast_ = std::min(image.sectorCount, dirFirst_ + 2 * spc_ - 1);
  for (uint32_t n = kMapSector + 1; n <= dirLast_; ++n) directorySectors_.push_back(n);
  for (uint32_t n = dirFirst_; n < kMapSector; ++n) directorySectors_.push_back(n);
  bigDisk_ = image.sectorCount > 1024;
  mapClusters_ = image.sectorSize * 8u - 80u;
}

uint8_t* LiteDosFileSystem::clusterMapByte(uint32_t cluster) const {
  if (cluster >= mapClusters_) return nullptr;
  return image_.sector(kMapSector) + 10 + cluster / 8;
}

bool LiteDosFileSystem::isClusterFree(uint32_t cluster) const {
  const uint8_t* bits = clusterMapByte(cluster);
  return bits && (*bits & (0x80 >> (cluster % 8))) != 0;
}

void LiteDosFileSystem::markCluster(uint32_t cluster, bool free) {
  uint8_t* bits = clusterMapByte(cluster);
  if (!bits || isClusterFree(cluster) == free) return;
  const uint8_t mask = static_cast<uint8_t>(0x80 >> (cluster % 8));
  *bits = free ? static_cast<uint8_t>(*bits | mask) : static_cast<uint8_t>(*bits & ~mask);
  uint8_t* counter = image_.sector(kMapSector) + 3;
  setWord16(counter, free ? word16(counter) + spc_ : word16(counter) - spc_);
}

bool LiteDosFileSystem::isSystemCluster(uint32_t cluster) const {
  const uint32_t first = cluster * spc_;
  const uint32_t last = first + spc_ - 1;
  const bool holdsBoot = first <= 3;
  const bool holdsDirectory = first <= dirLast_ && last >= dirFirst_;
  return holdsBoot || holdsDirectory;
}

uint8_t* LiteDosFileSystem::entryAt(int index) const {
  return image_.sector(directorySectors_[static_cast<std::size_t>(index / 8)]) + (index % 8) * kSize;
}

int LiteDosFileSystem::findEntry(const std::string& name11) const {
  for (int i = 0; i < entryCount(); ++i) {
    const uint8_t* entry = entryAt(i);
    if (isPresent(entry[kFlags]) && nameIs(entry, name11)) return i;
  }
  return -1;
}

int LiteDosFileSystem::findFile(const std::string& name, std::string& error) const {
  const std::optional<std::string> name11 = toDirectoryName(name, true, error);
  if (!name11) return -1;
  const int index = findEntry(*name11);
  if (index < 0) error = "file not found on the disk: " + name;
  return index;
}

std::optional<std::vector<uint8_t>> LiteDosFileSystem::readChain(int index,
                                                                 std::vector<uint32_t>* sectors,
                                                                 std::string& error) const {
  const uint8_t* entry = entryAt(index);
  ChainRules rules;
  rules.wideLinks = bigDisk_ || (entry[kFlags] & kWideLinks) != 0;
  rules.fileNumber = static_cast<uint32_t>(index) & 0x3F;
  ChainRead read = readLinkedChain(image_, word16(entry + kFirstSector), rules);
  if (sectors) sectors->insert(sectors->end(), read.sectors.begin(), read.sectors.end());
  switch (read.fault) {
    case ChainFault::None: return std::move(read.bytes);
    case ChainFault::Broken: error = "broken sector chain"; break;
    case ChainFault::OtherFile:
      error = "sector " + std::to_string(read.faultSector) + " belongs to another file";
      break;
  }
  return std::nullopt;
}

bool LiteDosFileSystem::fileName(std::string_view path, std::string& name,
                                 std::string& error) const {
  const std::vector<std::string> names = splitAtariPath(path);
  if (names.empty()) {
    error = "no file name given";
    return false;
  }
  if (names.size() > 1) {
    error = "LiteDOS has no subdirectories";
    return false;
  }
  name = names.front();
  return true;
}

std::optional<std::vector<DirectoryEntry>> LiteDosFileSystem::listDirectory(
    std::string_view path, std::string& error) const {
  if (!splitAtariPath(path).empty()) {
    error = "LiteDOS has no subdirectories";
    return std::nullopt;
  }
  std::vector<DirectoryEntry> entries;
  for (int i = 0; i < entryCount(); ++i) {
    const uint8_t* entry = entryAt(i);
    if (!isPresent(entry[kFlags])) continue;
    DirectoryEntry item = listed(entry);
    item.isDirectory = false;
    item.index = static_cast<uint32_t>(i);
    entries.push_back(std::move(item));
  }
  return entries;
}

namespace {

// The one directory of a LiteDOS disk, listed by the file system itself.
class LiteDosWalk final : public DirectoryWalk {
 public:
  explicit LiteDosWalk(const LiteDosFileSystem& fileSystem) : fileSystem_(fileSystem) {}
  std::optional<DirectoryListing> list(uint32_t, const std::string&, std::string& error) override {
    std::optional<std::vector<DirectoryEntry>> entries = fileSystem_.listDirectory("", error);
    if (!entries) return std::nullopt;
    return DirectoryListing{std::move(*entries), {}};
  }
  std::optional<std::vector<uint8_t>> read(uint32_t, const DirectoryEntry& file,
                                           std::string& error) override {
    return fileSystem_.readChain(static_cast<int>(file.index), nullptr, error);
  }

 private:
  const LiteDosFileSystem& fileSystem_;
};

}  // namespace

std::unique_ptr<DirectoryWalk> LiteDosFileSystem::walkDirectories() const {
  return std::make_unique<LiteDosWalk>(*this);
}

std::optional<std::vector<uint8_t>> LiteDosFileSystem::readFile(std::string_view path,
                                                                std::string& error) const {
  std::string name;
  if (!fileName(path, name, error)) return std::nullopt;
  const int index = findFile(name, error);
  if (index < 0) return std::nullopt;
  return readChain(index, nullptr, error);
}

bool LiteDosFileSystem::writeFile(std::string_view path, const std::vector<uint8_t>& bytes,
                                  std::string& error, bool overwriteLocked) {
  error = spartaBootConflict(image_, "LiteDOS");
  if (!error.empty()) return false;
  std::string name;
  if (!fileName(path, name, error)) return false;
  const std::optional<std::string> name11 = toDirectoryName(name, false, error);
  if (!name11) return false;

  int index = findEntry(*name11);
  const bool existed = index >= 0;
  bool locked = false;
  std::vector<uint32_t> oldSectors;
  if (existed) {
    const uint8_t flags = entryAt(index)[kFlags];
    if ((flags & kLocked) && !overwriteLocked) {
      error = "file is locked on the disk: " + name;
      return false;
    }
    std::string ignored;
    readChain(index, &oldSectors, ignored);
    locked = (flags & kLocked) != 0;
  } else {
    for (int i = 0; i < entryCount() && index < 0; ++i) {
      const uint8_t flags = entryAt(i)[kFlags];
      if (flags == 0 || (flags & kDeleted)) index = i;
    }
    if (index < 0) {
      error = "the directory is full (" + std::to_string(entryCount()) + " files)";
      return false;
    }
  }
  if (!bigDisk_ && index > 63) {
    error = "no file number left for a 10-bit sector link (LiteDOS disk with more than 64 files)";
    return false;
  }

  // The sectors of every other file count as used whatever the map says.
  // A disk whose reading finds a fault, or whose map disagrees with its
  // files, is damaged, and writing on it could destroy a file.
  const std::optional<SectorOwners> owners = findOwners(existed ? index : -1, error);
  if (!owners) return false;
  error = owners->freeButUsed(1, image_.sectorCount, [this](uint32_t n) { return isClusterFree(n / spc_); });
  if (!error.empty()) return false;

  const uint32_t needed = linkedSectorsNeeded(image_, bytes.size());
  std::vector<uint32_t> takenClusters;
  const std::vector<uint32_t> taken = gatherSectors(needed, oldSectors, *owners, takenClusters);
  if (taken.size() < needed) {
    error = "not enough free space on the disk";
    return false;
  }

  uint8_t* entry = entryAt(index);
  if (existed) {
    freeClustersOf(oldSectors, &*owners);
    entry[kFlags] = kDeleted;
  }
  for (const uint32_t c : takenClusters) markCluster(c, false);
  writeLinkedChain(image_, taken, bytes, bigDisk_, static_cast<uint32_t>(index));
  uint8_t flags = kInUse | kWritten;
  if (bigDisk_) flags |= kWideLinks;
  if (locked) flags |= kLocked;
  fill(entry, flags, static_cast<uint32_t>(taken.size()), taken.front(), *name11);
  return true;
}

std::optional<SectorOwners> LiteDosFileSystem::findOwners(int skip, std::string& error) const {
  SectorOwners owners(image_.sectorCount);
  if (!owners.claimRange(1, 3, owners.addSystem("the boot sectors"), error) ||
      !owners.claim(kMapSector, owners.addSystem("the free-sector map"), error))
    return std::nullopt;
  for (const uint32_t n : directorySectors_)
    if (!owners.claim(n, SectorOwners::kRoot, error)) return std::nullopt;
  for (int i = 0; i < entryCount(); ++i) {
    const uint8_t* entry = entryAt(i);
    if (i == skip || !isPresent(entry[kFlags])) continue;
    const uint32_t owner = owners.add(SectorOwners::kRoot, fromDirectoryName(entry + kName), false);
    const bool wideLinks = bigDisk_ || (entry[kFlags] & kWideLinks) != 0;
    if (!claimLinkedChain(image_, word16(entry + kFirstSector), wideLinks, owners, owner, error))
      return std::nullopt;
  }
  return owners;
}

bool LiteDosFileSystem::holdsOwnedSector(uint32_t cluster, const SectorOwners& owners) const {
  for (uint32_t n = cluster * spc_; n < cluster * spc_ + spc_; ++n)
    if (owners.isUsed(n)) return true;
  return false;
}

std::vector<uint32_t> LiteDosFileSystem::gatherSectors(uint32_t needed,
                                                       const std::vector<uint32_t>& oldSectors,
                                                       const SectorOwners& owners,
                                                       std::vector<uint32_t>& clusters) const {
  std::set<uint32_t> oldClusters;
  for (const uint32_t n : oldSectors) oldClusters.insert(n / spc_);
  std::vector<uint32_t> taken;
  for (uint32_t c = 0; c < clusterLimit() && taken.size() < needed; ++c) {
    if (isSystemCluster(c) || !(isClusterFree(c) || oldClusters.contains(c)) ||
        holdsOwnedSector(c, owners))
      continue;
    clusters.push_back(c);
    for (uint32_t n = c * spc_; n < c * spc_ + spc_ && taken.size() < needed; ++n)
      if (n != 0 && n <= image_.sectorCount && (bigDisk_ || n <= kHighestNarrowLink))
        taken.push_back(n);
  }
  return taken;
}

void LiteDosFileSystem::freeClustersOf(const std::vector<uint32_t>& sectors, const SectorOwners* owners) {
  // A damaged chain may run through the map or the directory; their clusters
  // stay in use, as do those another file shares.
  for (const uint32_t n : sectors) {
    const uint32_t cluster = n / spc_;
    if (isSystemCluster(cluster) || (owners && holdsOwnedSector(cluster, *owners))) continue;
    markCluster(cluster, true);
  }
}

bool LiteDosFileSystem::deleteFile(std::string_view path, std::string& error) {
  std::string name;
  if (!fileName(path, name, error)) return false;
  const int index = findFile(name, error);
  if (index < 0) return false;
  uint8_t* entry = entryAt(index);
  if (entry[kFlags] & kLocked) {
    error = "file is locked on the disk";
    return false;
  }
  std::vector<uint32_t> sectors;
  std::string ignored;
  readChain(index, &sectors, ignored);
  freeClustersOf(sectors, nullptr);
  entry[kFlags] = kDeleted;
  return true;
}

std::string LiteDosFileSystem::describe() const {
  return "LiteDOS, " + std::to_string(spc_) + " sector(s) per cluster, room for " +
         std::to_string(entryCount()) + " files";
}

bool LiteDosFileSystem::check(std::string& report) const {
  bool ok = true;
  std::set<uint32_t> seen;
  for (int i = 0; i < entryCount(); ++i) {
    const uint8_t* entry = entryAt(i);
    if (!isPresent(entry[kFlags])) continue;
    const std::string name = fromDirectoryName(entry + kName);
    std::vector<uint32_t> sectors;
    std::string error;
    if (!readChain(i, &sectors, error)) {
      report += name + ": " + error + "\n";
      ok = false;
    }
    for (const uint32_t n : sectors) {
      if (!seen.insert(n).second) {
        report += name + ": sector " + std::to_string(n) + " is used twice\n";
        ok = false;
      }
      if (isClusterFree(n / spc_)) {
        report += name + ": sector " + std::to_string(n) + " lies in a free cluster\n";
        ok = false;
      }
    }
  }
  uint32_t freeClusters = 0;
  for (uint32_t c = 0; c < clusterLimit(); ++c)
    if (isClusterFree(c)) ++freeClusters;
  if (freeSectors() != freeClusters * spc_) {
    report += "free sector count " + std::to_string(freeSectors()) + " but " +
              std::to_string(freeClusters) + " clusters of " + std::to_string(spc_) +
              " are free\n";
    ok = false;
  }
  return ok;
}

std::unique_ptr<DiskFileSystem> makeLiteDosFileSystem(DiskImage& image) {
  return std::make_unique<LiteDosFileSystem>(image);
}

}  // namespace kvl::output::detail
