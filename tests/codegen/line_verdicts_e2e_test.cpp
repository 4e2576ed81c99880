// Lines the interpreter refuses as they are entered: --quirks keeps each as
// a line that stops with error 17 where it runs, whatever else it holds.
// Forms the interpreter refuses that compile as written, and line numbers
// as the interpreter enters them.

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "codegen/line_verdict.h"

namespace kvl::test {
namespace {

using enum VerdictDialect;
using enum Interpreter;

const LineVerdict kRefusedLines[] = {
    {"a character after a value", "10 PRINT \"A\"\n20 PRINT 1?\n30 PRINT \"B\"\n", AtariBasic,
     ErrorLine, {"--quirks"}, "A\n\nERROR-   17 AT LINE 20\n",
     {kErrorLineText}},
    {"a character after a value", "10 PRINT \"A\"\n20 PRINT 1?\n30 PRINT \"B\"\n", TurboBasic,
     ErrorLine, {"--quirks"}, "A\n\nERROR-   17 GARBAGE  AT LINE 20\n",
     {kErrorLineText}},
    {"a character after a value, without --quirks", "10 PRINT 1?\n", TurboBasic, ErrorLine, {},
     nullptr, {kQuirksNote}},
    // The code generator refuses RUN with a file name, which it sees only
    // once the parse is through: --quirks does not compile the program, and
    // the note does not say it does.
    {"a refused line before a RUN of a file, without --quirks",
     "10 INPUT \"X\";A\n20 RUN \"D:MENU\"\n", AtariBasic, ErrorLine, {}, nullptr,
     {"(1,10): error KVL008"}, {kQuirksNote}},
    {"a refused line before a RUN of a file", "10 INPUT \"X\";A\n20 RUN \"D:MENU\"\n",
     AtariBasic, ErrorLine, {"--quirks"}, nullptr, {kErrorLineText, "(2,4): error KVL099"},
     {kQuirksNote}},
};

class RefusedLines : public ::testing::TestWithParam<LineVerdict> {};

TEST_P(RefusedLines, AreKeptAsTheInterpreterKeepsThem) {
  expectVerdictAtLevels(GetParam(), {"-O0", "-O2"});
}

INSTANTIATE_TEST_SUITE_P(Lines, RefusedLines, ::testing::ValuesIn(kRefusedLines), lineVerdictName);

// The texts the rows are built of, kept for as long as the rows are.
const char* kept(std::string text) {
  static std::deque<std::string> texts;
  return texts.emplace_back(std::move(text)).c_str();
}

const char* errorLineScreen(VerdictDialect dialect) {
  return dialect == TurboBasic ? "A\n\nERROR-   17 GARBAGE  AT LINE 20\n"
                               : "A\n\nERROR-   17 AT LINE 20\n";
}

constexpr const char* kKeptText = "; the interpreter keeps the line and stops with error 17 there";

// The rows of one line or form: each dialect, with and without the options.
struct VerdictGroup {
  const char* name;
  std::vector<LineVerdict> rows;
};

void PrintTo(const VerdictGroup& group, std::ostream* os) { *os << group.name; }

class LineVerdictGroups : public ::testing::TestWithParam<VerdictGroup> {};

TEST_P(LineVerdictGroups, ShowWhatTheInterpreterDoesWithTheLine) {
  for (const LineVerdict& row : GetParam().rows) {
    SCOPED_TRACE(std::string(row.dialect == TurboBasic ? "Turbo-BASIC XL " : "Atari BASIC ") +
                 row.name);
    expectVerdictAtLevels(row, {"-O0", "-O2"});
  }
}

// A part the interpreter refuses, beside a part the compiler does not
// compile (Turbo-BASIC XL reads STICK and CHR$ there as variables of those
// names, and takes %PUT without a channel), in line 20 between two lines
// that print: Turbo-BASIC XL 1.5 keeps each line and stops with ERROR- 17
// at it, Altirra BASIC refuses each.
const char* const kLinesWithARefusedPart[] = {
    "X=STICK=11?",       "%PUT \"x\"",       "PRINT 1?:X=STICK",      "?1?:X=STICK",
    "X=STICK:PRINT 1?",  "X$=CHR$:PRINT 1?", "print INKEY$:%put \"x\"",
};

std::vector<VerdictGroup> linesWithARefusedPart() {
  std::vector<VerdictGroup> groups;
  for (const char* line : kLinesWithARefusedPart) {
    const char* program = kept("10 PRINT \"A\"\n20 " + std::string(line) + "\n30 PRINT \"B\"\n");
    VerdictGroup& group = groups.emplace_back(VerdictGroup{line, {}});
    for (const VerdictDialect dialect : {TurboBasic, AtariBasic}) {
      group.rows.push_back({"with --quirks", program, dialect, ErrorLine, {"--quirks"},
                            errorLineScreen(dialect), {kKeptText}, {"error KVL"}});
      group.rows.push_back({"without", program, dialect, ErrorLine, {}, nullptr, {kQuirksNote}});
    }
  }
  return groups;
}

INSTANTIATE_TEST_SUITE_P(LinesWithARefusedPart, LineVerdictGroups,
                         ::testing::ValuesIn(linesWithARefusedPart()), NameOfCase{});

// Forms the interpreters refuse as the line is entered (Turbo-BASIC XL 1.5
// keeps the line and stops with ERROR- 17 at it, Altirra BASIC refuses it)
// that compile as written: without options the program runs them, --strict
// warns, --quirks keeps the line as an error line. Where the other
// interpreter takes the line, no option says anything; a form of a word
// Atari BASIC does not have is checked in Turbo-BASIC XL alone.
enum class RefusedBy { Both, TurboBasicOnly, AtariBasicOnly, TurboBasicWord };

struct RefusedForm {
  const char* name;
  const char* line;    // line 20, between lines that print A and B
  const char* screen;  // compiled as written
  const char* text;    // of the warning
  RefusedBy refusedBy = RefusedBy::Both;
  int column = 0;  // of the warning in line 20, where the row checks it
};

const RefusedForm kRefusedForms[] = {
    {"an empty statement", "PRINT 1::PRINT 2", "A\n1\n2\nB\n",
     "empty statement: a ':' with no statement before it"},
    {"a colon first", ":PRINT 1", "A\n1\nB\n", "empty statement: a ':' with no statement before it"},
    {"a colon that ends the line", "PRINT 3:", "A\n3\nB\n",
     "empty statement: a ':' that ends the line"},
    {"two numbers", "PRINT 1 2", "A\n12\nB\n", "two PRINT items with nothing between them"},
    {"a string and a number", "PRINT \"A\"1", "A\nA1\nB\n",
     "two PRINT items with nothing between them"},
    {"a number and a string", "B=5:PRINT B\"C\"", "A\n5C\nB\n",
     "two PRINT items with nothing between them"},
    {"two brackets", "PRINT (1)(2)", "A\n12\nB\n", "two PRINT items with nothing between them"},
    {"a fraction after an exponent", "PRINT 1.5E-2.5", "A\n0.0150.5\nB\n",
     "two PRINT items with nothing between them"},
    {"a colon after THEN", "A=1:IF A THEN :?\"X\"", "A\nX\nB\n",
     "empty statement: a ':' with no statement before it"},
    {"a colon that ends a THEN", "A=1:IF A THEN ?\"X\":", "A\nX\nB\n",
     "empty statement: a ':' that ends the line"},
    {"a colon that ends THEN and a line", "A=1:IF A THEN 30:", "A\nB\n",
     "empty statement: a ':' that ends the line"},
    {"two colons after THEN and a line", "A=0:IF A THEN 30::PRINT 2", "A\nB\n",
     "empty statement: a ':' with no statement before it"},
    // The jump goes over line 30 to line 40.
    {"a sum after THEN", "A=1:IF A THEN 10+30", "A\nC\n",
     "THEN takes a line number, not an expression"},
    {"nothing after THEN", "A=1:IF A THEN", "A\nB\n", "THEN with nothing after it",
     RefusedBy::TurboBasicOnly},
    {"dashes", "PRINT 1:--", "A\n1\nB\n",
     "a line of dashes is Turbo-BASIC XL's remark; Atari BASIC refuses it",
     RefusedBy::AtariBasicOnly},
    {"READ into an array element", "DIM Q(3):READ Q(1):PRINT Q(1):DATA 7", "A\n7\nB\n",
     "the interpreters refuse READ into an array element", RefusedBy::Both, 18},
    {"READ into a substring", "DIM A$(5):READ A$(1):PRINT A$:DATA XY", "A\nXY\nB\n",
     "the interpreters refuse READ into a substring", RefusedBy::Both, 19},
    {"REM after a number", "GOTO 30 REM X", "A\nB\n", "REM without a ':' in front of it",
     RefusedBy::Both, 12},
    {"REM after a name", "X=Y REM X", "A\nB\n", "REM without a ':' in front of it", RefusedBy::Both,
     8},
    {"REM after a string", "DIM A$(2):A$=\"S\" REM X", "A\nB\n", "REM without a ':' in front of it",
     RefusedBy::Both, 21},
    {"REM after a statement word", "CLR REM X", "A\nB\n", "REM without a ':' in front of it",
     RefusedBy::Both, 8},
    {"empty brackets after RND", "X=RND():PRINT \"R\"", "A\nR\nB\n", "empty brackets after RND",
     RefusedBy::Both, 9},
    {"empty brackets after TIME", "X=TIME():PRINT \"T\"", "A\nT\nB\n", "empty brackets after TIME",
     RefusedBy::TurboBasicWord, 10},
    {"empty brackets after ERR", "X=ERR():PRINT \"E\"", "A\nE\nB\n", "empty brackets after ERR",
     RefusedBy::TurboBasicWord, 9},
    {"empty brackets after INKEY$", "PRINT INKEY$();\"K\"", "A\nK\nB\n",
     "empty brackets after INKEY$", RefusedBy::TurboBasicWord, 16},
    {"RND without brackets", "X=RND:PRINT \"R\"", "A\nR\nB\n",
     "RND without a value in brackets: Atari BASIC takes RND(0)", RefusedBy::AtariBasicOnly, 6},
    {"a string named by a function", "DIM SIN$(3):SIN$=\"Q\":PRINT SIN$", "A\nQ\nB\n",
     "the interpreter reads SIN$ as the word SIN and a '$', not as a variable", RefusedBy::Both, 8},
    {"a string named USR$", "DIM USR$(3):PRINT \"D\"", "A\nD\nB\n",
     "the interpreter reads USR$ as the word USR and a '$', not as a variable", RefusedBy::Both, 8},
    {"a string named by an operator word", "DIM AND$(3):AND$=\"Q\":PRINT AND$", "A\nQ\nB\n",
     "the interpreter reads AND$ as the word AND and a '$', not as a variable",
     RefusedBy::TurboBasicOnly, 8},
    {"a string named by a clause word", "DIM TO$(3):PRINT \"D\"", "A\nD\nB\n",
     "the interpreter reads TO$ as the word TO and a '$', not as a variable",
     RefusedBy::TurboBasicOnly, 8},
    // Turbo-BASIC XL takes TIMER=5 and refuses the value of TIMER.
    {"a name that begins with TIME", "TIMER=5:PRINT TIMER", "A\n5\nB\n",
     "the interpreter reads TIMER as TIME and R: a name that begins with TIME is one only where "
     "a value is stored",
     RefusedBy::TurboBasicOnly, 18},
    {"a name that begins with RND", "X=RNDX:PRINT \"R\"", "A\nR\nB\n",
     "the interpreter reads RNDX as RND and X: a name that begins with RND is one only where a "
     "value is stored",
     RefusedBy::TurboBasicOnly, 6},
    {"a name that begins with ERR", "PRINT ERRS", "A\n0\nB\n",
     "the interpreter reads ERRS as ERR and S: a name that begins with ERR is one only where a "
     "value is stored",
     RefusedBy::TurboBasicOnly, 10},
};

bool refusedIn(const RefusedForm& form, VerdictDialect dialect) {
  return form.refusedBy == RefusedBy::Both || form.refusedBy == RefusedBy::TurboBasicWord ||
         form.refusedBy ==
             (dialect == TurboBasic ? RefusedBy::TurboBasicOnly : RefusedBy::AtariBasicOnly);
}

std::vector<VerdictGroup> refusedForms() {
  std::vector<VerdictGroup> groups;
  for (const RefusedForm& form : kRefusedForms) {
    // Line 40 is there for the jump over line 30.
    const std::string tail = std::string(form.line).ends_with("10+30")
                                 ? "30 PRINT \"B\"\n35 END\n40 PRINT \"C\"\n"
                                 : "30 PRINT \"B\"\n";
    const char* program = kept("10 PRINT \"A\"\n20 " + std::string(form.line) + "\n" + tail);
    VerdictGroup& group = groups.emplace_back(VerdictGroup{form.name, {}});
    for (const VerdictDialect dialect : {TurboBasic, AtariBasic}) {
      if (dialect == AtariBasic && form.refusedBy == RefusedBy::TurboBasicWord) continue;
      const Interpreter verdict = refusedIn(form, dialect) ? ErrorLine : Runs;
      group.rows.push_back({"without options", program, dialect, verdict, {}, form.screen, {},
                            {"KVL219", "KVL230"}});
      if (verdict == Runs) {
        for (const char* option : {"--strict", "--quirks"})
          group.rows.push_back({option, program, dialect, Runs, {option}, form.screen, {},
                                {"KVL219", "KVL230"}});
        continue;
      }
      // The place of the warning, "(2,12): ", where the row gives it.
      const std::string at = form.column == 0 ? "" : "(2," + std::to_string(form.column) + "): ";
      const std::string warned = at + "warning KVL219: " + form.text;
      const std::string kept = at + "warning KVL230: " + form.text + kKeptText;
      group.rows.push_back(
          {"--strict", program, dialect, ErrorLine, {"--strict"}, form.screen, {warned}});
      group.rows.push_back({"--quirks", program, dialect, ErrorLine, {"--quirks"},
                            errorLineScreen(dialect), {kept}});
    }
  }
  return groups;
}

INSTANTIATE_TEST_SUITE_P(RefusedForms, LineVerdictGroups, ::testing::ValuesIn(refusedForms()),
                         NameOfCase{});

// Line numbers as ENTER takes them: Altirra BASIC rounds 65535.5 to 65536,
// which goes round to 0, and runs the line as line 0; a number that rounds
// past 32767 enters no line, in both interpreters.
const LineVerdict kLineNumbers[] = {
    {"65535.5", "10 PRINT \"A\"\n65535.5 PRINT \"B\"\n20 PRINT \"C\"\n", AtariBasic, Runs, {},
     "B\nA\nC\n", {"warning KVL230: line number 65535.5 is line 0"}, {"error KVL"}},
    {"65535.5 with --quirks", "10 PRINT \"A\"\n65535.5 PRINT \"B\"\n20 PRINT \"C\"\n", AtariBasic,
     Runs, {"--quirks"}, "B\nA\nC\n", {"warning KVL230: line number 65535.5 is line 0"},
     {"error KVL"}},
    {"65535.5", "10 PRINT \"A\"\n65535.5 PRINT \"B\"\n20 PRINT \"C\"\n", TurboBasic, NoLine, {},
     nullptr, {"error KVL044: line number must be a whole number in 0..32767"}, {"line 0"}},
    {"65535.4", "10 PRINT \"A\"\n65535.4 PRINT \"B\"\n20 PRINT \"C\"\n", AtariBasic, NoLine, {},
     nullptr, {"error KVL044: line number must be a whole number in 0..32767"}, {"line 0"}},
    {"32767.5 with --quirks", "10 PRINT \"A\"\n32767.5 PRINT \"B\"\n20 PRINT \"C\"\n",
     TurboBasic, NoLine, {"--quirks"}, "A\nC\n",
     {"(2,1): warning KVL230: line number must be a whole number in 0..32767; the interpreter "
      "enters no line 32767.5, and it is left out"},
     {"error KVL", "line 0"}},
    {"32768", "10 PRINT \"A\"\n32768 PRINT \"B\"\n20 PRINT \"C\"\n", AtariBasic, NoLine, {},
     nullptr, {"error KVL044: line number must be a whole number in 0..32767", kQuirksNote},
     {"line 0"}},
    {"32768 with --quirks", "10 PRINT \"A\"\n32768 SAVE \"D:GOLDRUSH\"\n20 PRINT \"C\"\n",
     AtariBasic, NoLine, {"--quirks"}, "A\nC\n",
     {"warning KVL230: line number must be a whole number in 0..32767; the interpreter enters "
      "no line 32768, and it is left out"},
     {"error KVL"}},
    {"65536", "10 PRINT \"A\"\n65536 PRINT \"B\"\n20 PRINT \"C\"\n", AtariBasic, NoLine, {},
     nullptr, {"error KVL044: line number must be a whole number in 0..32767"}, {"line 0"}},
    {"1E10 with --quirks", "10 PRINT \"A\"\n1E10 PRINT \"B\"\n20 PRINT \"C\"\n", TurboBasic,
     NoLine, {"--quirks"}, "A\nC\n", {"enters no line 1E10, and it is left out"}, {"error KVL"}},
    // ENTER takes a '-' in front of the number too: -0 is line 0, any number
    // below 0 enters no line.
    {"-5", "10 PRINT \"A\"\n-5 PRINT \"B\"\n20 PRINT \"C\"\n", TurboBasic, NoLine, {}, nullptr,
     {"(2,1): error KVL044: line number must be a whole number in 0..32767", kQuirksNote}},
    {"-0.4 with --quirks", "10 PRINT \"A\"\n-0.4 PRINT \"B\"\n20 PRINT \"C\"\n", AtariBasic,
     NoLine, {"--quirks"}, "A\nC\n", {"enters no line -0.4, and it is left out"},
     {"error KVL"}},
    {"-0", "10 PRINT \"A\"\n-0 PRINT \"B\"\n20 PRINT \"C\"\n", AtariBasic, Runs, {},
     "B\nA\nC\n", {"line 0 comes after line 10"}, {"error KVL"}},
};

class LineNumbers : public ::testing::TestWithParam<LineVerdict> {};

TEST_P(LineNumbers, AreTheOnesTheInterpreterEnters) {
  expectVerdictAtLevels(GetParam(), {"-O0", "-O2"});
}

INSTANTIATE_TEST_SUITE_P(Lines, LineNumbers, ::testing::ValuesIn(kLineNumbers), lineVerdictName);

}  // namespace
}  // namespace kvl::test
