#include "asm/zx02.h"

#include <algorithm>
#include <cstring>

namespace kvl {

namespace {

// The stream's end: a new-offset indicator and a high part of 256.
constexpr int kEndMarker = 256;

// Appends bits to the bit bytes of the stream and data bytes after them. A bit
// byte is appended when its first bit is needed, so later bits go into it even
// when data bytes have been appended since. With `backtrack` set the next bit
// goes into bit 0 of the last byte written instead: the offset byte's spare
// bit, or (at the start) nowhere, which drops the first literal indicator.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}

  void bit(bool one) {
    if (backtrack_) {
      backtrack_ = false;
      if (one && !out_.empty()) out_.back() |= 1;
      return;
    }
    if (mask_ == 0) {
      out_.push_back(0);
      bitByte_ = out_.size() - 1;
      mask_ = 0x80;
    }
    if (one) out_[bitByte_] |= static_cast<uint8_t>(mask_);
    mask_ >>= 1;
  }

  void byte(uint8_t value) { out_.push_back(value); }

  void backtrack() { backtrack_ = true; }

  // Interlaced Elias gamma: below the leading 1, each bit of the value
  // behind a 1 ("another bit follows"), then a 0.
  void elias(int value) {
    int top = 0;
    while ((value >> (top + 1)) != 0) ++top;
    for (int bitNumber = top - 1; bitNumber >= 0; --bitNumber) {
      bit(true);
      bit(((value >> bitNumber) & 1) != 0);
    }
    bit(false);
  }

 private:
  std::vector<uint8_t>& out_;
  size_t bitByte_ = 0;
  int mask_ = 0;
  bool backtrack_ = true;
};

// Reads what BitWriter wrote; every read checks the end of the input.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool bit(bool& one) {
    if (mask_ == 0) {
      if (at_ >= size_) return false;
      bits_ = data_[at_++];
      mask_ = 0x80;
    }
    one = (bits_ & mask_) != 0;
    mask_ >>= 1;
    return true;
  }

  bool byte(uint8_t& value) {
    if (at_ >= size_) return false;
    value = data_[at_++];
    return true;
  }

  // A code of 1 to 256: more than 8 data bits, or a value above 256, is
  // damage (the runtime's unpacker would read it as another value).
  // `first` is the first control bit when the caller has it already.
  bool elias(int& value, std::optional<bool> first = std::nullopt) {
    value = 1;
    bool more = false;
    if (first) {
      more = *first;
    } else if (!bit(more)) {
      return false;
    }
    for (int dataBits = 0; more; ++dataBits) {
      bool one = false;
      if (dataBits == 8 || !bit(one)) return false;
      value = (value << 1) | (one ? 1 : 0);
      if (!bit(more)) return false;
    }
    return value <= kZx02MaxLength;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  uint8_t bits_ = 0;
  int mask_ = 0;
};

// The output of the decompressor, never longer than its limit.
class Output {
 public:
  explicit Output(size_t limit) : limit_(limit) { bytes_.reserve(std::min<size_t>(limit, 1 << 16)); }

  bool literals(BitReader& in, size_t count) {
    if (!room(count)) return false;
    const size_t at = bytes_.size();
    bytes_.resize(at + count);
    for (size_t i = 0; i < count; ++i)
      if (!in.byte(bytes_[at + i])) return false;
    return true;
  }

  // Copies `count` bytes from `offset` back, byte by byte where the two
  // overlap, so that a short offset repeats the bytes it has just written.
  bool copyMatch(size_t offset, size_t count) {
    const size_t at = bytes_.size();
    if (offset == 0 || offset > at || !room(count)) return false;
    bytes_.resize(at + count);
    uint8_t* to = bytes_.data() + at;
    const uint8_t* from = to - offset;
    if (offset >= count) {
      std::memcpy(to, from, count);
    } else {
      for (size_t i = 0; i < count; ++i) to[i] = from[i];
    }
    return true;
  }

  std::vector<uint8_t> take() { return std::move(bytes_); }

 private:
  bool room(size_t count) const { return count <= limit_ - bytes_.size(); }

  std::vector<uint8_t> bytes_;
  size_t limit_;
};

}  // namespace

std::vector<uint8_t> zx02Write(const std::vector<uint8_t>& data,
                               const std::vector<Zx02Block>& blocks) {
  std::vector<uint8_t> out;
  if (blocks.empty()) return out;
  BitWriter writer(out);
  int32_t previousEnd = -1;
  int32_t lastOffset = 1;
  bool afterLiterals = false;
  for (const Zx02Block& block : blocks) {
    const int length = block.index - previousEnd;
    if (block.offset == 0) {
      writer.bit(false);
      writer.elias(length);
      for (int32_t i = previousEnd + 1; i <= block.index; ++i) writer.byte(data[i]);
      afterLiterals = true;
    } else if (block.offset == lastOffset && afterLiterals) {
      writer.bit(false);
      writer.elias(length);
      afterLiterals = false;
    } else {
      writer.bit(true);
      writer.elias((block.offset - 1) / 128 + 1);
      writer.byte(static_cast<uint8_t>(((block.offset - 1) % 128) * 2));
      writer.backtrack();
      writer.elias(length == 1 ? kZx02MaxLength : length - 1);
      lastOffset = block.offset;
      afterLiterals = false;
    }
    previousEnd = block.index;
  }
  writer.bit(true);
  writer.elias(kEndMarker);
  return out;
}

std::vector<uint8_t> zx02Compress(const std::vector<uint8_t>& data) {
  return zx02Write(data, zx02Optimize(data));
}

std::optional<std::vector<uint8_t>> zx02Decompress(const uint8_t* stream, size_t size,
                                                   size_t outputLimit) {
  BitReader in(stream, size);
  Output out(outputLimit);
  size_t lastOffset = 1;
  int length = 0;
  bool one = false;
  enum class Next { Literals, LastOffset, NewOffset } next = Next::Literals;
  for (;;) {
    switch (next) {
      case Next::Literals:
        if (!in.elias(length) || !out.literals(in, static_cast<size_t>(length)) || !in.bit(one))
          return std::nullopt;
        next = one ? Next::NewOffset : Next::LastOffset;
        break;
      case Next::LastOffset:
        if (!in.elias(length) || !out.copyMatch(lastOffset, static_cast<size_t>(length)) ||
            !in.bit(one))
          return std::nullopt;
        next = one ? Next::NewOffset : Next::Literals;
        break;
      case Next::NewOffset: {
        int high = 0;
        if (!in.elias(high)) return std::nullopt;
        if (high == kEndMarker) return out.take();
        uint8_t low = 0;
        if (!in.byte(low)) return std::nullopt;
        lastOffset = static_cast<size_t>(high - 1) * 128 + (low >> 1) + 1;
        if (!in.elias(length, (low & 1) != 0)) return std::nullopt;
        if (!out.copyMatch(lastOffset, length == kZx02MaxLength ? 1 : static_cast<size_t>(length) + 1) ||
            !in.bit(one))
          return std::nullopt;
        next = one ? Next::NewOffset : Next::Literals;
        break;
      }
    }
  }
}

}  // namespace kvl
