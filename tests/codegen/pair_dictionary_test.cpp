// The pair dictionary of --pack-text: which pairs are made, in which order,
// how deep they may nest, and the codes each text packs to.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/text_placement.h"

namespace kvl {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

struct DictionaryCase {
  const char* name;
  std::vector<std::string> texts;
  Bytes dictionary;
  std::vector<Bytes> codes;
};

TEST(PairDictionary, PairsAndCodes) {
  const DictionaryCase cases[] = {
      // (A,B) counts 4 and becomes 128; (128,128) then counts 2, too few.
      {"ABABABAB alone", {"ABABABAB"}, bytesOf("AB"), {{128, 128, 128, 128}}},
      {"no pair three times", {"ABCDEFGH"}, {}, {bytesOf("ABCDEFGH")}},
      // Characters of 128 and up are escaped and never form pairs.
      {"inverse video",
       {std::string(4, '\xC1')},
       {},
       {{255, 0xC1, 255, 0xC1, 255, 0xC1, 255, 0xC1}}},
      // (A,B) and (X,Y) both count 3: the smaller left symbol goes first.
      // A run of three 128s counts one pair, not two.
      {"ties go to the smaller symbol",
       {"XYXYXY", "ABABAB"},
       bytesOf("ABXY"),
       {{129, 129, 129}, {128, 128, 128}}},
      // Four equal symbols count two pairs: (A,A) counts 6, then (128,128)
      // counts 3; with two texts it would count 2 and stay unpaired.
      {"runs count in pairs that do not overlap",
       {"AAAA", "AAAA", "AAAA"},
       {'A', 'A', 128, 128},
       {{129}, {129}, {129}}},
      {"two runs are not enough for the second pair",
       {"AAAA", "AAAA"},
       {'A', 'A'},
       {{128, 128}, {128, 128}}},
  };
  for (const DictionaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PairDictionary built = buildPairDictionary(c.texts);
    EXPECT_EQ(built.dictionary, c.dictionary);
    EXPECT_EQ(built.codes, c.codes);
  }
}

// Prefixes of A..U, one of each length from 2 to 21: every step the pair
// that extends the longest chain is the most frequent, until the chain is
// 16 deep; the pair that would make it 17 is passed over for (R,S), which
// is less frequent.
TEST(PairDictionary, PairsNestNoDeeperThanSixteen) {
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTU";
  std::vector<std::string> texts;
  for (size_t length = 2; length <= letters.size(); ++length)
    texts.push_back(letters.substr(0, length));
  Bytes dictionary = {'A', 'B'};
  for (int k = 1; k < 16; ++k) {
    dictionary.push_back(static_cast<uint8_t>(128 + k - 1));
    dictionary.push_back(static_cast<uint8_t>('A' + k + 1));
  }
  dictionary.push_back('R');
  dictionary.push_back('S');
  const PairDictionary built = buildPairDictionary(texts);
  EXPECT_EQ(built.dictionary, dictionary);
  ASSERT_EQ(built.codes.size(), texts.size());
  EXPECT_EQ(built.codes[16], (Bytes{143, 'R'}));            // A..R
  EXPECT_EQ(built.codes[17], (Bytes{143, 144}));            // A..S
  EXPECT_EQ(built.codes[19], (Bytes{143, 144, 'T', 'U'}));  // A..U
}

}  // namespace
}  // namespace kvl
