// The least memory the parser counts for a line, against what the code
// generator makes of it: the count must never be more, or a program that
// fits would be refused.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "basic/least_memory.h"
#include "basic/parser.h"
#include "codegen/runtime_harness.h"

namespace kvl::test {
namespace {

struct Case {
  const char* line10;      // the statements of line 10
  std::uint32_t expected;  // the code the parser counts for them
  bool turbo = false;
};

// A failing case shows its line.
void PrintTo(const Case& c, std::ostream* os) { *os << c.line10; }

const char* const kBefore = "5 DIM A$(5),A(3):X=1:B=2\n";
const char* const kAfter = "20 END\n30 RETURN\n";

// The parsed line 10 of the program around the case.
std::uint32_t countedCode(const Case& c) {
  std::vector<std::unique_ptr<SourceFile>> files;
  auto file = std::make_unique<SourceFile>();
  file->number = 1;
  file->name = "prog.bas";
  std::istringstream in(std::string(kBefore) + "10 " + c.line10 + "\n" + kAfter);
  for (std::string line; std::getline(in, line);) file->lines.push_back(line);
  files.push_back(std::move(file));
  Diagnostics diagnostics(&files);
  diagnostics.sink = [](const std::string&) {};
  Parser parser(files[0].get(), &diagnostics, c.turbo ? Dialect::TurboBasic : Dialect::AtariBasic,
                0, false, nullptr, nullptr);
  const Program program = parser.parseProgram();
  EXPECT_EQ(diagnostics.errors, 0);
  for (const BasicLine& line : program.lines) {
    if (line.number != 10) continue;
    std::uint32_t code = 0;
    for (const auto& stmt : line.statements) code += leastCodeBytes(*stmt);
    return code;
  }
  ADD_FAILURE() << "no line 10";
  return 0;
}

class LeastMemory : public ::testing::TestWithParam<Case> {};

TEST_P(LeastMemory, IsNoMoreThanTheCodeMade) {
  const Case& c = GetParam();
  EXPECT_EQ(countedCode(c), c.expected);
  const std::string source = std::string(kBefore) + "10 " + c.line10 + "\n" + kAfter;
  for (const char* mode : {"-O0", "-O2", "--int"}) {
    SCOPED_TRACE(mode);
    RuntimeHarness h(source, c.turbo ? "prog.tbas" : "prog.abas", {mode});
    ASSERT_TRUE(h.ok()) << h.problem();
    const int made = h.address("line_20") - h.address("line_10");
    EXPECT_GE(made, static_cast<int>(c.expected));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Statements, LeastMemory,
    ::testing::Values(Case{"PRINT", 1}, Case{"PRINT 1;2", 3}, Case{"PRINT \"AB\";X,", 2},
                      Case{"PRINT ;", 0}, Case{"PRINT #6;1", 2}, Case{"LPRINT X", 2},
                      Case{"X=1", 1}, Case{"X=X", 1}, Case{"X=X+1", 1}, Case{"A$=A$", 1},
                      Case{"A$(2)=\"Q\"", 1}, Case{"A(1)=2", 1}, Case{"POKE 710,0", 1},
                      Case{"POKE X,B", 1}, Case{"GOTO 20", 1}, Case{"GOSUB 30", 1},
                      Case{"GOTO 20+X*0", 1}, Case{"END", 1}, Case{"STOP", 1},
                      Case{"POP", 1}, Case{"RETURN", 1}, Case{"DEG:RAD", 2}, Case{"CLR", 1},
                      Case{"IF X THEN PRINT 1", 2}, Case{"IF 1 THEN X=1:Y=2", 2},
                      Case{"IF X THEN 20", 1}, Case{"DATA 1,2", 0}, Case{"REM X", 0},
                      Case{"TRACE :TRACE -", 2, true}, Case{"*F:*B -", 2, true}));

}  // namespace
}  // namespace kvl::test
