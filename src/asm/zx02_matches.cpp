/*
 * Finds, for each class of offsets, the longest earlier match at a position by sorting the input's
 * suffixes and looking at neighbours in that order. The constructor turns the sorted order into a
 * rank per position. matchesAt then slides each class's window up to the position, asks its rank
 * set for the member on either side of the position's own rank, and measures both with
 * matchLength. The windows only move forward, so positions must come in rising order.
 */
#include "asm/zx02_matches.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace kvl::zx02 {

namespace {

// Suffixes are only ever compared this far: no match is longer.
constexpr int kSortedPrefix = 256;

// One round of prefix doubling: sorts by (rank of i, rank of i + step), stably,
// and gives equal pairs one class. Returns the number of classes.
int doubleSortedPrefix(std::vector<int32_t>& sa, std::vector<int32_t>& rank,
                       std::vector<int32_t>& scratch, std::vector<int32_t>& start, int classes,
                       int step) {
  const int n = static_cast<int>(sa.size());
  // By the second key: suffixes shorter than the step first, in position order.
  int filled = 0;
  // These have no second key, which second() below gives as -1, so they must lead. When step
  // exceeds n, every suffix lands here.
  for (int i = std::max(0, n - step); i < n; ++i) scratch[filled++] = i;
  for (int j = 0; j < n; ++j)
    if (sa[j] >= step) scratch[filled++] = sa[j] - step;
  // Stably by the first key.
  std::fill(start.begin(), start.begin() + classes + 1, 0);
  for (int i = 0; i < n; ++i) ++start[rank[i] + 1];
  for (int c = 0; c < classes; ++c) start[c + 1] += start[c];
  // Taking scratch in second-key order and filling each class from its first slot keeps that order
  // within the class.
  for (int j = 0; j < n; ++j) sa[start[rank[scratch[j]]]++] = scratch[j];
  // New classes.
  auto second = [&](int i) { return i + step < n ? rank[i + step] : -1; };
  // scratch now takes the new classes; rank must stay untouched until the swap, since second()
  // still reads it.
  scratch[sa[0]] = 0;
  int last = 0;
  for (int j = 1; j < n; ++j) {
    const int a = sa[j - 1];
    const int b = sa[j];
    if (rank[a] != rank[b] || second(a) != second(b)) ++last;
    scratch[b] = last;
  }
  rank.swap(scratch);
  return last + 1;
}

}  // namespace

std::vector<int32_t> sortSuffixes(const std::vector<uint8_t>& data) {
  const int n = static_cast<int>(data.size());
  std::vector<int32_t> sa(n);
  std::vector<int32_t> rank(n);
  std::vector<int32_t> scratch(n);
  std::vector<int32_t> start(std::max(256, n) + 1);
  if (n == 0) return sa;
  // By the first byte; classes numbered without gaps.
  std::array<int32_t, 256> classOfByte{};
  int classes = 0;
  for (int i = 0; i < n; ++i) ++start[data[i] + 1];
  for (int c = 0; c < 256; ++c) {
    classOfByte[c] = classes;
    // start[c + 1] is still the bare count of byte c here, as the running sum is added afterwards.
    // For the bytes b, a, b this gives a class 0 and b class 1.
    if (start[c + 1] != 0) ++classes;
    start[c + 1] += start[c];
  }
  for (int i = 0; i < n; ++i) sa[start[data[i]]++] = i;
  for (int i = 0; i < n; ++i) rank[i] = classOfByte[data[i]];
  // Each round doubles the bytes the ranks cover: step 1 gives 2, step 128 gives 256. It stops
  // early once every suffix has its own class.
  for (int step = 1; step < kSortedPrefix && classes < n; step *= 2)
    classes = doubleSortedPrefix(sa, rank, scratch, start, classes, step);
  // Suffixes alike in all their first 256 bytes: in position order.
  for (int j = 0; j < n;) {
    int end = j + 1;
    while (end < n && rank[sa[end]] == rank[sa[j]]) ++end;
    if (end - j > 1) std::sort(sa.begin() + j, sa.begin() + end);
    j = end;
  }
  return sa;
}

int matchLength(const uint8_t* data, int position, int offset, int limit) {
  const uint8_t* a = data + position;
  const uint8_t* b = a - offset;
  int length = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; length + 8 <= limit; length += 8) {
      const uint64_t differ = load64(a + length) ^ load64(b + length);
      // The first byte in memory is the lowest in the word, so a lowest difference at bit 18 means
      // 18 / 8 = 2 more equal bytes.
      if (differ != 0) return length + std::countr_zero(differ) / 8;
    }
  }
  while (length < limit && a[length] == b[length]) ++length;
  return length;
}

RankSet::RankSet(int universe) {
  size_t size = static_cast<size_t>(std::max(universe, 1));
  do {
    // For 5000 values the levels take 79, 2 and 1 words.
    size = (size + 63) / 64;
    levels_.emplace_back(size, 0);
  } while (size > 1);
}

void RankSet::insert(int value) {
  for (std::vector<uint64_t>& level : levels_) {
    level[value >> 6] |= uint64_t{1} << (value & 63);
    value >>= 6;
  }
}

void RankSet::erase(int value) {
  for (std::vector<uint64_t>& level : levels_) {
    uint64_t& word = level[value >> 6];
    word &= ~(uint64_t{1} << (value & 63));
    // The word still has members, so its bit in the level above must stay set.
    if (word != 0) return;
    value >>= 6;
  }
}

int RankSet::successor(int value) const {
  for (size_t l = 0; l < levels_.size(); ++l) {
    const int bit = value & 63;
    const uint64_t word = levels_[l][value >> 6];
    const uint64_t above = bit == 63 ? 0 : word & (~uint64_t{0} << (bit + 1));
    if (above != 0) {
      int found = ((value >> 6) << 6) | std::countr_zero(above);
      // Goes back down by the lowest bit of each word, nonzero because its bit above is set. With
      // members 5 and 200, successor(5) finds bit 3 on level 1, then bit 8 of word 3: 3 * 64 + 8 =
      // 200.
      for (size_t m = l; m-- > 0;) found = (found << 6) | std::countr_zero(levels_[m][found]);
      return found;
    }
    value >>= 6;
  }
  return -1;
}

int RankSet::predecessor(int value) const {
  for (size_t l = 0; l < levels_.size(); ++l) {
    const int bit = value & 63;
    const uint64_t word = levels_[l][value >> 6];
    const uint64_t below = word & ((uint64_t{1} << bit) - 1);
    if (below != 0) {
      int found = ((value >> 6) << 6) | (63 - std::countl_zero(below));
      for (size_t m = l; m-- > 0;)
        found = (found << 6) | (63 - std::countl_zero(levels_[m][found]));
      return found;
    }
    value >>= 6;
  }
  return -1;
}

MatchFinder::MatchFinder(const std::vector<uint8_t>& data, int offsetLimit)
    : data_(data), suffixAt_(sortSuffixes(data)) {
  const int n = static_cast<int>(data.size());
  rank_.resize(n);
  for (int r = 0; r < n; ++r) rank_[suffixAt_[r]] = r;
  for (int c = 0; c < kOffsetClasses; ++c) {
    highOffset_[c] = std::min(kOffsetClassRanges[c].high, offsetLimit);
    windows_.emplace_back(n);
  }
}

// Position p sees the earlier positions p - high ... p - low of each class.
void MatchFinder::slideWindows(int position) {
  for (int c = 0; c < kOffsetClasses; ++c) {
    const int low = kOffsetClassRanges[c].low;
    if (low > highOffset_[c]) continue;
    const int entering = position - low;
    // At position 400 the class 129-384 gains 271 and loses 15, which leaves 16 to 271.
    const int leaving = position - highOffset_[c] - 1;
    if (entering >= 0) windows_[c].insert(rank_[entering]);
    if (leaving >= 0) windows_[c].erase(rank_[leaving]);
  }
}

void MatchFinder::matchesAt(int position, ClassMatches& best) {
  while (position_ < position) slideWindows(++position_);
  const int n = static_cast<int>(data_.size());
  const int limit = std::min(kSortedPrefix, n - position);
  const int rank = rank_[position];
  for (int c = 0; c < kOffsetClasses; ++c) {
    ClassMatch top;
    for (const int neighbour : {windows_[c].predecessor(rank), windows_[c].successor(rank)}) {
      if (neighbour < 0) continue;
      const int offset = position - suffixAt_[neighbour];
      const int length = matchLength(data_.data(), position, offset, limit);
      // A length of 0 cannot displace the initial {0, 0}, as offsets here are at least 1.
      if (length > top.length || (length == top.length && offset < top.offset)) top = {length, offset};
    }
    best[c] = top;
  }
}

}  // namespace kvl::zx02
