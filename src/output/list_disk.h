#pragma once
// --dir: what is on an ATR disk image, listed breadth-first from the root.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace kvl::output {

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
