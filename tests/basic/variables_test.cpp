// The variable table: indexes by name and kind, the dialect's limit with
// error 4 reported once, and the flags the statements set.

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>

#include "basic/dim_facts.h"
#include "basic/variables.h"
#include "parse_test_support.h"

namespace kvl {
namespace {

using test::ParseRun;
using test::ParseSettings;

// Checks the table that gives each variable its index, first by calling add directly, then through
// parsed programs. The fixture routes every printed diagnostic into a vector, so a test can tell
// how many messages came out and what they said. The later tests parse short sources and look up
// entries in the program's variables and dims, two vectors that share one index. Positions matter
// throughout: an entry keeps the place it was first met, while its DIM position follows the latest
// DIM.
struct TableFixture : ::testing::Test {
  std::vector<std::string> printed;
  Diagnostics diagnostics;
  VariableTable table;
  TableFixture() {
    // The sink captures this, so it is valid only while the fixture lives; printed is declared
    // before diagnostics and therefore outlives it.
    diagnostics.sink = [this](const std::string& s) { printed.push_back(s); };
  }
};

TEST_F(TableFixture, NumberStringAndArrayOfOneNameAreThreeVariables) {
  // The return value is the entry's position in the table. The $ only selects the kind: all three
  // entries are stored under the bare name "A".
  EXPECT_EQ(table.add("A", VariableKind::Number, SourcePos{1, 1, 4}, &diagnostics), 0);
  EXPECT_EQ(table.add("A$", VariableKind::String, SourcePos{1, 2, 4}, &diagnostics), 1);
  EXPECT_EQ(table.add("A", VariableKind::Array, SourcePos{1, 3, 4}, &diagnostics), 2);
  ASSERT_EQ(table.variables.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(table.variables[i].name, "A");
    EXPECT_EQ(table.variables[i].index, i);
    // Works because the kinds were added in the order of their enum values: Number 0, String 1,
    // Array 2.
    EXPECT_EQ(static_cast<int>(table.variables[i].kind), i);
  }
  // Met again elsewhere: the same index, the first place stays.
  EXPECT_EQ(table.add("A$", VariableKind::String, SourcePos{1, 9, 9}, &diagnostics), 1);
  EXPECT_EQ(table.variables[1].pos.line, 2);
  EXPECT_TRUE(printed.empty());
}

TEST_F(TableFixture, TheLimitIsReportedOnce) {
  for (int limit : {128, 256}) {
    // A fresh table must report its own overflow again. The diagnostics object is kept between
    // rounds, so its list still holds the error of the 128 round.
    table = VariableTable{};
    printed.clear();
    table.limit = limit;
    for (int i = 0; i < limit; ++i) {
      std::string name = "V";
      name += std::to_string(i);  // not "V" + ...: GCC 12 warns falsely of an overlap there
      EXPECT_EQ(table.add(name, VariableKind::Number, SourcePos{1, i + 1, 1}, &diagnostics), i);
    }
    EXPECT_EQ(table.add("X", VariableKind::Number, SourcePos{1, 500, 7}, &diagnostics), -1);
    EXPECT_EQ(table.add("Y$", VariableKind::String, SourcePos{1, 501, 7}, &diagnostics), -1);
    // V0 exists as a Number, but as an Array it would be a new entry, so it is refused too.
    EXPECT_EQ(table.add("V0", VariableKind::Array, SourcePos{1, 502, 7}, &diagnostics), -1);
    // Those already in the table are still found.
    EXPECT_EQ(table.add("V0", VariableKind::Number, SourcePos{1, 503, 7}, &diagnostics), 0);
    EXPECT_EQ(table.add("V" + std::to_string(limit - 1), VariableKind::Number,
                        SourcePos{1, 504, 7}, &diagnostics),
              limit - 1);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0], "Korvale: error KVL004: more than " + std::to_string(limit) + " variables");
    EXPECT_EQ(diagnostics.all.back().where.line, 500);
    EXPECT_EQ(static_cast<int>(table.variables.size()), limit);
  }
}

TEST(VariableTableInTheParser, LimitOfTheDialect) {
  // Builds one line of count assignments to different variables: "10 V0=1:V1=1:V2=1" for 3.
  auto program = [](int count) {
    std::string text = "10 ";
    for (int i = 0; i < count; ++i) text += (i ? ":V" : "V") + std::to_string(i) + "=1";
    return text;
  };
  ParseRun atari(program(129));
  // Column 790 is where V128 stands: V0 starts at column 4, then come 10 statements of 5
  // characters with their colon, 90 of 6 and 28 of 7, and 4+50+540+196 = 790.
  EXPECT_EQ(atari.messages(), "prog.bas(1,790): error KVL004: more than 128 variables\n");
  ASSERT_EQ(atari.program.variables.size(), 128u);
  // The statement past the limit is still parsed and kept; its target merely carries -1, so an
  // index must be checked before it is used.
  EXPECT_EQ(atari.program.lines[0].statements[128]->target->varIndex, -1);

  ParseSettings turbo;
  turbo.dialect = Dialect::TurboBasic;
  ParseRun turboOk(program(256), turbo);
  EXPECT_EQ(turboOk.messages(), "");
  EXPECT_EQ(turboOk.program.variables.size(), 256u);
  // Two variables over the limit of 256, yet one error.
  ParseRun turboFull(program(258), turbo);
  EXPECT_EQ(turboFull.diagnostics->errors, 1);
}

TEST(VariableTableInTheParser, FlagsOfReadingAndStoring) {
  ParseRun run("10 X=Y:FOR I=1 TO 2:NEXT I:READ R,S$\n20 Z=A(1)+B$(1,2)");
  const auto& v = run.program.variables;
  // A missing entry fails the test without stopping it. The static gives the returned reference
  // something that outlives the call.
  auto find = [&](const std::string& name, VariableKind kind) -> const VariableInfo& {
    for (const auto& info : v) {
      if (info.name == name && info.kind == kind) return info;
    }
    static VariableInfo none;
    ADD_FAILURE() << name;
    return none;
  };
  EXPECT_TRUE(find("X", VariableKind::Number).assigned);
  EXPECT_FALSE(find("X", VariableKind::Number).read);
  EXPECT_TRUE(find("Y", VariableKind::Number).read);
  EXPECT_FALSE(find("Y", VariableKind::Number).assigned);
  EXPECT_TRUE(find("I", VariableKind::Number).assigned);
  EXPECT_TRUE(find("I", VariableKind::Number).read);
  EXPECT_TRUE(find("R", VariableKind::Number).assigned);
  EXPECT_TRUE(find("S", VariableKind::String).assigned);
  EXPECT_TRUE(find("A", VariableKind::Array).read);
  // B$(1,2) is a substring, so B is found as a String, unlike A(1), which makes an Array.
  EXPECT_TRUE(find("B", VariableKind::String).read);
  EXPECT_EQ(find("Z", VariableKind::Number).pos.line, 2);
  EXPECT_EQ(find("Z", VariableKind::Number).pos.column, 4);
  // The order of first meeting.
  EXPECT_EQ(v[0].name, "X");
  // The target of an assignment is entered before the variables of its expression, hence X ahead
  // of Y.
  EXPECT_EQ(v[1].name, "Y");
  EXPECT_EQ(v[2].name, "I");
}

// What the DIM and COM items give a variable: the items that can succeed,
// and the sizes of the last of them written as whole-number constants from
// 0 to 65535.
TEST(VariableTableInTheParser, DimSizes) {
  constexpr std::optional<std::uint16_t> none;
  const std::string several = "10 DIM A(10),B(N),C$(5),D(2,3)";
  struct Case {
    std::string program;
    std::string name;
    VariableKind kind;
    std::optional<std::uint16_t> size1;
    std::optional<std::uint16_t> size2;
    // Column 8 is the name in "10 DIM A". It moves even for a DIM that fails: in "10 DIM A(5):DIM
    // A(3,-1)" it is 17, though the size stays 5.
    int dimColumn = 8;  // the latest DIM of the variable
    // Counts only the items that can succeed, so a lone B$(0) gives 0.
    int count = 1;
    bool dimensioned = true;
    const char* messages = nullptr;  // what the parse reports, where it is checked
  } cases[] = {
      {"10 DIM A(10,20)", "A", VariableKind::Array, 10, 20},
      {"10 DIM A(N)", "A", VariableKind::Array, none, none},
      {"10 DIM B$(70000)", "B", VariableKind::String, none, none},
      {"10 DIM B$(65535)", "B", VariableKind::String, 65535, none},
      {"10 DIM A(2.5)", "A", VariableKind::Array, none, none},
      // The sizes are those of the last DIM, and none where it has none.
      {"10 DIM A(10):CLR:DIM A(N)", "A", VariableKind::Array, none, none, 22, 2},
      {"10 DIM A(10,20):CLR:DIM A(5,N)", "A", VariableKind::Array, 5, none, 25, 2},
      // A DIM that always fails dimensions nothing.
      {"10 TRAP 20:DIM A(-1)\n20 DIM A(5)", "A", VariableKind::Array, 5, none, 8, 1},
      {"10 DIM A(5):DIM A(3,-1)", "A", VariableKind::Array, 5, none, 17, 1},
      {"10 DIM B$(0)", "B", VariableKind::String, none, none, 8, 0, false},
      // Several in one DIM, each with its own sizes.
      {several, "A", VariableKind::Array, 10, none, 8, 1, true, ""},
      {several, "B", VariableKind::Array, none, none, 14, 1, true, ""},
      {several, "C", VariableKind::String, 5, none, 19, 1, true, ""},
      {several, "D", VariableKind::Array, 2, 3, 25, 1, true, ""},
  };
  for (const Case& c : cases) {
    ParseRun run(c.program);
    // Tests the pointer, not the text: null skips the comparison, while "" demands a parse without
    // messages.
    if (c.messages) {
      EXPECT_EQ(run.messages(), c.messages) << c.program;
    }
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < run.program.variables.size(); ++i) {
      const VariableInfo& info = run.program.variables[i];
      if (info.name == c.name && info.kind == c.kind) found = i;
    }
    ASSERT_TRUE(found.has_value()) << c.program;
    const VariableInfo& info = run.program.variables[*found];
    // dims runs parallel to variables, one record for each, even for a variable whose DIM failed.
    // This must hold before found can index it.
    ASSERT_EQ(run.program.dims.size(), run.program.variables.size()) << c.program;
    const DimRecord& record = run.program.dims[*found];
    EXPECT_EQ(info.dimensioned, c.dimensioned) << c.program;
    EXPECT_EQ(info.dimPos.column, c.dimColumn) << c.program;
    EXPECT_EQ(record.count, c.count) << c.program;
    // An empty optional equals only another empty one, so a size that is not a constant, or is too
    // large like 70000, cannot pass as 0.
    EXPECT_EQ(record.size1, c.size1) << c.program;
    EXPECT_EQ(record.size2, c.size2) << c.program;
  }
}

}  // namespace
}  // namespace kvl
