// Finding the SAVEd program inside an executable: the pointers taken when
// the loader first runs code in the ROM area, and the executables that hold
// none.

#include "sim/saved_program_search.h"

#include <gtest/gtest.h>

#include "asm/xex.h"
#include "helpers/basic_xex.h"

namespace kvl::sim {
namespace {

// A SAVEd program's form without a real program in it: the words less
// LOMEM, then the bytes from VNTP to STARP.
std::vector<uint8_t> savedForm(const std::vector<uint16_t>& offsets, std::size_t bytes) {
  std::vector<uint8_t> saved;
  for (const uint16_t offset : offsets) {
    saved.push_back(static_cast<uint8_t>(offset));
    saved.push_back(static_cast<uint8_t>(offset >> 8));
  }
  for (std::size_t i = 0; i < bytes; ++i) saved.push_back(static_cast<uint8_t>(i * 13 + 1));
  return saved;
}

const std::vector<uint8_t> kSaved = savedForm({0, 0x100, 0x108, 0x108, 0x118, 0x130, 0x134}, 0x34);

std::string text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::vector<uint8_t> xexWithRun(const std::vector<uint8_t>& code) {
  Segment segment;
  segment.address = 0x3000;
  segment.bytes = code;
  XexStart start;
  start.runAddress = 0x3000;
  start.hasRun = true;
  return buildXex({segment}, start);
}

TEST(SavedProgramInXex, TheProgramALoaderLeaves) {
  std::string error;
  const auto found = savedProgramInXex(test::basicLoaderXex(kSaved, 0x1CFC), std::nullopt, error);
  ASSERT_TRUE(found) << error;
  EXPECT_EQ(*found, text(kSaved));
}

TEST(SavedProgramInXex, PrintingThroughCioBeforeTheJump) {
  // LDX #0 / LDA #11 / STA ICCOM / LDA #<text / STA ICBAL / LDA #>text /
  // STA ICBAH / LDA #3 / STA ICBLL / LDA #0 / STA ICBLH / JSR CIOV /
  // JMP past the text / "HI" and EOL.
  const uint16_t message = test::kLoaderAddress + 33;
  const uint16_t after = test::kLoaderAddress + 36;
  const std::vector<uint8_t> print = {
      0xA2, 0x00, 0xA9, 0x0B, 0x8D, 0x42, 0x03, 0xA9, static_cast<uint8_t>(message), 0x8D, 0x44,
      0x03, 0xA9, static_cast<uint8_t>(message >> 8), 0x8D, 0x45, 0x03, 0xA9, 0x03, 0x8D, 0x48,
      0x03, 0xA9, 0x00, 0x8D, 0x49, 0x03, 0x20, 0x56, 0xE4, 0x4C,
      static_cast<uint8_t>(after), static_cast<uint8_t>(after >> 8), 'H', 'I', 0x9B};
  ASSERT_EQ(print.size(), 36u);
  std::string error;
  const auto found = savedProgramInXex(test::basicLoaderXex(kSaved, 0x2000, print), std::nullopt, error);
  ASSERT_TRUE(found) << error;
  EXPECT_EQ(*found, text(kSaved));
}

TEST(SavedProgramInXex, ThePutByteVectorIsTheRomArea) {
  // Pointers set in an INIT-free loader that calls $E4EC.
  const std::vector<uint8_t> code = {
      0xA9, 0x00, 0x85, 0x80, 0xA9, 0x20, 0x85, 0x81,              // LOMEM $2000
      0xA9, 0x00, 0x85, 0x82, 0xA9, 0x21, 0x85, 0x83,              // VNTP $2100
      0x85, 0x85, 0x85, 0x87, 0x85, 0x89, 0x85, 0x8B,              // the rest $21xx
      0xA9, 0x10, 0x85, 0x84, 0x85, 0x86, 0x85, 0x88, 0x85, 0x8A,  // ... $2110
      0xA9, 0x20, 0x85, 0x8C, 0xA9, 0x21, 0x85, 0x8D,              // STARP $2120
      0x20, 0xEC, 0xE4, 0x60};
  std::string error;
  const auto found = savedProgramInXex(xexWithRun(code), std::nullopt, error);
  ASSERT_TRUE(found) << error;
  ASSERT_EQ(found->size(), 14u + 0x20);
  EXPECT_EQ(found->substr(0, 14), std::string("\x00\x00\x00\x01\x10\x01\x10\x01\x10\x01\x10\x01\x20\x01", 14));
}

TEST(SavedProgramInXex, NoProgram) {
  const std::string never = "no BASIC program in it: it never leaves RAM for BASIC";
  const std::string bad = "no BASIC program in it: $80-$8D do not describe one";
  struct Case {
    const char* name;
    std::vector<uint8_t> xex;
    std::string message;
  };
  std::vector<uint8_t> noRun = xexWithRun({0x4C, 0x00, 0xA0});
  noRun.resize(noRun.size() - 6);  // without its RUNAD segment
  const Case cases[] = {
      {"not an executable", {0x00, 0x01}, "missing $FFFF header"},
      {"returns", xexWithRun({0x60}), never},
      {"no run address", noRun, never},
      {"BRK", xexWithRun({0x00}), never},
      {"STMTAB below VVTP",
       test::basicLoaderXex(savedForm({0, 0x100, 0x108, 0x110, 0x10C, 0x130, 0x134}, 0x34)), bad},
      {"VNTP is STARP", test::basicLoaderXex(savedForm({0, 0x100, 0x100, 0x100, 0x100, 0x100, 0x100}, 0)),
       bad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(savedProgramInXex(c.xex, std::nullopt, error));
    EXPECT_EQ(error, c.message);
  }
  // Equal neighbours are empty tables, and that is allowed.
  const std::vector<uint8_t> empty = savedForm({0, 0x100, 0x100, 0x100, 0x100, 0x100, 0x104}, 4);
  std::string error;
  const auto found = savedProgramInXex(test::basicLoaderXex(empty), std::nullopt, error);
  ASSERT_TRUE(found) << error;
  EXPECT_EQ(*found, text(empty));
}


// An INIT routine that runs some `millions` million instructions and
// returns, and the segment that calls it.
void addBusyInit(std::vector<Segment>& segments, uint16_t address, int millions) {
  // LDA #n / STA $F0 / outer: LDY #0 / mid: LDX #0 / inner: DEX / BNE inner /
  // DEY / BNE mid / DEC $F0 / BNE outer / RTS: 131,843 instructions a turn.
  const uint8_t turns = static_cast<uint8_t>(millions * 1000000 / 131843);
  Segment code;
  code.address = address;
  code.bytes = {0xA9, turns, 0x85, 0xF0, 0xA0, 0x00, 0xA2, 0x00, 0xCA, 0xD0,
                0xFD, 0x88, 0xD0, 0xF8, 0xC6, 0xF0, 0xD0, 0xF2, 0x60};
  Segment init;
  init.address = 0x02E2;
  init.bytes = {static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8)};
  segments.push_back(code);
  segments.push_back(init);
}

TEST(SavedProgramInXex, OneBudgetForTheWholeSearch) {
  // Three INIT routines of some 20 million instructions each, then a loader
  // that would be found: each alone is within 50 million, all three are not.
  std::string error;
  const std::optional<std::vector<Segment>> loader = parseXex(test::basicLoaderXex(kSaved), error);
  ASSERT_TRUE(loader) << error;
  std::vector<Segment> three;
  for (int i = 0; i < 3; ++i) addBusyInit(three, static_cast<uint16_t>(0x3000 + i * 0x40), 20);
  three.insert(three.end(), loader->begin(), loader->end());
  EXPECT_FALSE(savedProgramInXex(buildXex(three, XexStart{}), std::nullopt, error));
  EXPECT_EQ(error, "no BASIC program in it: it never leaves RAM for BASIC");

  std::vector<Segment> two;
  for (int i = 0; i < 2; ++i) addBusyInit(two, static_cast<uint16_t>(0x3000 + i * 0x40), 20);
  two.insert(two.end(), loader->begin(), loader->end());
  const auto found = savedProgramInXex(buildXex(two, XexStart{}), std::nullopt, error);
  ASSERT_TRUE(found) << error;
  EXPECT_EQ(*found, text(kSaved));
}

}  // namespace
}  // namespace kvl::sim
