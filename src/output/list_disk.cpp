// Listing a disk image (--dir).

#include "output/list_disk.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <vector>

#include "output/disk_image.h"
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

// A directory met by the walk: its name in its parent and where it begins.
// The directories are kept in the order they are met, which is the order
// they are listed in; a path is put together from the parents only when it
// is written, so a deep tree costs memory for its entries, not its paths.
struct FoundDirectory {
  std::size_t parent = 0;
  std::string name;
  uint32_t first = 0;
};

// The paths of the directories found by the walk ("GAMES>OLD"; empty for
// the root). The path of the directory listed last and of its parent are
// kept: the next directory is mostly a child of one of them (a sibling, or
// the first directory inside the last one), so its path is one name longer.
// Both are made in buffers kept from one directory to the next: in a deep
// tree every path is long, and a fresh one for each directory costs more in
// the allocator than the copying does (on some systems, a mapping of fresh
// pages each time).
class DirectoryPaths {
 public:
  explicit DirectoryPaths(const std::vector<FoundDirectory>& found) : found_(found) {}

  // The path of the directory; it stays valid until the next call.
  const std::string& of(std::size_t index) {
    if (index == 0) {
      last_ = {0, {}};
      return last_.path;
    }
    const std::size_t parent = found_[index].parent;
    if (parent == last_.index) {
      std::swap(parent_, last_);
    } else if (parent != parent_.index) {
      parent_.index = parent;
      pathFromRoot(parent, parent_.path);
    }
    last_.index = index;
    last_.path = parent_.path;
    if (!last_.path.empty()) last_.path += '>';
    last_.path += found_[index].name;
    return last_.path;
  }

 private:
  struct Known {
    std::size_t index = 0;
    std::string path;
  };

  // The path of a directory put together from its parents.
  void pathFromRoot(std::size_t index, std::string& path) const {
    std::vector<std::size_t> chain;
    for (std::size_t at = index; at != 0; at = found_[at].parent) chain.push_back(at);
    path.clear();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      if (!path.empty()) path += '>';
      path += found_[*it].name;
    }
  }

  const std::vector<FoundDirectory>& found_;
  Known last_;
  Known parent_;
};

}  // namespace

int listDisk(const std::filesystem::path& image, const TextSink& out, const TextSink& err) {
  const std::string name = pathText(image);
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
  int status = 0;
  const std::unique_ptr<DirectoryWalk> walk = fileSystem->walkDirectories();
  // A damaged disk may have a directory entry that leads back to a directory
  // already listed; listing it again would never end.
  std::set<uint32_t> listed{fileSystem->rootDirectorySector()};
  std::vector<FoundDirectory> found{{0, "", fileSystem->rootDirectorySector()}};
  DirectoryPaths paths(found);
  std::string line;
  for (std::size_t next = 0; next < found.size(); ++next) {
    const std::string& directory = paths.of(next);
    const auto entries = walk->list(found[next].first, found[next].name, error);
    if (!entries) {
      err(errorLine(name, error));
      return 1;
    }
    for (const DirectoryEntry& entry : *entries) {
      // Made in the one buffer for every line, which keeps its room.
      line = directory;
      if (!directory.empty()) line += '>';
      line += entry.name;
      if (!entry.damage.empty()) {
        err(errorLine(name, line + ": " + entry.damage));
        status = 1;
      }
      if (!entry.isDirectory) {
        line += '\t';
        line += std::to_string(entry.sectors);
        line += '\t';
        line += entry.size ? std::to_string(*entry.size) : std::string("?");
        line += '\n';
        out(line);
        continue;
      }
      const std::size_t pathLength = line.size();
      line += ">\n";
      out(line);
      if (!entry.damage.empty()) continue;
      if (listed.insert(entry.firstSector).second) {
        found.push_back({next, entry.name, entry.firstSector});
      } else {
        err(errorLine(name, line.substr(0, pathLength) +
                                " leads back to a directory already listed (a directory loop)"));
        status = 1;
      }
    }
  }
  out(std::to_string(fileSystem->freeSectors()) + " free sector(s)\n");
  return status;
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
