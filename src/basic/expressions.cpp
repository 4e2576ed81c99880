// The expression parser: both dialects' precedence (NOT binds tighter than
// the comparisons in Atari BASIC and looser in Turbo-BASIC XL), string and
// number checks, folding of whole-number constants, the function table with
// the count and types of arguments, and variables with subscripts.

#include <charconv>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "basic/line_errors.h"
#include "basic/parser.h"

namespace kvl {

namespace {

bool isComparison(TokenSymbol s) {
  return s >= TokenSymbol::Equal && s <= TokenSymbol::GreaterEqual;
}

bool currentIsComparison(const Token& t) {
  return t.kind == TokenKind::Symbol && isComparison(t.symbol);
}

// The interpreter's own word of that name in the dialect (words of the
// compiler's extensions are none); null when there is none.
const Keyword* interpretersWord(std::string_view name, Dialect dialect) {
  const std::optional<KeywordCode> code = findKeyword(name);
  if (!code) return nullptr;
  const Keyword* k = keywordByCode(static_cast<unsigned>(*code));
  if (k == nullptr || k->family != KeywordFamily::Core || !keywordAvailable(*k, dialect, 0))
    return nullptr;
  return k;
}

// Turbo-BASIC XL's functions that take no value and whose names are letters
// only (ERR, ERL, RND, TIME): the interpreter reads a name that begins with
// one, where it reads a value, as the function and what follows it.
std::span<const std::string_view> valuelessFunctionNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> found;
    for (const Keyword& k : keywordTable()) {
      if (k.keywordClass == KeywordClass::Function && k.family == KeywordFamily::Core &&
          functionShape(k.code).minimum == 0 && k.name.find('$') == std::string_view::npos)
        found.push_back(k.name);
    }
    return found;
  }();
  return names;
}

// A function's name, or NOT: the words the interpreters read as a variable
// of that name in some places.
bool canBeAName(const Token& t) {
  if (t.kind != TokenKind::Keyword) return false;
  if (t.keyword == KeywordCode::Not) return true;
  const Keyword* k = keywordByCode(static_cast<unsigned>(t.keyword));
  return k != nullptr && k->keywordClass == KeywordClass::Function;
}

// The token stands right after the word (at `word`, `length` characters),
// with no blank between.
bool standsRightAfter(SourcePos word, std::size_t length, const Token& follower) {
  const SourcePos& next = follower.pos;
  return next.file == word.file && next.line == word.line &&
         next.column == word.column + static_cast<int>(length);
}

// An array has one or two subscripts, a substring one or two bounds.
constexpr std::size_t kMaxSubscripts = 2;

bool wantsString(const FunctionShape& shape, std::size_t index) {
  if (!shape.stringArguments) return false;
  return !(shape.lastIsNumber && index >= 2);
}

ExprPtr makeUnary(NodePools& nodes, SourcePos pos, ExprPtr operand) {
  auto node = makeExpr(nodes);
  node->kind = ExprKind::Unary;
  node->pos = pos;
  node->left = std::move(operand);
  return node;
}

ExprPtr makeNot(NodePools& nodes, SourcePos pos, ExprPtr operand) {
  auto node = makeUnary(nodes, pos, std::move(operand));
  node->keyword = KeywordCode::Not;
  node->wordOperator = true;
  return node;
}

ExprPtr makeMinus(NodePools& nodes, SourcePos pos, ExprPtr operand) {
  auto node = makeUnary(nodes, pos, std::move(operand));
  node->symbol = TokenSymbol::Minus;
  return node;
}

}  // namespace

std::optional<std::int64_t> constantValue(const Expr& expr) {
  if (expr.kind != ExprKind::Number || expr.isString) return std::nullopt;
  const std::string text = formatAtariFloat(expr.value);
  if (text.find_first_of(".E") != std::string::npos) return std::nullopt;
  std::int64_t v = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || ptr != last) return std::nullopt;
  if (v < -999999999 || v > 999999999) return std::nullopt;
  return v;
}

ExprPtr makeNumberNode(NodePools& nodes, std::int64_t r, SourcePos pos) {
  if (r < -999999999 || r > 999999999) return nullptr;
  auto node = makeExpr(nodes);
  node->kind = ExprKind::Number;
  node->pos = pos;
  node->value = atariFloatFromInt(static_cast<std::int32_t>(r));
  return node;
}

// ---- Binary levels. Each is left-associative; after the operator the left
// operand is finished (NOT behind an operator) before the right one is read.
// A level whose left operand failed stops there: the failure has been
// reported, and the statement skips what follows.

ExprPtr Parser::parseOr() {
  auto left = parseAnd();
  while (left && lexer.current.isKeyword(KeywordCode::Or)) {
    const Token op = advance();
    left = finishExpression(std::move(left));
    auto right = parseAnd();
    left = combineBinary(std::move(left), op, std::move(right), false);
  }
  return left;
}

ExprPtr Parser::parseAnd() {
  auto left = parseComparison();
  while (left && lexer.current.isKeyword(KeywordCode::And)) {
    const Token op = advance();
    left = finishExpression(std::move(left));
    auto right = parseComparison();
    left = combineBinary(std::move(left), op, std::move(right), false);
  }
  return left;
}

ExprPtr Parser::parseComparison() {
  checkNotName();
  nameWordReadAsVariable();
  if (dialect == Dialect::TurboBasic && lexer.current.isKeyword(KeywordCode::Not)) {
    NestingGuard nesting(*this, lexer.current.pos);
    if (!nesting.ok) return nullptr;
    const SourcePos notPos = advance().pos;
    auto operand = parseComparison();
    if (!operand) return nullptr;
    expectType(*operand, false);
    return makeNot(nodes, notPos, std::move(operand));
  }
  auto left = parseAdditive();
  while (left && currentIsComparison(lexer.current)) {
    const Token op = advance();
    left = finishExpression(std::move(left));
    auto right = parseAdditive();
    left = combineBinary(std::move(left), op, std::move(right), true);
  }
  return left;
}

ExprPtr Parser::parseAdditive() {
  auto left = parseMultiplicative();
  while (left && (lexer.current.isSymbol(TokenSymbol::Plus) ||
                  lexer.current.isSymbol(TokenSymbol::Minus))) {
    const Token op = advance();
    left = finishExpression(std::move(left));
    auto right = parseMultiplicative();
    left = combineBinary(std::move(left), op, std::move(right), true);
  }
  return left;
}

ExprPtr Parser::parseMultiplicative() {
  auto left = parseBitwise();
  while (left && (lexer.current.isSymbol(TokenSymbol::Star) ||
                  lexer.current.isSymbol(TokenSymbol::Slash) ||
                  lexer.current.isKeyword(KeywordCode::Div) ||
                  lexer.current.isKeyword(KeywordCode::Mod))) {
    const Token op = advance();
    left = finishExpression(std::move(left));
    auto right = parseBitwise();
    left = combineBinary(std::move(left), op, std::move(right), true);
  }
  return left;
}

ExprPtr Parser::parseBitwise() {
  auto left = parsePower();
  while (left && (lexer.current.isSymbol(TokenSymbol::Ampersand) ||
                  lexer.current.isSymbol(TokenSymbol::Exclamation) ||
                  lexer.current.isKeyword(KeywordCode::Exor))) {
    const Token op = advance();
    left = finishExpression(std::move(left));
    auto right = parsePower();
    left = combineBinary(std::move(left), op, std::move(right), true);
  }
  return left;
}

ExprPtr Parser::parsePower() {
  auto left = parseUnary();
  while (left && lexer.current.isSymbol(TokenSymbol::Caret)) {
    const Token op = advance();
    left = finishExpression(std::move(left));
    auto right = parseUnary();
    left = combineBinary(std::move(left), op, std::move(right), true);
  }
  return left;
}

bool Parser::countOperator(SourcePos pos) {
  if (++operatorCount <= kMaxOperators) return true;
  diagnostics->unrelatedError(14, pos,
                              "expression too long: at most " + std::to_string(kMaxOperators) +
                                  " operators in one expression");
  skipLine();
  return false;
}

// ---- Signs, NOT in Atari BASIC, and the string comparison.

ExprPtr Parser::parseUnary() {
  checkNotName();
  nameWordReadAsVariable();
  const Token& t = lexer.current;

  if (t.isKeyword(KeywordCode::Not)) {
    if (dialect == Dialect::TurboBasic) return parseNotBehindOperator();
    NestingGuard nesting(*this, t.pos);
    if (!nesting.ok) return nullptr;
    const SourcePos notPos = advance().pos;
    // The interpreter takes NOT NOT and works it out; the compiler does
    // not. The second NOT is read on as a NOT of its own.
    if (lexer.current.isKeyword(KeywordCode::Not))
      diagnostics->notCompiled(17, lexer.current.pos, "NOT cannot follow NOT");
    // NOT binds looser than the comparisons (NOT A=B is NOT (A=B), NOT 0+1
    // is NOT 1) and tighter than AND and OR, as the interpreter evaluates it.
    auto operand = parseComparison();
    if (!operand) return nullptr;
    expectType(*operand, false);
    return makeNot(nodes, notPos, std::move(operand));
  }

  if (!t.isSymbol(TokenSymbol::Plus) && !t.isSymbol(TokenSymbol::Minus)) {
    auto left = parsePrimary();
    if (left && left->isString && currentIsComparison(lexer.current)) {
      const Token op = advance();
        auto right = parsePrimary();
      return makeBinary(std::move(left), op, std::move(right));
    }
    return left;
  }

  NestingGuard nesting(*this, t.pos);
  if (!nesting.ok) return nullptr;
  const Token sign = advance();
  const bool minus = sign.symbol == TokenSymbol::Minus;
  // As NOT NOT: the interpreter takes it, the compiler does not; the NOT
  // is read on.
  if (dialect == Dialect::AtariBasic && minus && lexer.current.isKeyword(KeywordCode::Not))
    diagnostics->notCompiled(17, lexer.current.pos, "NOT cannot follow a minus");
  auto operand = parseUnary();
  if (!operand) return nullptr;
  if (!minus) return operand;

  // A minus held back by a NOT behind an operator.
  if (pending.active && !pending.noReplay && !pending.current.op) {
    pending.current.minuses.push_back(sign);
    return operand;
  }

  expectType(*operand, false);
  if (operand->kind == ExprKind::Number && operand->value[0] != 0) {
    operand->value[0] ^= 0x80;
    // A constant made by folding has no text, and keeps none.
    if (!operand->numberText.empty()) {
      if (operand->numberText.front() == '-') {
        operand->numberText.erase(0, 1);
      } else {
        operand->numberText.insert(0, 1, '-');
      }
    }
    operand->pos = sign.pos;
    return operand;
  }
  return makeMinus(nodes, sign.pos, std::move(operand));
}

// A NOT right behind an operator or a sign in Turbo-BASIC XL. The interpreter
// computes the NOT and its operand and loses what stood before it. Without
// --quirks that is refused; with it the lost operands and operators are held
// back in `pending` and replayed where the interpreter meets them again.
ExprPtr Parser::parseNotBehindOperator() {
  const SourcePos notPos = lexer.current.pos;
  if (!quirks) {
    diagnostics->quirkError(17, notPos,
                            "NOT behind an operator: Turbo-BASIC XL loses what stood before it "
                            "(put the NOT in brackets, or --quirks to compile what it does)");
    return nullptr;
  }
  // The NOT and what it applies to, up to the next AND, OR or the end.
  auto operand = parseComparison();
  if (!operand) return nullptr;

  // What an enclosing NOT behind an operator held back stays held, one level
  // further out.
  PendingOperators saved = std::move(pending);
  pending = PendingOperators{};
  if (saved.active) {
    pending.stack.reserve(saved.stack.size() + 1);
    pending.stack.push_back(std::move(saved.current));
    for (PendingOperator& entry : saved.stack) pending.stack.push_back(std::move(entry));
  }
  diagnostics->warning(230, notPos,
                       "NOT behind an operator: what stood before it is lost, as in the "
                       "interpreter");
  pending.active = true;
  return operand;
}

bool Parser::turboReadsWordAsVariable(SourcePos word, std::size_t length,
                                      const Token& follower) const {
  if (dialect != Dialect::TurboBasic || !standsRightAfter(word, length, follower)) return false;
  return follower.isEnd() ||
         (follower.kind == TokenKind::Symbol && endsTurboWordVariable(follower.symbol));
}

void Parser::nameWordReadAsVariable() {
  const Token& word = lexer.current;
  if (dialect != Dialect::TurboBasic || !canBeAName(word)) return;
  // RND, TIME and the other functions that take no value are the function
  // without brackets too.
  if (!word.isKeyword(KeywordCode::Not) && functionShape(word.keyword).minimum == 0) return;
  if (turboReadsWordAsVariable(word.pos, word.text.size(), lexer.next)) nameCurrentWord();
}

bool Parser::storesIntoName(bool element) {
  const Token& word = lexer.current;
  if (word.kind == TokenKind::Name) return true;
  if (!canBeAName(word)) return false;
  if (dialect == Dialect::TurboBasic) {
    if (!turboReadsWordAsVariable(word.pos, word.text.size(), lexer.next)) return false;
  } else if (!element && lexer.next.isSymbol(TokenSymbol::LeftParen) &&
             standsRightAfter(word.pos, word.text.size(), lexer.next)) {
    // Atari BASIC takes an element or a substring in an assignment only.
    return false;
  }
  nameCurrentWord();
  return true;
}

void Parser::nameCurrentWord() {
  Token& word = lexer.current;
  const std::size_t length = word.text.size();
  word.kind = TokenKind::Name;
  word.text = keywordName(word.keyword);
  const bool bracket =
      lexer.next.isSymbol(TokenSymbol::LeftParen) && standsRightAfter(word.pos, length, lexer.next);
  word.nameKind = word.text.ends_with('$') ? VariableKind::String
                  : bracket                ? VariableKind::Array
                                           : VariableKind::Number;
}

// ---- Primaries.

ExprPtr Parser::parsePrimary() {
  ExprPtr operand = readPrimary();
  if (operand && !operand->isString) numberEndsAt = lexer.current.pos;
  return operand;
}

ExprPtr Parser::readPrimary() {
  nameWordReadAsVariable();
  const Token& t = lexer.current;
  switch (t.kind) {
    case TokenKind::Number: {
      auto node = makeExpr(nodes);
      node->kind = ExprKind::Number;
      node->pos = t.pos;
      node->value = t.value;
      node->numberText = t.text;
      advance();
      return node;
    }
    case TokenKind::String: {
      auto node = makeExpr(nodes);
      node->kind = ExprKind::String;
      node->pos = t.pos;
      node->text = t.text;
      node->isString = true;
      advance();
      return node;
    }
    case TokenKind::Name: {
      auto node = parseVariable(NameUse::ReadAsValue);
      if (node && node->varIndex >= 0) {
        variableTable.variables[static_cast<std::size_t>(node->varIndex)].read = true;
      }
      return node;
    }
    case TokenKind::Keyword: {
      const Keyword* k = keywordByCode(static_cast<unsigned>(t.keyword));
      if (k != nullptr && k->keywordClass == KeywordClass::Function) return parseFunction();
      break;
    }
    case TokenKind::Symbol: {
      if (!t.isSymbol(TokenSymbol::LeftParen)) break;
      NestingGuard nesting(*this, t.pos);
      if (!nesting.ok) return nullptr;
      advance();
      auto e = parseOr();
      if (!e) return nullptr;
      if (pending.active) pending.noReplay = true;
      if (lexer.current.isSymbol(TokenSymbol::RightParen)) {
        advance();
      } else {
        refuseHere(41, "expected ')'");
      }
      return e;
    }
    default:
      break;
  }
  diagnostics->refusal(40, t.pos, "expected a value, found " + describeToken(t));
  return nullptr;
}

ExprPtr Parser::parseFunction() {
  // The word's code and place: the token itself does not outlive the next
  // advance, and the name is wanted only in messages.
  const Token& wordToken = advance();
  const KeywordCode code = wordToken.keyword;
  const SourcePos wordPos = wordToken.pos;
  const Keyword* k = keywordByCode(static_cast<unsigned>(code));
  const auto name = [code] { return keywordName(code); };
  const FunctionShape shape = functionShape(code);

  auto node = makeExpr(nodes);
  node->kind = ExprKind::Function;
  node->pos = wordPos;
  node->keyword = code;
  node->isString = k != nullptr && k->stringResult;
  chargeNode(*node);

  if (!lexer.current.isSymbol(TokenSymbol::LeftParen)) {
    if (shape.minimum > 0) {
      diagnostics->refusal(17, lexer.current.pos, name() + " needs a value in brackets");
      return nullptr;
    }
    // Atari BASIC's RND takes its value in brackets; compiled, RND alone is
    // RND(0), as in Turbo-BASIC XL.
    if (code == KeywordCode::Rnd && dialect == Dialect::AtariBasic)
      reportRefusedForm(wordPos, "RND without a value in brackets: Atari BASIC takes RND(0)");
    return node;
  }
  NestingGuard nesting(*this, lexer.current.pos);
  if (!nesting.ok) return nullptr;
  // Both interpreters refuse empty brackets after a function that takes no
  // value (RND(), TIME(), INKEY$()); compiled, they are the function alone.
  if (shape.minimum == 0 && lexer.next.isSymbol(TokenSymbol::RightParen) && k != nullptr &&
      k->family == KeywordFamily::Core)
    reportRefusedForm(lexer.current.pos, "empty brackets after " + name());
  advance();

  // Values past the first one too many are read for their count and
  // dropped, so that a call with a million of them holds no more than that.
  std::size_t dropped = 0;
  if (!lexer.current.isSymbol(TokenSymbol::RightParen)) {
    while (true) {
      const bool surplus = node->args.size() > static_cast<std::size_t>(shape.maximum);
      std::optional<UnweighedScope> unweighedSurplus;
      if (surplus) unweighedSurplus.emplace(*this);
      ExprPtr value;
      if (node->args.empty()) {
        value = parseOr();
        if (value && pending.active) pending.noReplay = true;
      } else {
        value = parseFirstOperand(node->args, "argument that follows a string");
      }
      if (!value) return nullptr;
      expectType(*value, wantsString(shape, node->args.size() + dropped));
      if (surplus) {
        ++dropped;
        giveBack(nodes, std::move(value));
      } else {
        node->args.push_back(std::move(value));
      }
      if (acceptSymbol(TokenSymbol::Comma)) continue;
      if (lexer.current.isSymbol(TokenSymbol::RightParen)) break;
      refuseHere(41, "expected ')'");
      return node;
    }
  }
  advance();  // ')'

  if ((code == KeywordCode::Peek || code == KeywordCode::Dpeek) && node->args.size() == 1) {
    if (auto c = constantValue(*node->args[0])) {
      const std::int64_t first = *c;
      const std::int64_t last = code == KeywordCode::Dpeek ? first + 1 : first;
      if (last >= 0x82 && first <= 0x85) readsNamePointers = true;
      if (last >= 0x8A && first <= 0x8B) readsStatementPointer = true;
    }
  }

  const std::size_t count = node->args.size() + dropped;
  if (count < static_cast<std::size_t>(shape.minimum) ||
      count > static_cast<std::size_t>(shape.maximum)) {
    // Both interpreters take USR with more values than the compiler's
    // nine, and pass them all; empty brackets they refuse, as every other
    // wrong count.
    const bool usrTaken =
        code == KeywordCode::Usr && count > static_cast<std::size_t>(shape.maximum);
    diagnostics->report(Error, 17, wordPos,
                        name() + " takes " + std::to_string(shape.maximum) + " value(s), not " +
                            std::to_string(count),
                        usrTaken ? LineFate::NotCompiled : LineFate::Refused);
  }
  return node;
}

void Parser::reportRefusedName(const Token& name, NameUse use) {
  // A SAVEd program's variable is the one its table names, however the
  // line was entered.
  if (name.savedVariable) return;
  const std::string_view text = name.text;
  if (name.nameKind == VariableKind::String && text.size() > 1) {
    const std::string_view letters = text.substr(0, text.size() - 1);
    if (const Keyword* k = interpretersWord(letters, dialect)) {
      const bool refused =
          dialect == Dialect::TurboBasic
              ? k->keywordClass != KeywordClass::Statement
              : k->keywordClass == KeywordClass::Function && use != NameUse::StoredInto;
      if (refused) {
        reportRefusedForm(name.pos, "the interpreter reads " + std::string(text) + " as the word " +
                                        std::string(letters) + " and a '$', not as a variable");
        return;
      }
    }
  }
  if (dialect != Dialect::TurboBasic || use != NameUse::ReadAsValue) return;
  for (const std::string_view function : valuelessFunctionNames()) {
    if (!text.starts_with(function)) continue;
    // With a word after it (ERRTO12, ERRAND1) the interpreter reads the
    // function, the word and what follows, and runs the line; the compiler
    // reads one name there.
    if (lexer.beginsWithWordAfterOperand(text.substr(function.size()))) {
      if (quirks) {
        diagnostics->notCompiled(17, name.pos,
                                 "Korvale reads " + std::string(text) +
                                     " as one name; the interpreter reads it as " +
                                     std::string(function) + " and the word after it");
        readApartFromInterpreter = true;
      }
      return;
    }
    reportRefusedForm(name.pos, "the interpreter reads " + std::string(text) + " as " +
                                    std::string(function) + " and " +
                                    std::string(text.substr(function.size())) +
                                    ": a name that begins with " + std::string(function) +
                                    " is one only where a value is stored");
    return;
  }
}

ExprPtr Parser::parseVariable(NameUse use) {
  // The node takes what it needs of the name token, which does not outlive
  // the next advance.
  const Token& name = advance();
  reportRefusedName(name, use);
  auto node = makeExpr(nodes);
  node->kind = ExprKind::Variable;
  node->pos = name.pos;
  node->text = name.text;
  node->varKind = name.nameKind;
  node->isString = name.nameKind == VariableKind::String;
  node->varIndex = variableTable.add(node->text, node->varKind, node->pos, diagnostics);
  chargeNode(*node);
  const VariableKind kind = node->varKind;

  if (kind == VariableKind::Number) return node;

  if (lexer.current.isSymbol(TokenSymbol::LeftParen)) {
    NestingGuard nesting(*this, lexer.current.pos);
    if (!nesting.ok) return nullptr;
    advance();
    // Subscripts past the first one too many are read and dropped.
    while (true) {
      const bool surplus = node->args.size() > kMaxSubscripts;
      std::optional<UnweighedScope> unweighedSurplus;
      if (surplus) unweighedSurplus.emplace(*this);
      auto sub = parseFirstOperand(node->args, "subscript");
      if (!sub) return nullptr;
      expectType(*sub, false);
      if (surplus)
        giveBack(nodes, std::move(sub));
      else
        node->args.push_back(std::move(sub));
      if (!acceptSymbol(TokenSymbol::Comma)) break;
    }
    if (!lexer.current.isSymbol(TokenSymbol::RightParen)) {
      refuseHere(41, "expected ')'");
      return node;
    }
    advance();
    if (node->args.size() > kMaxSubscripts) {
      if (kind == VariableKind::Array) {
        diagnostics->refusal(9, node->pos, "an array has at most two subscripts");
      } else {
        diagnostics->refusal(5, node->pos, "a substring is written A$(from) or A$(from,to)");
      }
    }
    return node;
  }

  if (kind == VariableKind::String) return node;
  diagnostics->refusal(17, node->pos, "array " + node->text + " needs a subscript");
  return nullptr;
}

// ---- Types, NOT names and binary nodes.

bool Parser::expectType(const Expr& expr, bool string) {
  if (expr.isString == string) return true;
  diagnostics->refusal(42, expr.pos, string ? "expected a string" : "expected a number");
  return false;
}

void Parser::checkNotName() {
  const Token& t = lexer.current;
  const bool candidate =
      (t.kind == TokenKind::Name && t.nameKind != VariableKind::String && t.text.size() >= 4 &&
       t.text.compare(0, 3, "NOT") == 0) ||
      t.isKeyword(KeywordCode::Note);
  if (!candidate) return;
  const SourcePos pos = t.pos;
  if (!lexer.splitNot()) return;
  // What was split off: a name, a function or a number (of NOT1THEN10, only
  // the number 1).
  const std::string& rest = lexer.next.text;
  diagnostics->warning(230, pos,
                       "NOT" + rest + " is read as NOT " + rest +
                           " here, as the interpreter reads it: a name that begins with NOT is "
                           "one only where a value is stored");
}

ExprPtr Parser::makeBinary(ExprPtr left, const Token& op, ExprPtr right) {
  if (!left || !right) return nullptr;

  auto node = makeExpr(nodes);
  node->kind = ExprKind::Binary;
  node->pos = op.pos;
  const bool word = op.kind == TokenKind::Keyword;
  if (word) {
    node->wordOperator = true;
    node->keyword = op.keyword;
  } else {
    node->symbol = op.symbol;
  }

  if (!word && isComparison(op.symbol)) {
    if (left->isString != right->isString) {
      diagnostics->refusal(42, op.pos, "cannot compare a string with a number");
    }
  } else if (left->isString || right->isString) {
    diagnostics->refusal(42, op.pos, "a string cannot be used in an arithmetic expression");
  }

  if (!word && op.symbol <= TokenSymbol::Slash) {
    const auto a = constantValue(*left);
    const auto b = a ? constantValue(*right) : std::nullopt;
    if (a && b) {
      std::optional<std::int64_t> r;
      switch (op.symbol) {
        case TokenSymbol::Plus: r = *a + *b; break;
        case TokenSymbol::Minus: r = *a - *b; break;
        case TokenSymbol::Star: r = *a * *b; break;
        case TokenSymbol::Slash:
          if (*b != 0 && *a % *b == 0) r = *a / *b;
          break;
        default: break;
      }
      if (r) {
        if (auto folded = makeNumberNode(nodes, *r, op.pos)) return folded;
      }
    }
  }

  if (!countOperator(op.pos)) return nullptr;
  node->left = std::move(left);
  node->right = std::move(right);
  chargeNode(*node);
  return node;
}

// ---- The hooks of NOT behind an operator. The record only becomes active
// through a NOT behind an operator with --quirks; until then every binary
// level builds its node directly and a finished expression stays as it is.

ExprPtr Parser::combineBinary(ExprPtr left, const Token& op, ExprPtr right, bool replayable) {
  if (!pending.active) return makeBinary(std::move(left), op, std::move(right));
  if (!left || !right) {
    pending = PendingOperators{};
    return nullptr;
  }
  if (!replayable || pending.noReplay) {
    // AND, OR, or an operand that a bracket closed: what was held back
    // applies to the left operand, and the operator then works as written.
    left = replayPending(std::move(left));
    return makeBinary(std::move(left), op, std::move(right));
  }
  // The left operand is lost, together with what was held back before it.
  PendingOperator& current = pending.current;
  current.lost = applyPending(std::move(left), current);
  current.minuses.clear();
  current.op = op;
  return right;
}

ExprPtr Parser::finishExpression(ExprPtr expr) {
  if (!pending.active) return expr;
  PendingOperators saved = std::move(pending);
  pending = PendingOperators{};
  if (!expr) return nullptr;

  // Each lost operand stays in the value multiplied by zero: it is still
  // evaluated (a USR call, a division by zero) but adds nothing.
  const SourcePos pos = expr->pos;
  auto zero = [this, &pos] {
    auto node = makeExpr(nodes);
    node->kind = ExprKind::Number;
    node->pos = pos;
    return node;
  };
  Token plus;
  plus.kind = TokenKind::Symbol;
  plus.pos = pos;
  plus.symbol = TokenSymbol::Plus;
  Token times = plus;
  times.symbol = TokenSymbol::Star;

  // First what each lost part comes to, then each one added in.
  std::vector<ExprPtr> parts;
  auto lostPart = [&](PendingOperator& entry) {
    if (!entry.op) return;
    const Token& lostOp = *entry.op;
    const bool keepsOperator =
        lostOp.isSymbol(TokenSymbol::Slash) || lostOp.isSymbol(TokenSymbol::Ampersand) ||
        lostOp.isSymbol(TokenSymbol::Exclamation) || lostOp.isKeyword(KeywordCode::Div) ||
        lostOp.isKeyword(KeywordCode::Mod) || lostOp.isKeyword(KeywordCode::Exor);
    parts.push_back(makeBinary(zero(), keepsOperator ? lostOp : plus, std::move(entry.lost)));
  };
  lostPart(saved.current);
  for (PendingOperator& entry : saved.stack) lostPart(entry);
  for (auto& r : parts) {
    if (!r || r->kind == ExprKind::Number || !expr) continue;
    expr = makeBinary(std::move(expr), plus, makeBinary(zero(), times, std::move(r)));
  }
  return expr;
}

ExprPtr Parser::applyPending(ExprPtr operand, PendingOperator& entry) {
  for (const Token& minus : entry.minuses) {
    if (!operand) break;
    operand = makeMinus(nodes, minus.pos, std::move(operand));
  }
  if (entry.op) operand = makeBinary(std::move(operand), *entry.op, std::move(entry.lost));
  return operand;
}

ExprPtr Parser::replayPending(ExprPtr operand) {
  PendingOperators saved = std::move(pending);
  pending = PendingOperators{};
  operand = applyPending(std::move(operand), saved.current);
  for (PendingOperator& entry : saved.stack) operand = applyPending(std::move(operand), entry);
  return operand;
}

}  // namespace kvl
