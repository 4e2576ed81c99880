// Listing a disk image (--dir).

#include "output/list_disk.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <vector>

#include "disk/disk_image.h"
#include "support/diagnostics.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/text.h"

namespace kvl::output {

namespace {

// The line of error 1 about the image `name`.
std::string errorLine(const std::string& name, const std::string& text) {
  return programErrorLine(1, name + ": " + text) + "\n";
}

// The longest path of a directory the listing enters. An Atari DOS reads a
// file name with the 6502's 8-bit index, so it takes no longer path in one
// name; a directory nested deeper (as on a disk made up to be so) is named
// as an error and not entered. Every line of a listing is thus bounded, and
// a listing grows with the entries of the disk, never with the square of
// its depth.
constexpr std::size_t kMaxListedPathBytes = 255;

// A directory met by the walk: its name in its parent, where it begins and
// the length of its path. The directories are kept in the order they are
// met, which is the order they are listed in; a path is put together from
// the parents only when it is written, so a deep tree costs memory for its
// entries, not its paths.
struct FoundDirectory {
  std::size_t parent = 0;
  std::string name;
  uint32_t first = 0;
  std::size_t pathBytes = 0;
};

// The paths of the directories found by the walk ("GAMES>OLD"; empty for
// the root). The path of the directory listed last and of its parent are
// kept: the next directory is mostly a child of one of them (a sibling, or
// the first directory inside the last one), so its path is one name longer.
class DirectoryPaths {
 public:
  explicit DirectoryPaths(const std::vector<FoundDirectory>& found) : found_(found) {}

  std::string of(std::size_t index) {
    if (index == 0) return {};
    const std::size_t parent = found_[index].parent;
    std::string parentPath = known(parent);
    std::string path = parentPath.empty() ? found_[index].name : parentPath + ">" + found_[index].name;
    parent_ = {parent, std::move(parentPath)};
    last_ = {index, path};
    return path;
  }

 private:
  struct Known {
    std::size_t index = 0;
    std::string path;
  };

  // The path of a directory, from the two kept when it is one of them.
  std::string known(std::size_t index) const {
    if (index == last_.index) return last_.path;
    if (index == parent_.index) return parent_.path;
    std::vector<std::size_t> chain;
    for (std::size_t at = index; at != 0; at = found_[at].parent) chain.push_back(at);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      if (!path.empty()) path += '>';
      path += found_[*it].name;
    }
    return path;
  }

  const std::vector<FoundDirectory>& found_;
  Known last_;
  Known parent_;
};

}  // namespace

DiskWalkEnd walkDisk(const DiskFileSystem& fileSystem, DirectoryWalk& walk, DiskVisitor& visitor) {
  DiskWalkEnd end = DiskWalkEnd::Whole;
  const auto fault = [&](const std::string& text) {
    visitor.fault(text);
    end = DiskWalkEnd::Faults;
  };
  // A damaged disk may have a directory entry that leads back to a directory
  // already listed; listing it again would never end.
  std::set<uint32_t> listed{fileSystem.rootDirectorySector()};
  std::vector<FoundDirectory> found{{0, "", fileSystem.rootDirectorySector(), 0}};
  DirectoryPaths paths(found);
  std::string error;
  for (std::size_t next = 0; next < found.size(); ++next) {
    const std::string directory = paths.of(next);
    const auto listing = walk.list(found[next].first, found[next].name, error);
    if (!listing) {
      visitor.fault(error);
      return DiskWalkEnd::Stopped;
    }
    if (!listing->damage.empty())
      fault(directory.empty() ? listing->damage : directory + ": " + listing->damage);
    if (next != 0) visitor.heading(directory);
    for (const DirectoryEntry& entry : listing->entries) {
      const auto pathOfEntry = [&] {
        return directory.empty() ? entry.name : directory + ">" + entry.name;
      };
      if (!entry.damage.empty()) fault(pathOfEntry() + ": " + entry.damage);
      visitor.entry(directory, found[next].first, entry);
      if (!entry.isDirectory || !entry.damage.empty()) continue;
      const std::size_t pathBytes =
          found[next].pathBytes + (directory.empty() ? 0 : 1) + entry.name.size();
      if (pathBytes > kMaxListedPathBytes)
        fault(pathOfEntry() + ": its path is longer than " + std::to_string(kMaxListedPathBytes) +
              " bytes, more than an Atari DOS takes; it is not listed");
      else if (listed.insert(entry.firstSector).second)
        found.push_back({next, entry.name, entry.firstSector, pathBytes});
      else
        fault(pathOfEntry() + " leads back to a directory already listed (a directory loop)");
    }
  }
  return end;
}

namespace {

// The lines of a listing, made in one buffer kept from line to line.
class ListingLines final : public DiskVisitor {
 public:
  ListingLines(const std::string& image, const TextSink& out, const TextSink& err)
      : image_(image), out_(out), err_(err) {}

  // Every directory's entries after the root's under a heading of its path,
  // after an empty line.
  void heading(const std::string& directory) override {
    out_("\n" + directory + ":\n");
    headings_ = true;
  }
  void entry(const std::string&, uint32_t, const DirectoryEntry& entry) override {
    line_ = entry.name;
    if (entry.isDirectory) {
      line_ += ">\n";
    } else {
      line_ += '\t';
      line_ += std::to_string(entry.sectors);
      line_ += '\t';
      line_ += entry.size ? std::to_string(*entry.size) : std::string("?");
      line_ += '\n';
    }
    out_(line_);
  }
  void fault(const std::string& text) override { err_(errorLine(image_, text)); }
  bool hadHeadings() const { return headings_; }

 private:
  const std::string& image_;
  const TextSink& out_;
  const TextSink& err_;
  std::string line_;
  bool headings_ = false;
};

}  // namespace

int listDisk(const std::filesystem::path& image, const TextSink& out, const TextSink& err) {
  const std::string name = pathText(image);
  // What is there but is no file (a directory, a device, a named pipe) is
  // refused before it is opened: opening a named pipe would wait for a
  // writer.
  if (pathExists(image)) {
    if (const std::string refusal = refusalBeforeOpening(image); !refusal.empty()) {
      err(errorLine(name, refusal));
      return 1;
    }
  }
  if (!std::ifstream(image, std::ios::binary)) {
    err(errorLine(name, "cannot open"));
    return 1;
  }
  std::string error;
  const std::optional<std::vector<uint8_t>> bytes = readFileBytes(image, error);
  std::optional<DiskImage> disk;
  if (bytes) disk = parseAtrImage(*bytes, error);
  std::unique_ptr<DiskFileSystem> fileSystem;
  if (disk) fileSystem = openFileSystem(*disk, error);
  if (!fileSystem) {
    err(errorLine(name, error));
    return 1;
  }

  out(fileSystem->describe() + "\n");
  const std::unique_ptr<DirectoryWalk> walk = fileSystem->walkDirectories();
  ListingLines lines(name, out, err);
  const DiskWalkEnd end = walkDisk(*fileSystem, *walk, lines);
  // (After a directory that could not be listed, the free sectors are not
  // given.)
  if (end == DiskWalkEnd::Stopped) return 1;
  out(std::string(lines.hadHeadings() ? "\n" : "") + std::to_string(fileSystem->freeSectors()) +
      " free sector(s)\n");
  return end == DiskWalkEnd::Whole ? 0 : 1;
}

int listDisk(const std::filesystem::path& image, std::string& out, std::string& err) {
  return listDisk(
      image, [&out](std::string_view text) { out += text; }, [&err](std::string_view text) { err += text; });
}

int listDisk(const std::filesystem::path& image) {
  return listDisk(
      image, [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); },
      [](std::string_view text) { writeStderr(text); });
}

}  // namespace kvl::output
