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

#include <algorithm>
#include <bit>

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
int offsetBits(int offsetClass) { return 9 + 2 * offsetClass; }

int offsetClassOf(int offset) {
  return 31 - std::countl_zero(static_cast<uint32_t>((offset - 1) / 128 + 1));
}

int literalBits(int count) { return 1 + gammaBits(count) + 8 * count; }

// The most a repeat saves over a new-offset match with the same offset:
// for one byte, and for more.
int repeatSavingOne(int offsetClass) { return 24 + 2 * offsetClass; }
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

// Where an offset's last run of repeating bytes ended, and where its
// current run (or, before one starts, that last run) started.
struct RunBounds {
  int32_t end = kNoRun;
  int32_t start = 0;
};

// An offset starting to repeat, and the length of its last run.
struct StartingOffset {
  int32_t offset;
  int32_t lastRun;
};

// Offsets appended without a branch: each is written, and kept only when
// asked to.
class OffsetList {
 public:
  explicit OffsetList(int capacity) : entries_(static_cast<size_t>(capacity) + 1) {}
  void clear() { size_ = 0; }
  void push(StartingOffset entry, bool keep) {
    entries_[size_] = entry;
    size_ += keep ? 1 : 0;
  }
  size_t size() const { return size_; }
  const StartingOffset& operator[](size_t k) const { return entries_[k]; }
  // Keeps the first `count` entries.
  void cut(size_t count) { size_ = count; }
  // Sets the entry `k` (at most the size) without a branch, as above.
  void put(size_t k, StartingOffset entry) { entries_[k] = entry; }

 private:
  std::vector<StartingOffset> entries_;
  size_t size_ = 0;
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
        screened_(offsetLimit),
        repeating_((offsetLimit + 64) / 64 + 1, 0),
        repeatCost_(offsetLimit + 1, kInfinite),
        endedRepeats_(offsetLimit + 1),
        chains_(offsetLimit + 1),
        prefixCost_(static_cast<size_t>(kRing) * (kMaxLength + 1)),
        prefixLength_(static_cast<size_t>(kRing) * (kMaxLength + 1)) {
    nodes_.pinned(-1, -1, 1);  // before the input: the last offset is 1
    // The first literals follow the start as if it were a match with offset 1.
    runs_[1].end = -1;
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

  // Every offset that starts or stops repeating at i: the bytes at i and
  // `offset` back are equal, or those at i - 1 and `offset` further back
  // were, but not both. Found a word at a time from where each byte value
  // occurs: position q = i - offset holds the byte at i, q - 1 the one at
  // i - 1.
  void followChains(int i) {
    screened_.clear();
    const int first = std::max(0, i - std::min(offsetLimit_, i));
    const uint8_t now = data_[i];
    const uint8_t before = data_[i - 1];
    for (int word = first / 64; word <= (i - 1) / 64; ++word) {
      const uint64_t repeatsNow = occurrences_.word(now, word);
      const uint64_t carried = word > 0 ? occurrences_.word(before, word - 1) >> 63 : 0;
      const uint64_t repeatedBefore = (occurrences_.word(before, word) << 1) | carried;
      uint64_t inWindow = ~uint64_t{0};
      if (word == first / 64) inWindow &= ~uint64_t{0} << (first % 64);
      if (word == (i - 1) / 64) inWindow &= ~uint64_t{0} >> (63 - (i - 1) % 64);
      // Ends first: an end only touches its own offset, so the order of
      // the starts, which compete for the same candidates, is kept.
      const int top = i - word * 64;
      for (uint64_t ended = repeatedBefore & ~repeatsNow & inWindow; ended != 0; ended &= ended - 1)
        runEnded(i - 1, top - std::countr_zero(ended));
      uint64_t started = repeatsNow & ~repeatedBefore & inWindow;
      screenStarts(i, top, started);
    }
    screenChains(i);
    for (size_t k = 0; k < screened_.size(); ++k) runStarts(i, screened_[k]);
  }

  // Keeps, in order, the offsets starting at i whose chain might go on:
  // its last run ended at most 256 literals back, and not even the best
  // match ending there, followed by the literals, would cost as much more
  // than the best parse up to i - 1 as a repeat can save. Most fail; the
  // test has no branches, so that the loads of many offsets' run ends can
  // be on their way at once.
  void screenStarts(int i, int top, uint64_t started) {
    const int32_t before = best_[i - 1];
    for (; started != 0; started &= started - 1) {
      const int offset = top - std::countr_zero(started);
      RunBounds& bounds = runs_[offset];
      const int end = bounds.end;
      const int lastRun = end - bounds.start + 1;
      bounds.start = i;
      const int count = i - 1 - end;
      const int32_t bestThere = end >= 0 ? bestMatch_[end] : -1;
      const bool near = count <= kMaxLength;
      const bool cheap = bestThere + literalBits(count) - before < repeatSavingOne(offsetClassOf(offset));
      screened_.push({offset, lastRun}, near & cheap);
    }
  }

  // Of the offsets screenStarts kept, keeps those whose chain's match,
  // at its exact cost, followed by the literals, leaves something a repeat
  // can save (as runStarts decides it): most do not, and again without
  // branches the loads of their costs overlap.
  void screenChains(int i) {
    const int32_t before = best_[i - 1];
    size_t kept = 0;
    for (size_t k = 0; k < screened_.size(); ++k) {
      const StartingOffset starting = screened_[k];
      const int end = runs_[starting.offset].end;
      const int c = offsetClassOf(starting.offset);
      const EndedRepeat& ended = endedRepeats_[starting.offset];
      const int32_t repeat = ended.end == end ? ended.cost : kInfinite;
      // (At the start of the input, end is -1 and the last run 0 bytes.)
      const size_t row = prefixRow(end) + static_cast<size_t>(std::min(starting.lastRun, kMaxLength));
      const int32_t fresh = prefixCost_[row] + offsetBits(c);
      const int32_t cost = end >= 0 ? std::min(repeat, fresh) : -1;
      const bool keep = cost + literalBits(i - 1 - end) - before < repeatSavingOne(c);
      screened_.put(kept, starting);
      kept += keep ? 1 : 0;
    }
    screened_.cut(kept);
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
    runs_[offset].end = end;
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
  // (Only for offsets that screenStarts kept.) The last run was `lastRun`
  // bytes long.
  void runStarts(int i, StartingOffset starting) {
    const int offset = starting.offset;
    const int end = runs_[offset].end;
    const int count = i - 1 - end;
    const int c = offsetClassOf(offset);
    const int32_t saving = repeatSavingOne(c);
    const int32_t before = best_[i - 1];

    // The chain's match: its last repeat, or a new-offset match of the best
    // length the repeating run allows; at the start, the start itself.
    int32_t cost = -1;
    int32_t freshParent = zx02::NodePool::kNone;
    if (end >= 0) {
      const EndedRepeat& ended = endedRepeats_[offset];
      cost = ended.end == end ? ended.cost : kInfinite;
      // A run starts at `offset` at the earliest, so a parse before it exists.
      const int run = std::min(starting.lastRun, kMaxLength);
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
  std::vector<RunBounds> runs_;
  OffsetList screened_;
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
