// The packed-data container: stored or ZX02, every message of unpacking, and
// the containers XUNPACK would read otherwise that are refused.

#include "asm/packed_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm/zx02.h"
#include "helpers/zx02_reference.h"

namespace kvl {
namespace {

using Bytes = std::vector<uint8_t>;

// The length goes low byte first: 3000 is $0BB8, stored as $B8 $0B. Lengths above 65535 would lose
// their upper bits.
Bytes header(uint8_t format, uint8_t width, size_t length) {
  return {format, width, static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8)};
}

// Takes the left side by value so that it can grow and be returned, which lets header, stream and
// trailing bytes be chained in one expression.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// An unexpected success is recorded as a failure but does not stop the test; the caller still
// compares whatever text is in error.
std::string packError(const Bytes& bytes) {
  std::string error;
  EXPECT_FALSE(packData(bytes, error));
  return error;
}

std::string unpackError(const Bytes& container) {
  std::string error;
  EXPECT_FALSE(unpackData(container, error));
  return error;
}

TEST(PackedData, PackedIsZx02WhenShorterElseStored) {
  std::string error;
  const Bytes text(3000, 'A');
  const auto packed = packData(text, error);
  ASSERT_TRUE(packed) << error;
  EXPECT_EQ(Bytes(packed->begin(), packed->begin() + 4), header(kPackedZx02, 0, 3000));
  // The payload must be the compressor's output byte for byte, with nothing between it and the
  // four header bytes.
  EXPECT_EQ(Bytes(packed->begin() + 4, packed->end()), zx02Compress(text));
  EXPECT_EQ(unpackData(*packed, error), text);

  // One byte (its stream is 4 bytes) and random bytes are stored as they are.
  for (const Bytes& bytes : {Bytes{0x42}, test::randomBytes(500, 3)}) {
    const auto stored = packData(bytes, error);
    ASSERT_TRUE(stored) << error;
    EXPECT_EQ(*stored, header(kPackedStored, 0, bytes.size()) + bytes);
    EXPECT_EQ(unpackData(*stored, error), bytes);
  }
}

// A stream exactly as long as the input is not shorter: stored.
TEST(PackedData, StreamAsLongAsTheInputIsStored) {
  Bytes equal;
  // Tries inputs of 8 to 31 bytes until one compresses to exactly its own length. Keeping only the
  // low three bits leaves eight possible values, so repeats are frequent enough for the stream to
  // come near the input's size.
  for (uint32_t seed = 0; equal.empty() && seed < 5000; ++seed) {
    Bytes b = test::randomBytes(8 + seed % 24, seed);
    for (uint8_t& x : b) x &= 7;
    if (zx02Compress(b).size() == b.size()) equal = b;
  }
  // Without such an input the boundary between the two formats would go unchecked.
  ASSERT_FALSE(equal.empty());
  std::string error;
  EXPECT_EQ(packData(equal, error), header(kPackedStored, 0, equal.size()) + equal);
}

TEST(PackedData, SizeLimits) {
  std::string error;
  // 65535 is the largest length two header bytes can hold; 65536 would be written as 0.
  const Bytes largest(65535, 0x20);
  const auto packed = packData(largest, error);
  ASSERT_TRUE(packed) << error;
  EXPECT_EQ((*packed)[2], 0xFF);
  EXPECT_EQ((*packed)[3], 0xFF);
  EXPECT_EQ(packError(Bytes(65536, 1)), "65536 bytes: packed data is 65535 bytes at most");
  EXPECT_EQ(packError({}), "there is nothing to pack");
}

TEST(PackedData, UnpackMessages) {
  // This stream is good for exactly 100 bytes, so each ZX02 case below fails for one reason only:
  // a length of 101, 99 or 0, a missing last byte, or a width.
  const Bytes stream = zx02Compress(Bytes(100, 'Z'));
  struct Case {
    const char* name;
    Bytes container;
    std::string message;
  };
  const Case cases[] = {
      {"empty", {}, "too short to be packed data: the header alone is 4 bytes"},
      {"three bytes", {0, 0, 1}, "too short to be packed data: the header alone is 4 bytes"},
      {"stored, short", header(0, 0, 5) + Bytes{1, 2, 3, 4},
       "stored data ends before the 5 bytes its header says"},
      {"stored, none of 65535", header(0, 0, 65535),
       "stored data ends before the 65535 bytes its header says"},
      {"stream gives fewer", header(2, 0, 101) + stream, "the ZX02 stream is damaged"},
      {"stream gives more", header(2, 0, 99) + stream, "the ZX02 stream is damaged"},
      {"stream cut", header(2, 0, 100) + Bytes(stream.begin(), stream.end() - 1),
       "the ZX02 stream is damaged"},
      {"ZX02 of nothing", header(2, 0, 0) + stream, "the ZX02 stream is damaged"},
      {"format 1", header(1, 0, 3) + Bytes{1, 2, 3},
       "not packed data this compiler reads (format 1, width 0): stored and ZX02 without a width are"},
      {"format 255", header(255, 7, 3),
       "not packed data this compiler reads (format 255, width 7): stored and ZX02 without a width are"},
      {"ZX02 with a width", header(2, 1, 100) + stream,
       "not packed data this compiler reads (format 2, width 1): stored and ZX02 without a width are"},
      // XUNPACK stops with a value error on any width: so does --unpack.
      {"stored with a width", header(0, 2, 3) + Bytes{1, 2, 3},
       "not packed data this compiler reads (format 0, width 2): stored and ZX02 without a width are"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unpackError(c.container), c.message);
  }
}

TEST(PackedData, UnpackTakesOnlyTheStatedLength) {
  std::string error;
  EXPECT_EQ(unpackData(header(0, 0, 3) + Bytes{1, 2, 3, 4, 5}, error), (Bytes{1, 2, 3}));
  // A stored length of 0 unpacks successfully to no bytes, although packing nothing is refused.
  // The comparison would fail if no result came back.
  EXPECT_EQ(unpackData(header(0, 0, 0) + Bytes{9}, error), Bytes{});
  // Bytes after the stream's end marker do not count.
  const Bytes stream = zx02Compress(Bytes(100, 'Z'));
  EXPECT_EQ(unpackData(header(2, 0, 100) + stream + Bytes{0xFF, 0xFF}, error), Bytes(100, 'Z'));
}

TEST(PackedData, RoundTrips) {
  // Braces list the bytes themselves, so {1, 1} is two bytes, while Bytes(300, 0x55) is 300 equal
  // ones. The inputs cover very short, highly repetitive and random data.
  const std::vector<Bytes> inputs = {
      {0}, {1, 1}, Bytes(65535, 0), test::randomBytes(777, 9),
      Bytes(300, 0x55)};
  for (const Bytes& bytes : inputs) {
    // The sizes all differ, so the size is enough to tell which input failed.
    SCOPED_TRACE(bytes.size());
    std::string error;
    const auto packed = packData(bytes, error);
    ASSERT_TRUE(packed) << error;
    EXPECT_EQ(unpackData(*packed, error), bytes) << error;
  }
}

}  // namespace
}  // namespace kvl
