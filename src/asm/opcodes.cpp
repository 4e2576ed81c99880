#include "asm/opcodes.h"

#include "support/text.h"

namespace kvl {

std::optional<Mnemonic> findMnemonic(std::string_view text) {
  if (text.size() != 3) return std::nullopt;
  char upper[3];
  for (int i = 0; i < 3; ++i) upper[i] = toUpper(text[i]);
  std::string_view key(upper, 3);
  for (int m = 0; m < kMnemonicCount; ++m) {
    if (mnemonicNames[m] == key) return static_cast<Mnemonic>(m);
  }
  return std::nullopt;
}

int instructionLength(AddressMode mode) {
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

Mnemonic inverseBranch(Mnemonic mnemonic) {
  switch (mnemonic) {
    case Mnemonic::BCC: return Mnemonic::BCS;
    case Mnemonic::BCS: return Mnemonic::BCC;
    case Mnemonic::BEQ: return Mnemonic::BNE;
    case Mnemonic::BNE: return Mnemonic::BEQ;
    case Mnemonic::BMI: return Mnemonic::BPL;
    case Mnemonic::BPL: return Mnemonic::BMI;
    case Mnemonic::BVC: return Mnemonic::BVS;
    case Mnemonic::BVS: return Mnemonic::BVC;
    default: return mnemonic;
  }
}

}  // namespace kvl
