#pragma once
// Helpers of the ZX02 parse: the minimum over a sliding window of positions,
// the pool of parse nodes, and where each byte value occurs.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace kvl::zx02 {

// The smallest key among entries that came in by increasing position and
// have not left the window yet (a monotone queue). A window is never wider
// than 512 positions.
class SlidingMin {
 public:
  void push(int32_t key, int32_t position) {
    while (tail_ != head_ && entries_[(tail_ - 1) & kMask].key >= key) --tail_;
    entries_[tail_++ & kMask] = {key, position};
  }

  void dropBefore(int32_t position) {
    while (head_ != tail_ && entries_[head_ & kMask].position < position) ++head_;
  }

  bool empty() const { return head_ == tail_; }
  int32_t key() const { return entries_[head_ & kMask].key; }
  int32_t position() const { return entries_[head_ & kMask].position; }

 private:
  static constexpr uint32_t kMask = 511;
  struct Entry {
    int32_t key;
    int32_t position;
  };
  std::array<Entry, kMask + 1> entries_{};
  uint32_t head_ = 0;
  uint32_t tail_ = 0;
};

// The nodes of a parse: each block knows the block before it. The nodes of
// the best parses up to each position are pinned (ids 0 and up); the others,
// the matches and literals of chains, have ids from -2 down, live while a
// chain, a candidate or a later node holds them, and are then reused.
class NodePool {
 public:
  struct Node {
    int32_t parent;
    int32_t index;
    int32_t offset;  // 0: literals
    int32_t holds;   // for a chain node
  };

  static constexpr int32_t kNone = -1;

  int32_t pinned(int32_t parent, int32_t index, int32_t offset) {
    hold(parent);
    pinned_.push_back({parent, index, offset, 0});
    return static_cast<int32_t>(pinned_.size() - 1);
  }

  int32_t make(int32_t parent, int32_t index, int32_t offset) {
    hold(parent);
    int32_t slot = 0;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
      chain_[slot] = {parent, index, offset, 0};
    } else {
      slot = static_cast<int32_t>(chain_.size());
      chain_.push_back({parent, index, offset, 0});
    }
    return -2 - slot;
  }

  void hold(int32_t id) {
    if (id <= -2) ++chain_[-2 - id].holds;
  }

  // Lets go of a node; a chain node that nothing holds any more is reused,
  // and lets go of its parent in turn.
  void release(int32_t id) {
    if (id <= -2) releaseChain(id);
  }

  const Node& operator[](int32_t id) const { return id >= 0 ? pinned_[id] : chain_[-2 - id]; }

 private:
  void releaseChain(int32_t id) {
    while (id <= -2) {
      Node& node = chain_[-2 - id];
      if (node.holds > 1) {
        --node.holds;
        return;
      }
      node.holds = 0;
      free_.push_back(-2 - id);
      id = node.parent;
    }
  }

  std::vector<Node> pinned_;
  std::vector<Node> chain_;
  std::vector<int32_t> free_;
};

// For each byte value, one bit per input position that holds it, the last
// position first: so the 64 bits from any place tell, for 64 offsets in a
// row, whether the byte that far back from a position holds the value.
// Bits past the start of the input read as 0.
class ByteOccurrences {
 public:
  static constexpr size_t kPadding = 8;  // words, for offsets up to 512 past the start

  explicit ByteOccurrences(const std::vector<uint8_t>& data)
      : size_(data.size()), words_((data.size() + 63) / 64 + kPadding), bits_(256 * words_, 0) {
    for (size_t i = 0; i < size_; ++i) {
      const size_t bit = size_ - 1 - i;
      bits_[data[i] * words_ + bit / 64] |= uint64_t{1} << (bit % 64);
    }
  }

  // Bit k: whether the byte `offset + k` positions before `position` holds
  // `value` (offset a multiple of 64, with position + 512 >= offset + k).
  uint64_t window(uint8_t value, size_t position, size_t offset) const {
    const size_t start = size_ - 1 - position + offset;
    const uint64_t* at = &bits_[value * words_ + start / 64];
    const unsigned shift = start % 64;
    return shift == 0 ? at[0] : (at[0] >> shift) | (at[1] << (64 - shift));
  }

 private:
  size_t size_;
  size_t words_;
  std::vector<uint64_t> bits_;
};

}  // namespace kvl::zx02
