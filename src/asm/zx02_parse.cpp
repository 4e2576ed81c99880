// The cheapest ZX02 parse, found in one pass over the input positions.
//
// Costs are in bits. For each position the pass knows the cheapest parse up
// to it, and the cheapest one whose last block is a match. Literal runs follow
// a match and matches with a new offset follow anything, and neither cares
// which offset came before, so both are tried exactly: every literal run
// length, and for every offset class every match length.
//
// The last offset only matters where literals are followed by a match with
// that offset again, a repeat. Such a chain lives on one offset: a match, a
// literal run, a repeat, a literal run, a repeat ... Its matches end where
// the bytes stop repeating at that offset and its literal runs end before
// they repeat again, so every offset's chains are followed event by event,
// where that offset starts or stops repeating. That is every chain an
// exhaustive search over all offsets would follow, so no parse it could find
// is cheaper than this one.
//
// Most runs end where no chain could go on with a repeat that pays, and
// most start where no chain waits: the events are found 64 offsets at a
// time, and only the runs whose chains may pay are followed one by one.

#include <algorithm>
#include <bit>
#include <cstring>

#include "asm/zx02.h"
#include "asm/zx02_matches.h"
#include "asm/zx02_windows.h"

namespace kvl {
namespace {

using zx02::kOffsetClasses;

constexpr int32_t kInfinite = 1 << 29;
constexpr int kMaxLength = kZx02MaxLength;
constexpr int kRing = 512;  // per-position data kept for the last positions
constexpr int kRingMask = kRing - 1;
constexpr int32_t kNoRun = -(1 << 20);  // an offset that has not repeated yet

int gammaBits(int value) { return 1 + 2 * (31 - std::countl_zero(static_cast<uint32_t>(value))); }

// The length code of a new-offset match: Elias(n - 1), or Elias(256) for 1.
int newLengthBits(int length) { return length == 1 ? 17 : gammaBits(length - 1); }

// Indicator, high part and the seven offset bits of the low byte.
constexpr int offsetBits(int offsetClass) { return 9 + 2 * offsetClass; }

int offsetClassOf(int offset) {
  return 31 - std::countl_zero(static_cast<uint32_t>((offset - 1) / 128 + 1));
}

int literalBits(int count) { return 1 + gammaBits(count) + 8 * count; }

// The most a repeat saves over a new-offset match with the same offset:
// for one byte, and for more.
constexpr int repeatSavingOne(int offsetClass) { return 24 + 2 * offsetClass; }
int repeatSavingLonger(int offsetClass) { return 8 + 2 * offsetClass; }

// Literal run lengths whose Elias codes are equally long.
struct LengthGroup {
  int low;
  int high;
  int bits;
};
constexpr int kLengthGroups = 9;
constexpr std::array<LengthGroup, kLengthGroups> kLiteralGroups = {{
    {1, 1, 1}, {2, 3, 3}, {4, 7, 5}, {8, 15, 7}, {16, 31, 9},
    {32, 63, 11}, {64, 127, 13}, {128, 255, 15}, {256, 256, 17},
}};

// How many bytes up to `end`, going down (at most `limit`), repeat those
// `offset` back.
int repeatsEndingAt(const uint8_t* data, int end, int offset, int limit) {
  int count = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight at a time while all eight lie at or after `offset`.
    while (count + 8 <= limit && end - count - 7 >= offset) {
      const uint64_t differ =
          zx02::load64(data + end - count - 7) ^ zx02::load64(data + end - count - 7 - offset);
      if (differ != 0) return count + std::countl_zero(differ) / 8;
      count += 8;
    }
  }
  while (count < limit && end - count >= offset && data[end - count] == data[end - count - offset])
    ++count;
  return count;
}

// The cheapest match block found so far that ends at a position; it holds
// its parent node.
struct MatchCandidate {
  int32_t cost = kInfinite;
  int32_t parent = zx02::NodePool::kNone;
  int32_t offset = 0;
};

// The literals of a chain's step (ending at `literalEnd`) and the match
// before them (ending at `matchEnd`, -1 for the start of the input, with
// `matchParent` before it). Their nodes are only made once something needs
// them; until then the step holds the match's parent.
struct PendingLiterals {
  int32_t matchParent = zx02::NodePool::kNone;
  int32_t matchEnd = -1;
  int32_t literalEnd = -1;
  int32_t node = zx02::NodePool::kNone;
};

// One offset's chain beyond where its last run of repeating bytes ended
// (kept apart, as only a few offsets have one): while a run is a chain's
// repeat, where it started and the literals before it; once it ended, its
// cost as the match of the chain's next step, and those literals again.
struct OffsetChain {
  int32_t repeatStart = -1;
  PendingLiterals current;
  PendingLiterals ended;
};

// The cost of a chain's match that is a repeat, and where it ended.
struct EndedRepeat {
  int32_t end = kNoRun;
  int32_t cost = kInfinite;
};

// Where an offset's last run of repeating bytes ended, if a chain may go
// on from there, how long that run was, and the cost of the chain's match
// ending there.
struct RunEnd {
  int32_t end = kNoRun;
  int32_t length = 0;
  int32_t cost = kInfinite;
};

class Parser {
 public:
  Parser(const std::vector<uint8_t>& data, int offsetLimit)
      : data_(data.data()),
        size_(static_cast<int>(data.size())),
        offsetLimit_(offsetLimit),
        finder_(data, offsetLimit),
        occurrences_(data),
        best_(size_, kInfinite),
        bestMatch_(size_, kInfinite),
        bestNode_(size_, -1),
        matchNode_(size_, -1),
        candidates_(size_),
        runs_(offsetLimit + 1),
        live_((offsetLimit + 64) / 64 + 1, 0),
        repeating_((offsetLimit + 64) / 64 + 1, 0),
        repeatCost_(offsetLimit + 1, kInfinite),
        endedRepeats_(offsetLimit + 1),
        chains_(offsetLimit + 1),
        prefixCost_(static_cast<size_t>(kRing) * (kMaxLength + 1)),
        prefixLength_(static_cast<size_t>(kRing) * (kMaxLength + 1)) {
    nodes_.pinned(-1, -1, 1);  // before the input: the last offset is 1
    // The first literals follow the start as if it were a match with offset 1.
    runs_[1] = {-1, 0, -1};
    live_[0] = uint64_t{1} << 1;
  }

  std::vector<Zx02Block> run() {
    for (int i = 0; i < size_; ++i) {
      if (i >= 1) {
        finder_.matchesAt(i, longest_);
        relaxNewOffsets(i);
        followChains(i);
      }
      settleMatch(i);
      settleLiterals(i);
      fillPrefixCosts(i);
    }
    return blocks();
  }

 private:
  void relax(int end, int32_t cost, int32_t parent, int32_t offset) {
    MatchCandidate& candidate = candidates_[end];
    if (cost >= candidate.cost) return;
    nodes_.hold(parent);
    nodes_.release(candidate.parent);
    candidate = {cost, parent, offset};
  }

  // Every length of each class's longest match from i, each length with the
  // cheapest class that reaches it.
  void relaxNewOffsets(int i) {
    const int32_t base = best_[i - 1];
    const int32_t parent = bestNode_[i - 1];
    int covered = 0;
    for (int c = 0; c < kOffsetClasses; ++c) {
      const zx02::ClassMatch& match = longest_[c];
      for (int n = covered + 1; n <= match.length; ++n)
        relax(i + n - 1, base + offsetBits(c) + newLengthBits(n), parent, match.offset);
      covered = std::max(covered, match.length);
    }
  }

  // Bit k: whether offset 64 * word + k repeats the byte at `position`.
  uint64_t repeatWord(int position, int word) const {
    return occurrences_.window(data_[position], position, 64 * static_cast<size_t>(word));
  }

  // Every offset that starts or stops repeating at i: the bytes at i and
  // `offset` back are equal, or those at i - 1 and `offset` further back
  // were, but not both; 64 offsets at a time, from the largest down, as
  // the starts compete for the same candidates in that order.
  void followChains(int i) {
    const int end = i - 1;
    const int highest = std::min(offsetLimit_, i);
    const int shortest = shortestLiveRun(end);
    for (int word = highest / 64; word >= 0; --word) {
      uint64_t valid = ~uint64_t{0};
      if (word == 0) valid &= ~uint64_t{1};  // no offset 0
      if (word == highest / 64) valid &= ~uint64_t{0} >> (63 - highest % 64);
      const uint64_t now = repeatWord(i, word) & valid;
      const uint64_t before = repeatWord(end, word) & valid;
      const uint64_t ended = before & ~now;
      if (ended != 0) endRuns(end, word, ended, shortest);
      uint64_t started = now & ~before & live_[word];
      live_[word] &= ~started;
      while (started != 0) {
        const int bit = 63 - std::countl_zero(started);
        started &= ~(uint64_t{1} << bit);
        runStarts(i, 64 * word + bit);
      }
    }
  }

  // A chain can only go on from a run's end when its match there costs less
  // over the best match ending there than a repeat can save (the best parse
  // before the repeat is never dearer than that best match followed by the
  // literals). For a new-offset match that takes a run at least this long
  // (the saving less the offset's bits is the same for every class);
  // kMaxLength + 1 when no length does.
  int shortestLiveRun(int end) const {
    constexpr int32_t kMargin = repeatSavingOne(0) - offsetBits(0);
    const int32_t* cost = &prefixCost_[prefixRow(end)];
    const int longest = std::min(kMaxLength, end);
    int n = 1;
    while (n <= longest && cost[n] >= bestMatch_[end] + kMargin) ++n;
    return n <= longest ? n : kMaxLength + 1;
  }

  // The runs of one word's offsets that ended at `end`: chains' repeats end,
  // and the offsets whose chains may go on from here become live.
  void endRuns(int end, int word, uint64_t ended, int shortest) {
    uint64_t longRuns = 0;
    if (shortest <= kMaxLength) {
      longRuns = ended;
      for (int k = 1; k < shortest && longRuns != 0; ++k) longRuns &= repeatWord(end - k, word);
    }
    uint64_t live = 0;
    for (uint64_t candidates = longRuns | (ended & repeating_[word]); candidates != 0;
         candidates &= candidates - 1) {
      const int bit = std::countr_zero(candidates);
      const int offset = 64 * word + bit;
      runEnded(end, offset);
      const int length = std::min(repeatsEndingAt(data_, end, offset, kMaxLength), end);
      const int32_t cost = chainMatchCost(end, offset, length);
      runs_[offset] = {end, length, cost};
      if (cost - bestMatch_[end] < repeatSavingOne(offsetClassOf(offset)))
        live |= uint64_t{1} << bit;
    }
    live_[word] = (live_[word] & ~ended) | live;
  }

  // The cheapest match with `offset` ending at `end` that a chain can go on
  // from: a chain's repeat that ended there, or a new-offset match within
  // the run of `length` bytes.
  int32_t chainMatchCost(int end, int offset, int length) const {
    const EndedRepeat& ended = endedRepeats_[offset];
    const int32_t repeat = ended.end == end ? ended.cost : kInfinite;
    return std::min(repeat, prefixCost_[prefixRow(end) + length] + offsetBits(offsetClassOf(offset)));
  }

  // The nodes of a step's literals (and its match), made now if not yet.
  int32_t literalNode(PendingLiterals& step, int offset) {
    if (step.node == zx02::NodePool::kNone) {
      const int32_t match =
          step.matchEnd >= 0 ? nodes_.make(step.matchParent, step.matchEnd, offset) : 0;
      step.node = nodes_.make(match, step.literalEnd, 0);
      nodes_.hold(step.node);
      nodes_.release(step.matchParent);
      step.matchParent = zx02::NodePool::kNone;
    }
    return step.node;
  }

  void discard(PendingLiterals& step) {
    nodes_.release(step.node);
    nodes_.release(step.matchParent);
    step = {};
  }

  bool repeating(int offset) const { return (repeating_[offset / 64] >> (offset % 64)) & 1; }

  void setRepeating(int offset, bool on) {
    const uint64_t bit = uint64_t{1} << (offset % 64);
    repeating_[offset / 64] = on ? repeating_[offset / 64] | bit : repeating_[offset / 64] & ~bit;
  }

  void runEnded(int end, int offset) {
    if (!repeating(offset)) return;
    // The run was a chain's repeat: as such it is the match of the chain's
    // next step, unless it was too long.
    OffsetChain& chain = chains_[offset];
    const int length = end - chain.repeatStart + 1;
    discard(chain.ended);
    if (length <= kMaxLength) {
      endedRepeats_[offset] = {end, repeatCost_[offset] + 1 + gammaBits(length)};
      chain.ended = chain.current;  // the holds move over
      chain.current = {};
    } else {
      discard(chain.current);
    }
    setRepeating(offset, false);
  }

  // A run starts at i: a chain whose match ended at the last run's end may
  // go on with literals up to i - 1 and a repeat from i.
  // (Only for offsets live since their last run's end.)
  void runStarts(int i, int offset) {
    const RunEnd& last = runs_[offset];
    const int end = last.end;
    if (end < i - 1 - kMaxLength) return;  // too many literals
    const int count = i - 1 - end;
    const int c = offsetClassOf(offset);
    const int32_t saving = repeatSavingOne(c);
    const int32_t before = best_[i - 1];
    // Most fail here, on the cost kept from the run's end.
    if (last.cost + literalBits(count) - before >= saving) return;

    // The chain's match: its last repeat, or a new-offset match of the best
    // length the repeating run allows; at the start, the start itself.
    int32_t cost = -1;
    int32_t freshParent = zx02::NodePool::kNone;
    if (end >= 0) {
      const EndedRepeat& ended = endedRepeats_[offset];
      cost = ended.end == end ? ended.cost : kInfinite;
      const int run = runs_[offset].length;
      const size_t row = prefixRow(end);
      const int32_t fresh = prefixCost_[row + run] + offsetBits(c);
      if (fresh <= cost) {
        cost = fresh;
        freshParent = bestNode_[end - prefixLength_[row + run]];
      }
    }
    const int32_t literals = cost + literalBits(count);
    const int32_t excess = literals - before;
    if (excess >= saving) return;

    // The repeats, every length that can pay; the chain goes on from the
    // run's end when all were tried.
    OffsetChain& chain = chains_[offset];
    const bool afterRepeat = end >= 0 && freshParent == zx02::NodePool::kNone;
    PendingLiterals step{zx02::NodePool::kNone, end, i - 1, zx02::NodePool::kNone};
    auto take = [&]() -> int32_t {
      if (step.node == zx02::NodePool::kNone && step.matchParent == zx02::NodePool::kNone) {
        step.matchParent = afterRepeat ? literalNode(chain.ended, offset) : freshParent;
        nodes_.hold(step.matchParent);
      }
      return literalNode(step, offset);
    };
    const int run = zx02::matchLength(data_, i, offset, std::min(kMaxLength, size_ - i));
    const int longest = excess < repeatSavingLonger(c) ? run : 1;
    for (int n = 1; n <= longest; ++n) {
      const int32_t total = literals + 1 + gammaBits(n);
      if (total < candidates_[i + n - 1].cost) relax(i + n - 1, total, take(), offset);
    }
    if (longest < run) {
      discard(step);
      return;
    }
    if (step.node == zx02::NodePool::kNone && afterRepeat) take();  // the last step is overwritten
    if (step.node == zx02::NodePool::kNone && !afterRepeat) {
      step.matchParent = freshParent;
      nodes_.hold(freshParent);
    }
    discard(chain.current);
    chain.current = step;
    chain.repeatStart = i;
    repeatCost_[offset] = literals;
    setRepeating(offset, true);
  }

  void settleMatch(int i) {
    MatchCandidate& candidate = candidates_[i];
    if (candidate.cost >= kInfinite) return;
    bestMatch_[i] = candidate.cost;
    matchNode_[i] = nodes_.pinned(candidate.parent, i, candidate.offset);
    nodes_.release(candidate.parent);
    candidate.parent = -1;
  }

  // The cheapest literal run ending at i, after a match or at the start.
  void settleLiterals(int i) {
    int32_t cost = i < kMaxLength ? gammaBits(i + 1) + 8 * (i + 1) : kInfinite;
    int32_t parent = 0;  // the start of the input
    for (int g = 0; g < kLengthGroups; ++g) {
      zx02::SlidingMin& window = literalWindows_[g];
      const int entering = i - kLiteralGroups[g].low;
      if (entering >= 0 && bestMatch_[entering] < kInfinite)
        window.push(bestMatch_[entering] - 8 * entering, entering);
      window.dropBefore(i - kLiteralGroups[g].high);
      if (window.empty()) continue;
      const int32_t total = window.key() + 8 * i + 1 + kLiteralGroups[g].bits;
      if (total < cost) {
        cost = total;
        parent = matchNode_[window.position()];
      }
    }
    if (bestMatch_[i] <= cost) {
      best_[i] = bestMatch_[i];
      bestNode_[i] = matchNode_[i];
    } else {
      best_[i] = cost;
      bestNode_[i] = nodes_.pinned(parent, i, 0);
    }
  }

  // For new-offset matches ending at i, for each longest length allowed:
  // the cheapest parse before the match plus its length code, and the
  // length that gives it.
  void fillPrefixCosts(int i) {
    int32_t* cost = &prefixCost_[prefixRow(i)];
    uint16_t* length = &prefixLength_[prefixRow(i)];
    cost[0] = kInfinite;
    length[0] = 0;
    const int longest = std::min(kMaxLength, i);
    for (int n = 1; n <= longest; ++n) {
      const int32_t total = best_[i - n] + newLengthBits(n);
      const bool better = total < cost[n - 1];
      cost[n] = better ? total : cost[n - 1];
      length[n] = better ? static_cast<uint16_t>(n) : length[n - 1];
    }
  }

  static size_t prefixRow(int position) {
    return static_cast<size_t>(position & kRingMask) * (kMaxLength + 1);
  }

  std::vector<Zx02Block> blocks() const {
    std::vector<Zx02Block> out;
    for (int32_t node = bestNode_[size_ - 1]; node != 0; node = nodes_[node].parent)
      out.push_back({nodes_[node].index, nodes_[node].offset});
    std::reverse(out.begin(), out.end());
    return out;
  }

  const uint8_t* data_;
  int size_;
  int offsetLimit_;
  zx02::MatchFinder finder_;
  zx02::ByteOccurrences occurrences_;
  zx02::ClassMatches longest_{};
  std::vector<int32_t> best_;       // the cheapest parse up to each position
  std::vector<int32_t> bestMatch_;  // ... whose last block is a match
  std::vector<int32_t> bestNode_;
  std::vector<int32_t> matchNode_;
  std::vector<MatchCandidate> candidates_;
  // By offset: its last run (read by every event);
  // whether its current run is a chain's repeat, and then the cost of the
  // literals before it; the last such repeat that ended, with its cost.
  std::vector<RunEnd> runs_;
  std::vector<uint64_t> live_;  // by offset: a chain may go on from runs_
  std::vector<uint64_t> repeating_;
  std::vector<int32_t> repeatCost_;
  std::vector<EndedRepeat> endedRepeats_;
  std::vector<OffsetChain> chains_;
  // Before a literal run ending at each position: the cheapest match end
  // for each length group.
  std::array<zx02::SlidingMin, kLengthGroups> literalWindows_;
  // For a new-offset match ending at each position, in a ring: the cheapest
  // parse before it and its length code, by the longest length allowed.
  std::vector<int32_t> prefixCost_;
  std::vector<uint16_t> prefixLength_;
  zx02::NodePool nodes_;
};

}  // namespace

std::vector<Zx02Block> zx02Optimize(const std::vector<uint8_t>& data, int offsetLimit) {
  if (data.empty()) return {};
  if (data.size() == 1) return {{0, 0}};
  // Within any 257 bytes two are equal, so with offsets of at least 256 some
  // match breaks every literal run that would grow too long.
  offsetLimit = std::clamp(offsetLimit, kMaxLength, kZx02MaxOffset);
  return Parser(data, offsetLimit).run();
}

}  // namespace kvl
