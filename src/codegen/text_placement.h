#pragma once
// Texts away from the code: the long texts placed in the RAM under the OS
// ROM (--text-under-rom) or in extended-memory banks (--text-in-banks), and
// those packed with a dictionary of character pairs (--pack-text).
// TextPlacement owns where each text lies, the packed codes and the bytes
// that go into the banks; the generator asks it and writes the byte code.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "basic/parse_tree.h"
#include "support/compile_result.h"
#include "support/options.h"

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

// Where a text placed away from the code lies.
struct TextPlace {
  int bank = 0;  // 0 under the OS ROM, else an extended-memory bank
  uint16_t address = 0;
};

class TextPlacement {
 public:
  explicit TextPlacement(const Options& options) : options_(options) {}

  // Packs the program's long texts with one pair dictionary, when that
  // saves enough (--pack-text).
  void pack(const Program& program);
  // Whether the runtime fetches the text into a buffer before use: a long
  // text with texts away from the code, or a packed one.
  bool isFetched(const std::string& text) const;
  // Where a long text lies away from the code, placed at its first use;
  // none when texts stay in the program or no area has room for it.
  std::optional<TextPlace> place(const std::string& text);
  // The text's packed codes; null for a text that is not packed.
  const std::vector<uint8_t>* packedCodes(const std::string& text) const;
  // The pair dictionary; empty when nothing is packed.
  const std::vector<uint8_t>& dictionary() const { return dictionary_; }

  // The texts' bytes for the banks and the RAM under the ROM.
  const std::vector<BankData>& bankData() const { return bankData_; }
  // Whether a text has been placed in an extended-memory bank.
  bool placedInBanks() const;
  // Bytes of the texts that found no room and stay in the program.
  uint64_t bytesLeftInProgram() const { return bytesLeft_; }
  uint64_t packedCount() const { return packedCodes_.size(); }
  uint64_t packedBytesBefore() const { return packedBefore_; }
  uint64_t packedBytesAfter() const { return packedAfter_; }

 private:
  void buildFreeAreas();

  const Options& options_;
  std::map<std::string, std::vector<uint8_t>> packedCodes_;  // text -> its packed codes
  std::vector<uint8_t> dictionary_;
  std::map<std::string, TextPlace> places_;
  std::vector<FreeArea> freeAreas_;
  bool freeAreasBuilt_ = false;
  std::set<std::string> withoutRoom_;
  std::vector<BankData> bankData_;
  uint64_t bytesLeft_ = 0;
  uint64_t packedBefore_ = 0;
  uint64_t packedAfter_ = 0;
};

}  // namespace kvl
