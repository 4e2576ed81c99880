#include "basic/lexer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "basic/charset.h"
#include "support/diagnostics.h"
#include "support/source_file.h"

namespace kvl {
namespace {

constexpr Dialect kAtari = Dialect::AtariBasic;
constexpr Dialect kTurbo = Dialect::TurboBasic;

// One program in one source file "t.bas", a Diagnostics that records the
// printed lines, and a lexer over it.
struct Lexed {
  std::vector<std::unique_ptr<SourceFile>> files;
  std::vector<std::string> printed;
  Diagnostics diags{&files};
  std::unique_ptr<Lexer> lexer;

  Lexed(const std::vector<std::string>& lines, Dialect dialect, int extensions = 0,
        bool noLineNumbers = false, const Charmap* charmap = nullptr,
        SourceEncoding encoding = SourceEncoding::Text) {
    auto file = std::make_unique<SourceFile>();
    file->number = 1;
    file->name = "t.bas";
    file->encoding = encoding;
    file->lines = lines;
    files.push_back(std::move(file));
    diags.sink = [this](const std::string& line) { printed.push_back(line); };
    lexer = std::make_unique<Lexer>(files[0].get(), &diags, dialect, extensions, noLineNumbers,
                                    charmap, nullptr);
  }

  // Every token through the window, as the parser reads them.
  std::vector<Token> all() {
    std::vector<Token> tokens{lexer->current};
    while (lexer->current.kind != TokenKind::EndOfProgram) {
      lexer->advance();
      tokens.push_back(lexer->current);
    }
    return tokens;
  }
};

// A test-only dump of one token.
std::string dump(const Token& t) {
  switch (t.kind) {
    case TokenKind::EndOfProgram: return "EOP";
    case TokenKind::EndOfLine: return "EOL";
    case TokenKind::LineNumber:
      return t.notEntered ? "L-" : "L" + std::to_string(t.lineNumber);
    case TokenKind::Number: {
      std::string s = "n:" + t.text + "=" + formatAtariFloat(t.value);
      if (t.status != 0) s += "!" + std::to_string(t.status);
      return s;
    }
    case TokenKind::String: return "\"" + t.text + "\"";
    case TokenKind::Name:
      return (t.nameKind == VariableKind::Array ? "arr:" : "v:") + t.text;
    case TokenKind::Keyword: {
      const Keyword* k = keywordByCode(static_cast<unsigned>(t.keyword));
      std::string s = k ? std::string(k->name) : "?KW";
      if (!k || t.text != k->name) s += "{" + t.text + "}";
      return s;
    }
    case TokenKind::Symbol: return describeToken(t);
    case TokenKind::Label: return "#" + t.text;
  }
  return "??";
}

// The tokens of a program without the final end of program, joined by blanks.
std::string dumpAll(Lexed& lexed) {
  std::string out;
  for (const Token& t : lexed.all()) {
    if (t.kind == TokenKind::EndOfProgram) break;
    if (!out.empty()) out += ' ';
    out += dump(t);
  }
  return out;
}

struct TokenCase {
  Dialect dialect;
  std::vector<std::string> lines;
  std::string tokens;
  std::vector<std::string> messages;  // as printed
  int extensions = 0;
};

void runCases(const std::vector<TokenCase>& cases) {
  for (const TokenCase& c : cases) {
    Lexed lexed(c.lines, c.dialect, c.extensions);
    const std::string where = (c.dialect == kTurbo ? "Turbo: " : "Atari: ") + c.lines[0];
    EXPECT_EQ(dumpAll(lexed), c.tokens) << where;
    EXPECT_EQ(lexed.printed, c.messages) << where;
  }
}

TEST(Lexer, StatementWordsAtTheFrontOfLongerWords) {
  runCases({
      {kAtari, {"10 PRINTX"}, "L10 PRINT v:X EOL", {}},
      {kAtari, {"10 PRINTA$"}, "L10 PRINT v:A$ EOL", {}},
      {kAtari, {"10 REMARK"}, "L10 REM{ARK} EOL", {}},
      {kAtari, {"10 REM HELLO  "}, "L10 REM{ HELLO  } EOL", {}},
      {kAtari,
       {"10 PRINT$"},
       "L10 PRINT ':' EOL",
       {"t.bas(1,9): error KVL049: unexpected character '$'"}},
      {kTurbo,
       {"10 PRINT$"},
       "L10 PRINT ':' EOL",
       {"t.bas(1,9): error KVL049: unexpected character '$'"}},
      {kAtari, {"10 GOTO100"}, "L10 GOTO n:100=100 EOL", {}},
      {kAtari, {"10 X=1:PRINTA"}, "L10 v:X '=' n:1=1 ':' PRINT v:A EOL", {}},
      {kAtari, {"10 IF X THENPRINT"}, "L10 IF v:X THEN PRINT EOL", {}},
      {kAtari, {"10 IF X THEN REMARK"}, "L10 IF v:X THEN REM{ARK} EOL", {}},
      {kAtari, {"10 DATA  1, 2 "}, "L10 DATA{1, 2 } EOL", {}},
      {kAtari, {"10 DATA1,2"}, "L10 DATA{1,2} EOL", {}},
      // ENDIF is a word of Turbo-BASIC XL only: Atari BASIC reads END IF.
      {kAtari, {"10 ENDIF"}, "L10 END IF EOL", {}},
      {kTurbo, {"10 ENDIF"}, "L10 ENDIF EOL", {}},
      {kAtari, {"10 PRINT SIN(1)"}, "L10 PRINT SIN '(' n:1=1 ')' EOL", {}},
      // Away from the start of a statement a statement word is no keyword at
      // the front of a longer word, nor alone where a value is read.
      {kAtari, {"10 A=PRINTX"}, "L10 v:A '=' v:PRINTX EOL", {}},
      {kAtari, {"10 A=PRINT"}, "L10 v:A '=' v:PRINT EOL", {}},
      {kAtari, {"10 A(1)=B$"}, "L10 arr:A '(' n:1=1 ')' '=' v:B$ EOL", {}},
  });
}

// Where a value or a variable is read, a statement word standing alone is a
// name, as ENTER reads it; elsewhere it stays the word.
TEST(Lexer, StatementWordsWhereANameIsRead) {
  runCases({
      {kAtari, {"10 LET NEW=5:PRINT NEW"}, "L10 LET v:NEW '=' n:5=5 ':' PRINT v:NEW EOL", {}},
      {kTurbo, {"10 PRINT DIM*NEW"}, "L10 PRINT v:DIM '*' v:NEW EOL", {}},
      {kAtari, {"10 A=REM+1:?DATA"}, "L10 v:A '=' v:REM '+' n:1=1 ':' PRINT{} v:DATA EOL", {}},
      {kAtari, {"10 PRINT REM"}, "L10 PRINT v:REM EOL", {}},
      {kTurbo,
       {"10 FOR END=1 TO CLR STEP POP"},
       "L10 FOR v:END '=' n:1=1 TO v:CLR STEP v:POP EOL",
       {}},
      {kAtari,
       {"10 DIM PRINT(3),INPUT(2):READ STOP,END"},
       "L10 DIM arr:PRINT '(' n:3=3 ')' ',' arr:INPUT '(' n:2=2 ')' ':' READ v:STOP ',' v:END EOL",
       {}},
      {kAtari, {"10 POKE NEW,SIN(RUN)"}, "L10 POKE v:NEW ',' SIN '(' v:RUN ')' EOL", {}},
      {kAtari,
       {"10 IF NEW AND NOT CLR THEN 20"},
       "L10 IF v:NEW AND NOT v:CLR THEN n:20=20 EOL",
       {}},
      {kAtari, {"10 A=NOTE"}, "L10 v:A '=' v:NOTE EOL", {}},
      {kAtari,
       {"10 GOTO NEW:ON END GOSUB 10"},
       "L10 GOTO v:NEW ':' ON v:END GOSUB n:10=10 EOL",
       {}},
      // Turbo-BASIC XL takes GOTO, GOSUB and EXEC as names nowhere.
      {kAtari, {"10 LET GOTO=GOSUB"}, "L10 LET v:GOTO '=' v:GOSUB EOL", {}},
      {kTurbo, {"10 LET GOTO=GOSUB+EXEC"}, "L10 LET GOTO '=' GOSUB '+' EXEC EOL", {}},
      // At the start of a statement, after THEN and after an operand the word
      // stays a word; after a statement that reads nothing it does too.
      {kAtari, {"10 X=1:NEW"}, "L10 v:X '=' n:1=1 ':' NEW EOL", {}},
      {kAtari, {"10 IF X THEN NEW"}, "L10 IF v:X THEN NEW EOL", {}},
      {kAtari, {"10 ON X GOTO 10"}, "L10 ON v:X GOTO n:10=10 EOL", {}},
      {kAtari, {"10 END REM X"}, "L10 END REM{ X} EOL", {}},
      {kAtari, {"10 X=1 REM X"}, "L10 v:X '=' n:1=1 REM{ X} EOL", {}},
      {kTurbo, {"10 CLOSE REM X"}, "L10 CLOSE REM{ X} EOL", {}},
      // Functions and operators are keywords; so are the --xmem words.
      {kAtari, {"10 A=SIN"}, "L10 v:A '=' SIN EOL", {}},
      {kTurbo, {"10 A=XPOKE"}, "L10 v:A '=' XPOKE EOL", {}, kExtensionXmem},
  });
}

TEST(Lexer, WordOperatorsAndClauseWordsAfterAnOperand) {
  runCases({
      {kAtari,
       {"10 FOR I=1TO10STEP2"},
       "L10 FOR v:I '=' n:1=1 TO n:10=10 STEP n:2=2 EOL",
       {}},
      {kAtari, {"10 IF A ORB THEN 20"}, "L10 IF v:A OR v:B THEN n:20=20 EOL", {}},
      {kAtari, {"10 IF (A)AND1"}, "L10 IF '(' v:A ')' AND n:1=1 EOL", {}},
      {kAtari, {"10 IF \"A\"ORB"}, "L10 IF \"A\" OR v:B EOL", {}},
      {kAtari, {"10 A=NOTB"}, "L10 v:A '=' v:NOTB EOL", {}},
      // DIV belongs to Turbo-BASIC XL only.
      {kTurbo, {"10 A=B DIVC"}, "L10 v:A '=' v:B DIV v:C EOL", {}},
      {kAtari, {"10 A=B DIVC"}, "L10 v:A '=' v:B v:DIVC EOL", {}},
      {kAtari, {"10 FOR I=1 TO TOTAL"}, "L10 FOR v:I '=' n:1=1 TO v:TOTAL EOL", {}},
  });
}

// Words written together, split as the interpreters split them.
TEST(Lexer, WordsWrittenTogether) {
  runCases({
      // A '.' after a digit is the number's point, not an abbreviation.
      {kAtari, {"10 PRINT5."}, "L10 PRINT n:5.=5 EOL", {}},
      {kTurbo, {"10 PRINT0.1"}, "L10 PRINT n:0.1=0.1 EOL", {}},
      {kAtari, {"10 POKE710.5,1"}, "L10 POKE n:710.5=710.5 ',' n:1=1 EOL", {}},
      {kAtari, {"10 GR.5."}, "L10 GRAPHICS{GR.} n:5.=5 EOL", {}},
      {kAtari,
       {"10 X1.=2"},
       "L10 v:X1 ':' '=' n:2=2 EOL",
       {"t.bas(1,6): error KVL049: unexpected character '.'"}},
      // After ON's value, GOTO, GOSUB and EXEC at the front of a longer word.
      {kAtari, {"10 ONA+1GOTO10,20"}, "L10 ON v:A '+' n:1=1 GOTO n:10=10 ',' n:20=20 EOL", {}},
      {kTurbo, {"10 ON X GOSUBA"}, "L10 ON v:X GOSUB v:A EOL", {}},
      {kTurbo, {"10 ON X EXECP1,P2"}, "L10 ON v:X EXEC v:P1 ',' v:P2 EOL", {}},
      {kAtari, {"10 ON X EXECP"}, "L10 ON v:X v:EXECP EOL", {}},
      // ON's value and the word are one name when nothing stands between.
      {kAtari, {"10 ONXGOSUB10"}, "L10 ON v:XGOSUB10 EOL", {}},
      // GO TO written with T. for TO.
      {kAtari, {"10 GO T.10"}, "L10 GO TO n:10=10 EOL", {}},
      {kTurbo, {"10 go t. 10"}, "L10 GO TO n:10=10 EOL", {}},
      // TIME$= abbreviated: TI., TIM., TIME. and TIME$. (Turbo-BASIC XL).
      {kTurbo,
       {"10 TI.\"0\":TIM.\"1\":TIME.\"2\":TIME$.\"3\""},
       "L10 TIME${TI.} \"0\" ':' TIME${TIM.} \"1\" ':' TIME${TIME.} \"2\" ':' TIME${TIME$.} "
       "\"3\" EOL",
       {}},
      {kAtari,
       {"10 TI.\"0\""},
       "L10 REM{} \"0\" EOL",
       {"t.bas(1,4): error KVL017: no statement starts with \"TI\""}},
      // What is written against REM or DATA becomes its text in upper case,
      // as the interpreter upper-cases the word it reads the statement in.
      {kTurbo, {"10 datax=1"}, "L10 DATA{X=1} EOL", {}},
      {kTurbo, {"10 dAtAx$y"}, "L10 DATA{X$y} EOL", {}},
      {kTurbo, {"10 remArk xy"}, "L10 REM{ARK xy} EOL", {}},
      {kTurbo, {"10 data abc"}, "L10 DATA{abc} EOL", {}},
  });
}

TEST(Lexer, Abbreviations) {
  runCases({
      {kAtari, {"10 PR.X"}, "L10 PRINT{PR.} v:X EOL", {}},
      {kAtari, {"10 L."}, "L10 LIST{L.} EOL", {}},
      {kAtari, {"10 D.1,2"}, "L10 DATA{1,2} EOL", {}},
      {kAtari, {"10 .COMMENT"}, "L10 REM{COMMENT} EOL", {}},
      {kAtari, {"10 GO.100"}, "L10 GOTO{GO.} n:100=100 EOL", {}},
      {kAtari, {"10 PRINT.5"}, "L10 PRINT n:.5=0.5 EOL", {}},
      {kAtari,
       {"10 XY.Z=1"},
       "L10 REM{} v:Z '=' n:1=1 EOL",
       {"t.bas(1,4): error KVL017: no statement starts with \"XY\""}},
      // Statements of Turbo-BASIC XL are abbreviated only in that dialect.
      {kTurbo, {"10 DP.1,2"}, "L10 DPOKE{DP.} n:1=1 ',' n:2=2 EOL", {}},
      {kAtari,
       {"10 DP.1,2"},
       "L10 REM{} n:1=1 ',' n:2=2 EOL",
       {"t.bas(1,4): error KVL017: no statement starts with \"DP\""}},
      {kTurbo, {"10 W.X"}, "L10 WHILE{W.} v:X EOL", {}},
      // The first statement in table order wins: TRAP before TRACE, INPUT
      // before IF, ENTER before END, SAVE before STATUS.
      {kTurbo,
       {"10 T.10:I.A:E.:S."},
       "L10 TRAP{T.} n:10=10 ':' INPUT{I.} v:A ':' ENTER{E.} ':' SAVE{S.} EOL",
       {}},
      // A whole statement word before '.' is no abbreviation; the '.' stays.
      {kAtari, {"10 GOTO.5"}, "L10 GOTO n:.5=0.5 EOL", {}},
      {kAtari,
       {"10 END."},
       "L10 END ':' EOL",
       {"t.bas(1,7): error KVL049: unexpected character '.'"}},
      // The --xmem statements are never abbreviated.
      {kAtari,
       {"10 XPO.1"},
       "L10 REM{} n:1=1 EOL",
       {"t.bas(1,4): error KVL017: no statement starts with \"XPO\""},
       1},
  });
}

// Turbo-BASIC XL takes the longest statement the letters fit, and an
// abbreviation's '.' counts as one more letter: a whole statement word before
// '.' abbreviates the first longer statement of letters that begins with it.
// Of all words that changes only END. (ENDIF); DO. and DEL. give DOS and
// DELETE by the first-in-table-order rule already. LIST in Turbo-BASIC XL 1.5
// shows each line so.
TEST(Lexer, AWholeStatementWordBeforeAPeriodInTurboBasic) {
  runCases({
      {kTurbo, {"10 END."}, "L10 ENDIF{END.} EOL", {}},
      {kTurbo, {"10 end.:PRINT"}, "L10 ENDIF{end.} ':' PRINT EOL", {}},
      {kTurbo,
       {"10 IF X>3:PRINT 1:ELSE:PRINT 2:END.:PRINT 3"},
       "L10 IF v:X '>' n:3=3 ':' PRINT n:1=1 ':' ELSE ':' PRINT n:2=2 ':' ENDIF{END.} ':' "
       "PRINT n:3=3 EOL",
       {}},
      {kTurbo, {"10 IF X THEN END."}, "L10 IF v:X THEN ENDIF{END.} EOL", {}},
      {kTurbo, {"10 DO.:DEL.\"D:X\""}, "L10 DOS{DO.} ':' DELETE{DEL.} \"D:X\" EOL", {}},
      // No longer statement of letters begins with these: the '.' stays, as
      // LIST shows the line as an error. TRACE- holds a sign.
      {kTurbo,
       {"10 ENDIF.", "20 ENDPROC.", "30 TRACE.", "40 CLS."},
       "L10 ENDIF ':' EOL L20 ENDPROC ':' EOL L30 TRACE ':' EOL L40 CLS ':' EOL",
       {"t.bas(1,9): error KVL049: unexpected character '.'",
        "t.bas(2,11): error KVL049: unexpected character '.'",
        "t.bas(3,9): error KVL049: unexpected character '.'",
        "t.bas(4,7): error KVL049: unexpected character '.'"}},
      {kTurbo, {"10 GOTO.5", "20 REM.", "30 DATA."},
       "L10 GOTO n:.5=0.5 EOL L20 REM{.} EOL L30 DATA{.} EOL", {}},
      // Atari BASIC takes the first statement the letters fit: END, and then
      // the '.' (Altirra BASIC refuses the line).
      {kAtari,
       {"10 END."},
       "L10 END ':' EOL",
       {"t.bas(1,7): error KVL049: unexpected character '.'"}},
  });
}

TEST(Lexer, GoToWithBlanksAndGoSharp) {
  runCases({
      {kAtari, {"10 GO  TO 100"}, "L10 GO TO n:100=100 EOL", {}},
      {kAtari, {"10 GOTO 100"}, "L10 GOTO n:100=100 EOL", {}},
      // GO is a name here, and TO follows it as after any operand.
      {kAtari, {"10 GO TOTAL=1"}, "L10 v:GO TO v:TAL '=' n:1=1 EOL", {}},
      {kAtari, {"10 ON X GO TO 10,20"}, "L10 ON v:X GO TO n:10=10 ',' n:20=20 EOL", {}},
      {kAtari, {"10 PRINT GO TO"}, "L10 PRINT v:GO TO EOL", {}},
      {kTurbo, {"10 go to100"}, "L10 GO TO n:100=100 EOL", {}},
      {kTurbo, {"10 GO# #L1"}, "L10 GO# #L1 EOL", {}},
      {kTurbo, {"10 go# L1"}, "L10 GO#{go#} v:L1 EOL", {}},
  });
}

TEST(Lexer, LabelsHashAndPrintMark) {
  runCases({
      {kAtari, {"10 ?:?\"A\""}, "L10 PRINT{} ':' PRINT{} \"A\" EOL", {}},
      {kAtari, {"10 X=1:?X"}, "L10 v:X '=' n:1=1 ':' PRINT{} v:X EOL", {}},
      {kTurbo, {"10 #LOOP"}, "L10 #LOOP EOL", {}},
      {kTurbo, {"10 # loop_1"}, "L10 #LOOP_1 EOL", {}},
      {kTurbo, {"10 PRINT #1"}, "L10 PRINT '#' n:1=1 EOL", {}},
      {kTurbo, {"10 TRAP #ERR"}, "L10 TRAP #ERR EOL", {}},
      {kTurbo, {"10 RESTORE #D1"}, "L10 RESTORE #D1 EOL", {}},
      {kTurbo, {"10 PROC #P:EXEC #P"}, "L10 PROC #P ':' EXEC #P EOL", {}},
      {kTurbo, {"10 #1"}, "L10 '#' n:1=1 EOL", {}},
  });
}

// The words with signs have an empty text ("{}" in the dump).
TEST(Lexer, WordsWithSigns) {
  runCases({
      {kTurbo, {"10 ------"}, "L10 --{} EOL", {}},
      // "--" takes the rest of its line, as REM does, and keeps none of it.
      {kTurbo, {"10 --X"}, "L10 --{} EOL", {}},
      {kTurbo, {"10 --:PRINT 1"}, "L10 --{} EOL", {}},
      {kTurbo, {"10 A=1:-- A NOTE", "20 ?"}, "L10 v:A '=' n:1=1 ':' --{} EOL L20 PRINT{} EOL", {}},
      {kTurbo, {"10 *F-"}, "L10 *F-{} EOL", {}},
      {kTurbo, {"10 *FX"}, "L10 *F{} v:X EOL", {}},
      {kTurbo, {"10 *l-"}, "L10 *L-{} EOL", {}},
      {kTurbo, {"10 -MOVE A,B,C"}, "L10 -MOVE{} v:A ',' v:B ',' v:C EOL", {}},
      {kTurbo, {"10 %PUT #1,X"}, "L10 %PUT{} '#' n:1=1 ',' v:X EOL", {}},
      {kTurbo, {"10 TRACE-"}, "L10 TRACE '-' EOL", {}},
      // Read without an availability check: the parser refuses them in Atari
      // BASIC.
      {kAtari, {"10 -MOVE 1"}, "L10 -MOVE{} n:1=1 EOL", {}},
      {kAtari, {"10 *B"}, "L10 *B{} EOL", {}},
      // No word: the sign alone.
      {kTurbo, {"10 *X"}, "L10 '*' v:X EOL", {}},
      {kTurbo, {"10 -Mx"}, "L10 '-' v:MX EOL", {}},
      {kTurbo,
       {"10 %X"},
       "L10 ':' v:X EOL",
       {"t.bas(1,4): error KVL049: unexpected character '%'"}},
      // Away from the start of a statement the signs are symbols.
      {kTurbo, {"10 X=--1"}, "L10 v:X '=' '-' '-' n:1=1 EOL", {}},
  });
}

TEST(Lexer, UnderscoreAndLowerCase) {
  runCases({
      // In Atari BASIC '_' is an unexpected character, not the start of a REM.
      {kAtari,
       {"10 _X=1"},
       "L10 ':' v:X '=' n:1=1 EOL",
       {"t.bas(1,4): error KVL049: unexpected character '_'"}},
      {kAtari, {"10 . COMMENT"}, "L10 REM{ COMMENT} EOL", {}},
      {kTurbo, {"10 . COMMENT"}, "L10 REM{ COMMENT} EOL", {}},
      {kTurbo, {"10 _X=1"}, "L10 v:_X '=' n:1=1 EOL", {}},
      {kAtari, {"10 print x"}, "L10 PRINT v:X EOL", {}},
      {kAtari, {"10 pr.x"}, "L10 PRINT{pr.} v:X EOL", {}},
  });
}

TEST(Lexer, XmemAndModernWordsNeedTheirSwitches) {
  {
    Lexed lexed({"10 X=XPEEK(1)"}, kAtari);
    EXPECT_EQ(dumpAll(lexed), "L10 v:X '=' arr:XPEEK '(' n:1=1 ')' EOL");
    EXPECT_FALSE(lexed.lexer->usesXmemWords);
  }
  {
    Lexed lexed({"10 X=XPEEK(1)"}, kAtari, kExtensionXmem);
    EXPECT_EQ(dumpAll(lexed), "L10 v:X '=' XPEEK '(' n:1=1 ')' EOL");
    EXPECT_TRUE(lexed.lexer->usesXmemWords);
    EXPECT_FALSE(lexed.lexer->usesPmWords);
  }
  {
    Lexed lexed({"10 PMGRAPHICS 2"}, kTurbo, kExtensionModern);
    EXPECT_EQ(dumpAll(lexed), "L10 PMGRAPHICS n:2=2 EOL");
    EXPECT_TRUE(lexed.lexer->usesPmWords);
  }
  {
    Lexed lexed({"10 PMGRAPHICS 2"}, kTurbo);
    EXPECT_EQ(dumpAll(lexed), "L10 v:PMGRAPHICS n:2=2 EOL");
  }
}

TEST(Lexer, NumbersAndLineNumbers) {
  runCases({
      {kAtari, {"10 X=1E5+007"}, "L10 v:X '=' n:1E5=100000 '+' n:007=7 EOL", {}},
      {kAtari, {"10 X=1.5E"}, "L10 v:X '=' n:1.5=1.5 v:E EOL", {}},
      {kAtari, {"40000 PRINT"}, "L- PRINT EOL", {}},
      // ENTER rounds a line number as any whole-number argument is rounded,
      // and takes a '+' in front of it.
      {kAtari, {"10.5 PRINT"}, "L11 PRINT EOL", {}},
      {kAtari, {"1.5 A=1"}, "L2 v:A '=' n:1=1 EOL", {}},
      {kTurbo, {"10.6 END"}, "L11 END EOL", {}},
      {kAtari, {"30.49 END"}, "L30 END EOL", {}},
      {kAtari, {"0.4 END"}, "L0 END EOL", {}},
      {kAtari, {".5 END"}, "L1 END EOL", {}},
      {kAtari, {"32767.4 END"}, "L32767 END EOL", {}},
      {kAtari, {"1E2 END"}, "L100 END EOL", {}},
      {kAtari, {"+1 A=1"}, "L1 v:A '=' n:1=1 EOL", {}},
      {kTurbo, {"+.5E2 END"}, "L50 END EOL", {}},
      {kAtari, {"32767.5 PRINT"}, "L- PRINT EOL", {}},
      // Atari BASIC rounds 65535.5 up to 65536 to 0, as every whole number it
      // works out; Turbo-BASIC XL's is past 65535, no line number.
      {kAtari,
       {"65535.6 PRINT"},
       "L0 PRINT EOL",
       {"t.bas(1,1): warning KVL230: line number 65535.6 is line 0: Atari BASIC rounds it to "
        "65536, which goes round to 0"}},
      {kAtari,
       {"65535.5 PRINT"},
       "L0 PRINT EOL",
       {"t.bas(1,1): warning KVL230: line number 65535.5 is line 0: Atari BASIC rounds it to "
        "65536, which goes round to 0"}},
      {kTurbo, {"65535.5 PRINT"}, "L- PRINT EOL", {}},
      {kAtari, {"65535.4 PRINT"}, "L- PRINT EOL", {}},
      {kAtari, {"65536 PRINT"}, "L- PRINT EOL", {}},
      // A '+' with a blank after it is no part of the number.
      {kAtari, {"+ 1 END"}, "'+' n:1=1 END EOL", {}},
      {kAtari, {"- 1 END"}, "'-' n:1=1 END EOL", {}},
      // ENTER takes a '-' too: it makes no line of a number below 0, and
      // -0 is line 0.
      {kAtari, {"-1 END"}, "L- END EOL", {}},
      {kTurbo, {"-0.4 END"}, "L- END EOL", {}},
      {kAtari, {"-0 END"}, "L0 END EOL", {}},
      {kTurbo, {"-.0E2 END"}, "L0 END EOL", {}},
      // A line after one that is none is read as any other.
      {kAtari, {"40000 END", "20 END"}, "L- END EOL L20 END EOL", {}},
      {kAtari, {"32767 END"}, "L32767 END EOL", {}},
      {kAtari, {"007 END"}, "L7 END EOL", {}},
      {kAtari,
       {"10 X=1E98"},
       "L10 v:X '=' n:1E98=0!1 EOL",
       {"t.bas(1,6): error KVL011: constant is too large for the floating point range"}},
      {kAtari, {"10 X=1E-99"}, "L10 v:X '=' n:1E-99=0!2 EOL", {}},
      {kAtari,
       {"10 X=1E99999999999999999999"},
       "L10 v:X '=' n:1E99999999999999999999=0!1 EOL",
       {"t.bas(1,6): error KVL011: constant is too large for the floating point range"}},
      // A constant after a line number starts no statement.
      {kAtari, {"10 20"}, "L10 n:20=20 EOL", {}},
  });
}

TEST(Lexer, HexadecimalAndPercentConstants) {
  runCases({
      {kTurbo, {"10 X=$1F"}, "L10 v:X '=' n:$1F=31 EOL", {}},
      {kTurbo, {"10 X=$ffff"}, "L10 v:X '=' n:$ffff=65535 EOL", {}},
      {kTurbo,
       {"10 X=$12345"},
       "L10 v:X '=' n:$12345=9029 EOL",
       {"t.bas(1,6): error KVL007: a hexadecimal constant goes up to $FFFF"}},
      {kTurbo,
       {"10 X=$FFFFFFFFFFFFFFFFFFFF0001"},
       "L10 v:X '=' n:$FFFFFFFFFFFFFFFFFFFF0001=1 EOL",
       {"t.bas(1,6): error KVL007: a hexadecimal constant goes up to $FFFF"}},
      {kTurbo, {"10 X=%3"}, "L10 v:X '=' n:%3=3 EOL", {}},
      {kTurbo, {"10 X=%0+%1"}, "L10 v:X '=' n:%0=0 '+' n:%1=1 EOL", {}},
      {kTurbo,
       {"10 X=%4"},
       "L10 v:X '=' ':' n:4=4 EOL",
       {"t.bas(1,6): error KVL049: unexpected character '%'"}},
      {kTurbo,
       {"10 X=%3A"},
       "L10 v:X '=' ':' n:3=3 v:A EOL",
       {"t.bas(1,6): error KVL049: unexpected character '%'"}},
      {kTurbo,
       {"10 X=%3_"},
       "L10 v:X '=' ':' n:3=3 v:_ EOL",
       {"t.bas(1,6): error KVL049: unexpected character '%'"}},
      {kAtari,
       {"10 X=$1F"},
       "L10 v:X '=' ':' n:1=1 v:F EOL",
       {"t.bas(1,6): error KVL049: unexpected character '$'"}},
      {kAtari,
       {"10 X=%3"},
       "L10 v:X '=' ':' n:3=3 EOL",
       {"t.bas(1,6): error KVL049: unexpected character '%'"}},
  });
}

TEST(Lexer, Strings) {
  runCases({
      {kTurbo, {"10 ?\"A\"\"B\""}, "L10 PRINT{} \"A\"B\" EOL", {}},
      {kAtari, {"10 ?\"A\"\"B\""}, "L10 PRINT{} \"A\" \"B\" EOL", {}},
      // A doubled quote is one quote even at the end of the line, so the
      // string is still open there.
      {kTurbo, {"10 ?\"A\"\""}, "L10 PRINT{} \"A\"\" EOL",
       {"t.bas(1,5): warning KVL048: missing double quote in string"}},
      {kAtari,
       {"10 ?\"AB :X"},
       "L10 PRINT{} \"AB :X\" EOL",
       {"t.bas(1,5): warning KVL048: missing double quote in string"}},
      {kAtari, {"10 ?\"\";1"}, "L10 PRINT{} \"\" ';' n:1=1 EOL", {}},
  });
}

TEST(Lexer, Symbols) {
  runCases({
      {kAtari,
       {"10 X=A+B-C*D/E^F&G!H<>I<J>K<=L>=M><N,O;P"},
       "L10 v:X '=' v:A '+' v:B '-' v:C '*' v:D '/' v:E '^' v:F '&' v:G '!' v:H '<>' v:I "
       "'<' v:J '>' v:K '<=' v:L '>=' v:M '<>' v:N ',' v:O ';' v:P EOL",
       {}},
      {kAtari,
       {"10 X=["},
       "L10 v:X '=' ':' EOL",
       {"t.bas(1,6): error KVL049: unexpected character '['"}},
      {kAtari, {"10 IF A><B"}, "L10 IF v:A '<>' v:B EOL", {}},
      // A character outside ASCII is one character however many bytes it
      // takes; the columns count bytes.
      {kAtari,
       {"10 X=\xC3\xA9+1"},
       "L10 v:X '=' ':' '+' n:1=1 EOL",
       {"t.bas(1,6): error KVL049: unexpected character '\xC3\xA9'"}},
      // After an unexpected character no statement starts.
      {kAtari,
       {"10 X=1[PRINTX"},
       "L10 v:X '=' n:1=1 ':' v:PRINTX EOL",
       {"t.bas(1,7): error KVL049: unexpected character '['"}},
  });
}

TEST(Lexer, BlanksAndBlankLines) {
  runCases({
      {kAtari, {"10\tPRINT\x7FX  "}, "L10 PRINT v:X EOL", {}},
      {kAtari, {"", "   ", "10 END", " \t", "20 END"}, "L10 END EOL L20 END EOL", {}},
      {kAtari, {"   "}, "", {}},
  });
}

TEST(Lexer, EndOfProgramStaysAtTheEndOfTheLastLine) {
  Lexed lexed({"10 END", "20 X=1  "}, kAtari);
  const std::vector<Token> tokens = lexed.all();
  ASSERT_EQ(tokens.back().kind, TokenKind::EndOfProgram);
  const Token& eol = tokens[tokens.size() - 2];
  EXPECT_EQ(eol.kind, TokenKind::EndOfLine);
  EXPECT_EQ(eol.pos.line, 2);
  EXPECT_EQ(eol.pos.column, 9);
  EXPECT_EQ(tokens.back().pos.file, 1);
  EXPECT_EQ(tokens.back().pos.line, 2);
  EXPECT_EQ(tokens.back().pos.column, 9);
  for (int i = 0; i < 3; ++i) {
    const Token t = lexed.lexer->scan();
    EXPECT_EQ(t.kind, TokenKind::EndOfProgram);
    EXPECT_EQ(t.pos.column, 9);
  }
  lexed.lexer->advance();
  EXPECT_EQ(lexed.lexer->current.kind, TokenKind::EndOfProgram);

  Lexed empty({}, kAtari);
  EXPECT_EQ(empty.lexer->current.kind, TokenKind::EndOfProgram);
  EXPECT_EQ(empty.lexer->next.kind, TokenKind::EndOfProgram);
}

TEST(Lexer, TokenPositions) {
  Lexed lexed({"  10 PRINT \"A\";X$:GOTO 20"}, kAtari);
  std::vector<int> columns;
  for (const Token& t : lexed.all())
    if (t.kind != TokenKind::EndOfProgram) columns.push_back(t.pos.column);
  EXPECT_EQ(columns, (std::vector<int>{3, 6, 12, 15, 16, 18, 19, 24, 26}));
}

TEST(Lexer, LinesWithoutNumbers) {
  {
    std::vector<std::string> lines = {"PRINT 1", "", "  X=2"};
    Lexed lexed(lines, kTurbo, 0, true);
    const std::vector<Token> tokens = lexed.all();
    std::string out;
    for (const Token& t : tokens) out += dump(t) + " ";
    EXPECT_EQ(out, "L1 PRINT n:1=1 EOL L3 v:X '=' n:2=2 EOL EOP ");
    EXPECT_EQ(tokens[4].pos.line, 3);
    EXPECT_EQ(tokens[4].pos.column, 3);
    EXPECT_TRUE(lexed.printed.empty());
  }
  {
    Lexed lexed({"PRINT", "20 PRINT"}, kTurbo, 0, true);
    EXPECT_EQ(dumpAll(lexed), "L1 PRINT EOL L2 PRINT EOL");
    EXPECT_EQ(lexed.printed,
              (std::vector<std::string>{
                  "t.bas(2,1): error KVL044: a line begins with a number, and this program has "
                  "none (--no-line-numbers)"}));
  }
  {
    std::vector<std::string> lines(32768, "");
    lines[32766] = "X=1";
    lines[32767] = "Y=2";
    Lexed lexed(lines, kTurbo, 0, true);
    EXPECT_EQ(dumpAll(lexed), "L32767 v:X '=' n:1=1 EOL L32767 v:Y '=' n:2=2 EOL");
    EXPECT_EQ(lexed.printed,
              (std::vector<std::string>{"t.bas(32768,1): error KVL044: a program without line "
                                        "numbers has at most 32767 lines"}));
  }
}

TEST(Lexer, RecordsTurboFeaturesLowerCaseAndSplits) {
  const std::vector<std::string> program = {"10 X=DPEEK($FF)+%1:GO# #L", "20 #L:print x&1!2",
                                            "30 PRINTX:FORI=1TO2"};
  {
    Lexed lexed(program, kTurbo);
    lexed.all();
    EXPECT_EQ(lexed.lexer->turboWordsUsed,
              (std::set<std::string>{"!", "#label", "$hex", "%n", "&", "DPEEK", "GO#",
                                     "lower case"}));
    EXPECT_TRUE(lexed.lexer->lowerCaseWords.empty());
    ASSERT_EQ(lexed.lexer->statementWordSplits.size(), 2u);
    const StatementWordSplit& s = lexed.lexer->statementWordSplits[0];
    EXPECT_EQ(s.word, "PRINTX");
    EXPECT_EQ(s.keyword, KeywordCode::Print);
    EXPECT_EQ(s.pos.line, 3);
    EXPECT_EQ(s.pos.column, 4);
    EXPECT_EQ(lexed.lexer->statementWordSplits[1].word, "FORI");
  }
  {
    Lexed lexed({"10 print x:Rem", "20 PRINT", "30 X=1:goto 10:y=2"}, kAtari);
    lexed.all();
    EXPECT_TRUE(lexed.lexer->turboWordsUsed.empty());
    ASSERT_EQ(lexed.lexer->lowerCaseWords.size(), 2u);
    const LowerCaseWord& first = lexed.lexer->lowerCaseWords.at(FileLineKey{1, 1});
    EXPECT_EQ(first.word, "print");
    EXPECT_EQ(first.pos.column, 4);
    const LowerCaseWord& third = lexed.lexer->lowerCaseWords.at(FileLineKey{1, 3});
    EXPECT_EQ(third.word, "goto");
    EXPECT_EQ(third.pos.column, 8);
  }
  {
    // Statement words that take the rest of the line and words followed by
    // no letter are not recorded as splits.
    Lexed lexed({"10 GOTO10:PRINT$", "20 DATAX", "30 REMARK"}, kAtari);
    lexed.all();
    EXPECT_TRUE(lexed.lexer->statementWordSplits.empty());
    Lexed second({"10 PRINTA$"}, kAtari);
    second.all();
    ASSERT_EQ(second.lexer->statementWordSplits.size(), 1u);
    EXPECT_EQ(second.lexer->statementWordSplits[0].word, "PRINTA$");
  }
}

// The name-splitting cases: the text of the current token and the token after
// it, and what splitNot makes of them.
TEST(Lexer, SplitNot) {
  struct Case {
    Dialect dialect;
    std::string line;  // the expression after "10 X="
    bool splits;
    std::string window;  // current, next and third after the call
  } cases[] = {
      {kAtari, "NOTX", true, "NOT v:X EOL"},
      {kAtari, "NOTE", true, "NOT v:E EOL"},
      {kAtari, "NOTE(1)", true, "NOT arr:E '('"},
      {kAtari, "NOTX(1)", true, "NOT arr:X '('"},
      {kAtari, "NOT1", true, "NOT n:1=1 EOL"},
      {kAtari, "NOTSIN(1)", true, "NOT SIN '('"},
      {kTurbo, "NOTDPEEK(1)", true, "NOT DPEEK '('"},
      {kAtari, "NOTDPEEK(1)", true, "NOT arr:DPEEK '('"},
      {kTurbo, "NOT_", false, ""},
      {kAtari, "NOTA$", false, ""},
      {kAtari, "NOT", false, ""},
      {kAtari, "NOTHING", true, "NOT v:HING EOL"},
  };
  for (const Case& c : cases) {
    Lexed lexed({"10 X=" + c.line}, c.dialect);
    Lexer& lx = *lexed.lexer;
    lx.advance();
    lx.advance();
    lx.advance();  // the word is current now
    const Token before = lx.current;
    EXPECT_EQ(lx.splitNot(), c.splits) << c.line;
    if (!c.splits) {
      EXPECT_EQ(dump(lx.current), dump(before)) << c.line;
      EXPECT_FALSE(lx.hasThird);
      continue;
    }
    ASSERT_TRUE(lx.hasThird);
    EXPECT_EQ(dump(lx.current) + " " + dump(lx.next) + " " + dump(lx.third), c.window) << c.line;
    EXPECT_EQ(lx.current.pos.column, 6);
    EXPECT_EQ(lx.next.pos.column, 9);
    EXPECT_EQ(lx.current.text, "NOT");
    // No second split while a third token is held, and the window moves on
    // through it.
    EXPECT_FALSE(lx.splitNot());
    const std::string third = dump(lx.third);
    lx.advance();
    lx.advance();
    EXPECT_EQ(dump(lx.current), third) << c.line;
    EXPECT_FALSE(lx.hasThird);
  }
}

// A name of NOT, a number and more (NOT1THEN10) splits where the number
// ends, and the line is read on from there; the tokens read after the name
// before the split, and their messages, are read again, once.
TEST(Lexer, SplitNotEndsTheNumberWhereANumberEnds) {
  struct Case {
    std::string line;    // the expression after "10 X="
    std::string tokens;  // from the split on
    std::vector<std::string> messages;
  } cases[] = {
      {"NOT1X", "NOT n:1=1 v:X EOL", {}},
      {"NOT1THEN10", "NOT n:1=1 THEN n:10=10 EOL", {}},
      {"NOT1.5:?", "NOT n:1.5=1.5 ':' PRINT{} EOL", {}},
      {"NOT2OR1", "NOT n:2=2 OR n:1=1 EOL", {}},
      {"NOT1X\"A",
       "NOT n:1=1 v:X \"A\" EOL",
       {"t.bas(1,11): warning KVL048: missing double quote in string"}},
  };
  for (const Case& c : cases) {
    Lexed lexed({"10 X=" + c.line, "20 END"}, kAtari);
    Lexer& lx = *lexed.lexer;
    lx.advance();
    lx.advance();
    lx.advance();  // the word is current now
    ASSERT_TRUE(lx.splitNot()) << c.line;
    EXPECT_FALSE(lx.hasThird);
    EXPECT_EQ(lx.next.pos.column, 9) << c.line;
    std::string tokens;
    while (lx.current.kind != TokenKind::LineNumber) {
      if (!tokens.empty()) tokens += ' ';
      tokens += dump(lx.current);
      lx.advance();
    }
    EXPECT_EQ(tokens, c.tokens);
    EXPECT_EQ(lx.current.lineNumber, 20u);
    EXPECT_EQ(lexed.printed, c.messages) << c.line;
  }
}

TEST(Lexer, SplitNotMarksAFunctionAsUsed) {
  Lexed lexed({"10 X=NOTXPEEK(1)"}, kAtari, kExtensionXmem);
  Lexer& lx = *lexed.lexer;
  lx.advance();
  lx.advance();
  lx.advance();
  EXPECT_FALSE(lx.usesXmemWords);
  ASSERT_TRUE(lx.splitNot());
  EXPECT_TRUE(lx.next.isKeyword(KeywordCode::Xpeek));
  EXPECT_TRUE(lx.usesXmemWords);
}

TEST(Lexer, TextConversion) {
  // UTF-8 text: a character ATASCII lacks is a '?' and a warning in strings
  // and DATA (once per token), silently in REM.
  {
    Lexed lexed({"10 ?\"\xC3\xA9\xC3\xA9\":DATA \xC3\xA9", "20 REM \xC3\xA9"}, kAtari);
    EXPECT_EQ(dumpAll(lexed), "L10 PRINT{} \"??\" ':' DATA{?} EOL L20 REM{ ?} EOL");
    const std::string w210 =
        ": warning KVL210: a character ATASCII does not have is a '?' in the program "
        "(--charmap says where the program's character set keeps it)";
    EXPECT_EQ(lexed.printed,
              (std::vector<std::string>{"t.bas(1,5)" + w210, "t.bas(1,12)" + w210}));
  }
  // The character map and the private-use code points give bytes.
  {
    Charmap map;
    map.codes[0xE9] = 0x45;
    Lexed lexed({"10 ?\"\xC3\xA9\xEE\x83\x81\""}, kAtari, 0, false, &map);
    EXPECT_EQ(dumpAll(lexed), "L10 PRINT{} \"E\xC1\" EOL");
    EXPECT_TRUE(lexed.printed.empty());
  }
  // An ATASCII file's bytes stay as they are.
  {
    Lexed lexed({"10 ?\"\xC1\x01\":REM \xC3\xA9"}, kAtari, 0, false, nullptr,
                SourceEncoding::Atascii);
    EXPECT_EQ(dumpAll(lexed), "L10 PRINT{} \"\xC1\x01\" ':' REM{ \xC3\xA9} EOL");
    EXPECT_TRUE(lexed.printed.empty());
  }
  // --screen-codes: strings only.
  {
    Charmap map;
    map.screenCodes = true;
    Lexed lexed({"10 ?\"A \":REM A", "20 DATA A"}, kAtari, 0, false, &map);
    EXPECT_EQ(dumpAll(lexed),
              std::string("L10 PRINT{} \"!") + '\0' + "\" ':' REM{ A} EOL L20 DATA{A} EOL");
  }
}

// The lexer reads ahead of the parser; its messages must be reported when the
// token they belong to becomes current, so that a parser deferring the
// messages of one line (--quirks) gets exactly that line's messages.
TEST(Lexer, MessagesWaitUntilTheirTokenIsCurrent) {
  Lexed lexed({"10 XY.", "65535.5 PRINT \"A", "20 END"}, kAtari);
  Lexer& lx = *lexed.lexer;
  Diagnostics& d = lexed.diags;
  // current: line 10; next: the REM of the failed abbreviation, held.
  EXPECT_TRUE(d.all.empty());

  // The parser takes the line number and starts deferring for line 10.
  lx.advance(false);
  EXPECT_TRUE(lx.current.isKeyword(KeywordCode::Rem));
  EXPECT_TRUE(d.all.empty());
  d.deferring = true;
  lx.releaseMessages();
  ASSERT_EQ(d.deferred.size(), 1u);
  EXPECT_EQ(d.deferred[0].code, 17);

  lx.advance();  // the end of line 10; the next line's number is read ahead
  EXPECT_EQ(lx.current.kind, TokenKind::EndOfLine);
  EXPECT_EQ(lx.next.kind, TokenKind::LineNumber);
  EXPECT_EQ(d.deferred.size(), 1u);  // the line number's warning is not line 10's
  d.deferring = false;
  d.deferred.clear();
  EXPECT_TRUE(d.all.empty());

  lx.advance();  // line number 0 of line 2 becomes current: its warning now
  ASSERT_EQ(d.all.size(), 1u);
  EXPECT_EQ(d.all[0].code, 230);
  EXPECT_EQ(d.all[0].where.line, 2);

  d.deferring = true;
  lx.advance();  // PRINT
  lx.advance();  // the open string: its warning goes into line 2's deferral
  EXPECT_EQ(lx.current.kind, TokenKind::String);
  ASSERT_EQ(d.deferred.size(), 1u);
  EXPECT_EQ(d.deferred[0].code, 48);
  d.deferring = false;

  // Messages of the first token are reported by the constructor.
  Lexed first({"65535.5 END"}, kAtari);
  EXPECT_EQ(first.diags.all.size(), 1u);
}

TEST(Lexer, ScanReportsAtOnce) {
  Lexed lexed({"10 X=1"}, kAtari);
  EXPECT_TRUE(lexed.printed.empty());
  // Whatever the window holds: scan() gives the following token and reports
  // every message read so far.
  lexed.lexer->lineText.assign(1, '[');
  lexed.lexer->pos = 0;
  const Token t = lexed.lexer->scan();
  EXPECT_TRUE(t.isSymbol(TokenSymbol::Colon));
  EXPECT_EQ(lexed.printed.size(), 1u);
}

TEST(Lexer, DescribeToken) {
  Lexed lexed({"10 X=1.5+\"S\":PRINT #L:?:--"}, kTurbo);
  std::vector<std::string> words;
  for (const Token& t : lexed.all()) words.push_back(describeToken(t));
  EXPECT_EQ(words,
            (std::vector<std::string>{"line number 10", "variable X", "'='", "number 1.5", "'+'",
                                      "a string", "':'", "PRINT", "'#'", "variable L", "':'",
                                      "PRINT", "':'", "--", "end of line", "end of program"}));
  Token label;
  label.kind = TokenKind::Label;
  label.text = "LOOP";
  EXPECT_EQ(describeToken(label), "label #LOOP");
  Token symbol;
  symbol.kind = TokenKind::Symbol;
  symbol.symbol = static_cast<TokenSymbol>(19);
  EXPECT_EQ(describeToken(symbol), "a symbol");
}

// Lines from several files: positions name each line's own file and line.
TEST(Lexer, ReadsTheFlatLineList) {
  std::vector<std::unique_ptr<SourceFile>> files;
  for (std::uint32_t n = 1; n <= 2; ++n) {
    auto f = std::make_unique<SourceFile>();
    f->number = n;
    f->name = n == 1 ? "main.bas" : "inc.bas";
    f->lines = n == 1 ? std::vector<std::string>{"PRINT 1", "INCLUDE"}
                      : std::vector<std::string>{"X=1"};
    files.push_back(std::move(f));
  }
  std::vector<LineRef> refs = {{files[0].get(), 1}, {files[1].get(), 1}, {files[0].get(), 9}};
  Diagnostics diags(&files);
  diags.sink = nullptr;
  Lexer lx(files[0].get(), &diags, kTurbo, 0, true, nullptr, &refs);
  std::vector<std::string> seen;
  for (;;) {
    const Token& t = lx.current;
    seen.push_back(dump(t) + "@" + std::to_string(t.pos.file) + ":" + std::to_string(t.pos.line) +
                   ":" + std::to_string(t.pos.column));
    if (t.kind == TokenKind::EndOfProgram) break;
    lx.advance();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"L1@1:1:1", "PRINT@1:1:1", "n:1=1@1:1:7",
                                            "EOL@1:1:8", "L2@2:1:1", "v:X@2:1:1", "'='@2:1:2",
                                            "n:1=1@2:1:3", "EOL@2:1:4", "EOP@1:9:1"}));
}

}  // namespace
}  // namespace kvl

namespace kvl {
namespace {

// Any bytes at all: the lexer ends, every token moves it on, and every
// position lies within its line.
TEST(Lexer, AnyBytesEndWithoutHangingOrStraying) {
  std::uint32_t seed = 12345;
  auto random = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  static const char kAlphabet[] = "0123456789.$%#?\"_-*:;,()<>=+ \tEeGOTNRMPabXx\x7F\xC3\xA9\x9B";
  for (int round = 0; round < 400; ++round) {
    std::vector<std::string> lines;
    std::size_t bytes = 0;
    for (int n = static_cast<int>(random() % 4); n >= 0; --n) {
      std::string line;
      for (int k = static_cast<int>(random() % 40); k > 0; --k)
        line.push_back(random() % 5 == 0 ? static_cast<char>(random() & 0xFF)
                                         : kAlphabet[random() % (sizeof kAlphabet - 1)]);
      bytes += line.size();
      lines.push_back(line);
    }
    for (int variant = 0; variant < 4; ++variant) {
      Lexed lexed(lines, static_cast<Dialect>(variant & 1), 3, (variant & 2) != 0);
      Lexer& lx = *lexed.lexer;
      std::size_t tokens = 0;
      while (lx.current.kind != TokenKind::EndOfProgram) {
        ASSERT_LE(++tokens, bytes + 2 * lines.size() + 1) << "round " << round;
        const SourcePos p = lx.current.pos;
        ASSERT_GE(p.line, 1);
        ASSERT_LE(static_cast<std::size_t>(p.column), lines[p.line - 1].size() + 1);
        lx.splitNot();
        lx.advance();
      }
    }
  }
}

}  // namespace
}  // namespace kvl
