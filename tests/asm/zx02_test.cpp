// ZX02: the stream's exact bytes where they are fixed, round trips through
// the compiler's decompressor and through a second decoder written from the
// stream's description, the stream lengths against the exhaustive parse that
// tries every offset at every position, and streams made to be wrong.

#include "asm/zx02.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "asm/zx02_matches.h"
#include "helpers/zx02_reference.h"

namespace kvl {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes repeated(const Bytes& piece, size_t count) {
  Bytes out;
  while (out.size() < count) out.insert(out.end(), piece.begin(), piece.end());
  out.resize(count);
  return out;
}

// Copies of a random piece with a few bytes changed in each: chains of one
// offset with short literal runs between its matches.
Bytes mutatedCopies(size_t piece, size_t copies, uint32_t seed) {
  Bytes base = test::randomBytes(piece, seed);
  const Bytes noise = test::randomBytes(piece * copies, seed + 1);
  Bytes out;
  for (size_t c = 0; c < copies; ++c)
    for (size_t i = 0; i < piece; ++i) {
      const uint8_t n = noise[c * piece + i];
      if (n < 8) base[i] = n;  // one byte in 32 changes
      out.push_back(base[i]);
    }
  return out;
}

// Mostly zero bytes with a few small values: an empty screen with text.
Bytes sparse(size_t count, uint32_t seed, int keep) {
  Bytes out = test::randomBytes(count, seed);
  for (uint8_t& b : out) b = b < keep ? b : 0;
  return out;
}

// A text screen of 24 rows of 40 columns, rows alike but for a few columns.
Bytes screenRows() {
  Bytes out;
  for (int row = 0; row < 24; ++row)
    for (int column = 0; column < 40; ++column)
      out.push_back(column < 2 || column > 30 ? 0 : static_cast<uint8_t>(33 + (column * 7 + row % 3) % 26));
  return out;
}

// Eight-byte glyphs, many alike: a character set.
Bytes glyphs() {
  Bytes out;
  for (int c = 0; c < 128; ++c)
    for (int line = 0; line < 8; ++line)
      out.push_back(line == 0 || line == 7 ? 0 : static_cast<uint8_t>(((c * 37) >> (line % 3)) & 0x7E));
  return out;
}

struct Input {
  std::string name;
  Bytes bytes;
};

std::vector<Input> sampleInputs() {
  std::vector<Input> inputs = {
      {"two bytes", {1, 2}},
      {"two equal bytes", {5, 5}},
      {"three bytes", {9, 9, 1}},
      {"run of 300", Bytes(300, 0x55)},
      {"run of 1000", Bytes(1000, 0)},
      {"period 3", repeated(text("ABC"), 500)},
      {"period 300", repeated(test::randomBytes(300, 3), 1500)},
      {"sentence", repeated(text("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG. "), 1200)},
      {"random", test::randomBytes(1500, 1)},
      {"random, two bits", [] {
         Bytes b = test::randomBytes(2000, 2);
         for (uint8_t& x : b) x &= 3;
         return b;
       }()},
      {"sparse", sparse(2500, 5, 25)},
      {"screen", screenRows()},
      {"character set", glyphs()},
      {"mutated copies", mutatedCopies(180, 10, 7)},
  };
  // Short inputs of all kinds, where chains over every offset count most.
  for (uint32_t seed = 0; seed < 24; ++seed) {
    Bytes b = test::randomBytes(40 + seed * 53 % 900, 100 + seed);
    for (uint8_t& x : b) {
      switch (seed % 4) {
        case 1: x &= 7; break;
        case 2: x = x < 40 ? x : 0; break;
        case 3: x = (x & 1) ? 'A' : 0; break;
        default: break;
      }
    }
    inputs.push_back({"mixed " + std::to_string(seed), b});
  }
  return inputs;
}

std::vector<test::Block> asReference(const std::vector<Zx02Block>& blocks) {
  std::vector<test::Block> out;
  for (const Zx02Block& block : blocks) out.push_back({block.index, block.offset});
  return out;
}

// Writes a stream bit by bit as the format lays it out, any code allowed:
// bits into bit bytes that are appended when their first bit is needed, data
// bytes in between, and the bit after an offset byte into its bit 0.
class StreamBuilder {
 public:
  StreamBuilder& bit(int b) {
    if (intoOffsetByte_) {
      intoOffsetByte_ = false;
      if (b) bytes.back() |= 1;
      return *this;
    }
    if (mask_ == 0) {
      bytes.push_back(0);
      at_ = bytes.size() - 1;
      mask_ = 0x80;
    }
    if (b) bytes[at_] |= mask_;
    mask_ >>= 1;
    return *this;
  }
  // Elias gamma of any value, more than 8 data bits included.
  StreamBuilder& code(int value) {
    int top = 0;
    while ((value >> (top + 1)) != 0) ++top;
    for (int k = top - 1; k >= 0; --k) bit(1).bit((value >> k) & 1);
    return bit(0);
  }
  StreamBuilder& byte(uint8_t b) {
    bytes.push_back(b);
    return *this;
  }
  StreamBuilder& offsetByte(uint8_t b) {
    bytes.push_back(b);
    intoOffsetByte_ = true;
    return *this;
  }
  StreamBuilder& end() { return bit(1).code(256); }

  Bytes bytes;

 private:
  size_t at_ = 0;
  int mask_ = 0;
  bool intoOffsetByte_ = false;
};

std::optional<Bytes> decompress(const Bytes& stream, size_t limit) {
  return zx02Decompress(stream.data(), stream.size(), limit);
}

TEST(Zx02, OneByteIsFourFixedBytes) {
  for (const int x : {0x00, 0x41, 0xFF}) {
    SCOPED_TRACE(x);
    const Bytes one = {static_cast<uint8_t>(x)};
    EXPECT_EQ(zx02Compress(one), (Bytes{0x6A, static_cast<uint8_t>(x), 0xAA, 0x80}));
  }
  EXPECT_TRUE(zx02Compress({}).empty());
  EXPECT_TRUE(zx02Optimize({}).empty());
}

// One literal, a repeat of offset 1 for 43 bytes and a new-offset match of
// 256: no code beyond Elias(256), 63 bits in 8 bytes.
TEST(Zx02, RunOfThreeHundred) {
  const Bytes run(300, 0x2A);
  const std::vector<Zx02Block> blocks = zx02Optimize(run);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].index, 0);
  EXPECT_EQ(blocks[0].offset, 0);
  EXPECT_EQ(blocks[1].index, 43);
  EXPECT_EQ(blocks[1].offset, 1);
  EXPECT_EQ(blocks[2].index, 299);
  EXPECT_EQ(blocks[2].offset, 1);
  const Bytes stream = zx02Compress(run);
  EXPECT_EQ(stream.size(), 8u);
  std::string error;
  EXPECT_EQ(test::referenceDecode(stream, error), run) << error;
}

// Written from chosen parses: a repeat code only right after literals, and a
// one-byte new-offset match as Elias(256). The second decoder reads them as
// meant.
TEST(Zx02, WriterUsesTheCodeEachBlockNeeds) {
  struct Case {
    const char* name;
    Bytes data;
    std::vector<Zx02Block> blocks;
  };
  const Case cases[] = {
      // ABCD, then twice 4 bytes from offset 4: the second match follows a
      // match, so it needs a new-offset code although its offset is the last.
      {"two matches with one offset", text("ABCDABCDABCD"), {{3, 0}, {7, 4}, {11, 4}}},
      // After literals the same offset is a repeat: 2 bits instead of 17.
      {"repeat after literals", text("ABCDABCDxBCDx"), {{3, 0}, {7, 4}, {8, 0}, {12, 4}}},
      {"one-byte match", text("ABCDA"), {{3, 0}, {4, 4}}},
      {"one-byte match far back", [] {
         Bytes b = test::randomBytes(200, 11);
         b.push_back(b[0]);
         return b;
       }(), {{199, 0}, {200, 200}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes stream = zx02Write(c.data, c.blocks);
    EXPECT_EQ(stream, test::referenceEncode(c.data, asReference(c.blocks)));
    std::string error;
    EXPECT_EQ(test::referenceDecode(stream, error), c.data) << error;
    EXPECT_EQ(decompress(stream, c.data.size()), c.data);
  }
}

// Every stream decodes back, with both decoders; and none is longer than the
// exhaustive parse's stream.
TEST(Zx02, NoLongerThanTheExhaustiveParse) {
  for (const Input& input : sampleInputs()) {
    SCOPED_TRACE(input.name);
    const Bytes stream = zx02Compress(input.bytes);
    std::string error;
    EXPECT_EQ(test::referenceDecode(stream, error), input.bytes) << error;
    EXPECT_EQ(decompress(stream, input.bytes.size()), input.bytes);
    const std::vector<test::Block> parse = test::referenceParse(input.bytes);
    const Bytes reference = test::referenceEncode(input.bytes, parse);
    EXPECT_LE(stream.size(), reference.size());
  }
}

// Large inputs: round trips only (the exhaustive parse takes minutes on them;
// the slow tests compare those).
TEST(Zx02, LargeInputsRoundTrip) {
  const Input inputs[] = {
      {"65535 random bytes", test::randomBytes(65535, 21)},
      {"65535 zero bytes", Bytes(65535, 0)},
      {"65535 bytes of a sentence", repeated(text("PRINT \"HELLO, WORLD\":GOTO 10\n"), 65535)},
      {"65535 bytes of mutated copies", mutatedCopies(4096, 16, 23)},
  };
  for (const Input& input : inputs) {
    SCOPED_TRACE(input.name);
    const Bytes stream = zx02Compress(input.bytes);
    std::string error;
    EXPECT_EQ(test::referenceDecode(stream, error), input.bytes) << error;
    EXPECT_EQ(decompress(stream, input.bytes.size()), input.bytes);
  }
}

TEST(Zx02, OutputLimitIsExact) {
  const Bytes data = repeated(text("PACK ME "), 700);
  const Bytes stream = zx02Compress(data);
  EXPECT_FALSE(decompress(stream, data.size() - 1));
  EXPECT_EQ(decompress(stream, data.size()), data);
  EXPECT_EQ(decompress(stream, data.size() + 1000), data);
}

TEST(Zx02, CutStreamsFail) {
  for (const Bytes& data : {Bytes{7}, repeated(text("ABCAB"), 300), test::randomBytes(200, 9)}) {
    const Bytes stream = zx02Compress(data);
    for (size_t cut = 0; cut < stream.size(); ++cut) {
      SCOPED_TRACE(cut);
      // An exact-size copy, so that a read past the end shows under the
      // address sanitizer.
      const Bytes part(stream.begin(), stream.begin() + cut);
      EXPECT_FALSE(decompress(part, data.size()));
    }
    // Bytes after the end marker are ignored.
    Bytes longer = stream;
    longer.insert(longer.end(), {1, 2, 3});
    EXPECT_EQ(decompress(longer, data.size()), data);
  }
}

// Streams made to be wrong: the decoder stops on each, with no read or
// write outside its buffers.
TEST(Zx02, CraftedStreamsFail) {
  // One literal 'A', then a new offset of 2 (high part 1, low byte 1 * 2).
  auto afterA = [] { return StreamBuilder().code(1).byte('A').bit(1).code(1).offsetByte(2); };
  Bytes longLiterals = StreamBuilder().code(257).bytes;
  for (int i = 0; i < 257; ++i) longLiterals.push_back('x');
  struct Case {
    const char* name;
    Bytes stream;
    size_t limit;
  };
  const Case cases[] = {
      {"offset before the output", afterA().code(1).bit(0).code(1).byte('B').end().bytes, 10},
      {"one-byte match before the output", afterA().code(256).bit(0).code(1).byte('B').end().bytes, 10},
      {"literals past the length", StreamBuilder().code(3).byte('A').byte('B').byte('C').end().bytes, 2},
      {"repeat past the length", StreamBuilder().code(1).byte('A').bit(0).code(9).end().bytes, 5},
      {"nine data bits", StreamBuilder().code(600).bytes, 60000},
      // 257 takes 8 data bits like 256, but the runtime's unpacker keeps
      // codes in one byte and would read it as 1.
      {"a literal run of 257", [&] {
         StreamBuilder s;
         s.bytes = longLiterals;
         return s.end().bytes;
       }(), 60000},
      {"a high part of 300", StreamBuilder().code(1).byte('A').bit(1).code(300).offsetByte(0).code(1).end().bytes, 60000},
      {"empty", {}, 10},
      {"literals cut short", StreamBuilder().code(2).byte('A').bytes, 10},
      {"no end marker", StreamBuilder().code(1).byte('A').bytes, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(decompress(c.stream, c.limit));
  }
  // Streams made the same way, but right, decode.
  EXPECT_EQ(decompress(StreamBuilder().code(1).byte('A').bit(0).code(9).end().bytes, 10),
            Bytes(10, 'A'));
  EXPECT_EQ(decompress(StreamBuilder().code(2).byte('A').byte('B').bit(1).code(1).offsetByte(2).code(1).end().bytes, 10),
            text("ABAB"));
}

// The suffix order and the longest match of each offset class, against
// plain search.
TEST(Zx02MatchFinder, AgreesWithPlainSearch) {
  for (uint32_t seed = 0; seed < 40; ++seed) {
    Bytes data = test::randomBytes(20 + seed * 97 % 1200, seed);
    for (uint8_t& b : data) b = seed % 3 == 0 ? b & 1 : seed % 3 == 1 ? b & 3 : b;
    const int n = static_cast<int>(data.size());
    const std::vector<int32_t> order = zx02::sortSuffixes(data);
    auto before = [&](int a, int b) {
      const int la = std::min(256, n - a);
      const int lb = std::min(256, n - b);
      for (int i = 0; i < std::min(la, lb); ++i)
        if (data[a + i] != data[b + i]) return data[a + i] < data[b + i];
      return la != lb ? la < lb : a < b;
    };
    for (int r = 1; r < n; ++r) ASSERT_TRUE(before(order[r - 1], order[r])) << seed << " " << r;

    zx02::MatchFinder finder(data, kZx02MaxOffset);
    zx02::ClassMatches found;
    for (int p = 1; p < n; ++p) {
      finder.matchesAt(p, found);
      for (int c = 0; c < zx02::kOffsetClasses; ++c) {
        int longest = 0;
        const zx02::OffsetClass range = zx02::kOffsetClassRanges[c];
        for (int o = range.low; o <= std::min(range.high, p); ++o)
          longest = std::max(longest, zx02::matchLength(data.data(), p, o, std::min(256, n - p)));
        ASSERT_EQ(found[c].length, longest) << seed << " " << p << " " << c;
        if (longest > 0) {
          EXPECT_EQ(zx02::matchLength(data.data(), p, found[c].offset, std::min(256, n - p)), longest);
        }
      }
    }
  }
}

}  // namespace
}  // namespace kvl
