// The two tables after the code that the runtime walks with routines of its
// own, read back byte for byte from the compiled image: the line map (a
// start address, then two bytes a line or five where a line's code or its
// step does not fit a byte, and an end mark) and the directory of the
// files carried with --file.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "codegen/runtime_harness.h"
#include "helpers/test_names.h"
#include "support/atari_memory.h"
#include "support/files.h"

namespace kvl::test {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytesAt(RuntimeHarness& h, uint16_t at, size_t count) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < count; ++i) out.push_back(h.sim().peek(at + i));
  return out;
}

struct LineMapCase {
  const char* name;
  std::string source;
  const char* firstLine;          // the label the start word holds, or none
  std::vector<uint8_t> entries;   // after the start word, the end mark included
};

// A failing case shows its name.
void PrintTo(const LineMapCase& c, std::ostream* os) { *os << c.name; }

// PRINT 1;1;... with 99 items is 3 bytes an item and the end of line: 298
// bytes, and two more PRINTs make 300.
std::string threeHundredBytes() {
  std::string line = "30 PRINT 1";
  for (int i = 1; i < 99; ++i) line += ";1";
  return line + ":PRINT:PRINT\n";
}

const std::vector<LineMapCase>& lineMapCases() {
  static const std::vector<LineMapCase> all = {
      // 5 bytes, none, 300 bytes (the long form), and the last line with the
      // program's final end operation.
      {"short, empty and long lines",
       "10 PRINT:PRINT:PRINT:PRINT:PRINT\n20 REM NOTHING\n" + threeHundredBytes() + "40 PRINT\n",
       "line_10",
       {5, 10, 0, 0x2C, 0x01, 30, 0, 2, 10, 0, 0, 0}},
      {"a program that starts at line 0", "0 PRINT\n5 PRINT\n", "line_0",
       {0, 1, 0, 0, 0, 2, 5, 0, 0, 0}},
      {"a step above 255", "10 PRINT\n1000 PRINT\n1255 PRINT\n", "line_10",
       {1, 10, 0, 1, 0, 0xE8, 0x03, 2, 255, 0, 0, 0}},
      {"only REM lines: the last carries the end", "10 REM A\n20 REM B\n", "line_20",
       {1, 20, 0, 0, 0}},
  };
  return all;
}

class LineMapTest : public ::testing::TestWithParam<LineMapCase> {};

TEST_P(LineMapTest, LaysTheLinesOut) {
  const LineMapCase& c = GetParam();
  for (const char* level : {"-O0", "-O2"}) {
    SCOPED_TRACE(level);
    RuntimeHarness h(c.source, "prog.abas", {level});
    ASSERT_TRUE(h.ok()) << h.problem();
    const uint16_t map = h.address("kvl_linemap");
    ASSERT_NE(map, 0);
    EXPECT_EQ(h.word(map), h.address(c.firstLine));
    EXPECT_EQ(bytesAt(h, map + 2, c.entries.size()), c.entries);
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, LineMapTest, ::testing::ValuesIn(lineMapCases()),
                         NameOfCase());

TEST(LineMap, ProgramWithoutLinesHasOnlyTheEndMark) {
  RuntimeHarness h("", "prog.abas", {});
  ASSERT_TRUE(h.ok()) << h.problem();
  EXPECT_EQ(bytesAt(h, h.address("kvl_linemap"), 5), (std::vector<uint8_t>{0, 0, 0, 0, 0}));
}

// ---- Files carried in the program -------------------------------------------

class CarriedFiles : public ::testing::Test {
 protected:
  std::vector<std::string> fileOptions(
      const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<std::string> options;
    for (const auto& [name, bytes] : files) {
      options.push_back("--file");
      options.push_back("H:" + name + "=" + data.write(name + ".bin", bytes).string());
    }
    return options;
  }
  TempDir data{"kvl-carried"};
};

TEST_F(CarriedFiles, DirectoryThenTheFilesBytes) {
  RuntimeHarness h("10 PRINT\n", "prog.abas",
                   fileOptions({{"DEF.MIC", "ABC"}, {"TUNE.DAT", ""}}));
  ASSERT_TRUE(h.ok()) << h.problem();
  const uint16_t table = h.address("kvl_files");
  ASSERT_NE(table, 0);
  // H, DEF.MIC, $9B, two words, TUNE.DAT, $9B, two words, 0.
  std::vector<uint8_t> expected = {'H', 'D', 'E', 'F', '.', 'M', 'I', 'C', 0x9B};
  EXPECT_EQ(bytesAt(h, table, expected.size()), expected);
  const uint16_t first = h.word(table + 9), firstEnd = h.word(table + 11);
  expected = {'T', 'U', 'N', 'E', '.', 'D', 'A', 'T', 0x9B};
  EXPECT_EQ(bytesAt(h, table + 13, expected.size()), expected);
  const uint16_t second = h.word(table + 22), secondEnd = h.word(table + 24);
  EXPECT_EQ(h.sim().peek(table + 26), 0);
  EXPECT_EQ(firstEnd - first, 3);
  EXPECT_EQ(bytesAt(h, first, 3), (std::vector<uint8_t>{'A', 'B', 'C'}));
  EXPECT_EQ(second, secondEnd);  // an empty file
  EXPECT_GE(second, firstEnd);
}

TEST_F(CarriedFiles, WithoutFilesTheTableIsNought) {
  RuntimeHarness h("10 PRINT\n", "prog.abas", {});
  ASSERT_TRUE(h.ok()) << h.problem();
  EXPECT_EQ(h.address("kvl_files"), 0);
}

TEST_F(CarriedFiles, AFileThatCannotBeReadIsError201) {
  const std::string missing = (data / "missing.bin").string();
  RuntimeHarness h("10 PRINT\n", "prog.abas", {"--file", "H:GONE.DAT=" + missing});
  EXPECT_FALSE(h.ok());
  EXPECT_NE(h.messages().find("error KVL201: --file: "), std::string::npos) << h.messages();
  EXPECT_NE(h.messages().find("missing.bin"), std::string::npos) << h.messages();
}

TEST_F(CarriedFiles, WhatMemoryCannotHoldIsRefusedBeforeItIsRead) {
  const std::string memory = " bytes of memory a program can have ($0700-$BFFF)";
  // One byte more than all the memory a program can have.
  const fs::path big = data.write("big.bin", std::string(kMaxProgramBytes + 1, 'b'));
  RuntimeHarness one("10 PRINT\n", "prog.abas", {"--file", "H:BIG=" + big.string()});
  EXPECT_FALSE(one.ok());
  EXPECT_NE(one.messages().find("error KVL201: --file: '" + big.string() + "' takes 47361 bytes: "
                                "more than the 47360" + memory),
            std::string::npos)
      << one.messages();

  // Two files that fit one by one but not together: the second is refused.
  const std::vector<std::string> two =
      fileOptions({{"A.DAT", std::string(30000, 'a')}, {"B.DAT", std::string(30000, 'b')}});
  RuntimeHarness both("10 PRINT\n", "prog.abas", two);
  EXPECT_FALSE(both.ok());
  EXPECT_NE(both.messages().find("error KVL201: --file: '" + (data / "B.DAT.bin").string() +
                                 "' takes 30000 bytes, and the files carried before it 30000: "
                                 "more than the 47360" + memory),
            std::string::npos)
      << both.messages();
  EXPECT_EQ(both.messages().find("A.DAT.bin"), std::string::npos) << both.messages();
}

TEST_F(CarriedFiles, AFileNamedManyTimes) {
  // A file of the largest size an input may have, named 100 times: each time
  // it is refused by its size, without reading it, and the compilation stops
  // at the error limit.
  const fs::path huge = data / "huge.bin";
  std::filesystem::resize_file(data.write("huge.bin", std::string()), kMaxHostFileBytes);
  std::vector<std::string> options;
  for (int i = 0; i < 100; ++i)
    options.insert(options.end(), {"--file", "H:F" + std::to_string(i) + "=" + huge.string()});
  const auto start = std::chrono::steady_clock::now();
  RuntimeHarness h("10 PRINT\n", "prog.abas", options);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_FALSE(h.ok());
  EXPECT_NE(h.messages().find("--file: '" + huge.string() + "' takes 16777216 bytes: more than"),
            std::string::npos)
      << h.messages();
#if !defined(_WIN32)  // under wine, starting the program alone takes a second or more
  EXPECT_LT(seconds, 5.0);
#else
  (void)seconds;
#endif

  // A file named twice that fits twice: both names carry its bytes.
  const fs::path small = data.write("small.bin", std::string(10000, 's'));
  RuntimeHarness twice("10 PRINT\n", "prog.abas",
                       {"--file", "H:ONE=" + small.string(), "--file", "H:TWO=" + small.string()});
  ASSERT_TRUE(twice.ok()) << twice.problem();
  const uint16_t table = twice.address("kvl_files");
  // H, ONE, $9B, two words, TWO, $9B, two words.
  const uint16_t first = twice.word(table + 5), firstEnd = twice.word(table + 7);
  const uint16_t second = twice.word(table + 13), secondEnd = twice.word(table + 15);
  EXPECT_EQ(firstEnd - first, 10000);
  EXPECT_EQ(secondEnd - second, 10000);
  EXPECT_EQ(bytesAt(twice, second, 3), (std::vector<uint8_t>{'s', 's', 's'}));
}

}  // namespace
}  // namespace kvl::test
