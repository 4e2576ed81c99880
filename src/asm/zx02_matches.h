#pragma once
// The match finder of the ZX02 compressor. A new offset costs the same for
// every offset that shares the Elias-gamma length of its high part, so the
// offsets fall into eight classes (1-128, 129-384, ... 16257-32640), and the
// parse only needs, at every position, the longest match within each class.
//
// The input's suffixes are sorted by their first 256 bytes (a match is never
// longer); suffixes with equal first bytes stand in position order. For each
// class the positions inside its window of offsets are kept in a set of
// suffix ranks; the suffix nearest in rank on either side shares the longest
// prefix with the current one, and among equals the nearest in rank below is
// the closest in the input.

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kvl::zx02 {

// The eight bytes at `at` as one word, in the machine's order: two such
// words compare eight bytes at once.
inline uint64_t load64(const uint8_t* at) {
  uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

inline constexpr int kOffsetClasses = 8;

// The offsets of class c: those whose high part (offset - 1) / 128 + 1 takes
// 2c + 1 bits.
struct OffsetClass {
  int low;
  int high;
};
inline constexpr std::array<OffsetClass, kOffsetClasses> kOffsetClassRanges = {{
    {1, 128},
    {129, 384},
    {385, 896},
    {897, 1920},
    {1921, 3968},
    {3969, 8064},
    {8065, 16256},
    {16257, 32640},
}};

// The longest match within one class: 0 when none of its offsets repeats
// even the first byte.
struct ClassMatch {
  int length = 0;
  int offset = 0;
};

using ClassMatches = std::array<ClassMatch, kOffsetClasses>;

// A set of integers below a fixed bound with successor and predecessor in a
// few word operations: one bit per member, and above it one bit per nonzero
// word, level by level.
class RankSet {
 public:
  explicit RankSet(int universe);
  void insert(int value);
  void erase(int value);
  int successor(int value) const;    // the smallest member above value, or -1
  int predecessor(int value) const;  // the largest member below value, or -1

 private:
  std::vector<std::vector<uint64_t>> levels_;
};

class MatchFinder {
 public:
  // Offsets above `offsetLimit` are never used.
  MatchFinder(const std::vector<uint8_t>& data, int offsetLimit);

  // The longest match per class for a match starting at `position`. Call it
  // for positions 1, 2, 3 ... in order.
  void matchesAt(int position, ClassMatches& best);

 private:
  void slideWindows(int position);

  const std::vector<uint8_t>& data_;
  std::vector<int32_t> rank_;  // of each suffix in the sorted order
  std::vector<int32_t> suffixAt_;  // the suffix of each rank
  std::array<int, kOffsetClasses> highOffset_{};
  std::vector<RankSet> windows_;
  int position_ = 0;
};

// How many bytes from `position` on repeat those `offset` back, at most `limit`.
int matchLength(const uint8_t* data, int position, int offset, int limit);

// Sorts the suffixes by their first 256 bytes, equal ones in position order.
std::vector<int32_t> sortSuffixes(const std::vector<uint8_t>& data);

}  // namespace kvl::zx02
