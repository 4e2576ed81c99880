#include "asm/scrambler.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "asm/scramble_decoder.h"
#include "support/text.h"

namespace kvl {

namespace {

constexpr uint32_t kRunad = 0x02E0;
constexpr uint32_t kInitad = 0x02E2;
constexpr uint32_t kPageSix = 0x0600;
constexpr uint32_t kPageSixEnd = 0x0700;
constexpr uint32_t kLowestEncoded = 0x0400;  // below: zero page, stack, OS data
constexpr uint32_t kHardware = 0xD000;
constexpr uint32_t kHardwareEnd = 0xD800;
constexpr uint32_t kDecoderLimit = 0xBC00;  // where the OS screen may begin
constexpr uint32_t kAboveProgram = 0xC000;  // segments from here on do not count as the program
constexpr size_t kMaxBlocks = 60;           // the decoder's table index never wraps
constexpr size_t kMaxDecoderBytes = 256;

uint32_t endOf(const Segment& segment) {
  return uint32_t{segment.address} + static_cast<uint32_t>(segment.bytes.size());
}

bool covers(const Segment& segment, uint32_t address) {
  return segment.address <= address && address < endOf(segment);
}

bool overlaps(uint32_t a, uint32_t aEnd, uint32_t b, uint32_t bEnd) { return a < bEnd && b < aEnd; }

uint16_t wordAt(const Segment& segment, uint32_t address) {
  const size_t at = address - segment.address;
  return static_cast<uint16_t>(segment.bytes[at] | (segment.bytes[at + 1] << 8));
}

void setWord(Segment& segment, uint32_t address, uint16_t value) {
  const size_t at = address - segment.address;
  segment.bytes[at] = static_cast<uint8_t>(value & 0xFF);
  segment.bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

Segment wordSegment(uint32_t address, uint16_t value) {
  Segment segment;
  segment.address = static_cast<uint16_t>(address);
  segment.bytes = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
  return segment;
}

// A segment that holds exactly one byte of a two-byte vector.
bool setsHalfOf(const Segment& segment, uint32_t vector) {
  return covers(segment, vector) != covers(segment, vector + 1);
}

// An encoded segment that the decoder has not yet been called for.
struct PendingBlock {
  uint32_t address;
  uint32_t length;
};

// Walks the working list once: encodes what may be encoded, and writes the
// decoder, its block tables and the calls of it in between.
class Encoder {
 public:
  Encoder(int level, uint16_t key, std::vector<uint8_t> decoder, uint16_t address)
      : level_(level), key_(key), state_(key), decoder_(std::move(decoder)) {
    result.decoderAddress = address;
    result.key = key;
  }

  void run(const std::vector<Segment>& working) {
    for (const Segment& segment : working) add(segment);
    if (pending_.empty()) return;
    if (!runad_) {
      flushPending(std::nullopt);
      out().push_back(wordSegment(kInitad, result.decoderAddress));
      return;
    }
    // The decoder runs when loading ends and then starts the program.
    flushPending(wordAt(out()[*runad_], kRunad));
    Segment& runad = out()[*runad_];
    setWord(runad, kRunad, result.decoderAddress);
    if (runad.address == kRunad && runad.bytes.size() == 2) {
      Segment moved = std::move(runad);
      out().erase(out().begin() + static_cast<long>(*runad_));
      out().push_back(std::move(moved));
    }
  }

  ScrambleResult result;
  size_t largestTable = 0;

 private:
  std::vector<Segment>& out() { return result.segments; }

  bool overlapsPending(const Segment& segment) const {
    return std::any_of(pending_.begin(), pending_.end(), [&](const PendingBlock& block) {
      return overlaps(segment.address, endOf(segment), block.address, block.address + block.length);
    });
  }

  void add(Segment segment) {
    const uint32_t first = segment.address;
    const uint32_t last = endOf(segment) - 1;
    if (segment.plain) {
      if (overlapsPending(segment)) decodeNow();
      out().push_back(std::move(segment));
      return;
    }
    const bool init = covers(segment, kInitad);
    if (init || covers(segment, kRunad)) {
      // The loader calls the decoder, which then goes on to the INIT routine.
      if (init && !pending_.empty()) {
        flushPending(wordAt(segment, kInitad));
        setWord(segment, kInitad, result.decoderAddress);
      }
      if (covers(segment, kRunad)) runad_ = out().size();
      out().push_back(std::move(segment));
      return;
    }
    if (first < kLowestEncoded || (last >= kHardware && first < kHardwareEnd)) {
      out().push_back(std::move(segment));
      return;
    }
    if (overlapsPending(segment) || pending_.size() == kMaxBlocks) decodeNow();
    encode(segment.bytes);
    result.encodedBytes += segment.bytes.size();
    pending_.push_back({first, static_cast<uint32_t>(segment.bytes.size())});
    out().push_back(std::move(segment));
  }

  void encode(std::vector<uint8_t>& bytes) {
    if (level_ == 0) {
      uint8_t chain = static_cast<uint8_t>(key_ & 0xFF);
      for (uint8_t& byte : bytes) chain = byte = static_cast<uint8_t>(byte ^ chain);
      return;
    }
    for (uint8_t& byte : bytes) {
      state_ = scrambleStep(state_);
      byte = static_cast<uint8_t>(byte ^ (state_ & 0xFF));
    }
  }

  // The table for the pending blocks, with the decoder itself the first
  // time; later tables only where they differ from the one in memory.
  void flushPending(std::optional<uint16_t> routine) {
    std::vector<uint8_t> table;
    if (routine)
      table = {0x4C, static_cast<uint8_t>(*routine & 0xFF), static_cast<uint8_t>(*routine >> 8)};
    else
      table = {0x60, 0xEA, 0xEA};
    for (const PendingBlock& block : pending_) {
      const uint32_t startY = (256 - block.length % 256) % 256;
      const uint32_t pointer = block.address - startY;
      table.insert(table.end(), {static_cast<uint8_t>((block.length + 255) / 256),
                                 static_cast<uint8_t>(pointer & 0xFF),
                                 static_cast<uint8_t>(pointer >> 8), static_cast<uint8_t>(startY)});
    }
    table.push_back(0);
    pending_.clear();
    largestTable = std::max(largestTable, table.size());
    Segment segment;
    if (!decoderWritten_) {
      segment.address = result.decoderAddress;
      segment.bytes = decoder_;
      segment.bytes.insert(segment.bytes.end(), table.begin(), table.end());
      decoderWritten_ = true;
    } else if (table != lastTable_) {
      segment.address = static_cast<uint16_t>(result.decoderAddress + decoder_.size());
      segment.bytes = table;
    }
    if (!segment.bytes.empty()) out().push_back(std::move(segment));
    lastTable_ = std::move(table);
  }

  void decodeNow() {
    if (pending_.empty()) return;
    flushPending(std::nullopt);
    out().push_back(wordSegment(kInitad, result.decoderAddress));
  }

  int level_;
  uint16_t key_;
  uint16_t state_;
  std::vector<uint8_t> decoder_;
  std::vector<PendingBlock> pending_;
  std::vector<uint8_t> lastTable_;
  bool decoderWritten_ = false;
  std::optional<size_t> runad_;
};

// The input's segments that hold bytes, then its INIT and RUN addresses as
// segments of their own.
std::vector<Segment> workingList(const std::vector<Segment>& segments, const XexStart& start) {
  std::vector<Segment> working;
  for (const Segment& segment : segments)
    if (!segment.bytes.empty()) working.push_back(segment);
  if (start.hasInit) working.push_back(wordSegment(kInitad, start.initAddress));
  if (start.hasRun) working.push_back(wordSegment(kRunad, start.runAddress));
  return working;
}

// Refuses segments the decoder could not deal with; the end of the program
// below $C000 in `programEnd`.
std::optional<std::string> checkSegments(const std::vector<Segment>& working, uint32_t& programEnd) {
  programEnd = 0;
  for (const Segment& segment : working) {
    const std::string at = "the segment at " + formatAddress(segment.address);
    if (endOf(segment) > 0x10000) return at + " does not fit into the memory";
    if (setsHalfOf(segment, kRunad)) return at + " sets only half of RUNAD";
    if (setsHalfOf(segment, kInitad)) return at + " sets only half of INITAD";
    if (segment.address < kAboveProgram) programEnd = std::max(programEnd, endOf(segment));
  }
  return std::nullopt;
}

// The end of what the bytes from `first` up to `end` would lie on, a
// segment of the list or a range kept free (the farthest end when they lie
// on several); none when nothing is there.
std::optional<uint32_t> takenUntil(uint32_t first, uint32_t end,
                                   const std::vector<Segment>& working,
                                   const std::vector<AddressRange>& keepOut) {
  std::optional<uint32_t> until;
  auto take = [&](uint32_t from, uint32_t to) {
    if (overlaps(first, end, from, to)) until = std::max(until.value_or(0), to);
  };
  for (const Segment& segment : working) take(segment.address, endOf(segment));
  for (const AddressRange& range : keepOut) take(range.first, uint32_t{range.last} + 1);
  return until;
}

// Why a decoder of `size` bytes cannot go to page 6: it is longer than the
// page, or a segment or a range kept free lies on the bytes it would take.
// None when it can go there.
std::optional<std::string> pageSixRefusal(size_t size, const std::vector<Segment>& working,
                                          const std::vector<AddressRange>& keepOut) {
  if (size > kPageSixEnd - kPageSix) return "it is longer than page 6";
  const uint32_t end = kPageSix + static_cast<uint32_t>(size);
  for (const Segment& segment : working)
    if (overlaps(kPageSix, end, segment.address, endOf(segment)))
      return "page 6 is taken by the segment at " + formatAddress(segment.address);
  for (const AddressRange& range : keepOut)
    if (overlaps(kPageSix, end, range.first, uint32_t{range.last} + 1))
      return "page 6 is reserved (" + formatAddress(range.first) + "-" + formatAddress(range.last) +
             ")";
  return std::nullopt;
}

// Where a decoder of `size` bytes goes: page 6 when it fits there and
// nothing lies there, else the first free place from the program's end
// on, stepping past whatever lies in the way, below the screen the OS may
// open at $BC00. None, with `error` saying what is in the way in both
// places, when there is no such place.
std::optional<uint32_t> decoderPlace(size_t size, uint32_t programEnd,
                                     const std::vector<Segment>& working,
                                     const std::vector<AddressRange>& keepOut,
                                     std::string& error) {
  const std::optional<std::string> pageSix = pageSixRefusal(size, working, keepOut);
  if (!pageSix) return kPageSix;
  const auto bytes = static_cast<uint32_t>(size);
  uint32_t at = programEnd;
  bool stepped = false;
  while (at >= kLowestEncoded && at + bytes <= kDecoderLimit) {
    const std::optional<uint32_t> until = takenUntil(at, at + bytes, working, keepOut);
    if (!until) return at;
    at = *until;
    stepped = true;
  }
  // Every segment below $C000 ends at the program's end at the latest, so
  // only ranges kept free can lie in the way after it.
  const std::string end = "after the program's end at " + formatHex(programEnd, 4);
  std::string afterProgram;
  if (programEnd < kLowestEncoded)
    afterProgram = "no part of the program lies between " + formatAddress(kLowestEncoded) +
                   " and " + formatAddress(kAboveProgram);
  else if (stepped)
    afterProgram = end + " the reserved memory leaves no gap for it below " +
                   formatAddress(kDecoderLimit);
  else
    afterProgram = end + " it would pass " + formatAddress(kDecoderLimit);
  error = "no room for the decoder (" + std::to_string(size) + " bytes with its table): " +
          *pageSix + ", and " + afterProgram;
  return std::nullopt;
}

size_t xexSize(const std::vector<Segment>& segments) {
  size_t size = 2;
  for (const Segment& segment : segments) size += 4 + segment.bytes.size();
  return size;
}

template <std::size_t N>
int indexOf(const std::string& name, const std::array<const char*, N>& names) {
  for (std::size_t i = 0; i < N; ++i)
    if (name == names[i]) return static_cast<int>(i);
  return 0;
}

template <std::size_t N>
std::string joined(const std::array<const char*, N>& names) {
  std::string out;
  for (const char* name : names) out += (out.empty() ? "" : ", ") + std::string(name);
  return out;
}

}  // namespace

std::string scrambleLevelNames() { return joined(kScrambleLevels); }
std::string scrambleEffectNames() { return joined(kScrambleEffects); }

std::optional<ScrambleResult> scrambleXex(const std::vector<Segment>& segments,
                                          const XexStart& start,
                                          const std::vector<AddressRange>& keepOut, int effect,
                                          int level, uint16_t key, std::string& error) {
  const std::vector<Segment> working = workingList(segments, start);
  uint32_t programEnd = 0;
  if (std::optional<std::string> fault = checkSegments(working, programEnd)) {
    error = *fault;
    return std::nullopt;
  }
  const Decoder trial(0, effect, level, key);
  if (!trial.branchesFit) {
    error = "the decoder is too long for its branches (an error in Korvale)";
    return std::nullopt;
  }
  if (trial.code.size() >= kMaxDecoderBytes) {
    error = "the decoder is too long for its first stage (an error in Korvale)";
    return std::nullopt;
  }
  const size_t codeSize = buildFirstStage(0, effect, level, key).size();
  Encoder dry(level, key, buildFirstStage(0, effect, level, key), 0);
  dry.run(working);
  if (dry.largestTable == 0) {
    error = "there is nothing to encode";
    return std::nullopt;
  }

  // The decoder and its largest table stay in memory from the first decode
  // call to the last: nothing that loads, and nothing kept free, may lie
  // there.
  const size_t size = codeSize + dry.largestTable;
  const std::optional<uint32_t> address = decoderPlace(size, programEnd, working, keepOut, error);
  if (!address) return std::nullopt;

  const auto at = static_cast<uint16_t>(*address);
  Encoder encoder(level, key, buildFirstStage(at, effect, level, key), at);
  encoder.run(working);
  encoder.result.decoderSize = size;
  encoder.result.growth =
      static_cast<long>(buildXex(encoder.result.segments, XexStart{}).size()) -
      static_cast<long>(xexSize(working));
  return std::move(encoder.result);
}

std::optional<ScrambleResult> scrambleOutput(const Options& options, std::vector<Segment>& segments,
                                             const XexStart& start,
                                             const std::vector<AddressRange>& keepOut,
                                             Diagnostics& diagnostics) {
  if (!options.scramble || diagnostics.errors != 0) return std::nullopt;
  const int effect = indexOf(options.scrambleFx, kScrambleEffects);
  const int level = indexOf(options.scrambleLevel, kScrambleLevels);
  uint16_t key = kScrambleDefaultKey;
  if (level == 0 && options.scrambleKey) {
    if (*options.scrambleKey < 1 || *options.scrambleKey > 0xFF) {
      diagnostics.unrelatedError(200, SourcePos{},
                                 "--scramble-key for --scramble-level 1 is a byte from $01 to $FF");
      return std::nullopt;
    }
    key = *options.scrambleKey;
  }
  if (level == 1) {
    if (options.scrambleKey && *options.scrambleKey == 0) {
      diagnostics.unrelatedError(200, SourcePos{},
                                 "--scramble-key must not be 0 with --scramble-level 2");
      return std::nullopt;
    }
    if (options.scrambleKey) {
      key = *options.scrambleKey;
    } else {
      std::random_device source;
      key = static_cast<uint16_t>(std::uniform_int_distribution<int>(1, 0xFFFF)(source));
    }
  }
  std::string error;
  std::optional<ScrambleResult> result =
      scrambleXex(segments, start, keepOut, effect, level, key, error);
  if (!result) {
    diagnostics.unrelatedError(200, SourcePos{}, "--scramble: " + error);
    return std::nullopt;
  }
  segments = result->segments;
  return result;
}

void printScrambleReport(const Options& options, const std::optional<ScrambleResult>& result) {
  if (!result || !options.verbose) return;
  const bool two = options.scrambleLevel == "2";
  const std::string key = formatHex(result->key, two ? 4 : 2);
  writeStderr("scrambled " + std::to_string(result->encodedBytes) + " bytes (level " +
              (two ? "2" : "1") + ", key " + key + "), decoder at " + formatAddress(result->decoderAddress) +
              " (" + std::to_string(result->decoderSize) + " bytes), file " +
              std::to_string(result->growth) + " bytes longer\n");
}

}  // namespace kvl
