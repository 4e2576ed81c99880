// The statements that hold data (DIM, COM, DATA, READ, POKE, DPOKE), talk to
// devices and channels (INPUT, PRINT, LPRINT, OPEN, XIO, the statements on a
// channel, %PUT, %GET, CLS, the file commands) and drive the screen, sound,
// extended memory and player-missile graphics (the statements with a fixed
// count of values, LOCATE, PMCREATE, PMSHAPE). Each makes its statement at
// the word, takes the word and fills the fields of its kind; after an error
// the statement stays in its line with what was read before it.

#include "basic/parser.h"

#include <optional>

#include "basic/dim_facts.h"
#include "basic/least_memory.h"
#include "basic/line_errors.h"

namespace kvl {

namespace {

// The name of a variable as messages show it: "$" after a string, "(" after
// an array.
std::string displayName(const VariableInfo& info) {
  switch (info.kind) {
    case VariableKind::String: return info.name + "$";
    case VariableKind::Array: return info.name + "(";
    default: return info.name;
  }
}

// Turbo-BASIC XL takes a '#' in PRINT right after a number, or after a
// '#' and its channel, with no separator between: PRINT 1#0;2, PRINT
// T#1;"X". It refuses one after a string or a separator, as Atari BASIC
// refuses any.
bool switchesChannel(const Stmt& stmt, Dialect dialect) {
  if (dialect != Dialect::TurboBasic || stmt.printItems.empty()) return false;
  const PrintItem& last = stmt.printItems.back();
  if (last.separator != 0) return false;
  return last.channel || (last.expr && !last.expr->isString);
}

}  // namespace

// ---- DIM and COM.

StmtPtr Parser::parseDim() {
  auto stmt = beginStatement(StmtKind::Dim);
  while (true) {
    if (lexer.current.kind != TokenKind::Name) {
      // Turbo-BASIC XL takes a ',' that ends the list, and stops with
      // error 9 there when it runs.
      if (!stmt->dimItems.empty() && statementEnds()) {
        if (dialect == Dialect::TurboBasic) {
          keepDimEndingInComma(*stmt);
        } else {
          reportAndSkip("DIM" + std::string(kVariableAfterCommaText));
        }
      } else {
        reportAndSkip("DIM needs a variable");
      }
      return stmt;
    }
    const Token name = advance();
    reportRefusedName(name, NameUse::Dimensioned);
    DimItem item;
    item.pos = name.pos;
    item.varIndex = variableTable.add(name.text, name.nameKind, name.pos, diagnostics);
    VariableInfo* info = item.varIndex >= 0
                             ? &variableTable.variables[static_cast<std::size_t>(item.varIndex)]
                             : nullptr;
    const bool wasDimensioned = info != nullptr && info->dimensioned;
    if (info != nullptr) {
      if (info->dimensioned) {
        std::string text = displayName(*info) + " is DIMensioned twice";
        if (sawClr) {
          diagnostics->warning(9, name.pos, text + "; CLR forgot the first one");
        } else if (quirks) {
          diagnostics->warning(230, name.pos,
                               text + "; a DIM of it that runs a second time stops with error 9");
        } else {
          diagnostics->quirkError(9, name.pos, std::move(text));
        }
      }
      info->dimensioned = true;
      info->dimPos = name.pos;
    }
    if (name.nameKind == VariableKind::Number) {
      diagnostics->refusal(9, name.pos, "only strings and arrays can be DIMensioned");
      skipStatement();
      return stmt;
    }
    if (!acceptSymbol(TokenSymbol::LeftParen)) {
      reportAndSkip("expected '(' after " + name.text);
      return stmt;
    }
    if (!readNumber(item.size1)) return stmt;
    if (acceptSymbol(TokenSymbol::Comma)) {
      if (name.nameKind == VariableKind::String) {
        diagnostics->refusal(9, lexer.current.pos, "a string has only one size");
      }
      if (!readNumber(item.size2)) return stmt;
    }
    if (!acceptSymbol(TokenSymbol::RightParen)) {
      diagnostics->refusal(41, lexer.current.pos, "expected ')'");
      skipStatement();
      return stmt;
    }
    // A DIM that fails whenever it runs leaves the variable undimensioned,
    // so the DIM after it is not a second one.
    if (item.varIndex >= 0 && !dimItemFacts(item, name.nameKind).canSucceed)
      variableTable.variables[static_cast<std::size_t>(item.varIndex)].dimensioned = wasDimensioned;
    charge(leastListItemBytes(StmtKind::Dim), item.pos);
    stmt->dimItems.push_back(std::move(item));
    if (!acceptSymbol(TokenSymbol::Comma)) return stmt;
  }
}

void Parser::keepDimEndingInComma(Stmt& stmt) {
  const std::string text = "a ',' that ends the list of DIM stops with error 9";
  if (!quirks) {
    diagnostics->quirkError(9, lexer.current.pos, text);
    return;
  }
  diagnostics->warning(230, lexer.current.pos, text + " when it runs, as in the interpreter");
  stmt.dimEndsInComma = true;
}

// ---- DATA, READ and INPUT.

StmtPtr Parser::parseData() {
  auto stmt = makeStmt(nodes);
  stmt->kind = StmtKind::Data;
  stmt->pos = lexer.current.pos;
  const std::string& text = lexer.current.text;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    stmt->dataItems.push_back(text.substr(start, comma == std::string::npos ? comma : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  advance();
  return stmt;
}

void Parser::parseVariableList(Stmt& stmt, int code, const char* word) {
  while (true) {
    if (!storesIntoName(false)) {
      // Turbo-BASIC XL takes a ',' that ends the list: it reads nothing
      // more. Atari BASIC refuses the line.
      const bool endsAfterComma = !stmt.variables.empty() && statementEnds();
      if (endsAfterComma && dialect == Dialect::TurboBasic) return;
      std::string text = word;
      text += endsAfterComma ? kVariableAfterCommaText : " needs a variable to read into";
      diagnostics->refusal(code, lexer.current.pos, std::move(text));
      skipStatement();
      return;
    }
    auto v = parseVariable();
    if (!v) {
      skipStatement();
      return;
    }
    markAssigned(*v);
    reportElementReadInto(stmt, *v);
    charge(leastListItemBytes(stmt.kind), v->pos);
    stmt.variables.push_back(std::move(v));
    if (!acceptSymbol(TokenSymbol::Comma)) return;
  }
}

StmtPtr Parser::parseRead() {
  auto stmt = beginStatement(StmtKind::Read);
  parseVariableList(*stmt, 17, "READ");
  return stmt;
}

StmtPtr Parser::parseInput() {
  auto stmt = beginStatement(StmtKind::Input);
  if (acceptSymbol(TokenSymbol::Hash)) {
    if (!readChannelThenSeparator(*stmt)) return stmt;
  } else if (dialect == Dialect::TurboBasic && lexer.current.kind == TokenKind::String) {
    lexer.turboWordsUsed.insert("INPUT \"text\"");
    stmt->prompt = parsePrimary();
    if (acceptSymbol(TokenSymbol::Semicolon)) {
      stmt->promptSemicolon = true;
    } else if (!acceptSymbol(TokenSymbol::Comma)) {
      reportAndSkip("expected ',' or ';' after the text INPUT shows");
      return stmt;
    }
  }
  parseVariableList(*stmt, 8, "INPUT");
  return stmt;
}

// ---- PRINT and LPRINT.

StmtPtr Parser::parsePrint() {
  const KeywordCode word = lexer.current.keyword;
  auto stmt = beginStatement(StmtKind::Print);
  stmt->code = word;

  if (acceptSymbol(TokenSymbol::Hash)) {
    // LPRINT prints on the printer whatever channel it is given.
    std::optional<UnweighedScope> unusedChannel;
    if (word == KeywordCode::Lprint) unusedChannel.emplace(*this);
    if (!readNumber(stmt->channel)) return stmt;
    unusedChannel.reset();
    // A ',' after the channel is already a comma item, as the interpreters
    // take it: it moves to the next tab stop before the first item. A ';'
    // there ends the channel; when nothing follows it, it also keeps the
    // line end away (PRINT #3; writes nothing), as a ';' alone does.
    if (acceptSymbol(TokenSymbol::Comma)) {
      PrintItem tab;
      tab.separator = 2;
      appendPrintItem(*stmt, std::move(tab), stmt->pos);
    } else if (acceptSymbol(TokenSymbol::Semicolon)) {
      if (statementEnds()) {
        PrintItem none;
        none.separator = 1;
        appendPrintItem(*stmt, std::move(none), stmt->pos);
      }
    } else {
      if (statementEnds()) return stmt;
      reportAndSkip("expected ',' or ';' after the channel");
      return stmt;
    }
  }
  while (!statementEnds()) {
    PrintItem item;
    const SourcePos pos = lexer.current.pos;
    if (lexer.current.isSymbol(TokenSymbol::Hash) && switchesChannel(*stmt, dialect)) {
      if (!parseChannelSwitch(*stmt)) return stmt;
      continue;
    }
    if (lexer.current.isSymbol(TokenSymbol::Semicolon) || lexer.current.isSymbol(TokenSymbol::Comma)) {
      item.separator = lexer.current.isSymbol(TokenSymbol::Semicolon) ? 1 : 2;
      advance();
      // A ';' standing alone after an item prints nothing and changes
      // nothing: the item before it ends in a separator already. Only the
      // first one of a list is kept, which keeps the line end away.
      if (item.separator == 1 && !stmt->printItems.empty()) continue;
      appendPrintItem(*stmt, std::move(item), pos);
      continue;
    }
    const bool followsItem = !stmt->printItems.empty() && stmt->printItems.back().expr &&
                             stmt->printItems.back().separator == 0;
    item.expr = parseExpression();
    if (!item.expr) {
      skipStatement();
      return stmt;
    }
    // Printed one after the other, as ';' would; the interpreter wants the
    // ';' or ',' between them.
    if (followsItem)
      reportRefusedForm(pos, "two " + keywordName(word) + " items with nothing between them");
    if (acceptSymbol(TokenSymbol::Semicolon)) {
      item.separator = 1;
    } else if (acceptSymbol(TokenSymbol::Comma)) {
      item.separator = 2;
    }
    appendPrintItem(*stmt, std::move(item), pos);
  }
  return stmt;
}

void Parser::appendPrintItem(Stmt& stmt, PrintItem item, SourcePos pos) {
  charge(leastPrintItemBytes(item), pos);
  stmt.printItems.push_back(std::move(item));
}

bool Parser::parseChannelSwitch(Stmt& stmt) {
  const SourcePos pos = advance().pos;
  PrintItem item;
  if (!readNumber(item.channel)) return false;
  // As after the channel at the start: a ',' moves to the next tab stop
  // (counted from the start of the statement, whatever the channel), a ';'
  // keeps the line end away when nothing follows it. Another '#' may
  // follow at once.
  if (acceptSymbol(TokenSymbol::Semicolon)) {
    item.separator = 1;
  } else if (acceptSymbol(TokenSymbol::Comma)) {
    item.separator = 2;
  } else if (!statementEnds() && !lexer.current.isSymbol(TokenSymbol::Hash)) {
    reportAndSkip("expected ',' or ';' after the channel");
    return false;
  }
  appendPrintItem(stmt, std::move(item), pos);
  return true;
}

// ---- POKE and DPOKE.

StmtPtr Parser::parsePoke() {
  auto stmt = beginStatement(lexer.current.isKeyword(KeywordCode::Dpoke) ? StmtKind::Dpoke
                                                                         : StmtKind::Poke);
  // A POKE to an address read from the statement pointer is no reading of
  // the running statement.
  const bool saved = readsStatementPointer;
  stmt->address = parseNumber();
  readsStatementPointer = saved;
  if (!stmt->address) {
    skipStatement();
    return stmt;
  }
  if (!acceptSymbol(TokenSymbol::Comma)) {
    reportAndSkip("POKE needs an address and a value");
    return stmt;
  }
  readNumber(stmt->value);
  return stmt;
}

// ---- OPEN and XIO.

StmtPtr Parser::parseOpen(StmtKind kind) {
  auto stmt = beginStatement(kind);
  auto fail = [&](const char* text) {
    reportAndSkip(text);
    return std::move(stmt);
  };
  if (kind == StmtKind::Xio) {
    if (!readNumber(stmt->value)) return stmt;
    if (!acceptSymbol(TokenSymbol::Comma)) return fail("expected ',' after the command");
  }
  if (!acceptSymbol(TokenSymbol::Hash)) return fail("expected #channel");
  if (!readNumber(stmt->channel)) return stmt;
  for (int i = 0; i < 2; ++i) {
    if (!acceptSymbol(TokenSymbol::Comma)) return fail("expected another value");
    if (!appendNumber(stmt->values)) return stmt;
  }
  if (!acceptSymbol(TokenSymbol::Comma)) return fail("expected the file to open");
  readString(stmt->target);
  return stmt;
}

// ---- Statements on a channel.

StmtPtr Parser::parseChannelStatement(StmtKind kind, int operands, int variables) {
  auto stmt = beginStatement(kind);
  const bool turbo = dialect == Dialect::TurboBasic;

  bool channelRequired = true;
  switch (kind) {
    case StmtKind::Close: channelRequired = !turbo; break;
    case StmtKind::Get:
    case StmtKind::Put:
    case StmtKind::Xprint: channelRequired = false; break;
    default: break;
  }

  const bool hasChannel = acceptSymbol(TokenSymbol::Hash);
  if (hasChannel) {
    if (!readNumber(stmt->channel)) return stmt;
  } else {
    if (kind == StmtKind::Close && turbo) lexer.turboWordsUsed.insert("CLOSE");
    if (channelRequired) {
      reportAndSkip("expected #channel");
      return stmt;
    }
  }

  const bool semicolonFirst =
      kind == StmtKind::Xprint || (turbo && (kind == StmtKind::Get || kind == StmtKind::Put));
  for (int i = 0; i < operands; ++i) {
    if (i > 0 || hasChannel) {
      const bool separated = acceptSymbol(TokenSymbol::Comma) ||
                             (i == 0 && semicolonFirst && acceptSymbol(TokenSymbol::Semicolon));
      if (!separated) {
        reportAndSkip("expected another value");
        return stmt;
      }
    }
    if (i >= operands - variables) {
      if (!storesIntoName(false)) {
        reportAndSkip("expected a variable to put the answer in");
        return stmt;
      }
      ExprPtr v;
      if (!readAnswerVariable(v, kind == StmtKind::Get ? "GET" : "")) return stmt;
      stmt->variables.push_back(std::move(v));
    } else if (!appendNumber(stmt->values)) {
      return stmt;
    }
  }

  if (kind == StmtKind::Get) refuseTurboList("GET", true);
  if (kind == StmtKind::Put && hasChannel) refuseTurboList("PUT with a #channel", false);

  if (kind == StmtKind::Put && turbo && !hasChannel) {
    // A list of values, each put by an operation of its own.
    charge(leastListItemBytes(kind), stmt->values.back()->pos);
    while (acceptSymbol(TokenSymbol::Comma)) {
      if (!appendNumber(stmt->values)) return stmt;
      charge(leastListItemBytes(kind), stmt->values.back()->pos);
    }
  }
  return stmt;
}

// ---- %PUT and %GET.

StmtPtr Parser::parsePercentIo(StmtKind kind) {
  const char* const word = kind == StmtKind::PercentPut ? "%PUT" : "%GET";
  auto stmt = beginStatement(kind);
  if (acceptSymbol(TokenSymbol::Hash)) {
    if (readChannelThenSeparator(*stmt)) readPercentOperand(*stmt, word);
    return stmt;
  }
  if (statementEnds()) {
    reportAndSkip("expected #channel");
    return stmt;
  }
  // Turbo-BASIC XL takes %PUT and %GET without a channel, as PUT and GET:
  // what follows is read as it reads it, for what it makes of the line, and
  // dropped.
  if (reportTurboForm(word + std::string(" needs #channel"))) {
    UnweighedScope dropped(*this);
    readPercentOperand(*stmt, word);
    for (ExprPtr& value : stmt->values) giveBack(nodes, std::move(value));
    for (ExprPtr& variable : stmt->variables) giveBack(nodes, std::move(variable));
    stmt->values.clear();
    stmt->variables.clear();
  }
  return stmt;
}

void Parser::readPercentOperand(Stmt& stmt, const char* word) {
  if (stmt.kind == StmtKind::PercentPut) {
    if (appendNumber(stmt.values)) refuseTurboList(word, false);
    return;
  }
  if (!storesIntoName(false)) {
    reportAndSkip("expected a variable to put the answer in");
    return;
  }
  ExprPtr v;
  if (!readAnswerVariable(v, word)) return;
  stmt.variables.push_back(std::move(v));
  refuseTurboList(word, true);
}

void Parser::refuseTurboList(std::string_view word, bool variables) {
  if (!lexer.current.isSymbol(TokenSymbol::Comma)) return;
  const Token& after = lexer.next;
  const bool endsThere = after.isEnd() || after.isSymbol(TokenSymbol::Colon);
  // Turbo-BASIC XL takes a ',' after the last variable: it changes nothing.
  if (variables && endsThere && dialect == Dialect::TurboBasic) {
    advance();
    return;
  }
  const bool list = variables ? after.kind == TokenKind::Name || endsThere : !endsThere;
  if (!list) return;
  if (!reportTurboForm(std::string(word) +
                       (variables ? " reads into one variable only" : " puts one value only")))
    return;
  // The rest of the list, read as Turbo-BASIC XL reads it, for what it
  // makes of the line, and dropped.
  UnweighedScope dropped(*this);
  while (acceptSymbol(TokenSymbol::Comma)) {
    ExprPtr item;
    if (!variables) {
      if (!readNumber(item)) return;
    } else if (statementEnds()) {
      return;  // a ',' after the last variable changes nothing
    } else if (!storesIntoName(false)) {
      reportAndSkip("expected a variable to put the answer in");
      return;
    } else if (!readAnswerVariable(item, word)) {
      return;
    }
    giveBack(nodes, std::move(item));
  }
}

// ---- File commands and CLS.

StmtPtr Parser::parseFileCommand(StmtKind kind) {
  auto stmt = beginStatement(kind);
  if (kind == StmtKind::Dir && statementEnds()) return stmt;
  readString(stmt->value);
  return stmt;
}

StmtPtr Parser::parseCls() {
  auto stmt = beginStatement(StmtKind::Cls);
  if (acceptSymbol(TokenSymbol::Hash)) readNumber(stmt->channel);
  return stmt;
}

// ---- Statements with a fixed count of values.

StmtPtr Parser::parseValues(StmtKind kind, int count) {
  const KeywordCode word = lexer.current.keyword;
  auto stmt = beginStatement(kind);
  if ((kind == StmtKind::Sound || kind == StmtKind::Dsound) && statementEnds()) return stmt;

  if (!appendNumbers(stmt->values, count, [&] {
        return keywordName(word) + " needs " + std::to_string(count) + " value(s)";
      })) {
    return stmt;
  }

  if (kind == StmtKind::Circle && acceptSymbol(TokenSymbol::Comma)) {
    appendNumber(stmt->values);
  } else if (kind == StmtKind::Text || kind == StmtKind::Xput) {
    if (!acceptSymbol(TokenSymbol::Comma)) {
      reportAndSkip(kind == StmtKind::Text ? "TEXT needs x, y and a string"
                                           : "XPUT needs a bank, an address and a string");
      return stmt;
    }
    if (kind == StmtKind::Xput) {
      readString(stmt->value);
      return stmt;
    }
    stmt->value = parseExpression();
    if (!stmt->value) {
      skipStatement();
    } else if (!stmt->value->isString && statementEnds()) {
      // Turbo-BASIC XL draws a number there, as STR$ writes it.
      diagnostics->report(Error, 42, stmt->value->pos,
                          "TEXT draws a string, not a number (STR$ makes one of it)",
                          fateWhereTurboBasicRuns());
    } else {
      expectType(*stmt->value, true);
    }
  }
  return stmt;
}

// ---- LOCATE, PMCREATE and PMSHAPE.

StmtPtr Parser::parseLocate() {
  auto stmt = beginStatement(StmtKind::Locate);
  if (!appendNumbers(stmt->values, 2,
                     [] { return std::string("LOCATE needs x, y and a variable"); })) {
    return stmt;
  }
  if (!acceptSymbol(TokenSymbol::Comma) || !storesIntoName(false)) {
    reportAndSkip("LOCATE needs a variable to read into");
    return stmt;
  }
  // LOCATE stores the number of a screen point; a string cannot take it.
  readAnswerVariable(stmt->target);
  return stmt;
}

StmtPtr Parser::parsePmShape(StmtKind kind) {
  auto stmt = beginStatement(kind);
  const char* const needs = kind == StmtKind::Pmcreate
                                ? "PMCREATE needs an object, a shape string, a width, x and y"
                                : "PMSHAPE needs an object and a shape string";
  auto fail = [&]() {
    reportAndSkip(needs);
    return std::move(stmt);
  };

  if (statementEnds()) return fail();
  if (!appendNumber(stmt->values)) return stmt;
  if (!acceptSymbol(TokenSymbol::Comma)) return fail();
  if (!readString(stmt->value)) return stmt;
  if (kind == StmtKind::Pmcreate) {
    // The width, x and y.
    for (int i = 0; i < 3; ++i) {
      if (!acceptSymbol(TokenSymbol::Comma) || statementEnds()) return fail();
      if (!appendNumber(stmt->values)) return stmt;
    }
  }
  return stmt;
}

}  // namespace kvl
