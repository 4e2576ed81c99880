// Memory the program is told to keep free, from the outside: --reserve
// ranges and --embed files that overlap, nest, touch or come in any order.
// The program's segments and its heap keep out of every one of them, the
// memory map shows them reserved, and a program that fills a long string
// and then reads the embedded bytes back in the simulator finds them as the
// files left them.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "asm/xex.h"
#include "helpers/basic_run.h"
#include "helpers/label_file.h"
#include "helpers/test_files.h"
#include "support/options.h"
#include "support/text.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;

// Bytes that the embedded files leave in memory once all of them loaded.
struct Fill {
  uint16_t first;
  uint16_t last;
  int value;
};

// The check: 3000 bytes of string in the heap first, then every fifth byte
// and the last one of each fill read back.
std::string checkingProgram(const std::vector<Fill>& fills) {
  std::string data = "100 DATA ";
  for (const Fill& fill : fills)
    data += std::to_string(fill.first) + "," + std::to_string(fill.last) + "," +
            std::to_string(fill.value) + ",";
  return "10 DIM A$(3000),B$(50):B$=\"" + std::string(50, '*') + "\"\n" +
         "20 FOR I=1 TO 60:A$(LEN(A$)+1)=B$:NEXT I\n"
         "30 READ F:IF F<0 THEN PRINT \"CHECKED \";LEN(A$):END\n"
         "40 READ L,V:FOR A=F TO L STEP 5:IF PEEK(A)<>V THEN PRINT \"BAD \";A;\" \";PEEK(A)\n"
         "50 NEXT A:IF PEEK(L)<>V THEN PRINT \"BAD \";L;\" \";PEEK(L)\n"
         "60 GOTO 30\n" +
         data + "-1\n";
}

bool meets(uint32_t first, uint32_t end, const AddressRange& range) {
  return first <= range.last && range.first < end;
}

std::string rangeText(uint32_t first, uint32_t end) {
  return formatAddress(first) + "-" + formatAddress(end - 1);
}

struct RangeCase {
  const char* name;
  std::vector<std::string> options;
  std::vector<Fill> loaded;        // what the embedded files leave, by address
  std::vector<AddressRange> kept;  // the stretches kept free, as the memory map joins them
};

TEST(ReservedRanges, TheProgramKeepsOutOfEveryRangeInAnyOrderAndOverlap) {
  if (test::sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(test::kNoRomMessage);
  const test::TempDir dir("kvl-reserved-ranges");
  dir.write("a.bin", std::string(256, '\x11'));  // 17
  dir.write("b.bin", std::string(384, '\x22'));  // 34
  dir.write("c.bin", std::string(256, '\x33'));  // 51
  dir.write("d.bin", std::string(256, '\x44'));  // 68
  dir.write("big.bin", std::string(512, '\x11'));
  dir.write("small.bin", std::string(64, '\x22'));
  dir.write("twice.xex", buildXex({Segment{0x8000, std::vector<uint8_t>(256, 17), false},
                                   Segment{0x8080, std::vector<uint8_t>(384, 34), false}},
                                  XexStart{}));

  const std::vector<RangeCase> cases = {
      {"two files, the second over the end of the first",
       {"--embed", "a.bin@$8000", "--embed", "b.bin@$8080"},
       {{0x8000, 0x807F, 17}, {0x8080, 0x81FF, 34}},
       {{0x8000, 0x81FF}}},
      {"the same two files the other way round",
       {"--embed", "b.bin@$8080", "--embed", "a.bin@$8000"},
       {{0x8000, 0x80FF, 17}, {0x8100, 0x81FF, 34}},
       {{0x8000, 0x81FF}}},
      {"two reserved ranges, the second over the end of the first",
       {"--reserve", "$8000-$80FF", "--reserve", "$8080-$81FF"},
       {},
       {{0x8000, 0x81FF}}},
      {"the same two ranges the other way round",
       {"--reserve", "$8080-$81FF", "--reserve", "$8000-$80FF"},
       {},
       {{0x8000, 0x81FF}}},
      {"a chain of three files, the middle one first",
       {"--embed", "c.bin@$80C0", "--embed", "a.bin@$8000", "--embed", "d.bin@$81A0"},
       {{0x8000, 0x80FF, 17}, {0x8100, 0x819F, 51}, {0x81A0, 0x829F, 68}},
       {{0x8000, 0x829F}}},
      {"a file inside another",
       {"--embed", "big.bin@$8000", "--embed", "small.bin@$8080"},
       {{0x8000, 0x807F, 17}, {0x8080, 0x80BF, 34}, {0x80C0, 0x81FF, 17}},
       {{0x8000, 0x81FF}}},
      {"a reserved range inside a file",
       {"--reserve", "$8080-$80BF", "--embed", "big.bin@$8000"},
       {{0x8000, 0x81FF, 17}},
       {{0x8000, 0x81FF}}},
      {"a reserved range right behind a file",
       {"--embed", "a.bin@$8000", "--reserve", "$8100-$81FF"},
       {{0x8000, 0x80FF, 17}},
       {{0x8000, 0x81FF}}},
      {"an embedded executable whose segments overlap",
       {"--embed", "twice.xex"},
       {{0x8000, 0x807F, 17}, {0x8080, 0x81FF, 34}},
       {{0x8000, 0x81FF}}},
      {"overlapping files with more room behind them than before",
       {"--embed", "a.bin@$5000", "--embed", "b.bin@$5080"},
       {{0x5000, 0x507F, 17}, {0x5080, 0x51FF, 34}},
       {{0x5000, 0x51FF}}},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> options = c.options;
    options.insert(options.end(), {"--memory-map", "--lab", "prog.lab"});
    const test::BasicRun run =
        test::runBasic(checkingProgram(c.loaded), "prog.abas", options, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(test::withoutMargin(run.screen), "CHECKED 3000\n");

    // The program's own segments come after the last INIT segment, that of
    // the routine that switches BASIC off once the embedded files loaded.
    std::string error;
    const std::optional<std::vector<Segment>> segments =
        parseXex(test::readBytes(dir / "prog.xex"), error);
    ASSERT_TRUE(segments) << error;
    size_t programFrom = 0;
    for (size_t i = 0; i < segments->size(); ++i)
      if ((*segments)[i].address == 0x02E2) programFrom = i + 1;
    for (size_t i = programFrom; i < segments->size(); ++i) {
      const Segment& segment = (*segments)[i];
      const uint32_t end = segment.address + static_cast<uint32_t>(segment.bytes.size());
      for (const AddressRange& range : c.kept)
        EXPECT_FALSE(meets(segment.address, end, range)) << rangeText(segment.address, end);
    }

    const std::string labels = test::readFile(dir / "prog.lab");
    const std::optional<uint32_t> heap = test::labelInLabFile(labels, "kvl_heap");
    const std::optional<uint32_t> heapTop = test::labelInLabFile(labels, "kvl_heaptop");
    ASSERT_TRUE(heap && heapTop);
    for (const AddressRange& range : c.kept) {
      EXPECT_FALSE(meets(*heap, *heapTop, range)) << "the heap " << rangeText(*heap, *heapTop);
      EXPECT_NE(run.err.find("Korvale:   reserved " + rangeText(range.first, range.last + 1u)),
                std::string::npos)
          << run.err;
    }
  }
}

}  // namespace
}  // namespace kvl
