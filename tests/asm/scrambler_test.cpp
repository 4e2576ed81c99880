// The scrambler and its decoder: the decoder's code, the segment list the
// scrambler makes (decode calls, block tables, where the decoder goes, its
// messages), and what a machine has in memory once it loaded the scrambled
// list: the same as after loading the plain one, for every effect and level.

#include "asm/scrambler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "asm/scramble_decoder.h"
#include "sim/atari_sim.h"

namespace kvl {
namespace {

using Bytes = std::vector<uint8_t>;

Segment seg(uint16_t address, Bytes bytes, bool plain = false) {
  Segment s;
  s.address = address;
  s.bytes = std::move(bytes);
  s.plain = plain;
  return s;
}

Bytes filler(size_t count, uint8_t seed) {
  Bytes out(count);
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 3));
  return out;
}

XexStart runAt(uint16_t address) {
  XexStart start;
  start.hasRun = true;
  start.runAddress = address;
  return start;
}

ScrambleResult scramble(const std::vector<Segment>& segments, const XexStart& start,
                        int effect = 0, int level = 0, uint16_t key = 0xA5,
                        const std::vector<AddressRange>& keepOut = {}) {
  std::string error;
  std::optional<ScrambleResult> result =
      scrambleXex(segments, start, keepOut, effect, level, key, error);
  EXPECT_TRUE(result) << error;
  return result ? *result : ScrambleResult{};
}

std::string scrambleError(const std::vector<Segment>& segments, const XexStart& start,
                          const std::vector<AddressRange>& keepOut = {}) {
  std::string error;
  EXPECT_FALSE(scrambleXex(segments, start, keepOut, 0, 0, 0xA5, error));
  return error;
}

// The decode calls (INITAD segments holding the decoder's address) in a list.
size_t decodeCalls(const ScrambleResult& result) {
  size_t calls = 0;
  for (const Segment& s : result.segments)
    if (s.address == 0x02E2 && s.bytes == Bytes({static_cast<uint8_t>(result.decoderAddress & 0xFF),
                                                 static_cast<uint8_t>(result.decoderAddress >> 8)}))
      ++calls;
  return calls;
}

TEST(ScrambleDecoder, PlainVariantHasNoEffects) {
  const Decoder decoder(0x0618, 0, 0, 0x42);
  ASSERT_GE(decoder.code.size(), 2u);
  EXPECT_EQ(decoder.code[0], 0xA9);  // LDA #0
  EXPECT_EQ(decoder.code[1], 0x00);
  for (size_t i = 0; i + 1 < decoder.code.size(); ++i) {
    EXPECT_FALSE(decoder.code[i] == 0x2F && decoder.code[i + 1] == 0x02) << i;  // SDMCTL
    EXPECT_FALSE(decoder.code[i + 1] == 0xD0 && (decoder.code[i] == 0x1A || decoder.code[i] == 0x18))
        << i;  // COLBK, COLPF2
  }
  const Bytes first = buildFirstStage(0x0600, 0, 0, 0x42);
  EXPECT_EQ(first[5], 0xA0);  // LDY #n
  EXPECT_EQ(first[6], decoder.code.size());
  EXPECT_EQ(first.size(), kFirstStageBytes + decoder.code.size());
}

TEST(ScrambleDecoder, EveryVariantFitsAndMovesWithItsOrigin) {
  for (int level = 0; level < 2; ++level)
    for (int effect = 0; effect < 15; ++effect) {
      SCOPED_TRACE(std::to_string(level) + "/" + std::to_string(effect));
      const Decoder at0(0, effect, level, 0x1234);
      const Decoder moved(0x3456, effect, level, 0x1234);
      EXPECT_TRUE(at0.branchesFit);
      EXPECT_LT(at0.code.size(), 256u);
      ASSERT_EQ(at0.code.size(), moved.code.size());
      Bytes expected = at0.code;
      for (const Decoder::Fixup& fixup : at0.fixups) {
        if (fixup.isBranch) continue;
        const uint16_t value = static_cast<uint16_t>(
            (expected[fixup.offset] | expected[fixup.offset + 1] << 8) + 0x3456);
        expected[fixup.offset] = static_cast<uint8_t>(value & 0xFF);
        expected[fixup.offset + 1] = static_cast<uint8_t>(value >> 8);
      }
      EXPECT_EQ(moved.code, expected);
    }
}

// The first stage's mask byte: from the key's LFSR, and a fixed byte where
// that gives 0. Behind it the decoder, each byte XOR the masked one before.
TEST(ScrambleDecoder, MaskByte) {
  auto maskOf = [](uint16_t key) {
    uint16_t state = key;
    for (int i = 0; i < 8; ++i) state = scrambleStep(state);
    return static_cast<uint8_t>((state >> 8) ^ (state & 0xFF));
  };
  uint16_t zeroKey = 0;
  for (uint32_t key = 1; key <= 0xFFFF && zeroKey == 0; ++key)
    if (maskOf(static_cast<uint16_t>(key)) == 0) zeroKey = static_cast<uint16_t>(key);
  ASSERT_NE(zeroKey, 0);
  EXPECT_EQ(buildFirstStage(0x0600, 0, 1, zeroKey)[23], kScrambleFallbackMask);

  const uint16_t key = 0x1234;
  const Bytes first = buildFirstStage(0x0600, 5, 1, key);
  ASSERT_NE(maskOf(key), 0);
  EXPECT_EQ(first[23], maskOf(key));
  const Decoder decoder(0x0600 + kFirstStageBytes, 5, 1, key);
  uint8_t previous = first[23];
  for (size_t i = 0; i < decoder.code.size(); ++i) {
    EXPECT_EQ(first[kFirstStageBytes + i] ^ previous, decoder.code[i]) << i;
    previous = first[kFirstStageBytes + i];
  }
}

// What the machine holds after loading a list and running its INIT and RUN
// routines (each an RTS here), at the program's addresses.
Bytes memoryAfterLoading(const std::vector<Segment>& segments, const XexStart& start,
                         const std::vector<Segment>& program) {
  auto sim = std::make_unique<sim::AtariSim>();
  std::vector<Segment> list = segments;
  if (start.hasInit) list.push_back(seg(0x02E2, {static_cast<uint8_t>(start.initAddress), static_cast<uint8_t>(start.initAddress >> 8)}));
  if (start.hasRun) list.push_back(seg(0x02E0, {static_cast<uint8_t>(start.runAddress), static_cast<uint8_t>(start.runAddress >> 8)}));
  const sim::SimResult run = sim->runXex(list, std::nullopt, 2000000);
  EXPECT_TRUE(run.ok) << run.message;
  Bytes out;
  for (const Segment& s : program)
    for (size_t i = 0; i < s.bytes.size(); ++i) out.push_back(sim->peek(s.address + i));
  out.push_back(sim->peek(0x80));  // the INIT routine counts its calls here
  return out;
}

// A program of many segments: more than 60, some that overlap earlier ones,
// one that must stay plain, one in the zero page, an INIT routine that counts
// its calls, and an RTS to run.
std::vector<Segment> manySegments() {
  std::vector<Segment> program;
  program.push_back(seg(0x0080, {0}));
  program.push_back(seg(0x2000, {0xE6, 0x80, 0x60}));  // INC $80; RTS
  program.push_back(seg(0x2003, {0x60}));              // RTS
  for (int k = 0; k < 70; ++k) program.push_back(seg(static_cast<uint16_t>(0x3000 + 0x80 * k), filler(1 + k * 5, static_cast<uint8_t>(k))));
  program.push_back(seg(0x3010, filler(700, 9)));      // over earlier ones
  program.push_back(seg(0x3100, {1, 2, 3}, true));     // plain, over encoded bytes
  program.push_back(seg(0x8000, filler(4096, 3)));     // 16 passes
  program.push_back(seg(0x8FFF, filler(513, 4)));
  return program;
}

TEST(Scrambler, LoadingGivesTheProgramBack) {
  const std::vector<Segment> program = manySegments();
  XexStart start = runAt(0x2003);
  start.hasInit = true;
  start.initAddress = 0x2000;
  const Bytes plain = memoryAfterLoading(program, start, program);
  for (int level = 0; level < 2; ++level)
    for (int effect = 0; effect < 15; ++effect) {
      SCOPED_TRACE(std::to_string(level) + "/" + std::to_string(effect));
      const ScrambleResult result = scramble(program, start, effect, level, level ? 0xBEEF : 0x3C);
      EXPECT_NE(result.segments[2].bytes, program[2].bytes);  // encoded
      EXPECT_EQ(memoryAfterLoading(result.segments, XexStart{}, program), plain);
    }
}

TEST(Scrambler, NothingToEncode) {
  const std::vector<Segment> lists[] = {
      {seg(0x0080, {1, 2})},
      {seg(0x2000, {1, 2}, true)},
      {seg(0xCFFF, {1, 2})},  // touches the hardware registers
      {},
  };
  for (const std::vector<Segment>& list : lists)
    EXPECT_EQ(scrambleError(list, runAt(0x2000)), "there is nothing to encode");
}

TEST(Scrambler, Messages) {
  EXPECT_EQ(scrambleError({seg(0xFFF0, Bytes(17, 0))}, XexStart{}),
            "the segment at $FFF0 does not fit into the memory");
  EXPECT_EQ(scrambleError({seg(0x2000, {1}), seg(0x02DF, {0, 0x20})}, XexStart{}),
            "the segment at $02DF sets only half of RUNAD");
  EXPECT_EQ(scrambleError({seg(0x2000, {1}), seg(0x02E3, {0x20})}, XexStart{}),
            "the segment at $02E3 sets only half of INITAD");
}

// Where the decoder finds no room, the message says what is in its way on
// page 6 and after the program.
TEST(Scrambler, NoRoomForTheDecoderSaysWhy) {
  // The first stage, the decoder and a table of n blocks.
  auto decoderSize = [](size_t blocks) {
    return std::to_string(buildFirstStage(0, 0, 0, 0xA5).size() + 3 + 4 * blocks + 1);
  };
  // 60 blocks, one byte each two bytes apart, ending at `end`: a table
  // that makes the decoder longer than a page.
  auto sixtyBlocksTo = [](uint16_t end) {
    std::vector<Segment> list;
    for (uint16_t i = 0; i < 60; ++i) list.push_back(seg(static_cast<uint16_t>(end - 119 + 2 * i), {1}));
    return list;
  };
  struct Case {
    const char* name;
    std::vector<Segment> segments;
    XexStart start;
    std::vector<AddressRange> keepOut;
    std::string message;
  };
  const std::string pageSixReserved = "page 6 is reserved ($0600-$06FF), and ";
  const std::vector<Case> cases = {
      {"page 6 taken by a segment, the program up to $BC00",
       {seg(0x0400, Bytes(0xB800, 1))}, runAt(0x0400), {},
       "(" + decoderSize(1) + " bytes with its table): page 6 is taken by the segment at $0400, "
       "and after the program's end at $BC00 it would pass $BC00"},
      {"page 6 reserved, reserved ranges after the program up to $BC00",
       {seg(0x2000, filler(0x100, 1))}, runAt(0x2000), {{0x0600, 0x06FF}, {0x2100, 0xBBFF}},
       "(" + decoderSize(1) + " bytes with its table): " + pageSixReserved +
           "after the program's end at $2100 the reserved memory leaves no gap for it below $BC00"},
      {"page 6 reserved, gaps too small after the program",
       {seg(0x2000, filler(0x100, 1))}, runAt(0x2000),
       {{0x0600, 0x06FF}, {0x2110, 0x8FFF}, {0x9010, 0xBBFF}},
       "(" + decoderSize(1) + " bytes with its table): " + pageSixReserved +
           "after the program's end at $2100 the reserved memory leaves no gap for it below $BC00"},
      {"page 6 reserved, nothing of the program below $C000",
       {seg(0xE000, filler(16, 1))}, XexStart{}, {{0x0600, 0x06FF}},
       "(" + decoderSize(1) + " bytes with its table): " + pageSixReserved +
           "no part of the program lies between $0400 and $C000"},
      {"longer than page 6, the program up to $BC00",
       sixtyBlocksTo(0xBC00), XexStart{}, {},
       "(" + decoderSize(60) + " bytes with its table): it is longer than page 6, and after the "
       "program's end at $BC00 it would pass $BC00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(scrambleError(c.segments, c.start, c.keepOut), "no room for the decoder " + c.message);
  }
  // Longer than page 6, it still goes after the program.
  EXPECT_EQ(scramble(sixtyBlocksTo(0x3000), XexStart{}).decoderAddress, 0x3000);
}

TEST(Scrambler, DecoderGoesToPageSixOrAfterTheProgram) {
  EXPECT_EQ(scramble({seg(0x0700, filler(100, 1))}, runAt(0x0700)).decoderAddress, 0x0600);
  // Page 6 taken: right after the last segment below $C000.
  const ScrambleResult after =
      scramble({seg(0x0500, filler(0x300, 1)), seg(0x3000, filler(16, 2)), seg(0xC800, filler(16, 3))},
               runAt(0x0500));
  EXPECT_EQ(after.decoderAddress, 0x3010);
  EXPECT_EQ(after.decoderSize, buildFirstStage(0, 0, 0, 0xA5).size() + 3 + 3 * 4 + 1);
}

// Memory kept free (reserved, embedded, the program's own) is no place for
// the decoder: it steps past every range in its way, in whatever order and
// overlap they come, and fails where none is left below $BC00.
TEST(Scrambler, DecoderKeepsOutOfTheMemoryKeptFree) {
  const std::vector<Segment> program = {seg(0x2000, filler(0x100, 1))};
  const size_t size = buildFirstStage(0, 0, 0, 0xA5).size() + 3 + 4 + 1;
  struct Case {
    const char* name;
    std::vector<AddressRange> keepOut;
    uint16_t decoder;
  };
  const std::vector<Case> cases = {
      {"nothing kept", {}, 0x0600},
      {"one byte of page 6 that it takes", {{0x0650, 0x0650}}, 0x2100},
      {"page 6 and a range right after the program",
       {{0x0600, 0x06FF}, {0x2100, 0x2FFF}}, 0x3000},
      {"ranges over each other and touching, in any order",
       {{0x3000, 0x30FF}, {0x2180, 0x2FFF}, {0x0600, 0x06FF}, {0x2100, 0x21FF}}, 0x3100},
      {"a gap too small between two ranges",
       {{0x0600, 0x06FF}, {0x2110, 0x21FF}, {0x2100 + 0x0100 + 0x10, 0x3FFF}}, 0x4000},
      {"room that it fits between two ranges",
       {{0x0600, 0x06FF}, {0x2100, 0x21FF}, {0x2300, 0x2FFF}}, 0x2200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScrambleResult r = scramble(program, runAt(0x2000), 0, 0, 0xA5, c.keepOut);
    EXPECT_EQ(r.decoderAddress, c.decoder);
    EXPECT_EQ(r.decoderSize, size);
  }
  EXPECT_EQ(scrambleError(program, runAt(0x2000), {{0x0600, 0x06FF}, {0x2100, 0xBBFF}}),
            "no room for the decoder (" + std::to_string(size) +
                " bytes with its table): page 6 is reserved ($0600-$06FF), and after the "
                "program's end at $2100 the reserved memory leaves no gap for it below $BC00");
  // The last place that still fits ends at $BC00.
  const auto last = static_cast<uint16_t>(0xBC00 - size);
  EXPECT_EQ(scramble(program, runAt(0x2000), 0, 0, 0xA5, {{0x0600, 0x06FF}, {0x2100, static_cast<uint16_t>(last - 1)}})
                .decoderAddress,
            last);
}

// A segment over a pending block has the decoder called first; the same
// table is not written twice.
TEST(Scrambler, OverlapCallsTheDecoderFirst) {
  const ScrambleResult r = scramble(
      {seg(0x3000, filler(10, 1)), seg(0x3005, {1, 2}, true), seg(0x3000, filler(10, 2))}, XexStart{});
  ASSERT_EQ(r.segments.size(), 6u);
  EXPECT_EQ(r.segments[0].address, 0x3000);
  EXPECT_EQ(r.segments[1].address, r.decoderAddress);  // the decoder with its table
  EXPECT_EQ(r.segments[2].address, 0x02E2);
  EXPECT_EQ(r.segments[3].address, 0x3005);
  EXPECT_EQ(r.segments[4].address, 0x3000);
  EXPECT_EQ(r.segments[5].address, 0x02E2);  // the table in memory is the same
  EXPECT_EQ(decodeCalls(r), 2u);
  EXPECT_EQ(r.encodedBytes, 20u);
}

TEST(Scrambler, SixtyBlocksPerTable) {
  std::vector<Segment> list;
  for (int k = 0; k < 121; ++k) list.push_back(seg(static_cast<uint16_t>(0x3000 + 4 * k), {1, 2}));
  const ScrambleResult r = scramble(list, runAt(0x3000));
  EXPECT_EQ(decodeCalls(r), 2u);  // after the 60th and the 120th; the last one through RUNAD
  const size_t code = buildFirstStage(0, 0, 0, 0xA5).size();
  size_t tables = 0;
  for (const Segment& s : r.segments)
    if (s.address == r.decoderAddress + code) {
      ++tables;
      EXPECT_EQ(s.bytes.size(), 3 + 4 * (tables == 1 ? 60 : 1) + 1u);
    }
  EXPECT_EQ(tables, 2u);  // the 2nd table (60 others) and the 3rd (one block)
  EXPECT_EQ(r.segments.back().address, 0x02E0);
  EXPECT_EQ(r.decoderSize, code + 3 + 60 * 4 + 1);
}

// INIT with blocks pending: INITAD is the decoder's, whose table jumps on to
// the INIT routine; a RUNAD after it, with nothing pending, stays as it was.
TEST(Scrambler, StartAddressesGoThroughTheDecoder) {
  XexStart start = runAt(0x2100);
  start.hasInit = true;
  start.initAddress = 0x2080;
  const ScrambleResult r = scramble({seg(0x2000, filler(300, 1))}, start);
  ASSERT_EQ(r.segments.size(), 4u);
  EXPECT_EQ(r.segments[1].address, r.decoderAddress);
  const size_t table = buildFirstStage(0, 0, 0, 0xA5).size();
  EXPECT_EQ(Bytes(r.segments[1].bytes.begin() + table, r.segments[1].bytes.begin() + table + 3),
            (Bytes{0x4C, 0x80, 0x20}));
  EXPECT_EQ(r.segments[2].bytes, (Bytes{0x00, 0x06}));  // INITAD: the decoder
  EXPECT_EQ(r.segments[3].address, 0x02E0);
  EXPECT_EQ(r.segments[3].bytes, (Bytes{0x00, 0x21}));  // RUNAD: the program's

  // Only a run address: the decoder runs at the end and jumps there.
  const ScrambleResult run = scramble({seg(0x2000, filler(300, 1))}, runAt(0x2100));
  EXPECT_EQ(run.segments.back().bytes, (Bytes{0x00, 0x06}));
  EXPECT_EQ(Bytes(run.segments[1].bytes.begin() + table, run.segments[1].bytes.begin() + table + 3),
            (Bytes{0x4C, 0x00, 0x21}));
  // One block of 300 bytes: 2 passes, the first from index 212 ($D4) of a
  // pointer 212 bytes below $2000.
  EXPECT_EQ(Bytes(run.segments[1].bytes.begin() + table + 3, run.segments[1].bytes.end()),
            (Bytes{2, 0x2C, 0x1F, 0xD4, 0}));
  EXPECT_EQ(run.growth, static_cast<long>(buildXex(run.segments, XexStart{}).size()) -
                            static_cast<long>(2 + 4 + 300 + 4 + 2));
}

TEST(Scrambler, KeysAndNames) {
  std::vector<std::string> lines;
  const std::vector<Segment> program = {seg(0x2000, filler(20, 1))};
  std::vector<Segment> list = program;
  auto refused = [&](const Options& options) {
    Diagnostics diagnostics;
    diagnostics.sink = [&lines](const std::string& line) { lines.push_back(line); };
    EXPECT_FALSE(scrambleOutput(options, list, runAt(0x2000), {}, diagnostics));
    EXPECT_EQ(diagnostics.errors, 1);
  };
  Options options;
  options.scramble = true;
  options.scrambleKey = 0x100;
  refused(options);
  options.scrambleLevel = "2";
  options.scrambleKey = 0;
  refused(options);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Korvale: error KVL200: --scramble-key for --scramble-level 1 is a byte from $01 to $FF");
  EXPECT_EQ(lines[1], "Korvale: error KVL200: --scramble-key must not be 0 with --scramble-level 2");
  EXPECT_EQ(list[0].bytes, program[0].bytes);  // left as it was

  Diagnostics fresh;
  fresh.sink = nullptr;
  options = Options{};
  options.scramble = true;
  std::optional<ScrambleResult> level1 = scrambleOutput(options, list, runAt(0x2000), {}, fresh);
  ASSERT_TRUE(level1);
  EXPECT_EQ(level1->key, kScrambleDefaultKey);
  EXPECT_EQ(list.back().address, 0x02E0);
  options.scrambleLevel = "2";
  list = program;
  std::optional<ScrambleResult> level2 = scrambleOutput(options, list, runAt(0x2000), {}, fresh);
  ASSERT_TRUE(level2);
  EXPECT_NE(level2->key, 0);

  EXPECT_EQ(scrambleLevelNames(), "1, 2");
  EXPECT_EQ(scrambleEffectNames(),
            "none, bars, bars-border, mono, mono-border, rainbow, rainbow-border, slow, slow-border, "
            "dots, dots-bars, blank, bars-blank, inc, inc-border");
}

}  // namespace
}  // namespace kvl
