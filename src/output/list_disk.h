#pragma once
// --dir: what is on an ATR disk image, listed breadth-first from the root.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "disk/disk_image.h"

namespace kvl::output {

// What a walk over a whole disk meets, in the order --dir lists it.
class DiskVisitor {
 public:
  virtual ~DiskVisitor() = default;
  // Before the entries of every directory but the root: its path
  // ("GAMES>OLD").
  virtual void heading(const std::string& /*directory*/) {}
  // Each entry of the directory `directory` ("" for the root), which begins
  // at `first`, in the directory's order.
  virtual void entry(const std::string& directory, uint32_t first, const DirectoryEntry& entry) = 0;
  // A fault, as the text --dir's error line gives after the image's name.
  virtual void fault(const std::string& text) = 0;
};

// How a walk over a whole disk ended.
enum class DiskWalkEnd {
  Whole,      // every directory was listed, and nothing was faulty
  Faults,     // every directory that could be reached was listed, with faults
  Stopped,    // a directory could not be listed: the walk ended there
};

// Walks the disk as --dir lists it: the root's entries, then every other
// directory's breadth-first, each directory once. An entry that leads back
// to a directory already listed, one whose sectors cannot all be counted
// (a damaged directory is then not entered), a directory whose path is
// longer than any Atari DOS takes and one whose length is no whole number
// of entries are faults; a directory that cannot be listed is one too, and
// ends the walk. Paths are put together from their parents only when they
// are handed on, so a deep tree costs memory for its entries, not its
// paths.
DiskWalkEnd walkDisk(const DiskFileSystem& fileSystem, DirectoryWalk& walk, DiskVisitor& visitor);

// Where the lines of a listing go, one piece of text at a time.
using TextSink = std::function<void(std::string_view)>;

// Lists the image: the description of its file system, every directory and
// file with its sector count and size, and the free sectors, into `out`;
// error lines ("Korvale: error KVL001: ...") into `err`. The root's entries
// come first; every other directory follows, breadth-first, after an empty
// line and a heading of its path ("GAMES>OLD:"), its entries by their names;
// an empty line then stands before the free sectors. Each directory is
// listed once: an entry that leads back to a directory already listed is
// reported as an error, as is an entry whose sectors cannot all be counted
// (a damaged directory is then not entered), a directory whose path is
// longer than any Atari DOS takes, and one whose length is no whole number
// of entries (its whole entries are listed). The lines are handed on as they are made,
// and none is longer than such a path and a name, so a listing grows with
// the entries of the disk and the memory it needs does not grow with its
// length. 0 when the whole disk was listed, else 1.
int listDisk(const std::filesystem::path& image, const TextSink& out, const TextSink& err);

// The same, into two texts.
int listDisk(const std::filesystem::path& image, std::string& out, std::string& err);

// The same, written to standard output and standard error.
int listDisk(const std::filesystem::path& image);

}  // namespace kvl::output
