/*
 * Runs a 6502 CPU simulator one instruction at a time and compares the registers, flags, PC,
 * memory, instruction count and stop message with expected values. Most tests walk a table of
 * rows: a new CPU is built for a row, its state is set, the code bytes go to one fixed address,
 * and a single step is checked. The opcode bytes of the mode tests come from the same opcode table
 * that the decoder is checked against, while the single cases spell their bytes out. Decimal
 * arithmetic is also compared over its whole input range with a second calculation kept in the
 * test. The last tests cover the hooks around execution: traps, write and read handlers, page
 * tables and the profile.
 */
#include "sim/cpu6502.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kvl::sim {
namespace {

using Mem = std::vector<std::pair<uint16_t, uint8_t>>;

// Test code sits above the stack page ($0100-$01FF) and below the $0345 operand, so an instruction
// of up to three bytes never overlaps the data it works on.
constexpr uint16_t kStart = 0x0200;

// The tables fill this by position, so the order a, x, y, s, p must not change: {0, 0, 0, 0xFF,
// 0x20} means S = $FF and P = $20.
struct Regs {
  uint8_t a, x, y, s, p;
};

// The CPU is held by pointer so that a table test can swap in a new one for each row; GoogleTest
// itself only builds a new fixture for each TEST_F.
class CpuTest : public ::testing::Test {
 protected:
  std::unique_ptr<Cpu6502> cpu = std::make_unique<Cpu6502>();

  void load(uint16_t address, const std::vector<uint8_t>& bytes) {
    // Bytes go straight into the memory array, not through the page tables, so a page that a test
    // has mapped elsewhere does not receive them. Addresses wrap at 64 KB.
    for (size_t i = 0; i < bytes.size(); ++i) cpu->memory[(address + i) & 0xFFFF] = bytes[i];
  }
  void set(const Mem& mem) {
    // Pairs are written in order, so a later pair for the same address wins.
    for (auto [address, value] : mem) cpu->memory[address] = value;
  }
  // Loads the code at $0200 and runs one instruction.
  int runOne(const std::vector<uint8_t>& code) {
    // Only the code bytes and the PC are set. Registers, flags, memory and handlers carry over
    // from the previous call, which lets a test chain several instructions on one CPU.
    load(kStart, code);
    cpu->pc = kStart;
    return cpu->step();
  }
  // On a fresh CPU with `before` in its registers and `mem` in memory, runs
  // the code's one instruction and checks every register, the PC and the
  // bytes of `expect`.
  void expectOne(const char* name, const std::vector<uint8_t>& code, const Regs& before,
                 const Mem& mem, const Regs& after, uint16_t pc, const Mem& expect) {
    // The new CPU must come first: it would discard any memory or register set before it.
    cpu = std::make_unique<Cpu6502>();
    set(mem);
    cpu->a = before.a;
    cpu->x = before.x;
    cpu->y = before.y;
    cpu->s = before.s;
    cpu->p = before.p;
    // A failed ASSERT returns from this helper only, not from the test that called it, so callers
    // look at HasFatalFailure() afterwards.
    ASSERT_EQ(runOne(code), Cpu6502::Continue) << name;
    EXPECT_EQ(cpu->a, after.a) << name;
    EXPECT_EQ(cpu->x, after.x) << name;
    EXPECT_EQ(cpu->y, after.y) << name;
    EXPECT_EQ(cpu->s, after.s) << name;
    EXPECT_EQ(cpu->p, after.p) << name;
    EXPECT_EQ(cpu->pc, pc) << name;
    for (auto [address, value] : expect) EXPECT_EQ(cpu->memory[address], value) << name;
  }
};

// Pads to at least two digits and grows for larger values: 5 gives $05. The buffer holds the
// longest 32-bit result, a dollar sign and eight digits.
std::string hex(unsigned v) {
  char text[16];
  std::snprintf(text, sizeof text, "$%02X", v);
  return text;
}

// ---------------------------------------------------------------------------
// Construction and the decode table

TEST_F(CpuTest, StartsInTheDocumentedState) {
  EXPECT_EQ(cpu->a, 0);
  EXPECT_EQ(cpu->x, 0);
  EXPECT_EQ(cpu->y, 0);
  EXPECT_EQ(cpu->s, 0xFF);
  // $24 is bit 5 plus the interrupt-disable flag ($04).
  EXPECT_EQ(cpu->p, 0x24);
  EXPECT_EQ(cpu->pc, 0);
  EXPECT_EQ(cpu->instructions, 0u);
  EXPECT_EQ(cpu->profile, nullptr);
  EXPECT_TRUE(cpu->message.empty());
  EXPECT_EQ(cpu->tickInterval, 0u);
  for (int page = 0; page < 256; ++page) {
    // Both tables start out pointing at the CPU's own memory, page by page, so until a test remaps
    // a page, an access through a table and one through the array reach the same byte.
    EXPECT_EQ(cpu->readPages[page], cpu->memory.data() + page * 256);
    EXPECT_EQ(cpu->writePages[page], cpu->memory.data() + page * 256);
  }
  // One trap is installed from the start. Reaching its address ends the run, so a subroutine whose
  // return leads there can be run until it returns.
  EXPECT_EQ(cpu->traps.size(), 1u);
  EXPECT_TRUE(cpu->traps.contains(0xFFF0));
  // An RTS into $FFF0 stops the run.
  cpu->pc = 0xFFF0;
  EXPECT_EQ(cpu->step(), Cpu6502::Stopped);
  EXPECT_EQ(cpu->message, "stopped by trap at $FFF0");
}

// Checks the decode table as the inverse of opcodeTable. An entry packs mnemonic * 256 + mode, and
// a negative entry means the opcode is not documented.
TEST(CpuDecode, TableComesFromTheOpcodeTable) {
  const auto& table = Cpu6502::decodeTable();
  int documented = 0;
  for (int opcode = 0; opcode < 256; ++opcode) {
    if (table[opcode] < 0) continue;
    ++documented;
    const int m = table[opcode] / 256;
    const int mode = table[opcode] % 256;
    // These bounds are fatal because the next check uses both values as array indexes.
    ASSERT_LT(m, kMnemonicCount);
    ASSERT_LT(mode, kAddressModeCount);
    EXPECT_EQ(opcodeTable[m][mode], opcode);
  }
  // Without an exact count, a table with missing entries would still pass the loop, which skips
  // them.
  EXPECT_EQ(documented, 151);
  EXPECT_EQ(table[0xA9], static_cast<int>(Mnemonic::LDA) * 256 + static_cast<int>(AddressMode::Immediate));
  EXPECT_EQ(table[0x6C], static_cast<int>(Mnemonic::JMP) * 256 + static_cast<int>(AddressMode::Indirect));
}

// Sorts the 256 opcodes into three groups that must not overlap: 151 documented, 85 undocumented
// but executed, and the 20 listed here that stop the CPU. 151 + 85 + 20 = 256.
TEST(CpuDecode, UndocumentedOpcodesExecuteOrStop) {
  const std::set<int> illegal = {0x02, 0x12, 0x22, 0x32, 0x42, 0x52, 0x62, 0x72, 0x92, 0xB2,
                                 0xD2, 0xF2, 0x8B, 0x93, 0x9B, 0x9C, 0x9E, 0x9F, 0xAB, 0xBB};
  int undocumented = 0;
  for (int opcode = 0; opcode < 256; ++opcode) {
    const bool documented = Cpu6502::decodeTable()[opcode] >= 0;
    const auto u = Cpu6502::decodeUndocumented(static_cast<uint8_t>(opcode));
    // The two decoders must never both claim an opcode.
    EXPECT_FALSE(documented && u) << hex(opcode);
    if (u) ++undocumented;
    EXPECT_EQ(!documented && !u, illegal.count(opcode) == 1) << hex(opcode);

    // Each one runs (advancing by its length) or stops without counting.
    if (documented || opcode == 0x00) continue;
    // A new CPU per opcode keeps the count at exactly 0 or 1 and stops one opcode's effects from
    // reaching the next.
    Cpu6502 cpu;
    cpu.memory[0x0200] = static_cast<uint8_t>(opcode);
    cpu.pc = 0x0200;
    const int result = cpu.step();
    if (u) {
      EXPECT_EQ(result, Cpu6502::Continue) << hex(opcode);
      // The decoded mode alone gives the length, so this also ties the mode reported by
      // decodeUndocumented to the number of bytes step() consumes.
      EXPECT_EQ(cpu.pc, 0x0200 + instructionLength(u->mode)) << hex(opcode);
      EXPECT_EQ(cpu.instructions, 1u);
    } else {
      EXPECT_EQ(result, Cpu6502::Illegal) << hex(opcode);
      EXPECT_EQ(cpu.pc, 0x0200);
      EXPECT_EQ(cpu.instructions, 0u);
    }
  }
  EXPECT_EQ(undocumented, 85);
}

// ---------------------------------------------------------------------------
// Every documented opcode that takes a memory operand, in every one of its
// modes. The operand always ends up at $45 (zero page) or $0345.

struct ModeSetup {
  // One way to reach the shared operand address. X is 2 and Y is 3, so using the wrong index
  // register misses it: $43 + X is $45, but $43 + Y would be $46.
  AddressMode mode;
  std::vector<uint8_t> operand;
  uint8_t x, y;
  Mem pointers;
  uint16_t address;  // the effective address; 0 for immediate
};

const std::vector<ModeSetup>& modeSetups() {
  // Built once and returned by reference. For (zp,X), $30 + 2 selects the pointer at $32/$33,
  // which holds $0345; for (zp),Y, the pointer at $34/$35 holds $0342 and Y adds 3.
  static const std::vector<ModeSetup> setups = {
      {AddressMode::Immediate, {}, 2, 3, {}, 0},
      {AddressMode::ZeroPage, {0x45}, 2, 3, {}, 0x0045},
      {AddressMode::ZeroPageX, {0x43}, 2, 3, {}, 0x0045},
      {AddressMode::ZeroPageY, {0x42}, 2, 3, {}, 0x0045},
      {AddressMode::Absolute, {0x45, 0x03}, 2, 3, {}, 0x0345},
      {AddressMode::AbsoluteX, {0x43, 0x03}, 2, 3, {}, 0x0345},
      {AddressMode::AbsoluteY, {0x42, 0x03}, 2, 3, {}, 0x0345},
      {AddressMode::IndirectX, {0x30}, 2, 3, {{0x32, 0x45}, {0x33, 0x03}}, 0x0345},
      {AddressMode::IndirectY, {0x34}, 2, 3, {{0x34, 0x42}, {0x35, 0x03}}, 0x0345},
  };
  return setups;
}

enum class Reg { A, X, Y };

// One operation with its expected result, independent of the addressing mode; the test combines it
// with each mode that the mnemonic has.
struct ReadCase {
  Mnemonic m;
  Reg data;  // the register the instruction works on
  uint8_t before;
  uint8_t operand;
  uint8_t p;
  uint8_t after;
  uint8_t pAfter;
};

TEST_F(CpuTest, ReadInstructionsInEveryMode) {
  // Starting flags are often the opposite of the expected ones, so a flag that is never written
  // shows up. CMP $40 with $41 starts at P = $23 (Z and C set) and must end at $A0: N set, Z and C
  // cleared. BIT with A = $01 and operand $C0 gives $E2, because N and V copy operand bits 7 and 6
  // while Z comes from the AND, which is zero.
  const std::vector<ReadCase> cases = {
      {Mnemonic::ADC, Reg::A, 0x50, 0x50, 0x20, 0xA0, 0xE0},  // overflow into N
      {Mnemonic::ADC, Reg::A, 0xFF, 0x00, 0x21, 0x00, 0x23},  // carry in, Z and C out
      {Mnemonic::AND, Reg::A, 0xF0, 0x0F, 0xA0, 0x00, 0x22},
      {Mnemonic::CMP, Reg::A, 0x40, 0x41, 0x23, 0x40, 0xA0},
      {Mnemonic::EOR, Reg::A, 0xFF, 0x0F, 0x22, 0xF0, 0xA0},
      {Mnemonic::LDA, Reg::A, 0x00, 0x80, 0x22, 0x80, 0xA0},
      {Mnemonic::ORA, Reg::A, 0x01, 0x80, 0x20, 0x81, 0xA0},
      {Mnemonic::SBC, Reg::A, 0x50, 0xB0, 0x21, 0xA0, 0xE0},  // borrow and overflow
      {Mnemonic::SBC, Reg::A, 0x50, 0x50, 0x20, 0xFF, 0xA0},  // borrow in
      {Mnemonic::LDX, Reg::X, 0x55, 0x00, 0xA0, 0x00, 0x22},
      {Mnemonic::LDY, Reg::Y, 0x55, 0xFF, 0x22, 0xFF, 0xA0},
      {Mnemonic::CPX, Reg::X, 0x41, 0x40, 0xA2, 0x41, 0x21},
      {Mnemonic::CPY, Reg::Y, 0x40, 0x40, 0xA0, 0x40, 0x23},
      {Mnemonic::BIT, Reg::A, 0x01, 0xC0, 0x20, 0x01, 0xE2},
      {Mnemonic::BIT, Reg::A, 0xFF, 0x01, 0xE0, 0xFF, 0x20},
  };
  for (const ReadCase& c : cases) {
    for (const ModeSetup& s : modeSetups()) {
      const int opcode = opcodeTable[static_cast<int>(c.m)][static_cast<int>(s.mode)];
      // A negative entry means this mnemonic lacks the mode, so the full cross product of cases
      // and modes can be walked without a list of exceptions.
      if (opcode < 0) continue;
      cpu = std::make_unique<Cpu6502>();
      std::vector<uint8_t> code = {static_cast<uint8_t>(opcode)};
      code.insert(code.end(), s.operand.begin(), s.operand.end());
      // An immediate operand belongs to the code itself; in the other modes it is placed at the
      // effective address below.
      if (s.mode == AddressMode::Immediate) code.push_back(c.operand);
      set(s.pointers);
      if (s.address) cpu->memory[s.address] = c.operand;
      cpu->x = s.x;
      cpu->y = s.y;
      cpu->a = 0x5A;
      cpu->p = c.p;
      // This may overwrite the X or Y set just above, which is harmless: LDX is indexed only by Y,
      // LDY only by X, and CPX and CPY have no indexed mode. The address therefore stays the one
      // in the setup.
      uint8_t* reg = c.data == Reg::A ? &cpu->a : c.data == Reg::X ? &cpu->x : &cpu->y;
      *reg = c.before;
      const std::string what = std::string(mnemonicNames[static_cast<int>(c.m)]) + " " + hex(opcode);
      ASSERT_EQ(runOne(code), Cpu6502::Continue) << what;
      EXPECT_EQ(*reg, c.after) << what;
      EXPECT_EQ(cpu->p, c.pAfter) << what;
      EXPECT_EQ(cpu->pc, kStart + instructionLength(s.mode)) << what;
      EXPECT_EQ(cpu->instructions, 1u) << what;
    }
  }
}

// Stores have no immediate mode, so the table lookup skips that setup and s.address is always a
// real address here.
TEST_F(CpuTest, StoreInstructionsInEveryMode) {
  for (Mnemonic m : {Mnemonic::STA, Mnemonic::STX, Mnemonic::STY}) {
    for (const ModeSetup& s : modeSetups()) {
      const int opcode = opcodeTable[static_cast<int>(m)][static_cast<int>(s.mode)];
      if (opcode < 0) continue;
      cpu = std::make_unique<Cpu6502>();
      std::vector<uint8_t> code = {static_cast<uint8_t>(opcode)};
      code.insert(code.end(), s.operand.begin(), s.operand.end());
      set(s.pointers);
      cpu->a = 0x99;
      cpu->x = s.x;
      cpu->y = s.y;
      // N, V, Z and C all start set, so a store that touched any of them would be caught.
      cpu->p = 0xE3;
      // STX and STY store the index values of the setup themselves, 2 and 3, since changing those
      // registers could move the address.
      const uint8_t expected = m == Mnemonic::STA ? 0x99 : m == Mnemonic::STX ? s.x : s.y;
      ASSERT_EQ(runOne(code), Cpu6502::Continue) << hex(opcode);
      EXPECT_EQ(cpu->memory[s.address], expected) << hex(opcode);
      EXPECT_EQ(cpu->p, 0xE3) << hex(opcode);
      EXPECT_EQ(cpu->pc, kStart + instructionLength(s.mode)) << hex(opcode);
    }
  }
}

// Here before and after describe the operand, which is either a memory byte or A depending on the
// mode.
struct ModifyCase {
  Mnemonic m;
  uint8_t before;
  uint8_t p;
  uint8_t after;
  uint8_t pAfter;
};

TEST_F(CpuTest, ReadModifyWriteInstructionsInEveryMode) {
  // The rotates take C in and put the lost bit out: ROL of $40 with C set gives $81 and clears C,
  // so P goes from $21 to $A0. The shifts ignore the incoming C. INC and DEC leave it alone: INC
  // of $7F with P = $23 gives $80 and P = $A1, C still set.
  const std::vector<ModifyCase> cases = {
      {Mnemonic::ASL, 0x81, 0x20, 0x02, 0x21}, {Mnemonic::ASL, 0x40, 0x21, 0x80, 0xA0},
      {Mnemonic::LSR, 0x01, 0xA0, 0x00, 0x23}, {Mnemonic::LSR, 0x80, 0x21, 0x40, 0x20},
      {Mnemonic::ROL, 0x80, 0x20, 0x00, 0x23}, {Mnemonic::ROL, 0x40, 0x21, 0x81, 0xA0},
      {Mnemonic::ROR, 0x01, 0x20, 0x00, 0x23}, {Mnemonic::ROR, 0x02, 0x21, 0x81, 0xA0},
      {Mnemonic::INC, 0xFF, 0xA0, 0x00, 0x22}, {Mnemonic::INC, 0x7F, 0x23, 0x80, 0xA1},
      {Mnemonic::DEC, 0x01, 0xA0, 0x00, 0x22}, {Mnemonic::DEC, 0x00, 0x22, 0xFF, 0xA0},
  };
  for (const ModifyCase& c : cases) {
    for (AddressMode mode : {AddressMode::Accumulator, AddressMode::ZeroPage, AddressMode::ZeroPageX,
                             AddressMode::Absolute, AddressMode::AbsoluteX}) {
      const int opcode = opcodeTable[static_cast<int>(c.m)][static_cast<int>(mode)];
      // INC and DEC have no accumulator form, so that mode is skipped for them.
      if (opcode < 0) continue;
      cpu = std::make_unique<Cpu6502>();
      std::vector<uint8_t> code = {static_cast<uint8_t>(opcode)};
      uint16_t address = 0;
      // Borrows operand, address and X from the shared setups. Accumulator mode has no entry
      // there, so its code stays one byte long and the address is not used.
      for (const ModeSetup& s : modeSetups()) {
        if (s.mode != mode) continue;
        code.insert(code.end(), s.operand.begin(), s.operand.end());
        address = s.address;
        cpu->x = s.x;
      }
      if (mode == AddressMode::Accumulator)
        cpu->a = c.before;
      else
        cpu->memory[address] = c.before;
      cpu->p = c.p;
      ASSERT_EQ(runOne(code), Cpu6502::Continue) << hex(opcode);
      EXPECT_EQ(mode == AddressMode::Accumulator ? cpu->a : cpu->memory[address], c.after) << hex(opcode);
      EXPECT_EQ(cpu->p, c.pAfter) << hex(opcode);
      EXPECT_EQ(cpu->pc, kStart + instructionLength(mode)) << hex(opcode);
    }
  }
}

// ---------------------------------------------------------------------------
// The other documented opcodes, one case each (or more).

struct SingleCase {
  const char* name;
  std::vector<uint8_t> code;  // at $0200
  Regs before;
  Mem mem;
  Regs after;
  uint16_t pc;
  Mem expect;
};

TEST_F(CpuTest, ImpliedStackAndJumpInstructions) {
  // JSR at $0200 pushes $0202, its own last byte, high byte first. RTS adds 1 to the pulled
  // address, so $12FF returns to $1300 with a carry into the high byte, while RTI uses the address
  // unchanged. PLP turns the pulled $DF into $EF: bit 4 is dropped and bit 5 forced on. The
  // indirect jump through $12FF takes its high byte from $1200; the $99 at $1300 is a decoy that
  // would give $9934.
  const std::vector<SingleCase> cases = {
      {"CLC", {0x18}, {0, 0, 0, 0xFF, 0xE7}, {}, {0, 0, 0, 0xFF, 0xE6}, 0x0201, {}},
      {"SEC", {0x38}, {0, 0, 0, 0xFF, 0x20}, {}, {0, 0, 0, 0xFF, 0x21}, 0x0201, {}},
      {"CLI", {0x58}, {0, 0, 0, 0xFF, 0x24}, {}, {0, 0, 0, 0xFF, 0x20}, 0x0201, {}},
      {"SEI", {0x78}, {0, 0, 0, 0xFF, 0x20}, {}, {0, 0, 0, 0xFF, 0x24}, 0x0201, {}},
      {"CLD", {0xD8}, {0, 0, 0, 0xFF, 0x28}, {}, {0, 0, 0, 0xFF, 0x20}, 0x0201, {}},
      {"SED", {0xF8}, {0, 0, 0, 0xFF, 0x20}, {}, {0, 0, 0, 0xFF, 0x28}, 0x0201, {}},
      {"CLV", {0xB8}, {0, 0, 0, 0xFF, 0x60}, {}, {0, 0, 0, 0xFF, 0x20}, 0x0201, {}},
      {"NOP", {0xEA}, {1, 2, 3, 0xFF, 0xE3}, {}, {1, 2, 3, 0xFF, 0xE3}, 0x0201, {}},
      {"INX wraps", {0xE8}, {0, 0xFF, 0, 0xFF, 0xA0}, {}, {0, 0x00, 0, 0xFF, 0x22}, 0x0201, {}},
      {"INY", {0xC8}, {0, 0, 0x7F, 0xFF, 0x22}, {}, {0, 0, 0x80, 0xFF, 0xA0}, 0x0201, {}},
      {"DEX", {0xCA}, {0, 0x01, 0, 0xFF, 0x20}, {}, {0, 0x00, 0, 0xFF, 0x22}, 0x0201, {}},
      {"DEY wraps", {0x88}, {0, 0, 0x00, 0xFF, 0x22}, {}, {0, 0, 0xFF, 0xFF, 0xA0}, 0x0201, {}},
      {"TAX", {0xAA}, {0x80, 0, 0, 0xFF, 0x22}, {}, {0x80, 0x80, 0, 0xFF, 0xA0}, 0x0201, {}},
      {"TAY", {0xA8}, {0x00, 0, 5, 0xFF, 0xA0}, {}, {0x00, 0, 0, 0xFF, 0x22}, 0x0201, {}},
      {"TXA", {0x8A}, {0, 0x7F, 0, 0xFF, 0xA2}, {}, {0x7F, 0x7F, 0, 0xFF, 0x20}, 0x0201, {}},
      {"TYA", {0x98}, {5, 0, 0xFE, 0xFF, 0x20}, {}, {0xFE, 0, 0xFE, 0xFF, 0xA0}, 0x0201, {}},
      {"TSX", {0xBA}, {0, 0, 0, 0x00, 0x20}, {}, {0, 0x00, 0, 0x00, 0x22}, 0x0201, {}},
      {"TXS changes no flag", {0x9A}, {0, 0x00, 0, 0xFF, 0xA0}, {}, {0, 0x00, 0, 0x00, 0xA0}, 0x0201, {}},
      {"PHA", {0x48}, {0x12, 0, 0, 0xFF, 0x20}, {}, {0x12, 0, 0, 0xFE, 0x20}, 0x0201, {{0x01FF, 0x12}}},
      {"PHA wraps S", {0x48}, {0x34, 0, 0, 0x00, 0x20}, {}, {0x34, 0, 0, 0xFF, 0x20}, 0x0201, {{0x0100, 0x34}}},
      {"PHP sets bits 4 and 5", {0x08}, {0, 0, 0, 0xFF, 0x00}, {}, {0, 0, 0, 0xFE, 0x00}, 0x0201,
       {{0x01FF, 0x30}}},
      {"PLA", {0x68}, {0x55, 0, 0, 0xFE, 0x20}, {{0x01FF, 0x00}}, {0x00, 0, 0, 0xFF, 0x22}, 0x0201, {}},
      {"PLA wraps S", {0x68}, {0, 0, 0, 0xFF, 0x20}, {{0x0100, 0x80}}, {0x80, 0, 0, 0x00, 0xA0}, 0x0201, {}},
      {"PLP clears B, sets bit 5", {0x28}, {0, 0, 0, 0xFE, 0x00}, {{0x01FF, 0xDF}}, {0, 0, 0, 0xFF, 0xEF},
       0x0201, {}},
      {"JMP absolute", {0x4C, 0x34, 0x12}, {0, 0, 0, 0xFF, 0x20}, {}, {0, 0, 0, 0xFF, 0x20}, 0x1234, {}},
      {"JMP indirect", {0x6C, 0x00, 0x30}, {0, 0, 0, 0xFF, 0x20}, {{0x3000, 0x78}, {0x3001, 0x56}},
       {0, 0, 0, 0xFF, 0x20}, 0x5678, {}},
      {"JMP indirect wraps in its page", {0x6C, 0xFF, 0x12}, {0, 0, 0, 0xFF, 0x20},
       {{0x12FF, 0x34}, {0x1200, 0x56}, {0x1300, 0x99}}, {0, 0, 0, 0xFF, 0x20}, 0x5634, {}},
      {"JSR pushes its last byte's address", {0x20, 0x34, 0x12}, {0, 0, 0, 0xFF, 0x20}, {},
       {0, 0, 0, 0xFD, 0x20}, 0x1234, {{0x01FF, 0x02}, {0x01FE, 0x02}}},
      {"RTS adds 1", {0x60}, {0, 0, 0, 0xFD, 0x20}, {{0x01FE, 0xFF}, {0x01FF, 0x12}}, {0, 0, 0, 0xFF, 0x20},
       0x1300, {}},
      {"RTI pulls P and PC", {0x40}, {0, 0, 0, 0xFC, 0x20}, {{0x01FD, 0xFF}, {0x01FE, 0x34}, {0x01FF, 0x12}},
       {0, 0, 0, 0xFF, 0xEF}, 0x1234, {}},
  };
  for (const SingleCase& c : cases) {
    expectOne(c.name, c.code, c.before, c.mem, c.after, c.pc, c.expect);
    // Stops at the first row whose instruction did not run, since a fatal failure inside expectOne
    // does not end this loop.
    if (HasFatalFailure()) return;
  }
}

TEST_F(CpuTest, BranchesTakenAndNotTaken) {
  // Both P values differ in the tested flag alone, so a branch that looks at another flag fails
  // one of the two runs.
  struct Branch {
    uint8_t opcode;
    uint8_t taken;     // P that takes the branch
    uint8_t notTaken;  // P that does not
  };
  const std::vector<Branch> branches = {
      {0x90, 0x20, 0x21}, {0xB0, 0x21, 0x20}, {0xF0, 0x22, 0x20}, {0xD0, 0x20, 0x22},
      {0x30, 0xA0, 0x20}, {0x10, 0x20, 0xA0}, {0x70, 0x60, 0x20}, {0x50, 0x20, 0x60},
  };
  for (const Branch& b : branches) {
    // One forward and one backward offset: $10 leads to $0212, and $F0, read as -16, leads to
    // $01F2. The second target also crosses into the page below.
    for (uint8_t offset : {uint8_t{0x10}, uint8_t{0xF0}}) {
      cpu = std::make_unique<Cpu6502>();
      cpu->p = b.taken;
      ASSERT_EQ(runOne({b.opcode, offset}), Cpu6502::Continue);
      // The offset counts from $0202, the address after the two-byte branch.
      EXPECT_EQ(cpu->pc, static_cast<uint16_t>(0x0202 + static_cast<int8_t>(offset))) << hex(b.opcode);
      EXPECT_EQ(cpu->p, b.taken);
      // The same CPU is used again; runOne puts the PC back, so only P has to change.
      cpu->p = b.notTaken;
      ASSERT_EQ(runOne({b.opcode, offset}), Cpu6502::Continue);
      EXPECT_EQ(cpu->pc, 0x0202) << hex(b.opcode);
    }
  }
}

// BRK is treated as a stop and not as an interrupt: S and the PC stay where they were. Unlike an
// illegal opcode, it does count as an instruction.
TEST_F(CpuTest, BrkStopsWithoutPushing) {
  load(0x3000, {0x00});
  cpu->pc = 0x3000;
  EXPECT_EQ(cpu->step(), Cpu6502::Break);
  EXPECT_EQ(cpu->pc, 0x3000);
  EXPECT_EQ(cpu->s, 0xFF);
  EXPECT_EQ(cpu->message, "BRK at $3000");
  EXPECT_EQ(cpu->instructions, 1u);
}

// The PC stays on the offending byte, so a caller can still find it after the stop.
TEST_F(CpuTest, IllegalOpcodeStopsUncounted) {
  load(0x2000, {0x02});
  cpu->pc = 0x2000;
  EXPECT_EQ(cpu->step(), Cpu6502::Illegal);
  EXPECT_EQ(cpu->message, "illegal opcode $02 at $2000");
  EXPECT_EQ(cpu->instructions, 0u);
  EXPECT_EQ(cpu->pc, 0x2000);
}

// ---------------------------------------------------------------------------
// Addressing edge cases

TEST_F(CpuTest, ZeroPagePointersWrapInZeroPage) {
  // (zp,X) with operand $FF and X = 1: the pointer at $00/$01.
  set({{0x00, 0x34}, {0x01, 0x12}, {0x1234, 0x77}, {0x0100, 0x99}});
  // $FF + 1 must wrap to $00, giving the pointer $1234. The $99 at $0100 is a decoy for a sum that
  // is not cut to eight bits.
  cpu->x = 1;
  ASSERT_EQ(runOne({0xA1, 0xFF}), Cpu6502::Continue);
  EXPECT_EQ(cpu->a, 0x77);
  // (zp),Y with operand $FF: the low byte at $FF, the high byte at $00.
  set({{0xFF, 0x30}, {0x00, 0x12}, {0x1232, 0x66}});
  // The pointer is $1230, so Y = 2 leads to $1232. Its high byte replaces the $34 that the first
  // part had left at $00.
  cpu->y = 2;
  ASSERT_EQ(runOne({0xB1, 0xFF}), Cpu6502::Continue);
  EXPECT_EQ(cpu->a, 0x66);
  // zero page,X wraps; absolute,Y wraps at 64 KB.
  set({{0x10, 0x55}, {0x0001, 0x44}});
  // $F0 + $20 is $110, which wraps to $10.
  cpu->x = 0x20;
  ASSERT_EQ(runOne({0xB5, 0xF0}), Cpu6502::Continue);
  EXPECT_EQ(cpu->a, 0x55);
  // $FFFF + 2 wraps to $0001.
  cpu->y = 0x02;
  ASSERT_EQ(runOne({0xB9, 0xFF, 0xFF}), Cpu6502::Continue);
  EXPECT_EQ(cpu->a, 0x44);
}

// Gives page $40 different buffers for reading and writing, which shows which table each access
// uses. The tables hold plain pointers, so the buffers have to outlive the steps that use them.
TEST_F(CpuTest, MemoryGoesThroughThePageTables) {
  std::vector<uint8_t> readBuffer(256, 0xAB);
  std::vector<uint8_t> writeBuffer(256, 0);
  cpu->readPages[0x40] = readBuffer.data();
  cpu->writePages[0x40] = writeBuffer.data();
  ASSERT_EQ(runOne({0xAD, 0x10, 0x40}), Cpu6502::Continue);  // LDA $4010
  EXPECT_EQ(cpu->a, 0xAB);
  cpu->a = 0x5C;
  ASSERT_EQ(runOne({0x8D, 0x20, 0x40}), Cpu6502::Continue);  // STA $4020
  EXPECT_EQ(writeBuffer[0x20], 0x5C);
  // The CPU's own array must stay untouched while the page is mapped elsewhere.
  EXPECT_EQ(cpu->memory[0x4020], 0);
  ASSERT_EQ(runOne({0xEE, 0x30, 0x40}), Cpu6502::Continue);  // INC $4030
  // A read-modify-write uses both tables: it reads $AB from one buffer and writes $AC to the
  // other.
  EXPECT_EQ(writeBuffer[0x30], 0xAC);
  // Code is fetched through the read table too.
  readBuffer[0x00] = 0xE8;  // INX
  cpu->pc = 0x4000;
  cpu->x = 0;
  ASSERT_EQ(cpu->step(), Cpu6502::Continue);
  EXPECT_EQ(cpu->x, 1);
}

// ---------------------------------------------------------------------------
// Decimal mode: NMOS results, invalid BCD digits included.

struct DecimalCase {
  // For a subtraction, carry = true means no borrow on entry, as in binary SBC. The last four
  // values are the expected N, V, Z and C.
  bool subtract;
  uint8_t a, operand;
  bool carry;
  uint8_t result;
  bool n, v, z, c;
};

TEST_F(CpuTest, DecimalModeMatchesTheNmosPart) {
  // The flags do not always describe the decimal result. $89 + $76 with carry gives $66 and yet
  // sets Z, because the binary sum is $100. $79 + $00 with carry gives $80 with N and V set. $00 -
  // $00 with carry clear borrows and gives $99.
  const std::vector<DecimalCase> cases = {
      {false, 0x00, 0x00, false, 0x00, false, false, true, false},
      {false, 0x79, 0x00, true, 0x80, true, true, false, false},
      {false, 0x24, 0x56, false, 0x80, true, true, false, false},
      {false, 0x93, 0x82, false, 0x75, false, true, false, true},
      {false, 0x89, 0x76, false, 0x65, false, false, false, true},
      {false, 0x89, 0x76, true, 0x66, false, false, true, true},
      {false, 0x80, 0xF0, false, 0xD0, false, true, false, true},
      {false, 0x80, 0xFA, false, 0xE0, true, false, false, true},
      {false, 0x2F, 0x4F, false, 0x74, false, false, false, false},
      {false, 0x6F, 0x00, true, 0x76, false, false, false, false},
      {false, 0x58, 0x46, true, 0x05, true, true, false, true},
      {false, 0x99, 0x01, false, 0x00, true, false, false, true},  // Z from the binary $9A
      {true, 0x00, 0x00, false, 0x99, true, false, false, false},
      {true, 0x00, 0x00, true, 0x00, false, false, true, true},
      {true, 0x00, 0x01, true, 0x99, true, false, false, false},
      {true, 0x0A, 0x00, true, 0x0A, false, false, false, true},
      {true, 0x0B, 0x00, false, 0x0A, false, false, false, true},
      {true, 0x9A, 0x00, true, 0x9A, true, false, false, true},
      {true, 0x9B, 0x00, false, 0x9A, true, false, false, true},
      {true, 0x46, 0x12, true, 0x34, false, false, false, true},
      {true, 0x40, 0x13, true, 0x27, false, false, false, true},
      {true, 0x32, 0x02, false, 0x29, false, false, false, true},
      {true, 0x12, 0x21, true, 0x91, true, false, false, false},
      {true, 0x80, 0x01, true, 0x79, false, true, false, true},
  };
  for (const DecimalCase& c : cases) {
    cpu = std::make_unique<Cpu6502>();
    cpu->a = c.a;
    // $28 is bit 5 plus the decimal flag; the case's carry goes into bit 0.
    cpu->p = static_cast<uint8_t>(0x28 | (c.carry ? 1 : 0));
    ASSERT_EQ(runOne({static_cast<uint8_t>(c.subtract ? 0xE9 : 0x69), c.operand}), Cpu6502::Continue);
    const std::string what = hex(c.a) + (c.subtract ? " - " : " + ") + hex(c.operand) + (c.carry ? " C" : "");
    EXPECT_EQ(cpu->a, c.result) << what;
    EXPECT_EQ(bool(cpu->p & Cpu6502::flagN), c.n) << what;
    EXPECT_EQ(bool(cpu->p & Cpu6502::flagV), c.v) << what;
    EXPECT_EQ(bool(cpu->p & Cpu6502::flagZ), c.z) << what;
    EXPECT_EQ(bool(cpu->p & Cpu6502::flagC), c.c) << what;
    EXPECT_TRUE(cpu->p & Cpu6502::flagD);
  }
}

// Every operand pair and carry in decimal mode, against the NMOS part's
// behaviour written the other way round: whole-byte sums with the digit
// adjustments added in, and N and V from the signed intermediate sum.
TEST(CpuDecimal, EveryOperandPairMatchesTheNmosPart) {
  // One CPU serves all 262,144 combinations. The arithmetic is called directly, with no code to
  // fetch, so A and P are the only inputs to set each time.
  Cpu6502 cpu;
  int failures = 0;
  for (int subtract = 0; subtract < 2; ++subtract) {
    for (int a = 0; a < 256; ++a) {
      for (int b = 0; b < 256; ++b) {
        for (int carry = 0; carry < 2; ++carry) {
          int result = 0;
          bool n = false, v = false, z = false, c = false;
          if (!subtract) {
            // The carry out of the low digit stays in the value as $10. 9 + 1 is $0A and becomes
            // $10. The mask limits it to one carry: $F + $F + 1 is $1F and becomes $15, not $25.
            int low = (a & 0x0F) + (b & 0x0F) + carry;
            if (low >= 0x0A) low = ((low + 0x06) & 0x0F) + 0x10;
            int sum = (a & 0xF0) + (b & 0xF0) + low;
            const int signedSum = static_cast<int8_t>(a & 0xF0) + static_cast<int8_t>(b & 0xF0) + low;
            // N and V must be taken before the high digit is adjusted. $99 + $01 has the
            // intermediate sum $A0, so N is set, although adding $60 then leaves $00 in A.
            n = sum & 0x80;
            v = signedSum < -128 || signedSum > 127;
            if (sum >= 0xA0) sum += 0x60;
            result = sum & 0xFF;
            c = sum >= 0x100;
            // Z follows the plain binary sum and ignores both digit adjustments.
            z = ((a + b + carry) & 0xFF) == 0;
          } else {
            // A borrow is kept as -$10 in the low part. For $00 - $01 with carry set, low is -1
            // and becomes 9 - 16 = -7; the negative difference then loses another $60, and the low
            // eight bits are $99.
            int low = (a & 0x0F) - (b & 0x0F) + carry - 1;
            if (low < 0) low = ((low - 0x06) & 0x0F) - 0x10;
            int difference = (a & 0xF0) - (b & 0xF0) + low;
            if (difference < 0) difference -= 0x60;
            result = difference & 0xFF;
            // All four flags of a subtraction come from the binary difference; only A is decimal.
            // $80 - $01 leaves $79 in A, but V is set because -128 - 1 is below -128.
            const int binary = a - b + carry - 1;
            const int signedDifference = static_cast<int8_t>(a) - static_cast<int8_t>(b) + carry - 1;
            n = binary & 0x80;
            v = signedDifference < -128 || signedDifference > 127;
            z = (binary & 0xFF) == 0;
            c = binary >= 0;
          }
          cpu.a = static_cast<uint8_t>(a);
          cpu.p = static_cast<uint8_t>(0x28 | carry);
          if (subtract)
            cpu.sbc(static_cast<uint8_t>(b));
          else
            cpu.adc(static_cast<uint8_t>(b));
          // Bit 5 and D must survive the operation, and I, clear on entry, must stay clear.
          const uint8_t expectedP = static_cast<uint8_t>(0x28 | (n ? 0x80 : 0) | (v ? 0x40 : 0) | (z ? 0x02 : 0) |
                                                         (c ? 0x01 : 0));
          if (cpu.a != result || cpu.p != expectedP) {
            // Every mismatch is counted but only the first ten are printed, so a broken rule does
            // not flood the log.
            if (++failures <= 10)
              ADD_FAILURE() << hex(a) << (subtract ? " - " : " + ") << hex(b) << (carry ? " C" : "") << ": A "
                            << hex(cpu.a) << " P " << hex(cpu.p) << ", expected " << hex(result) << " "
                            << hex(expectedP);
          }
        }
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

// ---------------------------------------------------------------------------
// Undocumented opcodes

struct UndocCase {
  // There is no PC field: these instructions all fall through, so the expected PC is the start
  // plus the code length.
  const char* name;
  std::vector<uint8_t> code;
  Regs before;
  Mem mem;
  Regs after;
  Mem expect;
};

TEST_F(CpuTest, UndocumentedOperations) {
  // Most of these join two operations, and the carry of the first feeds the second. RRA in decimal
  // mode rotates $03 to $01 with C set, then adds $19 + $01 + 1 = $21. ISC in decimal mode still
  // increments in binary, $09 to $0A, before the decimal subtraction. SBX subtracts from A AND X
  // and ignores the incoming carry: $F3 AND $0F is $03, minus $01 is $02.
  const std::vector<UndocCase> cases = {
      {"SLO zp", {0x07, 0x45}, {0x01, 0, 0, 0xFF, 0x20}, {{0x45, 0x81}}, {0x03, 0, 0, 0xFF, 0x21}, {{0x45, 0x02}}},
      {"SLO (zp,X)", {0x03, 0x30}, {0x00, 2, 0, 0xFF, 0x20}, {{0x32, 0x45}, {0x33, 0x03}, {0x0345, 0x40}},
       {0x80, 2, 0, 0xFF, 0xA0}, {{0x0345, 0x80}}},
      {"RLA abs", {0x2F, 0x45, 0x03}, {0xFF, 0, 0, 0xFF, 0x21}, {{0x0345, 0x80}}, {0x01, 0, 0, 0xFF, 0x21},
       {{0x0345, 0x01}}},
      {"SRE zp,X", {0x57, 0x43}, {0xFF, 2, 0, 0xFF, 0x20}, {{0x45, 0x03}}, {0xFE, 2, 0, 0xFF, 0xA1},
       {{0x45, 0x01}}},
      {"RRA abs,Y", {0x7B, 0x42, 0x03}, {0x10, 0, 3, 0xFF, 0x21}, {{0x0345, 0x02}}, {0x91, 0, 3, 0xFF, 0xA0},
       {{0x0345, 0x81}}},
      {"RRA decimal", {0x67, 0x45}, {0x19, 0, 0, 0xFF, 0x28}, {{0x45, 0x03}}, {0x21, 0, 0, 0xFF, 0x28},
       {{0x45, 0x01}}},
      {"DCP (zp),Y", {0xD3, 0x34}, {0x40, 0, 3, 0xFF, 0x20}, {{0x34, 0x42}, {0x35, 0x03}, {0x0345, 0x41}},
       {0x40, 0, 3, 0xFF, 0x23}, {{0x0345, 0x40}}},
      {"ISC abs,X", {0xFF, 0x43, 0x03}, {0x50, 2, 0, 0xFF, 0x21}, {{0x0345, 0x0F}}, {0x40, 2, 0, 0xFF, 0x21},
       {{0x0345, 0x10}}},
      {"ISC decimal", {0xE7, 0x45}, {0x50, 0, 0, 0xFF, 0x29}, {{0x45, 0x09}}, {0x40, 0, 0, 0xFF, 0x29},
       {{0x45, 0x0A}}},
      {"SAX zp,Y", {0x97, 0x42}, {0xF0, 0x3C, 3, 0xFF, 0xA3}, {}, {0xF0, 0x3C, 3, 0xFF, 0xA3}, {{0x45, 0x30}}},
      {"LAX abs,Y", {0xBF, 0x42, 0x03}, {0, 0, 3, 0xFF, 0x22}, {{0x0345, 0x90}}, {0x90, 0x90, 3, 0xFF, 0xA0}, {}},
      {"LAX zp,Y", {0xB7, 0x42}, {5, 5, 3, 0xFF, 0xA0}, {{0x45, 0x00}}, {0x00, 0x00, 3, 0xFF, 0x22}, {}},
      {"ANC", {0x0B, 0x80}, {0xFF, 0, 0, 0xFF, 0x20}, {}, {0x80, 0, 0, 0xFF, 0xA1}, {}},
      {"ANC clears C", {0x2B, 0x7F}, {0xFF, 0, 0, 0xFF, 0x21}, {}, {0x7F, 0, 0, 0xFF, 0x20}, {}},
      {"ALR", {0x4B, 0x03}, {0x81, 0, 0, 0xFF, 0xA0}, {}, {0x00, 0, 0, 0xFF, 0x23}, {}},
      {"ARR", {0x6B, 0xFF}, {0x80, 0, 0, 0xFF, 0x21}, {}, {0xC0, 0, 0, 0xFF, 0xE1}, {}},
      {"ARR V from bits 6 and 5", {0x6B, 0xFF}, {0x40, 0, 0, 0xFF, 0x20}, {}, {0x20, 0, 0, 0xFF, 0x60}, {}},
      {"ARR ignores decimal mode", {0x6B, 0xFF}, {0x40, 0, 0, 0xFF, 0x28}, {}, {0x20, 0, 0, 0xFF, 0x68}, {}},
      {"SBX", {0xCB, 0x01}, {0xF3, 0x0F, 0, 0xFF, 0x20}, {}, {0xF3, 0x02, 0, 0xFF, 0x21}, {}},
      {"SBX borrow", {0xCB, 0x05}, {0xFF, 0x03, 0, 0xFF, 0x21}, {}, {0xFF, 0xFE, 0, 0xFF, 0xA0}, {}},
      {"SBC $EB", {0xEB, 0x01}, {0x00, 0, 0, 0xFF, 0x21}, {}, {0xFF, 0, 0, 0xFF, 0xA0}, {}},
      {"NOP immediate", {0x80, 0x12}, {1, 2, 3, 0xFF, 0x20}, {}, {1, 2, 3, 0xFF, 0x20}, {}},
      {"NOP abs,X", {0x1C, 0x00, 0x30}, {1, 2, 3, 0xFF, 0xA3}, {}, {1, 2, 3, 0xFF, 0xA3}, {}},
  };
  for (const UndocCase& c : cases) {
    // The stack pointer is checked too: none of these touches it.
    expectOne(c.name, c.code, c.before, c.mem, c.after,
              static_cast<uint16_t>(kStart + c.code.size()), c.expect);
    if (HasFatalFailure()) return;
  }
}

// ---------------------------------------------------------------------------
// Traps, handlers, count and profile

TEST_F(CpuTest, TrapStandsInForASubroutine) {
  int calls = 0;
  // Returning true tells the CPU to carry on as if the routine had ended with RTS. The handler
  // itself does not touch the stack or the PC.
  cpu->setTrap(0xE456, [&calls](Cpu6502& c) {
    ++calls;
    c.a = 0x42;
    return true;
  });
  load(0x2000, {0x20, 0x56, 0xE4, 0xE8});  // JSR $E456 / INX
  cpu->pc = 0x2000;
  ASSERT_EQ(cpu->step(), Cpu6502::Continue);
  // JSR only moves the PC to the trap address; the handler runs on the next step.
  EXPECT_EQ(cpu->pc, 0xE456);
  ASSERT_EQ(cpu->step(), Cpu6502::Continue);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(cpu->a, 0x42);
  // The return address pushed by JSR was $2002, so execution goes on at $2003 and S is balanced
  // again.
  EXPECT_EQ(cpu->pc, 0x2003);
  EXPECT_EQ(cpu->s, 0xFF);
  EXPECT_EQ(cpu->instructions, 1u);  // the trap is not an instruction
  ASSERT_EQ(cpu->step(), Cpu6502::Continue);
  EXPECT_EQ(cpu->x, 1);
}

TEST_F(CpuTest, TrapThatStopsKeepsOrSetsTheMessage) {
  // Returning false stops the run. Text that the handler puts in message is kept; if it leaves
  // none, a default text naming the address is supplied.
  cpu->setTrap(0x3000, [](Cpu6502& c) {
    c.message = "own text";
    return false;
  });
  cpu->setTrap(0x3100, [](Cpu6502&) { return false; });
  cpu->pc = 0x3000;
  EXPECT_EQ(cpu->step(), Cpu6502::Stopped);
  EXPECT_EQ(cpu->message, "own text");
  // A stopping trap performs no return, so the PC stays on its address.
  EXPECT_EQ(cpu->pc, 0x3000);
  cpu->message.clear();
  cpu->pc = 0x3100;
  EXPECT_EQ(cpu->step(), Cpu6502::Stopped);
  EXPECT_EQ(cpu->message, "stopped by trap at $3100");
}

TEST_F(CpuTest, TrapDoesNotFireWhileItsPageIsMappedElsewhere) {
  bool fired = false;
  // The assignment also supplies the return value, so the trap would let the run continue if it
  // were called.
  cpu->setTrap(0xE456, [&fired](Cpu6502&) { return fired = true; });
  // The mapped page is full of NOPs ($EA), yet the step must stop: with a trap registered at this
  // address, the CPU neither calls it nor runs the bytes mapped over it.
  std::vector<uint8_t> ram(256, 0xEA);
  cpu->readPages[0xE4] = ram.data();
  cpu->pc = 0xE456;
  EXPECT_EQ(cpu->step(), Cpu6502::Stopped);
  EXPECT_FALSE(fired);
  EXPECT_EQ(cpu->message, "the OS is called at $E456 while its ROM is switched off");
  EXPECT_EQ(cpu->instructions, 0u);
}

TEST_F(CpuTest, TrapsCanBeReplacedAndRemovedEvenWhileRunning) {
  std::string log;
  // The capture is too large for std::function's small buffer.
  cpu->setTrap(0x3000, [&log, keep = std::string(64, 'x')](Cpu6502& c) {
    log += "first ";
    c.setTrap(0x3000, [&log](Cpu6502&) {
      log += "second ";
      return false;
    });
    log += keep.substr(0, 1);  // the running trap is still intact
    return false;
  });
  cpu->pc = 0x3000;
  EXPECT_EQ(cpu->step(), Cpu6502::Stopped);
  cpu->pc = 0x3000;
  EXPECT_EQ(cpu->step(), Cpu6502::Stopped);
  // The first step runs the old handler to its end, and the replacement takes effect from the
  // second step on.
  EXPECT_EQ(log, "first xsecond ");
  // An empty function removes the trap, after which the byte at that address executes as ordinary
  // code.
  cpu->setTrap(0x3000, {});
  EXPECT_FALSE(cpu->traps.contains(0x3000));
  cpu->memory[0x3000] = 0xEA;
  cpu->pc = 0x3000;
  EXPECT_EQ(cpu->step(), Cpu6502::Continue);
}

TEST_F(CpuTest, PortbHandlerSeesEveryWriteOnce) {
  std::vector<uint8_t> seen;
  cpu->setPortbHandler([&seen](uint8_t v) { seen.push_back(v); });
  cpu->a = 0xFE;
  ASSERT_EQ(runOne({0x8D, 0x01, 0xD3}), Cpu6502::Continue);  // STA $D301
  // INC reads back the $FE just stored and writes $FF. The handler must see one call with the
  // final value, not one for each bus cycle.
  ASSERT_EQ(runOne({0xEE, 0x01, 0xD3}), Cpu6502::Continue);  // INC $D301
  ASSERT_EQ(runOne({0x8D, 0x00, 0xD3}), Cpu6502::Continue);  // STA $D300: not PORTB
  EXPECT_EQ(seen, (std::vector<uint8_t>{0xFE, 0xFF}));
  // An empty function detaches the handler, so the next store leaves the list at two entries.
  cpu->setPortbHandler({});
  ASSERT_EQ(runOne({0x8D, 0x01, 0xD3}), Cpu6502::Continue);
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(CpuTest, IoReadHandlerRunsBeforeReadsOfTheIoArea) {
  std::vector<uint16_t> reads;
  // The handler places a value in memory just before the instruction reads it, which is how a
  // register whose value changes can be modelled.
  cpu->ioReadHandler = [&reads](Cpu6502& c, uint16_t address) {
    reads.push_back(address);
    c.memory[address] = 0x5A;
  };
  struct IoCase {
    std::vector<uint8_t> code;
    bool called;
  };
  // The rows at $D7FF and $D800 pin down the upper end of the area. Stores and jumps name
  // addresses inside it but do not read them, so they must not trigger the handler.
  const std::vector<IoCase> cases = {
      {{0xAD, 0x0A, 0xD2}, true},   // LDA $D20A
      {{0x2C, 0x1F, 0xD0}, true},   // BIT $D01F
      {{0xEE, 0x00, 0xD0}, true},   // INC $D000
      {{0xBD, 0x00, 0xD7}, true},   // LDA $D700,X (X = $FF: $D7FF)
      {{0x8D, 0x0A, 0xD2}, false},  // STA
      {{0x8E, 0x0A, 0xD2}, false},  // STX
      {{0x8C, 0x0A, 0xD2}, false},  // STY
      {{0x20, 0x0A, 0xD2}, false},  // JSR
      {{0x4C, 0x0A, 0xD2}, false},  // JMP
      {{0xAD, 0x00, 0xD8}, false},  // LDA $D800: outside
      {{0xA9, 0x0A}, false},        // immediate
      {{0x8F, 0x0A, 0xD2}, true},   // SAX: undocumented instructions always call it
      {{0x0C, 0x0A, 0xD2}, true},   // NOP absolute
  };
  for (const IoCase& c : cases) {
    reads.clear();
    // X = $FF makes the indexed row reach $D7FF, and S is put back because the JSR row pushes two
    // bytes.
    cpu->x = 0xFF;
    cpu->s = 0xFF;
    ASSERT_EQ(runOne(c.code), Cpu6502::Continue) << hex(c.code[0]);
    // This only asks whether the handler was called, not how often; the check after the loop
    // requires exactly one call with the exact address.
    EXPECT_EQ(!reads.empty(), c.called) << hex(c.code[0]);
  }
  reads.clear();
  cpu->a = 0;
  ASSERT_EQ(runOne({0xAD, 0x0A, 0xD2}), Cpu6502::Continue);
  EXPECT_EQ(reads, std::vector<uint16_t>{0xD20A});
  EXPECT_EQ(cpu->a, 0x5A);  // the read sees what the handler stored
}

TEST_F(CpuTest, CountsAndProfilesInstructions) {
  // One counter for each possible PC value. The CPU only holds a pointer to the vector, which the
  // test owns.
  std::vector<uint64_t> counts(65536, 0);
  cpu->profile = &counts;
  // The branch at $2001 has offset $FD, or -3, counted from $2003, so it returns to the INX at
  // $2000.
  load(0x2000, {0xE8, 0xD0, 0xFD});  // INX / BNE *-1
  cpu->pc = 0x2000;
  // X starts at 0 and wraps back to 0 on the 256th INX, so the last BNE falls through to $2003.
  // That makes 256 runs of each instruction, 512 in all.
  for (int i = 0; i < 512; ++i) ASSERT_EQ(cpu->step(), Cpu6502::Continue);
  EXPECT_EQ(cpu->instructions, 512u);
  EXPECT_EQ(counts[0x2000], 256u);
  EXPECT_EQ(counts[0x2001], 256u);
  // Counts belong to the address of the opcode; operand bytes get none.
  EXPECT_EQ(counts[0x2002], 0u);
  EXPECT_EQ(cpu->pc, 0x2003);
}

}  // namespace
}  // namespace kvl::sim
