/*
 * Runs 6502 code through a table with one handler for each of the 256 opcodes; apart from the
 * shared one for illegal opcodes, a handler is a template instance for one operation in one
 * addressing mode. The tables are built once, from opcodeTable for the documented instructions and
 * undocTable for the undocumented ones, and every processor points to them. A handler counts the
 * instruction, forms the effective address, reports reads in $D000-$D7FF to the I/O read handler,
 * then executes. Traps are host functions tied to addresses: runTrap calls one, then goes back to
 * the 6502 caller as RTS would.
 */
#include "sim/cpu6502.h"

#include <cstdio>
#include <utility>

#include "support/text.h"

namespace kvl::sim {

using AM = AddressMode;
using M = Mnemonic;
using U = Cpu6502::UndocumentedOp;

// ---------------------------------------------------------------------------
// Traps

void TrapTable::set(uint16_t address, Trap trap) {
  auto it = map_.find(address);
  // A trap may replace or remove itself while it runs. Its function object is moved to retired_
  // first, because erasing or overwriting the entry would destroy the code's captured state in
  // mid-call; runTrap frees it later.
  if (it != map_.end() && it->second.get() == running_) retired_ = std::move(it->second);
  if (!trap) {
    if (it != map_.end()) map_.erase(it);
    // bits_ holds one bit per address and must stay in step with map_. For $E456 the word is $E456
    // >> 6 = 913 and the bit is $E456 & 63 = 22.
    bits_[address >> 6] &= ~(uint64_t{1} << (address & 63));
    return;
  }
  map_[address] = std::make_unique<Trap>(std::move(trap));
  bits_[address >> 6] |= uint64_t{1} << (address & 63);
}

// Null when no trap is set at the address. The pointer is owned by the table, so it must not be
// kept across a set() for the same address.
const Trap* TrapTable::find(uint16_t address) const {
  auto it = map_.find(address);
  return it == map_.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------------------
// The undocumented opcodes that execute

namespace {

// One undocumented opcode. An entry left at its defaults has valid false, which tells an opcode
// not listed here from a real NOP.
struct UndocEntry {
  bool valid = false;
  U op = U::NOP;
  AM mode = AM::Implied;
};

constexpr std::array<UndocEntry, 256> makeUndocTable() {
  std::array<UndocEntry, 256> t{};
  // The read-modify-write groups: (zp,X), zp, abs, (zp),Y, zp,X, abs,Y, abs,X
  // at the opcodes base+$03, $07, $0F, $13, $17, $1B, $1F.
  constexpr int groupOffsets[7] = {0x03, 0x07, 0x0F, 0x13, 0x17, 0x1B, 0x1F};
  constexpr AM groupModes[7] = {AM::IndirectX, AM::ZeroPage,  AM::Absolute, AM::IndirectY,
                                AM::ZeroPageX, AM::AbsoluteY, AM::AbsoluteX};
  constexpr std::pair<int, U> groups[6] = {{0x00, U::SLO}, {0x20, U::RLA}, {0x40, U::SRE},
                                           {0x60, U::RRA}, {0xC0, U::DCP}, {0xE0, U::ISC}};
  // Each group fills seven opcodes from its base: $C0 + $13 = $D3 becomes DCP (zp),Y.
  for (auto [base, op] : groups)
    for (int i = 0; i < 7; ++i) t[base + groupOffsets[i]] = {true, op, groupModes[i]};
  auto put = [&t](int opcode, U op, AM mode) { t[opcode] = {true, op, mode}; };
  put(0x83, U::SAX, AM::IndirectX);
  put(0x87, U::SAX, AM::ZeroPage);
  put(0x8F, U::SAX, AM::Absolute);
  put(0x97, U::SAX, AM::ZeroPageY);
  put(0xA3, U::LAX, AM::IndirectX);
  put(0xA7, U::LAX, AM::ZeroPage);
  put(0xAF, U::LAX, AM::Absolute);
  put(0xB3, U::LAX, AM::IndirectY);
  put(0xB7, U::LAX, AM::ZeroPageY);
  put(0xBF, U::LAX, AM::AbsoluteY);
  put(0x0B, U::ANC, AM::Immediate);
  put(0x2B, U::ANC, AM::Immediate);
  put(0x4B, U::ALR, AM::Immediate);
  put(0x6B, U::ARR, AM::Immediate);
  put(0xCB, U::SBX, AM::Immediate);
  put(0xEB, U::SBC, AM::Immediate);
  // The undocumented NOPs still differ by mode, since the mode decides how many operand bytes are
  // skipped and which address is read.
  for (int o : {0x1A, 0x3A, 0x5A, 0x7A, 0xDA, 0xFA}) put(o, U::NOP, AM::Implied);
  for (int o : {0x80, 0x82, 0x89, 0xC2, 0xE2}) put(o, U::NOP, AM::Immediate);
  for (int o : {0x04, 0x44, 0x64}) put(o, U::NOP, AM::ZeroPage);
  for (int o : {0x14, 0x34, 0x54, 0x74, 0xD4, 0xF4}) put(o, U::NOP, AM::ZeroPageX);
  put(0x0C, U::NOP, AM::Absolute);
  for (int o : {0x1C, 0x3C, 0x5C, 0x7C, 0xDC, 0xFC}) put(o, U::NOP, AM::AbsoluteX);
  return t;
}

// Must be a compile-time constant: undocUsed searches it inside if constexpr to decide which
// handlers are instantiated.
constexpr std::array<UndocEntry, 256> undocTable = makeUndocTable();

constexpr bool undocUsed(U op, AM mode) {
  for (const auto& e : undocTable)
    if (e.valid && e.op == op && e.mode == mode) return true;
  return false;
}

// The number of UndocumentedOp values, which index the rows of the undocumented matrix. A new
// operation needs this raised, or makeTables would index past the last row.
constexpr int kUndocOps = 14;

}  // namespace

// Empty both for documented opcodes and for those that do not execute at all, so an empty result
// alone does not mean an illegal opcode.
std::optional<Cpu6502::Undocumented> Cpu6502::decodeUndocumented(uint8_t opcode) {
  const UndocEntry& e = undocTable[opcode];
  if (!e.valid) return std::nullopt;
  return Undocumented{e.op, e.mode};
}

// ---------------------------------------------------------------------------
// Execution

struct CpuExec {
  // Reads through readPages, so code runs from whatever is mapped at that page. The 16-bit PC
  // wraps from $FFFF to $0000.
  static uint8_t fetch(Cpu6502& c) {
    const uint16_t at = c.pc++;
    return c.readPages[at >> 8][at & 0xFF];
  }
  static uint16_t fetchWord(Cpu6502& c) {
    // The low byte is fetched in a statement of its own, because C++ does not fix which operand of
    // | is evaluated first and each fetch moves PC.
    const uint8_t lo = fetch(c);
    return static_cast<uint16_t>(lo | (fetch(c) << 8));
  }

  // Counts the instruction at PC and moves past its opcode.
  static uint16_t begin(Cpu6502& c) {
    const uint16_t at = c.pc;
    c.pc = static_cast<uint16_t>(at + 1);
    ++c.instructions;
    if (c.profile) [[unlikely]] {
      // The profile may be shorter than the address space; instructions beyond its end are not
      // counted in it.
      if (at < c.profile->size()) ++(*c.profile)[at];
    }
    return at;
  }

  // Fetches the operand and forms the effective address.
  template <AM mode>
  static uint16_t address(Cpu6502& c) {
    if constexpr (mode == AM::Immediate) {
      // The effective address is that of the operand byte itself, so execute reads an immediate
      // value the same way as one in memory.
      return c.pc++;
    } else if constexpr (mode == AM::ZeroPage) {
      return fetch(c);
    } else if constexpr (mode == AM::ZeroPageX) {
      // The sum is cut to 8 bits, so indexing stays in page zero: $F0 + X = $20 gives $10, not
      // $0110.
      return static_cast<uint8_t>(fetch(c) + c.x);
    } else if constexpr (mode == AM::ZeroPageY) {
      return static_cast<uint8_t>(fetch(c) + c.y);
    } else if constexpr (mode == AM::Absolute) {
      return fetchWord(c);
    } else if constexpr (mode == AM::AbsoluteX) {
      return static_cast<uint16_t>(fetchWord(c) + c.x);
    } else if constexpr (mode == AM::AbsoluteY) {
      return static_cast<uint16_t>(fetchWord(c) + c.y);
    } else if constexpr (mode == AM::Indirect) {
      // The high byte comes from the same page, as on the NMOS part.
      const uint16_t ptr = fetchWord(c);
      // JMP ($06FF) takes its low byte from $06FF and its high byte from $0600.
      const uint8_t lo = c.read(ptr);
      const uint8_t hi = c.read(static_cast<uint16_t>((ptr & 0xFF00) | ((ptr + 1) & 0xFF)));
      return static_cast<uint16_t>(lo | (hi << 8));
    } else if constexpr (mode == AM::IndirectX) {
      // Both the indexed pointer address and its second byte wrap within page zero: operand $F0
      // with X = $0F takes the low byte from $FF and the high byte from $00.
      const uint8_t z = static_cast<uint8_t>(fetch(c) + c.x);
      return static_cast<uint16_t>(c.memory[z] | (c.memory[static_cast<uint8_t>(z + 1)] << 8));
    } else if constexpr (mode == AM::IndirectY) {
      const uint8_t z = fetch(c);
      const uint16_t base = static_cast<uint16_t>(c.memory[z] | (c.memory[static_cast<uint8_t>(z + 1)] << 8));
      return static_cast<uint16_t>(base + c.y);
    } else if constexpr (mode == AM::Relative) {
      const int8_t offset = static_cast<int8_t>(fetch(c));
      // The offset counts from the instruction after the branch, and fetch has already moved PC
      // there. A branch at $0600 with offset $FE gives $0602 - 2 = $0600.
      return static_cast<uint16_t>(c.pc + offset);
    } else {
      return 0;
    }
  }

  // Called before execute, so that what the handler changes in the machine is in place when the
  // instruction reads. The mode test compares enum values and so depends on the order of
  // AddressMode. Immediate operands and instruction fetches are not reported.
  template <AM mode>
  static void ioRead(Cpu6502& c, uint16_t ea) {
    if constexpr (mode >= AM::ZeroPage && mode <= AM::IndirectY) {
      if ((ea & 0xF800) == 0xD000 && c.ioReadHandler) [[unlikely]] c.ioReadHandler(c, ea);
    }
  }

  // Stores and jumps form an address without reading the data there, so a read must not be
  // reported for them.
  template <M op>
  static constexpr bool skipsIoRead() {
    return op == M::JMP || op == M::JSR || op == M::STA || op == M::STX || op == M::STY;
  }

  template <M op>
  static bool branchTaken(const Cpu6502& c) {
    if constexpr (op == M::BCC) return !(c.p & Cpu6502::flagC);
    if constexpr (op == M::BCS) return c.p & Cpu6502::flagC;
    if constexpr (op == M::BNE) return !(c.p & Cpu6502::flagZ);
    if constexpr (op == M::BEQ) return c.p & Cpu6502::flagZ;
    if constexpr (op == M::BPL) return !(c.p & Cpu6502::flagN);
    if constexpr (op == M::BMI) return c.p & Cpu6502::flagN;
    if constexpr (op == M::BVC) return !(c.p & Cpu6502::flagV);
    if constexpr (op == M::BVS) return c.p & Cpu6502::flagV;
    return false;
  }

  template <M op, AM mode>
  static int run(Cpu6502& c) {
    const uint16_t at = begin(c);
    if constexpr (op == M::BRK) {
      // PC goes back to the BRK itself, so a caller sees where the program stopped. The
      // instruction has been counted by then, unlike an illegal opcode.
      c.pc = at;
      c.message = "BRK at " + formatAddress(at);
      return Cpu6502::Break;
    } else {
      const uint16_t ea = address<mode>(c);
      if constexpr (!skipsIoRead<op>()) ioRead<mode>(c, ea);
      execute<op, mode>(c, ea);
      return Cpu6502::Continue;
    }
  }

  // Read-modify-write of memory or (accumulator mode) A.
  template <AM mode, typename F>
  static void modify(Cpu6502& c, uint16_t ea, F f) {
    // The accumulator form has no address, and ea is 0 there; using it would change location
    // $0000.
    if constexpr (mode == AM::Accumulator) {
      c.a = f(c.a);
    } else {
      const uint8_t v = c.read(ea);
      c.write(ea, f(v));
    }
  }

  template <M op, AM mode>
  static void execute(Cpu6502& c, uint16_t ea) {
    (void)ea;
    if constexpr (op == M::LDA) {
      c.a = c.read(ea);
      c.setNZ(c.a);
    } else if constexpr (op == M::LDX) {
      c.x = c.read(ea);
      c.setNZ(c.x);
    } else if constexpr (op == M::LDY) {
      c.y = c.read(ea);
      c.setNZ(c.y);
    } else if constexpr (op == M::STA) {
      c.write(ea, c.a);
    } else if constexpr (op == M::STX) {
      c.write(ea, c.x);
    } else if constexpr (op == M::STY) {
      c.write(ea, c.y);
    } else if constexpr (op == M::ADC) {
      c.adc(c.read(ea));
    } else if constexpr (op == M::SBC) {
      c.sbc(c.read(ea));
    } else if constexpr (op == M::AND) {
      c.a &= c.read(ea);
      c.setNZ(c.a);
    } else if constexpr (op == M::ORA) {
      c.a |= c.read(ea);
      c.setNZ(c.a);
    } else if constexpr (op == M::EOR) {
      c.a ^= c.read(ea);
      c.setNZ(c.a);
    } else if constexpr (op == M::CMP) {
      c.compare(c.a, c.read(ea));
    } else if constexpr (op == M::CPX) {
      c.compare(c.x, c.read(ea));
    } else if constexpr (op == M::CPY) {
      c.compare(c.y, c.read(ea));
    } else if constexpr (op == M::BIT) {
      const uint8_t v = c.read(ea);
      // N and V are copied from bits 7 and 6 of the operand, where the two flags also sit in P;
      // only Z depends on A. With A = $01 and operand $C0, all three are set.
      c.p = static_cast<uint8_t>((c.p & ~(Cpu6502::flagN | Cpu6502::flagV | Cpu6502::flagZ)) |
                                 (v & (Cpu6502::flagN | Cpu6502::flagV)) | ((c.a & v) ? 0 : Cpu6502::flagZ));
    } else if constexpr (op == M::ASL || op == M::LSR || op == M::ROL || op == M::ROR) {
      modify<mode>(c, ea, [&c](uint8_t v) { return c.shift(op, v); });
    } else if constexpr (op == M::INC) {
      modify<mode>(c, ea, [&c](uint8_t v) {
        v = static_cast<uint8_t>(v + 1);
        c.setNZ(v);
        return v;
      });
    } else if constexpr (op == M::DEC) {
      modify<mode>(c, ea, [&c](uint8_t v) {
        v = static_cast<uint8_t>(v - 1);
        c.setNZ(v);
        return v;
      });
    } else if constexpr (op == M::INX) {
      c.setNZ(++c.x);
    } else if constexpr (op == M::INY) {
      c.setNZ(++c.y);
    } else if constexpr (op == M::DEX) {
      c.setNZ(--c.x);
    } else if constexpr (op == M::DEY) {
      c.setNZ(--c.y);
    } else if constexpr (op == M::TAX) {
      c.setNZ(c.x = c.a);
    } else if constexpr (op == M::TAY) {
      c.setNZ(c.y = c.a);
    } else if constexpr (op == M::TXA) {
      c.setNZ(c.a = c.x);
    } else if constexpr (op == M::TYA) {
      c.setNZ(c.a = c.y);
    } else if constexpr (op == M::TSX) {
      c.setNZ(c.x = c.s);
    } else if constexpr (op == M::TXS) {
      // Unlike the other register transfers, TXS leaves the flags alone.
      c.s = c.x;
    } else if constexpr (op == M::BCC || op == M::BCS || op == M::BEQ || op == M::BNE || op == M::BMI ||
                         op == M::BPL || op == M::BVC || op == M::BVS) {
      if (branchTaken<op>(c)) c.pc = ea;
    } else if constexpr (op == M::JMP) {
      c.pc = ea;
    } else if constexpr (op == M::JSR) {
      // The pushed address is that of the last byte of the JSR, and RTS adds the missing one. JSR
      // at $0600 leaves PC at $0603 and pushes $06, then $02; RTS pulls $0602 and continues at
      // $0603.
      const uint16_t ret = static_cast<uint16_t>(c.pc - 1);
      c.push(static_cast<uint8_t>(ret >> 8));
      c.push(static_cast<uint8_t>(ret));
      c.pc = ea;
    } else if constexpr (op == M::RTS) {
      const uint8_t lo = c.pull();
      const uint8_t hi = c.pull();
      c.pc = static_cast<uint16_t>((lo | (hi << 8)) + 1);
    } else if constexpr (op == M::RTI) {
      // B exists only in the pushed copy of P: PHP sets it on the stack, and pulling P clears it
      // again and keeps the unused bit set. RTI then takes the address as it stands, without the
      // one that RTS adds.
      c.p = static_cast<uint8_t>((c.pull() & ~Cpu6502::flagB) | Cpu6502::flagU);
      const uint8_t lo = c.pull();
      const uint8_t hi = c.pull();
      c.pc = static_cast<uint16_t>(lo | (hi << 8));
    } else if constexpr (op == M::PHA) {
      c.push(c.a);
    } else if constexpr (op == M::PHP) {
      c.push(c.p | Cpu6502::flagB | Cpu6502::flagU);
    } else if constexpr (op == M::PLA) {
      c.a = c.pull();
      c.setNZ(c.a);
    } else if constexpr (op == M::PLP) {
      c.p = static_cast<uint8_t>((c.pull() & ~Cpu6502::flagB) | Cpu6502::flagU);
    } else if constexpr (op == M::CLC) {
      c.p &= static_cast<uint8_t>(~Cpu6502::flagC);
    } else if constexpr (op == M::SEC) {
      c.p |= Cpu6502::flagC;
    } else if constexpr (op == M::CLI) {
      c.p &= static_cast<uint8_t>(~Cpu6502::flagI);
    } else if constexpr (op == M::SEI) {
      c.p |= Cpu6502::flagI;
    } else if constexpr (op == M::CLD) {
      c.p &= static_cast<uint8_t>(~Cpu6502::flagD);
    } else if constexpr (op == M::SED) {
      c.p |= Cpu6502::flagD;
    } else if constexpr (op == M::CLV) {
      c.p &= static_cast<uint8_t>(~Cpu6502::flagV);
    } else if constexpr (op == M::NOP) {
    } else {
      // Depends on the template parameter, so it fails only when a mnemonic without a branch above
      // is instantiated. BRK never gets here, as run handles it.
      static_assert(op == M::BRK, "every mnemonic is handled");
    }
  }

  template <U op, AM mode>
  static int runUndocumented(Cpu6502& c) {
    begin(c);
    const uint16_t ea = address<mode>(c);
    ioRead<mode>(c, ea);
    // A NOP with an operand reads its address and drops the value. Only the implied form touches
    // no memory.
    if constexpr (op == U::NOP && mode != AM::Implied) {
      (void)c.read(ea);
    } else if constexpr (op != U::NOP) {
      c.executeUndocumented(op, ea);
    }
    return Cpu6502::Continue;
  }

  // Leaves PC on the opcode and does not count it.
  static int illegal(Cpu6502& c) {
    const uint16_t at = c.pc;
    c.message = "illegal opcode " + formatHex(c.read(at), 2) + " at " + formatAddress(at);
    return Cpu6502::Illegal;
  }
};

// ---------------------------------------------------------------------------
// Building the tables

namespace {

using Handler = Cpu6502::Handler;

// opcodeTable holds a negative number where a mnemonic lacks a mode. The if constexpr keeps run
// from being instantiated for such pairs, and their cell stays null.
template <size_t m, size_t d>
constexpr Handler pickDocumented() {
  if constexpr (opcodeTable[m][d] >= 0) {
    return &CpuExec::run<static_cast<M>(m), static_cast<AM>(d)>;
  } else {
    return nullptr;
  }
}

template <size_t m, size_t... d>
constexpr std::array<Handler, kAddressModeCount> documentedRow(std::index_sequence<d...>) {
  return {pickDocumented<m, d>()...};
}

template <size_t... m>
constexpr std::array<std::array<Handler, kAddressModeCount>, kMnemonicCount> documentedMatrix(
    std::index_sequence<m...>) {
  return {documentedRow<m>(std::make_index_sequence<kAddressModeCount>{})...};
}

template <size_t o, size_t d>
constexpr Handler pickUndocumented() {
  if constexpr (undocUsed(static_cast<U>(o), static_cast<AM>(d))) {
    return &CpuExec::runUndocumented<static_cast<U>(o), static_cast<AM>(d)>;
  } else {
    return nullptr;
  }
}

template <size_t o, size_t... d>
constexpr std::array<Handler, kAddressModeCount> undocumentedRow(std::index_sequence<d...>) {
  return {pickUndocumented<o, d>()...};
}

template <size_t... o>
constexpr std::array<std::array<Handler, kAddressModeCount>, kUndocOps> undocumentedMatrix(
    std::index_sequence<o...>) {
  return {undocumentedRow<o>(std::make_index_sequence<kAddressModeCount>{})...};
}

struct DecodeTables {
  std::array<int16_t, 256> decode{};
  std::array<Handler, 256> handlers{};
};

// Documented opcodes are entered first and win; the second pass fills the rest, so no handler is
// null at the end.
DecodeTables makeTables() {
  static constexpr auto documented = documentedMatrix(std::make_index_sequence<kMnemonicCount>{});
  static constexpr auto undocumented = undocumentedMatrix(std::make_index_sequence<kUndocOps>{});
  DecodeTables t;
  t.decode.fill(-1);
  for (int m = 0; m < kMnemonicCount; ++m) {
    for (int d = 0; d < kAddressModeCount; ++d) {
      const int32_t opcode = opcodeTable[m][d];
      if (opcode < 0 || opcode > 255) continue;
      // Mnemonic and mode are packed in one number: mnemonic 2 with mode 3 is 515, from which 515
      // / 256 and 515 % 256 give them back. Undocumented opcodes keep -1 here although they have
      // handlers.
      t.decode[opcode] = static_cast<int16_t>(m * 256 + d);
      t.handlers[opcode] = documented[m][d];
    }
  }
  for (int opcode = 0; opcode < 256; ++opcode) {
    if (t.decode[opcode] >= 0) continue;
    const UndocEntry& e = undocTable[opcode];
    t.handlers[opcode] = e.valid ? undocumented[static_cast<int>(e.op)][static_cast<int>(e.mode)]
                                 : &CpuExec::illegal;
  }
  return t;
}

const DecodeTables& tables() {
  static const DecodeTables t = makeTables();  // built once, thread-safe
  return t;
}

}  // namespace

const std::array<int16_t, 256>& Cpu6502::buildDecodeTable() { return tables().decode; }

// ---------------------------------------------------------------------------
// The processor

Cpu6502::Cpu6502() : handlers_(tables().handlers.data()) {
  resetPages();
  message.reserve(128);
  setTrap(kReturnTrapAddress, &Cpu6502::runEndTrap);
}

// Maps every page to its own 256 bytes of memory for reading and writing, which undoes any other
// mapping. Page $D3 points to memory + $D300.
void Cpu6502::resetPages() {
  for (int page = 0; page < 256; ++page) {
    readPages[page] = memory.data() + page * 256;
    writePages[page] = memory.data() + page * 256;
  }
}

// Returning false makes runTrap stop without touching the stack or PC.
bool Cpu6502::runEndTrap(Cpu6502&) { return false; }

std::string osRomSwitchedOffMessage(uint16_t at) {
  return "the OS is called at " + formatAddress(at) + " while its ROM is switched off";
}

// Must be called only for an address that has a trap, since the result of find is used unchecked.
int Cpu6502::runTrap(uint16_t at) {
  // The trap stands for ROM code at this address. If the page now reads from elsewhere than its
  // own part of memory, that code is not visible to the program, so the run stops with a message.
  if (readPages[at >> 8] != memory.data() + (at & 0xFF00)) {
    message = osRomSwitchedOffMessage(at);
    return Stopped;
  }
  const Trap* trap = traps.find(at);
  // A trap may itself lead to another trap, so the outer one is remembered and restored. Retired
  // functions are freed only once the outermost trap has returned.
  const Trap* outer = traps.running_;
  traps.running_ = trap;
  const bool goOn = (*trap)(*this);
  traps.running_ = outer;
  if (!outer && traps.retired_) traps.retired_.reset();
  if (goOn) {
    // Does what RTS does, with the address on top of the stack. A trap can therefore choose where
    // to go on by pushing an address less one, as enterHandler does to enter a handler routine.
    const uint8_t lo = pull();
    const uint8_t hi = pull();
    pc = static_cast<uint16_t>((lo | (hi << 8)) + 1);
    return Continue;
  }
  if (message.empty()) message = "stopped by trap at " + formatAddress(at);
  return Stopped;
}

// Carry means no borrow, that is reg >= value unsigned. For $10 against $20 the difference is $F0:
// N set, Z and C clear. V is not changed, unlike in sbc.
void Cpu6502::compare(uint8_t reg, uint8_t value) {
  const uint8_t diff = static_cast<uint8_t>(reg - value);
  p = static_cast<uint8_t>((p & ~(flagN | flagZ | flagC)) | (diff & flagN) | (reg == value ? flagZ : 0) |
                           (reg >= value ? flagC : 0));
}

void Cpu6502::adc(uint8_t value) {
  const unsigned carry = p & flagC;
  const unsigned binary = a + value + carry;
  if (!(p & flagD)) {
    const uint8_t result = static_cast<uint8_t>(binary);
    // V is set when both operands have the same sign and the result has the other: $50 + $50 = $A0
    // sets N and V, but not C.
    p = static_cast<uint8_t>((p & ~(flagN | flagZ | flagC | flagV)) | (result & flagN) | (result ? 0 : flagZ) |
                             (binary > 0xFF ? flagC : 0) | ((~(a ^ value) & (a ^ result) & 0x80) ? flagV : 0));
    a = result;
    return;
  }
  // NMOS decimal mode: the digits are added and adjusted one by one; Z comes
  // from the binary sum, N and V from the high digit sum before adjusting.
  unsigned lo = (a & 0x0F) + (value & 0x0F) + carry;
  unsigned hi = (a >> 4) + (value >> 4);
  // $99 + $01: the low digits give 10, which becomes 0 with one carried; the high digit becomes
  // 10, then 16, so A is $00 with C set. Z stays clear, because the binary sum is $9A.
  if (lo >= 10) {
    lo = (lo + 6) & 0x0F;
    ++hi;
  }
  const unsigned unadjusted = (hi << 4) & 0xFF;
  uint8_t flags = static_cast<uint8_t>(p & ~(flagN | flagZ | flagC | flagV));
  if (unadjusted & 0x80) flags |= flagN;
  if ((binary & 0xFF) == 0) flags |= flagZ;
  if (~(a ^ value) & (a ^ unadjusted) & 0x80) flags |= flagV;
  if (hi > 9) hi += 6;
  if (hi > 15) flags |= flagC;
  p = flags;
  a = static_cast<uint8_t>((hi << 4) | lo);
}

void Cpu6502::sbc(uint8_t value) {
  // A clear carry means that a borrow is pending, so a program sets C before the first byte of a
  // subtraction.
  const int borrow = (p & flagC) ? 0 : 1;
  const int binary = a - value - borrow;
  const uint8_t result = static_cast<uint8_t>(binary);
  uint8_t flags = static_cast<uint8_t>(p & ~(flagN | flagZ | flagC | flagV));
  flags |= result & flagN;
  if (result == 0) flags |= flagZ;
  if (binary >= 0) flags |= flagC;
  if ((a ^ value) & (a ^ result) & 0x80) flags |= flagV;
  if (!(p & flagD)) {
    a = result;
    p = flags;
    return;
  }
  // NMOS decimal mode: each digit difference with the borrow, 6 taken from a
  // negative digit; every flag comes from the binary difference.
  int lo = (a & 0x0F) - (value & 0x0F) - borrow;
  int hi = (a >> 4) - (value >> 4);
  // $42 - $13 with C set: the low digit is -1, then -7, whose low four bits are 9; the high digit
  // is 4 - 1 - 1 = 2, so A is $29.
  if (lo < 0) {
    lo -= 6;
    --hi;
  }
  if (hi < 0) hi -= 6;
  a = static_cast<uint8_t>((static_cast<unsigned>(hi) << 4) | (static_cast<unsigned>(lo) & 0x0F));
  p = flags;
}

uint8_t Cpu6502::shift(Mnemonic which, uint8_t value) {
  unsigned result = value;
  bool carry = false;
  switch (which) {
    case M::ASL:
      carry = value & 0x80;
      result = value << 1;
      break;
    case M::LSR:
      carry = value & 0x01;
      result = value >> 1;
      break;
    case M::ROL:
      carry = value & 0x80;
      result = (value << 1) | (p & flagC);
      break;
    case M::ROR:
      carry = value & 0x01;
      // flagC is bit 0, so shifting it by 7 puts the old carry into bit 7: ROR of $01 with C set
      // gives $80 and C set again.
      result = (value >> 1) | ((p & flagC) << 7);
      break;
    default:
      return value;
  }
  const uint8_t r = static_cast<uint8_t>(result);
  p = static_cast<uint8_t>((p & ~flagC) | (carry ? flagC : 0));
  setNZ(r);
  return r;
}

// The combined operations reuse shift, adc, sbc and compare, so the order of calls decides the
// flags. In SLO, RLA and SRE the carry stays from the shift, while N and Z are set again from A.
void Cpu6502::executeUndocumented(UndocumentedOp op, uint16_t address) {
  switch (op) {
    case U::SLO: {
      const uint8_t v = shift(M::ASL, read(address));
      write(address, v);
      a |= v;
      setNZ(a);
      break;
    }
    case U::RLA: {
      const uint8_t v = shift(M::ROL, read(address));
      write(address, v);
      a &= v;
      setNZ(a);
      break;
    }
    case U::SRE: {
      const uint8_t v = shift(M::LSR, read(address));
      write(address, v);
      a ^= v;
      setNZ(a);
      break;
    }
    case U::RRA: {
      const uint8_t v = shift(M::ROR, read(address));
      write(address, v);
      // The bit shifted out by ROR is the carry into the addition. With A = $10, memory $03 and C
      // clear, memory becomes $01, C is set, and A is $10 + $01 + 1 = $12.
      adc(v);
      break;
    }
    case U::DCP: {
      const uint8_t v = static_cast<uint8_t>(read(address) - 1);
      write(address, v);
      compare(a, v);
      break;
    }
    case U::ISC: {
      const uint8_t v = static_cast<uint8_t>(read(address) + 1);
      write(address, v);
      // The increment leaves the carry alone, so the subtraction uses the one from before the
      // instruction.
      sbc(v);
      break;
    }
    case U::SAX:
      write(address, a & x);
      break;
    case U::LAX:
      a = x = read(address);
      setNZ(a);
      break;
    case U::ANC:
      a &= read(address);
      setNZ(a);
      p = static_cast<uint8_t>((p & ~flagC) | ((a & 0x80) ? flagC : 0));
      break;
    case U::ALR: {
      const uint8_t t = a & read(address);
      a = static_cast<uint8_t>(t >> 1);
      // N is only cleared, since bit 7 is always 0 after the shift.
      p = static_cast<uint8_t>((p & ~(flagC | flagZ | flagN)) | (t & 1 ? flagC : 0) | (a ? 0 : flagZ));
      break;
    }
    case U::ARR: {
      const uint8_t t = a & read(address);
      a = static_cast<uint8_t>((t >> 1) | ((p & flagC) << 7));
      setNZ(a);
      const bool bit6 = a & 0x40;
      const bool bit5 = a & 0x20;
      // C and V come from the rotated result, not from the bit shifted out. A = $FF with operand
      // $C0 and C clear gives $60: bits 6 and 5 are both set, so C is set and V clear.
      p = static_cast<uint8_t>((p & ~(flagC | flagV)) | (bit6 ? flagC : 0) | (bit6 != bit5 ? flagV : 0));
      break;
    }
    case U::SBX: {
      const uint8_t ax = a & x;
      const uint8_t v = read(address);
      // The incoming carry plays no part, as in CMP. With A = $0F, X = $3C and operand $02, X
      // becomes $0C - $02 = $0A and C is set; A is unchanged.
      compare(ax, v);
      x = static_cast<uint8_t>(ax - v);
      break;
    }
    case U::SBC:
      sbc(read(address));
      break;
    case U::NOP:
      break;
  }
}

}  // namespace kvl::sim
