// The least memory the parser counts for a line, against what the code
// generator makes of it: the count must never be more, or a program that
// fits would be refused. Each count is checked at -O0, at -O2 and with
// --int, whose own count leaves out the operators it may work out while
// compiling.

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

// The trailing fields have defaults, so a plain row gives only its line and count and is parsed as
// Atari BASIC with no extra option.
struct Case {
  const char* line10;      // the statements of line 10
  std::uint32_t expected;  // the code the parser counts for them, without --int
  // Chooses the dialect twice: as Dialect::TurboBasic for the parser, and as the file name
  // prog.tbas for the harness.
  bool turbo = false;
  const char* option = "";  // --xmem or --modern, for the words of those families
};

// A failing case shows its line.
void PrintTo(const Case& c, std::ostream* os) { *os << c.line10; }

const char* const kBefore = "5 DIM A$(5),A(3):X=1:B=2\n";
const char* const kAfter = "20 END\n30 RETURN\n";

// The parser takes the extensions as a number while the harness takes the option word itself, so a
// new option needs its number here or the two would compile different languages.
int extensionsOf(const std::string& option) {
  return option == "--modern" ? 2 : option == "--xmem" ? 1 : 0;
}

// The parse of a program of one file.
struct Parsed {
  // Declared before diagnostics, which is given this vector's address, so that it is destroyed
  // after it.
  std::vector<std::unique_ptr<SourceFile>> files;
  std::unique_ptr<Diagnostics> diagnostics;
  Program program;

  Parsed(const std::string& source, bool turbo, const std::string& option, bool intMode) {
    auto file = std::make_unique<SourceFile>();
    file->number = 1;
    file->name = "prog.bas";
    std::istringstream in(source);
    for (std::string line; std::getline(in, line);) file->lines.push_back(line);
    files.push_back(std::move(file));
    diagnostics = std::make_unique<Diagnostics>(&files);
    // Messages are dropped; only the error count matters, and it is checked after parsing.
    diagnostics->sink = [](const std::string&) {};
    Parser parser(files[0].get(), diagnostics.get(),
                  turbo ? Dialect::TurboBasic : Dialect::AtariBasic, extensionsOf(option), false,
                  nullptr, nullptr);
    // Has to be set before parseProgram, so that the line is parsed in the same mode it is later
    // counted in.
    parser.intMode = intMode;
    program = parser.parseProgram();
    // EXPECT rather than ASSERT, because the fatal form returns from the function and cannot be
    // used in a constructor.
    EXPECT_EQ(diagnostics->errors, 0) << source;
  }

  // The code the parser counts for the statements of line 10.
  std::uint32_t countedCode(bool intMode) const {
    for (const BasicLine& line : program.lines) {
      if (line.number != 10) continue;
      std::uint32_t code = 0;
      for (const auto& stmt : line.statements) code += leastCodeBytes(*stmt, intMode);
      return code;
    }
    // Without this failure the 0 returned below would pass as a count, since any code made is at
    // least 0 bytes long.
    ADD_FAILURE() << "no line 10";
    return 0;
  }
};

std::string programOf(const std::string& line10, const std::string& after = kAfter) {
  return std::string(kBefore) + "10 " + line10 + "\n" + after;
}

std::vector<std::string> modeOptions(const char* mode, const char* option) {
  std::vector<std::string> words = {mode};
  // An empty option is left out, so that the harness is not handed an empty word.
  if (*option != '\0') words.push_back(option);
  return words;
}

class LeastMemory : public ::testing::TestWithParam<Case> {};

TEST_P(LeastMemory, IsNoMoreThanTheCodeMade) {
  const Case& c = GetParam();
  const std::string source = programOf(c.line10);
  // The exact count is checked as well as the bound below, because a count that is far too low,
  // even 0, would satisfy the bound.
  EXPECT_EQ(Parsed(source, c.turbo, c.option, false).countedCode(false), c.expected);
  for (const char* mode : {"-O0", "-O2", "--int"}) {
    SCOPED_TRACE(mode);
    const bool intMode = std::string(mode) == "--int";
    // Counted anew for each mode: -O0 and -O2 share the plain count, while --int may have a lower
    // one.
    const std::uint32_t counted = Parsed(source, c.turbo, c.option, intMode).countedCode(intMode);
    RuntimeHarness h(source, c.turbo ? "prog.tbas" : "prog.abas", modeOptions(mode, c.option));
    ASSERT_TRUE(h.ok()) << h.problem();
    const int made = h.address("line_20") - h.address("line_10");
    EXPECT_GE(made, static_cast<int>(counted));
  }
}

// The assignment rows show how counts add up: X=1 is 2, each variable read adds 1 and each
// two-operand operator adds 1. So X=X+B*X-B/X is 2 + 5 + 4 = 11, and X=X*1*1*1 is 2 + 1 + 3 = 6.
// X=1+2+3*4 stays at 2, as an expression of constants alone can be worked out while compiling, and
// the minus of X=-X adds nothing. A change to leastCodeBytes that alters a count must be matched
// here.
INSTANTIATE_TEST_SUITE_P(
    Statements, LeastMemory,
    ::testing::Values(
        Case{"PRINT", 1}, Case{"PRINT 1;2", 3}, Case{"PRINT \"AB\";X,", 5}, Case{"PRINT ;", 0},
        Case{"PRINT ;;;X", 3}, Case{"PRINT ,,,", 4}, Case{"PRINT X,B", 7}, Case{"PRINT #6;1", 2},
        Case{"PRINT #B;1", 3}, Case{"LPRINT X", 3}, Case{"LPRINT #B;X", 3}, Case{"X=1", 2},
        Case{"X=X", 3}, Case{"X=X+1", 4}, Case{"X=X+B*X-B/X", 11}, Case{"X=X*1*1*1", 6},
        Case{"X=-X", 3}, Case{"X=(X=B) AND (B<>1) OR NOT X", 10}, Case{"X=1+2+3*4", 2},
        Case{"X=SIN(X)+INT(B)", 7}, Case{"X=ABS(USR(1536,X,B))", 6}, Case{"A$=A$", 3},
        Case{"A$(2)=\"Q\"", 2}, Case{"A(1)=2", 2}, Case{"A(X+1)=A(B)", 6}, Case{"POKE 710,0", 1},
        Case{"POKE X,B", 3}, Case{"GOTO 20", 1}, Case{"GOSUB 30", 1}, Case{"GOTO 20+X*0", 4},
        Case{"END", 1}, Case{"STOP", 1}, Case{"POP", 1}, Case{"RETURN", 1}, Case{"DEG:RAD", 2},
        Case{"CLR", 1}, Case{"IF X THEN PRINT 1", 4}, Case{"IF 1 THEN X=1:Y=2", 5},
        Case{"IF X THEN 20", 3}, Case{"IF X=B THEN 20", 5}, Case{"DATA 1,2", 0}, Case{"REM X", 0},
        Case{"READ X,A$,A(1)", 6}, Case{"READ A(X)", 3}, Case{"INPUT X,A$", 5},
        Case{"INPUT #1,X", 3}, Case{"ON X GOTO 20", 4}, Case{"ON X GOSUB X", 5},
        Case{"DIM Q(X),R$(9)", 5}, Case{"FOR I=1 TO X:NEXT I", 3}, Case{"TRAP 20", 1},
        Case{"RESTORE", 1}, Case{"OPEN #1,4,0,\"D:X\":CLOSE #1", 2}, Case{"GET #1,X", 2},
        Case{"PUT #1,X", 3}, Case{"STATUS #1,X", 2}, Case{"NOTE #1,X,B", 3},
        Case{"POINT #1,X,B", 3}, Case{"XIO 18,#6,0,0,\"S:\"", 1},
        Case{"GRAPHICS 0:COLOR X:PLOT X,B", 6}, Case{"POSITION X,B:DRAWTO 1,1", 4},
        Case{"LOCATE 1,1,X", 2}, Case{"SETCOLOR 1,2,X", 2}, Case{"SOUND 0,X,10,8", 2},
        Case{"LIST", 1}, Case{"CONT", 0}, Case{"NEW", 1}, Case{"DOS", 1}, Case{"SAVE A$", 1},
        Case{"TRACE :TRACE -", 2, true}, Case{"*F:*B -", 2, true}, Case{"PUT 1,2,X", 5, true},
        Case{"REPEAT:UNTIL X", 3, true}, Case{"REPEAT:UNTIL X=B", 5, true},
        Case{"WHILE X:WEND", 3, true}, Case{"DO:EXIT:LOOP", 3, true},
        Case{"IF X:ELSE:ENDIF", 4, true}, Case{"IF X=1:ENDIF", 4, true}, Case{"PAUSE X", 2, true},
        Case{"CLS", 1, true}, Case{"DPOKE X,B", 3, true}, Case{"MOVE X,B,1", 3, true},
        Case{"DSOUND", 1, true}, Case{"FCOLOR X:FILLTO 1,B", 4, true},
        Case{"CIRCLE 80,50,X", 2, true}, Case{"TEXT 1,1,A$", 2, true}, Case{"TIME$=A$", 2, true},
        Case{"X=X DIV 2 MOD B", 6, true}, Case{"DIR", 1, true}, Case{"DELETE A$", 2, true},
        Case{"XPOKE 1,X,B", 3, true, "--xmem"}, Case{"XDPOKE 1,X,B", 3, true, "--xmem"},
        Case{"PMGRAPHICS 1:PMCOLOR 0,X,B", 4, true, "--modern"},
        Case{"PMMOVE 0,X,B:HITCLR:PMWAIT", 5, true, "--modern"}));

// Items added to a list make the whole program grow by at least what the
// parser counts for them: items of a list make tables too (the ON targets),
// which lie outside the line's code.
struct Growth {
  const char* one;   // line 10 with one item
  const char* more;  // line 10 with more of the same items
  bool turbo = false;
  const char* after = kAfter;
};

void PrintTo(const Growth& g, std::ostream* os) { *os << g.more; }

class LeastMemoryOfMoreItems : public ::testing::TestWithParam<Growth> {};

TEST_P(LeastMemoryOfMoreItems, IsNoMoreThanTheProgramGrows) {
  const Growth& g = GetParam();
  const std::string one = programOf(g.one, g.after);
  const std::string more = programOf(g.more, g.after);
  for (const char* mode : {"-O0", "-O2", "--int"}) {
    SCOPED_TRACE(mode);
    const bool intMode = std::string(mode) == "--int";
    const std::uint32_t counted = Parsed(more, g.turbo, "", intMode).countedCode(intMode) -
                                  Parsed(one, g.turbo, "", intMode).countedCode(intMode);
    // Equal counts fail here, since a counted growth of 0 would make the comparison below prove
    // nothing.
    EXPECT_GT(counted, 0u);
    const char* name = g.turbo ? "prog.tbas" : "prog.abas";
    RuntimeHarness smaller(one, name, {mode});
    RuntimeHarness larger(more, name, {mode});
    ASSERT_TRUE(smaller.ok()) << smaller.problem();
    ASSERT_TRUE(larger.ok()) << larger.problem();
    // The heap's start moves up with everything placed before it, tables included, which the line
    // labels would miss. For X=1 against four of them the plain count grows from 2 to 8, so the
    // heap must start at least 6 bytes later.
    const int grown = larger.address("kvl_heap") - smaller.address("kvl_heap");
    EXPECT_GE(grown, static_cast<int>(counted));
  }
}

// Each row repeats one kind of item, so that a cost counted too high per item adds up and shows,
// where a single item could hide it behind the statement's fixed code.
INSTANTIATE_TEST_SUITE_P(
    Lists, LeastMemoryOfMoreItems,
    ::testing::Values(
        Growth{"READ X", "READ X,X,X,X"}, Growth{"READ A$", "READ A$,A$,A$,A$"},
        Growth{"INPUT X", "INPUT X,B,X,B"}, Growth{"PRINT ,", "PRINT ,,,,,"},
        Growth{"PRINT X;", "PRINT X;B;X;B;"}, Growth{"PRINT 1", "PRINT 1;1;1;1"},
        Growth{"ON X GOTO 20", "ON X GOTO 20,30,20,30"},
        Growth{"ON X GOSUB 30", "ON X GOSUB 30,30,30,30"},
        Growth{"ON X GOTO B", "ON X GOTO B,B,B,B"}, Growth{"DIM Q$(1)", "DIM Q$(1),R$(1),S$(1)"},
        Growth{"X=A(1)+B", "X=A(1)+B+B+B+B"}, Growth{"X=SIN(B)", "X=SIN(B)+SIN(B)+SIN(B)"},
        Growth{"X=1", "X=1:X=1:X=1:X=1"}, Growth{"PUT 1", "PUT 1,1,1,1", true},
        Growth{"IF X:ENDIF", "IF X:ENDIF:IF X:ENDIF:IF X:ENDIF", true},
        Growth{"REPEAT:UNTIL X", "REPEAT:UNTIL X:REPEAT:UNTIL X", true},
        Growth{"ON X EXEC P", "ON X EXEC P,P,P,P", true, "20 END\n30 PROC P\n40 ENDPROC\n"}));

}  // namespace
}  // namespace kvl::test
