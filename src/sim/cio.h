#pragma once
// The simulator's Central I/O: the commands a program gives CIO through an
// IOCB, the status codes it gets back, and the rules for the host files that
// D: and H: read. The device code itself is made of AtariSim members
// (cioTrap, getByte, putByte and the vector traps, cio.cpp).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace kvl::sim {

namespace cio {

// ICCOM values.
inline constexpr uint8_t kOpen = 3;
inline constexpr uint8_t kGetRecord = 5;
inline constexpr uint8_t kGetCharacters = 7;
inline constexpr uint8_t kPutRecord = 9;
inline constexpr uint8_t kPutCharacters = 11;
inline constexpr uint8_t kClose = 12;
inline constexpr uint8_t kDrawTo = 17;
inline constexpr uint8_t kFill = 18;
inline constexpr uint8_t kPoint = 37;
inline constexpr uint8_t kNote = 38;

// Status codes (Atari error numbers).
inline constexpr uint8_t kDone = 1;
inline constexpr uint8_t kBreak = 128;           // the input held Ctrl-C
inline constexpr uint8_t kAlreadyOpen = 129;
inline constexpr uint8_t kNoDevice = 130;        // no such device, or an empty name
inline constexpr uint8_t kReadNotAllowed = 131;
inline constexpr uint8_t kNotOpen = 133;
inline constexpr uint8_t kWriteNotAllowed = 135;
inline constexpr uint8_t kEndOfFile = 136;
inline constexpr uint8_t kTruncatedRecord = 137;  // record longer than the buffer
inline constexpr uint8_t kCursorOutside = 141;    // or no S: screen
inline constexpr uint8_t kNotImplemented = 146;   // what the keyboard answers a PUT through CIO
inline constexpr uint8_t kScreenMemory = 147;     // the screen would land below APPMHI
inline constexpr uint8_t kDiskFull = 162;
inline constexpr uint8_t kDirectoryFull = 169;
inline constexpr uint8_t kFileNotFound = 170;

inline constexpr uint8_t kEol = 155;
inline constexpr uint8_t kLineFeed = 10;
inline constexpr uint8_t kCtrlC = 3;

// The longest device and file name OPEN takes from the buffer.
inline constexpr size_t kMaxNameLength = 64;

// What a simulated program may keep in memory, so that a program that writes
// without end cannot exhaust the host: one simulated file, all of them
// together, their number, and the text written to E: and P:.
inline constexpr size_t kMaxFileBytes = 16u * 1024u * 1024u;
inline constexpr size_t kMaxAllFileBytes = 64u * 1024u * 1024u;
inline constexpr size_t kMaxFiles = 1024;
inline constexpr size_t kMaxOutputBytes = 16u * 1024u * 1024u;

}  // namespace cio

// Whether a file name a program gave D: or H: may be looked up in the host
// directory at all: not empty, no path separator, no NUL, and not "." or "..".
// Only names of plain entries of that directory ever match.
bool isPlainHostName(std::string_view name);

// The regular file of the host directory (not of a subdirectory) whose name
// has the same length as `name` and equals it with ASCII letters compared
// without regard to case; of several such, the one whose name sorts first. A
// symbolic link counts only when it leads to a regular file inside the same
// directory. None for a name that is not plain, or when nothing matches.
std::optional<std::filesystem::path> findHostFile(const std::filesystem::path& directory,
                                                  std::string_view name);

}  // namespace kvl::sim
