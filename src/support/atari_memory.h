#pragma once
// How much of a program the Atari's memory can hold: the bounds by which the
// compiler refuses, as soon as it can tell, a program that could never be
// loaded, before it builds the rest of it.

#include <cstdint>
#include <string>

#include "support/text.h"

namespace kvl {

// The lowest --origin (below it lie the OS's and DOS's own pages) and the
// highest --ramtop (above it lie the cartridge area, the hardware registers
// and the OS ROM).
inline constexpr uint16_t kLowestOrigin = 0x0700;
inline constexpr uint16_t kHighestRamtop = 0xC000;

// The most bytes of main memory a program can have, whatever its options:
// its runtime, its code, its DATA, its tables and the files it carries all
// lie between the lowest origin and the highest top of memory.
inline constexpr uint32_t kMaxProgramBytes = kHighestRamtop - kLowestOrigin;

// "47360 bytes of memory a program can have ($0700-$BFFF)", for the messages
// that refuse what cannot fit.
inline std::string programMemoryText() {
  return std::to_string(kMaxProgramBytes) + " bytes of memory a program can have (" +
         formatAddress(kLowestOrigin) + "-" + formatAddress(kHighestRamtop - 1u) + ")";
}

}  // namespace kvl
