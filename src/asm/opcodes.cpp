/*
 * Looks up mnemonics by text and pairs each branch with its opposite. Two tables built at compile
 * time from mnemonicNames serve the lookup: one holds each name as a number, the other the index
 * range for each first letter. findMnemonic picks the range by letter and compares numbers inside
 * it, so the position found is the Mnemonic value itself.
 */
#include "asm/opcodes.h"

#include <algorithm>

#include "support/text.h"

namespace kvl {

namespace {

// Three characters as one number that orders like the text.
constexpr uint32_t packName(char a, char b, char c) {
  // "ADC" becomes $414443. The casts to uint8_t keep a negative char from spreading its sign over
  // the other bytes.
  return uint32_t{static_cast<uint8_t>(a)} << 16 | uint32_t{static_cast<uint8_t>(b)} << 8 |
         static_cast<uint8_t>(c);
}

constexpr std::array<uint32_t, kMnemonicCount> packedNames = [] {
  std::array<uint32_t, kMnemonicCount> packed{};
  for (int m = 0; m < kMnemonicCount; ++m)
    packed[m] = packName(mnemonicNames[m][0], mnemonicNames[m][1], mnemonicNames[m][2]);
  return packed;
}();

// The names in alphabetical order, grouped by their first letter: those
// beginning with letter L are the indices namesFrom[L - 'A'] up to
// namesFrom[L - 'A' + 1].
constexpr std::array<uint8_t, 27> namesFrom = [] {
  std::array<uint8_t, 27> from{};
  int m = 0;
  // A holds 0 to 2, so B starts at 3 and C at 13. A letter without names, such as F, gets an empty
  // range.
  for (int letter = 0; letter < 26; ++letter) {
    from[letter] = static_cast<uint8_t>(m);
    while (m < kMnemonicCount && mnemonicNames[m][0] == 'A' + letter) ++m;
  }
  from[26] = static_cast<uint8_t>(m);
  return from;
}();

// A name out of order would also stop the scan above early and leave namesFrom[26] below the
// count.
static_assert(std::is_sorted(mnemonicNames.begin(), mnemonicNames.end()) &&
                  namesFrom[26] == kMnemonicCount,
              "findMnemonic takes the names in alphabetical order");

}  // namespace

std::optional<Mnemonic> findMnemonic(std::string_view text) {
  if (text.size() != 3) return std::nullopt;
  const char first = toUpper(text[0]);
  // Keeps the index into namesFrom within the alphabet.
  if (first < 'A' || first > 'Z') return std::nullopt;
  const uint32_t key = packName(first, toUpper(text[1]), toUpper(text[2]));
  // At most ten comparisons, for the letter B.
  for (int m = namesFrom[first - 'A']; m < namesFrom[first - 'A' + 1]; ++m)
    if (packedNames[m] == key) return static_cast<Mnemonic>(m);
  return std::nullopt;
}

// The pairs are symmetric, so applying it twice gives the first branch back.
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
