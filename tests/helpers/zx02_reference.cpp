/*
 * Finds the cheapest split of data into literal runs and matches, writes that split as a bit
 * stream and reads such a stream back. The parse counts costs in bits and yields blocks in order
 * of position, which the encoder turns into indicator bits, codes, offset bytes and literals.
 * Those costs must agree with the bits the encoder puts out and the decoder takes in, so a change
 * to the format touches all three.
 */
#include "helpers/zx02_reference.h"

#include <algorithm>
#include <cstdint>

namespace kvl::test {

namespace {

constexpr int64_t kNever = int64_t{1} << 40;

// Bits in the code of a value: one closing bit, and two for each halving down to 1, so 5 takes 5
// bits and 256 takes 17.
int64_t gamma(int64_t value) {
  if (value < 1 || value > 256) return kNever;
  int bits = 1;
  while (value > 1) {
    value >>= 1;
    bits += 2;
  }
  return bits;
}

// Length 1 is sent as 256, hence 17 bits; the others are sent less one.
int64_t lengthCost(int64_t length) {
  if (length == 1) return 17;
  if (length >= 2 && length <= 256) return gamma(length - 1);
  return kNever;
}

struct Node {
  int64_t bits;
  int32_t index;
  int32_t offset;
  int32_t parent;
  int32_t refs;
};

// Nodes live as long as a slot or a later node refers to them.
class Pool {
 public:
  // The new node holds its parent but has no references itself, so the caller must assign it to a
  // slot.
  int32_t make(int64_t bits, int32_t index, int32_t offset, int32_t parent) {
    int32_t id = 0;
    if (!free_.empty()) {
      id = free_.back();
      free_.pop_back();
      nodes_[id] = {bits, index, offset, parent, 0};
    } else {
      id = static_cast<int32_t>(nodes_.size());
      nodes_.push_back({bits, index, offset, parent, 0});
    }
    if (parent >= 0) ++nodes_[parent].refs;
    return id;
  }

  // Counting the new node first keeps it alive when the slot already holds it.
  void assign(int32_t& slot, int32_t node) {
    ++nodes_[node].refs;
    if (slot >= 0) release(slot);
    slot = node;
  }

  // Freeing a node drops its hold on the parent, so the loop climbs until a node is still in use.
  void release(int32_t node) {
    while (node >= 0 && --nodes_[node].refs == 0) {
      free_.push_back(node);
      node = nodes_[node].parent;
    }
  }

  const Node& operator[](int32_t id) const { return nodes_[id]; }

 private:
  std::vector<Node> nodes_;
  std::vector<int32_t> free_;
};

}  // namespace

std::vector<Block> referenceParse(const std::vector<uint8_t>& d, int limit) {
  const int n = static_cast<int>(d.size());
  if (n == 0) return {};
  if (n == 1) return {{0, 0}};
  // Offset 32640 gives a high part of 32639 / 128 + 1 = 255, the last one below the end marker
  // 256.
  limit = std::min(limit, 32640);
  const int maxOffset = std::max(1, std::min(n - 1, limit));
  Pool pool;
  std::vector<int32_t> lastLiteral(maxOffset + 1, -1), lastMatch(maxOffset + 1, -1);
  std::vector<int32_t> matchLength(maxOffset + 1, 0), optimal(n, -1);
  std::vector<int32_t> bestLength(n + 1, 0);
  bestLength[1] = 1;
  // An imaginary match before the data starts the chain. Its cost of -1 cancels the indicator bit
  // that the first literal run lacks: three literals cost -1 + 1 + 3 + 24 = 27 bits.
  pool.assign(lastMatch[1], pool.make(-1, -1, 1, -1));

  auto offerOptimal = [&](int i, int32_t node) {
    if (optimal[i] < 0 || pool[optimal[i]].bits > pool[node].bits) pool.assign(optimal[i], node);
  };
  for (int i = 0; i < n; ++i) {
    int bestLengthSize = 1;
    const int top = std::min(std::max(i, 1), limit);
    for (int o = 1; o <= top; ++o) {
      if (i > 0 && i >= o && d[i] == d[i - o]) {
        if (lastLiteral[o] >= 0) {
          const int64_t bits = pool[lastLiteral[o]].bits + 1 + gamma(i - pool[lastLiteral[o]].index);
          pool.assign(lastMatch[o], pool.make(bits, i, o, lastLiteral[o]));
          offerOptimal(i, lastMatch[o]);
        }
        // bestLength[k] is the cheapest match length up to k ending at i. The offsets share it,
        // and it is extended only when one of them has a longer match; ties go to the longer
        // length.
        if (++matchLength[o] > bestLengthSize) {
          int64_t bits = pool[optimal[i - bestLength[bestLengthSize]]].bits +
                         lengthCost(bestLength[bestLengthSize]);
          do {
            ++bestLengthSize;
            const int64_t bits2 = pool[optimal[i - bestLengthSize]].bits + lengthCost(bestLengthSize);
            if (bits2 <= bits) {
              bestLength[bestLengthSize] = bestLengthSize;
              bits = bits2;
            } else {
              bestLength[bestLengthSize] = bestLength[bestLengthSize - 1];
            }
          } while (bestLengthSize < matchLength[o]);
        }
        const int length = bestLength[matchLength[o]];
        // The 8 is the indicator bit plus seven offset bits; the offset byte's low bit is counted
        // with the length code.
        const int64_t bits =
            pool[optimal[i - length]].bits + 8 + gamma((o - 1) / 128 + 1) + lengthCost(length);
        if (lastMatch[o] < 0 || pool[lastMatch[o]].index != i || pool[lastMatch[o]].bits > bits) {
          pool.assign(lastMatch[o], pool.make(bits, i, o, optimal[i - length]));
          offerOptimal(i, lastMatch[o]);
        }
      } else {
        matchLength[o] = 0;
        if (lastMatch[o] >= 0) {
          const int count = i - pool[lastMatch[o]].index;
          const int64_t bits = pool[lastMatch[o]].bits + 1 + gamma(count) + 8 * int64_t{count};
          // The run is rebuilt from the last match at each position, so two literal blocks never
          // follow each other.
          pool.assign(lastLiteral[o], pool.make(bits, i, 0, lastMatch[o]));
          offerOptimal(i, lastLiteral[o]);
        }
      }
    }
  }
  std::vector<Block> blocks;
  for (int32_t node = optimal[n - 1]; node >= 0 && pool[node].index >= 0; node = pool[node].parent)
    blocks.push_back({pool[node].index, pool[node].offset});
  std::reverse(blocks.begin(), blocks.end());
  return blocks;
}

namespace {

// Control bits fill a byte reserved earlier while whole bytes are appended behind it. A pending
// intoLastByte_ diverts one bit to the low bit of the last byte; at the start, with no output yet,
// it swallows the first block's indicator.
class Bits {
 public:
  explicit Bits(std::vector<uint8_t>& out) : out_(out) {}
  void put(int bit) {
    if (intoLastByte_) {
      intoLastByte_ = false;
      if (bit && !out_.empty()) out_.back() |= 1;
      return;
    }
    if (mask_ == 0) {
      out_.push_back(0);
      at_ = out_.size() - 1;
      mask_ = 128;
    }
    if (bit) out_[at_] |= mask_;
    mask_ >>= 1;
  }
  // Each data bit below the leading one follows a 1, and a 0 closes the code: 5 becomes 1 0 1 1 0.
  void code(int value) {
    int width = 0;
    while ((value >> width) > 1) ++width;
    for (int k = width - 1; k >= 0; --k) {
      put(1);
      put((value >> k) & 1);
    }
    put(0);
  }
  void intoLastByte() { intoLastByte_ = true; }

 private:
  std::vector<uint8_t>& out_;
  size_t at_ = 0;
  int mask_ = 0;
  bool intoLastByte_ = true;
};

}  // namespace

std::vector<uint8_t> referenceEncode(const std::vector<uint8_t>& data,
                                     const std::vector<Block>& blocks) {
  std::vector<uint8_t> out;
  Bits bits(out);
  int last = -1;
  int lastOffset = 1;
  bool literalsBefore = false;
  for (const Block& block : blocks) {
    const int length = block.index - last;
    if (block.offset == 0) {
      bits.put(0);
      bits.code(length);
      out.insert(out.end(), data.begin() + last + 1, data.begin() + block.index + 1);
    } else if (block.offset == lastOffset && literalsBefore) {
      bits.put(0);
      bits.code(length);
    } else {
      bits.put(1);
      bits.code((block.offset - 1) / 128 + 1);
      // Offset 300 gives the code 3 and the byte 43 << 1 = 86, whose clear low bit takes the first
      // bit of the length code.
      out.push_back(static_cast<uint8_t>(((block.offset - 1) % 128) << 1));
      bits.intoLastByte();
      bits.code(length == 1 ? 256 : length - 1);
      lastOffset = block.offset;
    }
    literalsBefore = block.offset == 0;
    last = block.index;
  }
  bits.put(1);
  bits.code(256);
  return out;
}

std::optional<std::vector<uint8_t>> referenceDecode(const std::vector<uint8_t>& stream,
                                                    std::string& error) {
  size_t at = 0;
  int bitByte = 0;
  int mask = 0;
  bool ended = false;
  auto nextByte = [&]() -> int {
    if (at >= stream.size()) {
      ended = true;
      return 0;
    }
    return stream[at++];
  };
  auto nextBit = [&]() -> int {
    if (mask == 0) {
      bitByte = nextByte();
      mask = 128;
    }
    const int bit = (bitByte & mask) != 0;
    mask >>= 1;
    return bit;
  };
  bool tooLong = false;
  // `firstControl` is a control bit already read from an offset byte, or -1 to read it from the
  // stream.
  auto code = [&](int firstControl) {
    int value = 1;
    int dataBits = 0;
    for (int more = firstControl >= 0 ? firstControl : nextBit(); more && !ended; more = nextBit()) {
      if (++dataBits > 8) tooLong = true;
      value = value * 2 + nextBit();
    }
    return value;
  };
  std::vector<uint8_t> out;
  int lastOffset = 1;
  bool copyBad = false;
  auto copy = [&](int offset, int length) {
    if (offset > static_cast<int>(out.size())) {
      copyBad = true;
      return;
    }
    // Going byte by byte lets a match read its own output: offset 1 with length 5 repeats the last
    // byte five times.
    for (int k = 0; k < length; ++k) out.push_back(out[out.size() - offset]);
  };
  // The first block is literals, without an indicator.
  int state = 0;  // 0 literals, 1 last offset, 2 new offset
  while (true) {
    if (state == 0) {
      const int length = code(-1);
      for (int k = 0; k < length && !ended; ++k) out.push_back(static_cast<uint8_t>(nextByte()));
      state = nextBit() ? 2 : 1;
    } else if (state == 1) {
      copy(lastOffset, code(-1));
      state = nextBit() ? 2 : 0;
    } else {
      const int high = code(-1);
      if (ended || tooLong) break;
      // The end marker has no offset byte, so this test comes before reading one.
      if (high == 256) return out;
      const int low = nextByte();
      lastOffset = (high - 1) * 128 + (low >> 1) + 1;
      const int value = code(low & 1);
      copy(lastOffset, value == 256 ? 1 : value + 1);
      state = nextBit() ? 2 : 0;
    }
    if (ended || tooLong || copyBad) break;
  }
  // Running out of bytes is reported first, as the zeros then supplied can lead to a bad copy too.
  error = ended ? "the stream ends before its end marker"
          : tooLong ? "a code has more than 8 data bits"
                    : "a copy reaches before the start of the output";
  return std::nullopt;
}

}  // namespace kvl::test
