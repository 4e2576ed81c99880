#pragma once
// An executable that carries a BASIC program (made by a BASIC-to-XEX tool):
// run in the simulator until it leaves RAM for the BASIC cartridge or the
// OS, and the program rebuilt from the interpreter's pointers in zero page as
// the interpreter's SAVE would write it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sim/cpu6502.h"

namespace kvl::sim {

// The instructions the whole search may take: every INIT routine and the
// start of the program together.
inline constexpr uint64_t kSavedProgramSearchBudget = 50'000'000;

// The SAVEd program the executable leaves in memory when it first runs code
// in $A000-$FFFF; none with "no BASIC program in it: ..." or the XEX reader's
// message in `error`. A ROM that cannot be loaded is left out.
std::optional<std::string> savedProgramInXex(const std::vector<uint8_t>& xex,
                                             const std::optional<std::filesystem::path>& rom,
                                             std::string& error);

// Binds romEntryTrap at every address of $A000-$FFFF but the return trap at
// $FFF0 and CIOV at $E456, replacing the machine's traps there; `entered`
// becomes true when one of them is reached.
void armRomTraps(Cpu6502& cpu, bool& entered);

// Notes that the program has entered the ROM area; false: the run stops.
bool romEntryTrap(bool& entered);

}  // namespace kvl::sim

namespace kvl {
using sim::savedProgramInXex;
}  // namespace kvl
