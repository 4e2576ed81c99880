// The oracle programs of ../shared/oracle: each compiled and run in the
// simulator must leave the screen the interpreter left. Programs whose
// statements are not compiled yet are marked; such a program is expected to
// differ, and the test says so when it starts to match, so that the mark
// goes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "helpers/basic_run.h"
#include "helpers/test_files.h"
#include "helpers/test_names.h"

namespace kvl::test {
namespace {

const std::filesystem::path kOracle = sharedOracle();

// Programs whose statements the compiler does not carry yet.
const std::set<std::string> kNotYet = {};

// Screen lines where the compiled program shows, by design, something else
// than the interpreter did when the oracle was made: {row, what the compiled
// program shows there}. tb_05: DEC reads lower-case digits ("ff" is 255),
// where Turbo-BASIC XL 1.5 stops at them. tb_06: the interpreter takes its
// arctangent coefficients from the OS ROM, and the replacement OS the oracle
// ran under holds others than the Atari OS, whose values the runtime
// carries.
const std::map<std::string, std::vector<std::pair<size_t, std::string>>> kByDesign = {
    {"tb_05_strings", {{5, "  255 256 255 1 65535"}}},
    {"tb_06_functions",
     {{7, "  RAD ATN 0.7853981684 -1.10714872 0"}, {10, "  DEG ATN 45.00000033 89.99942675"}}},
};

// With --rom-fp the OS ROM's multiplication and division run, and the
// replacement OS of ../shared/roms makes a result below 1E-97 nought where
// the Atari OS (and the runtime's own routines) give 5E-98.
const std::map<std::string, std::vector<std::pair<size_t, std::string>>> kByDesignRomFp = {
    {"tb_07_float", {{15, "  9.9E+97 1.0E-95 0"}}},
};

// The interpreter's screen with the rows that differ by design replaced.
std::string expectedScreen(const std::string& stem, const std::string& screen, bool romFp) {
  const auto& table = romFp ? kByDesignRomFp : kByDesign;
  auto found = table.find(stem);
  if (found == table.end()) return romFp ? expectedScreen(stem, screen, false) : screen;
  std::vector<std::string> rows;
  std::istringstream in(screen);
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  for (const auto& [row, text] : found->second)
    if (row < rows.size()) rows[row] = text;
  std::string out;
  for (const std::string& row : rows) out += row + "\n";
  return romFp ? expectedScreen(stem, out, false) : out;
}

// Programs that make errors on purpose where the compiler would refuse them
// (a constant subscript past its DIM, NEXT without FOR): compiled with
// --quirks, they meet those errors when they run, as under the interpreter.
// ab_05_loops closes an inner loop with the NEXT of the outer one (FOR K ...
// FOR J ... NEXT K), which the interpreter runs and the compiler accepts
// only with --quirks.
const std::map<std::string, std::vector<std::string>> kOptions = {
    {"ab_04_errors", {"--quirks"}},
    {"ab_05_loops", {"--quirks"}},
    {"tb_02_errors", {"--quirks"}},
};

std::vector<std::string> oraclePrograms() {
  std::vector<std::string> names;
  if (!std::filesystem::is_directory(kOracle)) return {"(none)"};
  for (const auto& entry : std::filesystem::directory_iterator(kOracle)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".abas" || ext == ".tbas") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A program and the options it is compiled with: every level, and the OS
// ROM's own multiplication, division and conversions.
using OracleParam = std::tuple<std::string, std::string>;

class OracleTest : public ::testing::TestWithParam<OracleParam> {};

TEST_P(OracleTest, ShowsTheInterpretersScreen) {
  const auto& [file, level] = GetParam();
  if (file == "(none)") KVL_SKIP_WITHOUT_SHARED(kNoOracleMessage);
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  const std::filesystem::path program = kOracle / file;
  const std::string stem = program.stem().string();
  std::vector<std::string> options = {level};
  if (const auto extra = kOptions.find(stem); extra != kOptions.end())
    options.insert(options.end(), extra->second.begin(), extra->second.end());
  const std::filesystem::path input = kOracle / (stem + ".input");
  if (std::filesystem::exists(input)) {
    options.push_back("--sim-input");
    options.push_back(input.string());
  }

  TempDir dir("kvl-oracle");
  const BasicRun run = runBasic(readFile(program), file, options, dir.path());
  const std::string expected =
      expectedScreen(stem, trimScreen(readFile(kOracle / (stem + ".screen"))), level == "--rom-fp");
  const bool matches = run.status == 0 && run.screen == expected;
  if (kNotYet.count(stem)) {
    EXPECT_FALSE(matches) << stem << " now shows the interpreter's screen: take it off kNotYet";
    return;
  }
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.screen, expected) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Programs, OracleTest,
                         ::testing::Combine(::testing::ValuesIn(oraclePrograms()),
                                            ::testing::Values("-O0", "-O1", "-O2", "--rom-fp")),
                         [](const auto& info) {
                           return caseName(std::get<0>(info.param) + std::get<1>(info.param));
                         });

}  // namespace
}  // namespace kvl::test
