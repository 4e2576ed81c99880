// ZX02 on 16 and 64 KB inputs against the exhaustive parse, which takes up
// to a minute on each: the packer's stream is never longer.

#include "asm/zx02.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/shared_files.h"
#include "helpers/test_data.h"
#include "helpers/zx02_reference.h"

namespace kvl {
namespace {

using Bytes = std::vector<uint8_t>;

// The round trip goes through the reference decoder, so a stream that is short but wrong cannot
// pass on its length. Both lengths are recorded as test properties, which shows the margin even
// when the test passes.
void expectNoLongerThanExhaustive(const Bytes& data) {
  const Bytes stream = zx02Compress(data);
  std::string error;
  EXPECT_EQ(test::referenceDecode(stream, error), data) << error;
  const Bytes reference = test::referenceEncode(data, test::referenceParse(data));
  EXPECT_LE(stream.size(), reference.size());
  ::testing::Test::RecordProperty("stream", static_cast<int>(stream.size()));
  ::testing::Test::RecordProperty("exhaustive", static_cast<int>(reference.size()));
}

TEST(Zx02Slow, TypicalAtariData) { expectNoLongerThanExhaustive(test::typicalAtariData(test::sharedDir())); }

TEST(Zx02Slow, RandomBytes) { expectNoLongerThanExhaustive(test::randomBytes(65535, 1)); }

TEST(Zx02Slow, SixteenKilobytesOfEachKind) {
  const Bytes typical = test::typicalAtariData(test::sharedDir());
  Bytes sparse = test::randomBytes(16384, 5);
  // Values below 25 stay, about one byte in ten; the others become zero, which gives long zero
  // runs with scattered small values.
  for (uint8_t& b : sparse) b = b < 25 ? b : 0;
  // The slices need at least 40000 bytes of typical data. The third runs to the end, so its length
  // follows from that data.
  for (const Bytes& data : {Bytes(typical.begin(), typical.begin() + 16384),
                            Bytes(typical.begin() + 16384, typical.begin() + 32768),
                            Bytes(typical.begin() + 40000, typical.end()), sparse})
    expectNoLongerThanExhaustive(data);
}

}  // namespace
}  // namespace kvl
