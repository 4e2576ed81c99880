#pragma once
// What main hands to the disk-image and emulator subsystems: listing a disk
// (--dir), storing an executable given as the input on the --atr image, and
// starting the emulator (--run). With both --atr and --run, the image the
// store returns is the one the emulator boots. The DOS boot disks a new
// image is made from and the emulator itself are found by the support-file
// search (support/support_files.h), which output and sim call themselves.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/diagnostics.h"
#include "support/options.h"

namespace kvl {

// --dir: lists the image and prints its own messages; 0 or 1.
int runListDisk(const Options& options);

// Stores the executable's bytes on Options::atr, reporting through
// `diagnostics`; returns the image to boot (for runEmulator), or an empty
// path.
std::filesystem::path runStoreOnAtr(const Options& options, const std::vector<uint8_t>& bytes,
                                    Diagnostics& diagnostics);

// Starts the emulator with the program (or the image to boot, when not
// empty) without waiting for it; false with a message in `error`.
bool runEmulator(const Options& options, const std::filesystem::path& program,
                 const std::filesystem::path& image, std::string& error);

}  // namespace kvl
