// Finding the SAVEd program inside an executable.

#include "sim/saved_program_search.h"

#include <memory>

#include "asm/xex.h"
#include "sim/atari_sim.h"

namespace kvl::sim {

namespace {

constexpr uint16_t kRomAreaStart = 0xA000;
constexpr uint16_t kPointers = 0x80;  // LOMEM, VNTP, VNTD, VVTP, STMTAB, STMCUR, STARP
constexpr int kPointerCount = 7;
constexpr int kVntp = 1;
constexpr int kStarp = 6;

}  // namespace

// Returning false is what ends the run; `entered` tells this stop from any other.
bool romEntryTrap(bool& entered) {
  entered = true;
  return false;
}

// The traps hold a reference to `entered`, so it must outlive every run of this processor.
void armRomTraps(Cpu6502& cpu, bool& entered) {
  // The counter is wider than 16 bits because a uint16_t could never pass $FFFF and the loop would
  // not end.
  for (uint32_t address = kRomAreaStart; address <= 0xFFFF; ++address) {
    // With the return trap replaced, a program that simply returns would look like one that
    // entered BASIC.
    if (address == Cpu6502::kReturnTrapAddress || address == os::CIOV) continue;
    cpu.setTrap(static_cast<uint16_t>(address), [&entered](Cpu6502&) { return romEntryTrap(entered); });
  }
}

std::optional<std::string> savedProgramInXex(const std::vector<uint8_t>& xex,
                                             const std::optional<std::filesystem::path>& rom,
                                             std::string& error) {
  const std::optional<std::vector<Segment>> segments = parseXex(xex, error);
  if (!segments) return std::nullopt;

  const auto machine = std::make_unique<AtariSim>();
  if (rom) {
    std::string ignored;
    machine->loadOsRom(*rom, ignored);
  }
  // The traps are armed only after the INIT routines, so those may call the ROM freely. The result
  // of runXex is not used: `entered` alone decides.
  bool entered = false;
  // One budget for the whole load: an executable with hundreds of INIT
  // routines must not multiply it.
  machine->runXex(*segments, std::nullopt, kSavedProgramSearchBudget,
                  [&entered](Cpu6502& cpu) { armRomTraps(cpu, entered); },
                  AtariSim::LimitScope::WholeLoad);
  if (!entered) {
    error = "no BASIC program in it: it never leaves RAM for BASIC";
    return std::nullopt;
  }

  uint16_t pointers[kPointerCount];
  for (int i = 0; i < kPointerCount; ++i) {
    pointers[i] = machine->peekWord(kPointers + 2 * i);
    // Neighbouring pointers may be equal, as an empty table has no length, but none may go
    // backwards.
    if (i > 0 && pointers[i] < pointers[i - 1]) {
      error = "no BASIC program in it: $80-$8D do not describe one";
      return std::nullopt;
    }
  }
  if (pointers[kVntp] == pointers[kStarp]) {
    error = "no BASIC program in it: $80-$8D do not describe one";
    return std::nullopt;
  }

  // The header is the seven pointers as offsets from the first, low byte first: with $2000 and
  // $2100 in the first two, it begins 00 00 00 01.
  std::string saved;
  for (const uint16_t pointer : pointers) {
    const uint16_t offset = static_cast<uint16_t>(pointer - pointers[0]);
    saved.push_back(static_cast<char>(offset & 0xFF));
    saved.push_back(static_cast<char>(offset >> 8));
  }
  // After the 14 header bytes comes memory from VNTP up to, but not including, STARP.
  for (uint32_t address = pointers[kVntp]; address < pointers[kStarp]; ++address)
    saved.push_back(static_cast<char>(machine->peek(address)));
  return saved;
}

}  // namespace kvl::sim
