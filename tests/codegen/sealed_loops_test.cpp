// The sealed loops: a REPEAT, WHILE or DO whose closing word goes round
// without looking at the stack only where nothing between its opening and
// closing word can change the stack, and nothing can jump in between.

#include <gtest/gtest.h>

#include <string>

#include "basic/parse_test_support.h"
#include "codegen/program_facts.h"
#include "codegen/sealed_loops.h"

namespace kvl::test {
namespace {

// The closing words of the program in line order, each "sealed" or
// "checked" after its line number, as "30 sealed, 40 checked".
std::string closersOf(const Program& program, const SealedLoops& sealed) {
  std::string text;
  for (const BasicLine& line : program.lines)
    forEachStatementInLineOrder(line.statements, [&](const Stmt& stmt) {
      if (stmt.kind != StmtKind::Until && stmt.kind != StmtKind::Wend &&
          stmt.kind != StmtKind::Loop)
        return;
      if (!text.empty()) text += ", ";
      text += std::to_string(line.number) + (sealed.closes(stmt) ? " sealed" : " checked");
    });
  return text;
}

TEST(SealedLoops, OnlyWhereNothingChangesTheStackOrJumpsIn) {
  struct Case {
    const char* source;
    const char* closers;
  } cases[] = {
      // Bodies of plain statements, on one line or across lines.
      {"10 I=0:REPEAT:I=I+1:UNTIL I=3", "10 sealed"},
      {"10 WHILE I<3:I=I+1:PRINT I:WEND", "10 sealed"},
      {"10 DO:I=I+1:IF I>3 THEN END\n20 LOOP", "20 sealed"},
      {"10 REPEAT\n20 I=I+1:IF I THEN POKE 1536,I\n30 UNTIL I=3", "30 sealed"},
      {"10 REPEAT:I=I+1:IF I>3 THEN UNTIL 1", "10 sealed"},
      {"10 REPEAT:TRAP 40000:RESTORE:UNTIL 1", "10 sealed"},
      // A jump to the opening word's line goes through the opening word.
      {"10 REPEAT:UNTIL 1\n20 GOTO 10", "10 sealed"},
      {"10 GOTO 20\n20 REPEAT\n30 UNTIL 1", "30 sealed"},
      // A jump into the lines after it, up to the closing word's.
      {"10 GOTO 30\n20 REPEAT\n30 I=I+1\n40 UNTIL I>2", "40 checked"},
      {"10 GOSUB 40\n20 REPEAT\n30 I=I+1\n40 UNTIL I>2", "40 checked"},
      {"10 ON I GOTO 50,30\n20 WHILE 1\n30 I=I+1\n40 WEND\n50 END", "40 checked"},
      {"10 TRAP 30:REPEAT\n30 UNTIL 1", "30 checked"},
      {"10 IF I THEN 30\n20 REPEAT\n30 UNTIL 1", "30 checked"},
      {"10 REPEAT:UNTIL 1\n20 GOTO I", "10 checked"},
      // An opening word that an IF ... THEN can jump past.
      {"10 IF I THEN REPEAT\n20 UNTIL 1", "20 checked"},
      {"10 IF I THEN REPEAT:UNTIL 1", "10 checked"},
      // Statements that jump or change the stack, also in an IF ... THEN.
      {"10 REPEAT:GOSUB 30:UNTIL 1\n30 RETURN", "10 checked"},
      {"10 REPEAT:IF I THEN GOTO 20\n20 UNTIL 1", "20 checked"},
      {"10 REPEAT:IF I THEN 20\n20 UNTIL 1", "20 checked"},
      {"10 REPEAT:FOR J=1 TO 2:NEXT J:UNTIL 1", "10 checked"},
      {"10 REPEAT:POP:UNTIL 1", "10 checked"},
      {"10 REPEAT:CLR:UNTIL 1", "10 checked"},
      {"10 DO:EXIT:LOOP", "10 checked"},
      {"10 REPEAT:IF I:I=0:ENDIF:UNTIL 1", "10 checked"},
      {"10 REPEAT:EXEC P:UNTIL 1\n20 PROC P:ENDPROC", "10 checked"},
      {"10 REPEAT\n20 # L\n30 UNTIL 1", "30 checked"},
      // A loop inside another: the inner one alone.
      {"10 REPEAT:WHILE I<3:I=I+1:WEND:UNTIL 1", "10 sealed, 10 checked"},
  };
  for (const Case& c : cases) {
    ParseRun run(c.source, turbo());
    ASSERT_EQ(run.messages(), "") << c.source;
    Options options;
    options.dialect.value = Dialect::TurboBasic;
    SealedLoops sealed;
    sealed.find(run.program, gatherProgramFacts(run.program, options).computedJumps);
    EXPECT_EQ(closersOf(run.program, sealed), c.closers) << c.source;
  }
}

// What follows THEN <line> never runs: a loop there is none that goes
// round, sealed or not.
TEST(SealedLoops, NotALoopBegunAfterThenAndALineNumber) {
  ParseRun run("10 IF I THEN 20:REPEAT:UNTIL 1\n20 END", turbo());
  ASSERT_NE(run.messages().find("warning KVL055"), std::string::npos) << run.messages();
  SealedLoops sealed;
  sealed.find(run.program, false);
  EXPECT_EQ(closersOf(run.program, sealed), "10 checked");
}

// The rule knows the kinds that leave the stack alone; a kind it does not
// know (one added later) breaks the seal until someone decides otherwise.
TEST(SealedLoops, AKindTheRuleDoesNotKnowBreaksTheSeal) {
  ParseRun run("10 REPEAT:X=1:UNTIL 1", turbo());
  ASSERT_EQ(run.messages(), "");
  Stmt& assignment = *run.program.lines[0].statements[1];
  SealedLoops before;
  before.find(run.program, false);
  EXPECT_EQ(closersOf(run.program, before), "10 sealed");
  assignment.kind = StmtKind::KindCount;
  SealedLoops after;
  after.find(run.program, false);
  EXPECT_EQ(closersOf(run.program, after), "10 checked");
}

}  // namespace
}  // namespace kvl::test
