// The linked data sectors and 16-byte directory entries that Atari DOS 2 and
// LiteDOS share.

#include <algorithm>
#include <cstring>

#include "disk/file_systems.h"
#include "support/text.h"

namespace kvl::output::detail {

// Reads, claims and writes files stored as chains of sectors, where the last three bytes of a
// sector hold the link to the next one and the count of data bytes, and a link of 0 ends the
// chain. With narrow links the first of the three carries the file number in its upper six bits
// and just two bits of the link; with wide links the whole byte is link. Reading stops at the
// first fault but keeps the bytes and sectors gathered so far, so a damaged file can still be
// freed. The entry16 helpers handle the directory entries that name a chain's first sector.
ChainRead readLinkedChain(const DiskImage& image, uint32_t first, const ChainRules& rules) {
  ChainRead read;
  SectorSet seen(image.sectorCount);
  for (uint32_t sector = first; sector != 0;) {
    // A sector met twice means the chain loops; without this test the walk would never end.
    if (sector > image.sectorCount || !seen.insert(sector)) {
      read.fault = ChainFault::Broken;
      break;
    }
    const uint8_t* data = image.sector(sector);
    const uint32_t length = image.sectorLength(sector);
    const uint8_t linkHigh = data[length - 3];
    // A byte of 0x0D means file 3 with high link bits 1; followed by 0x68 it links to sector 360.
    if (!rules.wideLinks && static_cast<uint32_t>(linkHigh >> 2) != rules.fileNumber) {
      read.fault = ChainFault::OtherFile;
      read.faultSector = sector;
      break;
    }
    uint32_t count = data[length - 1];
    if (!rules.countBit7) count &= 0x7F;
    // The cap keeps a damaged count from copying the link bytes as file data.
    read.bytes.insert(read.bytes.end(), data, data + std::min(count, length - 3));
    read.sectors.push_back(sector);
    const uint32_t high = rules.wideLinks ? linkHigh : (linkHigh & 0x03u);
    sector = (high << 8) | data[length - 2];
  }
  return read;
}

// Needs no set of visited sectors: a loop ends when the claim of a sector already owned is
// refused. Claims made before a failure stay in `owners`.
bool claimLinkedChain(const DiskImage& image, uint32_t first, bool wideLinks, SectorOwners& owners,
                      uint32_t owner, std::string& error) {
  for (uint32_t sector = first; sector != 0;) {
    if (sector > image.sectorCount) {
      error = SectorOwners::damaged("the sector chain of " + owners.describe(owner) +
                                    " points outside the disk");
      return false;
    }
    if (!owners.claim(sector, owner, error)) return false;
    const uint8_t* data = image.sector(sector);
    const uint32_t length = image.sectorLength(sector);
    const uint32_t high = wideLinks ? data[length - 3] : (data[length - 3] & 0x03u);
    sector = (high << 8) | data[length - 2];
  }
  return true;
}

// The tolerant counterpart of claimLinkedChain: a sector that already has an owner keeps it and
// the walk goes on through it, so loops need a set of their own here.
void keepLinkedChain(const DiskImage& image, uint32_t first, bool wideLinks, SectorOwners& owners,
                     uint32_t owner) {
  SectorSet seen(image.sectorCount);
  std::string ignored;
  for (uint32_t sector = first;
       sector != 0 && sector <= image.sectorCount && seen.insert(sector);) {
    if (!owners.isUsed(sector)) owners.claim(sector, owner, ignored);
    const uint8_t* data = image.sector(sector);
    const uint32_t length = image.sectorLength(sector);
    const uint32_t high = wideLinks ? data[length - 3] : (data[length - 3] & 0x03u);
    sector = (high << 8) | data[length - 2];
  }
}

// The caller must pass enough sectors, as linkedSectorsNeeded counts them; bytes that do not fit
// are dropped without an error.
void writeLinkedChain(DiskImage& image, const std::vector<uint32_t>& sectors,
                      const std::vector<uint8_t>& bytes, bool wideLinks, uint32_t fileNumber) {
  const std::size_t perSector = image.sectorSize - 3u;
  std::size_t from = 0;
  for (std::size_t i = 0; i < sectors.size(); ++i) {
    uint8_t* data = image.sector(sectors[i]);
    const uint32_t length = image.sectorLength(sectors[i]);
    std::memset(data, 0, length);
    // With 128-byte sectors, 300 bytes are split into 125, 125 and 50. An empty file still gets
    // its sector, with count 0.
    const std::size_t count = std::min<std::size_t>({perSector, length - 3u, bytes.size() - from});
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), count, data);
    from += count;
    const uint32_t next = i + 1 < sectors.size() ? sectors[i + 1] : 0;
    // The cast keeps the low six bits of the file number, so a narrow link cannot tell file 64
    // from file 0.
    data[length - 3] = wideLinks ? static_cast<uint8_t>(next >> 8)
                                 : static_cast<uint8_t>(fileNumber * 4 + ((next >> 8) & 0x03));
    data[length - 2] = static_cast<uint8_t>(next);
    data[length - 1] = static_cast<uint8_t>(count);
  }
}

bool reportFreeCount(std::string& report, unsigned stated, unsigned counted, unsigned lost) {
  const bool agree = counted == stated;
  if (!agree)
    report += "free sector count " + std::to_string(stated) + " but " + std::to_string(counted) +
              " sectors are marked free\n";
  // Lost sectors are only a note and do not change the result.
  if (lost > 0)
    report += "note: " + std::to_string(lost) + " sector(s) marked in use belong to no file\n";
  return agree;
}

uint32_t linkedSectorsNeeded(const DiskImage& image, std::size_t size) {
  const std::size_t perSector = image.sectorSize - 3u;
  // Rounds up: 126 bytes at 125 per sector give 2. The minimum of 1 gives an empty file a first
  // sector for its entry.
  return static_cast<uint32_t>(std::max<std::size_t>(1, (size + perSector - 1) / perSector));
}

namespace entry16 {

// Only the entry's side is converted to upper case, so `name11` must already be upper case and 11
// characters long.
bool nameIs(const uint8_t* entry, const std::string& name11) {
  for (int i = 0; i < 11; ++i)
    if (toUpper(static_cast<char>(entry[kName + i])) != name11[static_cast<std::size_t>(i)])
      return false;
  return true;
}

void fill(uint8_t* entry, uint8_t flags, uint32_t sectorCount, uint32_t firstSector,
          const std::string& name11) {
  entry[kFlags] = flags;
  setWord16(entry + kSectorCount, sectorCount);
  setWord16(entry + kFirstSector, firstSector);
  std::memcpy(entry + kName, name11.data(), 11);
}

DirectoryEntry listed(const uint8_t* entry) {
  DirectoryEntry listed;
  listed.name = fromDirectoryName(entry + kName);
  listed.isDirectory = (entry[kFlags] & kSubdirectory) != 0;
  listed.locked = (entry[kFlags] & kLocked) != 0;
  listed.sectors = word16(entry + kSectorCount);
  listed.firstSector = word16(entry + kFirstSector);
  return listed;
}

}  // namespace entry16

}  // namespace kvl::output::detail
