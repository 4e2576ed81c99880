// The owners of a disk's sectors, as the walk that guards every write finds
// them, and the messages of a write refused to keep a file whole.

#include "disk/file_systems.h"

namespace kvl::output::detail {

namespace {

// Records which owner claimed each sector and words the refusals when a second claim or a damaged
// structure turns up. An owner must be added before it claims, because the number that adding
// returns is what the sector table stores. Owners also hold their parent's number, from which the
// messages build a path on demand. Since the refusals say that nothing was written, callers have
// to run these checks before they change the image.
const char* const kNothingWritten = "; nothing was written";

}  // namespace

// The two seeded entries take numbers 0 and 1, so the first owner added gets 2. The extra slot
// lets sector numbers, which start at 1, index the table directly.
SectorOwners::SectorOwners(uint32_t sectorCount)
    : owners_{{kNone, "", Kind::System}, {kNone, "", Kind::Directory}},
      owner_(static_cast<std::size_t>(sectorCount) + 1, kNone) {}

uint32_t SectorOwners::add(uint32_t parent, std::string name, bool isDirectory) {
  owners_.push_back({parent, std::move(name), isDirectory ? Kind::Directory : Kind::File});
  return static_cast<uint32_t>(owners_.size() - 1);
}

uint32_t SectorOwners::addUnclosed(uint32_t parent, std::string name) {
  owners_.push_back({parent, std::move(name), Kind::Unclosed});
  return static_cast<uint32_t>(owners_.size() - 1);
}

uint32_t SectorOwners::addSystem(std::string what) {
  owners_.push_back({kNone, std::move(what), Kind::System});
  return static_cast<uint32_t>(owners_.size() - 1);
}

bool SectorOwners::claim(uint32_t sector, uint32_t owner, std::string& error) {
  // Sector 0 can be claimed repeatedly, as empty entries of a sector map do. Numbers past the disk
  // also pass unrecorded, so callers must test the range themselves.
  if (sector == 0 || sector >= owner_.size()) return true;
  const uint32_t earlier = owner_[sector];
  if (earlier == kNone) {
    owner_[sector] = owner;
    return true;
  }
  const std::string which = "sector " + std::to_string(sector) + " of " + describe(owner);
  // A second claim by the same owner usually means that its chain loops or names a sector twice.
  error = damaged(earlier == owner ? which + " is used twice"
                                   : which + " is also part of " + describe(earlier));
  return false;
}

bool SectorOwners::claimRange(uint32_t first, uint32_t count, uint32_t owner, std::string& error) {
  for (uint32_t n = first; n < first + count; ++n)
    if (!claim(n, owner, error)) return false;
  return true;
}

std::string SectorOwners::path(uint32_t owner) const {
  std::vector<uint32_t> chain;
  // Climbs from the owner towards the root, so the names are joined in reverse: C inside B inside
  // A gives A>B>C.
  for (uint32_t at = owner; at != kNone && at != kRoot; at = owners_[at].parent) chain.push_back(at);
  std::string text;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!text.empty()) text += '>';
    text += owners_[*it].name;
  }
  return text;
}

std::string SectorOwners::describe(uint32_t owner) const {
  // The root needs its own case because path() returns an empty text for it.
  if (owner == kRoot) return "the root directory";
  switch (owners_[owner].kind) {
    case Kind::System: return owners_[owner].name;
    case Kind::Directory: return "the directory " + path(owner);
    default: return path(owner);
  }
}

std::string SectorOwners::freeButUsedMessage(uint32_t sector) const {
  return "the disk's free-sector map is damaged: it marks sector " + std::to_string(sector) + " of " +
         describe(ownerAt(sector)) + " free" + kNothingWritten;
}

std::string SectorOwners::damaged(const std::string& what) {
  return "the disk is damaged: " + what + kNothingWritten;
}

std::string SectorOwners::unreadable(uint32_t directory, const std::string& why) const {
  return describe(directory) + " cannot be read (" + why + "), so the sectors its files use are not known" +
         kNothingWritten;
}

}  // namespace kvl::output::detail
