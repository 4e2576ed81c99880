#pragma once
// The instruction set of the NMOS 6502: the 56 documented mnemonics, the 13
// addressing modes and the opcode of every documented instruction (151 in
// all). The assembler, the peephole pass, the text outputs and the simulator's
// decoder all read these same constant tables.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kvl {

// Index of an instruction name in alphabetical order.
enum class Mnemonic : uint8_t {
  ADC, AND, ASL, BCC, BCS, BEQ, BIT, BMI, BNE, BPL, BRK, BVC, BVS, CLC,
  CLD, CLI, CLV, CMP, CPX, CPY, DEC, DEX, DEY, EOR, INC, INX, INY, JMP,
  JSR, LDA, LDX, LDY, LSR, NOP, ORA, PHA, PHP, PLA, PLP, ROL, ROR, RTI,
  RTS, SBC, SEC, SED, SEI, STA, STX, STY, TAX, TAY, TSX, TXA, TXS, TYA,
};

inline constexpr int kMnemonicCount = 56;

enum class AddressMode : uint8_t {
  Implied,      // no operand
  Accumulator,  // no operand, A or @
  Immediate,    // #e, #<e, #>e
  ZeroPage,     // e
  ZeroPageX,    // e,X
  ZeroPageY,    // e,Y
  Absolute,     // e
  AbsoluteX,    // e,X
  AbsoluteY,    // e,Y
  Indirect,     // (e)
  IndirectX,    // (e,X)
  IndirectY,    // (e),Y
  Relative,     // e, the branch target
};

inline constexpr int kAddressModeCount = 13;

// Three upper-case letters per mnemonic, indexed by Mnemonic.
inline constexpr std::array<std::string_view, kMnemonicCount> mnemonicNames = {
    "ADC", "AND", "ASL", "BCC", "BCS", "BEQ", "BIT", "BMI", "BNE", "BPL", "BRK", "BVC", "BVS", "CLC",
    "CLD", "CLI", "CLV", "CMP", "CPX", "CPY", "DEC", "DEX", "DEY", "EOR", "INC", "INX", "INY", "JMP",
    "JSR", "LDA", "LDX", "LDY", "LSR", "NOP", "ORA", "PHA", "PHP", "PLA", "PLP", "ROL", "ROR", "RTI",
    "RTS", "SBC", "SEC", "SED", "SEI", "STA", "STX", "STY", "TAX", "TAY", "TSX", "TXA", "TXS", "TYA",
};

// opcodeTable[mnemonic][mode]: the opcode byte, or -1 where the processor has
// no such instruction.
using OpcodeRow = std::array<int32_t, kAddressModeCount>;

namespace opcode_detail {
inline constexpr int32_t _ = -1;
}  // namespace opcode_detail

inline constexpr std::array<OpcodeRow, kMnemonicCount> opcodeTable = [] {
  using opcode_detail::_;
  //      Imp   Acc   Imm   ZP    ZPX   ZPY   Abs   AbsX  AbsY  Ind   IndX  IndY  Rel
  return std::array<OpcodeRow, kMnemonicCount>{{
      {_,    _,    0x69, 0x65, 0x75, _,    0x6D, 0x7D, 0x79, _,    0x61, 0x71, _},     // ADC
      {_,    _,    0x29, 0x25, 0x35, _,    0x2D, 0x3D, 0x39, _,    0x21, 0x31, _},     // AND
      {_,    0x0A, _,    0x06, 0x16, _,    0x0E, 0x1E, _,    _,    _,    _,    _},     // ASL
      {_,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    0x90},  // BCC
      {_,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    0xB0},  // BCS
      {_,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    0xF0},  // BEQ
      {_,    _,    _,    0x24, _,    _,    0x2C, _,    _,    _,    _,    _,    _},     // BIT
      {_,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    0x30},  // BMI
      {_,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    0xD0},  // BNE
      {_,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    0x10},  // BPL
      {0x00, _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _},     // BRK
      {_,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    0x50},  // BVC
      {_,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    0x70},  // BVS
      {0x18, _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _},     // CLC
      {0xD8, _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _},     // CLD
      {0x58, _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _},     // CLI
      {0xB8, _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _},     // CLV
      {_,    _,    0xC9, 0xC5, 0xD5, _,    0xCD, 0xDD, 0xD9, _,    0xC1, 0xD1, _},     // CMP
      {_,    _,    0xE0, 0xE4, _,    _,    0xEC, _,    _,    _,    _,    _,    _},     // CPX
      {_,    _,    0xC0, 0xC4, _,    _,    0xCC, _,    _,    _,    _,    _,    _},     // CPY
      {_,    _,    _,    0xC6, 0xD6, _,    0xCE, 0xDE, _,    _,    _,    _,    _},     // DEC
      {0xCA, _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _},     // DEX
      {0x88, _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _},     // DEY
      {_,    _,    0x49, 0x45, 0x55, _,    0x4D, 0x5D, 0x59, _,    0x41, 0x51, _},     // EOR
      {_,    _,    _,    0xE6, 0xF6, _,    0xEE, 0xFE, _,    _,    _,    _,    _},     // INC
      {0xE8, _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _},     // INX
      {0xC8, _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _},     // INY
      {_,    _,    _,    _,    _,    _,    0x4C, _,    _,    0x6C, _,    _,    _},     // JMP
      {_,    _,    _,    _,    _,    _,    0x20, _,    _,    _,    _,    _,    _},     // JSR
      {_,    _,    0xA9, 0xA5, 0xB5, _,    0xAD, 0xBD, 0xB9, _,    0xA1, 0xB1, _},     // LDA
      {_,    _,    0xA2, 0xA6, _,    0xB6, 0xAE, _,    0xBE, _,    _,    _,    _},     // LDX
      {_,    _,    0xA0, 0xA4, 0xB4, _,    0xAC, 0xBC, _,    _,    _,    _,    _},     // LDY
      {_,    0x4A, _,    0x46, 0x56, _,    0x4E, 0x5E, _,    _,    _,    _,    _},     // LSR
      {0xEA, _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _},     // NOP
      {_,    _,    0x09, 0x05, 0x15, _,    0x0D, 0x1D, 0x19, _,    0x01, 0x11, _},     // ORA
      {0x48, _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _},     // PHA
      {0x08, _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _},     // PHP
      {0x68, _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _},     // PLA
      {0x28, _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _},     // PLP
      {_,    0x2A, _,    0x26, 0x36, _,    0x2E, 0x3E, _,    _,    _,    _,    _},     // ROL
      {_,    0x6A, _,    0x66, 0x76, _,    0x6E, 0x7E, _,    _,    _,    _,    _},     // ROR
      {0x40, _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _},     // RTI
      {0x60, _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _},     // RTS
      {_,    _,    0xE9, 0xE5, 0xF5, _,    0xED, 0xFD, 0xF9, _,    0xE1, 0xF1, _},     // SBC
      {0x38, _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _},     // SEC
      {0xF8, _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _},     // SED
      {0x78, _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _},     // SEI
      {_,    _,    _,    0x85, 0x95, _,    0x8D, 0x9D, 0x99, _,    0x81, 0x91, _},     // STA
      {_,    _,    _,    0x86, _,    0x96, 0x8E, _,    _,    _,    _,    _,    _},     // STX
      {_,    _,    _,    0x84, 0x94, _,    0x8C, _,    _,    _,    _,    _,    _},     // STY
      {0xAA, _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _},     // TAX
      {0xA8, _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _},     // TAY
      {0xBA, _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _},     // TSX
      {0x8A, _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _},     // TXA
      {0x9A, _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _},     // TXS
      {0x98, _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _,    _},     // TYA
  }};
}();

// The mnemonic of a three-character text in any case; none for anything else.
std::optional<Mnemonic> findMnemonic(std::string_view text);

// Bytes of an instruction in this mode, opcode included; 1 for a value outside
// the modes.
constexpr int instructionLength(AddressMode mode) {
  switch (mode) {
    case AddressMode::Implied:
    case AddressMode::Accumulator:
      return 1;
    case AddressMode::Immediate:
    case AddressMode::ZeroPage:
    case AddressMode::ZeroPageX:
    case AddressMode::ZeroPageY:
    case AddressMode::IndirectX:
    case AddressMode::IndirectY:
    case AddressMode::Relative:
      return 2;
    case AddressMode::Absolute:
    case AddressMode::AbsoluteX:
    case AddressMode::AbsoluteY:
    case AddressMode::Indirect:
      return 3;
  }
  return 1;
}

// The branch testing the opposite condition (BCC/BCS, BEQ/BNE, BMI/BPL,
// BVC/BVS); any other mnemonic is returned unchanged.
Mnemonic inverseBranch(Mnemonic mnemonic);

}  // namespace kvl
