// The owners of a disk's sectors, as the walk that guards every write finds
// them, and the messages of a write refused to keep a file whole.

#include "output/file_systems.h"

namespace kvl::output::detail {

// Two owners are put in here, so the first that add() makes has index 2. Each sector table has one
// slot more than the disk has sectors, because sectors are numbered from 1 and index it directly.
SectorOwners::SectorOwners(uint32_t sectorCount)
    : owners_{{kNone, "", false}, {kNone, "", true}},
      file_(static_cast<std::size_t>(sectorCount) + 1, kNone),
      directory_(static_cast<std::size_t>(sectorCount) + 1, kNone) {}

uint32_t SectorOwners::add(uint32_t parent, std::string name, bool isDirectory) {
  owners_.push_back({parent, std::move(name), isDirectory});
  return static_cast<uint32_t>(owners_.size() - 1);
}

// The first owner to claim a sector keeps it. Files and directories are noted in separate tables,
// so a sector claimed by both still shows its file.
void SectorOwners::use(uint32_t sector, uint32_t owner) {
  if (sector >= file_.size()) return;
  uint32_t& first = owners_[owner].isDirectory ? directory_[sector] : file_[sector];
  if (first == kNone) first = owner;
}

// A file comes before a directory where both use the sector.
uint32_t SectorOwners::ownerAt(uint32_t sector) const {
  if (sector >= file_.size()) return kNone;
  return file_[sector] != kNone ? file_[sector] : directory_[sector];
}

std::string SectorOwners::path(uint32_t owner) const {
  std::vector<uint32_t> chain;
  // The chain runs from the owner up to the root and is read backwards for the text.
  for (uint32_t at = owner; at != kNone && at != kRoot; at = owners_[at].parent) chain.push_back(at);
  std::string text;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!text.empty()) text += '>';
    text += owners_[*it].name;
  }
  return text;
}

std::string SectorOwners::describe(uint32_t owner) const {
  // The root's path is empty, so it needs words of its own.
  if (owner == kRoot) return "the root directory";
  return owners_[owner].isDirectory ? "the directory " + path(owner) : path(owner);
}

std::string SectorOwners::freeButUsedMessage(uint32_t sector) const {
  return "the disk's free-sector map is damaged: it marks sector " + std::to_string(sector) + " of " +
         describe(fileAt(sector)) + " free; nothing was written";
}

// The first sector found in a file decides the message; an empty text means that no file holds any
// of them.
std::string SectorOwners::fileAmong(const std::vector<uint32_t>& sectors, const std::string& what) const {
  for (const uint32_t n : sectors)
    if (const uint32_t file = fileAt(n); file != kNone)
      return "the disk is damaged: sector " + std::to_string(n) + " of " + describe(file) +
             " is also part of " + what + "; nothing was written";
  return {};
}

}  // namespace kvl::output::detail
