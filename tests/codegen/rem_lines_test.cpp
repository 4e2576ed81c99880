// The REM lines a program keeps in memory as the interpreter lays them out,
// where STMTAB points when the program runs (some programs PEEK their own
// REM lines), with the warnings that say which were kept; and the BASIC
// lines shown as comments in --listing.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "helpers/basic_memory.h"
#include "helpers/basic_run.h"
#include "helpers/run_program.h"
#include "helpers/test_files.h"
#include "helpers/test_names.h"

namespace kvl::test {
namespace {

// The source is a std::string because some programs hold a zero byte, at which a plain literal
// would end; those rows pass the length along with the literal.
struct RemCase {
  const char* name;
  std::string source;
  std::vector<std::string> options;
  std::vector<int> bytes;  // at STMTAB, the end mark $FFFF included
  const char* warning;     // empty: none
};

// A failing case shows its name.
void PrintTo(const RemCase& c, std::ostream* os) { *os << c.name; }

std::vector<int> remLine(int number, const std::string& remark) {
  const int length = static_cast<int>(remark.size()) + 6;
  std::vector<int> bytes = {number & 255, number >> 8, length, length, 0};
  // Without the cast, a character of 128 and up could turn negative where char is signed and never
  // equal the byte in memory.
  for (char c : remark) bytes.push_back(static_cast<unsigned char>(c));
  bytes.push_back(0x9B);
  return bytes;
}

// With no lines the result is the end mark alone, so the rows that keep nothing still check that
// STMTAB points at $FFFF.
std::vector<int> joined(const std::vector<std::vector<int>>& lines) {
  std::vector<int> bytes;
  for (const auto& line : lines) bytes.insert(bytes.end(), line.begin(), line.end());
  bytes.insert(bytes.end(), {255, 255});
  return bytes;
}

const std::string kProgram = "10 REM FIRST\n20 PRINT 1:REM NOT ALONE\n30 REM   HELLO\n40 REM\n";

const std::vector<RemCase>& cases() {
  // Without an option, a REM with bytes decides what stays. If the program begins with it, the run
  // of REM lines up to the first other statement is kept: 10 and 20, but not 40 behind the PRINT.
  // If a PRINT comes first, every REM line is kept.
  static const std::vector<RemCase> all = {
      {"all of them", kProgram, {"--keep-rem"},
       joined({remLine(10, "FIRST"), remLine(30, "HELLO"), remLine(40, "")}), ""},
      {"the lines in ranges", kProgram, {"--keep-rem=25-35,40"},
       joined({remLine(30, "HELLO"), remLine(40, "")}), ""},
      {"none asked for", kProgram, {"--keep-rem=none"}, joined({}), ""},
      {"none without bytes in a REM", kProgram, {}, joined({}), ""},
      {"bytes in a leading REM keep the leading ones",
       std::string("10 REM A\0B\n20 REM SECOND\n30 PRINT 1\n40 REM LATER\n", 42), {},
       joined({remLine(10, std::string("A\0B", 3)), remLine(20, "SECOND")}),
       "prog.tbas(1,1): warning KVL231: this REM line holds bytes rather than text, so the REM "
       "lines the program begins with (10 to 20) are kept in memory the way the interpreter "
       "holds them; --keep-rem keeps all of them, --keep-rem=none none"},
      {"bytes in a later REM keep every one",
       std::string("10 PRINT 1\n20 REM A\0B\n30 REM X\n", 31), {},
       joined({remLine(20, std::string("A\0B", 3)), remLine(30, "X")}),
       "prog.tbas(2,1): warning KVL231: this REM line holds bytes rather than text, so the REM "
       "lines are kept in memory the way the interpreter holds them; --keep-rem=LINES says which, "
       "--keep-rem=none none"},
      {"a long remark is cut to 249 bytes", "10 REM " + std::string(300, 'Q') + "\n",
       {"--keep-rem"}, joined({remLine(10, std::string(249, 'Q'))}), ""},
      {"asked for with no REM line alone", "10 PRINT 1:REM X\n", {"--keep-rem"}, joined({}),
       "Korvale: warning KVL230: --keep-rem was asked for, but no line is a REM on its own"},
      {"ranges that name no REM line", kProgram, {"--keep-rem=5-8"}, joined({}),
       "Korvale: warning KVL230: --keep-rem names no line that is a REM on its own"},
  };
  return all;
}

class RemLines : public ::testing::TestWithParam<RemCase> {};

TEST_P(RemLines, LieWhereStmtabPoints) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const RemCase& c = GetParam();
  // The expected warnings begin with this file name, so the two must change together.
  const BasicMemoryRun run = runBasicForMemory(c.source, "prog.tbas", c.options);
  ASSERT_TRUE(run.finished) << run.err;
  // STMTAB is the pointer at $88 and $89, low byte first.
  const int stmtab = run.memory[0x88] | run.memory[0x89] << 8;
  // The label is asserted first because at() would throw if it were absent.
  ASSERT_EQ(run.labels.count("kvl_stmtab"), 1u);
  EXPECT_EQ(stmtab, run.labels.at("kvl_stmtab"));
  std::vector<int> bytes;
  // As many bytes are read as the row expects; the mask keeps the address within 64 KB.
  for (size_t i = 0; i < c.bytes.size(); ++i) bytes.push_back(run.memory[(stmtab + i) & 0xFFFF]);
  EXPECT_EQ(bytes, c.bytes);
  if (*c.warning) {
    EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
  } else {
    // KVL23 matches both KVL230 and KVL231, so a row without a warning allows neither.
    EXPECT_EQ(run.err.find("KVL23"), std::string::npos) << run.err;
  }
}

INSTANTIATE_TEST_SUITE_P(KeepRem, RemLines, ::testing::ValuesIn(cases()),
                         NameOfCase());

// The listing shows each BASIC line above its code, without its trailing
// blanks, a byte outside 32-126 as a period.
TEST(LineComments, ShowTheSourceLineInTheListing) {
  TempDir dir("kvl-comments");
  dir.write("prog.tbas", "10 PRINT 1   \n20 PRINT \"\tA\"\n");
  const RunResult run = runKorvale({"prog.tbas", "-o", "prog.xex", "--listing", "prog.lst"},
                                   dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string listing = readFile(dir / "prog.lst");
  // The newline right after the 1 proves that the three trailing blanks are gone.
  EXPECT_NE(listing.find("; 10 PRINT 1\n"), std::string::npos) << listing;
  // The tab is character 9, below 32, hence the period.
  EXPECT_NE(listing.find("; 20 PRINT \".A\"\n"), std::string::npos) << listing;
}

}  // namespace
}  // namespace kvl::test
