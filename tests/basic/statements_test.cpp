// The statement parsers, family by family: for each source line the tree of
// its statements and every message, with file, line and column.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "basic/dim_facts.h"
#include "parse_test_support.h"

namespace kvl {
namespace {

using test::dump;
using test::dumpLine;
using test::ParseRun;
using test::ParseSettings;
using test::atari;
using test::turbo;

ParseSettings strict(ParseSettings s) {
  s.strict = true;
  return s;
}
ParseSettings withQuirks(ParseSettings s) {
  s.quirks = true;
  return s;
}
// The end of the warning at a line --quirks keeps as the interpreter's
// error line.
constexpr const char* kKeptText =
    "; the interpreter keeps the line and stops with error 17 there\n";
ParseSettings noNumbers(ParseSettings s) {
  s.noLineNumbers = true;
  return s;
}
// Turbo-BASIC XL with the --xmem and --modern words.
ParseSettings extended() {
  ParseSettings s = turbo();
  s.extensions = 3;
  return s;
}

struct Case {
  ParseSettings settings;
  const char* source;
  const char* tree;      // the statements of every line, lines separated by " / "
  std::string messages;  // every printed line, each followed by '\n'
};

std::string treeOf(const ParseRun& run) {
  std::string s;
  for (std::size_t i = 0; i < run.program.lines.size(); ++i) {
    s += (i ? " / " : "") + dumpLine(run.program.lines[i], &run.program.variables);
  }
  return s;
}

template <std::size_t N>
void check(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    ParseRun run(c.source, c.settings);
    EXPECT_EQ(treeOf(run), c.tree) << c.source;
    EXPECT_EQ(run.messages(), c.messages) << c.source;
  }
}

// ---- Choosing the parser.

TEST(Statements, Dispatch) {
  const Case cases[] = {
      {atari(), "10 THEN", "", "prog.bas(1,4): error KVL017: a statement cannot start with THEN\n"},
      {turbo(), "10 SIN(1)", "",
       "prog.bas(1,4): error KVL017: a statement cannot start with SIN\n"},
      // Atari BASIC reads an element of an array named SIN there.
      {atari(), "10 SIN(1)", "LET target=SIN(1)",
       "prog.bas(1,10): error KVL017: expected '=' after end of line\n"},
      {atari(), "10 =5", "", "prog.bas(1,4): error KVL017: a statement cannot start with '='\n"},
      {atari(), "10 BYE:DEG:RAD:END:RETURN:STOP:POP:CLR",
       "BYE : DEG : RAD : END : RETURN : STOP : POP : CLR", ""},
      {turbo(), "10 REPEAT:WEND:ELSE:ENDIF:DO:LOOP:EXIT:ENDPROC",
       "REPEAT : WEND : ELSE : ENDIF : DO : LOOP : EXIT : ENDPROC", ""},
      {atari(), "10 END 5", "END",
       "prog.bas(1,8): error KVL017: expected ':' or end of line, found number 5\n"},
      // Turbo-BASIC XL words are names in Atari BASIC.
      {atari(), "10 REPEAT", "LET target=REPEAT",
       "prog.bas(1,10): error KVL017: expected '=' after end of line\n"},
      // Turbo-BASIC XL takes a number after EXIT and leaves the loop
      // whatever it is; a string or more after the number it refuses.
      {turbo(), "10 EXIT X", "EXIT", "prog.bas(1,9): error KVL017: EXIT takes no value\n"},
      {turbo(), "10 EXIT 1+2:PRINT", "EXIT : PRINT code=PRINT",
       "prog.bas(1,10): error KVL017: EXIT takes no value\n"},
      {turbo(), "10 EXIT \"A\"", "EXIT", "prog.bas(1,9): error KVL042: expected a number\n"},
      {turbo(), "10 EXIT X Y", "EXIT",
       "prog.bas(1,11): error KVL017: expected ':' or end of line, found variable Y\n"},
      {turbo(), "10 #L:X=1", "LABEL name=L : LET target=X value=1", ""},
      {turbo(), "10 X=1:#L", "LET target=X value=1 : LABEL name=L",
       "prog.bas(1,8): error KVL017: a label has to be the first statement of its line\n"},
      {turbo(), "10 --", "REM", ""},
  };
  check(cases);
}

// Every statement word of the keyword table begins a statement: none is
// refused as a word that cannot start one.
TEST(Statements, EveryStatementWordHasItsParser) {
  ParseSettings all = turbo();
  all.extensions = kExtensionXmem | kExtensionModern;
  for (const Keyword& keyword : keywordTable()) {
    if (keyword.keywordClass != KeywordClass::Statement) continue;
    const std::string word(keyword.name);
    const ParseRun run("10 " + word + (word == "IF" ? " 1 THEN" : ""), all);
    EXPECT_EQ(run.messages().find("cannot start with"), std::string::npos)
        << word << ": " << run.messages();
  }
}

// ---- Assignment, IF, FOR and NEXT.

TEST(Statements, LetIfForNext) {
  const Case cases[] = {
      {atari(), "10 LET 5=3", "", "prog.bas(1,8): error KVL017: LET needs a variable\n"},
      {atari(), "10 X", "LET target=X",
       "prog.bas(1,5): error KVL017: expected '=' after end of line\n"},
      {atari(), "10 IF X THEN PRINT 1: PRINT 2",
       "IF if=X {PRINT code=PRINT items=[1] : PRINT code=PRINT items=[2]}", ""},
      {atari(), "10 IF X THEN 10", "IF if=X {GOTO jump=10 line=10}", ""},
      {atari(), "10 IF X", "IF if=X", "prog.bas(1,8): error KVL043: expected THEN\n"},
      {turbo(), "10 IF X", "BLOCKIF if=X", ""},
      {turbo(), "10 IF X:PRINT", "BLOCKIF if=X : PRINT code=PRINT", ""},
      {turbo(), "10 IF X THEN PROC A", "IF if=X",
       "prog.bas(1,14): error KVL017: PROC has to be the first statement on its line\n"},
      {atari(), "10 IF ) THEN PRINT", "IF",
       "prog.bas(1,7): error KVL040: expected a value, found ')'\n"},
      {atari(), "10 NEXT", "", "prog.bas(1,8): error KVL017: NEXT needs the loop variable\n"},
      {atari(), "10 NEXT A$", "", "prog.bas(1,9): error KVL017: NEXT needs the loop variable\n"},
      {atari(), "10 NEXT I", "NEXT var=I", ""},
      {atari(), "10 FOR I=1 TO 9 STEP -1", "FOR var=I start=1 limit=9 step=-1", ""},
  };
  check(cases);
}

// What follows THEN and a line number never runs: the jump is taken when
// the condition holds and the rest of the line is skipped when not, so it
// is the IF's tail, read and checked but apart from its body. Warning 55 at
// the first of it that would do something, once for the outermost such IF;
// a line it names need not exist.
TEST(Statements, TheRestOfTheLineAfterThenAndALineNumber) {
  const std::string neverRuns =
      ": warning KVL055: this never runs: after THEN and a line number, the jump is taken when "
      "the condition holds, and the rest of the line is skipped when it does not\n";
  const Case cases[] = {
      {atari(), "10 IF X THEN 20:PRINT 1:DATA 2\n20 READ A",
       "IF if=X {GOTO jump=20 line=20} tail={PRINT code=PRINT items=[1] : DATA data=[2]} / READ "
       "vars=[A]",
       "prog.bas(1,17)" + neverRuns},
      {turbo(), "10 IF X THEN 10:WEND", "IF if=X {GOTO jump=10 line=10} tail={WEND}",
       "prog.bas(1,17)" + neverRuns},
      // REM and DATA (each to the end of the line) do nothing where they
      // stand: no warning for them.
      {atari(), "10 IF X THEN 10:REM A:POKE 1,2",
       "IF if=X {GOTO jump=10 line=10} tail={REM text=\" A:POKE 1,2\"}", ""},
      {turbo(), "10 IF X THEN 10:DATA 1:POKE 1,2",
       "IF if=X {GOTO jump=10 line=10} tail={DATA data=[1:POKE 1|2]}", ""},
      {atari(), "10 IF X THEN 10:POKE 1,2:DATA 1",
       "IF if=X {GOTO jump=10 line=10} tail={POKE value=2 addr=1 : DATA data=[1]}",
       "prog.bas(1,17)" + neverRuns},
      {atari(), "10 IF X THEN 10::", "IF if=X {GOTO jump=10 line=10}", ""},
      {atari(), "10 IF X THEN 10:GOTO 999",
       "IF if=X {GOTO jump=10 line=10} tail={GOTO jump=999 line=999}",
       "prog.bas(1,17)" + neverRuns},
      // An IF in the rest of the line is part of what never runs.
      {atari(), "10 IF X THEN 10:IF Y THEN 10:PRINT",
       "IF if=X {GOTO jump=10 line=10} tail={IF if=Y {GOTO jump=10 line=10} tail={PRINT "
       "code=PRINT}}",
       "prog.bas(1,17)" + neverRuns},
      // Behind THEN and statements, THEN and a line number end the line the same way.
      {atari(), "10 IF X THEN PRINT:IF Y THEN 10:PRINT 2",
       "IF if=X {PRINT code=PRINT : IF if=Y {GOTO jump=10 line=10} tail={PRINT code=PRINT "
       "items=[2]}}",
       "prog.bas(1,33)" + neverRuns},
      // PROC and a label are refused there, as anywhere after the first
      // statement.
      {turbo(), "10 IF X THEN 10:#L", "IF if=X {GOTO jump=10 line=10} tail={LABEL name=L}",
       "prog.bas(1,17): error KVL017: a label has to be the first statement of its line\n"
       "prog.bas(1,17)" +
           neverRuns},
      {turbo(), "10 IF X THEN 10:PROC P", "IF if=X {GOTO jump=10 line=10}",
       "prog.bas(1,17): error KVL017: PROC has to be the first statement on its line\n"},
      // No ':' after the number: the line's own list reports what follows.
      {atari(), "10 IF X THEN 10 PRINT", "IF if=X {GOTO jump=10 line=10}",
       "prog.bas(1,17): error KVL017: expected ':' or end of line, found PRINT\n"},
  };
  check(cases);
}

// Words written together, as the interpreters split them.
TEST(Statements, WordsWrittenTogether) {
  auto notRead = [](const char* where, const char* word, const char* read) {
    return std::string("prog.bas(") + where + "): warning KVL230: " + word + " is read as NOT " +
           read +
           " here, as the interpreter reads it: a name that begins with NOT is one only where a "
           "value is stored\n";
  };
  const Case cases[] = {
      // The number after NOT ends where a number ends; what follows it is
      // read on, after an operand.
      {atari(), "10 IFNOT1THEN10", "IF if=(NOT 1) {GOTO jump=10 line=10}",
       notRead("1,6", "NOT1", "1")},
      {turbo(), "10 IFNOT1THEN10", "IF if=(NOT 1) {GOTO jump=10 line=10}",
       notRead("1,6", "NOT1", "1")},
      {atari(), "10 IF NOT1.5THEN 10", "IF if=(NOT 1.5) {GOTO jump=10 line=10}",
       notRead("1,7", "NOT1.5", "1.5")},
      {atari(), "10 A=NOT1OR1", "LET target=A value=((NOT 1) OR 1)", notRead("1,6", "NOT1", "1")},
      {atari(), "10 A=NOT1X", "LET target=A value=(NOT 1)",
       notRead("1,6", "NOT1", "1") +
           "prog.bas(1,10): error KVL017: expected ':' or end of line, found variable X\n"},
      // Where a value is stored, the name stays whole.
      {atari(), "10 READ NOT1X:LET NOT1Y=2", "READ vars=[NOT1X] : LET target=NOT1Y value=2", ""},
      {atari(), "10 ONA+1GOTO10,10", "ON value=(A + 1) lines=[10,10]", ""},
      {turbo(), "10 ON X GOSUBA", "ON value=X targets=[A] gosub", ""},
      {atari(), "10 GO T.10", "GOTO jump=10 line=10", ""},
      {atari(), "10 PRINT5.:PRINT0.1", "PRINT code=PRINT items=[5] : PRINT code=PRINT items=[0.1]",
       ""},
      // TIME$= abbreviated takes its '=' with it.
      {turbo(), "10 TI.\"000000\":TIME$.A$", "TIME$= value=\"000000\" : TIME$= value=A$", ""},
      {turbo(), "10 TI.=\"0\"",
       "TIME$=", "prog.bas(1,7): error KVL040: expected a value, found '='\n"},
      {turbo(), "10 datax=1", "DATA data=[X=1]", ""},
  };
  check(cases);
}

// A statement word where the interpreter reads a name is the variable of
// that name.
TEST(Statements, StatementWordsAsVariables) {
  const Case cases[] = {
      {atari(), "10 LET NEW=5:PRINT \"NEW=\";NEW",
       "LET target=NEW value=5 : PRINT code=PRINT items=[\"NEW=\"; NEW]", ""},
      {turbo(), "10 LET CLR=3:PRINT DIM*NEW",
       "LET target=CLR value=3 : PRINT code=PRINT items=[(DIM * NEW)]", ""},
      {atari(), "10 PRINT REM:A=DATA", "PRINT code=PRINT items=[REM] : LET target=A value=DATA",
       ""},
      {atari(), "10 FOR END=1 TO 2:NEXT END", "FOR var=END start=1 limit=2 : NEXT var=END", ""},
      {atari(), "10 DIM PRINT(3):LET PRINT(1)=2",
       "DIM dim=[PRINT(3)] : LET target=PRINT(1) value=2", ""},
      // NOTE is a name where a value is stored, NOT E where one is read.
      {atari(), "10 LET NOTE=1:A=NOTE", "LET target=NOTE value=1 : LET target=A value=(NOT E)",
       "prog.bas(1,17): warning KVL230: NOTE is read as NOT E here, as the interpreter reads it: "
       "a name that begins with NOT is one only where a value is stored\n"},
      {turbo(), "10 A=GOTO+1", "LET target=A",
       "prog.bas(1,6): error KVL040: expected a value, found GOTO\n"},
      // A function's name after LET is a variable of that name.
      {atari(), "10 LET SIN=1", "LET target=SIN value=1", ""},
  };
  check(cases);
}

// Where a statement stores into a variable, both interpreters read a
// function's name (and NOT) as a variable of that name: Atari BASIC
// wherever a variable stands (an element only in an assignment), Turbo-BASIC
// XL where the name is followed, with no blank between, by the end of the
// line, ':', ';', '^' or a comparison. DIM of one both refuse.
TEST(Statements, FunctionNamesWhereAVariableIsStored) {
  const char* readNeeds = "error KVL017: READ needs a variable to read into\n";
  const Case cases[] = {
      {atari(), "10 SIN=3:CHR$=\"A\"", "LET target=SIN value=3 : LET target=CHR$ value=\"A\"", ""},
      {atari(), "10 SIN(1)=3:CHR$(2)=\"A\"",
       "LET target=SIN(1) value=3 : LET target=CHR$(2) value=\"A\"", ""},
      {atari(), "10 FOR SIN = 1 TO 3:NEXT SIN", "FOR var=SIN start=1 limit=3 : NEXT var=SIN", ""},
      {atari(), "10 READ PEEK,COS,STR$", "READ vars=[PEEK,COS,STR$]", ""},
      {atari(), "10 INPUT #1,RND,ASC", "INPUT #=1 vars=[RND,ASC]", ""},
      {atari(), "10 GET #1,ASC:STATUS #1,SIN:NOTE #1,SIN,COS",
       "GET #=1 vars=[ASC] : STATUS #=1 vars=[SIN] : NOTE #=1 vars=[SIN,COS]", ""},
      {atari(), "10 LOCATE 1,1,SIN", "LOCATE target=SIN values=[1,1]", ""},
      {atari(), "10 NOT=5:READ NOT", "LET target=NOT value=5 : READ vars=[NOT]", ""},
      {atari(), "10 READ SIN(1)", "READ", std::string("prog.bas(1,9): ") + readNeeds},
      {atari(), "10 DIM SIN(3)", "DIM", "prog.bas(1,8): error KVL017: DIM needs a variable\n"},
      {turbo(), "10 SIN=3:DPEEK=1:RND=2",
       "LET target=SIN value=3 : LET target=DPEEK value=1 : "
       "LET target=RND value=2",
       ""},
      {turbo(), "10 FOR SIN=1 TO 3:NEXT SIN", "FOR var=SIN start=1 limit=3 : NEXT var=SIN", ""},
      {turbo(), "10 READ A,PEEK:INPUT INKEY$", "READ vars=[A,PEEK] : INPUT vars=[INKEY$]", ""},
      {turbo(), "10 GET ASC:%GET #1,SIN:LOCATE 1,1,COS",
       "GET vars=[ASC] : %GET #=1 vars=[SIN] : LOCATE target=COS values=[1,1]", ""},
      {turbo(), "10 READ NOT:NOT=1", "READ vars=[NOT] : LET target=NOT value=1", ""},
      // Followed by a ',', a blank or a bracket, Turbo-BASIC XL refuses it.
      {turbo(), "10 READ SIN,COS", "READ", std::string("prog.bas(1,9): ") + readNeeds},
      {turbo(), "10 READ RND ", "READ", std::string("prog.bas(1,9): ") + readNeeds},
      {turbo(), "10 SIN =3", "",
       "prog.bas(1,4): error KVL017: a statement cannot start with SIN\n"},
      {turbo(), "10 LET SIN(1)=3", "", "prog.bas(1,8): error KVL017: LET needs a variable\n"},
      {turbo(), "10 NOTE #1,SIN,B", "NOTE #=1",
       "prog.bas(1,12): error KVL017: expected a variable to put the answer in\n"},
      {turbo(), "10 FOR SIN =1 TO 2", "",
       "prog.bas(1,8): error KVL017: FOR needs a numeric variable\n"},
  };
  check(cases);
}

// AND, OR, DIV, MOD, EXOR, TO, STEP and THEN where a statement stores into
// a variable, and where a value is read, are a variable of that name:
// Atari BASIC reads them so wherever a variable or a value stands (at the
// start of a statement where '=' or '(' follows), Turbo-BASIC XL where the
// word is followed, with no blank between, by the end of the line, ':',
// ';', '^' or a comparison. The clause word after such a variable is the
// clause word, also written against what follows it.
TEST(Statements, OperatorWordsWhereAVariableIsStored) {
  const Case cases[] = {
      {atari(), "10 AND=5:LET OR=1:THEN(1)=2",
       "LET target=AND value=5 : LET target=OR value=1 : LET target=THEN(1) value=2", ""},
      {atari(), "10 FOR TO=1 TO 2:NEXT TO", "FOR var=TO start=1 limit=2 : NEXT var=TO", ""},
      {atari(), "10 FOR I=TO TO3 STEP STEP", "FOR var=I start=TO limit=3 step=STEP", ""},
      {atari(), "10 READ STEP,THEN:INPUT #1,AND", "READ vars=[STEP,THEN] : INPUT #=1 vars=[AND]",
       ""},
      {atari(), "10 GET #1,TO:STATUS #1,STEP:NOTE #1,TO,OR",
       "GET #=1 vars=[TO] : STATUS #=1 vars=[STEP] : NOTE #=1 vars=[TO,OR]", ""},
      {atari(), "10 LOCATE 1,1,THEN:DIM AND(3)",
       "LOCATE target=THEN values=[1,1] : DIM dim=[AND(3)]", ""},
      {atari(), "10 IF THEN THEN TO=1", "IF if=THEN {LET target=TO value=1}", ""},
      {atari(), "10 ON TO GOTO20\n20 END", "ON value=TO lines=[20] / END", ""},
      {atari(), "10 IF 1> THEN 30", "IF if=(1 > THEN)",
       "prog.bas(1,15): error KVL043: expected THEN\n"},
      // At the start of a statement with no assignment after it, the word.
      {atari(), "10 TO:AND", "",
       "prog.bas(1,4): error KVL017: a statement cannot start with TO\n"
       "prog.bas(1,7): error KVL017: a statement cannot start with AND\n"},
      {turbo(), "10 AND=5:READ TO:FOR STEP=1 TO 2:NEXT STEP",
       "LET target=AND value=5 : READ vars=[TO] : FOR var=STEP start=1 limit=2 : NEXT var=STEP",
       ""},
      {turbo(), "10 DIV=1:MOD=2:EXOR=3:IF 1 THEN THEN=4",
       "LET target=DIV value=1 : LET target=MOD value=2 : LET target=EXOR value=3 : "
       "IF if=1 {LET target=THEN value=4}",
       ""},
      {turbo(), "10 GET #1,TO:%GET #1,OR:LOCATE 1,1,AND",
       "GET #=1 vars=[TO] : %GET #=1 vars=[OR] : LOCATE target=AND values=[1,1]", ""},
      // Followed by a ',', a blank or a bracket, Turbo-BASIC XL refuses it.
      {turbo(), "10 READ TO,STEP", "READ",
       "prog.bas(1,9): error KVL017: READ needs a variable to read into\n"},
      {turbo(), "10 AND =5", "",
       "prog.bas(1,4): error KVL017: a statement cannot start with AND\n"},
      {turbo(), "10 DIM AND(3)", "DIM", "prog.bas(1,8): error KVL017: DIM needs a variable\n"},
      {turbo(), "10 NOTE #1,TO,B", "NOTE #=1",
       "prog.bas(1,12): error KVL017: expected a variable to put the answer in\n"},
      {turbo(), "10 FOR TO =1 TO 2", "",
       "prog.bas(1,8): error KVL017: FOR needs a numeric variable\n"},
  };
  check(cases);
}

// ---- Jumps, TRAP and RESTORE.

TEST(Statements, JumpsTrapAndRestore) {
  const char* trapHint =
      "error KVL044: this program has no line numbers to go by (--no-line-numbers): TRAP takes a "
      "label (TRAP #NAME); TRAP 40000 switches it off\n";
  const std::string trapAt6 = std::string("prog.bas(1,6): ") + trapHint;
  const Case cases[] = {
      {atari(), "10 GOTO X", "GOTO jump=X", ""},
      {atari(), "10 GOTO 32768", "GOTO jump=32768",
       "prog.bas(1,9): error KVL044: a line number must be a whole number in 0..32767\n"},
      {atari(), "10 GO TO 10:GOSUB 10", "GOTO jump=10 line=10 : GOSUB jump=10 line=10", ""},
      {atari(), "10 TRAP 40000", "TRAP jump=40000 line=40000", ""},
      // A constant is rounded; one below 0 or past 65535 is no line.
      {atari(), "10 TRAP 1.5", "TRAP jump=1.5 line=2", ""},
      {atari(), "10 TRAP 65535.4", "TRAP jump=65535.4 line=65535", ""},
      {atari(), "10 TRAP -1", "TRAP jump=-1", ""},
      {atari(), "10 TRAP -0.4", "TRAP jump=-0.4", ""},
      {atari(), "10 TRAP 65536", "TRAP jump=65536", ""},
      {atari(), "10 TRAP 100", "TRAP jump=100 line=100", ""},
      {atari(), "10 TRAP X*10", "TRAP jump=(X * 10)", ""},
      {atari(), "10 TRAP \"A\"", "TRAP jump=\"A\"",
       "prog.bas(1,9): error KVL042: expected a number\n"},
      {turbo(), "10 TRAP #ERR", "TRAP label name=ERR", ""},
      {noNumbers(turbo()), "TRAP 100", "TRAP jump=100 line=100", trapAt6},
      {noNumbers(turbo()), "TRAP X", "TRAP jump=X", trapAt6},
      {noNumbers(turbo()), "TRAP 40000", "TRAP jump=40000 line=40000", ""},
      {noNumbers(turbo()), "TRAP #E", "TRAP label name=E", ""},
      {atari(), "10 RESTORE", "RESTORE", ""},
      {atari(), "10 RESTORE 100:RESTORE N", "RESTORE jump=100 line=100 : RESTORE jump=N", ""},
      {atari(), "10 RESTORE 1.5", "RESTORE jump=1.5",
       "prog.bas(1,12): error KVL044: a line number must be a whole number in 0..32767\n"},
      {turbo(), "10 RESTORE #D1", "RESTORE label name=D1", ""},
      {noNumbers(turbo()), "RESTORE 5", "RESTORE",
       "prog.bas(1,9): error KVL044: this program has no line numbers to go by "
       "(--no-line-numbers): RESTORE takes a label (RESTORE #NAME)\n"},
      {noNumbers(turbo()), "RESTORE", "RESTORE", ""},
  };
  check(cases);
}

// ---- ON, procedures and labels.

TEST(Statements, OnProceduresAndLabels) {
  const Case cases[] = {
      {atari(), "10 ON X GOTO 10,Y", "ON value=X targets=[10,Y]", ""},
      {atari(), "10 ON X GOTO 10, 40000", "ON value=X lines=[10]",
       "prog.bas(1,18): error KVL044: a line number must be a whole number in 0..32767\n"},
      {atari(), "10 ON X PRINT", "ON value=X",
       "prog.bas(1,9): error KVL017: expected GOTO, GOSUB, EXEC or GO# after ON\n"},
      {turbo(), "10 ON X EXEC A,B", "ON value=X exec names=[A,B]", ""},
      {turbo(), "10 ON X GO# #L1,L2", "ON value=X go# names=[L1,L2]", ""},
      {turbo(), "10 ON X EXEC", "ON value=X exec",
       "prog.bas(1,13): error KVL017: ON ... EXEC needs a name\n"},
      {turbo(), "10 PROC DRAW", "PROC name=DRAW", ""},
      {turbo(), "10 EXEC DRAW:EXEC PLOT", "EXEC name=DRAW : EXEC name=PLOT", ""},
      {turbo(), "10 GO# #L1:GO# L2", "GO# name=L1 : GO# name=L2", ""},
      {turbo(), "10 EXEC 5", "EXEC", "prog.bas(1,9): error KVL017: EXEC needs a name\n"},
      {turbo(), "10 PROC A$", "PROC", "prog.bas(1,9): error KVL017: PROC needs a name\n"},
      {turbo(), "10 X=1:PROC A", "LET target=X value=1",
       "prog.bas(1,8): error KVL017: PROC has to be the first statement on its line\n"},
      {turbo(), "10 UNTIL X>5:WHILE 1", "UNTIL if=(X > 5) : WHILE if=1", ""},
      {turbo(), "10 WHILE A$", "WHILE if=A$", "prog.bas(1,10): error KVL042: expected a number\n"},
  };
  check(cases);
}

// The byte code keeps the number of ON's targets in one byte, and no line
// of the interpreter holds more than 255 of them: a 256th is refused, not
// counted round to none, and once however long the list goes on (long
// before it could pass the memory). ON ... EXEC and ON ... GO# count their
// names so.
TEST(Statements, OnTakesAtMost255Targets) {
  struct ListCase {
    ParseSettings settings;
    const char* head;    // the statement up to its list
    const char* target;  // an entry of the list
    int count;
  };
  const ListCase cases[] = {
      {atari(), "10 ON X GOTO ", "10", 255}, {atari(), "10 ON X GOTO ", "10", 256},
      {atari(), "10 ON X GOSUB ", "10", 300}, {atari(), "10 ON X GOTO ", "Y", 256},
      {turbo(), "10 ON X EXEC ", "A", 255},   {turbo(), "10 ON X EXEC ", "A", 256},
      {turbo(), "10 ON X GO# ", "L", 256},
      // A list far past the memory is refused once, at the same place.
      {atari(), "10 ON X GOTO ", "10", 100000}, {turbo(), "10 ON X EXEC ", "P", 100000},
  };
  for (const ListCase& c : cases) {
    std::string source = c.head;
    std::size_t column256 = 0;
    for (int i = 1; i <= c.count; ++i) {
      if (i > 1) source += ',';
      if (i == 256) column256 = source.size() + 1;
      source += c.target;
    }
    ParseRun run(source, c.settings);
    const std::string expected =
        c.count <= 255 ? ""
                       : "prog.bas(1," + std::to_string(column256) +
                             "): error KVL014: ON takes at most 255 targets\n";
    EXPECT_EQ(run.messages(), expected) << c.head << c.target << " x" << c.count;
  }
}

// ---- RUN, TIME$=, the editor's commands and the switches.

TEST(Statements, RunTimeEditorCommandsAndSwitches) {
  const char* notAvailable = " only says it is not available: a compiled program has no program text\n";
  auto warn = [&](const char* where, const char* word) {
    return std::string("prog.bas(") + where + "): warning KVL219: " + word + notAvailable;
  };
  const std::string list = warn("1,4", "LIST");
  const std::string listThenComma =
      list + "prog.bas(1,14): error KVL017: expected ':' or end of line, found ','\n";
  const std::string load = "prog.bas(1,9): error KVL042: expected a string\n" + warn("1,4", "LOAD");
  const std::string renum =
      "prog.bas(1,15): error KVL017: RENUM needs 3 numbers\n" + warn("1,4", "RENUM");
  const std::string enter = warn("1,4", "ENTER");
  const std::string starLMinus = warn("1,4", "*L-");
  const std::string starL = warn("1,4", "*L");
  const std::string dump = warn("1,4", "DUMP");
  const std::string del = warn("1,4", "DEL");
  const std::string csave = warn("1,4", "CSAVE") + warn("1,10", "CLOAD") + warn("1,16", "SAVE");
  const Case cases[] = {
      {atari(), "10 RUN", "RUN", ""},
      {atari(), "10 RUN \"D:GAME\"", "RUN value=\"D:GAME\"", ""},
      {atari(), "10 RUN 5", "RUN value=5", "prog.bas(1,8): error KVL042: expected a string\n"},
      {turbo(), "10 TIME$=\"120000\"", "TIME$= value=\"120000\"", ""},
      {turbo(), "10 TIME$ 5", "TIME$=", "prog.bas(1,10): error KVL017: expected '=' after TIME$\n"},
      {turbo(), "10 PRINT TIME$", "PRINT code=PRINT items=[TIME$()]", ""},
      {atari(), "10 TIME$=\"X\"", "LET target=TIME$ value=\"X\"", ""},
      {atari(), "10 CONT", "EDITOR code=CONT",
       "prog.bas(1,4): warning KVL219: CONT does nothing: there is nothing stopped to go on with\n"},
      {strict(atari()), "10 CONT", "EDITOR code=CONT",
       "prog.bas(1,4): error KVL219: CONT does nothing: there is nothing stopped to go on with\n"},
      {atari(), "10 NEW:DOS", "EDITOR code=NEW : EDITOR code=DOS", ""},
      {atari(), "10 LIST", "EDITOR code=LIST", list},
      {atari(), "10 LIST \"P:\",10,20", "EDITOR code=LIST", list},
      {atari(), "10 LIST 10,20,30", "EDITOR code=LIST", listThenComma},
      {atari(), "10 ENTER \"D:X\"", "EDITOR code=ENTER", enter},
      {atari(), "10 LOAD 5", "EDITOR code=LOAD", load},
      {atari(), "10 CSAVE:CLOAD:SAVE \"C:\"", "EDITOR code=CSAVE : EDITOR code=CLOAD : EDITOR code=SAVE",
       csave},
      {turbo(), "10 RENUM 10,20", "EDITOR code=RENUM", renum},
      {turbo(), "10 DEL 10,20", "EDITOR code=DEL", del},
      {turbo(), "10 DUMP", "EDITOR code=DUMP", dump},
      {turbo(), "10 *L -", "EDITOR code=*L-", starLMinus},
      {turbo(), "10 *L-", "EDITOR code=*L-", starLMinus},
      {turbo(), "10 *L+", "EDITOR code=*L", starL},
      {turbo(), "10 TRACE:TRACE -:TRACE-:TRACE +", "TRACE on : TRACE : TRACE : TRACE on", ""},
      {turbo(), "10 *F:*F-:*F -:*B+:*B-", "*F on : *F : *F : *B on : *B", ""},
  };
  check(cases);
}

// ---- DIM and COM.

TEST(Statements, DimAndCom) {
  const Case cases[] = {
      {atari(), "10 DIM A(3,4),B$(10)", "DIM dim=[A(3,4) B$(10)]", ""},
      {atari(), "10 COM A(2)", "DIM dim=[A(2)]", ""},
      {atari(), "10 DIM A(10):DIM A(5)", "DIM dim=[A(10)] : DIM dim=[A(5)]",
       "prog.bas(1,18): error KVL009: A( is DIMensioned twice\n"},
      {atari(), "10 DIM S$(10),S$(5)", "DIM dim=[S$(10) S$(5)]",
       "prog.bas(1,15): error KVL009: S$ is DIMensioned twice\n"},
      {atari(), "5 CLR\n10 DIM A(10):DIM A(5)", "CLR / DIM dim=[A(10)] : DIM dim=[A(5)]",
       "prog.bas(2,18): warning KVL009: A( is DIMensioned twice; CLR forgot the first one\n"},
      // Lines are parsed in the order of the source, not of their numbers.
      {atari(), "20 CLR\n10 DIM A(1),A(2)", "DIM dim=[A(1) A(2)] / CLR",
       "prog.bas(2,13): warning KVL009: A( is DIMensioned twice; CLR forgot the first one\n"
       "prog.bas(2,1): warning KVL230: line 10 comes after line 20; ENTER puts it in its place, "
       "the last one of a number counts\n"},
      // A DIM that always fails when it runs (a size below 0, a string of no
      // characters) leaves the variable undimensioned: the next DIM is its
      // first.
      {atari(), "10 TRAP 20:DIM Q$(0)\n20 DIM Q$(3)",
       "TRAP jump=20 line=20 : DIM dim=[Q$(0)] / DIM dim=[Q$(3)]", ""},
      {atari(), "10 TRAP 20:DIM Q(-1),Q$(-0.5),R(2,-1)\n20 DIM Q(3),Q$(2),R(1)",
       "TRAP jump=20 line=20 : DIM dim=[Q(-1) Q$(-0.5) R(2,-1)] / DIM dim=[Q(3) Q$(2) R(1)]", ""},
      {atari(), "10 DIM Q$(4)\n20 DIM Q$(0)", "DIM dim=[Q$(4)] / DIM dim=[Q$(0)]",
       "prog.bas(2,8): error KVL009: Q$ is DIMensioned twice\n"},
      {atari(), "10 DIM Q$(0)\n20 DIM Q$(2),Q$(3)", "DIM dim=[Q$(0)] / DIM dim=[Q$(2) Q$(3)]",
       "prog.bas(2,14): error KVL009: Q$ is DIMensioned twice\n"},
      {atari(), "10 DIM X", "DIM",
       "prog.bas(1,8): error KVL009: only strings and arrays can be DIMensioned\n"},
      {atari(), "10 DIM A$(5,5)", "DIM dim=[A$(5,5)]",
       "prog.bas(1,13): error KVL009: a string has only one size\n"},
      {atari(), "10 DIM A(5", "DIM", "prog.bas(1,11): error KVL041: expected ')'\n"},
      {atari(), "10 DIM A(1),B(5", "DIM dim=[A(1)]", "prog.bas(1,16): error KVL041: expected ')'\n"},
      {atari(), "10 DIM 5", "DIM", "prog.bas(1,8): error KVL017: DIM needs a variable\n"},
      // A ',' that ends the list, which Turbo-BASIC XL takes (and stops at
      // with error 9), and one that another ',' follows.
      {turbo(), "10 DIM A(3),", "DIM dim=[A(3)]",
       "prog.bas(1,13): error KVL009: a ',' that ends the list of DIM stops with error 9\n"},
      {atari(), "10 COM A(3),:X=1", "DIM dim=[A(3)] : LET target=X value=1",
       "prog.bas(1,13): error KVL017: DIM needs a variable after the ','\n"},
      {turbo(), "10 DIM A(3),,B(2)", "DIM dim=[A(3)]",
       "prog.bas(1,13): error KVL017: DIM needs a variable\n"},
      {atari(), "10 DIM A$", "DIM", "prog.bas(1,10): error KVL017: expected '(' after A$\n"},
      {atari(), "10 DIM A$(\"X\")", "DIM dim=[A$(\"X\")]",
       "prog.bas(1,11): error KVL042: expected a number\n"},
  };
  check(cases);
}

// With --quirks RESTORE of a constant that is no line is worked out when
// the program runs, as the interpreter does it; without, it is an error
// that --quirks takes. GOTO's stays an error.
TEST(Statements, QuirksWorkOutARestoreOfNoLine) {
  ParseSettings s = atari();
  s.quirks = true;
  const std::string line = "a line number must be a whole number in 0..32767";
  const std::string worked = line + "; it is worked out when the program runs, as in the "
                                    "interpreter\n";
  const Case cases[] = {
      {s, "10 RESTORE -1", "RESTORE jump=-1", "prog.bas(1,12): warning KVL230: " + worked},
      {s, "10 RESTORE 40000", "RESTORE jump=40000", "prog.bas(1,12): warning KVL230: " + worked},
      {s, "10 RESTORE 1.5", "RESTORE jump=1.5", "prog.bas(1,12): warning KVL230: " + worked},
      {s, "10 RESTORE 100", "RESTORE jump=100 line=100", ""},
      {s, "10 GOTO -1", "GOTO jump=-1", "prog.bas(1,9): warning KVL230: " + worked},
      {atari(), "10 RESTORE -1", "RESTORE jump=-1", "prog.bas(1,12): error KVL044: " + line + "\n"},
  };
  check(cases);
}

// The interpreters work a line number out when the jump is taken: they
// round it, and past 32767 it is error 7, below 0 or past 65535 error 3.
// --quirks keeps a constant that is no line as a target worked out so;
// without, it is error 44, one that --quirks takes.
TEST(Statements, QuirksWorkOutAJumpToNoLine) {
  const std::string line = "a line number must be a whole number in 0..32767";
  const std::string worked = "warning KVL230: " + line +
                             "; it is worked out when the program runs, as in the "
                             "interpreter\n";
  const struct {
    const char* source;
    const char* tree;
    std::string messages;  // with --quirks
  } cases[] = {
      {"10 GOTO 29.6", "GOTO jump=29.6", "prog.bas(1,9): " + worked},
      {"10 GOSUB 40000", "GOSUB jump=40000", "prog.bas(1,10): " + worked},
      {"10 IF A THEN 65535.5", "IF if=A {GOTO jump=65535.5}", "prog.bas(1,14): " + worked},
      {"10 ON X GOTO 10,29.6", "ON value=X targets=[10,29.6]", "prog.bas(1,17): " + worked},
      {"10 ON X GOSUB 40000,-1", "ON value=X targets=[40000,-1] gosub",
       "prog.bas(1,15): " + worked + "prog.bas(1,21): " + worked},
  };
  for (const auto& c : cases) {
    for (const ParseSettings& dialect : {atari(), turbo()}) {
      ParseSettings quirks = dialect;
      quirks.quirks = true;
      ParseRun kept(c.source, quirks);
      EXPECT_EQ(treeOf(kept), c.tree) << c.source;
      EXPECT_EQ(kept.messages(), c.messages) << c.source;
      ParseRun refused(c.source, dialect);
      EXPECT_NE(refused.messages().find("error KVL044: " + line), std::string::npos) << c.source;
      EXPECT_EQ(refused.diagnostics->quirkErrors, refused.diagnostics->errors) << c.source;
    }
  }
}

// With --quirks a second DIM of one name compiles: the interpreter stops
// with error 9 when it runs.
TEST(Statements, QuirksCompileASecondDim) {
  ParseSettings s = atari();
  s.quirks = true;
  const std::string twice = " is DIMensioned twice; a DIM of it that runs a second time stops "
                            "with error 9\n";
  const Case cases[] = {
      {s, "10 DIM A(10):DIM A(5)", "DIM dim=[A(10)] : DIM dim=[A(5)]",
       "prog.bas(1,18): warning KVL230: A(" + twice},
      {s, "10 DIM S$(4)\n20 TRAP 50:DIM S$(8)",
       "DIM dim=[S$(4)] / TRAP jump=50 line=50 : DIM dim=[S$(8)]",
       "prog.bas(2,16): warning KVL230: S$" + twice},
      {s, "10 COM S$(10),S$(5)", "DIM dim=[S$(10) S$(5)]",
       "prog.bas(1,15): warning KVL230: S$" + twice},
      {s, "5 CLR\n10 DIM A(10):DIM A(5)", "CLR / DIM dim=[A(10)] : DIM dim=[A(5)]",
       "prog.bas(2,18): warning KVL009: A( is DIMensioned twice; CLR forgot the first one\n"},
  };
  check(cases);
}

// ---- DATA, READ and INPUT.

TEST(Statements, DataReadAndInput) {
  const Case cases[] = {
      {atari(), "10 DATA A,\"B,C\"", "DATA data=[A|\"B|C\"]", ""},
      {atari(), "10 DATA", "DATA data=[]", ""},
      {atari(), "10 DATA 1,2,", "DATA data=[1|2|]", ""},
      {atari(), "10 READ A,B$,C(1)", "READ vars=[A,B$,C(1)]", ""},
      {atari(), "10 READ", "READ", "prog.bas(1,8): error KVL017: READ needs a variable to read into\n"},
      {atari(), "10 READ A,", "READ vars=[A]",
       "prog.bas(1,11): error KVL017: READ needs a variable after the ','\n"},
      {turbo(), "10 INPUT \"NAME\";N$", "INPUT vars=[N$] prompt=\"NAME\" ;", ""},
      {turbo(), "10 INPUT \"X\",A", "INPUT vars=[A] prompt=\"X\"", ""},
      {atari(), "10 INPUT \"NAME\";N$", "INPUT",
       "prog.bas(1,10): error KVL008: INPUT needs a variable to read into\n"},
      {atari(), "10 INPUT #1,A,B", "INPUT #=1 vars=[A,B]", ""},
      {atari(), "10 INPUT #1;A", "INPUT #=1 vars=[A]", ""},
      {atari(), "10 INPUT A,", "INPUT vars=[A]",
       "prog.bas(1,12): error KVL008: INPUT needs a variable after the ','\n"},
      // Turbo-BASIC XL takes a ',' that ends the list: it reads nothing more.
      {turbo(), "10 INPUT \"X\";A,:READ B,", "INPUT vars=[A] prompt=\"X\" ; : READ vars=[B]",
       ""},
      {turbo(), "10 GET #1,A,:%GET #1,B,", "GET #=1 vars=[A] : %GET #=1 vars=[B]", ""},
      {turbo(), "10 INPUT A,5", "INPUT vars=[A]",
       "prog.bas(1,12): error KVL008: INPUT needs a variable to read into\n"},
      {turbo(), "10 INPUT \"X\" A", "INPUT prompt=\"X\"",
       "prog.bas(1,14): error KVL017: expected ',' or ';' after the text INPUT shows\n"},
      {atari(), "10 INPUT #1 A", "INPUT #=1",
       "prog.bas(1,13): error KVL017: expected ',' after the channel\n"},
  };
  check(cases);
}

// The interpreters refuse INPUT and READ into an element: the compiled
// program takes it, --strict says so at the variable, and --quirks keeps
// the line as one that stops with error 17.
TEST(Statements, StrictNamesReadAndInputIntoAnElement) {
  auto refused = [](const char* where, const char* what) {
    return std::string("prog.bas(") + where + "): warning KVL219: the interpreters refuse " +
           what + "\n";
  };
  ParseSettings werror = strict(atari());
  werror.werror = true;
  const Case cases[] = {
      {strict(atari()), "10 INPUT Z(I)", "INPUT vars=[Z(I)]",
       refused("1,10", "INPUT into an array element")},
      {strict(atari()), "10 INPUT A$(3)", "INPUT vars=[A$(3)]",
       refused("1,10", "INPUT into a substring")},
      {strict(atari()), "10 READ Z(1,2)", "READ vars=[Z(1,2)]",
       refused("1,9", "READ into an array element")},
      {strict(atari()), "10 READ A$(2,3)", "READ vars=[A$(2,3)]",
       refused("1,9", "READ into a substring")},
      {strict(atari()), "10 INPUT #1,X,Z(1),A$(2)", "INPUT #=1 vars=[X,Z(1),A$(2)]",
       refused("1,15", "INPUT into an array element") + refused("1,20", "INPUT into a substring")},
      {strict(turbo()), "10 INPUT \"N\";Z(1)", "INPUT vars=[Z(1)] prompt=\"N\" ;",
       refused("1,14", "INPUT into an array element")},
      {strict(atari()), "10 IF 1 THEN READ Z(1)", "IF if=1 {READ vars=[Z(1)]}",
       refused("1,19", "READ into an array element")},
      // Whole variables are what the interpreters read into.
      {strict(atari()), "10 READ A,B$:INPUT C,D$", "READ vars=[A,B$] : INPUT vars=[C,D$]", ""},
      // Without --strict nothing is said; with --werror it is an error.
      {atari(), "10 INPUT Z(I):READ A$(2,3)", "INPUT vars=[Z(I)] : READ vars=[A$(2,3)]", ""},
      {werror, "10 INPUT Z(I)", "INPUT vars=[Z(I)]",
       "prog.bas(1,10): error KVL219: the interpreters refuse INPUT into an array element\n"},
      {withQuirks(turbo()), "10 X=1:INPUT #1,Z(I)", "ERRORLINE",
       "prog.bas(1,17): warning KVL230: the interpreters refuse INPUT into an array element" +
           std::string(kKeptText)},
  };
  check(cases);
}

// Atari BASIC refuses Turbo-BASIC XL's remark of dashes, as a line and after
// a ':': it compiles as a remark in both dialects, --strict says so in
// Atari BASIC, and --quirks keeps the line there as Atari BASIC keeps it.
TEST(Statements, StrictNamesTheDashesInAtariBasic) {
  const std::string refused =
      "a line of dashes is Turbo-BASIC XL's remark; Atari BASIC refuses it";
  ParseSettings quirks = atari();
  quirks.quirks = true;
  ParseSettings turboQuirks = turbo();
  turboQuirks.quirks = true;
  const Case cases[] = {
      {strict(atari()), "20 ------", "REM", "prog.bas(1,4): warning KVL219: " + refused + "\n"},
      {strict(atari()), "20 PRINT 1:--", "PRINT code=PRINT items=[1] : REM",
       "prog.bas(1,12): warning KVL219: " + refused + "\n"},
      {strict(turbo()), "20 ------", "REM", ""},
      {atari(), "20 ------", "REM", ""},
      {quirks, "20 PRINT 1:--", "ERRORLINE",
       "prog.bas(1,12): warning KVL230: " + refused +
           "; the interpreter keeps the line and stops with error 17 there\n"},
      {turboQuirks, "20 PRINT 1:--", "PRINT code=PRINT items=[1] : REM", ""},
  };
  check(cases);
}

TEST(Statements, VariablesReadIntoAreMarkedAssigned) {
  ParseRun run("10 READ A:INPUT B:GET #1,C:LOCATE 1,2,D:STATUS #1,E:NOTE #1,F,G\n20 %GET #1,H",
               turbo());
  EXPECT_EQ(run.messages(), "");
  ASSERT_EQ(run.program.variables.size(), 8u);
  for (const VariableInfo& v : run.program.variables) {
    EXPECT_TRUE(v.assigned) << v.name;
    EXPECT_FALSE(v.read) << v.name;
  }
}

TEST(Statements, TurboFeaturesOfInputAndClose) {
  ParseRun run("10 INPUT \"A\";A:CLOSE:CLOSE #1", turbo());
  EXPECT_EQ(run.messages(), "");
  EXPECT_EQ(run.parser->lexer.turboWordsUsed.count("INPUT \"text\""), 1u);
  EXPECT_EQ(run.parser->lexer.turboWordsUsed.count("CLOSE"), 1u);
  ParseRun plain("10 INPUT A:CLOSE #1", turbo());
  EXPECT_EQ(plain.parser->lexer.turboWordsUsed.count("INPUT \"text\""), 0u);
  EXPECT_EQ(plain.parser->lexer.turboWordsUsed.count("CLOSE"), 0u);
}

// ---- PRINT, LPRINT, POKE and DPOKE.

TEST(Statements, PrintAndPoke) {
  const Case cases[] = {
      {atari(), "10 PRINT #6;\"X\"", "PRINT code=PRINT #=6 items=[\"X\"]", ""},
      {atari(), "10 PRINT #6", "PRINT code=PRINT #=6", ""},
      {atari(), "10 PRINT A B", "PRINT code=PRINT items=[A B]", ""},
      {atari(), "10 PRINT ;,A;", "PRINT code=PRINT items=[_; _, A;]", ""},
      // A ';' alone after an item prints nothing and is not kept.
      {atari(), "10 PRINT ;;,;;A;;", "PRINT code=PRINT items=[_; _, A;]", ""},
      {atari(), "10 PRINT #6 X", "PRINT code=PRINT #=6",
       "prog.bas(1,13): error KVL017: expected ',' or ';' after the channel\n"},
      // A ',' after the channel is a comma item of its own; a ';' is not.
      {atari(), "10 PRINT #0,\"C\"", "PRINT code=PRINT #=0 items=[_, \"C\"]", ""},
      {turbo(), "10 PRINT #6,X;Y", "PRINT code=PRINT #=6 items=[_, X; Y]", ""},
      {atari(), "10 PRINT #6,", "PRINT code=PRINT #=6 items=[_,]", ""},
      {atari(), "10 PRINT #6,,X", "PRINT code=PRINT #=6 items=[_, _, X]", ""},
      {atari(), "10 PRINT #6;,X", "PRINT code=PRINT #=6 items=[_, X]", ""},
      {atari(), "10 PRINT #6;;X", "PRINT code=PRINT #=6 items=[_; X]", ""},
      // A ';' that ends the statement keeps the line end away.
      {atari(), "10 PRINT #6,:PRINT #6;",
       "PRINT code=PRINT #=6 items=[_,] : PRINT code=PRINT #=6 items=[_;]", ""},
      {atari(), "10 LPRINT #6,X", "PRINT code=LPRINT #=6 items=[_, X]", ""},
      {atari(), "10 LPRINT X", "PRINT code=LPRINT items=[X]", ""},
      {atari(), "10 ? 1", "PRINT code=PRINT items=[1]", ""},
      {atari(), "10 POKE 752,1", "POKE value=1 addr=752", ""},
      {turbo(), "10 DPOKE 88,0", "DPOKE value=0 addr=88", ""},
      {atari(), "10 POKE 1", "POKE addr=1",
       "prog.bas(1,10): error KVL017: POKE needs an address and a value\n"},
      {turbo(), "10 DPOKE 1", "DPOKE addr=1",
       "prog.bas(1,11): error KVL017: POKE needs an address and a value\n"},
      {atari(), "10 POKE 1,\"A\"", "POKE value=\"A\" addr=1",
       "prog.bas(1,11): error KVL042: expected a number\n"},
  };
  check(cases);
}

// Turbo-BASIC XL switches the channel at a '#' right after a number of
// PRINT: the items after it, its separator and the line end go there.
// After a string or a separator it refuses the '#', as Atari BASIC refuses
// any.
TEST(Statements, TurboSwitchesTheChannelInPrint) {
  const Case cases[] = {
      {turbo(), "10 PRINT 1#0;2", "PRINT code=PRINT items=[1 #0; 2]", ""},
      {turbo(), "10 ? T#1;\"X\"", "PRINT code=PRINT items=[T #1; \"X\"]", ""},
      {turbo(), "10 ? 1#1,2:? 1#1",
       "PRINT code=PRINT items=[1 #1, 2] : PRINT code=PRINT items=[1 #1]", ""},
      {turbo(), "10 ? 1#1;;2;", "PRINT code=PRINT items=[1 #1; 2;]", ""},
      {turbo(), "10 ? 1#1#0;2", "PRINT code=PRINT items=[1 #1 #0; 2]", ""},
      {turbo(), "10 ? #6;(1)#C+1;2", "PRINT code=PRINT #=6 items=[1 #(C + 1); 2]", ""},
      {turbo(), "10 LPRINT 1#0;2", "PRINT code=LPRINT items=[1 #0; 2]", ""},
      {turbo(), "10 ? \"A\"#1;2", "PRINT code=PRINT items=[\"A\"]",
       "prog.bas(1,9): error KVL040: expected a value, found '#'\n"},
      {turbo(), "10 ? 1;#1;2", "PRINT code=PRINT items=[1;]",
       "prog.bas(1,8): error KVL040: expected a value, found '#'\n"},
      {turbo(), "10 ? 1#1 2", "PRINT code=PRINT items=[1]",
       "prog.bas(1,10): error KVL017: expected ',' or ';' after the channel\n"},
      {atari(), "10 PRINT 1#0;2", "PRINT code=PRINT items=[1]",
       "prog.bas(1,11): error KVL040: expected a value, found '#'\n"},
  };
  check(cases);
}

TEST(Statements, PeeksInsideAPokeAddressDoNotReadTheStatementPointer) {
  ParseRun inAddress("10 POKE PEEK(138),0");
  EXPECT_FALSE(inAddress.program.readsStatementPointer);
  ParseRun inValue("10 POKE 0,PEEK(138)");
  EXPECT_TRUE(inValue.program.readsStatementPointer);
  ParseRun before("10 X=PEEK(138):POKE PEEK(138),0");
  EXPECT_TRUE(before.program.readsStatementPointer);
}

// ---- OPEN, XIO and the statements on a channel.

TEST(Statements, OpenXioAndChannels) {
  const Case cases[] = {
      {atari(), "10 OPEN #1,4,0,\"K:\"", "OPEN #=1 target=\"K:\" values=[4,0]", ""},
      {atari(), "10 XIO 18,#6,0,0,\"S:\"", "XIO #=6 target=\"S:\" value=18 values=[0,0]", ""},
      {atari(), "10 OPEN 1,4,0,\"K:\"", "OPEN", "prog.bas(1,9): error KVL017: expected #channel\n"},
      {atari(), "10 OPEN #1,4", "OPEN #=1 values=[4]",
       "prog.bas(1,13): error KVL017: expected another value\n"},
      {atari(), "10 OPEN #1,4,0", "OPEN #=1 values=[4,0]",
       "prog.bas(1,15): error KVL017: expected the file to open\n"},
      {atari(), "10 XIO 18 #6", "XIO value=18",
       "prog.bas(1,11): error KVL017: expected ',' after the command\n"},
      {atari(), "10 OPEN #1,4,0,5", "OPEN #=1 target=5 values=[4,0]",
       "prog.bas(1,16): error KVL042: expected a string\n"},
      {atari(), "10 CLOSE #1", "CLOSE #=1", ""},
      {turbo(), "10 CLOSE", "CLOSE", ""},
      {atari(), "10 CLOSE", "CLOSE", "prog.bas(1,9): error KVL017: expected #channel\n"},
      {atari(), "10 GET #1,A", "GET #=1 vars=[A]", ""},
      {turbo(), "10 GET #1;A", "GET #=1 vars=[A]", ""},
      {atari(), "10 GET #1;A", "GET #=1",
       "prog.bas(1,10): error KVL017: expected another value\n"},
      {atari(), "10 GET A", "GET vars=[A]", ""},
      {atari(), "10 GET #1,A$", "GET #=1 vars=[A$]",
       "prog.bas(1,11): error KVL042: GET reads into a numeric variable, not a string\n"},
      {atari(), "10 GET #1,5", "GET #=1",
       "prog.bas(1,11): error KVL017: expected a variable to put the answer in\n"},
      {atari(), "10 PUT 65", "PUT values=[65]", ""},
      {turbo(), "10 PUT 65", "PUT values=[65]", ""},
      {turbo(), "10 PUT 65,66,67", "PUT values=[65,66,67]", ""},
      {atari(), "10 PUT 65,66,67", "PUT values=[65]",
       "prog.bas(1,10): error KVL017: expected ':' or end of line, found ','\n"},
      {turbo(), "10 PUT #1,65,66", "PUT #=1 values=[65]",
       "prog.bas(1,13): error KVL017: PUT with a #channel puts one value only\n"},
      {turbo(), "10 PUT #1;65", "PUT #=1 values=[65]", ""},
      {atari(), "10 STATUS #1,S", "STATUS #=1 vars=[S]", ""},
      {atari(), "10 STATUS S", "STATUS", "prog.bas(1,11): error KVL017: expected #channel\n"},
      {atari(), "10 NOTE #1,S,B", "NOTE #=1 vars=[S,B]", ""},
      {atari(), "10 NOTE #1,S", "NOTE #=1 vars=[S]",
       "prog.bas(1,13): error KVL017: expected another value\n"},
      {atari(), "10 POINT #1,S,B", "POINT #=1 values=[S,B]", ""},
      {turbo(), "10 BGET #1,ADR(B$),100:BPUT #1,A,10",
       "BGET #=1 values=[ADR(B$),100] : BPUT #=1 values=[A,10]", ""},
      {turbo(), "10 BGET 1,2", "BGET", "prog.bas(1,9): error KVL017: expected #channel\n"},
      {extended(), "10 XBGET #1,2,16384,100:XBPUT #1,2,16384,100",
       "XBGET #=1 values=[2,16384,100] : XBPUT #=1 values=[2,16384,100]", ""},
      {extended(), "10 XPRINT 1,2,3:XPRINT #6;1,2,3",
       "XPRINT values=[1,2,3] : XPRINT #=6 values=[1,2,3]", ""},
      {turbo(), "10 %PUT #1,5:%GET #1;X", "%PUT #=1 values=[5] : %GET #=1 vars=[X]", ""},
      {turbo(), "10 %PUT 5", "%PUT", "prog.bas(1,9): error KVL017: %PUT needs #channel\n"},
      {turbo(), "10 %GET #1 X", "%GET #=1",
       "prog.bas(1,12): error KVL017: expected ',' after the channel\n"},
      {turbo(), "10 %GET #1,5", "%GET #=1",
       "prog.bas(1,12): error KVL017: expected a variable to put the answer in\n"},
      // What Turbo-BASIC XL takes of GET and PUT and the compiler does not:
      // lists of variables and values after the one, %PUT and %GET without
      // a channel, GET into a string. A ',' that no list can have is the
      // statement list's error.
      {turbo(), "10 GET #1,A,B", "GET #=1 vars=[A]",
       "prog.bas(1,12): error KVL017: GET reads into one variable only\n"},
      {atari(), "10 GET A,", "GET vars=[A]",
       "prog.bas(1,9): error KVL017: GET reads into one variable only\n"},
      {turbo(), "10 GET #1,A,5", "GET #=1 vars=[A]",
       "prog.bas(1,12): error KVL017: expected ':' or end of line, found ','\n"},
      {turbo(), "10 %GET #1;A,B:%PUT #1,1,2",
       "%GET #=1 vars=[A] : %PUT #=1 values=[1]",
       "prog.bas(1,13): error KVL017: %GET reads into one variable only\n"
       "prog.bas(1,25): error KVL017: %PUT puts one value only\n"},
      {atari(), "10 PUT #1,1,2", "PUT #=1 values=[1]",
       "prog.bas(1,12): error KVL017: PUT with a #channel puts one value only\n"},
      {turbo(), "10 PUT #1,1,", "PUT #=1 values=[1]",
       "prog.bas(1,12): error KVL017: expected ':' or end of line, found ','\n"},
      {turbo(), "10 %GET A", "%GET", "prog.bas(1,9): error KVL017: %GET needs #channel\n"},
      {turbo(), "10 %PUT", "%PUT", "prog.bas(1,8): error KVL017: expected #channel\n"},
      {turbo(), "10 %GET #1,A$", "%GET #=1 vars=[A$]",
       "prog.bas(1,12): error KVL042: %GET reads into a numeric variable, not a string\n"},
      {turbo(), "10 STATUS #1,A$", "STATUS #=1 vars=[A$]",
       "prog.bas(1,14): error KVL042: expected a number\n"},
  };
  check(cases);
}

// ---- File commands, CLS, and the statements with a fixed count of values.

TEST(Statements, FileCommandsAndCls) {
  const Case cases[] = {
      {turbo(), "10 DIR", "DIR", ""},
      {turbo(), "10 DIR \"D:*.*\"", "DIR value=\"D:*.*\"", ""},
      {turbo(), "10 DIR 5", "DIR value=5", "prog.bas(1,8): error KVL042: expected a string\n"},
      {turbo(), "10 DELETE \"D:X\":RENAME \"D:A,B\":LOCK \"D:X\":UNLOCK \"D:X\"",
       "DELETE value=\"D:X\" : RENAME value=\"D:A,B\" : LOCK value=\"D:X\" : UNLOCK value=\"D:X\"", ""},
      {turbo(), "10 BLOAD \"D:X\":BRUN \"D:Y\"", "BLOAD value=\"D:X\" : BRUN value=\"D:Y\"", ""},
      {turbo(), "10 DELETE", "DELETE",
       "prog.bas(1,10): error KVL040: expected a value, found end of line\n"},
      {turbo(), "10 CLS:CLS #6", "CLS : CLS #=6", ""},
  };
  check(cases);
}

TEST(Statements, FixedCountsOfValues) {
  const Case cases[] = {
      {atari(), "10 GRAPHICS 8:COLOR 1:PLOT 1,2:DRAWTO 3,4:POSITION 5,6",
       "GRAPHICS values=[8] : COLOR values=[1] : PLOT values=[1,2] : DRAWTO values=[3,4] : "
       "POSITION values=[5,6]",
       ""},
      {atari(), "10 SETCOLOR 1,2,3:SOUND 0,100,10,8:SOUND",
       "SETCOLOR values=[1,2,3] : SOUND values=[0,100,10,8] : SOUND", ""},
      {atari(), "10 SOUND 0,100", "SOUND values=[0,100]",
       "prog.bas(1,15): error KVL017: SOUND needs 4 value(s)\n"},
      {atari(), "10 PLOT 1", "PLOT values=[1]", "prog.bas(1,10): error KVL017: PLOT needs 2 value(s)\n"},
      {atari(), "10 PLOT 1,", "PLOT values=[1]",
       "prog.bas(1,11): error KVL040: expected a value, found end of line\n"},
      {atari(), "10 GRAPHICS \"A\"", "GRAPHICS values=[\"A\"]",
       "prog.bas(1,13): error KVL042: expected a number\n"},
      {turbo(), "10 DSOUND:DSOUND 1,2,3,4:PAUSE 50:FCOLOR 1:FILLTO 1,2:PAINT 1,2",
       "DSOUND : DSOUND values=[1,2,3,4] : PAUSE values=[50] : FCOLOR values=[1] : "
       "FILLTO values=[1,2] : PAINT values=[1,2]",
       ""},
      {turbo(), "10 MOVE 1,2,3:-MOVE 4,5,6", "MOVE values=[1,2,3] : -MOVE values=[4,5,6]", ""},
      {turbo(), "10 -MOVE 1", "-MOVE values=[1]",
       "prog.bas(1,11): error KVL017: -MOVE needs 3 value(s)\n"},
      {turbo(), "10 CIRCLE 80,50,20:CIRCLE 80, 50, 20, 10",
       "CIRCLE values=[80,50,20] : CIRCLE values=[80,50,20,10]", ""},
      {turbo(), "10 TEXT 1,2,\"HI\"", "TEXT value=\"HI\" values=[1,2]", ""},
      {turbo(), "10 TEXT 1,2", "TEXT values=[1,2]",
       "prog.bas(1,12): error KVL017: TEXT needs x, y and a string\n"},
      // Turbo-BASIC XL draws a number there as STR$ writes it; it refuses
      // anything after the number.
      {turbo(), "10 TEXT 1,2,X+1", "TEXT value=(X + 1) values=[1,2]",
       "prog.bas(1,14): error KVL042: TEXT draws a string, not a number (STR$ makes one of "
       "it)\n"},
      {turbo(), "10 TEXT 1,2,3,4", "TEXT value=3 values=[1,2]",
       "prog.bas(1,13): error KVL042: expected a string\n"
       "prog.bas(1,14): error KVL017: expected ':' or end of line, found ','\n"},
      {extended(), "10 XPOKE 1,2,3:XDPOKE 1,2,3:XMOVE 1,2,3,4,5:XFILL 1,2,3,4",
       "XPOKE values=[1,2,3] : XDPOKE values=[1,2,3] : XMOVE values=[1,2,3,4,5] : "
       "XFILL values=[1,2,3,4]",
       ""},
      {extended(), "10 XPUT 1,2,\"AB\":XBANK 1:XANTIC 0:XUNPACK 1,2,3,4",
       "XPUT value=\"AB\" values=[1,2] : XBANK values=[1] : XANTIC values=[0] : "
       "XUNPACK values=[1,2,3,4]",
       ""},
      {extended(), "10 XPUT 1,2", "XPUT values=[1,2]",
       "prog.bas(1,12): error KVL017: XPUT needs a bank, an address and a string\n"},
      {extended(), "10 PMGRAPHICS 2:PMCLEAR 0:PMMOVE 0,100,50:PMHPOS 0,100:PMVPOS 0,50",
       "PMGRAPHICS values=[2] : PMCLEAR values=[0] : PMMOVE values=[0,100,50] : "
       "PMHPOS values=[0,100] : PMVPOS values=[0,50]",
       ""},
      {extended(), "10 PMWIDTH 0,1:PMCOLOR 0,1,2:PMPRIORITY 1:HITCLR:PMWAIT",
       "PMWIDTH values=[0,1] : PMCOLOR values=[0,1,2] : PMPRIORITY values=[1] : HITCLR : PMWAIT",
       ""},
      {extended(), "10 HITCLR 5", "HITCLR",
       "prog.bas(1,11): error KVL017: expected ':' or end of line, found number 5\n"},
  };
  check(cases);
}

// ---- LOCATE, PMCREATE and PMSHAPE.

TEST(Statements, LocateAndPlayerShapes) {
  const Case cases[] = {
      {atari(), "10 LOCATE 1,2,C", "LOCATE target=C values=[1,2]", ""},
      {atari(), "10 LOCATE 1", "LOCATE values=[1]",
       "prog.bas(1,12): error KVL017: LOCATE needs x, y and a variable\n"},
      {atari(), "10 LOCATE 1,2", "LOCATE values=[1,2]",
       "prog.bas(1,14): error KVL017: LOCATE needs a variable to read into\n"},
      {atari(), "10 LOCATE 1,2,3", "LOCATE values=[1,2]",
       "prog.bas(1,15): error KVL017: LOCATE needs a variable to read into\n"},
      {atari(), "10 LOCATE 1,2,C$", "LOCATE target=C$ values=[1,2]",
       "prog.bas(1,15): error KVL042: expected a number\n"},
      {extended(), "10 PMCREATE 0,S$,8,100,50", "PMCREATE value=S$ values=[0,8,100,50]", ""},
      {extended(), "10 PMSHAPE 1,S$", "PMSHAPE value=S$ values=[1]", ""},
      {extended(), "10 PMSHAPE 1", "PMSHAPE values=[1]",
       "prog.bas(1,13): error KVL017: PMSHAPE needs an object and a shape string\n"},
      {extended(), "10 PMSHAPE", "PMSHAPE",
       "prog.bas(1,11): error KVL017: PMSHAPE needs an object and a shape string\n"},
      {extended(), "10 PMCREATE 0,S$,8", "PMCREATE value=S$ values=[0,8]",
       "prog.bas(1,19): error KVL017: PMCREATE needs an object, a shape string, a width, x and y\n"},
      {extended(), "10 PMCREATE 0,S$,8,1,", "PMCREATE value=S$ values=[0,8,1]",
       "prog.bas(1,22): error KVL017: PMCREATE needs an object, a shape string, a width, x and y\n"},
      {extended(), "10 PMSHAPE 1,2", "PMSHAPE value=2 values=[1]",
       "prog.bas(1,14): error KVL042: expected a string\n"},
  };
  check(cases);
}

// ---- Forms the interpreter refuses as the line is entered and that
// compile as written.

// Empty statements, a ':' that ends a line, PRINT items with nothing between
// them, THEN with a number that is not the whole target, and in Turbo-BASIC
// XL THEN with nothing after it: without options they compile as written,
// --strict warns at each (219), and --quirks keeps the line as the
// interpreter keeps it, one that stops with error 17.
TEST(Statements, FormsTheInterpreterRefuses) {
  const struct {
    bool atari;
    bool turbo;
    const char* source;
    const char* tree;   // without --quirks
    const char* place;  // of the form
    const char* text;
  } cases[] = {
      {true, true, "10 PRINT 1::PRINT 2",
       "PRINT code=PRINT items=[1] : PRINT code=PRINT items=[2]", "(1,12)",
       "empty statement: a ':' with no statement before it"},
      {true, true, "10 :PRINT 1", "PRINT code=PRINT items=[1]", "(1,4)",
       "empty statement: a ':' with no statement before it"},
      {true, true, "10 :", "", "(1,4)", "empty statement: a ':' with no statement before it"},
      {true, true, "10 PRINT 3:", "PRINT code=PRINT items=[3]", "(1,11)",
       "empty statement: a ':' that ends the line"},
      {true, true, "10 PRINT 3: ", "PRINT code=PRINT items=[3]", "(1,11)",
       "empty statement: a ':' that ends the line"},
      {true, true, "10 IF A THEN :?\"X\"", "IF if=A {PRINT code=PRINT items=[\"X\"]}", "(1,14)",
       "empty statement: a ':' with no statement before it"},
      {true, true, "10 IF A THEN PRINT 1:", "IF if=A {PRINT code=PRINT items=[1]}", "(1,21)",
       "empty statement: a ':' that ends the line"},
      {true, true, "10 PRINT 1 2", "PRINT code=PRINT items=[1 2]", "(1,12)",
       "two PRINT items with nothing between them"},
      {true, true, "10 PRINT \"A\"1", "PRINT code=PRINT items=[\"A\" 1]", "(1,13)",
       "two PRINT items with nothing between them"},
      {true, true, "10 PRINT A\"B\"", "PRINT code=PRINT items=[A \"B\"]", "(1,11)",
       "two PRINT items with nothing between them"},
      {true, true, "10 PRINT (1)(2)", "PRINT code=PRINT items=[1 2]", "(1,13)",
       "two PRINT items with nothing between them"},
      {true, true, "10 PRINT 1.5E-2.5", "PRINT code=PRINT items=[0.015 0.5]", "(1,16)",
       "two PRINT items with nothing between them"},
      {true, true, "10 ? #6;1 2;", "PRINT code=PRINT #=6 items=[1 2;]", "(1,11)",
       "two PRINT items with nothing between them"},
      {true, true, "10 LPRINT 1;2 3", "PRINT code=LPRINT items=[1; 2 3]", "(1,15)",
       "two LPRINT items with nothing between them"},
      {true, true, "30 IF A THEN 10+20", "IF if=A {GOTO jump=30 line=30}", "(1,16)",
       "THEN takes a line number, not an expression"},
      {true, true, "10 IF A THEN 5+5", "IF if=A {GOTO jump=10 line=10}", "(1,15)",
       "THEN takes a line number, not an expression"},
      {true, true, "10 IF A THEN 10*B", "IF if=A {GOTO jump=(10 * B)}", "(1,16)",
       "THEN takes a line number, not an expression"},
      // Atari BASIC (Altirra BASIC 1.59) takes THEN with nothing after it.
      {false, true, "10 IF A THEN", "IF if=A", "(1,13)", "THEN with nothing after it"},
      // A REM after any statement.
      {true, true, "10 GOTO 10 REM X", "GOTO jump=10 line=10 : REM text=\" X\"", "(1,12)",
       "REM without a ':' in front of it"},
      {true, true, "10 X=1REM X", "LET target=X value=1 : REM text=\" X\"", "(1,7)",
       "REM without a ':' in front of it"},
      {true, true, "10 A$=\"S\"REM X", "LET target=A$ value=\"S\" : REM text=\" X\"", "(1,10)",
       "REM without a ':' in front of it"},
      {true, true, "10 IF A THEN 10 REM X", "IF if=A {GOTO jump=10 line=10} : REM text=\" X\"",
       "(1,17)", "REM without a ':' in front of it"},
      {true, true, "10 IF A THEN END REM X", "IF if=A {END : REM text=\" X\"}", "(1,18)",
       "REM without a ':' in front of it"},
      // Empty brackets after a function that takes no value; Atari BASIC's
      // RND takes one.
      {true, true, "10 X=RND()", "LET target=X value=RND()", "(1,9)", "empty brackets after RND"},
      {true, true, "10 X=RND( )", "LET target=X value=RND()", "(1,9)", "empty brackets after RND"},
      {false, true, "10 ?ERL()", "PRINT code=PRINT items=[ERL()]", "(1,8)",
       "empty brackets after ERL"},
      {false, true, "10 ?TIME$()", "PRINT code=PRINT items=[TIME$()]", "(1,10)",
       "empty brackets after TIME$"},
      {true, false, "10 X=RND", "LET target=X value=RND()", "(1,6)",
       "RND without a value in brackets: Atari BASIC takes RND(0)"},
      // A string named by a function, and in Turbo-BASIC XL by a word
      // operator or clause word, where the interpreter reads the word.
      {true, true, "10 DIM SIN$(2)", "DIM dim=[SIN$(2)]", "(1,8)",
       "the interpreter reads SIN$ as the word SIN and a '$', not as a variable"},
      {true, true, "10 X$=LEN$", "LET target=X$ value=LEN$", "(1,7)",
       "the interpreter reads LEN$ as the word LEN and a '$', not as a variable"},
      {false, true, "10 LET USR$=\"A\"", "LET target=USR$ value=\"A\"", "(1,8)",
       "the interpreter reads USR$ as the word USR and a '$', not as a variable"},
      {false, true, "10 INPUT OR$", "INPUT vars=[OR$]", "(1,10)",
       "the interpreter reads OR$ as the word OR and a '$', not as a variable"},
      {false, true, "10 READ STEP$", "READ vars=[STEP$]", "(1,9)",
       "the interpreter reads STEP$ as the word STEP and a '$', not as a variable"},
      {false, true, "10 DIM NOT$(2)", "DIM dim=[NOT$(2)]", "(1,8)",
       "the interpreter reads NOT$ as the word NOT and a '$', not as a variable"},
      // Turbo-BASIC XL: the value of a name that begins with a function that
      // takes no value, a subscript's too.
      {false, true, "10 ?TIMER", "PRINT code=PRINT items=[TIMER]", "(1,5)",
       "the interpreter reads TIMER as TIME and R: a name that begins with TIME is one only "
       "where a value is stored"},
      {false, true, "10 A(ERRS)=1", "LET target=A(ERRS) value=1", "(1,6)",
       "the interpreter reads ERRS as ERR and S: a name that begins with ERR is one only where "
       "a value is stored"},
      {false, true, "10 ?RNDX$", "PRINT code=PRINT items=[RNDX$]", "(1,5)",
       "the interpreter reads RNDX$ as RND and X$: a name that begins with RND is one only "
       "where a value is stored"},
  };
  for (const auto& c : cases) {
    for (const bool turboBasic : {false, true}) {
      if (!(turboBasic ? c.turbo : c.atari)) continue;
      SCOPED_TRACE(std::string(c.source) + (turboBasic ? " (Turbo-BASIC XL)" : " (Atari BASIC)"));
      const ParseSettings plain = turboBasic ? turbo() : atari();
      const ParseRun compiled(c.source, plain);
      EXPECT_EQ(treeOf(compiled), c.tree);
      EXPECT_EQ(compiled.messages(), "");

      const ParseRun warned(c.source, strict(plain));
      EXPECT_EQ(treeOf(warned), c.tree);
      EXPECT_EQ(warned.messages(),
                std::string("prog.bas") + c.place + ": warning KVL219: " + c.text + "\n");

      ParseSettings quirks = plain;
      quirks.quirks = true;
      const ParseRun kept(c.source, quirks);
      EXPECT_EQ(treeOf(kept), "ERRORLINE");
      EXPECT_EQ(kept.messages(), std::string("prog.bas") + c.place + ": warning KVL230: " +
                                     c.text +
                                     "; the interpreter keeps the line and stops with error 17 "
                                     "there\n");
    }
  }

  // Their neighbours that the interpreters take: nothing is said, with any
  // option, and --quirks compiles them as written.
  const struct {
    ParseSettings settings;
    const char* source;
    const char* tree;
  } neighbours[] = {
      {atari(), "10 PRINT 1;2", "PRINT code=PRINT items=[1; 2]"},
      {turbo(), "10 PRINT 1,,2", "PRINT code=PRINT items=[1, _, 2]"},
      {atari(), "10 PRINT 1;;2", "PRINT code=PRINT items=[1; 2]"},
      {turbo(), "10 PRINT 1:REM X", "PRINT code=PRINT items=[1] : REM text=\" X\""},
      {atari(), "10 IF A THEN REM X", "IF if=A {REM text=\" X\"}"},
      {turbo(), "10 IF A THEN 10", "IF if=A {GOTO jump=10 line=10}"},
      {atari(), "10 IF A THEN", "IF if=A"},
      // Atari BASIC takes a function and '$' where a value is stored into
      // it, and a word operator or clause word and '$' everywhere.
      {atari(), "10 SIN$=\"A\":INPUT LEN$:READ USR$",
       "LET target=SIN$ value=\"A\" : INPUT vars=[LEN$] : READ vars=[USR$]"},
      {atari(), "10 DIM OR$(2):PRINT NOT$;STEP$",
       "DIM dim=[OR$(2)] : PRINT code=PRINT items=[NOT$; STEP$]"},
      // A statement word and '$' is a name in both.
      {turbo(), "10 DIM PRINT$(2)", "DIM dim=[PRINT$(2)]"},
      // Turbo-BASIC XL takes a name that begins with a function that takes
      // no value where a value is stored into it; Atari BASIC everywhere.
      {turbo(), "10 TIMER=5:DIM TIMES(2):FOR TIMEX=1 TO 2:NEXT TIMEX:READ ERRS",
       "LET target=TIMER value=5 : DIM dim=[TIMES(2)] : FOR var=TIMEX start=1 limit=2 : NEXT "
       "var=TIMEX : READ vars=[ERRS]"},
      {atari(), "10 PRINT TIMER;RNDX", "PRINT code=PRINT items=[TIMER; RNDX]"},
      {turbo(), "10 PRINT SINX;LENX;RND", "PRINT code=PRINT items=[SINX; LENX; RND()]"},
  };
  for (const auto& c : neighbours) {
    for (const bool option : {false, true}) {
      ParseSettings s = c.settings;
      (option ? s.quirks : s.strict) = true;
      SCOPED_TRACE(std::string(c.source) + (option ? " --quirks" : " --strict"));
      const ParseRun run(c.source, s);
      EXPECT_EQ(treeOf(run), c.tree);
      EXPECT_EQ(run.messages(), "");
    }
  }
  // A ':' that stands for a character no token begins with is no empty
  // statement: the character is the line's one error.
  const ParseRun other("10 PRINT 1:@", strict(atari()));
  EXPECT_EQ(other.messages(), "prog.bas(1,12): error KVL049: unexpected character '@'\n");
  const ParseRun atEnd("10 PRINT 1@", strict(atari()));
  EXPECT_EQ(atEnd.messages(), "prog.bas(1,11): error KVL049: unexpected character '@'\n");
}

// ---- --quirks keeps a line whose errors the interpreter refuses the line
// for as it is entered.

TEST(Statements, QuirksKeepLinesWithStatementSyntaxErrors) {
  ParseSettings s = turbo();
  s.quirks = true;
  const Case cases[] = {
      {s, "10 OPEN 1,4,0,\"K:\"", "ERRORLINE",
       "prog.bas(1,9): warning KVL230: expected #channel; the interpreter keeps the line and "
       "stops with error 17 there\n"},
      {s, "10 TIME$ 5", "ERRORLINE",
       "prog.bas(1,10): warning KVL230: expected '=' after TIME$; the interpreter keeps the line "
       "and stops with error 17 there\n"},
      {s, "10 DIM A$(1,2)", "ERRORLINE",
       "prog.bas(1,13): warning KVL230: a string has only one size; the interpreter keeps the "
       "line and stops with error 17 there\n"},
  };
  check(cases);
}

// ---- '_' at the start of a statement.

// In Atari BASIC '_' is no name character: a statement that begins with it
// is an unexpected character, reported and handled as '@' is (with --quirks
// too), never a REM that drops the statement. A '.' at the start of a
// statement is REM in both dialects. In Turbo-BASIC XL '_' begins a name.
TEST(Statements, UnderscoreBeginsNoStatementInAtariBasic) {
  const Case cases[] = {
      {atari(), "10 PRINT 1:_X=5", "PRINT code=PRINT items=[1] : LET target=X value=5",
       "prog.bas(1,12): error KVL049: unexpected character '_'\n"},
      {atari(), "10 IF 1 THEN _", "IF if=1",
       "prog.bas(1,14): error KVL049: unexpected character '_'\n"},
      {atari(), "20 _ANYTHING", "LET target=ANYTHING",
       "prog.bas(1,4): error KVL049: unexpected character '_'\n"
       "prog.bas(1,13): error KVL017: expected '=' after end of line\n"},
      {atari(), "10 . COMMENT", "REM text=\" COMMENT\"", ""},
      {turbo(), "10 PRINT 1:_X=5", "PRINT code=PRINT items=[1] : LET target=_X value=5", ""},
      {turbo(), "10 IF 1 THEN _", "IF if=1 {LET target=_}",
       "prog.bas(1,15): error KVL017: expected '=' after end of line\n"},
      {turbo(), "20 _ANYTHING", "LET target=_ANYTHING",
       "prog.bas(1,13): error KVL017: expected '=' after end of line\n"},
      {turbo(), "10 . COMMENT", "REM text=\" COMMENT\"", ""},
  };
  check(cases);

  // In Atari BASIC without --quirks '_' fares as '@' does.
  for (const std::string line : {"10 PRINT 1:_X=5", "10 IF 1 THEN _", "20 _ANYTHING"}) {
    std::string at = line;
    std::replace(at.begin(), at.end(), '_', '@');
    const ParseRun underscore(line, atari());
    const ParseRun other(at, atari());
    std::string expected = other.messages();
    std::replace(expected.begin(), expected.end(), '@', '_');
    EXPECT_EQ(treeOf(underscore), treeOf(other)) << line;
    EXPECT_EQ(underscore.messages(), expected) << line;
  }

  // With --quirks the line is kept as the interpreter keeps it: an error line
  // that stops with error 17, announced by warning 230; so is one with '@',
  // which the interpreters refuse as well.
  ParseSettings quirks = atari();
  quirks.quirks = true;
  const Case quirksCases[] = {
      {quirks, "10 PRINT 1:_X=5", "ERRORLINE",
       "prog.bas(1,12): warning KVL230: unexpected character '_'; the interpreter keeps the line "
       "and stops with error 17 there\n"},
      {quirks, "10 IF 1 THEN _", "ERRORLINE",
       "prog.bas(1,14): warning KVL230: unexpected character '_'; the interpreter keeps the line "
       "and stops with error 17 there\n"},
      {quirks, "20 _ANYTHING", "ERRORLINE",
       "prog.bas(1,4): warning KVL230: unexpected character '_'; the interpreter keeps the line "
       "and stops with error 17 there\n"},
      {quirks, "10 PRINT 1:@X=5", "ERRORLINE",
       "prog.bas(1,12): warning KVL230: unexpected character '@'; the interpreter keeps the line "
       "and stops with error 17 there\n"},
  };
  check(quirksCases);
}

// Lines made of random words, names and symbols: every setting parses them to
// the end, and the record of NOT behind an operator is empty afterwards.
TEST(Statements, RandomStatementSoupEndsCleanly) {
  std::vector<std::string> vocabulary;
  for (const Keyword& k : keywordTable()) vocabulary.emplace_back(k.name);
  for (const char* extra : {"A", "B$", "C(", "#L", "\"S\"", "1", "1.5", "40000", "$FF", "+", "-",
                            "*", "/", "=", "<>", "(", ")", ",", ";", ":", "#", "?", "NOTX", "%1"}) {
    vocabulary.emplace_back(extra);
  }
  std::uint32_t seed = 12345;
  auto random = [&seed](std::size_t n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::size_t>((seed >> 8) % n);
  };
  // Every other line is an assignment of operators and operands only.
  const std::vector<std::string> operands = {"A",   "B",  "1",   "A$", "C(", "SIN(", "USR(", ")",
                                             ",",   "+",  "-",   "*",  "/",  "NOT",  "AND",  "OR",
                                             "MOD", "=",  "<",   "(",  "&",  "^",    "-NOT", "+NOT"};
  std::string program;
  for (int line = 1; line <= 400; ++line) {
    program += std::to_string(line * 10);
    const std::vector<std::string>& words = line % 2 ? vocabulary : operands;
    if (line % 2 == 0) program += line % 4 ? " X=" : " X=A+NOT B";
    const std::size_t count = 1 + random(12);
    for (std::size_t w = 0; w < count; ++w) program += " " + words[random(words.size())];
    program += "\n";
  }
  // With --quirks nearly every line of the soup is one the interpreter
  // refuses, whose messages give way to error 17's; this one it takes.
  program += "4010 X=A+NOT B:Y=1\n";
  for (const Dialect dialect : {Dialect::AtariBasic, Dialect::TurboBasic}) {
    for (int quirks = 0; quirks < 2; ++quirks) {
      for (int extensions : {0, 3}) {
        ParseSettings s;
        s.dialect = dialect;
        s.quirks = quirks != 0;
        s.strict = quirks == 0;
        s.extensions = extensions;
        ParseRun run(program, s);
        EXPECT_FALSE(run.aborted);
        EXPECT_FALSE(run.parser->pending.active);
        EXPECT_TRUE(run.parser->pending.stack.empty());
        EXPECT_FALSE(run.program.lines.empty());
        if (dialect == Dialect::TurboBasic && quirks != 0) {
          // The soup does reach the path that holds operators back.
          EXPECT_NE(run.messages().find("NOT behind an operator: what stood"), std::string::npos);
        }
      }
    }
  }
}

}  // namespace
}  // namespace kvl
