#pragma once
// The segments that bring data where DOS cannot load it, into the
// extended-memory banks and the RAM under the OS ROM: pieces of at most 124
// bytes loaded into LBUFF ($0580) with a small header, each followed by an
// INIT call into the runtime's loader, which moves it into place. Also
// the other --embed files, and --patch.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "asm/xex.h"
#include "support/compile_result.h"
#include "support/diagnostics.h"
#include "support/options.h"

namespace kvl {

inline constexpr uint16_t kLbuff = 0x0580;
inline constexpr size_t kLbuffPiece = 124;  // data bytes of one piece, behind its 4-byte header

// Appends {$02E2, address}: DOS calls the address once the segment loaded.
void addInitSegment(std::vector<Segment>& segments, uint16_t address);

// The pieces of one block (bank 0 the RAM under the ROM), each followed by
// an INIT segment with `loader`. Empty data append nothing.
void addLbuffChunks(std::vector<Segment>& segments, uint16_t loader, int bank, uint16_t address,
                    const std::vector<uint8_t>& bytes);

// The loader segments of the BankData blocks and of the --embed files that
// go into a bank or under the ROM, after an INIT with the bank check when
// the program has one. False when the program has no loader (nothing is
// added then) or an --embed entry failed (error 201, the others still go).
bool addBankAndRomData(const Options& options, const Assembler& assembler,
                       const ProgramLabels& labels, const std::vector<BankData>& bankData,
                       std::vector<Segment>& segments, Diagnostics& diagnostics);

// One --embed file for ordinary memory: at `address` as it is, or without
// one an XEX whose segments are loaded (its run address left out). Each place
// is checked as DOS loads it directly: not in zero page or the stack page,
// not from $C000 on (error 201; a failed entry adds no segment).
bool loadEmbed(const std::filesystem::path& path, std::optional<uint16_t> address,
               std::vector<Segment>& segments, Diagnostics& diagnostics);

// The segments an embedded XEX loads: its own in file order, those without
// bytes dropped and the run address ($02E0-$02E1) cut out, since the program
// that embeds it starts itself; INIT segments stay. None when it does not
// parse (the parser's message in `error`).
std::optional<std::vector<Segment>> embeddedXexSegments(const std::vector<uint8_t>& bytes,
                                                        std::string& error);

// The places in ordinary memory below $C000 that the --embed entries load
// into, in their order: a FILE@ADDR from its address for the file's size
// (cut at $FFFF), an XEX each of its segments. Files that cannot be read or
// parsed, and empty ones, give none; loading them reports them.
std::vector<AddressRange> embedRanges(const Options& options);

// Writes the --patch bytes into every segment of the list that holds their
// address; error 200 for each byte that none holds.
void applyPatches(const Options& options, std::vector<Segment>& segments,
                  Diagnostics& diagnostics);

// The LBUFF check (error 201 for a segment already in the list that loads
// into $0580-$05FF), the loader segments, and the -v lines about the texts.
void addBankTexts(const Options& options, const Assembler& assembler,
                  const ProgramLabels& labels, const std::vector<BankData>& bankData,
                  std::vector<Segment>& segments, Diagnostics& diagnostics);

}  // namespace kvl
