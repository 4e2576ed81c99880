// The questions asked of the whole-number facts: ranges, fractions and the
// division questions the runtime answers in binary.

#include "codegen/whole_number_facts.h"

#include <algorithm>

#include "basic/atari_float.h"
#include "codegen/expression_predicates.h"

namespace kvl {

namespace {

constexpr int64_t kWholeLimit = 8388607;  // 24 bits, either way
constexpr uint16_t kByteDivisor = 256;

// Whether the number has no digit after the point (0 is whole).
bool isWholeNumber(const AtariFloat& f) {
  if (f[0] == 0) return true;
  const int exponent = (f[0] & 0x7F) - 64;
  if (exponent < 0) return false;
  for (int i = exponent + 2; i <= 5; ++i)
    if (f[static_cast<size_t>(i)] != 0) return false;
  return true;
}

bool fits24(const WholeRange& r) { return r.low >= -kWholeLimit && r.high <= kWholeLimit; }

std::optional<WholeRange> checked24(const WholeRange& r) {
  if (!fits24(r)) return std::nullopt;
  return r;
}

// The range of a + - or * of two ranges.
WholeRange combined(TokenSymbol symbol, const WholeRange& a, const WholeRange& b) {
  if (symbol == TokenSymbol::Plus) return {a.low + b.low, a.high + b.high};
  if (symbol == TokenSymbol::Minus) return {a.low - b.high, a.high - b.low};
  const int64_t p[] = {a.low * b.low, a.low * b.high, a.high * b.low, a.high * b.high};
  return {*std::min_element(p, p + 4), *std::max_element(p, p + 4)};
}

// The range of ASC, LEN, PEEK and DPEEK; none for other functions.
std::optional<WholeRange> functionRange(const Expr& e) {
  const Expr* arg = onlyArgument(e);
  if (!arg) return std::nullopt;
  if (e.keyword == KeywordCode::Asc && arg->isString) return WholeRange{0, 255};
  if (e.keyword == KeywordCode::Len && arg->isString) return WholeRange{0, 32767};
  if (e.keyword == KeywordCode::Peek && !arg->isString) return WholeRange{0, 255};
  if (e.keyword == KeywordCode::Dpeek && !arg->isString) return WholeRange{0, 65535};
  return std::nullopt;
}

bool isFractionalFunction(KeywordCode keyword) {
  switch (keyword) {
    case KeywordCode::Atn:
    case KeywordCode::Cos:
    case KeywordCode::Sin:
    case KeywordCode::Rnd:
    case KeywordCode::Exp:
    case KeywordCode::Log:
    case KeywordCode::Clog:
    case KeywordCode::Sqr:
    case KeywordCode::Frac: return true;
    default: return false;
  }
}

// A quotient X/Y: the dividend's variable and the divisor, a whole
// variable or a constant word from 1 up.
struct Quotient {
  int dividend = -1;
  int divisorVariable = -1;
  uint16_t divisorConstant = 0;

  bool operator==(const Quotient&) const = default;
};

// A quotient found and the question asked of it.
struct DivisionQuestion {
  Quotient quotient;
  uint8_t question = 0;
};

// The forms of expression in which a division question is asked, each
// built from plain variables that never hold a fraction and divisors that
// are such a variable or a constant word.
class DivisionForms {
 public:
  explicit DivisionForms(const WholeNumberFacts& facts) : facts_(facts) {}

  // INT(X/Y) or X DIV Y: the quotient.
  std::optional<DivisionQuestion> quotientQuestion(const Expr& e) const;
  // X MOD Y or X-INT(X/Y)*Y: the remainder.
  std::optional<DivisionQuestion> remainderQuestion(const Expr& e) const;
  // X/Y=INT(X/Y) or X=INT(X/Y)*Y, either way round, and their <>: whether
  // Y divides X.
  std::optional<DivisionQuestion> divisibilityQuestion(const Expr& e) const;

 private:
  // The quotient of the whole variable x by the divisor y.
  std::optional<Quotient> quotientOf(const Expr* x, const Expr* y) const;
  // X / Y.
  std::optional<Quotient> division(const Expr* d) const;
  // INT(X/Y) or X DIV Y.
  std::optional<Quotient> quotientForm(const Expr* x) const;
  // Whether y is the quotient's divisor.
  bool sameDivisor(const Expr* y, const Quotient& q) const;
  // q*Y or Y*q, with q a quotient form by Y.
  std::optional<Quotient> product(const Expr* p) const;
  // One side of a comparison against the other: X/Y against INT(X/Y), or
  // INT(X/Y)*Y against X.
  std::optional<Quotient> divisibility(const Expr* holder, const Expr* other) const;

  const WholeNumberFacts& facts_;
};

std::optional<Quotient> DivisionForms::quotientOf(const Expr* x, const Expr* y) const {
  if (!facts_.isWholeVariable(x) || !y) return std::nullopt;
  Quotient q;
  q.dividend = x->varIndex;
  if (facts_.isWholeVariable(y)) {
    q.divisorVariable = y->varIndex;
    return q;
  }
  if (!isNumberConstant(*y)) return std::nullopt;
  const std::optional<uint16_t> v = atariFloatToWord(y->value);
  if (!v || *v < 1) return std::nullopt;
  q.divisorConstant = *v;
  return q;
}

std::optional<Quotient> DivisionForms::division(const Expr* d) const {
  if (!d || !isBinarySymbol(*d, TokenSymbol::Slash)) return std::nullopt;
  return quotientOf(d->left.get(), d->right.get());
}

std::optional<Quotient> DivisionForms::quotientForm(const Expr* x) const {
  if (!x) return std::nullopt;
  if (isFunction(*x, KeywordCode::Int)) return division(onlyArgument(*x));
  if (x->kind == ExprKind::Binary && x->wordOperator && x->keyword == KeywordCode::Div)
    return quotientOf(x->left.get(), x->right.get());
  return std::nullopt;
}

bool DivisionForms::sameDivisor(const Expr* y, const Quotient& q) const {
  if (!y) return false;
  if (q.divisorVariable >= 0) return facts_.isWholeVariable(y) && y->varIndex == q.divisorVariable;
  if (!isNumberConstant(*y)) return false;
  const std::optional<uint16_t> v = atariFloatToWord(y->value);
  return v && *v == q.divisorConstant;
}

std::optional<Quotient> DivisionForms::product(const Expr* p) const {
  if (!p || !isBinarySymbol(*p, TokenSymbol::Star)) return std::nullopt;
  std::optional<Quotient> q = quotientForm(p->left.get());
  if (q && sameDivisor(p->right.get(), *q)) return q;
  q = quotientForm(p->right.get());
  if (q && sameDivisor(p->left.get(), *q)) return q;
  return std::nullopt;
}

std::optional<Quotient> DivisionForms::divisibility(const Expr* holder, const Expr* other) const {
  const std::optional<Quotient> d = division(holder);
  if (d && d == quotientForm(other)) return d;
  const std::optional<Quotient> p = product(holder);
  if (p && facts_.isWholeVariable(other) && other->varIndex == p->dividend) return p;
  return std::nullopt;
}

std::optional<DivisionQuestion> DivisionForms::quotientQuestion(const Expr& e) const {
  if (std::optional<Quotient> q = quotientForm(&e)) return DivisionQuestion{*q, 3};
  return std::nullopt;
}

std::optional<DivisionQuestion> DivisionForms::remainderQuestion(const Expr& e) const {
  if (e.kind == ExprKind::Binary && e.wordOperator && e.keyword == KeywordCode::Mod)
    if (std::optional<Quotient> q = quotientOf(e.left.get(), e.right.get()))
      return DivisionQuestion{*q, 2};
  if (isBinarySymbol(e, TokenSymbol::Minus) && facts_.isWholeVariable(e.left.get()))
    if (std::optional<Quotient> q = product(e.right.get()); q && q->dividend == e.left->varIndex)
      return DivisionQuestion{*q, 2};
  return std::nullopt;
}

std::optional<DivisionQuestion> DivisionForms::divisibilityQuestion(const Expr& e) const {
  if (e.kind != ExprKind::Binary || e.wordOperator || !e.left || !e.right) return std::nullopt;
  if (e.symbol != TokenSymbol::Equal && e.symbol != TokenSymbol::NotEqual) return std::nullopt;
  const uint8_t question = e.symbol == TokenSymbol::Equal ? 0 : 1;
  if (std::optional<Quotient> q = divisibility(e.left.get(), e.right.get()))
    return DivisionQuestion{*q, question};
  if (std::optional<Quotient> q = divisibility(e.right.get(), e.left.get()))
    return DivisionQuestion{*q, question};
  return std::nullopt;
}

// Whether a division question can be asked at this node: INT( or DIV
// (the quotient), MOD or - (the remainder), = or <> (divisibility). Most
// nodes are none of these, and the forms need not be tried on them.
bool mayAskDivisionQuestion(const Expr& e) {
  if (e.kind == ExprKind::Function) return e.keyword == KeywordCode::Int;
  if (e.kind != ExprKind::Binary) return false;
  if (e.wordOperator) return e.keyword == KeywordCode::Div || e.keyword == KeywordCode::Mod;
  return e.symbol == TokenSymbol::Minus || e.symbol == TokenSymbol::Equal ||
         e.symbol == TokenSymbol::NotEqual;
}

}  // namespace

WholeNumberFacts::WholeNumberFacts(const Options& options)
    : variablesRanged_(options.optimizeLevel == 2),
      divisionsAnswered_(options.optimizeLevel == 2 && !options.intMode) {}

bool WholeNumberFacts::isWholeVariable(const Expr* e) const {
  return e && isPlainNumericVariable(*e) && !isFractional(e->varIndex);
}

std::optional<WholeRange> WholeNumberFacts::integerRange(const Expr& e) const {
  if (e.isString) return std::nullopt;
  switch (e.kind) {
    case ExprKind::Number: {
      const std::optional<uint16_t> v = atariFloatToWord(e.value);
      if (!v) return std::nullopt;
      return WholeRange{*v, *v};
    }
    case ExprKind::Variable:
      if (variablesRanged_ && isWholeVariable(&e)) return WholeRange{-65535, 65535};
      return std::nullopt;
    case ExprKind::Unary: {
      if (e.wordOperator || !e.left) return std::nullopt;
      const std::optional<WholeRange> r = integerRange(*e.left);
      if (!r || e.symbol == TokenSymbol::Plus) return r;
      return checked24({-r->high, -r->low});
    }
    case ExprKind::Binary: {
      if (e.wordOperator || !e.left || !e.right) return std::nullopt;
      if (e.symbol != TokenSymbol::Plus && e.symbol != TokenSymbol::Minus &&
          e.symbol != TokenSymbol::Star)
        return std::nullopt;
      const std::optional<WholeRange> a = integerRange(*e.left);
      const std::optional<WholeRange> b = integerRange(*e.right);
      if (!a || !b) return std::nullopt;
      return checked24(combined(e.symbol, *a, *b));
    }
    case ExprKind::Function: return functionRange(e);
    default: return std::nullopt;
  }
}

bool WholeNumberFacts::mayHoldFraction(const Expr* e) const {
  if (!e || e->isString) return false;
  switch (e->kind) {
    case ExprKind::Number: return !isWholeNumber(e->value);
    case ExprKind::String: return false;
    case ExprKind::Variable: return isPlainNumericVariable(*e) && isFractional(e->varIndex);
    case ExprKind::Unary: return !e->wordOperator && mayHoldFraction(e->left.get());
    case ExprKind::Binary:
      if (e->wordOperator || !e->left || !e->right) return false;
      if (e->symbol == TokenSymbol::Slash || e->symbol == TokenSymbol::Caret) return true;
      if (e->symbol == TokenSymbol::Plus || e->symbol == TokenSymbol::Minus ||
          e->symbol == TokenSymbol::Star)
        return mayHoldFraction(e->left.get()) || mayHoldFraction(e->right.get());
      return false;
    case ExprKind::Function: return isFractionalFunction(e->keyword);
  }
  return false;
}

std::optional<WholeDivision> WholeNumberFacts::matchWholeDivision(const Expr& e) const {
  if (!divisionsAnswered_ || e.isString || !mayAskDivisionQuestion(e)) return std::nullopt;
  const DivisionForms forms(*this);
  std::optional<DivisionQuestion> found = forms.quotientQuestion(e);
  if (!found) found = forms.remainderQuestion(e);
  if (!found) found = forms.divisibilityQuestion(e);
  if (!found) return std::nullopt;
  const Quotient& q = found->quotient;
  // A division by 256 keeps its floating-point code (a product with the
  // reciprocal) unless the program asks another division question.
  if (q.divisorVariable < 0 && q.divisorConstant == kByteDivisor && !divisionQuestionsPresent_)
    return std::nullopt;
  return WholeDivision{q.dividend, q.divisorVariable, q.divisorConstant, found->question};
}

}  // namespace kvl
