/*
 * Turns BankData blocks, --embed files and --patch bytes into changes to one shared segment list,
 * whose order is the load order. Data for a bank or the RAM under the ROM goes through
 * addLbuffChunks, where an INIT follows each piece because the next piece overwrites the same
 * buffer. Files for ordinary memory become plain segments in loadEmbed. It and embedRanges both
 * split an XEX with embeddedXexSegments, so the ranges the layout avoids match what is loaded
 * later. Problems with files and places are reported as error 201, and patch bytes that hit
 * nothing as error 200.
 */
#include "asm/bank_segments.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "support/files.h"
#include "support/paths.h"
#include "support/text.h"

namespace kvl {

namespace {

constexpr uint16_t kInitad = 0x02E2;
constexpr uint16_t kRunad = 0x02E0;
// Exclusive end of the buffer: $0580 plus the 4-byte header and 124 data bytes is exactly $0600,
// so a full piece fills it to the last byte.
constexpr uint32_t kLbuffEnd = 0x0600;
constexpr uint32_t kWindowFirst = 0x4000;
constexpr uint32_t kWindowLast = 0x7FFF;
constexpr uint32_t kLowestLoad = 0x0200;  // below: zero page and the stack page
constexpr uint32_t kRomFirst = 0xC000;    // from here: the OS ROM and the registers

// What keeps a file out of its bank or from under the ROM; empty when it
// fits. The RAM under the ROM keeps the registers' addresses, the font and
// the vectors for itself.
std::string placeProblem(int bank, uint32_t address, size_t size) {
  // Must come first: with size 0 the inclusive `last` below would land one byte before the
  // address.
  if (size == 0) return "is empty";
  const uint32_t last = address + static_cast<uint32_t>(size) - 1;
  if (bank > 0) {
    // Both bounds are inclusive, so 16384 bytes at $4000 end at $7FFF and just fit, while one byte
    // more is refused.
    if (address < kWindowFirst || last > kWindowLast)
      return "does not fit into the window $4000-$7FFF of bank " + std::to_string(bank);
    return {};
  }
  // The two pairs are overlap tests for inclusive ranges, so a block that spans a whole kept area
  // is caught too. For example, 2048 bytes at $D800 end at $DFFF and fit between registers and
  // font; a 2049th byte would reach $E000.
  if (last > 0xFFF9 || (address <= 0xD7FF && last >= 0xD000) ||
      (address <= 0xE3FF && last >= 0xE000))
    return "reaches into the hardware registers $D000-$D7FF, the font $E000-$E3FF or the vectors "
           "$FFFA-$FFFF, which the RAM under the ROM keeps for itself";
  return {};
}

// What keeps bytes that DOS loads straight into memory, from `first` up to
// `end` (exclusive), from their place; empty when they may go there.
std::string directPlaceProblem(uint32_t first, uint32_t end) {
  if (first < kLowestLoad)
    return "lies in zero page or the stack page ($0000-$01FF), which the OS and DOS use while the "
           "program loads";
  // `end` is exclusive, so being equal to $C000 is fine: 256 bytes at $BF00 end at $BFFF and pass.
  if (end > kRomFirst)
    return "reaches $C000 or above, where the OS ROM and the hardware registers lie while the "
           "program loads";
  return {};
}

// A segment of the bytes from..to (exclusive) of `source`, when not empty.
void appendPart(std::vector<Segment>& segments, uint16_t address, const std::vector<uint8_t>& source,
                size_t from, size_t to) {
  // Lets the caller pass a cut that leaves nothing on one side without checking for it first.
  if (from >= to) return;
  Segment part;
  part.address = address;
  part.bytes.assign(source.begin() + static_cast<long>(from), source.begin() + static_cast<long>(to));
  segments.push_back(std::move(part));
}

}  // namespace

void addInitSegment(std::vector<Segment>& segments, uint16_t address) {
  Segment init;
  init.address = kInitad;
  // Low byte first, as the 6502 stores addresses: $1234 becomes $34, $12.
  init.bytes = {static_cast<uint8_t>(address & 0xFF), static_cast<uint8_t>(address >> 8)};
  segments.push_back(std::move(init));
}

void addLbuffChunks(std::vector<Segment>& segments, uint16_t loader, int bank, uint16_t address,
                    const std::vector<uint8_t>& bytes) {
  // 300 bytes for $4000 become pieces of 124, 124 and 52 bytes for $4000, $407C and $40F8, which
  // makes six segments with their INITs.
  for (size_t off = 0; off < bytes.size(); off += kLbuffPiece) {
    const size_t n = std::min(kLbuffPiece, bytes.size() - off);
    const uint16_t to = static_cast<uint16_t>(address + off);
    Segment piece;
    piece.address = kLbuff;
    // The header is bank, target low byte, target high byte and count. The count fits its single
    // byte because a piece never exceeds kLbuffPiece.
    piece.bytes = {static_cast<uint8_t>(bank & 0xFF), static_cast<uint8_t>(to & 0xFF),
                   static_cast<uint8_t>(to >> 8), static_cast<uint8_t>(n)};
    piece.bytes.insert(piece.bytes.end(), bytes.begin() + static_cast<long>(off),
                       bytes.begin() + static_cast<long>(off + n));
    segments.push_back(std::move(piece));
    // The INIT has to sit directly behind its piece: every piece loads at the same address, so a
    // second one loaded before the loader runs would overwrite the first.
    addInitSegment(segments, loader);
  }
}

bool addBankAndRomData(const Options& options, const Assembler& assembler,
                       const ProgramLabels& labels, const std::vector<BankData>& bankData,
                       std::vector<Segment>& segments, Diagnostics& diagnostics) {
  const std::optional<int32_t> loader = assembler.labelValue(labels.bankLoader);
  if (!loader) return false;
  const auto load = static_cast<uint16_t>(*loader);
  // Goes in ahead of all the pieces, so that the check runs before any data is moved into a bank.
  if (const std::optional<int32_t> first = assembler.labelValue(labels.bankCheck))
    addInitSegment(segments, static_cast<uint16_t>(*first));
  for (const BankData& block : bankData)
    addLbuffChunks(segments, load, block.bank, block.address, block.bytes);

  bool ok = true;
  // A failed entry only clears `ok` and the loop goes on, so one run reports every bad file.
  for (const EmbedSpec& embed : options.embed) {
    if (!embed.inBankOrUnderRom()) continue;
    const std::filesystem::path path = resolveProgramPath(options, embed.file);
    std::string error;
    const std::optional<std::vector<uint8_t>> bytes = readFileBytes(path, error);
    if (!bytes) {
      diagnostics.unrelatedError(201, SourcePos{}, error);
      ok = false;
      continue;
    }
    // An entry without a bank counts as bank 0, the RAM under the ROM, and so gets that set of
    // place rules.
    const int bank = embed.bank.value_or(0);
    const uint32_t address = embed.address.value_or(0);
    const std::string problem = placeProblem(bank, address, bytes->size());
    if (!problem.empty()) {
      diagnostics.unrelatedError(201, SourcePos{},
                                 pathText(path) + " at " + formatAddress(address) + ": " + problem);
      ok = false;
      continue;
    }
    addLbuffChunks(segments, load, bank, static_cast<uint16_t>(address), *bytes);
  }
  return ok;
}

bool loadEmbed(const std::filesystem::path& path, std::optional<uint16_t> address,
               std::vector<Segment>& segments, Diagnostics& diagnostics) {
  std::string error;
  const std::optional<std::vector<uint8_t>> bytes = readFileBytes(path, error);
  if (!bytes) {
    diagnostics.unrelatedError(201, SourcePos{}, error);
    return false;
  }
  if (address) {
    // Computed in 32 bits so that a file running past $FFFF gives an end above 0x10000 instead of
    // wrapping to a low address.
    const uint32_t end = uint32_t{*address} + static_cast<uint32_t>(bytes->size());
    if (bytes->empty() || end > 0x10000) {
      diagnostics.unrelatedError(201, SourcePos{},
                                 pathText(path) + ": does not fit at " + formatAddress(*address));
      return false;
    }
    // An empty string means the place is fine, so the condition tests for text rather than for a
    // flag.
    if (const std::string problem = directPlaceProblem(*address, end); !problem.empty()) {
      diagnostics.unrelatedError(
          201, SourcePos{}, pathText(path) + " at " + formatAddress(*address) + ": " + problem);
      return false;
    }
    segments.push_back(Segment{*address, *bytes, false});
    return true;
  }
  const std::optional<std::vector<Segment>> parsed = embeddedXexSegments(*bytes, error);
  if (!parsed) {
    diagnostics.unrelatedError(201, SourcePos{}, pathText(path) + ": " + error);
    return false;
  }
  // Every segment that cannot go where it says is reported; then none goes.
  bool placed = true;
  // Checking runs to the end before the insert below, so a bad segment late in the file cannot
  // leave earlier ones in the list.
  for (const Segment& segment : *parsed) {
    // No segment here is empty, since embeddedXexSegments drops those, so `end - 1` in the message
    // is a real last address.
    const uint32_t end = segment.address + static_cast<uint32_t>(segment.bytes.size());
    if (const std::string problem = directPlaceProblem(segment.address, end); !problem.empty()) {
      diagnostics.unrelatedError(201, SourcePos{},
                                 pathText(path) + ": the segment at " +
                                     formatAddress(segment.address) + "-" + formatAddress(end - 1) +
                                     " " + problem);
      placed = false;
    }
  }
  if (!placed) return false;
  segments.insert(segments.end(), parsed->begin(), parsed->end());
  return true;
}

std::optional<std::vector<Segment>> embeddedXexSegments(const std::vector<uint8_t>& bytes,
                                                        std::string& error) {
  const std::optional<std::vector<Segment>> parsed = parseXex(bytes, error);
  if (!parsed) return std::nullopt;
  std::vector<Segment> segments;
  for (const Segment& segment : *parsed) {
    const size_t size = segment.bytes.size();
    if (size == 0) continue;
    const uint32_t first = segment.address;
    const uint32_t end = first + static_cast<uint32_t>(size);  // exclusive
    // Segments that touch neither $02E0 nor $02E1 pass whole. One that starts at $02E2 is among
    // them, which is how INIT segments survive.
    if (end <= kRunad || first > kRunad + 1u) {
      segments.push_back(Segment{segment.address, segment.bytes, false});
      continue;
    }
    // The part below the run address, empty when the segment starts at or inside it. Six bytes at
    // $02DE give bytes 0 and 1 here, and bytes 4 and 5 as a segment at $02E2 below.
    appendPart(segments, segment.address, segment.bytes, 0, first < kRunad ? kRunad - first : 0);
    const size_t after = kRunad + 2u - first;
    // The clamp covers a segment that ends inside the run address: from == to then, and appendPart
    // adds nothing.
    appendPart(segments, static_cast<uint16_t>(kRunad + 2), segment.bytes, std::min(after, size), size);
  }
  return segments;
}

std::vector<AddressRange> embedRanges(const Options& options) {
  std::vector<AddressRange> ranges;
  auto add = [&](uint32_t first, uint64_t size) {
    // Only the start is tested against $C000, so a range that begins below and runs past it is
    // kept with its full length.
    if (size == 0 || first >= kRomFirst) return;
    const uint64_t last = std::min<uint64_t>(first + size - 1, 0xFFFF);
    ranges.push_back(AddressRange{static_cast<uint16_t>(first), static_cast<uint16_t>(last)});
  };
  for (const EmbedSpec& embed : options.embed) {
    if (embed.inBankOrUnderRom()) continue;
    const std::filesystem::path path = resolveProgramPath(options, embed.file);
    std::error_code code;
    // The error_code overloads keep a missing or unreadable file from throwing; it is simply
    // passed over here.
    if (!std::filesystem::is_regular_file(path, code)) continue;
    if (embed.address) {
      // The size alone settles the range of a file at a fixed address, so its contents are not
      // read.
      const std::uintmax_t size = std::filesystem::file_size(path, code);
      if (!code) add(*embed.address, size);
      continue;
    }
    std::string error;
    const std::optional<std::vector<uint8_t>> bytes = readFileBytes(path, error);
    if (!bytes) continue;
    if (const std::optional<std::vector<Segment>> segments = embeddedXexSegments(*bytes, error))
      for (const Segment& segment : *segments) add(segment.address, segment.bytes.size());
  }
  return ranges;
}

void applyPatches(const Options& options, std::vector<Segment>& segments,
                  Diagnostics& diagnostics) {
  for (const PatchSpec& patch : options.patch) {
    // Bytes are placed one at a time, so a patch may run across neighbouring segments. If only its
    // first two bytes are held, those are written and the third is reported.
    for (size_t i = 0; i < patch.bytes.size(); ++i) {
      const uint32_t address = uint32_t{patch.address} + static_cast<uint32_t>(i);
      bool held = false;
      // The search does not stop at a hit: where segments overlap, the one loaded last decides
      // what memory holds, so each copy is changed.
      for (Segment& segment : segments) {
        if (address < segment.address || address >= segment.address + segment.bytes.size()) continue;
        segment.bytes[address - segment.address] = patch.bytes[i];
        held = true;
      }
      if (!held)
        diagnostics.unrelatedError(
            200, SourcePos{},
            "--patch " + formatAddress(address) + ": nothing that --embed loads is there");
    }
  }
}

void addBankTexts(const Options& options, const Assembler& assembler,
                  const ProgramLabels& labels, const std::vector<BankData>& bankData,
                  std::vector<Segment>& segments, Diagnostics& diagnostics) {
  // Has to run before the loader segments are added, because those load into LBUFF themselves and
  // would all be reported.
  for (const Segment& segment : segments) {
    if (segment.bytes.empty() || segment.address >= kLbuffEnd) continue;
    const uint32_t last = (uint32_t{segment.address} + segment.bytes.size() - 1) & 0xFFFF;
    // With the start known to be below $0600, reaching $0580 means overlap: 128 bytes at $0500 end
    // at $057F and pass, 129 do not.
    if (last >= kLbuff)
      diagnostics.unrelatedError(
          201, SourcePos{},
          "something loads at " + formatAddress(segment.address) +
              ", in LBUFF ($0580-$05FF), which the data for the banks and the RAM "
              "under the ROM load through");
  }
  addBankAndRomData(options, assembler, labels, bankData, segments, diagnostics);
  if (!options.verbose) return;
  for (const BankData& block : bankData) {
    const std::string where =
        block.bank > 0 ? "texts in bank " + std::to_string(block.bank) + ": " : "texts under the ROM: ";
    const uint32_t last = (uint32_t{block.address} + block.bytes.size() - 1) & 0xFFFF;
    writeStderr(where + formatAddress(block.address) + "-" + formatAddress(last) + " (" +
                std::to_string(block.bytes.size()) + " bytes)\n");
  }
}

}  // namespace kvl
