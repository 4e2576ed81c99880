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
#include <string>

#include "helpers/basic_run.h"
#include "helpers/test_files.h"

namespace kvl::test {
namespace {

const std::filesystem::path kOracle = std::filesystem::path(KVL_SHARED_DIR) / "oracle";

// Programs whose statements the compiler does not carry yet.
const std::set<std::string> kNotYet = {
    "ab_10_screen", "ab_11_files", "tb_05_strings", "tb_06_functions", "tb_08_graphics",
    "tb_09_files",
};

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
  const std::string expected = trimScreen(readFile(kOracle / (stem + ".screen")));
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
