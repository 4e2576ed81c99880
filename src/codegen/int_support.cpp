// --int: questions about expressions and the folding of whole constants.

#include "codegen/int_support.h"

#include <cctype>
#include <cstdlib>

#include "basic/keywords.h"
#include "codegen/expression_predicates.h"

namespace kvl::intgen {

namespace {

// The bound lies well above 32 bits so that steps in between may leave the range: 2147483647+1-1
// still folds. It is also small enough that adding two such numbers cannot overflow 64 bits.
constexpr int64_t kFoldLimit = int64_t{1} << 40;

// Once this holds, both operands are present, so callers may follow left and right without a test.
bool isWord(const Expr& e, TokenSymbol symbol) {
  return e.kind == ExprKind::Binary && !e.wordOperator && e.symbol == symbol && e.left &&
         e.right;
}

// INT(X/N): the division inside, else none.
const Expr* intOfDivision(const Expr& e) {
  if (e.kind != ExprKind::Function || e.keyword != KeywordCode::Int || e.args.size() != 1 ||
      !e.args[0] || !isDivision(*e.args[0]))
    return nullptr;
  return e.args[0].get();
}

// X/N or INT(X/N): the division, else none.
const Expr* quotientOf(const Expr& e) {
  if (isDivision(e)) return &e;
  return intOfDivision(e);
}

// X compared with N*Q or Q*N, Q a quotient X/N or INT(X/N).
std::optional<DivisibilityForm> productForm(const Expr& x, const Expr& product) {
  if (!isWord(product, TokenSymbol::Star)) return std::nullopt;
  // Both orders are tried. For X and N*INT(X/N), the second factor yields the division X/N, whose
  // left side is X and whose right side is the other factor N.
  const Expr* factors[2] = {product.left.get(), product.right.get()};
  for (int i = 0; i < 2; ++i) {
    const Expr* q = quotientOf(*factors[i]);
    if (q && sameExpr(*q->left, x) && sameExpr(*q->right, *factors[1 - i]))
      return DivisibilityForm{q->left.get(), q->right.get()};
  }
  return std::nullopt;
}

}  // namespace

bool fits32(int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

bool hasFloatText(const Expr& e) {
  const std::string& t = e.numberText;
  // A hexadecimal number such as $E0 may contain the letter E without having an exponent, so $ and
  // % numbers are ruled out before the search.
  if (t.empty() || t[0] == '$' || t[0] == '%') return false;
  return t.find_first_of(".Ee") != std::string::npos;
}

// Reads the five bytes of decimal digit pairs. 1234 is stored as 41 12 34 00 00 00: exponent 1
// makes the first two pairs whole, 12*100+34, and the rest are zero. 12.5 is 40 12 50 and so on,
// where the pair 50 lies behind the point, so there is no whole value.
std::optional<int64_t> wholeOfFloat(const AtariFloat& v) {
  if (v[1] == 0) return 0;
  const int exponent = (v[0] & 0x7F) - 64;
  // Below 0 the number is a fraction under 1; above 4 it needs more digit pairs than the five
  // stored.
  if (exponent < 0 || exponent > 4) return std::nullopt;
  int64_t value = 0;
  for (int pair = 0; pair < 5; ++pair) {
    const int digits = (v[1 + pair] >> 4) * 10 + (v[1 + pair] & 0x0F);
    if (pair <= exponent)
      value = value * 100 + digits;
    else if (digits != 0)
      return std::nullopt;
  }
  return (v[0] & 0x80) ? -value : value;
}

// The text comes first because the floating-point value keeps at most ten digits: 12345678901 is
// exact only in its text. Texts such as 1E3 or $FF are not all digits and take the value instead,
// which for 1E3 gives 1000.
std::optional<int64_t> foldNumber(const Expr& e) {
  std::string digits = e.numberText;
  const bool minus = !digits.empty() && digits[0] == '-';
  if (minus) digits.erase(0, 1);
  // Twelve digits always fit in 64 bits, so std::stoll cannot throw for being out of range.
  bool allDigits = !digits.empty() && digits.size() <= 12;
  for (char c : digits)
    if (!std::isdigit(static_cast<unsigned char>(c))) allDigits = false;
  if (allDigits) {
    const int64_t value = std::stoll(digits);
    return minus ? -value : value;
  }
  return wholeOfFloat(e.value);
}

std::optional<int64_t> foldArithmetic(TokenSymbol op, int64_t a, int64_t b) {
  int64_t result = 0;
  switch (op) {
    case TokenSymbol::Plus: result = a + b; break;
    case TokenSymbol::Minus: result = a - b; break;
    case TokenSymbol::Star:
      // Both operands lie within 2^40, so their magnitudes are safe to take.
      if (a != 0 && std::llabs(b) > INT64_MAX / std::llabs(a)) return std::nullopt;
      result = a * b;
      break;
    case TokenSymbol::Slash:
      if (b == 0) return std::nullopt;
      // C++ drops the fraction toward zero, so -7/2 folds to -3. The quotient is never larger in
      // size than a, so it needs no check against the limit.
      return a / b;
    default: return std::nullopt;
  }
  // A result that passes is again a valid operand, so folds can be chained without breaking the
  // bound that the multiplication relies on.
  if (result < -kFoldLimit || result > kFoldLimit) return std::nullopt;
  return result;
}

// Looks through operands and arguments at every depth. sameExpr cannot answer this, since it takes
// RND(0) and RND(0) for the same although each call yields a new number.
bool holdsRnd(const Expr& e) {
  if (e.kind == ExprKind::Function && e.keyword == KeywordCode::Rnd) return true;
  if (e.left && holdsRnd(*e.left)) return true;
  if (e.right && holdsRnd(*e.right)) return true;
  for (const auto& a : e.args)
    if (a && holdsRnd(*a)) return true;
  return false;
}

std::string keywordText(KeywordCode code) {
  const Keyword* keyword = keywordByCode(static_cast<unsigned>(code));
  return keyword ? std::string(keyword->name) : std::string("this operator");
}

bool isPlainStringVariable(const Expr& e) {
  return e.kind == ExprKind::Variable && e.varKind == VariableKind::String && e.args.empty() &&
         e.varIndex >= 0;
}

// A true answer also guarantees that text[0] exists, which generateStringLet relies on.
bool isOneCharacter(const Expr& e) { return e.kind == ExprKind::String && e.text.size() == 1; }

// The subscript must be simple as well as equal, because it will be worked out once instead of
// twice. A$(I+1,I+1) qualifies; subscripts that call a function do not.
bool isSameCharacter(const Expr& e) {
  return e.kind == ExprKind::Variable && e.varKind == VariableKind::String && e.varIndex >= 0 &&
         e.args.size() == 2 && e.args[0] && e.args[1] && !e.args[0]->isString &&
         isSimpleExpr(*e.args[0]) && sameExpr(*e.args[0], *e.args[1]);
}

std::optional<RuntimeEntry> stringComparisonRoutine(TokenSymbol symbol) {
  switch (symbol) {
    case TokenSymbol::Equal: return RuntimeEntry::rt_streq;
    case TokenSymbol::NotEqual: return RuntimeEntry::rt_strne;
    case TokenSymbol::Less: return RuntimeEntry::rt_strlt;
    case TokenSymbol::Greater: return RuntimeEntry::rt_strgt;
    case TokenSymbol::LessEqual: return RuntimeEntry::rt_strle;
    case TokenSymbol::GreaterEqual: return RuntimeEntry::rt_strge;
    default: return std::nullopt;
  }
}

// The masks are sums of the outcome bits: <= is 1+2 and <> is 1+4. The opposite comparison is 7
// less the mask, as with < (1) and >= (6). 0 marks a symbol that compares nothing.
int comparisonMask(TokenSymbol symbol) {
  switch (symbol) {
    case TokenSymbol::Equal: return 2;
    case TokenSymbol::NotEqual: return 5;
    case TokenSymbol::Less: return 1;
    case TokenSymbol::Greater: return 4;
    case TokenSymbol::LessEqual: return 3;
    case TokenSymbol::GreaterEqual: return 6;
    default: return 0;
  }
}

bool isDivision(const Expr& e) { return isWord(e, TokenSymbol::Slash); }

// Serves to find X-X/N*N: with whole division, 17/5*5 is 15, and 17-15 leaves the remainder 2.
// Unlike productForm, it does not accept INT around the division.
bool isRemainderProduct(const Expr& left, const Expr& right) {
  if (!isWord(right, TokenSymbol::Star)) return false;
  const Expr* factors[2] = {right.left.get(), right.right.get()};
  for (int i = 0; i < 2; ++i)
    if (isDivision(*factors[i]) && sameExpr(*factors[i]->left, left) &&
        sameExpr(*factors[i]->right, *factors[1 - i]))
      return true;
  return false;
}

int powerOfTwo(uint64_t value) {
  // A power of two has a single bit, which value & (value - 1) clears: 8&7 is 0, but 12&11 is 8.
  // Nought would pass that test too, so it is ruled out by name. 8 then takes three shifts and 1
  // takes none.
  if (value == 0 || (value & (value - 1)) != 0) return -1;
  int power = 0;
  while (value > 1) {
    value >>= 1;
    ++power;
  }
  return power;
}

// Compares the form of two trees, not what they amount to: A+B and B+A differ. A missing operand
// or argument makes the answer false, so true means that both trees are complete.
bool sameExpr(const Expr& a, const Expr& b) {
  if (a.kind != b.kind || a.isString != b.isString) return false;
  switch (a.kind) {
    // Compares the stored value and not numberText, so two spellings of one number are the same.
    case ExprKind::Number: return a.value == b.value;
    case ExprKind::String: return a.text == b.text;
    case ExprKind::Variable:
      if (a.varIndex != b.varIndex || a.varKind != b.varKind || a.args.size() != b.args.size())
        return false;
      for (size_t i = 0; i < a.args.size(); ++i)
        if (!a.args[i] || !b.args[i] || !sameExpr(*a.args[i], *b.args[i])) return false;
      return true;
    case ExprKind::Unary:
    case ExprKind::Binary:
      if (a.wordOperator != b.wordOperator || a.symbol != b.symbol ||
          (a.wordOperator && a.keyword != b.keyword))
        return false;
      if (!a.left || !b.left || !sameExpr(*a.left, *b.left)) return false;
      if (a.kind == ExprKind::Unary) return true;
      return a.right && b.right && sameExpr(*a.right, *b.right);
    case ExprKind::Function:
      if (a.keyword != b.keyword || a.args.size() != b.args.size()) return false;
      for (size_t i = 0; i < a.args.size(); ++i)
        if (!a.args[i] || !b.args[i] || !sameExpr(*a.args[i], *b.args[i])) return false;
      return true;
  }
  return false;
}

// Division, functions, array elements and word operators are left out, so working out a simple
// expression calls no function and reads no array.
bool isSimpleExpr(const Expr& e) {
  if (e.isString) return false;
  switch (e.kind) {
    case ExprKind::Number: return true;
    case ExprKind::Variable: return isPlainNumericVariable(e);
    case ExprKind::Unary:
      return !e.wordOperator && e.left && isSimpleExpr(*e.left);
    case ExprKind::Binary:
      return !e.wordOperator &&
             (e.symbol == TokenSymbol::Plus || e.symbol == TokenSymbol::Minus ||
              e.symbol == TokenSymbol::Star) &&
             e.left && e.right && isSimpleExpr(*e.left) && isSimpleExpr(*e.right);
    default: return false;
  }
}

// Accepts each comparison operator, not just =, so the caller must look at the symbol to learn
// which outcome is wanted. The pointers returned lead into c's own tree and are good only as long
// as it lives.
std::optional<DivisibilityForm> matchDivisibility(const Expr& c) {
  if (!isComparison(c) || !c.left || !c.right) return std::nullopt;
  const Expr& l = *c.left;
  const Expr& r = *c.right;
  if (isDivision(l) && intOfDivision(r) && sameExpr(l, *intOfDivision(r)))
    return DivisibilityForm{l.left.get(), l.right.get()};
  if (isDivision(r) && intOfDivision(l) && sameExpr(r, *intOfDivision(l)))
    return DivisibilityForm{r.left.get(), r.right.get()};
  // The product may stand on either side, so X=N*(X/N) and N*(X/N)=X are both found.
  if (auto form = productForm(l, r)) return form;
  return productForm(r, l);
}

}  // namespace kvl::intgen
