// Reading a whole disk as --dir does, and what a store changed on it.

#include "output/disk_reading.h"

#include <algorithm>
#include <map>
#include <memory>
#include <span>

#include "output/list_disk.h"
#include "support/text.h"

namespace kvl::output {

namespace {

using File = DiskReading::File;

// Reads each file of the walk by its entry, its bytes into the reading's
// one buffer.
class FileReader final : public DiskVisitor {
 public:
  FileReader(DirectoryWalk& walk, DiskReading& reading) : walk_(walk), reading_(reading) {}

  void entry(const std::string& directory, uint32_t first, const DirectoryEntry& entry) override {
    if (entry.isDirectory) return;
    File file;
    file.path = directory.empty() ? entry.name : directory + ">" + entry.name;
    if (const auto bytes = walk_.read(first, entry, file.why)) {
      file.readable = true;
      file.offset = reading_.contents.size();
      file.size = bytes->size();
      reading_.contents.insert(reading_.contents.end(), bytes->begin(), bytes->end());
    }
    reading_.files.push_back(std::move(file));
  }
  void fault(const std::string& text) override {
    if (reading_.fault.empty()) reading_.fault = text;
  }

 private:
  DirectoryWalk& walk_;
  DiskReading& reading_;
};

// The files of a reading by their paths, those of one path (a directory
// may hold a name twice) in the order listed.
using FilesByPath = std::map<std::string, std::vector<const File*>>;

FilesByPath byPath(const DiskReading& reading) {
  FilesByPath files;
  for (const File& file : reading.files) files[file.path].push_back(&file);
  return files;
}

std::span<const uint8_t> bytesOf(const DiskReading& reading, const File& file) {
  return std::span<const uint8_t>(reading.contents).subspan(file.offset, file.size);
}

// Whether the path is that of a stored file: a name of the root, in any case
// of letters (the file systems store names in upper case).
bool isStored(const std::string& path, const std::vector<StoredFile>& stored) {
  for (const StoredFile& file : stored)
    if (toUpper(path) == toUpper(file.name)) return true;
  return false;
}

// What is wrong with the stored files in the reading after the store.
std::string storedFault(const DiskReading& after, const std::vector<StoredFile>& stored) {
  for (const StoredFile& file : stored) {
    const auto found = std::find_if(
        after.files.begin(), after.files.end(),
        [&](const File& listed) { return toUpper(listed.path) == toUpper(file.name); });
    if (found == after.files.end()) return "does not hold " + file.name;
    if (!found->readable) return "cannot read " + found->path + ": " + found->why;
    if (!std::ranges::equal(bytesOf(after, *found), file.bytes))
      return "does not hold " + file.name + " as it was stored";
  }
  return {};
}

}  // namespace

DiskReading readWholeDisk(const DiskFileSystem& fileSystem) {
  DiskReading reading;
  reading.description = fileSystem.describe();
  const std::unique_ptr<DirectoryWalk> walk = fileSystem.walkDirectories();
  FileReader reader(*walk, reading);
  walkDisk(fileSystem, *walk, reader);
  return reading;
}

std::string readBackFault(const DiskReading& before, const DiskReading& after,
                          const std::vector<StoredFile>& stored) {
  if (after.description != before.description)
    return "opens as " + after.description + ", not as " + before.description;
  if (!after.fault.empty()) return "is damaged: " + after.fault;
  if (std::string fault = storedFault(after, stored); !fault.empty()) return fault;
  const FilesByPath was = byPath(before);
  const FilesByPath now = byPath(after);
  for (const auto& [path, files] : was) {
    if (isStored(path, stored)) continue;
    const auto there = now.find(path);
    if (there == now.end() || there->second.size() < files.size()) return "has lost " + path;
    for (std::size_t k = 0; k < files.size(); ++k) {
      const File& again = *there->second[k];
      if (!files[k]->readable) continue;
      if (!again.readable) return "cannot read " + path + ": " + again.why;
      if (!std::ranges::equal(bytesOf(before, *files[k]), bytesOf(after, again)))
        return "reads " + path + " differently";
    }
  }
  // A file that could not be read before need not be read now; any other
  // must.
  for (const auto& [path, files] : now) {
    const auto earlier = was.find(path);
    for (std::size_t k = 0; k < files.size(); ++k) {
      const bool unreadableBefore =
          earlier != was.end() && k < earlier->second.size() && !earlier->second[k]->readable;
      if (!files[k]->readable && !unreadableBefore && !isStored(path, stored))
        return "cannot read " + path + ": " + files[k]->why;
    }
  }
  return {};
}

}  // namespace kvl::output
