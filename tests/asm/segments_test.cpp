// The segment list of an executable and the pieces cut from an image.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "asm/asm_source.h"
#include "asm/segments.h"
#include "runtime/program_labels.h"
#include "helpers/test_files.h"
#include "support/files.h"
#include "support/source_file.h"

namespace kvl {
namespace {

using Bytes = std::vector<uint8_t>;

void use(MemoryImage& image, uint32_t from, uint32_t to) {
  for (uint32_t a = from; a < to; ++a) {
    image.bytes[a] = static_cast<uint8_t>(a);
    image.used[a >> 6] |= uint64_t{1} << (a & 63);
  }
}

Bytes counting(uint32_t from, uint32_t to) {
  Bytes bytes;
  for (uint32_t a = from; a < to; ++a) bytes.push_back(static_cast<uint8_t>(a));
  return bytes;
}

TEST(Segments, ClipSegments) {
  auto image = std::make_unique<MemoryImage>();
  use(*image, 0x2000, 0x2010);
  use(*image, 0x3000, 0x3004);
  use(*image, 0xFFFE, 0x10000);
  struct Case {
    uint32_t from, to;
    std::vector<std::pair<uint16_t, Bytes>> expected;
  };
  const Case cases[] = {
      {0x0000, 0x10000,
       {{0x2000, counting(0x2000, 0x2010)},
        {0x3000, counting(0x3000, 0x3004)},
        {0xFFFE, counting(0xFFFE, 0x10000)}}},
      {0x2008, 0x3002, {{0x2008, counting(0x2008, 0x2010)}, {0x3000, counting(0x3000, 0x3002)}}},
      {0x2010, 0x3000, {}},
      {0x3000, 0x3000, {}},
      {0x4000, 0x3000, {}},
      {0x10000, 0x10100, {}},
      {0xFFFF, 0x10100, {{0xFFFF, counting(0xFFFF, 0x10000)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    std::vector<Segment> segments{Segment{0x0100, {1}, true}};
    clipSegments(*image, c.from, c.to, segments);
    ASSERT_EQ(segments.size(), c.expected.size() + 1);
    EXPECT_EQ(segments[0].bytes, Bytes{1});
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(segments[i + 1].address, c.expected[i].first);
      EXPECT_EQ(segments[i + 1].bytes, c.expected[i].second);
      EXPECT_FALSE(segments[i + 1].plain);
    }
  }
}

// A BASIC program: the routine that switches BASIC off, at the origin, and
// its INIT segment come before the program, whose own bytes later load over
// the routine.
TEST(Segments, BasicProgramStartsWithTheBasicOffRoutine) {
  Diagnostics diagnostics;
  Assembler assembler(diagnostics);
  auto image = std::make_unique<MemoryImage>();
  use(*image, 0x3000, 0x3004);
  Options options;
  options.inputKind = {InputKind::Basic, true};
  options.origin = 0x3000;
  const std::vector<Segment> segments =
      buildSegments(options, assembler, *image, CompileOutput{}, false, diagnostics);
  EXPECT_EQ(diagnostics.errors, 0);
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_EQ(segments[0].address, 0x3000);
  ASSERT_EQ(segments[0].bytes.size(), 65u);
  EXPECT_TRUE(segments[0].plain);
  // LDA $D301 / ORA #2 / STA $D301, and the device name "E:" at $3E.
  EXPECT_EQ(Bytes(segments[0].bytes.begin(), segments[0].bytes.begin() + 8),
            (Bytes{0xAD, 0x01, 0xD3, 0x09, 0x02, 0x8D, 0x01, 0xD3}));
  EXPECT_EQ(Bytes(segments[0].bytes.begin() + 0x26, segments[0].bytes.begin() + 0x2C),
            (Bytes{0xA9, 0x3E, 0x8D, 0x44, 0x03, 0xA9}));
  EXPECT_EQ(segments[0].bytes[0x2C], 0x30);
  EXPECT_EQ(Bytes(segments[0].bytes.end() - 3, segments[0].bytes.end()), (Bytes{0x45, 0x3A, 0x9B}));
  EXPECT_EQ(segments[1].address, 0x02E2);
  EXPECT_EQ(segments[1].bytes, (Bytes{0x00, 0x30}));
  EXPECT_TRUE(segments[1].plain);
  EXPECT_EQ(segments[2].address, 0x3000);
  EXPECT_FALSE(segments[2].plain);
}

// Assembler source without --embed: only the image's segments, in address
// order; the run and init addresses are added when the XEX is built.
TEST(Segments, AssemblerSourceIsTheImageAlone) {
  Diagnostics diagnostics;
  std::vector<std::string> lines;
  diagnostics.sink = [&lines](const std::string& line) { lines.push_back(line); };
  Assembler assembler(diagnostics);
  SourceFile file;
  file.number = 1;
  file.name = "seg.asm";
  file.lines = {" ORG $4000", "B RTS", " ORG $2000", "A JMP B", " RUN A"};
  assembleSource(file, assembler, diagnostics);
  auto image = std::make_unique<MemoryImage>();
  ASSERT_TRUE(assembler.assemble(*image));

  Options options;
  options.inputKind = {InputKind::Assembler, true};
  for (const bool codeOnly : {false, true}) {
    options.codeOnly = codeOnly;
    const std::vector<Segment> segments =
        buildSegments(options, assembler, *image, CompileOutput{}, false, diagnostics);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].address, 0x2000);
    EXPECT_EQ(segments[0].bytes, (Bytes{0x4C, 0x00, 0x40}));
    EXPECT_EQ(segments[1].address, 0x4000);
    EXPECT_EQ(segments[1].bytes, (Bytes{0x60}));
  }
  EXPECT_TRUE(lines.empty());
}

// --code-only leaves the bank data out, files for the banks and under the
// ROM among them: only the image's segments.
TEST(Segments, CodeOnlyLeavesTheBankDataOut) {
  auto image = std::make_unique<MemoryImage>();
  use(*image, 0x2000, 0x2001);
  Diagnostics diagnostics;
  diagnostics.sink = nullptr;
  Assembler assembler(diagnostics);
  SourceFile file;
  file.number = 1;
  file.name = "xm.asm";
  file.lines = {" ORG $2000", "rt_xm_load RTS"};
  assembleSource(file, assembler, diagnostics);
  Options options;
  options.inputKind = {InputKind::Assembler, true};
  options.codeOnly = true;
  options.embed.push_back({"x.bin", 0x4000, 1});
  options.embed.push_back({"y.bin", 0xC800, {}});
  CompileOutput output;
  output.labels = programLabelsByName(assembler);
  output.bankData.push_back(BankData{0xC000, {1, 2, 3}, 0});
  const std::vector<Segment> segments =
      buildSegments(options, assembler, *image, output, true, diagnostics);
  EXPECT_EQ(diagnostics.errors, 0);
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0].address, 0x2000);
}

// Writes the data file of a small program with loader routines, a message
// for too few banks and three bytes under the ROM, and reads it back.
std::optional<std::vector<Segment>> dataOnlyFile(Options options,
                                                 const std::vector<AddressRange>& reserved,
                                                 std::vector<std::string>& lines) {
  const test::TempDir dir("kvl-segments");
  options.output = dir / "data-only.xex";
  Diagnostics diagnostics;
  diagnostics.sink = [&lines](const std::string& line) { lines.push_back(line); };
  Assembler assembler(diagnostics);
  SourceFile file;
  file.number = 1;
  file.name = "xm.asm";
  file.lines = {" ORG $2000",           "before NOP",          "rt_xm_load RTS",
                "rt_xm_loadinit RTS",   "rt_xmove RTS",        "after NOP",
                " ORG $3000",           "kvl_xm_msg .BYTE \"2 BANKS\",$9B",
                "kvl_xm_msglen = 8",    " ORG $3100",          "other NOP"};
  assembleSource(file, assembler, diagnostics);
  auto image = std::make_unique<MemoryImage>();
  EXPECT_TRUE(assembler.assemble(*image));
  CompileOutput program;
  program.labels = programLabelsByName(assembler);
  program.bankData = {BankData{0xC000, {1, 2, 3}, 0}};
  writeDataOnly(options, assembler, *image, program, reserved, diagnostics);
  EXPECT_EQ(diagnostics.errors, 0);
  std::string error;
  auto segments = parseXex(readFileBytes(options.output, error).value_or(Bytes{}), error);
  EXPECT_TRUE(segments) << error;
  return segments;
}

// The data file: the loader routines from the lowest rt_xm_ label up to the
// next label after the highest, the message for too few banks, the pieces
// with their INIT calls; no run address and no INIT of its own.
TEST(Segments, DataOnlyFile) {
  std::vector<std::string> lines;
  const auto segments = dataOnlyFile(Options{}, {}, lines);
  EXPECT_TRUE(lines.empty());
  ASSERT_TRUE(segments);
  // $2001-$2004: from rt_xm_load to "after"; the message; the first INIT
  // (rt_xm_loadinit), the piece, its INIT (rt_xm_load).
  ASSERT_EQ(segments->size(), 5u);
  EXPECT_EQ((*segments)[0].address, 0x2001);
  EXPECT_EQ((*segments)[0].bytes, (Bytes{0x60, 0x60, 0x60}));
  EXPECT_EQ((*segments)[1].address, 0x3000);
  EXPECT_EQ((*segments)[1].bytes.size(), 8u);
  EXPECT_EQ((*segments)[2].address, 0x02E2);
  EXPECT_EQ((*segments)[2].bytes, (Bytes{0x02, 0x20}));
  EXPECT_EQ((*segments)[3].address, 0x0580);
  EXPECT_EQ((*segments)[3].bytes, (Bytes{0, 0x00, 0xC0, 3, 1, 2, 3}));
  EXPECT_EQ((*segments)[4].bytes, (Bytes{0x01, 0x20}));
}

// Scrambled, the data file's decoder keeps out of the ranges the layout kept
// free, as an executable's does: page 6 when nothing is reserved there, else
// a place after the program.
TEST(Segments, ScrambledDataOnlyFileKeepsOutOfTheReservedRanges) {
  Options options;
  options.scramble = true;
  // Where the file's first decode call (an INITAD segment) goes.
  auto decoderOf = [&](const std::vector<AddressRange>& reserved) -> uint32_t {
    std::vector<std::string> lines;
    const auto segments = dataOnlyFile(options, reserved, lines);
    EXPECT_TRUE(lines.empty());
    for (const Segment& segment : segments.value_or(std::vector<Segment>{}))
      if (segment.address == 0x02E2 && segment.bytes.size() == 2)
        return segment.bytes[0] | (segment.bytes[1] << 8);
    ADD_FAILURE() << "no decode call";
    return 0;
  };
  EXPECT_EQ(decoderOf({}), 0x0600u);
  const uint32_t kept = decoderOf({{0x0600, 0x06FF}});
  EXPECT_TRUE(kept < 0x0600 || kept >= 0x0700) << kept;
}

}  // namespace
}  // namespace kvl
