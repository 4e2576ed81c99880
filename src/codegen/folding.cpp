// Folding whole-number constant expressions.

#include "codegen/folding.h"

#include <limits>
#include <string>

namespace kvl {

namespace {

// Works out constant expressions in 64-bit integers, from the leaves up. A number comes from its
// written digits or else from its floating-point bytes, and operators combine what their operands
// gave. One operand without a value leaves the whole expression without one. This limit bounds
// every value passed upwards: twelve digits stay below 2^40, and results of + - * are checked
// against it.
constexpr int64_t kFoldLimit = int64_t{1} << 40;

std::optional<int64_t> numberValue(const Expr& expr) {
  // The digits as written, when they are plain digits.
  std::string text = expr.numberText;
  bool negative = false;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    text.erase(0, 1);
  }
  if (!text.empty() && text.size() <= 12) {
    int64_t value = 0;
    bool digits = true;
    for (char c : text) {
      if (c < '0' || c > '9') {
        digits = false;
        break;
      }
      value = value * 10 + (c - '0');
    }
    if (digits) return negative ? -value : value;
  }
  // Otherwise from the floating-point value: whole numbers of up to five
  // digit pairs before the point.
  const AtariFloat& f = expr.value;
  // A zero first byte marks the value 0, whose exponent must not be worked out.
  if (f[0] == 0) return 0;
  const int exponent = (f[0] & 0x7F) - 64;
  if (exponent < 0 || exponent > 4) return std::nullopt;
  int64_t value = 0;
  // The bytes 41 12 34 00 00 00 have exponent 1, so two pairs count and give 12 * 100 + 34 = 1234;
  // 40 12 50 00 00 00 is 12.5, and its pair 50 behind the point means no whole number.
  for (int i = 1; i <= 5; ++i) {
    const int pair = (f[static_cast<size_t>(i)] >> 4) * 10 + (f[static_cast<size_t>(i)] & 0x0F);
    if (i <= exponent + 1)
      value = value * 100 + pair;
    else if (pair != 0)
      return std::nullopt;
  }
  return (f[0] & 0x80) ? -value : value;
}

bool within(int64_t value) { return value >= -kFoldLimit && value <= kFoldLimit; }

}  // namespace

std::optional<int64_t> foldWholeConstant(const Expr& expr) {
  switch (expr.kind) {
    case ExprKind::Number: return numberValue(expr);
    case ExprKind::Unary: {
      if (expr.wordOperator || !expr.left) return std::nullopt;
      if (expr.symbol != TokenSymbol::Plus && expr.symbol != TokenSymbol::Minus)
        return std::nullopt;
      const std::optional<int64_t> v = foldWholeConstant(*expr.left);
      if (!v) return std::nullopt;
      return expr.symbol == TokenSymbol::Minus ? -*v : *v;
    }
    case ExprKind::Binary: {
      if (expr.wordOperator || !expr.left || !expr.right) return std::nullopt;
      if (expr.left->isString || expr.right->isString) return std::nullopt;
      const std::optional<int64_t> a = foldWholeConstant(*expr.left);
      const std::optional<int64_t> b = foldWholeConstant(*expr.right);
      if (!a || !b) return std::nullopt;
      int64_t result = 0;
      switch (expr.symbol) {
        case TokenSymbol::Plus: result = *a + *b; break;
        case TokenSymbol::Minus: result = *a - *b; break;
        case TokenSymbol::Star:
          // Two operands of up to 2^40 can multiply to 2^80, past 64 bits, so the overflow is
          // caught before the range check; sums and differences reach 2^41 at most.
          if (__builtin_mul_overflow(*a, *b, &result)) return std::nullopt;
          break;
        case TokenSymbol::Slash:
          if (*b == 0) return std::nullopt;
          return *a / *b;
        default: return std::nullopt;
      }
      if (!within(result)) return std::nullopt;
      return result;
    }
    default: return std::nullopt;
  }
}

}  // namespace kvl
