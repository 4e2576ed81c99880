// Complete programs of both dialects parse without a message into a Program
// in which every statement is of its own kind, and together they make every
// statement kind there is.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "parse_test_support.h"

namespace kvl {
namespace {

using test::kindName;
using test::ParseRun;
using test::ParseSettings;

struct Sample {
  const char* file;  // under tests/basic/programs
  Dialect dialect;
  int extensions;
};

const Sample kSamples[] = {
    {"guess.abas", Dialect::AtariBasic, 0},
    {"procedures.tbas", Dialect::TurboBasic, 0},
    {"banks_and_players.tbas", Dialect::TurboBasic, 3},
};

std::string readSample(const char* name) {
  std::ifstream in(std::string(KVL_TEST_DATA) + "/basic/programs/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void collectKinds(const std::vector<StmtPtr>& statements, std::set<int>& kinds) {
  for (const auto& stmt : statements) {
    ASSERT_NE(stmt, nullptr);
    kinds.insert(static_cast<int>(stmt->kind));
    collectKinds(stmt->body, kinds);
    collectKinds(stmt->tail, kinds);
  }
}

TEST(SamplePrograms, ParseWithoutMessagesAndMakeEveryStatementKind) {
  std::set<int> kinds;
  for (const Sample& sample : kSamples) {
    const std::string text = readSample(sample.file);
    ASSERT_FALSE(text.empty()) << sample.file;
    ParseSettings settings;
    settings.dialect = sample.dialect;
    settings.extensions = sample.extensions;
    ParseRun run(text, settings);
    EXPECT_EQ(run.messages(), "") << sample.file;
    EXPECT_EQ(run.diagnostics->errors, 0) << sample.file;
    EXPECT_FALSE(run.program.lines.empty()) << sample.file;
    for (const BasicLine& line : run.program.lines) collectKinds(line.statements, kinds);
  }

  // A line kept with error 17 is made only by --quirks, and always with its
  // warning.
  ParseSettings quirks;
  quirks.quirks = true;
  ParseRun kept("10 FOR I\n20 END", quirks);
  EXPECT_EQ(kept.diagnostics->errors, 0);
  EXPECT_EQ(kept.diagnostics->warnings, 1);
  for (const BasicLine& line : kept.program.lines) collectKinds(line.statements, kinds);

  std::string missing;
  for (int kind = 0; kind < static_cast<int>(StmtKind::KindCount); ++kind) {
    if (kinds.count(kind) == 0) missing += std::string(" ") + kindName(static_cast<StmtKind>(kind));
  }
  EXPECT_EQ(missing, "");
}

}  // namespace
}  // namespace kvl
