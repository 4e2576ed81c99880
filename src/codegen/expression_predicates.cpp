// Questions about expressions that need no generator state.

#include "codegen/expression_predicates.h"

#include "basic/atari_float.h"

namespace kvl {

namespace {

// Classifies expressions by looking at their nodes alone, changing nothing. The small tests for
// constants, plain variables and comparisons are the pieces from which the test for a simple
// condition is built, while the last two functions search a whole tree for a variable or for
// string work.
bool isSimpleOperand(const Expr* e) {
  return e && (isNumberConstant(*e) || isPlainNumericVariable(*e));
}

}  // namespace

bool isConstantZero(const Expr& e) { return isNumberConstant(e) && e.value[0] == 0; }

bool isConstantTwo(const Expr& e) {
  // Atari floating point: exponent byte 0x40 for a power of zero, then the decimal digit pair 02.
  static const AtariFloat two{{0x40, 0x02, 0, 0, 0, 0}};
  return isNumberConstant(e) && e.value == two;
}

bool isPlainNumericVariable(const Expr& e) {
  return e.kind == ExprKind::Variable && !e.isString && e.varKind == VariableKind::Number &&
         e.args.empty() && e.varIndex >= 0;
}

bool isComparison(const Expr& e) {
  if (e.kind != ExprKind::Binary || e.wordOperator) return false;
  // Relies on TokenSymbol listing the comparison symbols in one run from Equal to GreaterEqual.
  const auto s = static_cast<int>(e.symbol);
  return s >= static_cast<int>(TokenSymbol::Equal) &&
         s <= static_cast<int>(TokenSymbol::GreaterEqual);
}

bool isSimpleCondition(const Expr& e) {
  if (e.kind != ExprKind::Binary || !e.left || !e.right) return false;
  // A=1 AND B<2 passes, A+1=2 does not, since a sum is no simple operand.
  if (e.wordOperator)
    return (e.keyword == KeywordCode::And || e.keyword == KeywordCode::Or) &&
           isSimpleCondition(*e.left) && isSimpleCondition(*e.right);
  return isComparison(e) && !e.left->isString && !e.right->isString &&
         isSimpleOperand(e.left.get()) && isSimpleOperand(e.right.get());
}

bool mentionsVariable(const Expr* e) {
  if (!e) return false;
  switch (e->kind) {
    case ExprKind::Variable: return true;
    case ExprKind::Unary: return mentionsVariable(e->left.get());
    case ExprKind::Binary: return mentionsVariable(e->left.get()) || mentionsVariable(e->right.get());
    // Function calls end here without a look at their arguments, so SIN(A) gives false.
    default: return false;
  }
}

bool makesStringsWait(const Expr* e) {
  if (!e) return false;
  if (e->kind == ExprKind::Binary && e->left && e->right &&
      (e->left->isString || e->right->isString))
    return true;
  if (isFunction(*e, KeywordCode::Instr) || isFunction(*e, KeywordCode::Uinstr)) return true;
  if (makesStringsWait(e->left.get()) || makesStringsWait(e->right.get())) return true;
  for (const auto& arg : e->args)
    if (makesStringsWait(arg.get())) return true;
  return false;
}

}  // namespace kvl
