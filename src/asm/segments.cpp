#include "asm/segments.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "asm/bank_segments.h"
#include "asm/layout.h"
#include "asm/memory_checks.h"
#include "asm/scrambler.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/text.h"

namespace kvl {

void clipSegments(const MemoryImage& image, uint32_t from, uint32_t to,
                  std::vector<Segment>& segments) {
  for (const Segment& segment : collectSegments(image)) {
    const uint32_t start = std::max<uint32_t>(from, segment.address);
    const uint32_t end =
        std::min<uint32_t>(to, uint32_t{segment.address} + static_cast<uint32_t>(segment.bytes.size()));
    if (start >= end) continue;
    Segment part;
    part.address = static_cast<uint16_t>(start);
    part.bytes.assign(segment.bytes.begin() + (start - segment.address),
                      segment.bytes.begin() + (end - segment.address));
    segments.push_back(std::move(part));
  }
}

void addBasicOffInit(uint16_t origin, std::vector<Segment>& segments) {
  // Run as an INIT routine before the program loads over it: the BASIC ROM
  // off (PORTB bit 1, and the OS's flag so that it stays off), RAMTOP at $C0
  // and, when RAMTOP moved, the screen editor opened again below it.
  const uint16_t name = static_cast<uint16_t>(origin + 0x3E);
  const uint8_t lo = static_cast<uint8_t>(name & 0xFF);
  const uint8_t hi = static_cast<uint8_t>(name >> 8);
  Segment routine;
  routine.address = origin;
  routine.plain = true;
  routine.bytes = {0xAD, 0x01, 0xD3, 0x09, 0x02, 0x8D, 0x01, 0xD3, 0xA9, 0x01, 0x8D, 0xF8, 0x03,
                   0xA9, 0xC0, 0xC5, 0x6A, 0xF0, 0x2A, 0x85, 0x6A, 0xA2, 0x00, 0xA9, 0x0C, 0x8D,
                   0x42, 0x03, 0x20, 0x56, 0xE4, 0xA2, 0x00, 0xA9, 0x03, 0x8D, 0x42, 0x03, 0xA9,
                   lo,   0x8D, 0x44, 0x03, 0xA9, hi,   0x8D, 0x45, 0x03, 0xA9, 0x0C, 0x8D, 0x4A,
                   0x03, 0xA9, 0x00, 0x8D, 0x4B, 0x03, 0x20, 0x56, 0xE4, 0x60, 0x45, 0x3A, 0x9B};
  segments.push_back(std::move(routine));
  Segment init;
  init.address = 0x02E2;
  init.plain = true;
  init.bytes = {static_cast<uint8_t>(origin & 0xFF), static_cast<uint8_t>(origin >> 8)};
  segments.push_back(std::move(init));
}

std::vector<Segment> buildSegments(const Options& options, const Assembler& assembler,
                                   const MemoryImage& image, const CompileOutput& output,
                                   bool hasBankData, Diagnostics& diagnostics) {
  std::vector<Segment> segments;
  const bool basic = options.inputKind.value != InputKind::Assembler;
  // BASIC off and RAMTOP at $C0 before the embedded files load.
  if (basic && !options.embed.empty()) addBasicOffInit(options.origin, segments);
  // Files for the banks and under the ROM go with the bank data below (and
  // not at all with --code-only); only the others load here.
  for (const EmbedSpec& embed : options.embed)
    if (!embed.inBankOrUnderRom())
      loadEmbed(resolveProgramPath(options, embed.file), embed.address, segments, diagnostics);
  applyPatches(options, segments, diagnostics);
  if (basic) addBasicOffInit(options.origin, segments);
  std::vector<Segment> program = collectSegments(image);
  segments.insert(segments.end(), std::make_move_iterator(program.begin()),
                  std::make_move_iterator(program.end()));
  if (hasBankData && !options.codeOnly)
    addBankTexts(options, assembler, output.labels, output.bankData, segments, diagnostics);
  return segments;
}

void writeDataOnly(const Options& options, const Assembler& assembler, const MemoryImage& image,
                   const CompileOutput& output, const std::vector<AddressRange>& reserved,
                   Diagnostics& diagnostics) {
  const std::vector<LabelTableEntry> table = readLabelTable(assembler);

  // The loader and block-move routines lie together; they end where the next
  // label after the last of them begins, at most 256 bytes on.
  int64_t low = 0x10000;
  int64_t high = 0;
  bool any = false;
  for (const LabelTableEntry& entry : table) {
    if (!entry.name.starts_with("rt_xm_") && !entry.name.starts_with("rt_xmove")) continue;
    low = any ? std::min<int64_t>(low, entry.value) : entry.value;
    high = any ? std::max<int64_t>(high, entry.value) : entry.value;
    any = true;
  }
  int64_t end = high + 256;
  for (const LabelTableEntry& entry : table)
    if (entry.value > high && entry.value < end) end = entry.value;

  std::vector<Segment> segments;
  clipSegments(image, static_cast<uint32_t>(low), static_cast<uint32_t>(end), segments);

  const std::optional<int32_t> messageLength =
      assembler.labelValue(output.labels.banksMessageLength);
  if (messageLength && *messageLength != 0) {
    const int64_t message = assembler.labelValue(output.labels.banksMessage).value_or(0);
    clipSegments(image, static_cast<uint32_t>(std::max<int64_t>(message, 0)),
                 static_cast<uint32_t>(std::max<int64_t>(message + *messageLength, 0)), segments);
  }

  addBankAndRomData(options, assembler, output.labels, output.bankData, segments, diagnostics);
  const size_t segmentCount = segments.size();

  XexStart start;  // neither run nor init: only the loader's INIT segments
  const std::optional<ScrambleResult> scrambled =
      scrambleOutput(options, segments, start, occupiedMemory(reserved, assembler), diagnostics);
  const std::vector<uint8_t> xex = buildXex(segments, start);

  if (diagnostics.errors == 0) {
    std::string error;
    if (!writeFileBytes(options.output, xex, error))
      diagnostics.unrelatedError(202, SourcePos{}, pathText(options.output) + ": " + error);
  }
  if (options.verbose && diagnostics.errors == 0) {
    const std::string range = formatHex(static_cast<uint32_t>(low), 4) + "-" +
                              formatHex(static_cast<uint32_t>(end - 1), 4);
    writeStderr("wrote " + pathText(options.output) + " (" + std::to_string(xex.size()) +
                " bytes, " + std::to_string(segmentCount) +
                " segment(s)): the data alone, with the routines at " + range +
                " that put it in place\n");
    printScrambleReport(options, scrambled);
  }
}

}  // namespace kvl
