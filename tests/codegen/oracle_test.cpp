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

#include "helpers/basic_run.h"
#include "helpers/test_files.h"

namespace kvl::test {
namespace {

const std::filesystem::path kOracle = std::filesystem::path(KVL_SHARED_DIR) / "oracle";

// Programs whose statements the compiler does not carry yet.
const std::set<std::string> kNotYet = {
    "ab_10_screen", "ab_11_files", "tb_08_graphics", "tb_09_files",
};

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

// The interpreter's screen with the rows that differ by design replaced.
std::string expectedScreen(const std::string& stem, const std::string& screen) {
  auto found = kByDesign.find(stem);
  if (found == kByDesign.end()) return screen;
  std::vector<std::string> rows;
  std::istringstream in(screen);
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  for (const auto& [row, text] : found->second)
    if (row < rows.size()) rows[row] = text;
  std::string out;
  for (const std::string& row : rows) out += row + "\n";
  return out;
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

class OracleTest : public ::testing::TestWithParam<std::string> {};

TEST_P(OracleTest, ShowsTheInterpretersScreen) {
  if (GetParam() == "(none)") GTEST_SKIP() << "../shared/oracle is absent";
  if (sharedRom().empty()) GTEST_SKIP() << kNoRomMessage;
  const std::filesystem::path program = kOracle / GetParam();
  const std::string stem = program.stem().string();
  std::vector<std::string> options;
  if (const auto extra = kOptions.find(stem); extra != kOptions.end()) options = extra->second;
  const std::filesystem::path input = kOracle / (stem + ".input");
  if (std::filesystem::exists(input)) {
    options.push_back("--sim-input");
    options.push_back(input.string());
  }

  TempDir dir("kvl-oracle");
  const BasicRun run = runBasic(readFile(program), GetParam(), options, dir.path());
  const std::string expected =
      expectedScreen(stem, trimScreen(readFile(kOracle / (stem + ".screen"))));
  const bool matches = run.status == 0 && run.screen == expected;
  if (kNotYet.count(stem)) {
    EXPECT_FALSE(matches) << stem << " now shows the interpreter's screen: take it off kNotYet";
    return;
  }
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.screen, expected) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Programs, OracleTest, ::testing::ValuesIn(oraclePrograms()),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace kvl::test
