#include "asm/opcodes.h"

#include <algorithm>

#include "support/text.h"

namespace kvl {

namespace {

// Three characters as one number that orders like the text.
constexpr uint32_t packName(char a, char b, char c) {
  return uint32_t{static_cast<uint8_t>(a)} << 16 | uint32_t{static_cast<uint8_t>(b)} << 8 |
         static_cast<uint8_t>(c);
}

constexpr std::array<uint32_t, kMnemonicCount> packedNames = [] {
  std::array<uint32_t, kMnemonicCount> packed{};
  for (int m = 0; m < kMnemonicCount; ++m)
    packed[m] = packName(mnemonicNames[m][0], mnemonicNames[m][1], mnemonicNames[m][2]);
  return packed;
}();

static_assert(std::is_sorted(packedNames.begin(), packedNames.end()),
              "findMnemonic searches the names in alphabetical order");

}  // namespace

std::optional<Mnemonic> findMnemonic(std::string_view text) {
  if (text.size() != 3) return std::nullopt;
  const uint32_t key = packName(toUpper(text[0]), toUpper(text[1]), toUpper(text[2]));
  const auto found = std::lower_bound(packedNames.begin(), packedNames.end(), key);
  if (found == packedNames.end() || *found != key) return std::nullopt;
  return static_cast<Mnemonic>(found - packedNames.begin());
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
