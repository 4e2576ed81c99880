// The statements that hold data (DIM, COM, DATA, READ, POKE, DPOKE), talk to
// devices and channels (INPUT, PRINT, LPRINT, OPEN, XIO, the statements on a
// channel, %PUT, %GET, CLS, the file commands) and drive the screen, sound,
// extended memory and player-missile graphics (the statements with a fixed
// count of values, LOCATE, PMCREATE, PMSHAPE). Each makes its statement at
// the word, takes the word and fills the fields of its kind; after an error
// the statement stays in its line with what was read before it.

#include "basic/parser.h"

namespace kvl {

namespace {

std::string keywordName(KeywordCode code) {
  const Keyword* k = keywordByCode(static_cast<unsigned>(code));
  return k != nullptr ? std::string(k->name) : std::string();
}

// The name of a variable as messages show it: "$" after a string, "(" after
// an array.
std::string displayName(const VariableInfo& info) {
  switch (info.kind) {
    case VariableKind::String: return info.name + "$";
    case VariableKind::Array: return info.name + "(";
    default: return info.name;
  }
}

// A DIM size written as a number constant that is a 16-bit whole number.
std::optional<std::uint32_t> constantSize(const Expr* size) {
  if (size == nullptr || size->kind != ExprKind::Number) return std::nullopt;
  const auto w = atariFloatToWord(size->value);
  if (!w) return std::nullopt;
  return *w;
}

}  // namespace

// ---- DIM and COM.

std::unique_ptr<Stmt> Parser::parseDim() {
  auto stmt = makeStmt();
  stmt->kind = StmtKind::Dim;
  stmt->pos = lexer.current.pos;
  advance();
  while (true) {
    if (lexer.current.kind != TokenKind::Name) {
      diagnostics->error(17, lexer.current.pos, "DIM needs a variable");
      skipStatement();
      return stmt;
    }
    const Token name = advance();
    DimItem item;
    item.pos = name.pos;
    item.varIndex = variableTable.add(name.text, name.nameKind, name.pos, diagnostics);
    VariableInfo* info = item.varIndex >= 0
                             ? &variableTable.variables[static_cast<std::size_t>(item.varIndex)]
                             : nullptr;
    if (info != nullptr) {
      if (info->dimensioned) {
        std::string text = displayName(*info) + " is DIMensioned twice";
        if (sawClr) {
          diagnostics->warning(9, name.pos, text + "; CLR forgot the first one");
        } else {
          diagnostics->error(9, name.pos, std::move(text));
        }
      }
      info->dimensioned = true;
      info->dimPos = name.pos;
    }
    if (name.nameKind == VariableKind::Number) {
      diagnostics->error(9, name.pos, "only strings and arrays can be DIMensioned");
      skipStatement();
      return stmt;
    }
    if (!acceptSymbol(TokenSymbol::LeftParen)) {
      diagnostics->error(17, lexer.current.pos, "expected '(' after " + name.text);
      skipStatement();
      return stmt;
    }
    item.size1 = parseNumber();
    if (!item.size1) {
      skipStatement();
      return stmt;
    }
    if (acceptSymbol(TokenSymbol::Comma)) {
      if (name.nameKind == VariableKind::String) {
        diagnostics->error(9, lexer.current.pos, "a string has only one size");
      }
      item.size2 = parseNumber();
      if (!item.size2) {
        skipStatement();
        return stmt;
      }
    }
    if (!acceptSymbol(TokenSymbol::RightParen)) {
      diagnostics->error(41, lexer.current.pos, "expected ')'");
      skipStatement();
      return stmt;
    }
    // The record takes each size written as a constant; a size that is not
    // (computed at run time, too large, or not written) keeps the earlier one.
    if (item.varIndex >= 0) {
      VariableInfo& record = variableTable.variables[static_cast<std::size_t>(item.varIndex)];
      if (const auto size = constantSize(item.size1.get())) record.dimSize1 = *size;
      if (const auto size = constantSize(item.size2.get())) record.dimSize2 = *size;
    }
    stmt->dimItems.push_back(std::move(item));
    if (!acceptSymbol(TokenSymbol::Comma)) return stmt;
  }
}

// ---- DATA, READ and INPUT.

std::unique_ptr<Stmt> Parser::parseData() {
  auto stmt = makeStmt();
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

void Parser::parseVariableList(Stmt& stmt, int code, const char* message) {
  while (true) {
    if (lexer.current.kind != TokenKind::Name) {
      diagnostics->error(code, lexer.current.pos, message);
      skipStatement();
      return;
    }
    auto v = parseVariable();
    if (!v) {
      skipStatement();
      return;
    }
    markAssigned(*v);
    stmt.variables.push_back(std::move(v));
    if (!acceptSymbol(TokenSymbol::Comma)) return;
  }
}

std::unique_ptr<Stmt> Parser::parseRead() {
  auto stmt = makeStmt();
  stmt->kind = StmtKind::Read;
  stmt->pos = lexer.current.pos;
  advance();
  parseVariableList(*stmt, 17, "READ needs a variable to read into");
  return stmt;
}

std::unique_ptr<Stmt> Parser::parseInput() {
  auto stmt = makeStmt();
  stmt->kind = StmtKind::Input;
  stmt->pos = lexer.current.pos;
  advance();
  if (acceptSymbol(TokenSymbol::Hash)) {
    stmt->channel = parseNumber();
    if (!stmt->channel) {
      skipStatement();
      return stmt;
    }
    if (!acceptSymbol(TokenSymbol::Comma) && !acceptSymbol(TokenSymbol::Semicolon)) {
      diagnostics->error(17, lexer.current.pos, "expected ',' after the channel");
      skipStatement();
      return stmt;
    }
  } else if (dialect == 1 && lexer.current.kind == TokenKind::String) {
    lexer.turboWordsUsed.insert("INPUT \"text\"");
    stmt->prompt = parsePrimary();
    if (acceptSymbol(TokenSymbol::Semicolon)) {
      stmt->promptSemicolon = true;
    } else if (!acceptSymbol(TokenSymbol::Comma)) {
      diagnostics->error(17, lexer.current.pos, "expected ',' or ';' after the text INPUT shows");
      skipStatement();
      return stmt;
    }
  }
  parseVariableList(*stmt, 8, "INPUT needs a variable to read into");
  return stmt;
}

// ---- PRINT and LPRINT.

std::unique_ptr<Stmt> Parser::parsePrint() {
  auto stmt = makeStmt();
  stmt->kind = StmtKind::Print;
  stmt->pos = lexer.current.pos;
  stmt->code = lexer.current.keyword;
  advance();

  if (acceptSymbol(TokenSymbol::Hash)) {
    stmt->channel = parseNumber();
    if (!stmt->channel) {
      skipStatement();
      return stmt;
    }
    if (!acceptSymbol(TokenSymbol::Semicolon) && !acceptSymbol(TokenSymbol::Comma)) {
      if (statementEnds()) return stmt;
      diagnostics->error(17, lexer.current.pos, "expected ',' or ';' after the channel");
      skipStatement();
      return stmt;
    }
  }
  while (!statementEnds()) {
    PrintItem item;
    if (lexer.current.isSymbol(TokenSymbol::Semicolon) || lexer.current.isSymbol(TokenSymbol::Comma)) {
      item.separator = lexer.current.isSymbol(TokenSymbol::Semicolon) ? 1 : 2;
      advance();
      stmt->printItems.push_back(std::move(item));
      continue;
    }
    item.expr = parseExpression();
    if (!item.expr) {
      skipStatement();
      return stmt;
    }
    if (acceptSymbol(TokenSymbol::Semicolon)) {
      item.separator = 1;
    } else if (acceptSymbol(TokenSymbol::Comma)) {
      item.separator = 2;
    }
    stmt->printItems.push_back(std::move(item));
  }
  return stmt;
}

// ---- POKE and DPOKE.

std::unique_ptr<Stmt> Parser::parsePoke() {
  auto stmt = makeStmt();
  stmt->kind = lexer.current.isKeyword(KeywordCode::Dpoke) ? StmtKind::Dpoke : StmtKind::Poke;
  stmt->pos = lexer.current.pos;
  advance();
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
    diagnostics->error(17, lexer.current.pos, "POKE needs an address and a value");
    skipStatement();
    return stmt;
  }
  stmt->value = parseNumber();
  if (!stmt->value) skipStatement();
  return stmt;
}

// ---- OPEN and XIO.

std::unique_ptr<Stmt> Parser::parseOpen(StmtKind kind) {
  auto stmt = makeStmt();
  stmt->kind = kind;
  stmt->pos = lexer.current.pos;
  advance();
  auto fail = [&](const char* text) {
    diagnostics->error(17, lexer.current.pos, text);
    skipStatement();
    return std::move(stmt);
  };
  if (kind == StmtKind::Xio) {
    stmt->value = parseNumber();
    if (!stmt->value) {
      skipStatement();
      return stmt;
    }
    if (!acceptSymbol(TokenSymbol::Comma)) return fail("expected ',' after the command");
  }
  if (!acceptSymbol(TokenSymbol::Hash)) return fail("expected #channel");
  stmt->channel = parseNumber();
  if (!stmt->channel) {
    skipStatement();
    return stmt;
  }
  for (int i = 0; i < 2; ++i) {
    if (!acceptSymbol(TokenSymbol::Comma)) return fail("expected another value");
    auto value = parseNumber();
    if (!value) {
      skipStatement();
      return stmt;
    }
    stmt->values.push_back(std::move(value));
  }
  if (!acceptSymbol(TokenSymbol::Comma)) return fail("expected the file to open");
  stmt->target = parseString();
  if (!stmt->target) skipStatement();
  return stmt;
}

// ---- Statements on a channel.

std::unique_ptr<Stmt> Parser::parseChannelStatement(StmtKind kind, int operands, int variables) {
  auto stmt = makeStmt();
  stmt->kind = kind;
  stmt->pos = lexer.current.pos;
  advance();
  const bool turbo = dialect == 1;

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
    stmt->channel = parseNumber();
    if (!stmt->channel) {
      skipStatement();
      return stmt;
    }
  } else {
    if (kind == StmtKind::Close && turbo) lexer.turboWordsUsed.insert("CLOSE");
    if (channelRequired) {
      diagnostics->error(17, lexer.current.pos, "expected #channel");
      skipStatement();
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
        diagnostics->error(17, lexer.current.pos, "expected another value");
        skipStatement();
        return stmt;
      }
    }
    if (i >= operands - variables) {
      if (lexer.current.kind != TokenKind::Name) {
        diagnostics->error(17, lexer.current.pos, "expected a variable to put the answer in");
        skipStatement();
        return stmt;
      }
      auto v = parseVariable();
      if (!v) {
        skipStatement();
        return stmt;
      }
      expectType(*v, false);
      markAssigned(*v);
      stmt->variables.push_back(std::move(v));
    } else {
      auto value = parseNumber();
      if (!value) {
        skipStatement();
        return stmt;
      }
      stmt->values.push_back(std::move(value));
    }
  }

  if (kind == StmtKind::Put && turbo && !hasChannel) {
    while (acceptSymbol(TokenSymbol::Comma)) {
      auto value = parseNumber();
      if (!value) {
        skipStatement();
        return stmt;
      }
      stmt->values.push_back(std::move(value));
    }
  }
  return stmt;
}

// ---- %PUT and %GET.

std::unique_ptr<Stmt> Parser::parsePercentIo(StmtKind kind) {
  auto stmt = makeStmt();
  stmt->kind = kind;
  stmt->pos = lexer.current.pos;
  advance();
  auto fail = [&](const char* text) {
    diagnostics->error(17, lexer.current.pos, text);
    skipStatement();
    return std::move(stmt);
  };
  if (!acceptSymbol(TokenSymbol::Hash)) return fail("expected #channel");
  stmt->channel = parseNumber();
  if (!stmt->channel) {
    skipStatement();
    return stmt;
  }
  if (!acceptSymbol(TokenSymbol::Comma) && !acceptSymbol(TokenSymbol::Semicolon)) {
    return fail("expected ',' after the channel");
  }
  if (kind == StmtKind::PercentPut) {
    auto value = parseNumber();
    if (!value) {
      skipStatement();
      return stmt;
    }
    stmt->values.push_back(std::move(value));
    return stmt;
  }
  if (lexer.current.kind != TokenKind::Name) return fail("expected a variable to put the answer in");
  auto v = parseVariable();
  if (!v) {
    skipStatement();
    return stmt;
  }
  expectType(*v, false);
  markAssigned(*v);
  stmt->variables.push_back(std::move(v));
  return stmt;
}

// ---- File commands and CLS.

std::unique_ptr<Stmt> Parser::parseFileCommand(StmtKind kind) {
  auto stmt = makeStmt();
  stmt->kind = kind;
  stmt->pos = lexer.current.pos;
  advance();
  if (kind == StmtKind::Dir && statementEnds()) return stmt;
  stmt->value = parseString();
  if (!stmt->value) skipStatement();
  return stmt;
}

std::unique_ptr<Stmt> Parser::parseCls() {
  auto stmt = makeStmt();
  stmt->kind = StmtKind::Cls;
  stmt->pos = lexer.current.pos;
  advance();
  if (acceptSymbol(TokenSymbol::Hash)) {
    stmt->channel = parseNumber();
    if (!stmt->channel) skipStatement();
  }
  return stmt;
}

// ---- Statements with a fixed count of values.

std::unique_ptr<Stmt> Parser::parseValues(StmtKind kind, int count) {
  auto stmt = makeStmt();
  stmt->kind = kind;
  stmt->pos = lexer.current.pos;
  const KeywordCode word = lexer.current.keyword;
  advance();
  if ((kind == StmtKind::Sound || kind == StmtKind::Dsound) && statementEnds()) return stmt;

  auto readValue = [&]() {
    auto value = parseNumber();
    if (!value) {
      skipStatement();
      return false;
    }
    stmt->values.push_back(std::move(value));
    return true;
  };
  for (int i = 0; i < count; ++i) {
    if (i > 0 && !acceptSymbol(TokenSymbol::Comma)) {
      diagnostics->error(17, lexer.current.pos,
                         keywordName(word) + " needs " + std::to_string(count) + " value(s)");
      skipStatement();
      return stmt;
    }
    if (!readValue()) return stmt;
  }

  if (kind == StmtKind::Circle && acceptSymbol(TokenSymbol::Comma)) {
    readValue();
  } else if (kind == StmtKind::Text || kind == StmtKind::Xput) {
    if (!acceptSymbol(TokenSymbol::Comma)) {
      diagnostics->error(17, lexer.current.pos,
                         kind == StmtKind::Text ? "TEXT needs x, y and a string"
                                                : "XPUT needs a bank, an address and a string");
      skipStatement();
      return stmt;
    }
    stmt->value = parseString();
    if (!stmt->value) skipStatement();
  }
  return stmt;
}

// ---- LOCATE, PMCREATE and PMSHAPE.

std::unique_ptr<Stmt> Parser::parseLocate() {
  auto stmt = makeStmt();
  stmt->kind = StmtKind::Locate;
  stmt->pos = lexer.current.pos;
  advance();
  for (int i = 0; i < 2; ++i) {
    if (i > 0 && !acceptSymbol(TokenSymbol::Comma)) {
      diagnostics->error(17, lexer.current.pos, "LOCATE needs x, y and a variable");
      skipStatement();
      return stmt;
    }
    auto value = parseNumber();
    if (!value) {
      skipStatement();
      return stmt;
    }
    stmt->values.push_back(std::move(value));
  }
  if (!acceptSymbol(TokenSymbol::Comma) || lexer.current.kind != TokenKind::Name) {
    diagnostics->error(17, lexer.current.pos, "LOCATE needs a variable to read into");
    skipStatement();
    return stmt;
  }
  stmt->target = parseVariable();
  if (!stmt->target) {
    skipStatement();
    return stmt;
  }
  // LOCATE stores the number of a screen point; a string cannot take it.
  expectType(*stmt->target, false);
  markAssigned(*stmt->target);
  return stmt;
}

std::unique_ptr<Stmt> Parser::parsePmShape(StmtKind kind) {
  auto stmt = makeStmt();
  stmt->kind = kind;
  stmt->pos = lexer.current.pos;
  advance();
  const char* const needs = kind == StmtKind::Pmcreate
                                ? "PMCREATE needs an object, a shape string, a width, x and y"
                                : "PMSHAPE needs an object and a shape string";
  auto fail = [&]() {
    diagnostics->error(17, lexer.current.pos, needs);
    skipStatement();
    return std::move(stmt);
  };

  if (statementEnds()) return fail();
  auto object = parseNumber();
  if (!object) {
    skipStatement();
    return stmt;
  }
  stmt->values.push_back(std::move(object));
  if (!acceptSymbol(TokenSymbol::Comma)) return fail();
  stmt->value = parseString();
  if (!stmt->value) {
    skipStatement();
    return stmt;
  }
  if (kind == StmtKind::Pmcreate) {
    // The width, x and y.
    for (int i = 0; i < 3; ++i) {
      if (!acceptSymbol(TokenSymbol::Comma) || statementEnds()) return fail();
      auto value = parseNumber();
      if (!value) {
        skipStatement();
        return stmt;
      }
      stmt->values.push_back(std::move(value));
    }
  }
  return stmt;
}

}  // namespace kvl
