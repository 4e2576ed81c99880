#pragma once
// The bytes of one assembler item: a data item's bytes, and after assembly
// what assembly produced for the item. Nearly every item holds one to five
// bytes (an instruction, a widened branch, a data byte or word), so up to 16
// are kept inside the item itself and only a longer run takes memory of its
// own: a list of tens of thousands of items then costs no allocation per
// item, and moving an item copies a few words.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <vector>

namespace kvl {

class ItemBytes {
 public:
  using value_type = uint8_t;
  using iterator = uint8_t*;
  using const_iterator = const uint8_t*;

  ItemBytes() = default;
  ItemBytes(std::initializer_list<uint8_t> bytes) { assign(bytes.begin(), bytes.size()); }
  ItemBytes(const std::vector<uint8_t>& bytes) { assign(bytes.data(), bytes.size()); }
  ItemBytes(const ItemBytes& other) { assign(other.data(), other.size()); }
  ItemBytes(ItemBytes&& other) noexcept { take(other); }
  ItemBytes& operator=(const ItemBytes& other) {
    if (this != &other) assign(other.data(), other.size());
    return *this;
  }
  ItemBytes& operator=(ItemBytes&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  ~ItemBytes() { release(); }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  uint8_t* data() { return onHeap() ? heap_ : local_; }
  const uint8_t* data() const { return onHeap() ? heap_ : local_; }
  iterator begin() { return data(); }
  iterator end() { return data() + size_; }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size_; }
  uint8_t& operator[](size_t i) { return data()[i]; }
  uint8_t operator[](size_t i) const { return data()[i]; }
  uint8_t front() const { return data()[0]; }
  uint8_t back() const { return data()[size_ - 1]; }
  operator std::span<const uint8_t>() const { return {data(), size_}; }

  void clear() { size_ = 0; }
  void push_back(uint8_t byte) {
    if (size_ == capacity_) reserve(size_ + 1);
    data()[size_++] = byte;
  }
  void assign(size_t count, uint8_t value) {
    reserve(count);
    std::memset(data(), value, count);
    size_ = static_cast<uint32_t>(count);
  }
  void assign(const uint8_t* bytes, size_t count) {
    reserve(count);
    if (count != 0) std::memmove(data(), bytes, count);
    size_ = static_cast<uint32_t>(count);
  }
  // Room for `count` bytes, keeping those held.
  void reserve(size_t count) {
    if (count <= capacity_) return;
    const size_t capacity = std::max(count, size_t{capacity_} * 2);
    auto* grown = new uint8_t[capacity];
    if (size_ != 0) std::memcpy(grown, data(), size_);
    release();
    heap_ = grown;
    capacity_ = static_cast<uint32_t>(capacity);
  }

  friend bool operator==(const ItemBytes& a, const ItemBytes& b) {
    return std::ranges::equal(a, b);
  }
  friend bool operator==(const ItemBytes& a, const std::vector<uint8_t>& b) {
    return std::ranges::equal(a, b);
  }

 private:
  static constexpr uint32_t kLocal = 16;

  bool onHeap() const { return capacity_ > kLocal; }
  void release() {
    if (onHeap()) delete[] heap_;
    capacity_ = kLocal;
  }
  // Takes the other's bytes, leaving it empty: the local bytes, which also
  // hold the pointer to memory of its own, are copied whole.
  void take(ItemBytes& other) {
    std::memcpy(local_, other.local_, kLocal);
    size_ = other.size_;
    capacity_ = other.capacity_;
    other.size_ = 0;
    other.capacity_ = kLocal;
  }

  union {
    uint8_t local_[kLocal] = {};
    uint8_t* heap_;  // when capacity_ is above kLocal
  };
  static_assert(sizeof(uint8_t*) <= kLocal);
  uint32_t size_ = 0;
  uint32_t capacity_ = kLocal;
};

}  // namespace kvl
