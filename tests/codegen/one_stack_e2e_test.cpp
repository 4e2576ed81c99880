// Turbo-BASIC XL's one stack of loops, FOR loops and GOSUBs in every
// program: REPEAT, WHILE and DO stand on it whether or not the program has
// a GOSUB, EXIT takes off whatever stands on top of it and looks ahead for
// that kind's closing word, and PROC names and # labels are two kinds of
// name. Every shape's screen was watched in Turbo-BASIC XL 1.5 (ENTERed
// and RUN in atari800); each runs as written and with a GOSUB added that
// never runs, which changes nothing there, and with --int, compiled at
// every level and run in the simulator.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "codegen/screen_case.h"

namespace kvl::test {
namespace {

struct Shape {
  const char* name;
  std::string source;
  const char* screen;
  std::vector<std::string> options;
};

const std::vector<Shape>& shapes() {
  static const std::vector<Shape> all = {
      // ---- REPEAT, WHILE and DO stand on the one stack with the FOR loops:
      // POP, NEXT, RETURN and the loops' closing words meet them in its order.
      {"POP takes the REPEAT above a FOR",
       "10 FOR I=1 TO 3\n20 REPEAT\n30 POP :GOTO 50\n40 UNTIL 0\n50 NEXT I\n60 ? \"DONE \";I\n",
       "DONE 4\n", {}},
      {"a WHILE left by GOTO stands above the DO",
       "10 C=0:DO :C=C+1\n20 IF C>2 THEN EXIT\n30 ? \"C\";C\n40 W=0:WHILE W<2:W=W+1\n"
       "50 IF W=1 THEN 70\n60 WEND\n70 LOOP\n80 ? \"DONE LINE\"\n",
       "C1\n\nERROR-   22 ?NEST  AT LINE 70\n", {}},
      {"POP inside a DO, then LOOP",
       "10 N=0:DO :N=N+1:? N;:POP\n20 LOOP\n30 ? \"DONE\"\n",
       "1\nERROR-   25 ?DO  AT LINE 20\n", {}},
      {"RETURN inside a REPEAT takes it off",
       "10 TRAP 100:REPEAT :? \"R\";:RETURN\n20 UNTIL 1\n30 ? \"DONE\":END\n"
       "100 ? \"E\";ERR;\" \";ERL:TRAP 200:UNTIL 1:? \"U\":END\n200 ? \"F\";ERR;\" \";ERL\n",
       "RE16 10\nF23 100\n", {"--quirks"}},
      {"a FOR inside a REPEAT on the variable of a FOR outside it",
       "10 FOR I=1 TO 3:? \"I\";I;\n20 REPEAT :FOR I=1 TO 2:? \"J\";I;:NEXT I:UNTIL 1\n"
       "30 NEXT I\n40 ? :? \"DONE \";I\n",
       "I1J1J2\nDONE 4\n", {}},
      {"NEXT without FOR takes the REPEAT off",
       "10 REPEAT :TRAP 20:NEXT J\n20 ? \"E\";ERR;:UNTIL 1:? \"U\"\n",
       "E13\nERROR-   23 ?WHILE  AT LINE 20\n", {"--quirks"}},
      {"a WHILE left by GOTO under a FOR, then NEXT",
       "10 FOR I=1 TO 2:WHILE 1:? I;:GOTO 30\n20 WEND\n30 NEXT I:? \"DONE\"\n",
       "1\nERROR-   13 ?FOR  AT LINE 30\n", {}},
      // ---- EXIT takes off what stands on top, and goes on behind the first
      // closing word of its kind that follows, at the same depth of that
      // kind's loops: ?NEST where none follows.
      {"EXIT of a FOR with a REPEAT left by GOTO on top",
       "10 FOR I=1 TO 3\n20 REPEAT\n30 GOTO 50\n40 UNTIL 1\n50 EXIT\n60 NEXT I\n70 ? \"A\";I\n"
       "80 END\n",
       "\nERROR-   22 ?NEST  AT LINE 50\n", {}},
      {"EXIT of a REPEAT with the FOR on top",
       "10 FOR I=1 TO 2\n20 GOTO 40\n30 REPEAT\n40 EXIT\n50 UNTIL 0\n60 NEXT I\n70 ? \"A\";I\n",
       "A1\n", {}},
      {"EXIT of a FOR goes behind the UNTIL that follows",
       "10 FOR I=1 TO 3\n20 REPEAT\n30 GOTO 50\n40 UNTIL 1\n50 EXIT\n60 NEXT I\n70 ? \"A\";I\n"
       "80 UNTIL 1\n90 ? \"B\";I\n",
       "B1\n", {"--quirks"}},
      {"EXIT goes behind the first NEXT that follows, of any variable",
       "10 FOR J=5 TO 6\n20 GOTO 40\n30 REPEAT\n40 EXIT\n50 UNTIL 0\n60 NEXT K\n70 ? \"K\"\n"
       "80 NEXT J\n90 ? \"J\";J\n",
       "K\n\nERROR-   13 ?FOR  AT LINE 80\n", {"--quirks"}},
      {"EXIT passes a FOR and its NEXT",
       "10 FOR J=5 TO 6\n20 GOTO 40\n30 REPEAT\n40 EXIT\n50 UNTIL 0\n55 FOR K=1 TO 1:? \"F\";\n"
       "60 NEXT K\n70 ? \"K\"\n80 NEXT J\n90 ? \"J\";J\n",
       "J5\n", {}},
      {"EXIT passes a REPEAT and its UNTIL",
       "10 FOR I=1 TO 3\n20 REPEAT\n30 GOTO 50\n40 UNTIL 1\n50 EXIT\n60 NEXT I\n"
       "70 REPEAT :? \"R\";:UNTIL 1\n80 ? \"A\";I\n90 UNTIL 1\n100 ? \"B\";I\n",
       "B1\n", {"--quirks"}},
      {"EXIT of a WHILE with a REPEAT on top",
       "10 REPEAT\n20 GOTO 40\n30 WHILE 1\n40 EXIT\n50 WEND\n60 ? \"W\"\n70 UNTIL 0\n80 ? \"U\"\n",
       "U\n", {}},
      {"EXIT counts a REPEAT in the body of an IF",
       "10 FOR I=1 TO 3\n20 REPEAT\n30 GOTO 50\n40 UNTIL 1\n50 EXIT\n60 NEXT I\n"
       "70 IF 0 THEN REPEAT\n80 ? \"A\";I\n90 UNTIL 1\n100 ? \"B\";I\n",
       "\nERROR-   22 ?NEST  AT LINE 50\n", {"--quirks"}},
      {"EXIT takes the entry off before its error",
       "5 TRAP 100\n10 FOR I=1 TO 3\n20 REPEAT\n30 GOTO 50\n40 UNTIL 1\n50 EXIT\n60 NEXT I\n"
       "70 ? \"A\";I\n80 END\n100 ? \"E\";ERR;\" \";ERL;\" \";I:NEXT I:? \"N\";I\n",
       "E22 50 1\n\nERROR-   22 ?NEST  AT LINE 50\n", {"--quirks"}},
      {"EXIT with a WHILE on top",
       "10 FOR I=1 TO 3\n20 WHILE 1\n30 GOTO 50\n40 WEND\n50 EXIT\n60 NEXT I\n70 ? \"A\";I\n"
       "80 WEND\n90 ? \"B\";I\n",
       "B1\n", {"--quirks"}},
      {"EXIT with a DO on top",
       "10 FOR I=1 TO 3\n20 DO\n30 GOTO 50\n40 LOOP\n50 EXIT\n60 NEXT I\n70 ? \"A\";I\n80 LOOP\n"
       "90 ? \"B\";I\n",
       "B1\n", {"--quirks"}},
      {"EXIT with a GOSUB on top",
       "10 TRAP 200:GOSUB 30:? \"B\":END\n20 FOR I=1 TO 3\n30 EXIT\n40 NEXT I\n50 ? \"X\":END\n"
       "200 ? \"E\";ERR;\" \";ERL:RETURN\n",
       "E22 30\n\nERROR-   16 ?GOSUB  AT LINE 200\n", {}},
      {"EXIT of a FOR takes only the FOR on top off",
       "10 FOR I=1 TO 2:FOR J=1 TO 2:? I;J;\" \";:GOTO 30\n20 NEXT J\n30 EXIT\n40 NEXT I\n"
       "50 ? \"A\";I;J:NEXT I\n60 ? \"DONE\"\n",
       "11 A11\n21 A21\nDONE\n", {"--quirks"}},
      {"EXIT of a FOR in a subroutine of a loop",
       "10 FOR I=1 TO 2:GOSUB 100:? \"B\";I;:NEXT I:? \"DONE\":END\n"
       "100 FOR J=1 TO 5:IF J=2 THEN EXIT\n110 NEXT J:? \"J\";J;:RETURN\n",
       "J2B1J2B2DONE\n", {}},
      // ---- A WHILE whose condition is false goes on behind its WEND as the
      // interpreter finds it: the first WEND that follows in the text at the
      // same depth of WHILE loops, whatever other loops stand between, IF
      // ... THEN bodies searched too; ?NEST in the WHILE's line where none
      // follows, its entry gone.
      {"a false WHILE goes past a REPEAT that is not closed",
       "10 WHILE 0\n20 REPEAT\n30 WEND\n40 ? \"AFTER\"\n", "AFTER\n", {"--quirks"}},
      {"a false WHILE goes past a DO that is not closed",
       "10 WHILE 0\n20 DO\n30 WEND\n40 ? \"AFTER\"\n", "AFTER\n", {"--quirks"}},
      {"a false WHILE passes a WHILE and its WEND",
       "10 WHILE 0\n20 WHILE 1\n30 WEND\n40 ? \"IN\"\n50 WEND\n60 ? \"AFTER\"\n", "AFTER\n", {}},
      {"a false WHILE goes behind the WEND inside a REPEAT closed later",
       "10 WHILE 0\n20 REPEAT\n30 WEND\n40 ? \"A\"\n50 UNTIL 1\n60 ? \"B\"\n",
       "A\n\nERROR-   23 ?WHILE  AT LINE 50\n", {"--quirks"}},
      {"a WHILE false in its second round goes past a REPEAT",
       "10 N=0:WHILE N<2:N=N+1:? N;\n20 REPEAT :POP\n30 WEND\n40 ? \"A\"\n", "12A\n",
       {"--quirks"}},
      {"a false WHILE with no WEND after it",
       "10 WHILE 0\n20 REM WEND\n30 DATA WEND\n40 ? \"X\"\n", "\nERROR-   22 ?NEST  AT LINE 10\n",
       {"--quirks"}},
      {"a false WHILE with no WEND after it takes its entry off",
       "5 GOTO 10\n7 ? \"E\";ERR;\" \";ERL:WEND :? \"W\":END\n10 TRAP 7:WHILE 0\n20 ? \"X\"\n",
       "E22 10\n\nERROR-   24 ?REPEAT  AT LINE 7\n", {"--quirks"}},
      {"a false WHILE goes behind a WEND in the body of an IF",
       "10 WHILE 0\n20 IF 1 THEN WEND\n30 ? \"A\"\n40 WEND\n50 ? \"B\"\n",
       "A\n\nERROR-   24 ?REPEAT  AT LINE 40\n", {"--quirks"}},
      {"a false WHILE goes on with the rest of the IF body its WEND stands in",
       "10 WHILE 0\n20 IF 0 THEN WEND:? \"C\"\n30 ? \"A\"\n", "C\nA\n", {}},
      {"a false WHILE counts a WHILE in the body of an IF",
       "10 WHILE 0\n20 IF 0 THEN WHILE 1\n30 WEND\n40 ? \"A\"\n50 WEND\n60 ? \"B\"\n", "B\n", {}},
      {"a false WHILE in the body of an IF with no WEND after it",
       "10 IF 1 THEN WHILE 0:? \"X\"\n20 ? \"Y\"\n", "\nERROR-   22 ?NEST  AT LINE 10\n",
       {"--quirks"}},
      {"a false WHILE in the body of an IF",
       "10 IF 1 THEN WHILE 0:? \"X\"\n20 WEND\n30 ? \"Y\"\n", "Y\n", {}},
      {"a false WHILE and its WEND in one line",
       "10 WHILE 0:? \"X\":WEND :? \"Y\"\n", "Y\n", {}},
      // ---- A loop whose body leaves the stack alone and that nothing jumps
      // into goes round without looking at the stack; a jump into its body,
      // an IF that skips its opening word or a GOSUB inside still meets the
      // closing word's check.
      {"REPEAT and WHILE loops that go round straight",
       "10 I=0:REPEAT :I=I+1:? I;:UNTIL I=3\n20 WHILE I>0:I=I-1:? I;:WEND\n30 ? \"DONE\"\n",
       "123210DONE\n", {}},
      {"a jump into the body of a REPEAT",
       "10 GOTO 30\n20 REPEAT\n30 I=I+1:? I;\n40 UNTIL I>2\n50 ? \"DONE\"\n",
       "1\nERROR-   23 ?WHILE  AT LINE 40\n", {}},
      {"a jump to the line of an UNTIL",
       "10 GOTO 40\n20 REPEAT\n30 I=I+1:? I;\n40 UNTIL I>2\n50 ? \"DONE\"\n",
       "\nERROR-   23 ?WHILE  AT LINE 40\n", {}},
      {"an IF that skips its REPEAT",
       "10 IF 0 THEN REPEAT\n20 I=I+1:? I;:UNTIL I>2\n30 ? \"DONE\"\n",
       "1\nERROR-   23 ?WHILE  AT LINE 20\n", {}},
      {"a TRAP into the body of a REPEAT",
       "10 TRAP 30:X=1/0\n20 REPEAT\n30 ? \"E\";ERR\n40 UNTIL 0\n50 ? \"DONE\"\n",
       "E11\n\nERROR-   23 ?WHILE  AT LINE 40\n", {}},
      {"an ON into the body of a WHILE",
       "10 ON 1 GOTO 30\n20 WHILE 1\n30 I=I+1:? I;\n40 WEND\n50 ? \"DONE\"\n",
       "1\nERROR-   24 ?REPEAT  AT LINE 40\n", {}},
      {"a jump into the line of a WEND",
       "10 GOTO 30\n20 WHILE I<3\n30 I=I+1:? I;:WEND\n50 ? \"DONE\"\n",
       "1\nERROR-   24 ?REPEAT  AT LINE 30\n", {}},
      {"a GOSUB inside a REPEAT left by GOTO",
       "10 REPEAT :GOSUB 100\n20 UNTIL 0\n30 ? \"X\":END\n100 GOTO 20\n",
       "\nERROR-   22 ?NEST  AT LINE 20\n", {}},
      {"an UNTIL in the body of an IF, and another that goes round",
       "10 REPEAT :I=I+1:IF I=2 THEN UNTIL 1:? \"U\";\n20 ? I;\n30 IF I<3 THEN UNTIL 0\n"
       "40 ? \"DONE\"\n",
       "1U2\nERROR-   23 ?WHILE  AT LINE 30\n", {"--quirks"}},
      // ---- EXEC finds only a PROC, GO#, TRAP # and ON ... GO# only a label;
      // of a name declared as both, the declaration that took it over from
      // the other kind counts.
      {"GO# of a name only a PROC has",
       "10 TRAP 100\n20 GO# P\n30 ? \"NO\":END\n40 PROC P\n50 ? \"IN P\":END\n60 ENDPROC\n"
       "100 ? \"E\";ERR;\" \";ERL\n",
       "E30 20\n", {"--quirks"}},
      {"EXEC of a name only a label has",
       "10 TRAP 100\n20 EXEC Q\n30 ? \"NO\":END\n40 # Q\n50 ? \"IN Q\":END\n"
       "100 ? \"E\";ERR;\" \";ERL:ENDPROC\n",
       "E29 20\nNO\n", {"--quirks"}},
      {"a label, then a PROC of its name",
       "10 EXEC P:? \"BACK\":GO# P\n20 ? \"X\":END\n30 # P:? \"LAB\":END\n"
       "40 PROC P:? \"PROC\":ENDPROC\n",
       "PROC\nBACK\n\nERROR-   30 ?#  AT LINE 10\n", {"--quirks"}},
      {"a PROC, then a label of its name",
       "10 TRAP 100:EXEC P:? \"BACK\":END\n30 PROC P:? \"PROC\":ENDPROC\n40 # P:? \"LAB\":END\n"
       "100 ? \"E\";ERR;\" \";ERL:GO# P\n",
       "E29 10\nLAB\n", {"--quirks"}},
      {"a label, a PROC and a label of one name",
       "5 GO# P\n10 # P:? \"L10\":END\n20 PROC P:? \"P20\":ENDPROC\n30 # P:? \"L30\":END\n",
       "L30\n", {"--quirks"}},
      {"a PROC, a label and a PROC of one name",
       "5 EXEC P:? \"B\":END\n10 PROC P:? \"P10\":ENDPROC\n20 # P:? \"L20\":END\n"
       "30 PROC P:? \"P30\":ENDPROC\n",
       "P30\nB\n", {"--quirks"}},
      {"two PROCs of one name",
       "10 EXEC P:? \"BACK\":END\n30 PROC P:? \"FIRST\":ENDPROC\n40 PROC P:? \"SECOND\":ENDPROC\n",
       "FIRST\nBACK\n", {}},
      {"TRAP # of a name only a PROC has",
       "10 TRAP 100:TRAP #E:? \"SET\":GO# Q\n20 ? \"X\":END\n30 PROC E:? \"PROC E\":ENDPROC\n"
       "40 # Q:? \"Q\"\n100 ? \"E\";ERR;\" \";ERL\n",
       "E30 10\n", {"--quirks"}},
      {"ON GO# and ON EXEC of the other kind",
       "10 TRAP 100:ON 1 GO# P\n20 ? \"X\":END\n30 PROC P:? \"PROC\":ENDPROC\n"
       "100 ? \"E\";ERR;\" \";ERL:TRAP 200:ON 1 EXEC L:? \"Y\":END\n110 # L:? \"LAB\":END\n"
       "200 ? \"F\";ERR;\" \";ERL\n",
       "E30 10\nF29 100\n", {"--quirks"}},
      {"ON GO# of the other kind not chosen",
       "10 ON 2 GO# P,L\n20 ? \"X\":END\n30 PROC P:? \"PROC\":ENDPROC\n40 # L:? \"LAB\"\n",
       "LAB\n", {"--quirks"}},
      {"a PROC, a label and two PROCs of one name",
       "10 EXEC P:? \"B\":END\n20 PROC P:? \"P20\":ENDPROC\n30 #P:? \"L30\":END\n"
       "40 PROC P:? \"P40\":ENDPROC\n50 PROC P:? \"P50\":ENDPROC\n",
       "P40\nB\n", {}},
      // ---- RESTORE # finds only a label, as GO# does, and reads from the
      // DATA after the label the name stands for.
      {"RESTORE # of a label a later PROC takes the name from",
       "10 RESTORE #P\n20 READ A:? A\n30 END\n40 #P\n50 DATA 5\n60 PROC P\n70 ENDPROC\n",
       "\nERROR-   30 ?#  AT LINE 10\n", {"--quirks"}},
      {"RESTORE # of a name only a PROC has",
       "10 RESTORE #P\n20 READ A:? A\n30 END\n40 PROC P\n50 DATA 5\n70 ENDPROC\n",
       "\nERROR-   30 ?#  AT LINE 10\n", {"--quirks"}},
      {"RESTORE # of a name nothing declares",
       "10 RESTORE #Q\n20 READ A:? A\n30 END\n50 DATA 5\n",
       "\nERROR-   30 ?#  AT LINE 10\n", {"--quirks"}},
      {"RESTORE # that finds no label leaves READ where it was",
       "10 TRAP 100:RESTORE #P:? \"NO\"\n20 READ A:? A\n30 END\n40 #P\n50 DATA 5\n60 PROC P\n"
       "70 ENDPROC\n100 ? \"E\";ERR;\" \";ERL:READ A:? A\n110 DATA 7\n",
       "E30 10\n5\n", {"--quirks"}},
      {"RESTORE # of a label that takes the name from a PROC before it",
       "10 RESTORE #P\n20 READ A:? A\n30 END\n35 PROC P\n36 ENDPROC\n40 #P\n50 DATA 5\n",
       "5\n", {}},
      {"RESTORE # of a label, a PROC and a label of one name",
       "5 RESTORE #P:READ A:? A\n6 END\n10 #P\n15 DATA 1\n20 PROC P:ENDPROC\n30 #P\n35 DATA 3\n",
       "3\n", {}},
      {"RESTORE # of a name two PROCs and two labels declare",
       "5 RESTORE #P:READ A:? A\n6 END\n10 PROC P:ENDPROC\n15 DATA 1\n20 #P\n"
       "30 PROC P:ENDPROC\n35 DATA 3\n40 #P\n45 DATA 4\n",
       "4\n", {}},
      {"RESTORE # of a label declared twice",
       "5 RESTORE #P:READ A:? A\n6 END\n10 #P\n15 DATA 1\n30 #P\n35 DATA 3\n",
       "1\n", {}},
  };
  return all;
}

// A GOSUB that never runs, in front of a shape's first line.
constexpr const char* kGosubNeverRun = "1 IF 0 THEN GOSUB 1\n";

std::vector<ScreenCase> cases() {
  static std::deque<std::string> names;  // (the cases point into it)
  std::vector<ScreenCase> all;
  for (const Shape& shape : shapes()) {
    names.push_back(shape.name);
    all.push_back({names.back().c_str(), shape.source, shape.screen, "prog.tbas", shape.options});
    names.push_back(std::string(shape.name) + ", with a GOSUB that never runs");
    all.push_back({names.back().c_str(), kGosubNeverRun + shape.source, shape.screen, "prog.tbas",
                   shape.options});
    // The whole-number NEXT of --int reads the stack itself.
    std::vector<std::string> whole = shape.options;
    whole.push_back("--int");
    names.push_back(std::string(shape.name) + ", --int");
    all.push_back({names.back().c_str(), shape.source, shape.screen, "prog.tbas", whole});
  }
  return all;
}

class OneStack : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(OneStack, ShowsWhatTurboBasicXlShows) { expectScreenAtEveryLevel(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Programs, OneStack, ::testing::ValuesIn(cases()), screenCaseName);

}  // namespace
}  // namespace kvl::test
