#pragma once
// The pair dictionary of --pack-text.

#include <cstdint>
#include <string>
#include <vector>

namespace kvl {

// The dictionary (two bytes a pair, codes 128 to 254) and, for every text
// given, its packed codes in the same order.
struct PairDictionary {
  std::vector<uint8_t> dictionary;
  std::vector<std::vector<uint8_t>> codes;
};

PairDictionary buildPairDictionary(const std::vector<std::string>& texts);

// A free area for texts: [from, to) in a bank (0 the RAM under the ROM).
struct FreeArea {
  int bank = 0;
  int from = 0;
  int to = 0;
};

}  // namespace kvl
