#pragma once
// The whole of a disk as --dir reads it, with the bytes of every file: what
// a store on the disk is checked against before the image file is replaced.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "disk/disk_image.h"

namespace kvl::output {

// A file a store wrote in the root directory, and its bytes.
struct StoredFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

// What reading a whole disk found.
struct DiskReading {
  struct File {
    std::string path;  // as --dir names it: "GAMES>SNAKE.BAS"
    bool readable = false;
    std::string why;         // why it cannot be read
    std::size_t offset = 0;  // where its bytes begin in `contents`
    std::size_t size = 0;
  };
  std::string description;        // DiskFileSystem::describe
  std::string fault;              // the first fault of the walk; empty when it found none
  std::vector<File> files;        // in the order --dir lists them
  std::vector<uint8_t> contents;  // the bytes of the readable files, one after another
};

// Walks the disk as --dir does (walkDisk) and reads every file it lists, by
// its entry.
DiskReading readWholeDisk(const DiskFileSystem& fileSystem);

// What the reading after a store finds wrong against the reading before
// it, as the rest of a sentence about the disk ("has lost GAMES>SNAKE.BAS");
// empty when the disk reads whole (its walk finds no fault and every file
// can be read, but for those that could not be read before either), every
// file listed before is listed again with the same bytes, and each stored
// file is in the root with the bytes stored. The stored files' names are
// not held to their bytes before.
std::string readBackFault(const DiskReading& before, const DiskReading& after,
                          const std::vector<StoredFile>& stored);

}  // namespace kvl::output
