// The statements: the one table of statement words with their kinds and
// parsers, and the statements that steer the program: assignment, IF, FOR
// and NEXT, jumps and line targets, ON, TRAP, RESTORE, labels and procedures,
// the Turbo-BASIC XL block statements, RUN, TIME$=, REM, the editor's
// commands and the switches. The statements that move data and talk to devices are in
// statements_io.cpp.

#include "basic/parser.h"

#include <array>
#include <cstddef>
#include <optional>

#include "basic/least_memory.h"
#include "basic/line_targets.h"

namespace kvl {

namespace {

// One statement word: the kind of statement it begins and the parser that
// reads it, called with the word still current and that kind.
using StatementParser = StmtPtr (*)(Parser&, StmtKind);

struct StatementWord {
  KeywordCode word;
  StmtKind kind;
  StatementParser parse;
};

// The parser shapes the table is made of.
template <StmtPtr (Parser::*Read)()>
StmtPtr plain(Parser& parser, StmtKind) {
  return (parser.*Read)();
}

template <StmtPtr (Parser::*Read)(StmtKind)>
StmtPtr ofKind(Parser& parser, StmtKind kind) {
  return (parser.*Read)(kind);
}

StmtPtr simple(Parser& parser, StmtKind kind) { return parser.simpleStatement(kind); }

StmtPtr clear(Parser& parser, StmtKind kind) {
  parser.sawClr = true;
  return parser.simpleStatement(kind);
}

// Turbo-BASIC XL's remark of dashes, a form Atari BASIC refuses.
StmtPtr dashes(Parser& parser, StmtKind kind) {
  if (parser.dialect == Dialect::AtariBasic)
    parser.reportRefusedForm(parser.lexer.current.pos,
                             "a line of dashes is Turbo-BASIC XL's remark; Atari BASIC refuses it");
  return parser.simpleStatement(kind);
}

StmtPtr let(Parser& parser, StmtKind) {
  parser.advance();
  return parser.parseLet(true);
}

StmtPtr editorCommand(Parser& parser, StmtKind) {
  return parser.parseEditorCommand(parser.lexer.current.keyword, parser.lexer.current.pos);
}

template <bool On>
StmtPtr switchWord(Parser& parser, StmtKind kind) {
  return parser.parseSwitch(kind, On);
}

template <int Count>
StmtPtr values(Parser& parser, StmtKind kind) {
  return parser.parseValues(kind, Count);
}

template <int Operands, int Variables>
StmtPtr channel(Parser& parser, StmtKind kind) {
  return parser.parseChannelStatement(kind, Operands, Variables);
}

using K = KeywordCode;
using S = StmtKind;

// Every statement word, once.
constexpr StatementWord kStatementWords[] = {
    // Steering the program.
    {K::Let, S::Let, let},
    {K::If, S::If, plain<&Parser::parseIf>},
    {K::For, S::For, plain<&Parser::parseFor>},
    {K::Next, S::Next, plain<&Parser::parseNext>},
    {K::Goto, S::Goto, ofKind<&Parser::parseGoto>},
    {K::GoTo, S::Goto, ofKind<&Parser::parseGoto>},
    {K::Gosub, S::Gosub, ofKind<&Parser::parseGoto>},
    {K::Return, S::Return, simple},
    {K::Pop, S::Pop, simple},
    {K::On, S::On, plain<&Parser::parseOn>},
    {K::Trap, S::Trap, plain<&Parser::parseTrap>},
    {K::Restore, S::Restore, plain<&Parser::parseRestore>},
    {K::Run, S::Run, plain<&Parser::parseRun>},
    {K::End, S::End, simple},
    {K::Stop, S::Stop, simple},
    {K::Bye, S::Bye, simple},
    {K::Clr, S::Clr, clear},
    {K::Deg, S::Deg, simple},
    {K::Rad, S::Rad, simple},
    {K::Rem, S::Rem, plain<&Parser::parseRem>},
    {K::DashDash, S::Rem, dashes},
    // The Turbo-BASIC XL blocks, procedures and labels.
    {K::Repeat, S::Repeat, simple},
    {K::Until, S::Until, ofKind<&Parser::parseCondition>},
    {K::While, S::While, ofKind<&Parser::parseCondition>},
    {K::Wend, S::Wend, simple},
    {K::Do, S::Do, simple},
    {K::Loop, S::Loop, simple},
    {K::Exit, S::Exit, plain<&Parser::parseExit>},
    {K::Else, S::Else, simple},
    {K::Endif, S::Endif, simple},
    {K::Proc, S::Proc, ofKind<&Parser::parseProcedureWord>},
    {K::Exec, S::Exec, ofKind<&Parser::parseProcedureWord>},
    {K::GoSharp, S::GoLabel, ofKind<&Parser::parseProcedureWord>},
    {K::Endproc, S::EndProc, simple},
    {K::TimeS, S::TimeAssign, plain<&Parser::parseTimeAssign>},
    {K::Trace, S::Trace, switchWord<true>},
    {K::TraceMinus, S::Trace, switchWord<false>},
    {K::StarF, S::StarF, switchWord<true>},
    {K::StarFMinus, S::StarF, switchWord<false>},
    {K::StarB, S::StarB, switchWord<true>},
    {K::StarBMinus, S::StarB, switchWord<false>},
    // The editor's commands.
    {K::List, S::EditorCommand, editorCommand},
    {K::Enter, S::EditorCommand, editorCommand},
    {K::Cont, S::EditorCommand, editorCommand},
    {K::New, S::EditorCommand, editorCommand},
    {K::Load, S::EditorCommand, editorCommand},
    {K::Save, S::EditorCommand, editorCommand},
    {K::Dos, S::EditorCommand, editorCommand},
    {K::Csave, S::EditorCommand, editorCommand},
    {K::Cload, S::EditorCommand, editorCommand},
    {K::Renum, S::EditorCommand, editorCommand},
    {K::Del, S::EditorCommand, editorCommand},
    {K::Dump, S::EditorCommand, editorCommand},
    {K::StarL, S::EditorCommand, editorCommand},
    {K::StarLMinus, S::EditorCommand, editorCommand},
    // Data, memory, input and output.
    {K::Data, S::Data, plain<&Parser::parseData>},
    {K::Read, S::Read, plain<&Parser::parseRead>},
    {K::Input, S::Input, plain<&Parser::parseInput>},
    {K::Print, S::Print, plain<&Parser::parsePrint>},
    {K::Lprint, S::Print, plain<&Parser::parsePrint>},
    {K::Dim, S::Dim, plain<&Parser::parseDim>},
    {K::Com, S::Dim, plain<&Parser::parseDim>},
    {K::Poke, S::Poke, plain<&Parser::parsePoke>},
    {K::Dpoke, S::Dpoke, plain<&Parser::parsePoke>},
    {K::Move, S::Move, values<3>},
    {K::MinusMove, S::MinusMove, values<3>},
    {K::Open, S::Open, ofKind<&Parser::parseOpen>},
    {K::Xio, S::Xio, ofKind<&Parser::parseOpen>},
    {K::Close, S::Close, channel<0, 0>},
    {K::Get, S::Get, channel<1, 1>},
    {K::Put, S::Put, channel<1, 0>},
    {K::Status, S::Status, channel<1, 1>},
    {K::Note, S::Note, channel<2, 2>},
    {K::Point, S::Point, channel<2, 0>},
    {K::Bget, S::Bget, channel<2, 0>},
    {K::Bput, S::Bput, channel<2, 0>},
    {K::PercentPut, S::PercentPut, ofKind<&Parser::parsePercentIo>},
    {K::PercentGet, S::PercentGet, ofKind<&Parser::parsePercentIo>},
    {K::Dir, S::Dir, ofKind<&Parser::parseFileCommand>},
    {K::Delete, S::Delete, ofKind<&Parser::parseFileCommand>},
    {K::Rename, S::Rename, ofKind<&Parser::parseFileCommand>},
    {K::Lock, S::Lock, ofKind<&Parser::parseFileCommand>},
    {K::Unlock, S::Unlock, ofKind<&Parser::parseFileCommand>},
    {K::Bload, S::Bload, ofKind<&Parser::parseFileCommand>},
    {K::Brun, S::Brun, ofKind<&Parser::parseFileCommand>},
    {K::Pause, S::Pause, values<1>},
    // Graphics and sound.
    {K::Graphics, S::Graphics, values<1>},
    {K::Color, S::Color, values<1>},
    {K::Plot, S::Plot, values<2>},
    {K::Drawto, S::Drawto, values<2>},
    {K::Position, S::Position, values<2>},
    {K::Locate, S::Locate, plain<&Parser::parseLocate>},
    {K::Setcolor, S::Setcolor, values<3>},
    {K::Sound, S::Sound, values<4>},
    {K::Dsound, S::Dsound, values<4>},
    {K::Cls, S::Cls, plain<&Parser::parseCls>},
    {K::Fcolor, S::Fcolor, values<1>},
    {K::Fillto, S::Fillto, values<2>},
    {K::Circle, S::Circle, values<3>},
    {K::Paint, S::Paint, values<2>},
    {K::Text, S::Text, values<2>},
    // --xmem.
    {K::Xpoke, S::Xpoke, values<3>},
    {K::Xdpoke, S::Xdpoke, values<3>},
    {K::Xmove, S::Xmove, values<5>},
    {K::Xfill, S::Xfill, values<4>},
    {K::Xput, S::Xput, values<2>},
    {K::Xbget, S::Xbget, channel<3, 0>},
    {K::Xbput, S::Xbput, channel<3, 0>},
    {K::Xbank, S::Xbank, values<1>},
    {K::Xantic, S::Xantic, values<1>},
    {K::Xprint, S::Xprint, channel<3, 0>},
    {K::Xunpack, S::Xunpack, values<4>},
    // --modern.
    {K::Pmgraphics, S::Pmgraphics, values<1>},
    {K::Pmcreate, S::Pmcreate, ofKind<&Parser::parsePmShape>},
    {K::Pmshape, S::Pmshape, ofKind<&Parser::parsePmShape>},
    {K::Pmclear, S::Pmclear, values<1>},
    {K::Pmmove, S::Pmmove, values<3>},
    {K::Pmhpos, S::Pmhpos, values<2>},
    {K::Pmvpos, S::Pmvpos, values<2>},
    {K::Pmwidth, S::Pmwidth, values<2>},
    {K::Pmcolor, S::Pmcolor, values<3>},
    {K::Pmpriority, S::Pmpriority, values<1>},
    {K::Hitclr, S::Hitclr, values<0>},
    {K::Pmwait, S::Pmwait, values<0>},
};

// The table's entry for each keyword code; -1 for a word that begins no
// statement.
constexpr std::array<int, kKeywordCount> kStatementIndex = [] {
  std::array<int, kKeywordCount> index{};
  index.fill(-1);
  for (std::size_t i = 0; i < std::size(kStatementWords); ++i)
    index[static_cast<std::size_t>(kStatementWords[i].word)] = static_cast<int>(i);
  return index;
}();

constexpr bool eachWordOnce() {
  for (std::size_t i = 0; i < std::size(kStatementWords); ++i)
    if (kStatementIndex[static_cast<std::size_t>(kStatementWords[i].word)] != static_cast<int>(i))
      return false;
  return true;
}
static_assert(eachWordOnce(), "a statement word stands twice in the table");

const StatementWord* statementWordOf(KeywordCode code) {
  const std::size_t at = static_cast<std::size_t>(code);
  if (at >= kStatementIndex.size() || kStatementIndex[at] < 0) return nullptr;
  return &kStatementWords[kStatementIndex[at]];
}

bool isWholeLine(const Expr& e, std::uint32_t& line) {
  if (e.kind != ExprKind::Number) return false;
  const auto w = atariFloatToWord(e.value);
  if (!w || *w > 32767) return false;
  line = *w;
  return true;
}

}  // namespace

StmtPtr Parser::parseStatement() {
  const Token& t = lexer.current;
  operatorCount = 0;
  if (t.kind == TokenKind::Name) return parseLet(false);
  if (t.kind == TokenKind::Label) return parseLabel();
  const StatementWord* word = t.kind == TokenKind::Keyword ? statementWordOf(t.keyword) : nullptr;
  if (!word) {
    // SIN=2: an assignment to a variable named as a function.
    if (storesIntoName(true)) return parseLet(false);
    diagnostics->refusal(17, t.pos, "a statement cannot start with " + describeToken(t));
    skipStatement();
    return nullptr;
  }
  return word->parse(*this, word->kind);
}

StmtPtr Parser::parseLabel() {
  const Token& t = lexer.current;
  if (!firstStatement) {
    diagnostics->refusal(17, t.pos, "a label has to be the first statement of its line");
  }
  auto stmt = makeStmt(nodes);
  stmt->kind = StmtKind::Label;
  stmt->pos = t.pos;
  stmt->name = t.text;
  advance();
  return stmt;
}

bool Parser::statementEnds() const {
  return lexer.current.isEnd() || lexer.current.isSymbol(TokenSymbol::Colon);
}

ExprPtr Parser::parseNumber() {
  auto e = parseExpression();
  if (e) expectType(*e, false);
  return e;
}

ExprPtr Parser::parseString() {
  auto e = parseExpression();
  if (e) expectType(*e, true);
  return e;
}

void Parser::markAssigned(const Expr& variable) {
  if (variable.varIndex >= 0) {
    variableTable.variables[static_cast<std::size_t>(variable.varIndex)].assigned = true;
  }
}

void Parser::reportElementReadInto(const Stmt& stmt, const Expr& variable) {
  if (variable.args.empty()) return;
  // The compiled program takes the value.
  std::string text = "the interpreters refuse ";
  text += stmt.kind == StmtKind::Input ? "INPUT" : "READ";
  text += variable.varKind == VariableKind::String ? " into a substring" : " into an array element";
  reportRefusedForm(variable.pos, std::move(text));
}

StmtPtr Parser::beginStatement(StmtKind kind) {
  auto stmt = makeStmt(nodes);
  stmt->kind = kind;
  stmt->pos = lexer.current.pos;
  advance();
  return stmt;
}

void Parser::reportAndSkip(std::string text, LineFate fate) {
  if (fate == LineFate::Refused)
    refuseHere(17, std::move(text));
  else
    diagnostics->report(Error, 17, lexer.current.pos, std::move(text), fate);
  skipStatement();
}

// Turbo-BASIC XL reads a '#' right after a numeric operand of a value as
// PRINT's '#' that switches the channel: the value is worked out no
// further, and the line runs (POKE 1536,3#4 stores 3, X=(3#4)+1 stores 3,
// FOR I=1#2 TO 3 runs once, GOTO 60#4 goes to 60). Korvale compiles only
// the '#' that ends an assignment's value (dropValuesAfterHash). After a
// string, or a variable stored into (XBGET #1 where XBGET is no word), the
// interpreter refuses the line.
bool Parser::atHashAfterValue() const {
  return dialect == Dialect::TurboBasic && lexer.current.isSymbol(TokenSymbol::Hash) &&
         lexer.current.pos == numberEndsAt;
}

void Parser::refuseHere(int code, std::string text) {
  if (readApartFromInterpreter) {
    skipStatement();
    return;
  }
  if (atHashAfterValue()) {
    diagnostics->notCompiled(17, lexer.current.pos,
                             "Korvale does not compile a '#' after a value here: Turbo-BASIC XL "
                             "works the value out no further, and runs the line");
    skipStatement();  // nothing more of it is read, so nothing more reported
    return;
  }
  diagnostics->refusal(code, lexer.current.pos, std::move(text));
}

LineFate Parser::fateWhereTurboBasicRuns() const {
  return dialect == Dialect::TurboBasic ? LineFate::NotCompiled : LineFate::Refused;
}

bool Parser::reportTurboForm(std::string text) {
  if (dialect != Dialect::TurboBasic) {
    reportAndSkip(std::move(text));
    return false;
  }
  diagnostics->notCompiled(17, lexer.current.pos, std::move(text));
  return true;
}

bool Parser::readNumber(ExprPtr& into) {
  into = parseNumber();
  if (into) return true;
  skipStatement();
  return false;
}

bool Parser::readString(ExprPtr& into) {
  into = parseString();
  if (into) return true;
  skipStatement();
  return false;
}

bool Parser::appendNumber(std::vector<ExprPtr>& list) {
  auto value = parseNumber();
  if (!value) {
    skipStatement();
    return false;
  }
  list.push_back(std::move(value));
  return true;
}

bool Parser::appendNumbers(std::vector<ExprPtr>& list, int count,
                           const std::function<std::string()>& missingComma) {
  for (int i = 0; i < count; ++i) {
    if (i > 0 && !acceptSymbol(TokenSymbol::Comma)) {
      reportAndSkip(missingComma());
      return false;
    }
    if (!appendNumber(list)) return false;
  }
  return true;
}

bool Parser::readChannelThenSeparator(Stmt& stmt) {
  if (!readNumber(stmt.channel)) return false;
  if (acceptSymbol(TokenSymbol::Comma) || acceptSymbol(TokenSymbol::Semicolon)) return true;
  reportAndSkip("expected ',' after the channel");
  return false;
}

bool Parser::readAnswerVariable(ExprPtr& into, std::string_view getWord) {
  into = parseVariable();
  if (!into) {
    skipStatement();
    return false;
  }
  if (into->isString && !getWord.empty()) {
    // Turbo-BASIC XL takes GET into a string (and writes over memory when
    // it runs).
    diagnostics->report(Error, 42, into->pos,
                        std::string(getWord) + " reads into a numeric variable, not a string",
                        fateWhereTurboBasicRuns());
  } else {
    expectType(*into, false);
  }
  markAssigned(*into);
  return true;
}

StmtPtr Parser::simpleStatement(StmtKind kind) { return beginStatement(kind); }

StmtPtr Parser::parseRem() {
  auto stmt = makeStmt(nodes);
  stmt->kind = StmtKind::Rem;
  stmt->pos = lexer.current.pos;
  stmt->text = lexer.current.text;
  advance();
  parseFloatDirective(stmt->text, stmt->pos);
  return stmt;
}

StmtPtr Parser::parseLet(bool /*wordWritten*/) {
  if (!storesIntoName(true)) {
    reportAndSkip("LET needs a variable");
    return nullptr;
  }
  auto stmt = makeStmt(nodes);
  stmt->kind = StmtKind::Let;
  stmt->pos = lexer.current.pos;
  stmt->target = parseVariable();
  if (!stmt->target) {
    skipStatement();
    return nullptr;
  }
  markAssigned(*stmt->target);
  if (!acceptSymbol(TokenSymbol::Equal)) {
    reportAndSkip("expected '=' after " + describeToken(lexer.current));
    return stmt;
  }
  stmt->value = parseExpression();
  if (!stmt->value) {
    skipStatement();
    return stmt;
  }
  expectType(*stmt->value, stmt->target->isString);
  if (!stmt->value->isString) dropValuesAfterHash();
  return stmt;
}

// Turbo-BASIC XL reads a '#' after a number in any expression as it reads
// PRINT's '#' that switches the channel, and its evaluation of the value
// stops there: X=3#4 stores 3, X=2+3#4+5 stores 5. What follows the '#'
// is read as the value it must be and dropped.
void Parser::dropValuesAfterHash() {
  while (dialect == Dialect::TurboBasic && lexer.current.isSymbol(TokenSymbol::Hash)) {
    advance();
    UnweighedScope dropped(*this);
    ExprPtr unused = parseExpression();
    if (!unused) {
      skipStatement();
      return;
    }
    expectType(*unused, false);
    giveBack(nodes, std::move(unused));
  }
}

StmtPtr Parser::parseIf() {
  NestingGuard nesting(*this, lexer.current.pos);
  if (!nesting.ok) {
    skipLine();
    return nullptr;
  }
  auto stmt = beginStatement(StmtKind::If);
  stmt->condition = parseExpression();
  if (!stmt->condition) {
    // Without its condition the IF cannot say where its body ends; the
    // statement stays, with its body empty.
    skipLine();
    return stmt;
  }
  expectType(*stmt->condition, false);

  if (lexer.current.isKeyword(KeywordCode::Then)) {
    advance();
    if (takeSignOfLineAfterThen() || lexer.current.kind == TokenKind::Number) {
      if (refuseLineNumber(lexer.current.pos, "THEN with a number is THEN GO# with a label")) {
        skipStatement();
        return stmt;
      }
      auto jump = makeStmt(nodes);
      jump->kind = StmtKind::Goto;
      jump->pos = lexer.current.pos;
      const SourcePos afterNumber = lexer.next.pos;
      if (!parseLineTarget(*jump)) return stmt;
      if (lexer.current.pos != afterNumber)
        reportRefusedForm(afterNumber, "THEN takes a line number, not an expression");
      stmt->body.push_back(std::move(jump));
      if (lexer.current.isSymbol(TokenSymbol::Colon)) parseTailAfterJump(*stmt);
      return stmt;
    }
    if (dialect == Dialect::TurboBasic && lexer.current.isEnd())
      reportRefusedForm(lexer.current.pos, "THEN with nothing after it");
    parseBody(stmt->body);
    return stmt;
  }
  if (dialect == Dialect::TurboBasic &&
      (lexer.current.isEnd() || lexer.current.isSymbol(TokenSymbol::Colon))) {
    stmt->kind = StmtKind::BlockIf;
    return stmt;
  }
  refuseHere(43, "expected THEN");
  skipStatement();
  return stmt;
}

// Both interpreters read a sign written against the number after THEN as
// part of it: THEN +40 is THEN 40, and THEN -1 a line below 0, which is
// error 3 only when the jump is taken. (With a blank after the sign, or
// another sign, they refuse the line.) The sign is taken into the number
// token, which then stands alone as the line.
bool Parser::takeSignOfLineAfterThen() {
  const Token& sign = lexer.current;
  if (!(sign.isSymbol(TokenSymbol::Plus) || sign.isSymbol(TokenSymbol::Minus)) ||
      lexer.next.kind != TokenKind::Number || lexer.next.pos.line != sign.pos.line ||
      lexer.next.pos.column != sign.pos.column + 1)
    return false;
  const bool minus = advance().symbol == TokenSymbol::Minus;
  Token& number = lexer.current;
  if (minus && number.value[0] != 0) {
    number.value[0] ^= 0x80;
    number.text.insert(0, 1, '-');
  }
  return true;
}

// What follows THEN <line>: up to the end of the line never runs, in
// either interpreter: when the condition holds the jump is taken, and when
// it does not the rest of the line is skipped. So those statements are the
// IF's tail: read and checked as the interpreter checks them, but they make
// no code (nor are they weighed as code), close and open nothing and name
// no line; a DATA among them stays where READ finds it, as the
// interpreters' READ does. Warning 55 at the first of them that would do
// something (neither REM nor DATA); an IF that itself stands in such a tail
// says nothing more.
void Parser::parseTailAfterJump(Stmt& ifStmt) {
  takeColonAfterStatement();
  const bool nested = inTailAfterJump;
  inTailAfterJump = true;
  {
    UnweighedScope makesNoCode(*this);
    parseBody(ifStmt.tail);
  }
  inTailAfterJump = nested;
  if (nested) return;
  for (const StmtPtr& stmt : ifStmt.tail) {
    const Stmt& dead = *stmt;
    if (dead.kind == StmtKind::Rem || dead.kind == StmtKind::Data) continue;
    diagnostics->warning(55, dead.pos,
                         "this never runs: after THEN and a line number, the jump is taken when "
                         "the condition holds, and the rest of the line is skipped when it does "
                         "not");
    return;
  }
}

StmtPtr Parser::parseFor() {
  auto stmt = beginStatement(StmtKind::For);
  const Token& name = lexer.current;
  if (!storesIntoName(false) || name.nameKind != VariableKind::Number) {
    diagnostics->refusal(17, name.pos, "FOR needs a numeric variable");
    skipStatement();
    return nullptr;
  }
  stmt->loopVariable = variableTable.add(name.text, VariableKind::Number, name.pos, diagnostics);
  if (stmt->loopVariable >= 0) {
    auto& info = variableTable.variables[static_cast<std::size_t>(stmt->loopVariable)];
    info.assigned = true;
    info.read = true;
  }
  advance();

  if (!acceptSymbol(TokenSymbol::Equal)) {
    reportAndSkip("expected '=' in FOR");
    return stmt;
  }
  if (!readNumber(stmt->forStart)) return stmt;
  if (!lexer.current.isKeyword(KeywordCode::To)) {
    reportAndSkip("expected TO in FOR");
    return stmt;
  }
  advance();
  if (!readNumber(stmt->forLimit)) return stmt;
  if (lexer.current.isKeyword(KeywordCode::Step)) {
    advance();
    readNumber(stmt->forStep);
  }
  return stmt;
}

StmtPtr Parser::parseNext() {
  auto stmt = beginStatement(StmtKind::Next);
  const Token& name = lexer.current;
  if (!storesIntoName(false) || name.nameKind != VariableKind::Number) {
    diagnostics->refusal(17, name.pos, "NEXT needs the loop variable");
    skipStatement();
    return nullptr;
  }
  stmt->loopVariable = variableTable.add(name.text, VariableKind::Number, name.pos, diagnostics);
  advance();
  return stmt;
}

bool Parser::refuseLineNumber(SourcePos pos, const std::string& hint) {
  if (!noLineNumbers) return false;
  diagnostics->unrelatedError(
      44, pos, "this program has no line numbers to go by (--no-line-numbers): " + hint);
  return true;
}

bool Parser::parseLineTarget(Stmt& stmt) {
  stmt.jumpTarget = parseExpression();
  if (!stmt.jumpTarget) return false;
  expectType(*stmt.jumpTarget, false);
  if (stmt.jumpTarget->kind != ExprKind::Number) return true;
  std::uint32_t line = 0;
  if (isWholeLine(*stmt.jumpTarget, line)) {
    stmt.line = line;
    stmt.lineIsConstant = true;
    return true;
  }
  return keepsConstantThatIsNoLine(*stmt.jumpTarget);
}

bool Parser::keepsConstantThatIsNoLine(const Expr& target) {
  const std::string text = "a line number must be a whole number in 0..32767";
  if (!quirks) {
    diagnostics->quirkError(44, target.pos, text);
    return false;
  }
  diagnostics->warning(230, target.pos,
                       text + "; it is worked out when the program runs, as in the interpreter");
  return true;
}

StmtPtr Parser::parseGoto(StmtKind kind) {
  auto stmt = beginStatement(kind);
  if (refuseLineNumber(stmt->pos, kind == StmtKind::Gosub ? "GOSUB is PROC and EXEC with a name"
                                                          : "GOTO is GO# with a label (# NAME)")) {
    skipStatement();
    return stmt;
  }
  // A target that is no line was read whole: what follows it is the
  // statement list's to check.
  if (!parseLineTarget(*stmt) && !stmt->jumpTarget) skipStatement();
  return stmt;
}

bool Parser::parseName(std::string& into, const std::string& word) {
  const Token& t = lexer.current;
  if ((t.kind == TokenKind::Name && t.nameKind == VariableKind::Number) ||
      t.kind == TokenKind::Label) {
    into = t.text;
    advance();
    return true;
  }
  if (t.kind == TokenKind::Keyword) {
    const Keyword* k = keywordByCode(static_cast<unsigned>(t.keyword));
    if (k != nullptr && k->keywordClass == KeywordClass::Statement) {
      into = std::string(k->name);
      advance();
      return true;
    }
  }
  diagnostics->refusal(17, t.pos, word + " needs a name");
  skipStatement();
  return false;
}

// The most targets an ON statement takes: the byte code keeps their number
// in one byte, and no line of the interpreter holds more.
constexpr std::size_t kMaxOnTargets = 255;

// Error 14 at a target past the most ON takes (`listed` are already in the
// list): true when it is.
static bool refuseOnTargetPastLimit(std::size_t listed, SourcePos pos, Diagnostics* diagnostics) {
  if (listed < kMaxOnTargets) return false;
  diagnostics->unrelatedError(14, pos,
                              "ON takes at most " + std::to_string(kMaxOnTargets) + " targets");
  return true;
}

StmtPtr Parser::parseOn() {
  auto stmt = beginStatement(StmtKind::On);
  if (!readNumber(stmt->value)) return stmt;

  const Token& word = lexer.current;
  if (word.isKeyword(KeywordCode::Goto) || word.isKeyword(KeywordCode::GoTo)) {
  } else if (word.isKeyword(KeywordCode::Gosub)) {
    stmt->onGosub = true;
  } else if (word.isKeyword(KeywordCode::Exec)) {
    stmt->onExec = true;
  } else if (word.isKeyword(KeywordCode::GoSharp)) {
    stmt->onGoLabel = true;
  } else {
    diagnostics->refusal(17, word.pos, "expected GOTO, GOSUB, EXEC or GO# after ON");
    skipStatement();
    return stmt;
  }
  advance();

  if (stmt->onExec || stmt->onGoLabel) {
    const std::string what = stmt->onExec ? "ON ... EXEC" : "ON ... GO#";
    while (true) {
      std::string name;
      const SourcePos pos = lexer.current.pos;
      if (refuseOnTargetPastLimit(stmt->names.size(), pos, diagnostics)) {
        skipStatement();
        break;
      }
      if (!parseName(name, what)) break;
      charge(leastListItemBytes(StmtKind::On), pos);
      stmt->names.push_back(std::move(name));
      if (!acceptSymbol(TokenSymbol::Comma)) break;
    }
    return stmt;
  }

  if (refuseLineNumber(stmt->pos, stmt->onGosub
                                      ? "ON ... GOSUB is ON ... EXEC with the names of procedures"
                                      : "ON ... GOTO is ON ... GO# with labels")) {
    skipStatement();
    return stmt;
  }
  std::vector<ExprPtr> targets;
  while (true) {
    if (refuseOnTargetPastLimit(targets.size(), lexer.current.pos, diagnostics)) {
      skipStatement();
      return stmt;
    }
    if (!appendNumber(targets)) return stmt;
    charge(leastListItemBytes(StmtKind::On), targets.back()->pos);
    if (!acceptSymbol(TokenSymbol::Comma)) break;
  }
  bool allConstant = true;
  for (const auto& target : targets) {
    if (target->kind != ExprKind::Number) allConstant = false;
  }
  if (!allConstant) {
    stmt->onTargets = std::move(targets);
    return stmt;
  }
  // All constant: a list of lines, unless --quirks keeps one that is no
  // line, to be worked out as the others are worked out then.
  bool workedOut = false;
  for (const auto& target : targets) {
    std::uint32_t line = 0;
    if (isWholeLine(*target, line)) {
      stmt->onLines.push_back(line);
    } else if (keepsConstantThatIsNoLine(*target)) {
      workedOut = true;
    }
  }
  if (workedOut) {
    stmt->onLines.clear();
    stmt->onTargets = std::move(targets);
  }
  return stmt;
}

StmtPtr Parser::parseTrap() {
  auto stmt = beginStatement(StmtKind::Trap);
  if (lexer.current.kind == TokenKind::Label) {
    stmt->labelForm = true;
    stmt->name = lexer.current.text;
    advance();
    return stmt;
  }
  if (!readNumber(stmt->jumpTarget)) return stmt;
  if (stmt->jumpTarget->kind == ExprKind::Number) {
    // A constant is made whole as one worked out is; trapAimOf says what
    // the line kept, or the constant that is none, means.
    const bool wraps = dialect == Dialect::AtariBasic;
    if (const auto w = atariFloatToRoundedWord(stmt->jumpTarget->value, wraps)) {
      stmt->lineIsConstant = true;
      stmt->line = *w;
    }
  }
  if (trapAimOf(*stmt) != TrapAim::Off) {
    refuseLineNumber(stmt->jumpTarget->pos,
                     "TRAP takes a label (TRAP #NAME); TRAP 40000 switches it off");
  }
  return stmt;
}

StmtPtr Parser::parseRestore() {
  auto stmt = beginStatement(StmtKind::Restore);
  if (lexer.current.kind == TokenKind::Label) {
    stmt->labelForm = true;
    stmt->name = lexer.current.text;
    advance();
    return stmt;
  }
  if (statementEnds()) return stmt;
  if (refuseLineNumber(lexer.current.pos, "RESTORE takes a label (RESTORE #NAME)")) {
    skipStatement();
    return stmt;
  }
  if (!parseLineTarget(*stmt) && !stmt->jumpTarget) skipStatement();
  return stmt;
}

StmtPtr Parser::parseRun() {
  auto stmt = beginStatement(StmtKind::Run);
  if (statementEnds()) return stmt;
  readString(stmt->value);
  return stmt;
}

// Turbo-BASIC XL takes a number after EXIT and leaves the loop whatever it
// is; the compiler takes EXIT alone. The number is read for the message
// only; a string or more after it are errors the interpreter makes too.
StmtPtr Parser::parseExit() {
  auto stmt = beginStatement(StmtKind::Exit);
  if (statementEnds()) return stmt;
  UnweighedScope unweighed(*this);
  ExprPtr value = parseExpression();
  if (!value) {
    skipStatement();
    return stmt;
  }
  if (expectType(*value, false) && statementEnds())
    diagnostics->report(Error, 17, value->pos, "EXIT takes no value", fateWhereTurboBasicRuns());
  giveBack(nodes, std::move(value));
  return stmt;
}

StmtPtr Parser::parseCondition(StmtKind kind) {
  auto stmt = beginStatement(kind);
  readNumber(stmt->condition);
  return stmt;
}

StmtPtr Parser::parseProcedureWord(StmtKind kind) {
  const char* word = kind == StmtKind::Proc ? "PROC" : kind == StmtKind::Exec ? "EXEC" : "GO#";
  if (kind == StmtKind::Proc && !firstStatement) {
    reportAndSkip("PROC has to be the first statement on its line");
    return nullptr;
  }
  auto stmt = beginStatement(kind);
  parseName(stmt->name, word);
  return stmt;
}

StmtPtr Parser::parseTimeAssign() {
  // Abbreviated (TI.), the word stands for the whole of TIME$=.
  const bool abbreviated = lexer.current.text.ends_with('.');
  auto stmt = beginStatement(StmtKind::TimeAssign);
  if (!abbreviated && !acceptSymbol(TokenSymbol::Equal)) {
    reportAndSkip("expected '=' after TIME$");
    return stmt;
  }
  readString(stmt->value);
  return stmt;
}

bool Parser::discardValue(bool string) {
  auto e = parseExpression();
  if (!e) {
    skipStatement();
    return false;
  }
  expectType(*e, string);
  return true;
}

bool Parser::skipNumbers(int count, const std::string& command) {
  std::vector<ExprPtr> dropped;
  return appendNumbers(dropped, count, [&] {
    return command + " needs " + std::to_string(count) + " numbers";
  });
}

StmtPtr Parser::parseEditorCommand(KeywordCode code, SourcePos pos) {
  using K = KeywordCode;
  // The operands are only checked; the statement's code uses none of them.
  UnweighedScope unusedOperands(*this);
  advance();
  switch (code) {
    case K::List:
      if (!statementEnds()) {
        auto first = parseExpression();
        if (!first) {
          skipStatement();
          break;
        }
        // After a device, the first and last line; after a line, the last.
        const int more = first->isString ? 2 : 1;
        for (int i = 0; i < more && acceptSymbol(TokenSymbol::Comma); ++i) {
          if (!discardValue(false)) break;
        }
      }
      break;
    case K::Enter:
    case K::Load:
    case K::Save: discardValue(true); break;
    case K::Dump:
      if (!statementEnds()) discardValue(true);
      break;
    case K::Renum: skipNumbers(3, "RENUM"); break;
    case K::Del: skipNumbers(2, "DEL"); break;
    case K::StarL:
      if (acceptSymbol(TokenSymbol::Minus)) {
        code = K::StarLMinus;
      } else {
        acceptSymbol(TokenSymbol::Plus);
      }
      break;
    default: break;
  }

  if (code != K::Dos && code != K::New) {
    const Keyword* k = keywordByCode(static_cast<unsigned>(code));
    std::string text = k != nullptr ? std::string(k->name) : std::string();
    text += code == K::Cont
                ? " does nothing: there is nothing stopped to go on with"
                : " only says it is not available: a compiled program has no program text";
    diagnostics->report(strict ? Severity::Error : Severity::Warning, 219, pos, std::move(text),
                        LineFate::Unrelated);
  }
  auto stmt = makeStmt(nodes);
  stmt->kind = StmtKind::EditorCommand;
  stmt->pos = pos;
  stmt->code = code;
  return stmt;
}

StmtPtr Parser::parseSwitch(StmtKind kind, bool on) {
  auto stmt = beginStatement(kind);
  stmt->switchOn = on;
  if (on) {
    if (acceptSymbol(TokenSymbol::Minus)) {
      stmt->switchOn = false;
    } else {
      acceptSymbol(TokenSymbol::Plus);
    }
  }
  return stmt;
}

}  // namespace kvl
