/*
 * Checks the Atari executable format in both directions: a memory image is cut into segments,
 * segments and start addresses are written as a file, and a file is parsed back into segments. A
 * last group rewrites a finished file so that its run segment gives way to a small stub started
 * through INITAD. The wrapping tests write their well-formed inputs with buildXex and mostly read
 * the result through parseXex, so an error in either of those shows up there as well. The exact
 * byte lists in the BuildXex and ParseXex tests pin each direction on its own, which a round trip
 * alone would not do.
 */
#include "asm/xex.h"

#include <gtest/gtest.h>

#include <memory>

#include "asm/assembler.h"

namespace kvl {
namespace {

using Bytes = std::vector<uint8_t>;

Segment seg(uint16_t address, Bytes bytes) {
  Segment s;
  s.address = address;
  s.bytes = std::move(bytes);
  return s;
}

TEST(CollectSegments, CutsRunsOfUsedAddresses) {
  auto image = std::make_unique<MemoryImage>();
  // The used map has one bit per address, 64 to a word: $003F is bit 63 of word 0 and $0040 is bit
  // 0 of word 1. A run must therefore continue across a word boundary.
  auto mark = [&](uint32_t a, uint8_t v) {
    image->bytes[a] = v;
    image->used[a / 64] |= uint64_t{1} << (a % 64);
  };
  EXPECT_TRUE(collectSegments(*image).empty());
  mark(0x0000, 1);
  mark(0x003F, 2);  // ends one 64-bit word, the next begins the run
  mark(0x0040, 3);
  mark(0x2000, 4);
  // The last run reaches the top of memory, so it must be closed without an unused address after
  // it.
  mark(0xFFFE, 5);
  mark(0xFFFF, 6);
  image->bytes[0x2001] = 9;  // a byte that is not marked used is not taken
  std::vector<Segment> s = collectSegments(*image);
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].address, 0x0000);
  EXPECT_EQ(s[0].bytes, Bytes({1}));
  EXPECT_EQ(s[1].address, 0x003F);
  EXPECT_EQ(s[1].bytes, Bytes({2, 3}));
  EXPECT_EQ(s[2].address, 0x2000);
  EXPECT_EQ(s[2].bytes, Bytes({4}));
  EXPECT_EQ(s[3].address, 0xFFFE);
  EXPECT_EQ(s[3].bytes, Bytes({5, 6}));
  for (const Segment& x : s) EXPECT_FALSE(x.plain);
}

TEST(BuildXex, HeaderOnceAndStartSegmentsLast) {
  // With nothing to load and no start address the file is empty; not even the $FFFF header is
  // written. A segment without bytes counts as nothing.
  EXPECT_TRUE(buildXex({}, XexStart{}).empty());
  EXPECT_TRUE(buildXex({seg(0x2000, {})}, XexStart{}).empty());

  XexStart runOnly;
  runOnly.hasRun = true;
  runOnly.runAddress = 0x2345;
  // After the header come first address $02E0, last address $02E1 and the run address, each low
  // byte first: $2345 becomes 45 23.
  EXPECT_EQ(buildXex({}, runOnly), Bytes({0xFF, 0xFF, 0xE0, 0x02, 0xE1, 0x02, 0x45, 0x23}));

  XexStart initOnly;
  initOnly.hasInit = true;
  initOnly.initAddress = 0x3000;
  EXPECT_EQ(buildXex({}, initOnly), Bytes({0xFF, 0xFF, 0xE2, 0x02, 0xE3, 0x02, 0x00, 0x30}));

  XexStart both = runOnly;
  both.hasInit = true;
  both.initAddress = 0x3000;
  Bytes expected = {0xFF, 0xFF, 0x00, 0x20, 0x01, 0x20, 0xA9, 0x01,  // $2000-$2001
                    0x00, 0x40, 0x00, 0x40, 0x60,                    // $4000
                    0xE2, 0x02, 0xE3, 0x02, 0x00, 0x30,              // INITAD
                    0xE0, 0x02, 0xE1, 0x02, 0x45, 0x23};             // RUNAD
  // The empty segments at $1000 and $3000 must vanish: first + size - 1 would put their last
  // address below the first. INITAD comes before RUNAD.
  EXPECT_EQ(
      buildXex({seg(0x1000, {}), seg(0x2000, {0xA9, 0x01}), seg(0x3000, {}), seg(0x4000, {0x60})},
               both),
      expected);
}

TEST(BuildXex, LastAddressWrapsAtTopOfMemory) {
  // Header, first address and last address are all $FFFF here. The last address is $FFFF + 1 - 1,
  // so one past the end does not fit in 16 bits.
  EXPECT_EQ(buildXex({seg(0xFFFF, {7})}, XexStart{}),
            Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 7}));
}

// The point where the input stops decides the message. In FF FF FF FF 00 the second pair is
// skipped as a repeated header, which leaves one byte of a first address. A missing or half end
// address counts as invalid, just like $1FFF after $2000. A segment $2000-$2002 needs three bytes,
// so two are too few.
TEST(ParseXex, Faults) {
  struct Case {
    Bytes input;
    const char* message;
  } cases[] = {
      {{}, "missing $FFFF header"},
      {{0xFF}, "missing $FFFF header"},
      {{0xFE, 0xFF, 0x00, 0x20, 0x00, 0x20, 0x00}, "missing $FFFF header"},
      {{0xFF, 0xFF, 0x00}, "truncated segment header"},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x00}, "truncated segment header"},
      {{0xFF, 0xFF, 0x00, 0x20}, "invalid segment end address"},
      {{0xFF, 0xFF, 0x00, 0x20, 0x00}, "invalid segment end address"},
      {{0xFF, 0xFF, 0x00, 0x20, 0xFF, 0x1F}, "invalid segment end address"},
      {{0xFF, 0xFF, 0x00, 0x20, 0x00, 0x20}, "truncated segment data"},
      {{0xFF, 0xFF, 0x00, 0x20, 0x02, 0x20, 1, 2}, "truncated segment data"},
      // A good segment before the fault is not returned either.
      {{0xFF, 0xFF, 0x00, 0x20, 0x00, 0x20, 1, 0x00}, "truncated segment header"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(parseXex(c.input, error).has_value()) << c.message;
    // The wording is compared exactly, so a changed message in the parser must be changed here
    // too.
    EXPECT_EQ(error, c.message);
  }
}

TEST(ParseXex, SegmentsAndRepeatedHeaders) {
  // Success must leave the error string alone, and a file of just the header is valid with no
  // segments.
  std::string error = "untouched";
  auto empty = parseXex({0xFF, 0xFF}, error);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
  EXPECT_EQ(error, "untouched");

  // A repeated header before a segment is skipped once; a second $FFFF in a
  // row is the first address $FFFF.
  Bytes file = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x20, 0x01, 0x20, 0xA9, 0x07, 0xFF, 0xFF,
                0xFF, 0xFF, 0xFF, 0xFF, 0x42, 0xE0, 0x02, 0xE1, 0x02, 0x00, 0x20};
  // The bytes split into header, repeated header, $2000-$2001 with A9 07, repeated header,
  // $FFFF-$FFFF with 42, and $02E0-$02E1 with 00 20.
  auto segments = parseXex(file, error);
  ASSERT_TRUE(segments.has_value()) << error;
  ASSERT_EQ(segments->size(), 3u);
  EXPECT_EQ((*segments)[0].address, 0x2000);
  EXPECT_EQ((*segments)[0].bytes, Bytes({0xA9, 0x07}));
  EXPECT_EQ((*segments)[1].address, 0xFFFF);
  EXPECT_EQ((*segments)[1].bytes, Bytes({0x42}));
  EXPECT_EQ((*segments)[2].address, 0x02E0);
  EXPECT_EQ((*segments)[2].bytes, Bytes({0x00, 0x20}));
}

TEST(ParseXex, RoundTripsBuildXex) {
  XexStart start;
  start.hasRun = true;
  start.runAddress = 0x2000;
  start.hasInit = true;
  start.initAddress = 0x2100;
  // The order of the list is kept although $0600 follows $2000. The 300 bytes end at $812B, so
  // first and last address differ in the high byte too.
  std::vector<Segment> in = {seg(0x2000, {1, 2, 3}), seg(0x0600, {4}), seg(0x8000, Bytes(300, 5))};
  std::string error;
  auto out = parseXex(buildXex(in, start), error);
  ASSERT_TRUE(out.has_value()) << error;
  ASSERT_EQ(out->size(), 5u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ((*out)[i].address, in[i].address);
    EXPECT_EQ((*out)[i].bytes, in[i].bytes);
  }
  EXPECT_EQ((*out)[3].address, 0x02E2);
  EXPECT_EQ((*out)[4].address, 0x02E0);
}

Bytes xexOf(const std::vector<Segment>& segments) { return buildXex(segments, XexStart{}); }

// The 49 stub bytes for load address t. The addresses inside are absolute, so the stub fits one t
// alone. For t = $3004, sl and sh give $3033 and s1l and s1h give $3034, the two zero bytes at the
// end; el and eh give $3017, the byte right after the 0x60. If the stub's length or layout
// changes, the offsets 47, 48 and 19 must change with it.
Bytes expectedStub(uint32_t t, uint32_t run) {
  // The sum is formed before it is split, so a carry out of the low byte reaches the high byte.
  const uint8_t sl = (t + 47) & 0xFF, sh = ((t + 47) >> 8) & 0xFF;
  const uint8_t s1l = (t + 48) & 0xFF, s1h = ((t + 48) >> 8) & 0xFF;
  const uint8_t el = (t + 19) & 0xFF, eh = ((t + 19) >> 8) & 0xFF;
  return {0xA5,
          0x0A,
          0x8D,
          sl,
          sh,
          0xA5,
          0x0B,
          0x8D,
          s1l,
          s1h,
          0xA9,
          el,
          0x85,
          0x0A,
          0xA9,
          eh,
          0x85,
          0x0B,
          0x60,
          0xAD,
          sl,
          sh,
          0x85,
          0x0A,
          0xAD,
          s1l,
          s1h,
          0x85,
          0x0B,
          0xAD,
          sl,
          sh,
          0x38,
          0xE9,
          0x01,
          0xAA,
          0xAD,
          s1l,
          s1h,
          0xE9,
          0x00,
          0x48,
          0x8A,
          0x48,
          0x4C,
          static_cast<uint8_t>(run & 0xFF),
          static_cast<uint8_t>(run >> 8),
          0x00,
          0x00};
}

TEST(WrapForDosvec, ReplacesRunSegmentByStub) {
  // Both RUNAD segments disappear. The stub lands at $3004, right behind the four bytes at $3000,
  // and holds $1234 from the second RUNAD. A new INITAD segment with $3004 must come last, after
  // the stub has been loaded.
  Bytes input =
      xexOf({seg(0x2000, {0xA9, 0x01, 0x60}), seg(0x02E2, {0x00, 0x21}), seg(0x02E0, {0x00, 0x20}),
             seg(0x3000, {1, 2, 3, 4}), seg(0x02E0, {0x34, 0x12})});  // the later RUNAD wins
  Bytes out = wrapForDosvec(input);
  std::string error;
  auto segments = parseXex(out, error);
  ASSERT_TRUE(segments.has_value()) << error;
  ASSERT_EQ(segments->size(), 5u);
  EXPECT_EQ((*segments)[0].address, 0x2000);
  EXPECT_EQ((*segments)[1].address, 0x02E2);  // the program's own INITAD stays
  EXPECT_EQ((*segments)[1].bytes, Bytes({0x00, 0x21}));
  EXPECT_EQ((*segments)[2].address, 0x3000);
  EXPECT_EQ((*segments)[3].address, 0x3004);
  EXPECT_EQ((*segments)[3].bytes, expectedStub(0x3004, 0x1234));
  EXPECT_EQ((*segments)[4].address, 0x02E2);
  EXPECT_EQ((*segments)[4].bytes, Bytes({0x04, 0x30}));
  // One header only.
  EXPECT_EQ(out, xexOf(*segments));
}

TEST(WrapForDosvec, RepeatedHeaderNotWrittenAgain) {
  // The second $FFFF belongs to the run segment and must go with it; left behind, it would put an
  // extra header before the stub at $2001.
  Bytes input = {0xFF, 0xFF, 0x00, 0x20, 0x00, 0x20, 0x60, 0xFF,
                 0xFF, 0xE0, 0x02, 0xE1, 0x02, 0x00, 0x20};
  Bytes expected = xexOf(
      {seg(0x2000, {0x60}), seg(0x2001, expectedStub(0x2001, 0x2000)), seg(0x02E2, {0x01, 0x20})});
  EXPECT_EQ(wrapForDosvec(input), expected);
}

TEST(WrapForDosvec, FilesLeftUnchanged) {
  const Bytes notXex = {0x00, 0x01, 0x02};
  const Bytes broken = {0xFF, 0xFF, 0x00, 0x20, 0x05, 0x20, 1};
  const Bytes noRun = xexOf({seg(0x2000, {0x60})});
  // A 4-byte segment at $02E0 covers INITAD as well: it is kept, not a run segment.
  const Bytes runAndInit = xexOf({seg(0x2000, {0x60}), seg(0x02E0, {0x00, 0x20, 0x00, 0x20})});
  const Bytes oddRun = xexOf({seg(0x2000, {0x60}), seg(0x02E0, {0x00})});
  // One byte past the limit: the stub would end at $C000.
  const Bytes tooHigh = xexOf({seg(0xBFCF, {0x60}), seg(0x02E0, {0xCF, 0xBF})});
  // Only start segments: the stub would land at $0000, over DOSVEC itself.
  const Bytes onlyStart = xexOf({seg(0x02E2, {0x00, 0x20}), seg(0x02E0, {0x00, 0x20})});
  const Bytes onlyRun = xexOf({seg(0x02E0, {0x00, 0x20})});
  // Behind a segment that ends at $FFFF there is no address left for a stub.
  const Bytes topOfMemory = xexOf({seg(0xFFFF, {0}), seg(0x02E0, {0x00, 0x20})});
  for (const Bytes* b : {&notXex, &broken, &noRun, &runAndInit, &oddRun, &tooHigh, &onlyStart,
                         &onlyRun, &topOfMemory}) {
    EXPECT_EQ(wrapForDosvec(*b), *b);
  }
}

TEST(WrapForDosvec, StubMayEndAtBFFF) {
  // The program byte at $BFCE puts the stub at $BFCF, and $BFCF + 48 = $BFFF is its last byte. One
  // address higher and the file stays as it was.
  Bytes input = xexOf({seg(0xBFCE, {0x60}), seg(0x02E0, {0xCE, 0xBF})});
  Bytes out = wrapForDosvec(input);
  // An unwrapped file would parse too, so the change itself is checked first.
  ASSERT_NE(out, input);
  std::string error;
  auto segments = parseXex(out, error);
  ASSERT_TRUE(segments.has_value());
  ASSERT_EQ(segments->size(), 3u);
  EXPECT_EQ((*segments)[1].address, 0xBFCF);
  EXPECT_EQ((*segments)[1].bytes.size(), 49u);
  EXPECT_EQ((*segments)[1].bytes, expectedStub(0xBFCF, 0xBFCE));
}

}  // namespace
}  // namespace kvl
