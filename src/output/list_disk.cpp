// Listing a disk image (--dir).

#include "output/list_disk.h"

#include <cstdio>
#include <deque>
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

// A directory waiting to be listed: its path and where it begins on the disk.
struct PendingDirectory {
  std::string path;
  uint32_t first = 0;
};

}  // namespace

int listDisk(const std::filesystem::path& image, std::string& out, std::string& err) {
  const std::string name = pathText(image);
  if (!std::ifstream(image, std::ios::binary)) {
    err += errorLine(name, "cannot open");
    return 1;
  }
  std::string error;
  const std::optional<std::vector<uint8_t>> bytes = readFileBytes(image, error);
  std::optional<DiskImage> disk;
  if (bytes) disk = parseAtrImage(*bytes, error);
  std::unique_ptr<DiskFileSystem> fileSystem;
  if (disk) fileSystem = openFileSystem(*disk, error);
  if (!fileSystem) {
    err += errorLine(name, error);
    return 1;
  }

  out += fileSystem->describe() + "\n";
  int status = 0;
  // A damaged disk may have a directory entry that leads back to a directory
  // already listed; listing it again would never end.
  std::set<uint32_t> listed{fileSystem->rootDirectorySector()};
  std::deque<PendingDirectory> queue{{"", fileSystem->rootDirectorySector()}};
  while (!queue.empty()) {
    const PendingDirectory directory = queue.front();
    queue.pop_front();
    const auto entries = fileSystem->listDirectory(directory.path, error);
    if (!entries) {
      err += errorLine(name, error);
      return 1;
    }
    for (const DirectoryEntry& entry : *entries) {
      const std::string path = directory.path.empty() ? entry.name : directory.path + ">" + entry.name;
      if (!entry.isDirectory) {
        out += path + "\t" + std::to_string(entry.sectors) + "\t" +
               (entry.size ? std::to_string(*entry.size) : std::string("?")) + "\n";
        continue;
      }
      out += path + ">\n";
      if (listed.insert(entry.firstSector).second) {
        queue.push_back({path, entry.firstSector});
      } else {
        err += errorLine(name, path + " leads back to a directory already listed (a directory loop)");
        status = 1;
      }
    }
  }
  out += std::to_string(fileSystem->freeSectors()) + " free sector(s)\n";
  return status;
}

int listDisk(const std::filesystem::path& image) {
  std::string out;
  std::string err;
  const int status = listDisk(image, out, err);
  std::fwrite(out.data(), 1, out.size(), stdout);
  writeStderr(err);
  return status;
}

}  // namespace kvl::output
