#pragma once
// The NMOS 6502 core of the built-in simulator. One call of step() runs one
// instruction over a 64 KB memory reached through a read and a write page
// table, so the machine around it can bank memory in and out without copying.
// Operating-system routines are replaced by traps: host functions bound to an
// address that run instead of the 6502 code there. Time is counted in
// instructions, not cycles; no interrupt ever occurs.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "asm/opcodes.h"

namespace kvl::sim {

class Cpu6502;

// A host function bound to an address. True: it stood in for a subroutine
// reached with JSR, and the processor returns to the caller; false: the run
// stops (with Cpu6502::message set by the trap, or a standard text).
using Trap = std::function<bool(Cpu6502&)>;

// The traps of one processor by address, with a bit per address so that the
// check made before every instruction costs no hash lookup when nothing is
// bound there.
class TrapTable {
 public:
  // Binds the trap, replacing one bound there; an empty function unbinds.
  // Safe to call from inside a running trap, even for that trap's own address.
  void set(uint16_t address, Trap trap);
  bool contains(uint16_t address) const { return (bits_[address >> 6] >> (address & 63)) & 1; }
  // The trap bound there, or null.
  const Trap* find(uint16_t address) const;
  size_t size() const { return map_.size(); }

 private:
  friend class Cpu6502;
  // Each trap lives on the heap, so it stays where it is while the table
  // changes; a running trap that is replaced is parked in retired_ until its
  // call returns.
  std::unordered_map<uint16_t, std::unique_ptr<Trap>> map_;
  std::array<uint64_t, 1024> bits_{};
  const Trap* running_ = nullptr;
  std::unique_ptr<Trap> retired_;
};

// The message of a stop at `at`, an entry of the OS, while the RAM under the
// ROM is switched in in its place.
std::string osRomSwitchedOffMessage(uint16_t at);

class Cpu6502 {
 public:
  using PortbHandler = std::function<void(uint8_t)>;
  using IoReadHandler = std::function<void(Cpu6502&, uint16_t)>;
  using TickHandler = std::function<bool(Cpu6502&)>;

  // What step() returns.
  enum StepResult : int {
    Continue = 0,
    Stopped = 1,  // a trap stopped, or the OS was called while its ROM is off
    Break = 2,    // BRK
    Illegal = 3,  // an opcode that does not execute
  };

  // Status register bits.
  static constexpr uint8_t flagC = 0x01;
  static constexpr uint8_t flagZ = 0x02;
  static constexpr uint8_t flagI = 0x04;
  static constexpr uint8_t flagD = 0x08;
  static constexpr uint8_t flagB = 0x10;
  static constexpr uint8_t flagU = 0x20;  // bit 5, no flag
  static constexpr uint8_t flagV = 0x40;
  static constexpr uint8_t flagN = 0x80;

  static constexpr uint16_t kPortb = 0xD301;
  static constexpr uint16_t kReturnTrapAddress = 0xFFF0;

  // The undocumented operations that execute.
  enum class UndocumentedOp : uint8_t { SLO, RLA, SRE, RRA, DCP, ISC, SAX, LAX, ANC, ALR, ARR, SBX, SBC, NOP };
  struct Undocumented {
    UndocumentedOp op;
    AddressMode mode;
  };

  Cpu6502();
  // The page tables point into the processor itself: it is never copied or moved.
  Cpu6502(const Cpu6502&) = delete;
  Cpu6502& operator=(const Cpu6502&) = delete;
  Cpu6502(Cpu6502&&) = delete;
  Cpu6502& operator=(Cpu6502&&) = delete;

  // Registers.
  uint8_t a = 0;
  uint8_t x = 0;
  uint8_t y = 0;
  uint8_t s = 0xFF;
  uint8_t p = 0x24;
  uint16_t pc = 0;

  // The machine's main memory.
  alignas(64) std::array<uint8_t, 65536> memory{};
  // One pointer per 256-byte page, into memory or into a buffer the machine
  // owns and keeps alive as long as the processor. Pages 0 and 1 are never
  // remapped: zero-page pointers and the stack are used in memory directly.
  std::array<uint8_t*, 256> readPages{};
  std::array<uint8_t*, 256> writePages{};

  // Called with every byte written to PORTB ($D301) through write().
  PortbHandler portbHandler;
  // Bind through setTrap (or traps.set).
  TrapTable traps;
  // Called before an instruction reads an address in $D000-$D7FF; it puts the
  // value the read shall see into memory (pages $D0-$D7 always read memory).
  IoReadHandler ioReadHandler;
  // Settings of the periodic tick; the run loop performs it, not step().
  TickHandler tickHandler;
  uint16_t tickClock = 0;      // zero-page address of a 3-byte counter, highest byte first
  uint64_t tickInterval = 0;   // instructions between ticks, 0 = no ticks
  uint64_t nextTick = 0;       // instruction count of the next tick
  // Instructions executed since construction; never reset.
  uint64_t instructions = 0;
  // 65536 counters of executed instructions by address, or null; not owned.
  std::vector<uint64_t>* profile = nullptr;
  // The text of the last stop.
  std::string message;

  void setTrap(uint16_t address, Trap trap) { traps.set(address, std::move(trap)); }
  void setPortbHandler(PortbHandler handler) { portbHandler = std::move(handler); }

  uint8_t read(uint16_t address) const { return readPages[address >> 8][address & 0xFF]; }
  void write(uint16_t address, uint8_t value) {
    writePages[address >> 8][address & 0xFF] = value;
    if (address == kPortb && portbHandler) [[unlikely]] portbHandler(value);
  }
  // The stack, at $0100 + S in memory.
  void push(uint8_t value) { memory[0x100 + s--] = value; }
  uint8_t pull() { return memory[0x100 + ++s]; }
  // Points every entry of both page tables at its own page of memory.
  void resetPages();

  // Runs one instruction (or the trap bound at PC); returns a StepResult.
  int step() {
    const uint16_t at = pc;
    if (traps.contains(at)) [[unlikely]] return runTrap(at);
    return handlers_[readPages[at >> 8][at & 0xFF]](*this);
  }

  // ADC and SBC of an operand byte, honouring decimal mode as the NMOS part does.
  void adc(uint8_t value);
  void sbc(uint8_t value);
  // ASL, LSR, ROL or ROR of a value: sets C, N and Z, returns the result.
  uint8_t shift(Mnemonic which, uint8_t value);
  // The operation and mode of an undocumented opcode that executes, or none.
  static std::optional<Undocumented> decodeUndocumented(uint8_t opcode);
  // Carries out an undocumented operation on the effective address (for
  // immediate operands the address of the operand byte).
  void executeUndocumented(UndocumentedOp op, uint16_t address);

  // Per opcode: mnemonic index * 256 + addressing mode, or -1; filled from the
  // assembler's opcode table once, on first use (thread-safe).
  static const std::array<int16_t, 256>& buildDecodeTable();
  static const std::array<int16_t, 256>& decodeTable() { return buildDecodeTable(); }

  // The trap bound at $FFF0 at construction: it returns false, ending a
  // routine run by the machine when it returns with RTS.
  static bool runEndTrap(Cpu6502& cpu);

  using Handler = int (*)(Cpu6502&);

 private:
  friend struct CpuExec;
  int runTrap(uint16_t at);
  void setNZ(uint8_t v) { p = static_cast<uint8_t>((p & ~(flagN | flagZ)) | (v & flagN) | (v == 0 ? flagZ : 0)); }
  void compare(uint8_t reg, uint8_t value);

  const Handler* handlers_;
};

}  // namespace kvl::sim
