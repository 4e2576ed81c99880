/*
 * Gives every address of the 64 KB space one class and turns the result into the memory report.
 * buildMap lays program blocks, reserved ranges, screen and player/missile strips over each other
 * in a fixed order. countRuns then walks the map between the two counting bounds and adds each run
 * of equal class to a shared Totals. Memory that the map cannot show, under the ROM and in the
 * banks, is added from the bank data and the embedded files. printMemoryReport works out the
 * bounds and the heap's end first, because the counting depends on both, and prints the list
 * before the summary.
 */
#include "asm/memory_report.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>

#include "asm/bank_segments.h"
#include "asm/xex.h"
#include "support/files.h"
#include "support/text.h"

namespace kvl {

namespace {

// What each address is, as the report counts it.
enum Class : uint8_t { Free = 0, Program = 1, Reserved = 2, PmGraphics = 3, Screen = 4 };

// Indexed by Class, so the order must follow the enum.
constexpr const char* kClassNames[] = {"free", "program", "reserved", "PMG", "screen"};
// 4096 + 10234 bytes; the six bytes from $FFFA on hold the 6502's vectors.
constexpr uint32_t kUnderRomCapacity = 14330;  // $C000-$CFFF and $D800-$FFF9
constexpr uint32_t kBankSize = 16384;
// Program segments that start below this are left out of the map, and the list of outside pieces
// starts here.
constexpr uint32_t kOutsideFrom = 0x0600;
constexpr uint32_t kScreenTop = 0xBC20;  // the screen below RAMTOP $C0

using ClassMap = std::vector<uint8_t>;

// The stretch being counted: lo is the first address, top the one after the last.
struct Counting {
  uint32_t lo = 0, top = 0;
};

// The last address counted (0 for an empty range at 0).
uint32_t lastCounted(const Counting& range) { return range.top == 0 ? 0 : range.top - 1; }

// Byte sums filled by countRuns and countOutsideMemory. The banks are a sorted map, so they print
// in ascending order.
struct Totals {
  uint32_t used = 0, free = 0, heap = 0;
  uint32_t largest = 0, largestAt = 0;
  uint32_t pm = 0, pmAt = 0;
  uint32_t underRom = 0;
  std::map<int, uint32_t> banks;
};

// A count as the report's columns show it: right-aligned in six places.
std::string counted(uint32_t bytes) {
  std::string digits = std::to_string(bytes);
  // The test also keeps 6 - size() from wrapping; a longer number is printed whole.
  if (digits.size() < 6) digits.insert(0, 6 - digits.size(), ' ');
  return digits;
}

// Overwrites whatever class was there, so the order of calls decides who wins. `to` is exclusive
// and may be $10000 for a range ending at $FFFF.
void mark(ClassMap& map, uint32_t from, uint32_t to, Class value) {
  for (uint32_t a = from; a < to && a <= 0xFFFF; ++a) map[a] = value;
}

// Takes the size from the file system without reading the file; the error_code form returns an
// error instead of throwing, and the caller then skips the file.
std::optional<uint64_t> embedSize(const Options& options, const EmbedSpec& embed) {
  std::error_code error;
  const auto size = std::filesystem::file_size(resolveProgramPath(options, embed.file), error);
  if (error) return std::nullopt;
  return size;
}

// Steps 1 to 6: the program's blocks, the gaps below the heap, the reserved
// ranges, the screen and the player/missile strips.
ClassMap buildMap(const Options& options, const Assembler& assembler, const MemoryImage& image,
                  const std::vector<AddressRange>& reserved, const ProgramLabels& labels,
                  std::optional<int32_t> heap) {
  std::vector<std::pair<uint32_t, uint32_t>> blocks;
  for (const Segment& segment : collectSegments(image))
    if (!segment.bytes.empty() && segment.address >= kOutsideFrom)
      blocks.emplace_back(segment.address, segment.address + segment.bytes.size());
  for (const AddressRange& range : embedRanges(options))
    blocks.emplace_back(range.first, uint32_t{range.last} + 1);
  // The gap search below compares each block with its successor, so it needs address order.
  std::sort(blocks.begin(), blocks.end());

  ClassMap map(0x10000, Free);
  for (const auto& [start, end] : blocks) mark(map, start, end, Program);
  if (heap) {
    const auto h = static_cast<uint32_t>(*heap);
    // Gaps that end at or below the heap count as program, since the heap cannot use them. With
    // blocks $2000-$2FFF and $3100-$3FFF and the heap at $4200, $3000-$30FF and $4000-$41FF are
    // marked.
    for (size_t i = 0; i < blocks.size(); ++i) {
      const uint32_t next = i + 1 < blocks.size() ? blocks[i + 1].first : h;
      if (blocks[i].second < next && next <= h) mark(map, blocks[i].second, next, Program);
    }
  }
  // From here on each mark overrides the earlier ones: a reserved range hides program bytes, the
  // screen hides the reserved range around it, and the strips come last.
  for (const AddressRange& range : reserved) mark(map, range.first, uint32_t{range.last} + 1, Reserved);
  if (options.basicScreen) mark(map, 0x9C20, 0xA000, Screen);
  const std::optional<int32_t> strips = assembler.labelValue(labels.pmStrips);
  const std::optional<int32_t> size = assembler.labelValue(labels.pmStripsSize);
  if (strips && size) {
    const auto from = static_cast<uint32_t>(*strips);
    mark(map, from, std::min<uint32_t>(from + static_cast<uint32_t>(*size), 0xFFFF), PmGraphics);
  }
  return map;
}

// The end of a run of one class that starts at `from`, no further than `to`.
uint32_t runEnd(const ClassMap& map, uint32_t from, uint32_t to) {
  // Starting one past `from` makes every run at least one byte long, so the loops that step from
  // run to run always advance.
  uint32_t end = from + 1;
  while (end < to && map[end] == map[from]) ++end;
  return end;
}

// Lists only runs that lie wholly below lo or wholly from top on; a run that crosses a bound is
// not listed here.
void listOutside(const ClassMap& map, const Counting& range, std::ostream& out) {
  for (uint32_t a = kOutsideFrom; a < 0x10000;) {
    const uint32_t end = runEnd(map, a, 0x10000);
    if (map[a] != Free && (end - 1 < range.lo || a >= range.top)) {
      printMemoryLine(out, "outside", a, end);
      out << "  (below --mem-lo or above --mem-top)\n";
    }
    a = end;
  }
}

// Step 2 of the report: the runs between lo and top, listed with
// --memory-map and added up.
void countRuns(const ClassMap& map, const Counting& range, std::optional<int32_t> heap,
               uint32_t heapEnd, bool list, std::ostream& out, Totals& totals) {
  for (uint32_t a = range.lo; a < range.top;) {
    const uint32_t end = runEnd(map, a, range.top);
    const uint8_t kind = map[a];
    if (kind != Free) {
      if (list) {
        printMemoryLine(out, kClassNames[kind], a, end);
        out << "\n";
      }
      // Several strips runs add up, while the address kept is that of the last one.
      if (kind == PmGraphics) {
        totals.pm += end - a;
        totals.pmAt = a;
      }
      // Screen bytes are neither used nor free, so the percentage leaves them out.
      if (kind != Screen) totals.used += end - a;
    } else {
      // A free run belongs to the heap only if it begins at the heap's start or later and before
      // its end.
      const bool heapRun = heap && static_cast<uint32_t>(*heap) <= a && a < heapEnd;
      if (list) {
        printMemoryLine(out, "free", a, end);
        out << (heapRun ? "  (the heap: DIM and strings)\n" : "\n");
      }
      // The heap may stop inside the run: with a run $3000-$9BFF and a heap end of $9000 the heap
      // gets 24576 bytes, while 27648 count as free.
      if (heapRun) totals.heap += std::min(heapEnd, end) - a;
      totals.free += end - a;
      // The strict comparison keeps the lowest of several equally large pieces.
      if (end - a > totals.largest) {
        totals.largest = end - a;
        totals.largestAt = a;
      }
    }
    a = end;
  }
}

// Adds what has no place in the map. Bank 0 stands for the RAM under the ROM, here and for an
// embedded file without a bank.
void countOutsideMemory(const Options& options, const std::vector<BankData>& bankData,
                        Totals& totals) {
  for (const BankData& block : bankData) {
    const auto bytes = static_cast<uint32_t>(block.bytes.size());
    if (block.bank == 0)
      totals.underRom += bytes;
    else
      totals.banks[block.bank] += bytes;
  }
  for (const EmbedSpec& embed : options.embed) {
    if (!embed.inBankOrUnderRom()) continue;
    const std::optional<uint64_t> size = embedSize(options, embed);
    if (!size) continue;
    if (embed.bank.value_or(0) > 0)
      totals.banks[*embed.bank] += static_cast<uint32_t>(*size);
    else
      totals.underRom += static_cast<uint32_t>(*size);
  }
}

// Stops at 0, because the unsigned difference would wrap when more bytes are stored than fit.
uint32_t freeOf(uint32_t capacity, uint32_t bytes) { return bytes > capacity ? 0 : capacity - bytes; }

void printSummary(const Totals& totals, const Counting& range, std::ostream& out) {
  const uint32_t all = totals.used + totals.free;
  // Rounds to the nearest percent: 2 used of 3 gives (200 + 1) / 3 = 67. An empty range gives 0
  // instead of dividing by zero.
  const uint32_t percent =
      all == 0 ? 0
               : static_cast<uint32_t>((uint64_t{totals.used} * 100 + all / 2) / all);
  // Rounds down to 30 marks: 67 percent draws 20.
  const uint32_t bar = std::min<uint32_t>(30, percent * 30 / 100);
  out << "Korvale: memory [" << std::string(bar, '#') << std::string(30 - bar, '-') << "] "
      << percent << " % full\n";
  out << "  used by the program:  " << counted(totals.used) << " bytes\n";
  out << "  still free:           " << counted(totals.free) << " bytes\n";
  out << "  of it for DIM:        " << counted(totals.heap)
      << " bytes  (the heap, which FRE(0) shows at the start)\n";
  out << "  biggest free piece:   " << counted(totals.largest) << " bytes\n";
  if (totals.pm != 0)
    out << "  PM graphics:          " << counted(totals.pm) << " bytes  at "
        << formatHex(totals.pmAt, 4) << " (in \"used\")\n";
  if (totals.underRom != 0)
    out << "  free under the ROM:   " << counted(freeOf(kUnderRomCapacity, totals.underRom))
        << " bytes\n";
  for (const auto& [bank, bytes] : totals.banks) {
    std::string number = std::to_string(bank);
    if (number.size() < 3) number.append(3 - number.size(), ' ');
    out << "  bank " << number << "              " << counted(freeOf(kBankSize, bytes))
        << " bytes free of 16384\n";
  }
  out << "  (counted between " << formatHex(range.lo, 4) << " and "
      << formatHex(lastCounted(range), 4)
      << "; --mem-lo and --mem-top change that, --memory-map lists every piece)\n";
}

}  // namespace

// `end` is exclusive and must lie above `start`, as the line shows end - 1. Callers add their own
// remark and the line end.
void printMemoryLine(std::ostream& out, const std::string& name, uint32_t start, uint32_t end) {
  std::string column = name;
  if (column.size() < 8) column.append(8 - column.size(), ' ');
  out << "Korvale:   " << column << ' ' << formatHex(start, 4) << '-' << formatHex(end - 1, 4)
      << ' ' << counted(end - start) << " bytes";
}

void printMemoryReport(const Options& options, const Assembler& assembler, const MemoryImage& image,
                       const CompileOutput& output, const std::vector<AddressRange>& reserved,
                       std::ostream& out) {
  const ProgramLabels& labels = output.labels;
  Counting range;
  range.lo = options.memLo.value_or(options.origin);
  // With --basic-screen the screen sits lower and is marked in the map, so counting can run up to
  // RAMTOP; otherwise it stops where the screen begins.
  range.top = options.memTop ? *options.memTop : options.basicScreen ? options.ramtop : kScreenTop;
  const std::optional<int32_t> heap = assembler.labelValue(labels.heap);
  const ClassMap map = buildMap(options, assembler, image, reserved, labels, heap);

  uint32_t heapTop = range.top;
  // The heapTop label can only lower the bound, never lift it above the counted range.
  if (const std::optional<int32_t> bound = assembler.labelValue(labels.heapTop))
    if (static_cast<uint32_t>(*bound) < heapTop) heapTop = static_cast<uint32_t>(*bound);
  uint32_t heapEnd = heapTop;
  if (heap) {
    // The heap ends at the first address that is not free. If it starts at or above heapTop, the
    // end equals the start and no run counts as heap.
    heapEnd = static_cast<uint32_t>(*heap);
    while (heapEnd < heapTop && map[heapEnd] == Free) ++heapEnd;
  }

  if (options.memoryMap) {
    out << "Korvale: memory " << formatHex(range.lo, 4) << '-' << formatHex(lastCounted(range), 4)
        << '\n';
    listOutside(map, range, out);
  }
  Totals totals;
  // Runs without --memory-map too, since the summary needs the totals; the flag only turns the
  // listing on.
  countRuns(map, range, heap, heapEnd, options.memoryMap, out, totals);
  countOutsideMemory(options, output.bankData, totals);
  if (options.memoryMap) {
    out << "Korvale: program " << totals.used << " bytes, free " << totals.free
        << " bytes (the heap " << totals.heap << "), largest block " << totals.largest
        << " bytes at " << formatHex(totals.largestAt, 4) << '\n';
    if (totals.underRom != 0)
      out << "Korvale: under the ROM: " << totals.underRom << " bytes, free "
          << freeOf(kUnderRomCapacity, std::min(totals.underRom, kUnderRomCapacity)) << " bytes\n";
    for (const auto& [bank, bytes] : totals.banks)
      out << "Korvale: bank " << bank << ": " << bytes << " bytes, free " << freeOf(kBankSize, bytes)
          << " of 16384 bytes\n";
    // Only a request for the list alone ends here; without --memory-map the summary is always
    // printed.
    if (!options.memory) return;
  }
  printSummary(totals, range, out);
}

}  // namespace kvl
