#pragma once
// --dir: what is on an ATR disk image, listed breadth-first from the root.

#include <filesystem>
#include <string>

namespace kvl::output {

// Lists the image: the description of its file system, every directory and
// file with its sector count and size, and the free sectors, into `out`;
// error lines ("Korvale: error KVL001: ...") into `err`. Each directory is
// listed once: an entry that leads back to a directory already listed is
// reported as an error. 0 when the whole disk was listed, else 1.
int listDisk(const std::filesystem::path& image, std::string& out, std::string& err);

// The same, written to standard output and standard error.
int listDisk(const std::filesystem::path& image);

}  // namespace kvl::output
