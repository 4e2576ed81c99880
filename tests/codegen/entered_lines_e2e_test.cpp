// Lines read as the interpreters read them: DATA after THEN, statement words
// used as variables, Turbo-BASIC XL's "--", words written together, line
// numbers with a fraction or a sign. Each program was ENTERed into Altirra
// BASIC 1.59 and Turbo-BASIC XL 1.5 (atari800), RUN there, and SAVEd; the
// listing and the interpreter's own SAVEd file of it (data/entered) compile
// at -O0 and -O2 to programs that show the interpreter's screen.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "codegen/screen_case.h"
#include "helpers/test_files.h"

namespace kvl::test {
namespace {

const std::filesystem::path kSaved =
    std::filesystem::path(KVL_TEST_DATA) / "codegen" / "data" / "entered";

enum Dialects { kBoth, kAtariOnly, kTurboOnly };

struct EnteredLines {
  const char* name;
  const char* file;     // data/entered/<file>_atari.bas and _turbo.bas, the SAVEd programs
  const char* listing;  // what was ENTERed
  const char* screen;   // what RUN showed
  Dialects dialects = kBoth;
  bool listingCompiles = true;  // false: only the SAVEd program holds these names
};

const EnteredLines kCases[] = {
    {"DATA after THEN is read and found by RESTORE", "data_then",
     "10 Q=9\n20 IF Q>8 THEN Q=0:DATA 219,255\n30 DATA 7\n"
     "40 READ A,B,C:PRINT A;\" \";B;\" \";C\n50 RESTORE 20:READ A:PRINT A\n"
     "60 RESTORE 25:READ A:PRINT A\n70 PRINT \"DONE\"\n",
     "219 255 7\n219\n7\nDONE\n"},
    {"DATA in the body of an IF that is not taken, two IFs deep", "data_deep",
     "10 IF 0 THEN PRINT \"NO\":IF 1 THEN DATA 5,6\n20 RESTORE 10:READ A,B:PRINT A+B\n"
     "30 IF 1 THEN RESTORE 10:READ C:PRINT C\n40 PRINT \"DONE\"\n",
     "11\n5\nDONE\n"},
    {"-- takes the rest of its line", "dashes",
     "10 --:PRINT 1\n20 -- A NOTE\n30 A=1:--:A=2\n40 PRINT A\n50 IF 1 THEN --:PRINT 3\n"
     "60 PRINT \"DONE\"\n",
     "1\nDONE\n", kTurboOnly},
    {"line numbers with a fraction or a sign", "numbers",
     "+5 PRINT \"A\"\n1.5 PRINT \"B\"\n10.6 GOTO 32767\n32767.4 PRINT \"C\":PRINT \"DONE\"\n"
     ".5 PRINT \"Z\"\n",
     "Z\nB\nA\nC\nDONE\n"},
    {"words written together", "glued",
     "10 PRINT5.\n20 PRINT0.1\n30 A=1:ONA+1GOTO40,50\n40 PRINT \"NO\":END\n50 IFNOT1THEN70\n"
     "60 PRINT \"NOT\"\n70 GO T.90\n80 PRINT \"NO\"\n90 PRINT \"DONE\"\n",
     "5\n0.1\nNOT\nDONE\n"},
    {"TIME$= abbreviated, and DATA written in lower case", "time_and_data",
     "10 TI.\"000000\"\n20 TIM.\"000100\":TIME.\"000200\":TIME$.\"000300\"\n30 datax=1\n"
     "40 DIM A$(5):READ A$:PRINT A$\n50 PRINT \"DONE\"\n",
     "X=1\nDONE\n", kTurboOnly},
    {"statement words as variables", "words",
     "10 LET NEW=5:PRINT \"NEW=\";NEW\n20 LET CLR=3:LET DIM=2:PRINT DIM*NEW;\" \";CLR+1\n"
     "30 LET REM=7:PRINT REM;\" \";1+REM\n40 LET DATA=8:A=DATA+1:PRINT A\n"
     "50 FOR END=1 TO 2:PRINT END;:NEXT END:PRINT\n"
     "60 DIM PRINT(3):LET PRINT(2)=4:PRINT PRINT(2)\n70 READ STOP:PRINT STOP:DATA 9\n"
     "80 IF NEW=5 THEN PRINT \"IF\"\n90 LET NOTE=3:PRINT NOTE\n"
     "100 ON NEW-4 GOSUB 200:PRINT \"DONE\":END\n200 PRINT \"SUB\":RETURN\n",
     "NEW=5\n10 4\n7 8\n9\n12\n4\n9\nIF\n1\nSUB\nDONE\n"},
    // Turbo-BASIC XL refuses GOTO and GOSUB (and EXEC) as names.
    {"GOTO and GOSUB as variables", "words_goto",
     "10 LET GOTO=2:LET GOSUB=3:PRINT GOTO*GOSUB\n20 PRINT \"DONE\"\n", "6\nDONE\n", kAtariOnly},
    // A variable of a SAVEd program is one whatever its name spells; the
    // listing holds them where the interpreters read a variable.
    {"a function, an operator and a clause word as names", "saved_names",
     "10 LET TO=3:LET SIN=2:LET AND=4\n20 PRINT \"DONE\"\n", "DONE\n"},
};

// Every case as screen cases: the listing and the SAVEd program, in each
// dialect it was watched in.
std::vector<ScreenCase> enteredLineCases() {
  static std::deque<std::string> names;  // (the cases point into it)
  std::vector<ScreenCase> cases;
  for (const EnteredLines& c : kCases) {
    for (const bool turbo : {false, true}) {
      if ((turbo && c.dialects == kAtariOnly) || (!turbo && c.dialects == kTurboOnly)) continue;
      const char* dialect = turbo ? ", Turbo-BASIC XL" : ", Atari BASIC";
      const char* file = turbo ? "prog.tbas" : "prog.abas";
      if (c.listingCompiles) {
        names.push_back(std::string(c.name) + dialect);
        cases.push_back({names.back().c_str(), c.listing, c.screen, file});
      }
      const std::string saved =
          readFile(kSaved / (std::string(c.file) + (turbo ? "_turbo.bas" : "_atari.bas")));
      names.push_back(std::string(c.name) + dialect + ", SAVEd");
      cases.push_back({names.back().c_str(), saved, c.screen, file});
    }
  }
  return cases;
}

class EnteredLinesRun : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(EnteredLinesRun, ShowWhatTheInterpretersShow) {
  ASSERT_FALSE(GetParam().source.empty()) << "no SAVEd program in " << kSaved;
  expectScreenAtLevels(GetParam(), {"-O0", "-O2"});
}

INSTANTIATE_TEST_SUITE_P(Programs, EnteredLinesRun, ::testing::ValuesIn(enteredLineCases()),
                         screenCaseName);

}  // namespace
}  // namespace kvl::test
