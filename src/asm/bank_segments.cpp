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
constexpr uint32_t kLbuffEnd = 0x0600;
constexpr uint32_t kWindowFirst = 0x4000;
constexpr uint32_t kWindowLast = 0x7FFF;

// What keeps a file out of its bank or from under the ROM; empty when it
// fits. The RAM under the ROM keeps the registers' addresses, the font and
// the vectors for itself.
std::string placeProblem(int bank, uint32_t address, size_t size) {
  if (size == 0) return "is empty";
  const uint32_t last = address + static_cast<uint32_t>(size) - 1;
  if (bank > 0) {
    if (address < kWindowFirst || last > kWindowLast)
      return "does not fit into the window $4000-$7FFF of bank " + std::to_string(bank);
    return {};
  }
  if (last > 0xFFF9 || (address <= 0xD7FF && last >= 0xD000) ||
      (address <= 0xE3FF && last >= 0xE000))
    return "reaches into the hardware registers $D000-$D7FF, the font $E000-$E3FF or the vectors "
           "$FFFA-$FFFF, which the RAM under the ROM keeps for itself";
  return {};
}

// A segment of the bytes from..to (exclusive) of `source`, when not empty.
void appendPart(std::vector<Segment>& segments, uint16_t address, const std::vector<uint8_t>& source,
                size_t from, size_t to) {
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
  init.bytes = {static_cast<uint8_t>(address & 0xFF), static_cast<uint8_t>(address >> 8)};
  segments.push_back(std::move(init));
}

void addLbuffChunks(std::vector<Segment>& segments, uint16_t loader, int bank, uint16_t address,
                    const std::vector<uint8_t>& bytes) {
  for (size_t off = 0; off < bytes.size(); off += kLbuffPiece) {
    const size_t n = std::min(kLbuffPiece, bytes.size() - off);
    const uint16_t to = static_cast<uint16_t>(address + off);
    Segment piece;
    piece.address = kLbuff;
    piece.bytes = {static_cast<uint8_t>(bank & 0xFF), static_cast<uint8_t>(to & 0xFF),
                   static_cast<uint8_t>(to >> 8), static_cast<uint8_t>(n)};
    piece.bytes.insert(piece.bytes.end(), bytes.begin() + static_cast<long>(off),
                       bytes.begin() + static_cast<long>(off + n));
    segments.push_back(std::move(piece));
    addInitSegment(segments, loader);
  }
}

bool addBankAndRomData(const Options& options, const Assembler& assembler,
                       const std::vector<BankData>& bankData, std::vector<Segment>& segments,
                       Diagnostics& diagnostics) {
  const std::optional<int32_t> loader = assembler.valueOf("rt_xm_load");
  if (!loader) return false;
  const auto load = static_cast<uint16_t>(*loader);
  if (const std::optional<int32_t> first = assembler.valueOf("rt_xm_loadinit"))
    addInitSegment(segments, static_cast<uint16_t>(*first));
  for (const BankData& block : bankData)
    addLbuffChunks(segments, load, block.bank, block.address, block.bytes);

  bool ok = true;
  for (const EmbedSpec& embed : options.embed) {
    if (!embed.inBankOrUnderRom()) continue;
    const std::filesystem::path path = resolveProgramPath(options, embed.file);
    std::string error;
    const std::optional<std::vector<uint8_t>> bytes = readFileBytes(path, error);
    if (!bytes) {
      diagnostics.error(201, SourcePos{}, error);
      ok = false;
      continue;
    }
    const int bank = embed.bank.value_or(0);
    const uint32_t address = embed.address.value_or(0);
    const std::string problem = placeProblem(bank, address, bytes->size());
    if (!problem.empty()) {
      diagnostics.error(201, SourcePos{}, pathText(path) + " at " + formatAddress(address) + ": " + problem);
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
    diagnostics.error(201, SourcePos{}, error);
    return false;
  }
  if (address) {
    if (bytes->empty() || uint32_t{*address} + bytes->size() > 0x10000) {
      diagnostics.error(201, SourcePos{}, pathText(path) + ": does not fit at " + formatAddress(*address));
      return false;
    }
    segments.push_back(Segment{*address, *bytes, false});
    return true;
  }
  const std::optional<std::vector<Segment>> parsed = parseXex(*bytes, error);
  if (!parsed) {
    diagnostics.error(201, SourcePos{}, pathText(path) + ": " + error);
    return false;
  }
  // Its segments as they are, but its run address left out: the program
  // that embeds it starts itself.
  for (const Segment& segment : *parsed) {
    const size_t size = segment.bytes.size();
    if (size == 0) continue;
    const uint32_t first = segment.address;
    const uint32_t end = first + static_cast<uint32_t>(size);  // exclusive
    if (end <= kRunad || first > kRunad + 1u) {
      segments.push_back(Segment{segment.address, segment.bytes, false});
      continue;
    }
    appendPart(segments, segment.address, segment.bytes, 0, first < kRunad ? kRunad - first : 0);
    const size_t after = kRunad + 2u - first;
    appendPart(segments, static_cast<uint16_t>(kRunad + 2), segment.bytes, std::min(after, size), size);
  }
  return true;
}

void applyPatches(const Options& options, std::vector<Segment>& segments,
                  Diagnostics& diagnostics) {
  for (const PatchSpec& patch : options.patch) {
    for (size_t i = 0; i < patch.bytes.size(); ++i) {
      const uint32_t address = uint32_t{patch.address} + static_cast<uint32_t>(i);
      bool held = false;
      for (Segment& segment : segments) {
        if (address < segment.address || address >= segment.address + segment.bytes.size()) continue;
        segment.bytes[address - segment.address] = patch.bytes[i];
        held = true;
      }
      if (!held)
        diagnostics.error(200, SourcePos{},
                          "--patch " + formatAddress(address) + ": nothing that --embed loads is there");
    }
  }
}

void addBankTexts(const Options& options, const Assembler& assembler,
                  const std::vector<BankData>& bankData, std::vector<Segment>& segments,
                  Diagnostics& diagnostics) {
  for (const Segment& segment : segments) {
    if (segment.bytes.empty() || segment.address >= kLbuffEnd) continue;
    const uint32_t last = (uint32_t{segment.address} + segment.bytes.size() - 1) & 0xFFFF;
    if (last >= kLbuff)
      diagnostics.error(201, SourcePos{},
                        "something loads at " + formatAddress(segment.address) +
                            ", in LBUFF ($0580-$05FF), which the data for the banks and the RAM "
                            "under the ROM load through");
  }
  addBankAndRomData(options, assembler, bankData, segments, diagnostics);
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
