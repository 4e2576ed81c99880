// The layout of a compiled BASIC program around the reserved ranges, and the
// choice of where its heap lies. Everything here works by inserting origins at
// the split points the code generator left between its movable tables and by
// reassembling the whole list after each change: moving one block shifts every
// block behind it, so nothing is updated incrementally.

#include "asm/layout.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "asm/bank_segments.h"
#include "support/text.h"

namespace kvl {

namespace {

// Past this many moved blocks the layout gives up.
constexpr int kMaxMoves = 10000;

// The screen the OS puts below RAMTOP $C0, and the one --basic-screen keeps.
constexpr int64_t kOsScreen = 0xBC20;
constexpr int64_t kBasicScreen = 0x9C00;
// Where free memory begins above the BASIC screen.
constexpr int64_t kAboveBasicScreen = 0xA000;

// The end of the items [from, to) other than origins: the largest address +
// size among them, never less than `floor`.
int64_t endOfItems(const Assembler& assembler, size_t from, size_t to, int64_t floor) {
  int64_t end = floor;
  for (size_t i = from; i < to; ++i) {
    const AsmItem& item = assembler.items()[i];
    if (item.kind == AsmItemKind::Org) continue;
    end = std::max(end, static_cast<int64_t>(item.address) + item.size);
  }
  return end;
}

// The reserved range with the lowest first address at or above `from` (the
// first in the list among equal ones).
const AddressRange* lowestRangeFrom(const std::vector<AddressRange>& reserved, int64_t from) {
  const AddressRange* best = nullptr;
  for (const AddressRange& range : reserved) {
    if (range.first < from) continue;
    if (!best || range.first < best->first) best = &range;
  }
  return best;
}

bool reassemble(Assembler& assembler, MemoryImage& scratch) {
  scratch.clear();
  return assembler.assemble(scratch);
}

}  // namespace

std::vector<AddressRange> mergedRanges(std::vector<AddressRange> ranges) {
  std::sort(ranges.begin(), ranges.end(), [](const AddressRange& a, const AddressRange& b) {
    return a.first != b.first ? a.first < b.first : a.last < b.last;
  });
  std::vector<AddressRange> merged;
  for (const AddressRange& range : ranges) {
    if (!merged.empty() && uint32_t{range.first} <= uint32_t{merged.back().last} + 1) {
      merged.back().last = std::max(merged.back().last, range.last);
      continue;
    }
    merged.push_back(range);
  }
  return merged;
}

std::vector<AddressRange> programMemory(const Assembler& assembler) {
  std::vector<AddressRange> taken;
  for (const AsmItem& item : assembler.items()) {
    if (item.kind == AsmItemKind::Org || item.size == 0 || item.address > 0xFFFF) continue;
    const uint32_t last = std::min<uint32_t>(item.address + item.size - 1, 0xFFFF);
    taken.push_back(AddressRange{static_cast<uint16_t>(item.address), static_cast<uint16_t>(last)});
  }
  return mergedRanges(std::move(taken));
}

std::vector<AddressRange> occupiedMemory(const std::vector<AddressRange>& reserved,
                                         const Assembler& assembler) {
  std::vector<AddressRange> occupied = reserved;
  const std::vector<AddressRange> program = programMemory(assembler);
  occupied.insert(occupied.end(), program.begin(), program.end());
  return mergedRanges(std::move(occupied));
}

std::vector<AddressRange> reservedRanges(const Options& options) {
  std::vector<AddressRange> ranges = options.reserve;
  if (options.basicScreen) ranges.push_back(AddressRange{0x9C00, 0x9FFF});
  // What --embed loads into ordinary memory, a file at an address or the
  // segments of an XEX; a file that cannot be read is reported when it is
  // loaded, not here.
  const std::vector<AddressRange> embedded = embedRanges(options);
  ranges.insert(ranges.end(), embedded.begin(), embedded.end());
  return ranges;
}

bool layoutAroundReserve(Assembler& assembler, const std::vector<AddressRange>& reserved,
                         uint16_t origin, Diagnostics& diagnostics) {
  auto scratch = std::make_unique<MemoryImage>();
  int moves = 0;
  for (;;) {
    if (!reassemble(assembler, *scratch)) return false;
    const std::vector<size_t> splits = assembler.splitPoints();
    if (splits.empty()) return true;

    // The fixed part (origin, runtime, start-up code, byte code) is read by
    // the opcode machine in one run and can never be split.
    const int64_t fixedEnd = endOfItems(assembler, 0, splits.front(), 0);
    for (const AddressRange& range : reserved) {
      if (range.last >= origin && range.first < fixedEnd) {
        diagnostics.unrelatedError(
            227, SourcePos{},
            "the code runs from " + formatHex(origin, 4) + " to " +
                formatHex(static_cast<uint32_t>(fixedEnd), 4) + " and would have to keep out of " +
                formatHex(range.first, 4) + "-" + formatHex(range.last, 4) +
                ", which it cannot: the loop reads it in a row. A lower --origin, "
                "or less code, makes it fit");
        return false;
      }
    }

    bool moved = false;
    for (size_t b = 0; b < splits.size() && !moved; ++b) {
      const bool last = b + 1 == splits.size();
      const size_t begin = splits[b];
      const size_t end = last ? begin + 1 : splits[b + 1];
      const int64_t start = assembler.items()[begin].address;
      int64_t finish = endOfItems(assembler, begin, end, start);
      // The heap's first byte counts as part of the last block.
      if (last) finish = std::max(finish, start + 1);

      const AddressRange* hit = nullptr;
      for (const AddressRange& range : reserved) {
        if (range.last >= start && range.first < finish) {
          hit = &range;
          break;
        }
      }
      if (!hit) continue;
      if (hit->last == 0xFFFF) {
        diagnostics.unrelatedError(227, SourcePos{},
                                   "nothing is left after the reserved " +
                                       formatHex(hit->first, 4) + "-" + formatHex(hit->last, 4));
        return false;
      }
      assembler.insertOrg(begin, static_cast<uint16_t>(hit->last + 1));
      if (++moves >= kMaxMoves) {
        diagnostics.unrelatedError(227, SourcePos{},
                                   "the program could not be laid out around --reserve");
        return false;
      }
      moved = true;
    }
    if (!moved) return true;
  }
}

void placeHeap(const Options& options, const std::vector<AddressRange>& ranges,
               const ProgramLabels& labels, Assembler& assembler, MemoryImage& scratch) {
  // The heap, or the tables, go behind a range; merged, that place lies
  // behind every range that overlaps or touches it too.
  const std::vector<AddressRange> reserved = mergedRanges(ranges);
  const std::optional<int32_t> heapValue = assembler.labelValue(labels.heap);
  if (!heapValue) return;
  std::vector<size_t> splits = assembler.splitPoints();
  if (splits.empty()) return;
  const int64_t heap = *heapValue;

  const AddressRange* range = lowestRangeFrom(reserved, heap);
  if (!range) return;
  const int64_t rangeFirst = range->first;
  const int64_t behind = static_cast<int64_t>(range->last) + 1;
  const int64_t below = rangeFirst - heap;

  const int64_t limit = options.basicScreen ? kBasicScreen : kOsScreen;
  const AddressRange* next = lowestRangeFrom(reserved, behind);
  const int64_t end = next ? std::min<int64_t>(limit, next->first) : limit;
  const int64_t after = end > behind ? end - behind : 0;

  // The free memory from $A000 up, which the BASIC screen leaves apart.
  int64_t high = 0;
  if (options.basicScreen && heap < kAboveBasicScreen && options.ramtop > kAboveBasicScreen) {
    bool covered = false;
    int64_t top = options.ramtop;
    for (const AddressRange& r : reserved) {
      if (r.first <= kAboveBasicScreen && kAboveBasicScreen <= r.last) {
        covered = true;
        break;
      }
      if (r.first > kAboveBasicScreen) top = std::min<int64_t>(top, r.first);
    }
    high = covered ? 0 : top - kAboveBasicScreen;
  }

  if (high > below && high > after) {
    assembler.insertOrg(splits.back(), static_cast<uint16_t>(kAboveBasicScreen));
    reassemble(assembler, scratch);
    return;
  }
  if (range->last == 0xFFFF) return;
  if (after > below) {
    assembler.insertOrg(splits.back(), static_cast<uint16_t>(behind));
    reassemble(assembler, scratch);
    return;
  }

  // Less room behind the range than before it: fill the room behind it with
  // the tables just before the heap, as many as fit.
  splits = assembler.splitPoints();
  const int64_t heapSplit = assembler.items()[splits.back()].address;
  std::optional<size_t> earliest;
  for (size_t k = splits.size() - 1; k-- > 0;) {
    const int64_t at = assembler.items()[splits[k]].address;
    if (!(at < heapSplit && heapSplit - at <= after && at < rangeFirst)) break;
    earliest = k;
  }
  if (!earliest) return;
  const size_t firstMoved = splits[*earliest];
  const uint16_t heapStart = static_cast<uint16_t>(assembler.items()[firstMoved].address);
  // The later index first, so that the earlier one stays valid.
  assembler.insertOrg(splits.back(), heapStart);
  assembler.insertOrg(firstMoved, static_cast<uint16_t>(behind));
  reassemble(assembler, scratch);
}

namespace {

// The runtime keeps the OS from opening a screen over the program (APPMHI)
// up to the image's end. Laid out around reserved ranges, the program's
// blocks may lie apart from the heap, and with --basic-screen some lie
// above the screen, where no screen reaches: the end is then that of the
// blocks below RAMTOP.
void markImageEnd(const Options& options, int32_t imageEnd, Assembler& assembler) {
  if (!assembler.validLabel(imageEnd)) return;
  const int64_t screenTop = options.basicScreen ? kAboveBasicScreen : options.ramtop;
  int64_t end = 0;
  for (const AsmItem& item : assembler.items()) {
    if (item.kind == AsmItemKind::Org || item.address >= screenTop) continue;
    end = std::max(end, static_cast<int64_t>(item.address) + item.size);
  }
  assembler.redefineEquate(imageEnd,
                           AsmExpr::number(static_cast<int32_t>(std::min<int64_t>(end, screenTop))));
}

}  // namespace

void layoutProgram(const Options& options, const std::vector<AddressRange>& reserved,
                   const ProgramLabels& labels, Assembler& assembler, Diagnostics& diagnostics) {
  if (options.inputKind.value == InputKind::Assembler) return;
  if (diagnostics.errors != 0 || reserved.empty()) return;
  if (!layoutAroundReserve(assembler, reserved, options.origin, diagnostics)) return;

  auto scratch = std::make_unique<MemoryImage>();
  // The list assembled at the end of layoutAroundReserve; an assembly that
  // failed there has ended the layout already, so a failure here is new.
  if (!reassemble(assembler, *scratch)) return;
  placeHeap(options, reserved, labels, assembler, *scratch);
  if (!reassemble(assembler, *scratch)) return;

  // The heap ends at RAMTOP or at the first reserved range above its start.
  const std::optional<int32_t> heap = assembler.labelValue(labels.heap);
  if (!heap || !assembler.validLabel(labels.heapTop)) return;
  int64_t end = options.ramtop;
  for (const AddressRange& range : reserved) {
    if (range.first >= *heap) end = std::min<int64_t>(end, range.first);
  }
  assembler.redefineEquate(labels.heapTop, AsmExpr::number(static_cast<int32_t>(end)));
  markImageEnd(options, labels.imageEnd, assembler);
}

}  // namespace kvl
