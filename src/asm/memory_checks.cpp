#include "asm/memory_checks.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

namespace kvl {

namespace {

// A hexadecimal number of at least one digit and nothing else; none otherwise.
std::optional<int32_t> parseHex(std::string_view text) {
  if (text.empty() || text.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (const char c : text) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else
      return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return static_cast<int32_t>(value);
}

// The first byte of the display list and screen of GRAPHICS 0 that the OS
// makes below RAMTOP $C0.
constexpr int32_t kOsScreen = 0xBC20;

// The label right after the last extended-memory routine.
constexpr std::string_view kXmEnd = "rt_xm_end";

// True when the name begins with one of the prefixes of the runtime's
// extended-memory routines and data; `extent` is the bytes counted after it.
bool isXmRoutineName(const std::string& name, int32_t& extent) {
  static constexpr std::string_view kPrefixes[] = {"rt_xm_", "rt_xp",  "rt_xdp", "rt_xmove",
                                                   "rt_xfill", "rt_xb", "rt_xu"};
  bool match = false;
  for (const std::string_view prefix : kPrefixes)
    if (name.starts_with(prefix)) match = true;
  if (!match) return false;
  if (name == "rt_xm_tab")
    extent = 64;
  else if (name == "rt_xm_combo" || name == "rt_xm_saved")
    extent = 16;
  else
    extent = 2;
  return true;
}

}  // namespace

std::vector<LabelTableEntry> readLabelTable(const Assembler& assembler) {
  const std::string text = assembler.labelTable();
  std::vector<LabelTableEntry> entries;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    start = end + 1;
    const size_t first = line.find('\t');
    if (first == std::string_view::npos) continue;
    const size_t second = line.find('\t', first + 1);
    if (second == std::string_view::npos) continue;
    const std::optional<int32_t> value = parseHex(line.substr(first + 1, second - first - 1));
    if (!value) continue;
    entries.push_back({*value, std::string(line.substr(second + 1))});
  }
  return entries;
}

std::string memoryTopText(int64_t reach, uint16_t ramtop, uint16_t origin) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer,
                "the program reaches $%04llX and memory stops at $%04X: %lld byte(s) of it would "
                "land on the ROM and the hardware registers",
                static_cast<unsigned long long>(reach), static_cast<unsigned>(ramtop),
                static_cast<long long>(reach - ramtop));
  std::string text = buffer;
  if (origin > 0x0700) text += ". --origin $0700 moves it down, which needs no DOS resident";
  return text;
}

std::string addressSpaceText(int64_t reach) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer,
                "the code reaches $%04llX and memory stops at $10000: %lld byte(s) of it lie past "
                "the 64 KB that the 6502 addresses",
                static_cast<unsigned long long>(reach), static_cast<long long>(reach - 0x10000));
  return buffer;
}

void checkMemoryTop(const Options& options, const Assembler& assembler,
                    const ProgramLabels& labels, Diagnostics& diagnostics) {
  const std::optional<int32_t> heap = assembler.labelValue(labels.heap);
  if (!heap) return;
  if (*heap > options.ramtop) {
    diagnostics.error(227, SourcePos{}, memoryTopText(*heap, options.ramtop, options.origin));
    return;
  }
  // Below RAMTOP $C0 the OS opens the GRAPHICS 0 screen and its display list
  // when the program starts; whatever lies there is overwritten. With
  // --basic-screen they lie at $9C20, which the layout keeps free.
  if (options.basicScreen || *heap <= kOsScreen) return;
  char buffer[200];
  std::snprintf(buffer, sizeof buffer,
                "the program reaches $%04X and the screen begins at $%04X: %d byte(s) of it would "
                "lie under the GRAPHICS 0 screen and its display list, which the OS keeps at "
                "$%04X-$BFFF below RAMTOP",
                static_cast<unsigned>(*heap), static_cast<unsigned>(kOsScreen),
                static_cast<int>(*heap - kOsScreen), static_cast<unsigned>(kOsScreen));
  std::string text = buffer;
  if (options.origin > 0x0700) text += ". --origin $0700 moves it down, which needs no DOS resident";
  diagnostics.error(227, SourcePos{}, text);
}

void checkXmRoutines(const Assembler& assembler, Diagnostics& diagnostics) {
  // Each label counts with the bytes of its table, or two; the end label
  // rt_xm_end, which follows the last of the routines, tells where the
  // last one really ends, so that a routine running past $4000 does not
  // pass because its label lies below it.
  int64_t top = 0;
  bool any = false;
  for (const LabelTableEntry& entry : readLabelTable(assembler)) {
    int32_t extent = 0;
    if (entry.name == kXmEnd || !isXmRoutineName(entry.name, extent)) continue;
    top = std::max<int64_t>(top, int64_t{entry.value} + extent);
    any = true;
  }
  if (!any) return;
  if (const std::optional<int32_t> end = assembler.valueOf(kXmEnd))
    top = std::max<int64_t>(top, *end);
  if (top <= 0x4000) return;
  char buffer[160];
  std::snprintf(buffer, sizeof buffer,
                "the routines of extended memory reach $%04X, into the window $4000-$7FFF they "
                "switch; the program has to start lower (--origin)",
                static_cast<unsigned>(top - 1));
  diagnostics.error(227, SourcePos{}, buffer);
}

void warnPoke106(const Assembler& assembler, const ProgramLabels& labels,
                 Diagnostics& diagnostics) {
  std::string text = "this program moves the top of memory (POKE 106)";
  if (const std::optional<int32_t> heap = assembler.labelValue(labels.heap)) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer,
                  "; the compiled program reaches $%04X, and whatever it reserves below that lands "
                  "inside it",
                  static_cast<unsigned>(*heap));
    text += buffer;
  }
  diagnostics.warning(230, SourcePos{}, text);
}

}  // namespace kvl
