// The statements: the choice of a statement's parser by its word, and the
// statements that steer the program: assignment, IF, FOR and NEXT, jumps and
// line targets, ON, TRAP, RESTORE, labels and procedures, the Turbo-BASIC XL
// block statements, RUN, TIME$=, REM, the editor's commands and the
// switches. The statements that move data and talk to devices are in
// statements_io.cpp.

#include "basic/parser.h"

namespace kvl {

namespace {

// The statement kind of every statement word.
std::optional<StmtKind> statementKindOf(KeywordCode code) {
  using K = KeywordCode;
  using S = StmtKind;
  switch (code) {
    case K::Rem: return S::Rem;
    case K::DashDash: return S::Rem;
    case K::Print:
    case K::Lprint: return S::Print;
    case K::Let: return S::Let;
    case K::Dim:
    case K::Com: return S::Dim;
    case K::Poke: return S::Poke;
    case K::Input: return S::Input;
    case K::Read: return S::Read;
    case K::Data: return S::Data;
    case K::Restore: return S::Restore;
    case K::Deg: return S::Deg;
    case K::Rad: return S::Rad;
    case K::Trap: return S::Trap;
    case K::On: return S::On;
    case K::Repeat: return S::Repeat;
    case K::Until: return S::Until;
    case K::While: return S::While;
    case K::Wend: return S::Wend;
    case K::Do: return S::Do;
    case K::Loop: return S::Loop;
    case K::Exit: return S::Exit;
    case K::If: return S::If;
    case K::Else: return S::Else;
    case K::Endif: return S::Endif;
    case K::GoSharp: return S::GoLabel;
    case K::Proc: return S::Proc;
    case K::Endproc: return S::EndProc;
    case K::Exec: return S::Exec;
    case K::Clr: return S::Clr;
    case K::Run: return S::Run;
    case K::Bye: return S::Bye;
    case K::Open: return S::Open;
    case K::Close: return S::Close;
    case K::Get: return S::Get;
    case K::Put: return S::Put;
    case K::Xio: return S::Xio;
    case K::Status: return S::Status;
    case K::Note: return S::Note;
    case K::Point: return S::Point;
    case K::Bget: return S::Bget;
    case K::Bput: return S::Bput;
    case K::Dpoke: return S::Dpoke;
    case K::Move: return S::Move;
    case K::MinusMove: return S::MinusMove;
    case K::Pause: return S::Pause;
    case K::TimeS: return S::TimeAssign;
    case K::Cls: return S::Cls;
    case K::PercentPut: return S::PercentPut;
    case K::PercentGet: return S::PercentGet;
    case K::Dir: return S::Dir;
    case K::Delete: return S::Delete;
    case K::Rename: return S::Rename;
    case K::Lock: return S::Lock;
    case K::Unlock: return S::Unlock;
    case K::Bload: return S::Bload;
    case K::Brun: return S::Brun;
    case K::List:
    case K::Enter:
    case K::Cont:
    case K::New:
    case K::Load:
    case K::Save:
    case K::Dos:
    case K::Csave:
    case K::Cload:
    case K::Renum:
    case K::Del:
    case K::Dump:
    case K::StarL:
    case K::StarLMinus: return S::EditorCommand;
    case K::Trace:
    case K::TraceMinus: return S::Trace;
    case K::StarF:
    case K::StarFMinus: return S::StarF;
    case K::StarB:
    case K::StarBMinus: return S::StarB;
    case K::Graphics: return S::Graphics;
    case K::Color: return S::Color;
    case K::Plot: return S::Plot;
    case K::Drawto: return S::Drawto;
    case K::Position: return S::Position;
    case K::Locate: return S::Locate;
    case K::Setcolor: return S::Setcolor;
    case K::Sound: return S::Sound;
    case K::Dsound: return S::Dsound;
    case K::Fcolor: return S::Fcolor;
    case K::Fillto: return S::Fillto;
    case K::Circle: return S::Circle;
    case K::Paint: return S::Paint;
    case K::Text: return S::Text;
    case K::Xpoke: return S::Xpoke;
    case K::Xdpoke: return S::Xdpoke;
    case K::Xmove: return S::Xmove;
    case K::Xfill: return S::Xfill;
    case K::Xput: return S::Xput;
    case K::Xbget: return S::Xbget;
    case K::Xbput: return S::Xbput;
    case K::Xbank: return S::Xbank;
    case K::Xantic: return S::Xantic;
    case K::Xprint: return S::Xprint;
    case K::Xunpack: return S::Xunpack;
    case K::Pmgraphics: return S::Pmgraphics;
    case K::Pmcreate: return S::Pmcreate;
    case K::Pmshape: return S::Pmshape;
    case K::Pmclear: return S::Pmclear;
    case K::Pmmove: return S::Pmmove;
    case K::Pmhpos: return S::Pmhpos;
    case K::Pmvpos: return S::Pmvpos;
    case K::Pmwidth: return S::Pmwidth;
    case K::Pmcolor: return S::Pmcolor;
    case K::Pmpriority: return S::Pmpriority;
    case K::Hitclr: return S::Hitclr;
    case K::Pmwait: return S::Pmwait;
    case K::Goto:
    case K::GoTo: return S::Goto;
    case K::Gosub: return S::Gosub;
    case K::Return: return S::Return;
    case K::For: return S::For;
    case K::Next: return S::Next;
    case K::Pop: return S::Pop;
    case K::End: return S::End;
    case K::Stop: return S::Stop;
    default: return std::nullopt;
  }
}

bool isWholeLine(const Expr& e, std::uint32_t& line) {
  if (e.kind != ExprKind::Number) return false;
  const auto w = atariFloatToWord(e.value);
  if (!w || *w > 32767) return false;
  line = *w;
  return true;
}

}  // namespace

std::unique_ptr<Stmt> Parser::parseStatement() {
  const Token& t = lexer.current;
  operatorCount = 0;

  if (t.kind == TokenKind::Name) return parseLet(false);

  if (t.kind == TokenKind::Label) {
    if (!firstStatement) {
      diagnostics->error(17, t.pos, "a label has to be the first statement of its line");
    }
    auto stmt = makeStmt();
    stmt->kind = StmtKind::Label;
    stmt->pos = t.pos;
    stmt->name = t.text;
    advance();
    return stmt;
  }

  std::optional<StmtKind> kind;
  if (t.kind == TokenKind::Keyword) kind = statementKindOf(t.keyword);
  if (!kind) {
    diagnostics->error(17, t.pos, "a statement cannot start with " + describeToken(t));
    skipStatement();
    return nullptr;
  }

  // The editor's commands share one kind and one parser; the words that
  // make it are those statementKindOf gives that kind.
  if (*kind == StmtKind::EditorCommand) return parseEditorCommand(t.keyword, t.pos);

  using K = KeywordCode;
  using S = StmtKind;
  switch (t.keyword) {
    case K::Bye:
    case K::Deg:
    case K::Rad:
    case K::End:
    case K::Return:
    case K::Stop:
    case K::Pop:
    case K::Repeat:
    case K::Wend:
    case K::Else:
    case K::Endif:
    case K::Do:
    case K::Loop:
    case K::Exit:
    case K::Endproc:
    case K::DashDash: return simpleStatement(*kind);
    case K::Clr:
      sawClr = true;
      return simpleStatement(*kind);
    case K::Rem: return parseRem();
    case K::Let:
      advance();
      return parseLet(true);
    case K::If: return parseIf();
    case K::For: return parseFor();
    case K::Next: return parseNext();
    case K::Goto:
    case K::GoTo: return parseGoto(S::Goto);
    case K::Gosub: return parseGoto(S::Gosub);
    case K::Trap: return parseTrap();
    case K::Restore: return parseRestore();
    case K::On: return parseOn();
    case K::Run: return parseRun();
    case K::Until:
    case K::While: return parseCondition(*kind);
    case K::Proc:
    case K::Exec:
    case K::GoSharp: return parseProcedureWord(*kind);
    case K::TimeS: return parseTimeAssign();
    case K::Trace:
    case K::StarF:
    case K::StarB: return parseSwitch(*kind, true);
    case K::TraceMinus:
    case K::StarFMinus:
    case K::StarBMinus: return parseSwitch(*kind, false);

    // Data, input and output, graphics.
    case K::Data: return parseData();
    case K::Input: return parseInput();
    case K::Read: return parseRead();
    case K::Print:
    case K::Lprint: return parsePrint();
    case K::Dim:
    case K::Com: return parseDim();
    case K::Poke:
    case K::Dpoke: return parsePoke();
    case K::Open:
    case K::Xio: return parseOpen(*kind);
    case K::Close: return parseChannelStatement(S::Close, 0, 0);
    case K::Get: return parseChannelStatement(S::Get, 1, 1);
    case K::Put: return parseChannelStatement(S::Put, 1, 0);
    case K::Status: return parseChannelStatement(S::Status, 1, 1);
    case K::Note: return parseChannelStatement(S::Note, 2, 2);
    case K::Point: return parseChannelStatement(S::Point, 2, 0);
    case K::Bget: return parseChannelStatement(S::Bget, 2, 0);
    case K::Bput: return parseChannelStatement(S::Bput, 2, 0);
    case K::Xbget: return parseChannelStatement(S::Xbget, 3, 0);
    case K::Xbput: return parseChannelStatement(S::Xbput, 3, 0);
    case K::Xprint: return parseChannelStatement(S::Xprint, 3, 0);
    case K::PercentPut:
    case K::PercentGet: return parsePercentIo(*kind);
    case K::Cls: return parseCls();
    case K::Dir:
    case K::Delete:
    case K::Rename:
    case K::Lock:
    case K::Unlock:
    case K::Bload:
    case K::Brun: return parseFileCommand(*kind);
    case K::Locate: return parseLocate();
    case K::Pmcreate:
    case K::Pmshape: return parsePmShape(*kind);
    case K::Graphics:
    case K::Color:
    case K::Pause:
    case K::Fcolor:
    case K::Xbank:
    case K::Xantic:
    case K::Pmgraphics:
    case K::Pmclear:
    case K::Pmpriority: return parseValues(*kind, 1);
    case K::Plot:
    case K::Drawto:
    case K::Position:
    case K::Fillto:
    case K::Paint:
    case K::Text:
    case K::Xput:
    case K::Pmhpos:
    case K::Pmvpos:
    case K::Pmwidth: return parseValues(*kind, 2);
    case K::Setcolor:
    case K::Move:
    case K::MinusMove:
    case K::Circle:
    case K::Xpoke:
    case K::Xdpoke:
    case K::Pmmove:
    case K::Pmcolor: return parseValues(*kind, 3);
    case K::Sound:
    case K::Dsound:
    case K::Xfill:
    case K::Xunpack: return parseValues(*kind, 4);
    case K::Xmove: return parseValues(*kind, 5);
    case K::Hitclr:
    case K::Pmwait: return parseValues(*kind, 0);
    default: break;
  }
  // Every statement word has its parser above; a word that reaches here has
  // a kind but no parser, which is a fault of this table.
  diagnostics->error(17, t.pos, "a statement cannot start with " + describeToken(t));
  skipStatement();
  return nullptr;
}

bool Parser::statementEnds() const {
  return lexer.current.isEnd() || lexer.current.isSymbol(TokenSymbol::Colon);
}

std::unique_ptr<Expr> Parser::parseNumber() {
  auto e = parseExpression();
  if (e) expectType(*e, false);
  return e;
}

std::unique_ptr<Expr> Parser::parseString() {
  auto e = parseExpression();
  if (e) expectType(*e, true);
  return e;
}

void Parser::markAssigned(const Expr& variable) {
  if (variable.varIndex >= 0) {
    variableTable.variables[static_cast<std::size_t>(variable.varIndex)].assigned = true;
  }
}

std::unique_ptr<Stmt> Parser::beginStatement(StmtKind kind) {
  auto stmt = makeStmt();
  stmt->kind = kind;
  stmt->pos = lexer.current.pos;
  advance();
  return stmt;
}

void Parser::reportAndSkip(std::string text) {
  diagnostics->error(17, lexer.current.pos, std::move(text));
  skipStatement();
}

bool Parser::readNumber(std::unique_ptr<Expr>& into) {
  into = parseNumber();
  if (into) return true;
  skipStatement();
  return false;
}

bool Parser::readString(std::unique_ptr<Expr>& into) {
  into = parseString();
  if (into) return true;
  skipStatement();
  return false;
}

bool Parser::appendNumber(std::vector<std::unique_ptr<Expr>>& list) {
  auto value = parseNumber();
  if (!value) {
    skipStatement();
    return false;
  }
  list.push_back(std::move(value));
  return true;
}

bool Parser::appendNumbers(std::vector<std::unique_ptr<Expr>>& list, int count,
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

bool Parser::readAnswerVariable(std::unique_ptr<Expr>& into) {
  into = parseVariable();
  if (!into) {
    skipStatement();
    return false;
  }
  expectType(*into, false);
  markAssigned(*into);
  return true;
}

std::unique_ptr<Stmt> Parser::simpleStatement(StmtKind kind) { return beginStatement(kind); }

std::unique_ptr<Stmt> Parser::parseRem() {
  auto stmt = makeStmt();
  stmt->kind = StmtKind::Rem;
  stmt->pos = lexer.current.pos;
  stmt->text = lexer.current.text;
  advance();
  parseFloatDirective(stmt->text, stmt->pos);
  return stmt;
}

std::unique_ptr<Stmt> Parser::parseLet(bool /*wordWritten*/) {
  if (lexer.current.kind != TokenKind::Name) {
    reportAndSkip("LET needs a variable");
    return nullptr;
  }
  auto stmt = makeStmt();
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
  return stmt;
}

std::unique_ptr<Stmt> Parser::parseIf() {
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
    if (lexer.current.kind == TokenKind::Number) {
      if (refuseLineNumber(lexer.current.pos, "THEN with a number is THEN GO# with a label")) {
        skipStatement();
        return stmt;
      }
      auto jump = makeStmt();
      jump->kind = StmtKind::Goto;
      jump->pos = lexer.current.pos;
      if (parseLineTarget(*jump)) stmt->body.push_back(std::move(jump));
      return stmt;
    }
    parseBody(stmt->body);
    return stmt;
  }
  if (dialect == 1 &&
      (lexer.current.isEnd() || lexer.current.isSymbol(TokenSymbol::Colon))) {
    stmt->kind = StmtKind::BlockIf;
    return stmt;
  }
  diagnostics->error(43, lexer.current.pos, "expected THEN");
  skipStatement();
  return stmt;
}

std::unique_ptr<Stmt> Parser::parseFor() {
  auto stmt = beginStatement(StmtKind::For);
  const Token& name = lexer.current;
  if (name.kind != TokenKind::Name || name.nameKind != VariableKind::Number) {
    diagnostics->error(17, name.pos, "FOR needs a numeric variable");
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

std::unique_ptr<Stmt> Parser::parseNext() {
  auto stmt = beginStatement(StmtKind::Next);
  const Token& name = lexer.current;
  if (name.kind != TokenKind::Name || name.nameKind != VariableKind::Number) {
    diagnostics->error(17, name.pos, "NEXT needs the loop variable");
    skipStatement();
    return nullptr;
  }
  stmt->loopVariable = variableTable.add(name.text, VariableKind::Number, name.pos, diagnostics);
  advance();
  return stmt;
}

bool Parser::refuseLineNumber(SourcePos pos, const std::string& hint) {
  if (!noLineNumbers) return false;
  diagnostics->error(44, pos,
                     "this program has no line numbers to go by (--no-line-numbers): " + hint);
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
  diagnostics->error(44, stmt.jumpTarget->pos, "a line number must be a whole number in 0..32767");
  return false;
}

std::unique_ptr<Stmt> Parser::parseGoto(StmtKind kind) {
  auto stmt = beginStatement(kind);
  if (refuseLineNumber(stmt->pos, kind == StmtKind::Gosub ? "GOSUB is PROC and EXEC with a name"
                                                          : "GOTO is GO# with a label (# NAME)")) {
    skipStatement();
    return stmt;
  }
  if (!parseLineTarget(*stmt)) skipStatement();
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
  diagnostics->error(17, t.pos, word + " needs a name");
  skipStatement();
  return false;
}

std::unique_ptr<Stmt> Parser::parseOn() {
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
    diagnostics->error(17, word.pos, "expected GOTO, GOSUB, EXEC or GO# after ON");
    skipStatement();
    return stmt;
  }
  advance();

  if (stmt->onExec || stmt->onGoLabel) {
    const std::string what = stmt->onExec ? "ON ... EXEC" : "ON ... GO#";
    while (true) {
      std::string name;
      if (!parseName(name, what)) break;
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
  std::vector<std::unique_ptr<Expr>> targets;
  while (true) {
    if (!appendNumber(targets)) return stmt;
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
  for (const auto& target : targets) {
    std::uint32_t line = 0;
    if (isWholeLine(*target, line)) {
      stmt->onLines.push_back(line);
    } else {
      diagnostics->error(44, target->pos, "a line number must be a whole number in 0..32767");
    }
  }
  return stmt;
}

std::unique_ptr<Stmt> Parser::parseTrap() {
  auto stmt = beginStatement(StmtKind::Trap);
  if (lexer.current.kind == TokenKind::Label) {
    stmt->labelForm = true;
    stmt->name = lexer.current.text;
    advance();
    return stmt;
  }
  if (!readNumber(stmt->jumpTarget)) return stmt;
  if (stmt->jumpTarget->kind == ExprKind::Number) {
    // Any constant that is not a line switches TRAP off, as 40000 does.
    stmt->lineIsConstant = true;
    const auto w = atariFloatToWord(stmt->jumpTarget->value);
    stmt->line = w ? *w : 40000u;
  }
  if (!stmt->lineIsConstant || stmt->line <= 32767) {
    refuseLineNumber(stmt->jumpTarget->pos,
                     "TRAP takes a label (TRAP #NAME); TRAP 40000 switches it off");
  }
  return stmt;
}

std::unique_ptr<Stmt> Parser::parseRestore() {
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
  if (!parseLineTarget(*stmt)) skipStatement();
  return stmt;
}

std::unique_ptr<Stmt> Parser::parseRun() {
  auto stmt = beginStatement(StmtKind::Run);
  if (statementEnds()) return stmt;
  readString(stmt->value);
  return stmt;
}

std::unique_ptr<Stmt> Parser::parseCondition(StmtKind kind) {
  auto stmt = beginStatement(kind);
  readNumber(stmt->condition);
  return stmt;
}

std::unique_ptr<Stmt> Parser::parseProcedureWord(StmtKind kind) {
  const char* word = kind == StmtKind::Proc ? "PROC" : kind == StmtKind::Exec ? "EXEC" : "GO#";
  if (kind == StmtKind::Proc && !firstStatement) {
    reportAndSkip("PROC has to be the first statement on its line");
    return nullptr;
  }
  auto stmt = beginStatement(kind);
  parseName(stmt->name, word);
  return stmt;
}

std::unique_ptr<Stmt> Parser::parseTimeAssign() {
  auto stmt = beginStatement(StmtKind::TimeAssign);
  if (!acceptSymbol(TokenSymbol::Equal)) {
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
  std::vector<std::unique_ptr<Expr>> dropped;
  return appendNumbers(dropped, count, [&] {
    return command + " needs " + std::to_string(count) + " numbers";
  });
}

std::unique_ptr<Stmt> Parser::parseEditorCommand(KeywordCode code, SourcePos pos) {
  using K = KeywordCode;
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
    diagnostics->report(strict ? Severity::Error : Severity::Warning, 219, pos, std::move(text));
  }
  auto stmt = makeStmt();
  stmt->kind = StmtKind::EditorCommand;
  stmt->pos = pos;
  stmt->code = code;
  return stmt;
}

std::unique_ptr<Stmt> Parser::parseSwitch(StmtKind kind, bool on) {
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
