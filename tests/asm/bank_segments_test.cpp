// The segments for the banks and the RAM under the ROM (pieces in LBUFF,
// each followed by an INIT call of the runtime's loader), the other --embed
// files, --patch, and the order buildSegments puts them in.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "asm/asm_source.h"
#include "asm/bank_segments.h"
#include "asm/segments.h"
#include "helpers/test_files.h"
#include "runtime/program_labels.h"
#include "support/source_file.h"

namespace kvl {
namespace {

using Bytes = std::vector<uint8_t>;

// Both addresses follow from the lines in assemble(): NOP takes $2000, so rt_xm_load lands at
// $2001, and its one-byte RTS puts rt_xm_loadinit at $2002. A change to that source moves them.
constexpr uint16_t kLoad = 0x2001;      // rt_xm_load in the fixture
constexpr uint16_t kLoadInit = 0x2002;  // rt_xm_loadinit

// The two data bytes of an INIT segment, low byte first: $2001 gives 01 20.
Bytes initTo(uint16_t address) {
  return {static_cast<uint8_t>(address & 0xFF), static_cast<uint8_t>(address >> 8)};
}

// An assembler holding the two loader routines (or not), a diagnostics
// sink that keeps the lines, and a folder for --embed files.
class BankSegments : public ::testing::Test {
 protected:
  // Without the loader the two labels stay undefined, and labels() then hands on a set that lacks
  // them. NOP comes first so that the routines have addresses other than the origin.
  void assemble(bool withLoader) {
    SourceFile file;
    file.number = 1;
    file.name = "xm.asm";
    file.lines = {" ORG $2000", "start NOP"};
    if (withLoader) file.lines.insert(file.lines.end(), {"rt_xm_load RTS", "rt_xm_loadinit RTS"});
    assembleSource(file, assembler, diagnostics);
  }
  // The fixture's labels as a compiled program hands them on.
  ProgramLabels labels() const { return programLabelsByName(assembler); }
  // Writes a file whose byte i is i * 7 + 1, cut to eight bits, so that a test can tell positions
  // apart: the first three are 1, 8, 15. No address stands for an executable, no bank for ordinary
  // memory.
  EmbedSpec embed(const std::string& name, size_t size, std::optional<uint16_t> address,
                  std::optional<int> bank = {}) {
    std::string bytes;
    for (size_t i = 0; i < size; ++i) bytes += static_cast<char>(i * 7 + 1);
    return {files.write(name, bytes), address, bank};
  }

  std::vector<std::string> lines;
  Diagnostics diagnostics;
  // Built from diagnostics, which must therefore be declared above it, since members are
  // initialized in the order of their declaration.
  Assembler assembler{diagnostics};
  test::TempDir files{"kvl-banks"};
  void SetUp() override {
    // Messages end up in lines as whole output lines, so the tests compare them with their
    // "Korvale: error" prefix.
    diagnostics.sink = [this](const std::string& line) { lines.push_back(line); };
  }
};

// A piece is a header of four bytes (bank, target address low and high, count) and up to 124 data
// bytes, together the 128 bytes of LBUFF at $0580-$05FF. 300 bytes therefore make 124 + 124 + 52,
// and with an INIT segment behind every piece that is six segments.
TEST_F(BankSegments, PiecesOf124BytesEachFollowedByTheLoader) {
  std::vector<Segment> segments;
  Bytes data(300);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  addLbuffChunks(segments, kLoad, 2, 0x4000, data);
  ASSERT_EQ(segments.size(), 6u);
  // The target address advances by the data bytes alone, not by the header: $4000 + 124 is $407C,
  // and another 124 give $40F8.
  const uint16_t addresses[] = {0x4000, 0x407C, 0x40F8};
  const size_t counts[] = {124, 124, 52};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Segment& piece = segments[2 * i];
    EXPECT_EQ(piece.address, 0x0580);
    ASSERT_EQ(piece.bytes.size(), 4 + counts[i]);
    EXPECT_EQ(piece.bytes[0], 2);
    EXPECT_EQ(piece.bytes[1] | (piece.bytes[2] << 8), addresses[i]);
    EXPECT_EQ(piece.bytes[3], counts[i]);
    EXPECT_EQ(piece.bytes[4], static_cast<uint8_t>(124 * i));
    // All pieces share one buffer, so the loader has to run through INITAD ($02E2) before the next
    // piece overwrites it.
    EXPECT_EQ(segments[2 * i + 1].address, 0x02E2);
    EXPECT_EQ(segments[2 * i + 1].bytes, initTo(kLoad));
  }
  segments.clear();
  // Empty data adds neither a piece nor an INIT call.
  addLbuffChunks(segments, kLoad, 1, 0x4000, {});
  EXPECT_TRUE(segments.empty());
}

TEST_F(BankSegments, TheFirstInitFindsTheBanksBeforeAnyPiece) {
  assemble(true);
  Options options;
  options.embed.push_back(embed("font.fnt", 1024, 0xE400));
  std::vector<Segment> segments;
  EXPECT_TRUE(addBankAndRomData(options, assembler, labels(), {BankData{0x4000, {9, 8}, 1}},
                                segments, diagnostics));
  // One INIT for rt_xm_loadinit, a piece and its INIT for the BankData, then the font: eight
  // pieces of 124 bytes hold 992, and the ninth takes the remaining 32. That makes 21 segments.
  ASSERT_EQ(segments.size(), 1u + 2u + 2u * 9u);  // 1024 bytes are nine pieces
  EXPECT_EQ(segments[0].bytes, initTo(kLoadInit));
  EXPECT_EQ(segments[1].bytes, (Bytes{1, 0x00, 0x40, 2, 9, 8}));
  EXPECT_EQ(segments[3].bytes[0], 0);  // the font goes under the ROM
  EXPECT_EQ(segments[3].bytes[2], 0xE4);
  EXPECT_TRUE(lines.empty());
}

TEST_F(BankSegments, WithoutTheLoaderNothingIsAddedOrSaid) {
  assemble(false);
  Options options;
  // With the loader present this address brings an error, as the next test shows. Here the missing
  // routines end the work before the file is judged, so the result is false without a message.
  options.embed.push_back(embed("font.fnt", 1024, 0xE000));  // would be refused
  std::vector<Segment> segments;
  EXPECT_FALSE(addBankAndRomData(options, assembler, labels(), {BankData{0x4000, {9}, 1}},
                                 segments, diagnostics));
  EXPECT_TRUE(segments.empty());
  EXPECT_TRUE(lines.empty());
}

TEST_F(BankSegments, FilesThatDoNotFitTheirPlace) {
  assemble(true);
  struct Case {
    const char* name;
    size_t size;
    uint16_t address;
    std::optional<int> bank;
    std::string problem;  // empty: accepted
  };
  const std::string hardware =
      "reaches into the hardware registers $D000-$D7FF, the font $E000-$E3FF or the vectors "
      "$FFFA-$FFFF, which the RAM under the ROM keeps for itself";
  // The limits are met from both sides. Six bytes at $FFF4 end at $FFF9, right below the vectors,
  // while eight reach $FFFB. Sixteen bytes at $CFF8 end at $D007, inside the registers. A bank
  // takes 16384 bytes from $4000 to $7FFF, and one more would land on $8000.
  const Case cases[] = {
      {"font at the font", 1024, 0xE000, {}, "at $E000: " + hardware},
      {"font after the font", 1024, 0xE400, {}, ""},
      {"into the registers", 16, 0xCFF8, {}, "at $CFF8: " + hardware},
      {"onto the vectors", 8, 0xFFF4, {}, "at $FFF4: " + hardware},
      {"up to the vectors", 6, 0xFFF4, {}, ""},
      {"bank 0 counts as none", 16, 0xC000, 0, ""},
      {"a bank, one byte too many", 16385, 0x4000, 1,
       "at $4000: does not fit into the window $4000-$7FFF of bank 1"},
      {"a bank, whole", 16384, 0x4000, 1, ""},
      {"a bank below the window", 16, 0x3FF0, 2,
       "at $3FF0: does not fit into the window $4000-$7FFF of bank 2"},
      {"empty", 0, 0x4000, 3, "at $4000: is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lines.clear();
    // The cases share the fixture's diagnostics, so the count and the lines start afresh;
    // otherwise a refusal would carry over into the next case.
    diagnostics.errors = 0;
    Options options;
    const EmbedSpec spec = embed("f.bin", c.size, c.address, c.bank);
    options.embed.push_back(spec);
    std::vector<Segment> segments;
    const bool ok = addBankAndRomData(options, assembler, labels(), {}, segments, diagnostics);
    EXPECT_EQ(ok, c.problem.empty());
    if (c.problem.empty()) {
      EXPECT_TRUE(lines.empty()) << lines.front();
      // The INIT that finds the banks is there in any case, so an accepted file shows as more than
      // one segment.
      EXPECT_GT(segments.size(), 1u);
    } else {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], "Korvale: error KVL201: " + spec.file.string() + " " + c.problem);
      EXPECT_EQ(segments.size(), 1u);  // the first INIT alone
    }
  }
}

TEST_F(BankSegments, PlainFilesAndExecutablesLoadBeforeTheProgram) {
  std::vector<Segment> segments;
  EXPECT_TRUE(loadEmbed(embed("a.bin", 3, {}).file, 0x5000, segments, diagnostics));
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0].address, 0x5000);
  EXPECT_EQ(segments[0].bytes, (Bytes{1, 8, 15}));

  // 20000 bytes from $BC00 would end past $FFFF. An empty file gets the same message, although its
  // address has room.
  const std::filesystem::path big = embed("big.bin", 20000, {}).file;
  EXPECT_FALSE(loadEmbed(big, 0xBC00, segments, diagnostics));
  const std::filesystem::path empty = embed("empty.bin", 0, {}).file;
  EXPECT_FALSE(loadEmbed(empty, 0x5000, segments, diagnostics));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Korvale: error KVL201: " + big.string() + ": does not fit at $BC00");
  EXPECT_EQ(lines[1], "Korvale: error KVL201: " + empty.string() + ": does not fit at $5000");

  // An executable: its segments without the run address; INITAD stays.
  const std::string xex = std::string("\xFF\xFF", 2) +
                          std::string("\x00\x30\x01\x30\xAA\xBB", 6) +  // $3000-$3001
                          std::string("\xE0\x02\xE3\x02\x00\x30\x01\x30", 8) +  // RUNAD+INITAD
                          std::string("\xE0\x02\xE1\x02\x00\x30", 6) +  // RUNAD alone
                          std::string("\xDE\x02\xE2\x02\x11\x22\x33\x44\x55", 9);  // across it
  segments.clear();
  lines.clear();
  EXPECT_TRUE(loadEmbed(files.write("engine.xex", xex), {}, segments, diagnostics));
  EXPECT_TRUE(lines.empty());
  // RUNAD ($02E0-$02E1) is cut out wherever it lies. The segment $02E0-$02E3 keeps its INITAD
  // half, the one with RUNAD alone vanishes, and $02DE-$02E2 falls into 11 22 before the gap and
  // 55 behind it.
  ASSERT_EQ(segments.size(), 4u);
  EXPECT_EQ(segments[0].address, 0x3000);
  EXPECT_EQ(segments[1].address, 0x02E2);
  EXPECT_EQ(segments[1].bytes, (Bytes{0x01, 0x30}));
  EXPECT_EQ(segments[2].address, 0x02DE);
  EXPECT_EQ(segments[2].bytes, (Bytes{0x11, 0x22}));
  EXPECT_EQ(segments[3].address, 0x02E2);
  EXPECT_EQ(segments[3].bytes, (Bytes{0x55}));

  EXPECT_FALSE(loadEmbed(files.write("bad.xex", "\x01\x02"), {}, segments, diagnostics));
  EXPECT_EQ(lines.back(), "Korvale: error KVL201: " + (files / "bad.xex").string() +
                              ": missing $FFFF header");
}

TEST_F(BankSegments, PatchesWriteEverySegmentThatHoldsTheAddress) {
  std::vector<Segment> segments = {Segment{0x3000, {0, 0}, false}, Segment{0x3001, {0, 0}, false},
                                   Segment{0x4000, {0}, false}};
  Options options;
  // The patch covers $3001-$3003. The first segment holds $3001 alone of these, the second $3001
  // and $3002, and no segment holds $3003, so the error names that byte's address and not the
  // start of the patch.
  options.patch.push_back({0x3001, {7, 8, 9}});
  applyPatches(options, segments, diagnostics);
  EXPECT_EQ(segments[0].bytes, (Bytes{0, 7}));
  EXPECT_EQ(segments[1].bytes, (Bytes{7, 8}));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Korvale: error KVL200: --patch $3003: nothing that --embed loads is there");
}

TEST_F(BankSegments, NothingMayLoadIntoLbuff) {
  assemble(true);
  Options options;
  // The first segment covers $0500-$05FF and so overlaps LBUFF. The second ends at $057F, one byte
  // below it, and must not be reported.
  std::vector<Segment> segments = {Segment{0x0500, Bytes(256), false},
                                   Segment{0x0400, Bytes(0x180), false}};
  addBankTexts(options, assembler, labels(), {BankData{0xC000, {1}, 0}}, segments, diagnostics);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "Korvale: error KVL201: something loads at $0500, in LBUFF ($0580-$05FF), which the "
            "data for the banks and the RAM under the ROM load through");
}

// BASIC input with --embed: BASIC off before the files, the files, BASIC
// off again, the program, then the bank data.
TEST_F(BankSegments, TheLoadOrder) {
  assemble(true);
  auto image = std::make_unique<MemoryImage>();
  ASSERT_TRUE(assembler.assemble(*image));
  Options options;
  options.inputKind = {InputKind::Basic, true};
  options.embed.push_back(embed("a.bin", 2, 0x5000));
  options.embed.push_back(embed("b.bin", 4, 0x4000, 1));
  options.patch.push_back({0x5001, {0xEE}});
  CompileOutput output;
  output.labels = labels();
  output.bankData.push_back(BankData{0xC000, {5}, 0});
  const std::vector<Segment> segments =
      buildSegments(options, assembler, *image, output, true, diagnostics);
  EXPECT_TRUE(lines.empty());
  std::vector<uint16_t> addresses;
  for (const Segment& s : segments) addresses.push_back(s.address);
  // $2000 with $02E2 is the code that turns BASIC off and its INIT, here twice around a.bin at
  // $5000. The third $2000 is the program, followed by the INIT for rt_xm_loadinit. b.bin has a
  // bank, so it travels through $0580 and no segment loads at $4000.
  EXPECT_EQ(addresses, (std::vector<uint16_t>{0x2000, 0x02E2, 0x5000, 0x2000, 0x02E2, 0x2000,
                                              0x02E2, 0x0580, 0x02E2, 0x0580, 0x02E2}));
  // a.bin holds 1, 8, and the patch at $5001 has replaced the 8.
  EXPECT_EQ(segments[2].bytes, (Bytes{1, 0xEE}));
  EXPECT_EQ(segments[7].bytes, (Bytes{0, 0x00, 0xC0, 1, 5}));  // BankData first,
  EXPECT_EQ(segments[9].bytes[0], 1);                           // then the files
}

}  // namespace
}  // namespace kvl
