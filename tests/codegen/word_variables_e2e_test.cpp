// AND, OR, DIV, MOD, EXOR, TO, STEP and THEN where the interpreters read a
// variable of that name: stored into (assignment, FOR, NEXT, READ, INPUT,
// GET, LOCATE, STATUS, NOTE, DIM) and read as an operand. Atari BASIC reads
// the word so wherever a variable or a value stands; Turbo-BASIC XL only
// where the word is followed, with no blank between, by the end of the
// line, ':', ';', '^' or a comparison, and refuses the line elsewhere. Each
// program was watched in Turbo-BASIC XL 1.5 and, for Atari BASIC, Altirra
// BASIC 1.59 (atari800).

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "codegen/line_verdict.h"

namespace kvl::test {
namespace {

using enum VerdictDialect;
using enum Interpreter;

// What the compiled program shows where Turbo-BASIC XL refuses line 10.
const char* const kTurboErrorLine = "\nERROR-   17 GARBAGE  AT LINE 10\n";

// One form, as both interpreters run it.
struct WordForm {
  const char* name;
  const char* program;
  // Atari BASIC's screen; null for a form watched in Turbo-BASIC XL only
  // (DIV, MOD and EXOR are no words of Atari BASIC).
  const char* atari;
  // Turbo-BASIC XL's screen; null where it refuses line 10.
  const char* turbo;
  // Where Turbo-BASIC XL refuses the line: the compiler's error at the part
  // it refuses, and a text of the errors the compiler must not report at
  // the parts it takes.
  const char* turboRefusal = nullptr;
  const char* turboTakes = nullptr;
  bool wholeNumbersToo = false;  // also with --int
};

// The assignment to the word (OR=1:...), which Turbo-BASIC XL takes.
const char* const kAssignment = "cannot start with";
// The second line, which Turbo-BASIC XL takes.
const char* const kSecondLine = "prog.tbas(2,";

// Stored into and read where both interpreters take the word as a variable.
const WordForm kBothRun[] = {
    {"each word stored and read",
     "10 AND=1:OR=2:TO=3:STEP=4:THEN=5\n20 ? AND;OR;TO;STEP;THEN\n", "12345\n", "12345\n",
     nullptr, nullptr, true},
    {"LET", "10 LET AND=2:LET STEP=3:? AND;STEP\n", "23\n", "23\n"},
    {"FOR and NEXT of TO", "10 FOR TO=1 TO 2:? TO;:NEXT TO\n", "12\n", "12\n", nullptr, nullptr,
     true},
    {"STEP as the step", "10 STEP=2:FOR I=1 TO 4 STEP STEP:? I;:NEXT I\n", "13\n", "13\n"},
    {"TO as the limit", "10 TO=2:FOR I=1 TO TO:? I;:NEXT I\n", "12\n", "12\n"},
    {"READ", "10 READ TO:? TO\n20 DATA 7\n", "7\n", "7\n"},
    {"an assignment after THEN", "10 IF 1 THEN THEN=5:? THEN\n", "5\n", "5\n"},
    {"THEN compared after IF", "10 THEN=1:IF THEN=1 THEN ? \"Y\"\n", "Y\n", "Y\n"},
    // (Altirra BASIC shows 24.9999993 for 5^2, Atari BASIC 25.)
    {"operands followed by '^', ';' and the end", "10 AND=5:? AND^2;\" \";1+AND;\" \";-AND\n",
     "25 6 -5\n", "25 6 -5\n"},
    {"operands of comparisons", "10 AND=5:? AND=5;AND<6;AND<>5;AND>=5\n", "1101\n", "1101\n"},
    {"operands of AND and NOT", "10 AND=5:? 1 AND AND;NOT OR\n", "11\n", "11\n"},
    {"a channel", "10 GRAPHICS 0:TO=6:? #TO;\"X\"\n", "X\n", "X\n"},
    {"GOSUB and GOTO",
     "10 TO=30:STEP=40:GOSUB STEP:GOTO TO\n20 ? \"NO\"\n30 ? \"END\":END\n40 ? \"SUB\":RETURN\n",
     "SUB\nEND\n", "SUB\nEND\n"},
    {"INPUT from a file",
     "10 OPEN #1,8,0,\"H:N\":? #1;3:CLOSE #1:OPEN #1,4,0,\"H:N\":INPUT #1,TO:? TO\n", "3\n",
     "3\n"},
    {"STATUS", "10 OPEN #1,4,0,\"K:\":STATUS #1,TO:? TO\n", "1\n", "1\n"},
    // (The values are printed on a cleared screen, away from the
    // characters read.)
    {"LOCATE and GET",
     "10 GRAPHICS 0:? \"AB\":LOCATE 2,0,TO:POSITION 3,0:GET #6,STEP:GRAPHICS 0:? TO;\" \";STEP\n",
     "65 66\n", "65 66\n"},
    {"after a ','", "10 AND=2:? 1,AND\n", "1         2\n", "1         2\n"},
};

// Atari BASIC reads the word as a variable wherever a value or a variable
// stands; Turbo-BASIC XL refuses these lines as they are entered.
const WordForm kAtariRuns[] = {
    {"a sum", "10 OR=1:? OR+1\n", "2\n", nullptr, "expected a value, found OR", kAssignment,
     true},
    {"a product", "10 AND=5:A=AND*2:? A\n", "10\n", nullptr, "expected a value, found AND",
     kAssignment},
    {"in brackets", "10 TO=5:? (TO);INT(TO)\n", "55\n", nullptr, "expected a value, found TO",
     kAssignment},
    {"before a ','", "10 AND=5:? AND,1\n", "5         1\n", nullptr,
     "expected a value, found AND", kAssignment},
    {"before a blank", "10 AND=5:? AND :? 1\n", "5\n1\n", nullptr,
     "expected a value, found AND", kAssignment},
    {"before a blank at the end", "10 AND=2:? AND \n", "2\n", nullptr,
     "expected a value, found AND", kAssignment},
    {"AND AND 1", "10 AND=5:? AND AND 1\n", "1\n", nullptr, "expected a value, found AND",
     kAssignment},
    {"IF THEN THEN", "10 THEN=1:IF THEN THEN ? \"Y\"\n", "Y\n", nullptr,
     "expected a value, found THEN", kAssignment},
    {"the operand of the bit operators", "10 TO=1:? TO&3;TO!2\n", "13\n", nullptr,
     "expected a value, found TO", kAssignment},
    {"an address", "10 STEP=2:POKE STEP+1536,7:? PEEK(1538)\n", "7\n", nullptr,
     "expected a value, found STEP", kAssignment},
    {"the bounds of substrings", "10 DIM A$(5):A$=\"ABCDE\":OR=3:? A$(OR);A$(2,OR)\n",
     "CDEBC\n", nullptr, "expected a value, found OR", kAssignment},
    {"a size in DIM", "10 OR=3:DIM A$(OR):A$=\"XYZW\":? A$\n", "XYZ\n", nullptr,
     "expected a value, found OR", kAssignment},
    {"READ of two", "10 READ TO,STEP\n20 ? TO;STEP\n30 DATA 7,8\n", "78\n", nullptr,
     "READ needs a variable to read into", kSecondLine},
    {"NOTE", "10 OPEN #1,8,0,\"H:N\":NOTE #1,TO,STEP\n20 ? TO;STEP\n", "00\n", nullptr,
     "expected a variable to put the answer in", kSecondLine},
    {"NEXT before a blank", "10 FOR TO=1 TO 2:NEXT TO :? 1\n", "1\n", nullptr,
     "NEXT needs the loop variable", "FOR needs"},
    {"an assignment with a blank before the '='", "10 AND =5\n20 ? AND\n", "5\n", nullptr,
     "a statement cannot start with AND", kSecondLine},
    {"an array", "10 DIM AND(3):AND(1)=4:? AND(1)\n20 AND=2:? AND\n", "4\n2\n", nullptr,
     "DIM needs a variable", kSecondLine},
    {"an element with no DIM", "10 AND(1)=4\n20 AND=2\n", "\nERROR-   9 AT LINE 10\n", nullptr,
     "a statement cannot start with AND", kSecondLine},
    // The second TO is the clause word in both.
    {"FOR from TO to TO", "10 TO=2:FOR I=TO TO TO:? I;:NEXT I\n", "2\n", nullptr,
     "expected a value, found TO", kAssignment},
    {"the limit before STEP", "10 TO=1:FOR I=1 TO TO STEP 1:? I:NEXT I\n", "1\n", nullptr,
     "expected a value, found TO", kAssignment},
    // After the variable a word is read as after any operand: AND ANDX is
    // AND AND X, TO3 is TO 3, GOTO20 is GOTO 20.
    {"a word operator written against the next name", "10 X=1:AND=5:? AND ANDX\n", "1\n",
     nullptr, "expected a value, found AND", kAssignment},
    {"TO written against its number", "10 TO=2:FOR I=TO TO3:? I;:NEXT I\n", "23\n", nullptr,
     "expected a value, found TO", kAssignment},
    {"ON with GOTO written against its number",
     "10 TO=2:ON TO GOTO20,30\n20 ? \"NO\"\n30 ? \"Y\"\n", "Y\n", nullptr,
     "expected a value, found TO", kAssignment},
    {"IF with THEN written against its number",
     "10 TO=1:IF TO THEN30\n20 ? \"NO\"\n30 ? \"Y\"\n", "Y\n", nullptr,
     "expected a value, found TO", kAssignment},
};

// Turbo-BASIC XL's own words and forms.
const WordForm kTurboOnly[] = {
    {"MOD and EXOR", "10 MOD=3:EXOR=6:? 7 MOD MOD;3 EXOR EXOR\n", nullptr, "15\n"},
    {"DIV", "10 DIV=5:? DIV;DIV^2\n", nullptr, "525\n"},
    {"DIV DIV", "10 DIV=7:? DIV DIV 2\n", nullptr, nullptr, "expected a value, found DIV",
     kAssignment},
    // IF without THEN runs to ENDIF.
    {"THEN compared after IF with no THEN", "10 THEN=1:IF 2>THEN:? \"Y\":ENDIF\n", nullptr,
     "Y\n"},
};

// A row's name: the form's and what the row adds to it.
const char* rowName(const WordForm& form, const char* suffix) {
  static std::deque<std::string> names;  // (the rows point into them)
  names.push_back(std::string(form.name) + suffix);
  return names.back().c_str();
}

// The rows of a dialect whose interpreter runs the form: the screen it
// shows, and no word of --quirks.
void addRunRows(std::vector<LineVerdict>& rows, const WordForm& form, VerdictDialect dialect,
                const char* screen) {
  rows.push_back({form.name, form.program, dialect, Runs, {}, screen, {}, {kQuirksNote}});
  rows.push_back({rowName(form, ", with --quirks"), form.program, dialect, Runs, {"--quirks"},
                  screen, {}, {kErrorLineText}});
  if (form.wholeNumbersToo)
    rows.push_back({rowName(form, ", with --int"), form.program, dialect, Runs, {"--int"}, screen,
                    {}, {kQuirksNote}});
}

// The rows where Turbo-BASIC XL refuses line 10: refused at the part it
// refuses, and with --quirks that part named by the line's warning.
void addTurboRefusedRows(std::vector<LineVerdict>& rows, const WordForm& form) {
  std::vector<std::string> taken;
  if (form.turboTakes != nullptr) taken.push_back(form.turboTakes);
  rows.push_back({form.name, form.program, TurboBasic, ErrorLine, {}, nullptr,
                  {form.turboRefusal, kQuirksNote}, taken});
  rows.push_back({rowName(form, ", with --quirks"), form.program, TurboBasic, ErrorLine,
                  {"--quirks"}, kTurboErrorLine,
                  {std::string(form.turboRefusal) + "; " + kErrorLineText}, taken});
}

// Each form, in each dialect it was watched in, with and without --quirks
// (and --int where the form says).
std::vector<LineVerdict> rowsOf(const WordForm* forms, std::size_t count) {
  std::vector<LineVerdict> rows;
  for (std::size_t i = 0; i < count; ++i) {
    const WordForm& form = forms[i];
    if (form.atari != nullptr) addRunRows(rows, form, AtariBasic, form.atari);
    if (form.turbo != nullptr)
      addRunRows(rows, form, TurboBasic, form.turbo);
    else
      addTurboRefusedRows(rows, form);
  }
  return rows;
}

template <std::size_t N>
std::vector<LineVerdict> rowsOf(const WordForm (&forms)[N]) {
  return rowsOf(forms, N);
}

class WordVariables : public ::testing::TestWithParam<LineVerdict> {};

TEST_P(WordVariables, CompileAsTheInterpretersRunThem) {
  expectVerdictAtLevels(GetParam(), {"-O0", "-O2"});
}

INSTANTIATE_TEST_SUITE_P(BothRun, WordVariables, ::testing::ValuesIn(rowsOf(kBothRun)),
                         lineVerdictName);
INSTANTIATE_TEST_SUITE_P(AtariRuns, WordVariables, ::testing::ValuesIn(rowsOf(kAtariRuns)),
                         lineVerdictName);
INSTANTIATE_TEST_SUITE_P(TurboOnly, WordVariables, ::testing::ValuesIn(rowsOf(kTurboOnly)),
                         lineVerdictName);

}  // namespace
}  // namespace kvl::test
