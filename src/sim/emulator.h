#pragma once
// Starting the atari800 emulator (--run) on the executable just written, or
// on the disk image that boots it, as a process of its own that Korvale does
// not wait for.

#include <filesystem>
#include <optional>
#include <string>

#include "support/options.h"
#include "support/platform.h"

namespace kvl::sim {

// Finds the emulator (--emulator, else the ATARI800 variable when it is set
// and not empty, else atari800/atari800.exe, and off Windows also
// atari800/atari800, through the support-file search) and starts it: with an
// XL OS ROM beside it as an XL machine with that ROM and without BASIC, then
// booting `bootImage` when it is not empty, else running `executable`. False
// with "atari800 not found (--emulator EXE, or the ATARI800 variable)" or
// "cannot start " and the emulator's path in `error`. With -v, "started "
// and that path go to standard error.
bool startEmulator(const Options& options, const std::filesystem::path& executable,
                   const std::filesystem::path& bootImage, std::string& error);

// How startEmulator starts it: the emulator's absolute path, the arguments
// (that path first), the same as one command line with every path between
// double quotes, and the emulator's directory to run in. Nothing, with
// `error` set, when no emulator is found.
std::optional<platform::ProgramLaunch> emulatorLaunch(const Options& options,
                                                      const std::filesystem::path& executable,
                                                      const std::filesystem::path& bootImage,
                                                      std::string& error);

// The path between double quotes, nothing inside escaped (a Windows name
// holds no double quote): a path in the emulator's command line.
std::string quotePath(const std::filesystem::path& path);

// The path as the emulator gets it: absolute, and on Windows its 8.3 short
// form when it holds a letter outside ASCII, which an emulator that reads its
// arguments in the ANSI code page can open.
std::filesystem::path shortPathForEmulator(const std::filesystem::path& path);

}  // namespace kvl::sim

namespace kvl {
using sim::startEmulator;
}  // namespace kvl
