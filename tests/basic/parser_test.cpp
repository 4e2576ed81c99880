// The parser's walk over lines: order and sorting, jump targets, --quirks
// and the lines kept with error 17, recovery, REM @FLOAT, the whole-program
// warnings, and the parse tree records the statements fill.

#include <gtest/gtest.h>

#include <algorithm>

#include "helpers/run_program.h"
#include "parse_test_support.h"

namespace kvl {
namespace {

using test::dump;
using test::ParseRun;
using test::ParseSettings;
using test::atari;
using test::turbo;

ParseSettings withQuirks(ParseSettings s) {
  s.quirks = true;
  return s;
}

std::vector<std::uint32_t> numbers(const Program& p) {
  std::vector<std::uint32_t> out;
  for (const auto& l : p.lines) out.push_back(l.number);
  return out;
}

// ---- Order of lines.

TEST(ParserLines, OutOfOrderLinesAreSortedAndTheLastOfANumberWins) {
  ParseRun run("10 X=1\n30 X=2\n20 X=3\n30 X=4");
  EXPECT_EQ(run.messages(),
            "prog.bas(3,1): warning KVL230: line 20 comes after line 30; ENTER puts it in its "
            "place, the last one of a number counts\n");
  ASSERT_EQ(numbers(run.program), (std::vector<std::uint32_t>{10, 20, 30}));
  const BasicLine& last = run.program.lines[2];
  EXPECT_EQ(last.pos.line, 4);
  EXPECT_EQ(dump(last.statements[0]->value), "4");
}

TEST(ParserLines, ALineThatComesAgainReplacesTheFirst) {
  ParseRun run("10 X=1\n10 X=2");
  EXPECT_EQ(run.messages(),
            "prog.bas(2,1): warning KVL230: line 10 comes again; ENTER puts it in its place, the "
            "last one of a number counts\n");
  ASSERT_EQ(run.program.lines.size(), 1u);
  EXPECT_EQ(dump(run.program.lines[0].statements[0]->value), "2");
}

TEST(ParserLines, LinePositionsAndEmptyLines) {
  ParseRun run("\n10\n   \n  20 X=1:\n30 ::");
  EXPECT_EQ(run.messages(), "");
  ASSERT_EQ(numbers(run.program), (std::vector<std::uint32_t>{20, 30}));
  EXPECT_EQ(run.program.lines[0].pos.line, 4);
  EXPECT_EQ(run.program.lines[0].pos.column, 3);
  EXPECT_EQ(run.program.lines[0].statements.size(), 1u);
  EXPECT_TRUE(run.program.lines[1].statements.empty());
}

// A line that holds only its number deletes the line of that number, as
// ENTER of it does; the last line of a number decides.
TEST(ParserLines, ALineOfOnlyItsNumberTakesThatNumberOut) {
  ParseSettings numberless = turbo();
  numberless.noLineNumbers = true;
  struct Case {
    const char* name;
    const char* program;
    std::vector<std::uint32_t> lines;
    const char* messages;
    ParseSettings settings = atari();
  };
  const Case cases[] = {
      {"after the line it deletes", "10 X=1\n30 X=2\n30", {10},
       "prog.bas(3,1): warning KVL230: line 30 comes again; ENTER puts it in its place, the last "
       "one of a number counts\n"},
      {"with blanks after the number", "10 X=1\n30 X=2\n30   ", {10}, nullptr},
      {"out of order", "10 X=1\n40 X=3\n30 X=2\n30", {10, 40}, nullptr},
      {"of a number no line has", "20\n10 X=1", {10},
       "prog.bas(2,1): warning KVL230: line 10 comes after line 20; ENTER puts it in its place, "
       "the last one of a number counts\n"},
      {"before a later line of its number", "30 X=1\n30\n30 RETURN", {30}, nullptr},
      {"a REM is a statement", "10 X=1\n30 X=2\n30 REM", {10, 30}, nullptr},
      {"an empty statement is one", "10 X=1\n30 X=2\n30 :", {10, 30}, nullptr},
      {"a jump to it", "10 GOTO 30\n30\n", {10},
       "prog.bas(1,4): error KVL012: line 30 does not exist\n"},
      {"a jump to it, with --quirks", "10 GOTO 30\n30\n", {10},
       "prog.bas(1,4): warning KVL230: line 30 does not exist; it will fail when the jump is "
       "taken\n",
       withQuirks(atari())},
      // The lines are numbered by where they stand; the empty one is none.
      {"an empty line without line numbers", "X=1\n\nY=2\n  \nZ=3", {1, 3, 5}, "", numberless},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParseRun run(c.program, c.settings);
    EXPECT_EQ(numbers(run.program), c.lines);
    if (c.messages != nullptr) {
      EXPECT_EQ(run.messages(), c.messages);
    }
  }
  ParseRun replaced("30 X=1\n30\n30 RETURN");
  ASSERT_EQ(replaced.program.lines.size(), 1u);
  ASSERT_EQ(replaced.program.lines[0].statements.size(), 1u);
  EXPECT_EQ(replaced.program.lines[0].statements[0]->kind, StmtKind::Return);
}

TEST(ParserLines, LinesWithoutANumber) {
  struct Case {
    ParseSettings settings;
    const char* program;
    const char* messages;
  };
  const Case cases[] = {
      {atari(), "PRINT 1\n10 X=1", "prog.bas(1,1): error KVL044: line does not start with a number\n"},
      {turbo(), "PRINT 1\n10 X=1",
       "prog.bas(1,1): error KVL044: line does not start with a number (--no-line-numbers is for "
       "a program written without them)\n"},
      {atari(), "REM HELLO\n10 X=1",
       "prog.bas(1,1): warning KVL230: a REM without a line number is a command to the editor, "
       "and does nothing\n"},
      {atari(), "REM @COMPILE --int\n10 X=1", ""},
      {atari(), "  rem  @compile --int\n10 X=1", ""},
      {atari(), "REM @FLOATING\n10 X=1", ""},
  };
  for (const Case& c : cases) {
    ParseRun run(c.program, c.settings);
    EXPECT_EQ(run.messages(), c.messages) << c.program;
    EXPECT_EQ(numbers(run.program), (std::vector<std::uint32_t>{10})) << c.program;
  }
}

// A line number is rounded as ENTER rounds it. A number no line can have
// enters none (error 44; --quirks leaves the line out with a warning):
// nothing of the line is read, and no line of the program is replaced. In
// Atari BASIC 65535.5 up to 65536 goes round to 0, and the line is line 0.
TEST(ParserLines, LineNumbersAsTheInterpreterEntersThem) {
  const std::string notEntered =
      "prog.bas(2,1): error KVL044: line number must be a whole number in 0..32767\n";
  auto leftOut = [](const std::string& number) {
    return "prog.bas(2,1): warning KVL230: line number must be a whole number in 0..32767; "
           "the interpreter enters no line " +
           number + ", and it is left out\n";
  };
  const std::string lineZero =
      "prog.bas(2,1): warning KVL230: line 0 comes after line 10; ENTER puts it in its place, "
      "the last one of a number counts\n";
  const struct {
    ParseSettings settings;
    const char* program;
    std::vector<std::uint32_t> lines;
    std::string messages;
  } cases[] = {
      {atari(), "10 X=1\n65535.5 X=2", {0, 10},
       "prog.bas(2,1): warning KVL230: line number 65535.5 is line 0: Atari BASIC rounds it to "
       "65536, which goes round to 0\n" +
           lineZero},
      {atari(), "10 X=1\n65535.99 X=2", {0, 10},
       "prog.bas(2,1): warning KVL230: line number 65535.99 is line 0: Atari BASIC rounds it "
       "to 65536, which goes round to 0\n" +
           lineZero},
      {turbo(), "10 X=1\n65535.5 X=2", {10}, notEntered},
      {atari(), "10 X=1\n65535.4 X=2", {10}, notEntered},
      {turbo(), "10 X=1\n32767.5 X=2", {10}, notEntered},
      {atari(), "10 X=1\n32768 X=2", {10}, notEntered},
      {atari(), "10 X=1\n65536 X=2", {10}, notEntered},
      {atari(), "10 X=1\n32767.4 X=2", {10, 32767}, ""},
      {atari(), "10 X=1\n0.4 X=2", {0, 10}, lineZero},
      {atari(), "10 X=1\n-1 X=2", {10}, notEntered},
      {turbo(), "10 X=1\n-0.4 X=2", {10}, notEntered},
      {atari(), "10 X=1\n-0 X=2", {0, 10}, lineZero},
      // Its statements are not the interpreter's: no message of theirs.
      {withQuirks(atari()), "10 X=1\n40000 FOR I", {10}, leftOut("40000")},
      {withQuirks(turbo()), "10 X=1\n32768 X=1E999", {10}, leftOut("32768")},
      {withQuirks(atari()), "10 X=1\n-5 X=2", {10}, leftOut("-5")},
      {turbo(), "10 X=1\n40000 X=", {10}, notEntered},
      // The lines after it are read as any others.
      {withQuirks(turbo()), "10 X=1\n1E10 X=2\n20 X=3", {10, 20}, leftOut("1E10")},
      {atari(), "10 X=1\n40000 X=2\n20 X=(", {10, 20},
       notEntered + "prog.bas(3,7): error KVL040: expected a value, found end of line\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    const ParseRun run(c.program, c.settings);
    EXPECT_EQ(numbers(run.program), c.lines);
    EXPECT_EQ(run.messages(), c.messages);
  }
  const ParseRun kept("0 X=1\n40000 X=2");
  ASSERT_EQ(kept.program.lines.size(), 1u);
  EXPECT_EQ(dump(kept.program.lines[0].statements[0]->value), "1");
}

// ---- Statement lists and recovery.

TEST(ParserLines, ATokenAfterAStatementEndsTheLine) {
  ParseRun run("10 X=1 Y:Z=2\n20 W=3");
  EXPECT_EQ(run.messages(),
            "prog.bas(1,8): error KVL017: expected ':' or end of line, found variable Y\n");
  ASSERT_EQ(run.program.lines.size(), 2u);
  ASSERT_EQ(run.program.lines[0].statements.size(), 1u);
  EXPECT_EQ(run.program.lines[0].statements[0]->kind, StmtKind::Let);
  EXPECT_EQ(run.program.lines[1].statements.size(), 1u);
}

TEST(ParserLines, ParsingGoesOnAtTheNextColon) {
  ParseRun run("10 X=:PRINT 1:THEN:Y=2");
  EXPECT_EQ(run.messages(),
            "prog.bas(1,6): error KVL040: expected a value, found ':'\n"
            "prog.bas(1,15): error KVL017: a statement cannot start with THEN\n");
  const auto& st = run.program.lines[0].statements;
  ASSERT_EQ(st.size(), 3u);
  EXPECT_EQ(st[0]->kind, StmtKind::Let);
  EXPECT_EQ(st[0]->value, nullptr);
  EXPECT_EQ(st[1]->kind, StmtKind::Print);
  EXPECT_EQ(st[2]->kind, StmtKind::Let);
}

TEST(ParserLines, TrailingRemIsAStatementOfItsOwn) {
  ParseRun plain("10 X=1 REM NOTE");
  EXPECT_EQ(plain.messages(), "");
  const auto& st = plain.program.lines[0].statements;
  ASSERT_EQ(st.size(), 2u);
  EXPECT_EQ(st[0]->kind, StmtKind::Let);
  EXPECT_EQ(st[1]->kind, StmtKind::Rem);
  EXPECT_EQ(st[1]->text, " NOTE");

  ParseSettings strict;
  strict.strict = true;
  ParseRun checked("10 X=1 REM NOTE", strict);
  EXPECT_EQ(checked.messages(),
            "prog.bas(1,8): warning KVL219: REM without a ':' in front of it\n");
}

TEST(ParserLines, LowerCaseInAtariBasic) {
  ParseRun atariRun("10 print 1:Print 2\n20 X=1");
  EXPECT_EQ(atariRun.messages(),
            "prog.bas(1,4): error KVL017: Atari BASIC takes no lower case in \"print\"\n");
  ParseRun turboRun("10 print 1:Print 2\n20 X=1", turbo());
  EXPECT_EQ(turboRun.messages(), "");
}

// Lines of an INCLUDE file have their own line numbers; a lower-case word of
// a line that is not reported (a line without a number) must not hide the
// one of another file's line of the same number.
TEST(ParserLines, LowerCaseIsRecordedForEachFileOfItsOwn) {
  std::vector<std::unique_ptr<SourceFile>> files;
  for (int n = 1; n <= 2; ++n) {
    auto f = std::make_unique<SourceFile>();
    f->number = static_cast<std::uint32_t>(n);
    f->path = f->name = n == 1 ? "prog.bas" : "inc.bas";
    files.push_back(std::move(f));
  }
  files[0]->lines = {"rem no number", "10 PRINT 1"};
  files[1]->lines = {"20 print 2", "30 Goto 10"};
  const std::vector<LineRef> order = {
      {files[0].get(), 1}, {files[1].get(), 1}, {files[0].get(), 2}, {files[1].get(), 2}};
  std::vector<std::string> printed;
  Diagnostics diagnostics(&files);
  diagnostics.sink = [&](const std::string& line) { printed.push_back(line); };
  Parser parser(files[0].get(), &diagnostics, Dialect::AtariBasic, 0, false, nullptr, &order);
  Program program = parser.parseProgram();
  EXPECT_EQ(printed,
            (std::vector<std::string>{
                "prog.bas(1,1): warning KVL230: a REM without a line number is a command to the "
                "editor, and does nothing",
                "inc.bas(1,4): error KVL017: Atari BASIC takes no lower case in \"print\"",
                "inc.bas(2,4): error KVL017: Atari BASIC takes no lower case in \"Goto\"",
                "prog.bas(2,1): warning KVL230: line 10 comes after line 20; ENTER puts it in its "
                "place, the last one of a number counts"}));
}

TEST(ParserLines, ErrorLimitEndsTheParseAndTheDeferral) {
  ParseSettings s = withQuirks(atari());
  s.maxErrors = 2;
  const std::string call = " A=USR(1,2,3,4,5,6,7,8,9,10)";
  ParseRun run("10" + call + "\n20" + call + "\n30" + call, s);
  EXPECT_TRUE(run.aborted);
  EXPECT_EQ(run.diagnostics->errors, 2);
  EXPECT_FALSE(run.diagnostics->deferring);
  EXPECT_TRUE(run.diagnostics->deferred.empty());
}

// ---- Programs that cannot fit in memory.

// Lines numbered from 1 with the same text after the number.
std::string numberedLines(int count, const std::string& text) {
  std::string program;
  for (int n = 1; n <= count; ++n) program += std::to_string(n) + " " + text + "\n";
  return program;
}

// `count` items after `head`, separated by `separator`.
std::string longLine(const std::string& head, const std::string& item, int count,
                     const std::string& separator = ",") {
  std::string line = head + item;
  for (int i = 1; i < count; ++i) line += separator + item;
  return line;
}

// DATA of 200 items of five digits: 6 bytes an item in memory and 4 in the
// table of DATA lines, 1204 bytes a line.
const std::string kDataLine = [] {
  std::string text = "DATA 12345";
  for (int i = 1; i < 200; ++i) text += ",12345";
  return text;
}();

TEST(ParserMemory, DataThatCannotFitStopsTheParseAtOnce) {
  // 39 lines take 46,956 bytes; the 40th passes the 47,360 a program has.
  ParseRun run(numberedLines(4000, kDataLine));
  EXPECT_TRUE(run.aborted);
  ASSERT_EQ(run.printed.size(), 1u) << run.messages();
  EXPECT_EQ(run.printed[0],
            "prog.bas(40,1): fatal error KVL227: the lines up to here take at least 48160 bytes "
            "of memory for their code and DATA: more than the 47360 bytes of memory a program can "
            "have ($0700-$BFFF)");
}

TEST(ParserMemory, DataBehindThenCountsAsAnyData) {
  // READ reads it, so it takes its memory: the 40th line passes as above.
  ParseRun run(numberedLines(4000, "IF 0 THEN " + kDataLine));
  EXPECT_TRUE(run.aborted);
  ASSERT_EQ(run.printed.size(), 1u) << run.messages();
  EXPECT_EQ(run.printed[0].substr(0, run.printed[0].find(':')), "prog.bas(40,1)");
}

TEST(ParserMemory, LinesThatCannotFitStopTheParseAtOnce) {
  // Nine printed items and the end of the line are ten operations, and the
  // line's place in the line map two bytes more: the 3947th line passes, at
  // its seventh item.
  ParseRun run(numberedLines(8000, "PRINT 1;2;3;4;5;6;7;8;9"));
  EXPECT_TRUE(run.aborted);
  ASSERT_EQ(run.printed.size(), 1u) << run.messages();
  EXPECT_EQ(run.printed[0].substr(0, run.printed[0].find(':')), "prog.bas(3947,24)");
}

TEST(ParserMemory, WhatTakesNoMemoryOrIsReplacedDoesNotCount) {
  struct Case {
    const char* name;
    std::string program;
  };
  const Case cases[] = {
      // A line that comes again replaces the first, in memory too.
      {"one line again and again", [] {
         std::string text;
         for (int i = 0; i < 2000; ++i) text += "10 " + kDataLine + "\n";
         return text;
       }()},
      // REM lines make no code.
      {"remarks", numberedLines(32767, "REM " + std::string(100, 'R'))},
      // A PRINT that ends in ';' and prints nothing makes no operation.
      {"empty prints", numberedLines(20000, "PRINT ;")},
      // 47,000 bytes of READ, then operands that make no code: those of
      // LIST, and the channel of LPRINT, which prints on the printer.
      {"operands of LIST", longLine("10 READ ", "A", 23500) + "\n20 LIST " +
                               longLine("A", "A", 900, "+") + "," + longLine("B", "B", 900, "+")},
      {"channel of LPRINT",
       longLine("10 READ ", "A", 23500) + "\n20 LPRINT #" + longLine("A", "A", 900, "+") + ";1"},
      // A ';' alone makes no code, and a million of them make none either.
      {"semicolons", longLine("10 PRINT ", ";", 1000000, "")},
  };
  for (const Case& c : cases) {
    ParseRun run(c.program);
    EXPECT_FALSE(run.aborted) << c.name;
    EXPECT_EQ(run.messages().find("KVL227"), std::string::npos) << c.name << run.messages();
  }
}

// A line of a million items is refused at the item that passes the memory a
// program has, at its own column, before the rest of the line is read; as
// many items as fit are taken.
TEST(ParserMemory, ALongLineIsRefusedAtTheItemThatCannotFit) {
  struct Case {
    const char* name;
    ParseSettings settings;
    std::string head;  // the line up to its first item
    std::string item;
    const char* separator;
    int before;   // what the line makes before its first item
    int perItem;  // what each item makes
    int after;    // what the statement makes once it has all its items
  };
  const Case cases[] = {
      // A variable named, and the operation that reads into it; INPUT
      // begins with an operation of its own.
      {"READ", atari(), "10 READ ", "A", ",", 0, 2, 0},
      {"INPUT", atari(), "10 INPUT ", "B", ",", 0, 2, 1},
      {"INPUT with a text", turbo(), "10 INPUT \"X\";", "B", ",", 0, 2, 1},
      // The tab of each ',', and the start of the tab stops; a ';' alone
      // makes nothing and is not kept.
      {"PRINT of commas", atari(), "10 PRINT ", ",", "", 0, 1, 1},
      {"PRINT of commas and semicolons", atari(), "10 PRINT ", ",", ";;", 0, 1, 1},
      // Three variables, two additions and the printing of the sum; the
      // line end after the last.
      {"PRINT of sums", atari(), "10 PRINT ", "A+A+A", ";", 0, 6, 1},
      // (An ON list stops at 255 targets, far below the memory: the
      // statement tests show a list of any length refused at its 256th.)
      // An assignment and the variable it stores into.
      {"statements", atari(), "10 ", "X=1", ":", 0, 2, 0},
      {"ENDIF", turbo(), "10 ", "ENDIF", ":", 0, 1, 0},
      {"PUT", turbo(), "10 PUT ", "1", ",", 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The line's two bytes in the line map, then its items: the first one
    // that passes the 47,360 bytes, and its column.
    const int room = 47360 - 2 - c.before;
    const int passing = room / c.perItem + 1;
    const int itemWidth = static_cast<int>(c.item.size() + std::string(c.separator).size());
    const int column = static_cast<int>(c.head.size()) + 1 + (passing - 1) * itemWidth;

    const ParseRun refused(longLine(c.head, c.item, 1000000, c.separator), c.settings);
    EXPECT_TRUE(refused.aborted);
    ASSERT_EQ(refused.printed.size(), 1u) << refused.printed.front();
    EXPECT_EQ(refused.printed[0].substr(0, refused.printed[0].find(": ")),
              "prog.bas(1," + std::to_string(column) + ")");
    EXPECT_NE(refused.printed[0].find("fatal error KVL227: the lines up to here take at least "),
              std::string::npos);

    const ParseRun taken(longLine(c.head, c.item, (room - c.after) / c.perItem, c.separator),
                         c.settings);
    EXPECT_FALSE(taken.aborted);
    EXPECT_EQ(taken.messages().find("KVL227"), std::string::npos) << taken.messages();
  }
}

TEST(ParserMemory, ALongLineCountsAsTheLineItReplaces) {
  // Two READ lines 10 of 20,000 items each: the second replaces the first,
  // so together they take no more than one of them.
  const std::string line = longLine("10 READ ", "A", 20000);
  const ParseRun run(line + "\n" + line);
  EXPECT_FALSE(run.aborted);
  EXPECT_EQ(run.messages().find("KVL227"), std::string::npos);
}

TEST(ParserMemory, ALineThatComesAgainReplacesTheFirstAtOnce) {
  // 100,000 lines 10: the tree holds one of them, the last, while the
  // warnings about the order still name every one.
  std::string program;
  for (int i = 0; i < 100000; ++i) program += "10 PRINT 1;2;3;4;5;6;7;8;\"LINE\"\n";
  program += "10 PRINT \"LAST\"\n";
  const long before = test::peakMemory();
  ParseRun run(program);
  const long grown = test::peakMemory() - before;
  ASSERT_EQ(run.program.lines.size(), 1u);
  EXPECT_EQ(dump(run.program.lines[0].statements[0]->printItems[0].expr.get()), "\"LAST\"");
  EXPECT_EQ(run.program.lines[0].pos.line, 100001);
  EXPECT_EQ(run.diagnostics->warnings, 100000);
  // The text and the warnings take some 45 MB; the trees of the 100,000
  // lines took 220 MB more. (The address sanitizer keeps freed memory back,
  // and wine counts a Windows process's memory in its own way.)
#if !defined(__SANITIZE_ADDRESS__) && !defined(_WIN32)
  EXPECT_LT(grown, 60L << 20);
#else
  (void)grown;
#endif
}

// ---- --quirks: lines kept with error 17.

TEST(ParserQuirks, ALineWithOnlySyntaxErrorsBecomesKind46) {
  ParseRun run("10 FOR I\n20 X=1", withQuirks(atari()));
  EXPECT_EQ(run.messages(),
            "prog.bas(1,9): warning KVL230: expected '=' in FOR; the interpreter keeps the line "
            "and stops with error 17 there\n");
  EXPECT_EQ(run.diagnostics->errors, 0);
  const BasicLine& line = run.program.lines[0];
  ASSERT_EQ(line.statements.size(), 1u);
  EXPECT_EQ(line.statements[0]->kind, StmtKind::ErrorLine);
  EXPECT_EQ(line.statements[0]->pos.line, 1);
  EXPECT_EQ(line.statements[0]->pos.column, 1);
}

// An error of the compiler's own options or limits has nothing to do with
// the interpreter: the line's messages are reported as they are.
TEST(ParserQuirks, AnotherErrorReportsEverythingAsUsual) {
  ParseSettings numberless = withQuirks(atari());
  numberless.noLineNumbers = true;
  ParseRun run("FOR I:GOTO 10", numberless);
  EXPECT_EQ(run.messages(),
            "prog.bas(1,6): error KVL017: expected '=' in FOR\n"
            "prog.bas(1,7): error KVL044: this program has no line numbers to go by "
            "(--no-line-numbers): GOTO is GO# with a label (# NAME)\n");
  EXPECT_EQ(run.program.lines[0].statements[0]->kind, StmtKind::For);
}

TEST(ParserQuirks, WarningsOfAKeptLineAreDropped) {
  ParseRun run("10 X=NOTE:FOR I", withQuirks(atari()));
  EXPECT_EQ(run.messages(),
            "prog.bas(1,16): warning KVL230: expected '=' in FOR; the interpreter keeps the line "
            "and stops with error 17 there\n");
}

TEST(ParserQuirks, LowerCaseInAtariBasicKeepsTheLine) {
  ParseRun run("10 print 1", withQuirks(atari()));
  EXPECT_EQ(run.messages(),
            "prog.bas(1,4): warning KVL230: Atari BASIC takes no lower case in \"print\"; the "
            "interpreter keeps the line and stops with error 17 there\n");
  EXPECT_EQ(run.program.lines[0].statements[0]->kind, StmtKind::ErrorLine);
}

struct LineErrorCase {
  ParseSettings settings;
  std::string line;
  const char* place;  // of the first error, "(line,column)"
  const char* text;   // of the first error
};

std::string lineWithNames(int count) {
  std::string line = "10 ";
  for (int i = 1; i <= count; ++i) {
    line += 'V';
    line += std::to_string(i);
    line += "=1:";
  }
  return line + "FOR I";
}

std::string lineNestedTooDeeply() {
  std::string line = "10 A=";
  line.append(101, '(');
  line += '1';
  line.append(101, ')');
  return line;
}

// With --quirks the line is kept as a line that stops with error 17, with
// warning 230 for its first error; without, each of its errors is one that
// --quirks takes. `text` is the first error's text.
void expectKeptAsTheInterpreterKeepsIt(const LineErrorCase& c) {
  SCOPED_TRACE(c.line);
  const std::string place = std::string("prog.bas") + c.place;
  const ParseRun kept(c.line, withQuirks(c.settings));
  EXPECT_EQ(kept.messages(), place + ": warning KVL230: " + c.text +
                                 "; the interpreter keeps the line and stops with error 17 "
                                 "there\n");
  ASSERT_EQ(kept.program.lines.size(), 1u);
  ASSERT_EQ(kept.program.lines[0].statements.size(), 1u);
  EXPECT_EQ(kept.program.lines[0].statements[0]->kind, StmtKind::ErrorLine);

  const ParseRun refused(c.line, c.settings);
  ASSERT_FALSE(refused.printed.empty());
  EXPECT_TRUE(refused.printed[0].starts_with(place + ": error KVL")) << refused.printed[0];
  EXPECT_TRUE(refused.printed[0].ends_with(c.text)) << refused.printed[0];
  EXPECT_GE(refused.diagnostics->errors, 1);
  EXPECT_EQ(refused.diagnostics->quirkErrors, refused.diagnostics->errors);
}

// With --quirks as without, the same errors, the line's statements stay,
// and --quirks does not take every error. `text` is the first message,
// severity and code included.
void expectAnErrorQuirksDoesNotTake(const LineErrorCase& c) {
  SCOPED_TRACE(c.line.substr(0, 40));
  const ParseRun plain(c.line, c.settings);
  const ParseRun quirks(c.line, withQuirks(c.settings));
  ASSERT_FALSE(quirks.printed.empty());
  EXPECT_EQ(quirks.printed[0], std::string("prog.bas") + c.place + ": " + c.text);
  EXPECT_EQ(quirks.messages(), plain.messages());
  ASSERT_FALSE(quirks.program.lines.empty());
  ASSERT_FALSE(quirks.program.lines[0].statements.empty());
  EXPECT_NE(quirks.program.lines[0].statements[0]->kind, StmtKind::ErrorLine);
  EXPECT_LT(plain.diagnostics->quirkErrors, plain.diagnostics->errors);
}

// Lines the interpreter refuses as they are entered (ENTERed in Turbo-BASIC
// XL 1.5 and Altirra BASIC 1.59, which list them as error lines or leave
// them out), of every error that makes it so: with --quirks each is kept as
// a line that stops with error 17; without, each of its errors is one that
// --quirks takes.
TEST(ParserQuirks, EveryErrorTheInterpreterRefusesALineForKeepsTheLine) {
  const LineErrorCase cases[] = {
      {turbo(), "10 IF RND(0)> THEN 30", "(1,15)", "expected a value, found THEN"},
      // Atari BASIC reads THEN there as a variable, and finds no THEN after it.
      {atari(), "10 IF 1> THEN 30", "(1,15)", "expected THEN"},
      {atari(), "10 A=SIN(1", "(1,11)", "expected ')'"},
      {turbo(), "10 A=\"X\"+1", "(1,9)", "a string cannot be used in an arithmetic expression"},
      {atari(), "10 IF \"A\"=1 THEN 30", "(1,10)", "cannot compare a string with a number"},
      {turbo(), "10 A$=1", "(1,7)", "expected a string"},
      {atari(), "10 IF 1 PRINT", "(1,9)", "expected THEN"},
      {turbo(), "10 A=SIN(1,2)", "(1,6)", "SIN takes 1 value(s), not 2"},
      {turbo(), "10 A=USR()", "(1,6)", "USR takes 9 value(s), not 0"},
      {atari(), "10 A=SIN", "(1,9)", "SIN needs a value in brackets"},
      {turbo(), "10 DIM S$(5):A$=S$(1,2,3)", "(1,17)",
       "a substring is written A$(from) or A$(from,to)"},
      {atari(), "10 PRINT A(1,2,3)", "(1,10)", "an array has at most two subscripts"},
      {turbo(), "10 DIM X", "(1,8)", "only strings and arrays can be DIMensioned"},
      {atari(), "10 DIM A$(5,5)", "(1,13)", "a string has only one size"},
      {turbo(), "10 INPUT", "(1,9)", "INPUT needs a variable to read into"},
      {atari(), "10 INPUT \"X\";A", "(1,10)", "INPUT needs a variable to read into"},
      {atari(), "10 PRINT 1E98", "(1,10)", "constant is too large for the floating point range"},
      {turbo(), "10 PRINT $10000", "(1,10)", "a hexadecimal constant goes up to $FFFF"},
      {atari(), "10 A=1:@X=5", "(1,8)", "unexpected character '@'"},
      {turbo(), "10 A=1 B", "(1,8)", "expected ':' or end of line, found variable B"},
  };
  for (const LineErrorCase& c : cases) expectKeptAsTheInterpreterKeepsIt(c);
}

// Errors of lines the interpreter takes and runs, and of what no line of the
// interpreter's holds: with --quirks too they are errors, beside a syntax
// error of the line as well when that line cannot be the interpreter's,
// and --quirks does not take them.
TEST(ParserQuirks, ErrorsOfLinesTheInterpreterTakesStayErrors) {
  const LineErrorCase cases[] = {
      {atari(), "10 A=USR(1,2,3,4,5,6,7,8,9,10)", "(1,6)",
       "error KVL017: USR takes 9 value(s), not 10"},
      {atari(), lineNestedTooDeeply(), "(1,106)",
       "error KVL014: nested too deeply: at most 100 levels of brackets, signs, NOT and IF ... "
       "THEN IF in a line"},
      {atari(), lineWithNames(129), "(1,792)", "error KVL004: more than 128 variables"},
  };
  for (const LineErrorCase& c : cases) expectAnErrorQuirksDoesNotTake(c);
}

// Lines Turbo-BASIC XL 1.5 takes as they are ENTERed (and runs), whose
// errors share their code with lines it refuses: each error says what the
// compiler does not compile, --quirks does not take it, and no line of them
// stops with error 17.
TEST(ParserQuirks, LinesTurboBasicTakesStayErrors) {
  const std::string oneVariable = "error KVL017: GET reads into one variable only";
  const std::string intoString = " reads into a numeric variable, not a string";
  const std::string textOfNumber =
      "error KVL042: TEXT draws a string, not a number (STR$ makes one of it)";
  const std::string exitValue = "error KVL017: EXIT takes no value";
  const struct {
    const char* line;
    const char* place;
    std::string text;
  } cases[] = {
      // GET of more variables, PUT with a channel of more values.
      {"10 GET #1,A,B", "(1,12)", oneVariable},
      {"10 GET A,B", "(1,9)", oneVariable},
      {"10 %GET #1,A,B", "(1,13)", "error KVL017: %GET reads into one variable only"},
      {"10 PUT #1,1,2", "(1,12)", "error KVL017: PUT with a #channel puts one value only"},
      {"10 %PUT #1;1,2", "(1,13)", "error KVL017: %PUT puts one value only"},
      // %PUT and %GET without a channel, GET into a string, TEXT of a number.
      {"10 %PUT 1", "(1,9)", "error KVL017: %PUT needs #channel"},
      {"10 %GET A", "(1,9)", "error KVL017: %GET needs #channel"},
      {"10 GET #1,A$", "(1,11)", "error KVL042: GET" + intoString},
      {"10 %GET #1,A$", "(1,12)", "error KVL042: %GET" + intoString},
      {"10 TEXT 1,2,3", "(1,13)", textOfNumber},
      {"10 TEXT 1,2,X+1", "(1,14)", textOfNumber},
      // EXIT with a number after it.
      {"10 EXIT X", "(1,9)", exitValue},
      {"10 EXIT 1+2:PRINT", "(1,10)", exitValue},
  };
  for (const auto& c : cases)
    expectAnErrorQuirksDoesNotTake({turbo(), c.line, c.place, c.text.c_str()});
}

// The neighbours of those lines that Turbo-BASIC XL refuses, and the same
// shapes in Atari BASIC, which refuses each (Altirra BASIC 1.59 does): with
// --quirks each is a line that stops with error 17.
TEST(ParserQuirks, TheirNeighboursTheInterpreterRefusesKeepTheLine) {
  const LineErrorCase cases[] = {
      {atari(), "10 INPUT A,", "(1,12)", "INPUT needs a variable after the ','"},
      {atari(), "10 READ A,:PRINT 1", "(1,11)", "READ needs a variable after the ','"},
      {atari(), "10 DIM A(3),", "(1,13)", "DIM needs a variable after the ','"},
      {atari(), "10 COM A$(3),", "(1,14)", "DIM needs a variable after the ','"},
      {atari(), "10 GET #1,A,B", "(1,12)", "GET reads into one variable only"},
      {atari(), "10 GET A,", "(1,9)", "GET reads into one variable only"},
      {atari(), "10 GET #1,A$", "(1,11)", "GET reads into a numeric variable, not a string"},
      {atari(), "10 PUT #1,1,2", "(1,12)", "PUT with a #channel puts one value only"},
      {atari(), "10 A=NOT", "(1,9)", "expected a value, found end of line"},
      {atari(), "10 A=SIN:B=1", "(1,9)", "SIN needs a value in brackets"},
      {atari(), "10 PRINT NOT;1", "(1,13)", "expected a value, found ';'"},
      // A blank or another token after NOT or a function's name.
      {turbo(), "10 A=NOT ", "(1,10)", "expected a value, found end of line"},
      {turbo(), "10 A=SIN :B=1", "(1,10)", "SIN needs a value in brackets"},
      {turbo(), "10 A=NOT*2", "(1,9)", "expected a value, found '*'"},
      {turbo(), "10 IF NOT THEN 10", "(1,11)", "expected a value, found THEN"},
      {turbo(), "10 PRINT SIN,1", "(1,13)", "SIN needs a value in brackets"},
      // A ',' with no variable after it that does not end the list.
      {turbo(), "10 INPUT A,5", "(1,12)", "INPUT needs a variable to read into"},
      {turbo(), "10 READ A,,B", "(1,11)", "READ needs a variable to read into"},
      {turbo(), "10 DIM A(3),,B(2)", "(1,13)", "DIM needs a variable"},
      {turbo(), "10 GET #1,A,5", "(1,12)", "expected ':' or end of line, found ','"},
      {turbo(), "10 PUT #1,1,", "(1,12)", "expected ':' or end of line, found ','"},
      // %PUT of nothing or of a string; EXIT and TEXT with what they do not
      // take.
      {turbo(), "10 %PUT", "(1,8)", "expected #channel"},
      {turbo(), "10 %PUT #1,\"A\"", "(1,12)", "expected a number"},
      {turbo(), "10 EXIT \"A\"", "(1,9)", "expected a number"},
      {turbo(), "10 EXIT X Y", "(1,11)", "expected ':' or end of line, found variable Y"},
      {turbo(), "10 TEXT 1,2,\"A\",3", "(1,16)", "expected ':' or end of line, found ','"},
  };
  for (const LineErrorCase& c : cases) expectKeptAsTheInterpreterKeepsIt(c);
}

// A line with a part the interpreter refuses as it is entered is the
// interpreter's error line, even where another part of it is one the
// compiler does not compile, before the refused part or after it, in its
// statement or in another; a function's name that Turbo-BASIC XL reads as
// a variable there is one. Without --quirks each is an error --quirks
// takes; with it the line stops with error 17, announced by warning 230
// with the refused part's text.
TEST(ParserQuirks, ARefusedPartKeepsTheLineWhateverElseItHolds) {
  const std::string afterStick = "error KVL017: expected ':' or end of line, found PRINT";
  const std::string afterPrint = "error KVL040: expected a value, found PRINT";
  const struct {
    ParseSettings settings;
    const char* line;
    const char* firstPlace;  // the first error without --quirks
    std::string firstText;
    const char* keptPlace;  // warning 230 with --quirks
    const char* keptText;
  } cases[] = {
      // The refused part in the same statement, after the part not compiled:
      // it is read on as the interpreter reads it.
      {turbo(), "20 X=STICK=11?", "(1,14)", afterStick, "(1,14)",
       "expected ':' or end of line, found PRINT"},
      {turbo(), "20 X=NOT=1?", "(1,11)", afterStick, "(1,11)",
       "expected ':' or end of line, found PRINT"},
      {turbo(), "20 %PUT \"x\"", "(1,9)", "error KVL017: %PUT needs #channel", "(1,9)",
       "expected a number"},
      {turbo(), "20 print INKEY$:%put \"x\"", "(1,22)", "error KVL017: %PUT needs #channel",
       "(1,22)", "expected a number"},
      {turbo(), "20 %PUT 1,\"x\"", "(1,9)", "error KVL017: %PUT needs #channel", "(1,11)",
       "expected a number"},
      {turbo(), "20 %GET A,B$,5", "(1,9)", "error KVL017: %GET needs #channel", "(1,14)",
       "expected a variable to put the answer in"},
      {turbo(), "20 GET #1,A,B,5", "(1,12)", "error KVL017: GET reads into one variable only",
       "(1,15)", "expected a variable to put the answer in"},
      {turbo(), "20 PUT #1,1,2,\"x\"", "(1,12)",
       "error KVL017: PUT with a #channel puts one value only", "(1,15)", "expected a number"},
      {atari(), "20 X=NOT NOT 1?", "(1,10)", "error KVL017: NOT cannot follow NOT", "(1,15)",
       "expected ':' or end of line, found PRINT"},
      {atari(), "20 GOTO 1.5?", "(1,9)",
       "error KVL044: a line number must be a whole number in 0..32767", "(1,12)",
       "expected ':' or end of line, found PRINT"},
      // In another statement.
      {turbo(), "20 PRINT 1?:X=STICK", "(1,11)", "error KVL040: expected a value, found PRINT",
       "(1,11)", "expected a value, found PRINT"},
      {turbo(), "20 ?1?:X=STICK", "(1,6)", "error KVL040: expected a value, found PRINT", "(1,6)",
       "expected a value, found PRINT"},
      {turbo(), "20 X=STICK:PRINT 1?", "(1,19)", afterPrint, "(1,19)",
       "expected a value, found PRINT"},
      {turbo(), "20 X$=CHR$:PRINT 1?", "(1,19)", afterPrint, "(1,19)",
       "expected a value, found PRINT"},
      {turbo(), "10 A=SIN:FOR I", "(1,15)", "error KVL017: expected '=' in FOR", "(1,15)",
       "expected '=' in FOR"},
      {atari(), "10 FOR I:GOTO 1.5", "(1,9)", "error KVL017: expected '=' in FOR", "(1,9)",
       "expected '=' in FOR"},
      {atari(), "10 A=USR(1,2,3,4,5,6,7,8,9,10):A=", "(1,6)",
       "error KVL017: USR takes 9 value(s), not 10", "(1,34)", "expected a value, found end of line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const ParseRun plain(c.line, c.settings);
    ASSERT_GE(plain.printed.size(), 1u);
    EXPECT_EQ(plain.printed[0], std::string("prog.bas") + c.firstPlace + ": " + c.firstText);
    EXPECT_EQ(plain.diagnostics->quirkErrors, plain.diagnostics->errors);

    const ParseRun kept(c.line, withQuirks(c.settings));
    EXPECT_EQ(kept.messages(), std::string("prog.bas") + c.keptPlace + ": warning KVL230: " +
                                   c.keptText +
                                   "; the interpreter keeps the line and stops with error 17 "
                                   "there\n");
    ASSERT_EQ(kept.program.lines.size(), 1u);
    ASSERT_EQ(kept.program.lines[0].statements.size(), 1u);
    EXPECT_EQ(kept.program.lines[0].statements[0]->kind, StmtKind::ErrorLine);
  }
}

// Each report says what the interpreter does with its line, by dialect
// where the dialects differ; the line's verdict is made of that alone.
TEST(ParserQuirks, EachErrorSaysWhatTheInterpreterDoesWithItsLine) {
  using enum LineFate;
  ParseSettings numberless = atari();
  numberless.noLineNumbers = true;
  const struct {
    ParseSettings settings;
    std::string line;
    int code;  // of the line's first error
    LineFate fate;
  } cases[] = {
      // Refused as the line is entered.
      {atari(), "10 A=SIN(1", 41, Refused},
      {turbo(), "10 A=\"X\"+1", 42, Refused},
      {turbo(), "10 A$=1", 42, Refused},
      {atari(), "10 IF 1 PRINT", 43, Refused},
      {turbo(), "10 A=SIN(1,2)", 17, Refused},
      {turbo(), "10 A=USR()", 17, Refused},
      {atari(), "10 A=SIN", 17, Refused},
      {turbo(), "10 A=SIN :B=1", 17, Refused},
      {atari(), "10 PRINT A(1,2,3)", 9, Refused},
      {turbo(), "10 DIM S$(5):A$=S$(1,2,3)", 5, Refused},
      {turbo(), "10 DIM X", 9, Refused},
      {turbo(), "10 INPUT", 8, Refused},
      {atari(), "10 PRINT 1E98", 11, Refused},
      {turbo(), "10 PRINT $10000", 7, Refused},
      {atari(), "10 A=1:@X=5", 49, Refused},
      {atari(), "10 XY.", 17, Refused},
      {atari(), "10 print 1", 17, Refused},
      {turbo(), "10 A=1 B", 17, Refused},
      {turbo(), "10 THEN", 17, Refused},
      {turbo(), "10 FOR I", 17, Refused},
      {turbo(), "10 NEXT", 17, Refused},
      {turbo(), "10 PRINT 1:#L", 17, Refused},
      {turbo(), "10 PRINT 1:PROC A", 17, Refused},
      {turbo(), "10 EXEC 5", 17, Refused},
      {turbo(), "10 ON X PRINT", 17, Refused},
      {turbo(), "10 OPEN 1,4,0,\"K:\"", 17, Refused},
      {turbo(), "10 SOUND 0,100", 17, Refused},
      {turbo(), "10 A=NOT*2", 40, Refused},
      // Turbo-BASIC XL takes these and runs them; Atari BASIC refuses them.
      {atari(), "10 INPUT A,", 8, Refused},
      {atari(), "10 DIM A(3),", 17, Refused},
      {turbo(), "10 GET #1,A,B", 17, NotCompiled},
      {atari(), "10 GET #1,A,B", 17, Refused},
      {turbo(), "10 GET #1,A$", 42, NotCompiled},
      {atari(), "10 GET #1,A$", 42, Refused},
      {turbo(), "10 PUT #1,1,2", 17, NotCompiled},
      {turbo(), "10 %PUT 1", 17, NotCompiled},
      {atari(), "10 %PUT 1", 17, Refused},
      {turbo(), "10 %GET A", 17, NotCompiled},
      {turbo(), "10 TEXT 1,2,3", 42, NotCompiled},
      {turbo(), "10 EXIT X", 17, NotCompiled},
      // Both take these and run them.
      {atari(), "10 A=USR(1,2,3,4,5,6,7,8,9,10)", 17, NotCompiled},
      {atari(), "10 A=NOT NOT 1", 17, NotCompiled},
      {atari(), "10 A=-NOT 1", 17, NotCompiled},
      // --quirks compiles what the interpreter does with these.
      {turbo(), "10 A=1+NOT B", 17, RunsAsQuirk},
      {turbo(), "10 DIM A(3),", 9, RunsAsQuirk},
      {atari(), "10 DIM A(1):DIM A(2)", 9, RunsAsQuirk},
      {atari(), "10 RESTORE 1.5", 44, RunsAsQuirk},
      {turbo(), "10 GOTO 1.5", 44, RunsAsQuirk},
      {atari(), "10 ON X GOTO 1.5", 44, RunsAsQuirk},
      {atari(), "10 GOTO 50", 12, RunsAsQuirk},
      // It enters no line by the number, and runs the rest.
      {atari(), "40000 PRINT", 44, RunsAsQuirk},
      // The compiler's own options and limits.
      {atari(), lineWithNames(129), 4, Unrelated},
      {atari(), lineNestedTooDeeply(), 14, Unrelated},
      {numberless, "GOTO 10", 44, Unrelated},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 40));
    const ParseRun run(c.line, c.settings);
    const auto& all = run.diagnostics->all;
    const auto first = std::find_if(all.begin(), all.end(),
                                    [](const Diagnostic& d) { return d.severity == Error; });
    ASSERT_NE(first, all.end()) << run.messages();
    EXPECT_EQ(first->code, c.code) << run.messages();
    EXPECT_EQ(static_cast<int>(first->fate), static_cast<int>(c.fate)) << run.messages();
  }
}

// The lexer reads ahead of the parser; messages of tokens read ahead belong
// to the line that holds the token, not to the line being parsed.
TEST(ParserQuirks, MessagesOfTokensReadAheadLandInTheirOwnLine) {
  struct Case {
    const char* program;
    const char* messages;
    std::vector<StmtKind> firstKinds;  // the first statement of every line
  };
  const Case cases[] = {
      // The first token of the first line is read when the lexer is made.
      {"10 XY.\n20 X=1",
       "prog.bas(1,4): warning KVL230: no statement starts with \"XY\"; the interpreter keeps "
       "the line and stops with error 17 there\n",
       {StmtKind::ErrorLine, StmtKind::Let}},
      // The first token of a later line is read while its number is current.
      {"10 X=1\n20 XY.:PRINT",
       "prog.bas(2,4): warning KVL230: no statement starts with \"XY\"; the interpreter keeps "
       "the line and stops with error 17 there\n",
       {StmtKind::Let, StmtKind::ErrorLine}},
      // The next line's number is read while this line's end is current;
      // no line is entered by that number.
      {"10 FOR I\n40000 X=1",
       "prog.bas(1,9): warning KVL230: expected '=' in FOR; the interpreter keeps the line and "
       "stops with error 17 there\n"
       "prog.bas(2,1): warning KVL230: line number must be a whole number in 0..32767; the "
       "interpreter enters no line 40000, and it is left out\n",
       {StmtKind::ErrorLine}},
      {"10 FOR I\n20 [",
       "prog.bas(1,9): warning KVL230: expected '=' in FOR; the interpreter keeps the line and "
       "stops with error 17 there\n"
       "prog.bas(2,4): warning KVL230: unexpected character '['; the interpreter keeps the line "
       "and stops with error 17 there\n",
       {StmtKind::ErrorLine, StmtKind::ErrorLine}},
  };
  for (const Case& c : cases) {
    ParseRun run(c.program, withQuirks(atari()));
    EXPECT_EQ(run.messages(), c.messages) << c.program;
    std::vector<StmtKind> kinds;
    for (const auto& line : run.program.lines) {
      kinds.push_back(line.statements.empty() ? StmtKind::Rem : line.statements[0]->kind);
    }
    std::sort(kinds.begin(), kinds.end());
    std::vector<StmtKind> expected = c.firstKinds;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kinds, expected) << c.program;
  }
}

// ---- Jump targets.

TEST(ParserJumps, TargetsThatDoNotExist) {
  struct Case {
    bool quirks;
    const char* program;
    const char* messages;
  };
  const Case cases[] = {
      {false, "10 GOTO 50", "prog.bas(1,4): error KVL012: line 50 does not exist\n"},
      {true, "10 GOTO 50",
       "prog.bas(1,4): warning KVL230: line 50 does not exist; it will fail when the jump is "
       "taken\n"},
      {false, "10 GOSUB 50", "prog.bas(1,4): error KVL012: line 50 does not exist\n"},
      {false, "10 IF X THEN 50", "prog.bas(1,14): error KVL012: line 50 does not exist\n"},
      {true, "10 IF X THEN 50",
       "prog.bas(1,14): warning KVL230: line 50 does not exist; it will fail when the jump is "
       "taken\n"},
      {false, "10 IF X THEN IF Y THEN GOTO 60",
       "prog.bas(1,24): error KVL012: line 60 does not exist\n"},
      {true, "10 ON X GOTO 20,50\n20 END",
       "prog.bas(1,4): warning KVL230: line 50 does not exist\n"},
      {false, "10 ON X GOSUB 20,50,60\n20 END",
       "prog.bas(1,4): error KVL012: line 50 does not exist\n"
       "prog.bas(1,4): error KVL012: line 60 does not exist\n"},
      {false, "10 GOTO 10:GOTO X:GO TO 20\n20 GOSUB 10", ""},
      {false, "10 ON X GOTO 10,Y", ""},
      {false, "10 GOTO 1.5", "prog.bas(1,9): error KVL044: a line number must be a whole number "
                              "in 0..32767\n"},
      {false, "10 GOTO 32768", "prog.bas(1,9): error KVL044: a line number must be a whole number "
                                "in 0..32767\n"},
      {false, "10 GOTO \"A\"", "prog.bas(1,9): error KVL042: expected a number\n"},
  };
  for (const Case& c : cases) {
    ParseSettings s;
    s.quirks = c.quirks;
    ParseRun run(c.program, s);
    EXPECT_EQ(run.messages(), c.messages) << c.program;
  }
}

TEST(ParserJumps, OnKeepsLinesOrTargets) {
  ParseRun lines("10 ON X GOTO 10,20\n20 END");
  const Stmt& on = *lines.program.lines[0].statements[0];
  EXPECT_EQ(on.kind, StmtKind::On);
  EXPECT_EQ(on.onLines, (std::vector<std::uint32_t>{10, 20}));
  EXPECT_TRUE(on.onTargets.empty());
  EXPECT_FALSE(on.onGosub);

  ParseRun targets("10 ON X GOSUB 10,Y+1");
  const Stmt& computed = *targets.program.lines[0].statements[0];
  EXPECT_TRUE(computed.onGosub);
  EXPECT_TRUE(computed.onLines.empty());
  ASSERT_EQ(computed.onTargets.size(), 2u);
  EXPECT_EQ(dump(computed.onTargets[1]), "(Y + 1)");
}

TEST(ParserJumps, GotoFields) {
  ParseRun run("10 GOTO 10:GOTO X*10");
  const auto& st = run.program.lines[0].statements;
  EXPECT_EQ(st[0]->kind, StmtKind::Goto);
  EXPECT_TRUE(st[0]->lineIsConstant);
  EXPECT_EQ(st[0]->line, 10u);
  EXPECT_FALSE(st[1]->lineIsConstant);
  EXPECT_EQ(dump(st[1]->jumpTarget), "(X * 10)");
}

// ---- IF.

TEST(ParserIf, ThenWithANumberIsAJumpInTheBody) {
  ParseRun run("10 IF X THEN 100\n100 END");
  EXPECT_EQ(run.messages(), "");
  const Stmt& s = *run.program.lines[0].statements[0];
  EXPECT_EQ(s.kind, StmtKind::If);
  EXPECT_EQ(dump(s.condition), "X");
  ASSERT_EQ(s.body.size(), 1u);
  EXPECT_EQ(s.body[0]->kind, StmtKind::Goto);
  EXPECT_EQ(s.body[0]->line, 100u);
  EXPECT_EQ(s.body[0]->pos.column, 14);
}

TEST(ParserIf, TheRestOfTheLineIsTheBody) {
  ParseRun run("10 IF X THEN Y=1:IF Z THEN PRINT:DATA 1,2\n20 DATA 3\n30 READ A");
  EXPECT_EQ(run.messages(), "");
  const Stmt& s = *run.program.lines[0].statements[0];
  ASSERT_EQ(run.program.lines[0].statements.size(), 1u);
  ASSERT_EQ(s.body.size(), 2u);
  EXPECT_EQ(s.body[1]->kind, StmtKind::If);
  ASSERT_EQ(s.body[1]->body.size(), 2u);
  EXPECT_EQ(s.body[1]->body[1]->kind, StmtKind::Data);
  // READ goes through the DATA of the body too, whatever the IF decides.
  EXPECT_EQ(run.program.dataItems, (std::vector<std::string>{"1", "2", "3"}));
}

TEST(ParserIf, MissingThen) {
  ParseRun atariRun("10 IF X:PRINT");
  EXPECT_EQ(atariRun.messages(), "prog.bas(1,8): error KVL043: expected THEN\n");
  EXPECT_EQ(atariRun.program.lines[0].statements[0]->kind, StmtKind::If);

  ParseRun turboRun("10 IF X:PRINT", turbo());
  EXPECT_EQ(turboRun.messages(), "");
  EXPECT_EQ(turboRun.program.lines[0].statements[0]->kind, StmtKind::BlockIf);
  EXPECT_EQ(turboRun.program.lines[0].statements.size(), 2u);

  ParseRun junk("10 IF X Y", turbo());
  EXPECT_EQ(junk.messages(), "prog.bas(1,9): error KVL043: expected THEN\n");
}

TEST(ParserIf, BodyErrorsSkipTheLine) {
  ParseRun run("10 IF X THEN Y=1 Z:W=2");
  EXPECT_EQ(run.messages(),
            "prog.bas(1,18): error KVL017: expected ':' or end of line, found variable Z\n");
  EXPECT_EQ(run.program.lines[0].statements[0]->body.size(), 1u);
}

// ---- REM @FLOAT.

TEST(ParserFloatDirectives, NamesAndWhetherTheyStandAtTheStart) {
  ParseRun first("10 REM @FLOAT X, Y$ ,\n20 REM @float\tZ\n30 PRINT\n40 REM @FLOAT W");
  EXPECT_EQ(first.messages(), "");
  const auto& d = first.program.floatDirectives;
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0].name, "X");
  EXPECT_EQ(d[1].name, "Y$");
  EXPECT_EQ(d[2].name, "Z");
  EXPECT_EQ(d[3].name, "W");
  EXPECT_TRUE(d[0].atStart);
  EXPECT_TRUE(d[2].atStart);
  EXPECT_FALSE(d[3].atStart);
  EXPECT_EQ(d[0].pos.column, 4);
  EXPECT_EQ(d[3].pos.line, 4);

  ParseRun later("5 PRINT\n10 REM @FLOAT X, Y$");
  ASSERT_EQ(later.program.floatDirectives.size(), 2u);
  EXPECT_FALSE(later.program.floatDirectives[0].atStart);

  // A directive in a line that also holds a statement still stands at the start.
  ParseRun sameLine("10 X=1:REM @FLOAT A\n20 REM @FLOAT B");
  ASSERT_EQ(sameLine.program.floatDirectives.size(), 2u);
  EXPECT_TRUE(sameLine.program.floatDirectives[0].atStart);
  EXPECT_FALSE(sameLine.program.floatDirectives[1].atStart);

  ParseRun noNumber("REM @FLOAT Q\n10 X=1");
  EXPECT_EQ(noNumber.messages(), "");
  ASSERT_EQ(noNumber.program.floatDirectives.size(), 1u);
  EXPECT_EQ(noNumber.program.floatDirectives[0].name, "Q");

  ParseRun none("10 REM @FLOATX Y\n20 REM FLOAT Y");
  EXPECT_TRUE(none.program.floatDirectives.empty());
}

// ---- Whole-program warnings.

TEST(ParserWarnings, BlanksAfterNumbersInData) {
  ParseRun run("10 DATA 1E5 ,1.5 , .5 ,-3 ,1E ,5,\"5 \",+7  ,A \n20 READ A");
  const std::string tail =
      " has a blank after the number; READ of it as a number is error 8, in the interpreter "
      "too\n";
  EXPECT_EQ(run.messages(), "prog.bas(1,4): warning KVL235: DATA item \"1E5 \"" + tail +
                                "prog.bas(1,4): warning KVL235: DATA item \"1.5 \"" + tail +
                                "prog.bas(1,4): warning KVL235: DATA item \" .5 \"" + tail +
                                "prog.bas(1,4): warning KVL235: DATA item \"-3 \"" + tail +
                                "prog.bas(1,4): warning KVL235: DATA item \"+7  \"" + tail);

  ParseRun strings("10 DATA 1E5 ,1.5 \n20 READ A$");
  EXPECT_EQ(strings.messages(), "");
  ParseRun noRead("10 DATA 1E5 ");
  EXPECT_EQ(noRead.messages(), "");
  ParseRun inBody("10 IF X THEN DATA 7 \n20 IF Y THEN READ A");
  EXPECT_EQ(inBody.messages(),
            "prog.bas(1,14): warning KVL235: DATA item \"7 \"" + tail);
}

TEST(ParserWarnings, NamesReadAsStatementWords) {
  ParseRun run("10 LET PRINTX=1\n20 PRINTX\n30 PRINTY");
  EXPECT_EQ(run.messages(),
            "prog.bas(2,4): warning KVL236: PRINTX is read as PRINT X here, as the interpreter "
            "reads it: a statement begins with the statement word its text begins with, and "
            "PRINTX elsewhere in the program is another variable\n");
}

// ---- Records of the parse tree.

TEST(ParserTree, PrintItems) {
  ParseRun run("10 PRINT \"A\";\n20 PRINT ,\n30 PRINT A B;C,\n40 ? #6;X\n50 LPRINT #6");
  const auto item = [&](std::size_t line, std::size_t i) -> const PrintItem& {
    return run.program.lines[line].statements[0]->printItems[i];
  };
  EXPECT_EQ(run.messages(), "");
  ASSERT_EQ(run.program.lines[0].statements[0]->printItems.size(), 1u);
  EXPECT_EQ(dump(item(0, 0).expr), "\"A\"");
  EXPECT_EQ(item(0, 0).separator, 1);
  ASSERT_EQ(run.program.lines[1].statements[0]->printItems.size(), 1u);
  EXPECT_EQ(item(1, 0).expr, nullptr);
  EXPECT_EQ(item(1, 0).separator, 2);
  ASSERT_EQ(run.program.lines[2].statements[0]->printItems.size(), 3u);
  EXPECT_EQ(item(2, 0).separator, 0);
  EXPECT_EQ(item(2, 1).separator, 1);
  EXPECT_EQ(item(2, 2).separator, 2);
  const Stmt& q = *run.program.lines[3].statements[0];
  EXPECT_EQ(q.code, KeywordCode::Print);
  EXPECT_EQ(dump(q.channel), "6");
  ASSERT_EQ(q.printItems.size(), 1u);
  const Stmt& l = *run.program.lines[4].statements[0];
  EXPECT_EQ(l.code, KeywordCode::Lprint);
  EXPECT_TRUE(l.printItems.empty());
}

TEST(ParserTree, LetAndItsMessages) {
  struct Case {
    const char* program;
    const char* messages;
  };
  const Case cases[] = {
      {"10 LET X=1", ""},
      {"10 A$=\"HI\":A$(2)=\"O\":B(1,2)=3", ""},
      {"10 A$=1", "prog.bas(1,7): error KVL042: expected a string\n"},
      {"10 X=\"A\"", "prog.bas(1,6): error KVL042: expected a number\n"},
      {"10 LET 5", "prog.bas(1,8): error KVL017: LET needs a variable\n"},
      {"10 X 5", "prog.bas(1,6): error KVL017: expected '=' after number 5\n"},
  };
  for (const Case& c : cases) {
    ParseRun run(c.program);
    EXPECT_EQ(run.messages(), c.messages) << c.program;
  }
  ParseRun let("10 LET X=1:Y=2");
  const Stmt& a = *let.program.lines[0].statements[0];
  EXPECT_EQ(a.kind, StmtKind::Let);
  EXPECT_EQ(a.pos.column, 8);  // where the variable stands
  EXPECT_EQ(dump(a.target), "X");
  EXPECT_EQ(let.program.lines[0].statements[1]->pos.column, 12);
}

TEST(ParserTree, ForAndNext) {
  ParseRun run("10 FOR I=1 TO 10 STEP 2:NEXT I\n20 FOR J=1TO5:NEXT J");
  EXPECT_EQ(run.messages(), "");
  const Stmt& f = *run.program.lines[0].statements[0];
  EXPECT_EQ(f.kind, StmtKind::For);
  EXPECT_EQ(f.loopVariable, 0);
  EXPECT_EQ(dump(f.forStart), "1");
  EXPECT_EQ(dump(f.forLimit), "10");
  EXPECT_EQ(dump(f.forStep), "2");
  const Stmt& n = *run.program.lines[0].statements[1];
  EXPECT_EQ(n.kind, StmtKind::Next);
  EXPECT_EQ(n.loopVariable, 0);
  EXPECT_EQ(run.program.lines[1].statements[0]->forStep, nullptr);
  ASSERT_EQ(run.program.variables.size(), 2u);
  EXPECT_TRUE(run.program.variables[0].assigned);
  EXPECT_TRUE(run.program.variables[0].read);

  ParseRun bad("10 FOR A$=1 TO 2\n20 NEXT 5\n30 FOR I=1 STEP 2");
  EXPECT_EQ(bad.messages(),
            "prog.bas(1,8): error KVL017: FOR needs a numeric variable\n"
            "prog.bas(2,9): error KVL017: NEXT needs the loop variable\n"
            "prog.bas(3,12): error KVL017: expected TO in FOR\n");
}

TEST(ParserTree, DataItemsOfTheSortedLines) {
  ParseRun run("20 DATA C,\"D,E\"\n10 DATA A, B\n30 DATA\n40 DATA 1,2,");
  const std::vector<std::string> expected = {"A", " B", "C", "\"D", "E\"", "", "1", "2", ""};
  EXPECT_EQ(run.program.dataItems, expected);
}

// READ takes the items of every DATA in the order the lines hold them: a
// DATA after THEN (at any depth of IF) where it stands in its line.
TEST(ParserTree, DataItemsBehindThenInLineOrder) {
  struct Case {
    const char* program;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"20 IF Q>8 THEN Q=0:DATA 219,255\n30 DATA 7", {"219", "255", "7"}},
      {"10 DATA 1\n20 IF 0 THEN DATA 2\n30 X=1:IF 1 THEN Y=2:IF Z THEN DATA 3\n40 DATA 4",
       {"1", "2", "3", "4"}},
      {"10 IF 0 THEN IF 0 THEN IF 0 THEN DATA X,Y\n5 DATA W", {"W", "X", "Y"}},
  };
  for (const Case& c : cases) {
    for (const ParseSettings& settings : {atari(), turbo()}) {
      ParseRun run(c.program, settings);
      EXPECT_EQ(run.messages().find("error"), std::string::npos) << c.program << run.messages();
      EXPECT_EQ(run.program.dataItems, c.items) << c.program;
    }
  }
}

TEST(ParserTree, LabelsAndNames) {
  ParseRun run("10 #LOOP:X=1\n20 X=1:#LATE\n30 ON X EXEC A,B\n40 ON X GO# L1,L2", turbo());
  EXPECT_EQ(run.messages(),
            "prog.bas(2,8): error KVL017: a label has to be the first statement of its line\n");
  const Stmt& label = *run.program.lines[0].statements[0];
  EXPECT_EQ(label.kind, StmtKind::Label);
  EXPECT_EQ(label.name, "LOOP");
  const Stmt& exec = *run.program.lines[2].statements[0];
  EXPECT_TRUE(exec.onExec);
  EXPECT_EQ(exec.names, (std::vector<std::string>{"A", "B"}));
  const Stmt& go = *run.program.lines[3].statements[0];
  EXPECT_TRUE(go.onGoLabel);
  EXPECT_EQ(go.names, (std::vector<std::string>{"L1", "L2"}));
}

TEST(ParserTree, RemAndDashes) {
  ParseRun run("10 REMARK\n20 --------\n30 REM", turbo());
  EXPECT_EQ(run.messages(), "");
  EXPECT_EQ(run.program.lines[0].statements[0]->kind, StmtKind::Rem);
  EXPECT_EQ(run.program.lines[0].statements[0]->text, "ARK");
  EXPECT_EQ(run.program.lines[1].statements[0]->kind, StmtKind::Rem);
  EXPECT_EQ(run.program.lines[1].statements[0]->text, "");
}

TEST(ParserTree, ProgramFlagsOfTheWordFamilies) {
  ParseSettings s;
  s.extensions = 3;
  ParseRun run("10 X=XPEEK(1,2)", s);
  EXPECT_TRUE(run.program.usesXmemWords);
  EXPECT_FALSE(run.program.usesPmWords);
  ParseRun pm("10 X=PMX(1)", s);
  EXPECT_TRUE(pm.program.usesPmWords);
}

TEST(ParserTree, NoLineNumbersRefusesJumpsToLines) {
  ParseSettings s = turbo();
  s.noLineNumbers = true;
  ParseRun run("GOTO 10\nGOSUB 10\nIF X THEN 5\nON X GOTO 1", s);
  EXPECT_EQ(run.messages(),
            "prog.bas(1,1): error KVL044: this program has no line numbers to go by "
            "(--no-line-numbers): GOTO is GO# with a label (# NAME)\n"
            "prog.bas(2,1): error KVL044: this program has no line numbers to go by "
            "(--no-line-numbers): GOSUB is PROC and EXEC with a name\n"
            "prog.bas(3,11): error KVL044: this program has no line numbers to go by "
            "(--no-line-numbers): THEN with a number is THEN GO# with a label\n"
            "prog.bas(4,1): error KVL044: this program has no line numbers to go by "
            "(--no-line-numbers): ON ... GOTO is ON ... GO# with labels\n");
  EXPECT_EQ(numbers(run.program), (std::vector<std::uint32_t>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace kvl
