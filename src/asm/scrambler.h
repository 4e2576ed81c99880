#pragma once
// --scramble: the program's segments are encoded in the file, and a small
// decoder that the file loads first puts them back while the file loads. The
// loader calls it through INITAD between the segments it restores, and the
// program's own INIT and RUN addresses are passed through it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "asm/xex.h"
#include "support/diagnostics.h"
#include "support/options.h"

namespace kvl {

// --scramble-level: "1" an XOR chain keyed by one byte, restarted at every
// segment; "2" a 16-bit LFSR stream that runs on across all segments.
inline constexpr std::array<const char*, 2> kScrambleLevels = {"1", "2"};

// --scramble-fx, numbered in this order (what each shows is the decoder's).
inline constexpr std::array<const char*, 15> kScrambleEffects = {
    "none",    "bars",        "bars-border", "mono", "mono-border",
    "rainbow", "rainbow-border", "slow",     "slow-border", "dots",
    "dots-bars", "blank",     "bars-blank",  "inc",  "inc-border"};

// The names of each table in its order, joined with ", ".
std::string scrambleLevelNames();
std::string scrambleEffectNames();

struct ScrambleResult {
  std::vector<Segment> segments;  // the scrambled list, with its own RUNAD and INITAD
  uint16_t decoderAddress = 0;    // the first stage; every decode call goes there
  size_t decoderSize = 0;         // first stage, decoder and the largest block table
  size_t encodedBytes = 0;
  long growth = 0;                // how many bytes longer the file is
  uint16_t key = 0;
};

// With --scramble and no error so far: chooses level, effect and key,
// scrambles the segments and replaces the list with the scrambled one. The
// caller then writes it without its own run and init addresses. A failure
// is error 200 and leaves the list as it was. `keepOut` as for scrambleXex.
std::optional<ScrambleResult> scrambleOutput(const Options& options, std::vector<Segment>& segments,
                                             const XexStart& start,
                                             const std::vector<AddressRange>& keepOut,
                                             Diagnostics& diagnostics);

// The transformation itself; none, with `error` set, on failure. `level` is
// 0 or 1 (the names "1" and "2"), `effect` 0 to 14. The decoder goes where
// no segment lies and none of `keepOut` (the reserved and embedded ranges,
// the program's own memory): page 6, else the first such place from the
// program's end up to $BC00.
std::optional<ScrambleResult> scrambleXex(const std::vector<Segment>& segments,
                                          const XexStart& start,
                                          const std::vector<AddressRange>& keepOut, int effect,
                                          int level, uint16_t key, std::string& error);

// The -v line about a scrambled program: nothing when it was not scrambled.
void printScrambleReport(const Options& options, const std::optional<ScrambleResult>& result);

}  // namespace kvl
