/*
 * Checks that ItemBytes behaves like a vector of bytes whether its content fits inside the item or
 * not. The tests grow, copy, move and refill values and compare them with plain vectors, mostly
 * made by ascending().
 */
#include "asm/item_bytes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kvl {
namespace {

// The bytes 0, 1, 2, ... count - 1.
std::vector<uint8_t> ascending(size_t count) {
  std::vector<uint8_t> bytes;
  // The cast wraps, so byte 256 is 0 again.
  for (size_t i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(i));
  return bytes;
}

// Sizes on both sides of the bytes kept inside the item.
constexpr size_t kSizes[] = {0, 1, 5, 15, 16, 17, 40, 300};

TEST(ItemBytes, PushBackKeepsEveryByteWhileGrowing) {
  ItemBytes bytes;
  for (size_t n = 1; n <= 300; ++n) {
    bytes.push_back(static_cast<uint8_t>(n - 1));
    ASSERT_EQ(bytes, ascending(n)) << n;
  }
}

TEST(ItemBytes, CopiesAndMovesHoldTheSameBytes) {
  for (size_t n : kSizes) {
    const ItemBytes original(ascending(n));
    ItemBytes copy(original);
    EXPECT_EQ(copy, ascending(n)) << n;
    ItemBytes moved(std::move(copy));
    EXPECT_EQ(moved, ascending(n)) << n;
    // Unlike many types, ItemBytes promises an empty source after a move, and this is checked for
    // sizes on both sides of the inner storage.
    EXPECT_TRUE(copy.empty()) << n;
    copy.push_back(7);  // a moved-from value is usable again
    EXPECT_EQ(copy, std::vector<uint8_t>{7}) << n;

    ItemBytes assigned{1, 2, 3};
    assigned = original;
    EXPECT_EQ(assigned, ascending(n)) << n;
    // The target already holds 40 bytes, which the move has to replace, even with an empty value
    // when n is 0.
    ItemBytes target(ascending(40));
    target = std::move(assigned);
    EXPECT_EQ(target, ascending(n)) << n;
    EXPECT_TRUE(assigned.empty()) << n;
    const ItemBytes& same = target;
    target = same;  // assigning a value to itself keeps it
    EXPECT_EQ(target, ascending(n)) << n;
  }
}

TEST(ItemBytes, AssignReplacesWhatWasHeld) {
  ItemBytes bytes(ascending(40));
  // Count and value here, pointer and count below.
  bytes.assign(3, 0xEA);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0xEA, 0xEA, 0xEA}));
  const std::vector<uint8_t> data = ascending(100);
  bytes.assign(data.data(), data.size());
  EXPECT_EQ(bytes, data);
  bytes.clear();
  EXPECT_TRUE(bytes.empty());
  bytes = {0x4C, 0x00, 0x20};
  EXPECT_EQ(bytes.front(), 0x4C);
  EXPECT_EQ(bytes.back(), 0x20);
  EXPECT_EQ(bytes.size(), 3u);
}

}  // namespace
}  // namespace kvl
