#pragma once
// Starting the atari800 emulator (--run) on the executable just written, or
// on the disk image that boots it, as a process of its own that Korvale does
// not wait for.

#include <filesystem>
#include <string>
#include <vector>

#include "support/options.h"

namespace kvl::sim {

// Finds the emulator (--emulator, else the ATARI800 variable when it is set
// and not empty, else atari800/atari800 or atari800/atari800.exe through the
// support-file search) and starts it: with an XL OS ROM beside it as an XL
// machine with that ROM and without BASIC, then booting `bootImage` when it
// is not empty, else running `executable`. False with "atari800 not found
// (--emulator EXE, or the ATARI800 variable)" or "cannot start " and the
// emulator's path in `error`. With -v, "started " and that path go to
// standard error.
bool startEmulator(const Options& options, const std::filesystem::path& executable,
                   const std::filesystem::path& bootImage, std::string& error);

// The arguments startEmulator passes, the emulator's absolute path first, or
// an empty list with `error` set when no emulator is found.
std::vector<std::string> emulatorArguments(const Options& options, const std::filesystem::path& executable,
                                           const std::filesystem::path& bootImage, std::string& error);

// The path between double quotes, nothing inside escaped: the form of a path
// in a command line shown to a person.
std::string quotePath(const std::filesystem::path& path);

// The path as the emulator gets it: absolute (there are no short names here).
std::filesystem::path shortPathForEmulator(const std::filesystem::path& path);

// Starts the program with the arguments (the first is its own name) in the
// working directory, without a shell, in a new session, with its standard
// streams on /dev/null and no other open files, and does not wait for it.
// False when it could not be started, a failed exec included.
bool launchProcess(const std::filesystem::path& application, const std::vector<std::string>& arguments,
                   const std::filesystem::path& workingDirectory);

}  // namespace kvl::sim

namespace kvl {
using sim::startEmulator;
}  // namespace kvl
