#include "asm/memory_checks.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "support/atari_memory.h"
#include "support/text.h"

namespace kvl {

namespace {

// The first byte of the display list and screen of GRAPHICS 0 that the OS
// makes below RAMTOP $C0.
constexpr int32_t kOsScreen = 0xBC20;

// What error 227 adds when the program starts above $0700.
constexpr std::string_view kOriginHint =
    ". --origin $0700 moves it down, which needs no DOS resident";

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
  const std::vector<AsmLabel>& labels = assembler.labels();
  std::vector<LabelTableEntry> entries;
  for (size_t id = 0; id < labels.size(); ++id)
    if (const std::optional<int32_t> value = assembler.labelValue(static_cast<int32_t>(id)))
      entries.push_back({*value & 0xFFFF, labels[id].name});
  return entries;
}

std::string memoryTopText(int64_t reach, uint16_t ramtop, uint16_t origin) {
  std::string text = "the program reaches " + formatHex(static_cast<uint32_t>(reach), 4) +
                     " and memory stops at " + formatHex(ramtop, 4) + ": " +
                     std::to_string(reach - ramtop) +
                     " byte(s) of it would land on the ROM and the hardware registers";
  if (origin > kLowestOrigin) text += kOriginHint;
  return text;
}

std::string addressSpaceText(int64_t reach) {
  return "the code reaches " + formatHex(static_cast<uint32_t>(reach), 4) +
         " and memory stops at $10000: " + std::to_string(reach - 0x10000) +
         " byte(s) of it lie past the 64 KB that the 6502 addresses";
}

std::string addressSpaceFullText(int64_t reach) {
  return "the code reaches " + formatHex(static_cast<uint32_t>(reach), 4) +
         " with this and memory stops at $10000: it cannot fit in the 64 KB that the 6502 "
         "addresses, and the rest of the source is not read";
}

void checkMemoryTop(const Options& options, const Assembler& assembler,
                    const ProgramLabels& labels, Diagnostics& diagnostics) {
  const std::optional<int32_t> heap = assembler.labelValue(labels.heap);
  if (!heap) return;
  if (*heap > options.ramtop) {
    diagnostics.unrelatedError(227, SourcePos{},
                               memoryTopText(*heap, options.ramtop, options.origin));
    return;
  }
  // Below RAMTOP $C0 the OS opens the GRAPHICS 0 screen and its display list
  // when the program starts; whatever lies there is overwritten. With
  // --basic-screen they lie at $9C20, which the layout keeps free.
  if (options.basicScreen || *heap <= kOsScreen) return;
  std::string text = "the program reaches " + formatHex(static_cast<uint32_t>(*heap), 4) +
                     " and the screen begins at " + formatHex(kOsScreen, 4) + ": " +
                     std::to_string(*heap - kOsScreen) +
                     " byte(s) of it would lie under the GRAPHICS 0 screen and its display "
                     "list, which the OS keeps at " +
                     formatHex(kOsScreen, 4) + "-$BFFF below RAMTOP";
  if (options.origin > kLowestOrigin) text += kOriginHint;
  diagnostics.unrelatedError(227, SourcePos{}, text);
}

void checkXmRoutines(const Assembler& assembler, const ProgramLabels& labels,
                     Diagnostics& diagnostics) {
  // Each label counts with the bytes of its table, or two; the end of the
  // last extended-memory section (ProgramLabels::xmRoutinesEnd) tells
  // where the last routine really ends, so that a routine running past
  // $4000 does not pass because its label lies below it.
  const std::optional<int32_t> end = assembler.labelValue(labels.xmRoutinesEnd);
  const std::string_view endName =
      assembler.validLabel(labels.xmRoutinesEnd)
          ? std::string_view(assembler.labels()[static_cast<size_t>(labels.xmRoutinesEnd)].name)
          : std::string_view();
  int64_t top = 0;
  bool any = false;
  for (const LabelTableEntry& entry : readLabelTable(assembler)) {
    int32_t extent = 0;
    if (entry.name == endName || !isXmRoutineName(entry.name, extent)) continue;
    top = std::max<int64_t>(top, int64_t{entry.value} + extent);
    any = true;
  }
  if (!any) return;
  if (end) top = std::max<int64_t>(top, *end);
  if (top <= 0x4000) return;
  diagnostics.unrelatedError(
      227, SourcePos{},
      "the routines of extended memory reach " + formatHex(static_cast<uint32_t>(top - 1), 4) +
          ", into the window $4000-$7FFF they switch; the program has to start "
          "lower (--origin)");
}

void warnPoke106(const Assembler& assembler, const ProgramLabels& labels,
                 Diagnostics& diagnostics) {
  std::string text = "this program moves the top of memory (POKE 106)";
  if (const std::optional<int32_t> heap = assembler.labelValue(labels.heap)) {
    text += "; the compiled program reaches " + formatHex(static_cast<uint32_t>(*heap), 4) +
            ", and whatever it reserves below that lands inside it";
  }
  diagnostics.warning(230, SourcePos{}, text);
}

}  // namespace kvl
