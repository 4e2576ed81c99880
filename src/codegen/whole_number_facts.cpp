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
      if (variablesRanged_ && isPlainNumericVariable(e) && !isFractional(e.varIndex))
        return WholeRange{-65535, 65535};
      return std::nullopt;
    case ExprKind::Unary: {
      if (e.wordOperator || !e.left) return std::nullopt;
      const std::optional<WholeRange> r = integerRange(*e.left);
      if (!r) return std::nullopt;
      if (e.symbol == TokenSymbol::Plus) return r;
      const WholeRange negated{-r->high, -r->low};
      if (!fits24(negated)) return std::nullopt;
      return negated;
    }
    case ExprKind::Binary: {
      if (e.wordOperator || !e.left || !e.right) return std::nullopt;
      if (e.symbol != TokenSymbol::Plus && e.symbol != TokenSymbol::Minus &&
          e.symbol != TokenSymbol::Star)
        return std::nullopt;
      const std::optional<WholeRange> a = integerRange(*e.left);
      const std::optional<WholeRange> b = integerRange(*e.right);
      if (!a || !b) return std::nullopt;
      WholeRange r;
      if (e.symbol == TokenSymbol::Plus) {
        r = {a->low + b->low, a->high + b->high};
      } else if (e.symbol == TokenSymbol::Minus) {
        r = {a->low - b->high, a->high - b->low};
      } else {
        const int64_t p[] = {a->low * b->low, a->low * b->high, a->high * b->low,
                             a->high * b->high};
        r = {*std::min_element(p, p + 4), *std::max_element(p, p + 4)};
      }
      if (!fits24(r)) return std::nullopt;
      return r;
    }
    case ExprKind::Function: {
      const Expr* arg = onlyArgument(e);
      if (!arg) return std::nullopt;
      if (e.keyword == KeywordCode::Asc && arg->isString) return WholeRange{0, 255};
      if (e.keyword == KeywordCode::Len && arg->isString) return WholeRange{0, 32767};
      if (e.keyword == KeywordCode::Peek && !arg->isString) return WholeRange{0, 255};
      if (e.keyword == KeywordCode::Dpeek && !arg->isString) return WholeRange{0, 65535};
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

bool WholeNumberFacts::mayHoldFraction(const Expr* e) const {
  if (!e || e->isString) return false;
  switch (e->kind) {
    case ExprKind::Number: return !isWholeNumber(e->value);
    case ExprKind::String: return false;
    case ExprKind::Variable:
      return isPlainNumericVariable(*e) && isFractional(e->varIndex);
    case ExprKind::Unary: return !e->wordOperator && mayHoldFraction(e->left.get());
    case ExprKind::Binary:
      if (e->wordOperator || !e->left || !e->right) return false;
      if (e->symbol == TokenSymbol::Slash || e->symbol == TokenSymbol::Caret) return true;
      if (e->symbol == TokenSymbol::Plus || e->symbol == TokenSymbol::Minus ||
          e->symbol == TokenSymbol::Star)
        return mayHoldFraction(e->left.get()) || mayHoldFraction(e->right.get());
      return false;
    case ExprKind::Function:
      switch (e->keyword) {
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
  return false;
}

namespace {

struct Quotient {
  int dividend = -1;
  int divisorVariable = -1;
  uint16_t divisorConstant = 0;
};

}  // namespace

std::optional<WholeDivision> WholeNumberFacts::matchWholeDivision(const Expr& e) const {
  if (!divisionsAnswered_ || e.isString) return std::nullopt;

  auto wholeVariable = [&](const Expr* x) { return isWholeVariable(x); };
  auto divisor = [&](const Expr* y, Quotient& q) {
    if (!y) return false;
    if (wholeVariable(y)) {
      q.divisorVariable = y->varIndex;
      return true;
    }
    if (isNumberConstant(*y)) {
      const std::optional<uint16_t> v = atariFloatToWord(y->value);
      if (v && *v >= 1) {
        q.divisorVariable = -1;
        q.divisorConstant = *v;
        return true;
      }
    }
    return false;
  };
  // X / Y with a dividend and a divisor.
  auto division = [&](const Expr* d, Quotient& q) {
    if (!d || !isBinarySymbol(*d, TokenSymbol::Slash) || !wholeVariable(d->left.get()))
      return false;
    q.dividend = d->left->varIndex;
    return divisor(d->right.get(), q);
  };
  // INT(X/Y) or X DIV Y.
  auto quotientForm = [&](const Expr* x, Quotient& q) {
    if (!x) return false;
    if (isFunction(*x, KeywordCode::Int)) return division(onlyArgument(*x), q);
    if (x->kind == ExprKind::Binary && x->wordOperator && x->keyword == KeywordCode::Div &&
        wholeVariable(x->left.get())) {
      q.dividend = x->left->varIndex;
      return divisor(x->right.get(), q);
    }
    return false;
  };
  auto sameDivisor = [&](const Expr* y, const Quotient& q) {
    if (!y) return false;
    if (q.divisorVariable >= 0) return wholeVariable(y) && y->varIndex == q.divisorVariable;
    if (!isNumberConstant(*y)) return false;
    const std::optional<uint16_t> v = atariFloatToWord(y->value);
    return v && *v == q.divisorConstant;
  };
  // q*Y or Y*q, with q a quotient form; the quotient in `q`.
  auto product = [&](const Expr* p, Quotient& q) {
    if (!p || !isBinarySymbol(*p, TokenSymbol::Star)) return false;
    if (quotientForm(p->left.get(), q) && sameDivisor(p->right.get(), q)) return true;
    q = Quotient{};
    return quotientForm(p->right.get(), q) && sameDivisor(p->left.get(), q);
  };
  auto byteDivisorBlocked = [&](const Quotient& q) {
    return q.divisorVariable < 0 && q.divisorConstant == kByteDivisor &&
           !divisionQuestionsPresent_;
  };
  auto result = [&](const Quotient& q, uint8_t question) {
    return WholeDivision{q.dividend, q.divisorVariable, q.divisorConstant, question};
  };

  Quotient q;
  if (quotientForm(&e, q)) {
    if (byteDivisorBlocked(q)) return std::nullopt;
    return result(q, 3);
  }
  q = Quotient{};
  if (e.kind == ExprKind::Binary && e.wordOperator && e.keyword == KeywordCode::Mod &&
      wholeVariable(e.left.get()) && divisor(e.right.get(), q)) {
    q.dividend = e.left->varIndex;
    if (byteDivisorBlocked(q)) return std::nullopt;
    return result(q, 2);
  }
  q = Quotient{};
  if (isBinarySymbol(e, TokenSymbol::Minus) && wholeVariable(e.left.get()) &&
      product(e.right.get(), q) && q.dividend == e.left->varIndex) {
    if (byteDivisorBlocked(q)) return std::nullopt;
    return result(q, 2);
  }
  if (e.kind == ExprKind::Binary && !e.wordOperator && e.left && e.right &&
      (e.symbol == TokenSymbol::Equal || e.symbol == TokenSymbol::NotEqual)) {
    const uint8_t question = e.symbol == TokenSymbol::Equal ? 0 : 1;
    for (int side = 0; side < 2; ++side) {
      const Expr* holder = side == 0 ? e.left.get() : e.right.get();
      const Expr* other = side == 0 ? e.right.get() : e.left.get();
      // X/Y = q
      Quotient d;
      Quotient quotient;
      if (division(holder, d) && quotientForm(other, quotient) && quotient.dividend == d.dividend &&
          quotient.divisorVariable == d.divisorVariable &&
          quotient.divisorConstant == d.divisorConstant) {
        if (byteDivisorBlocked(d)) return std::nullopt;
        return result(d, question);
      }
      // X = q*Y
      Quotient p;
      if (product(holder, p) && wholeVariable(other) && other->varIndex == p.dividend) {
        if (byteDivisorBlocked(p)) return std::nullopt;
        return result(p, question);
      }
    }
  }
  return std::nullopt;
}

}  // namespace kvl
