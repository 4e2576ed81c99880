// Numeric expressions: the operations that leave a value in FR0, one
// runtime operation per operator and function, the fused forms of the
// commonest pairs (a variable and its right operand, a comparison and the
// jump of an IF, a division by a constant as a product with its exact
// reciprocal, a product by two as a doubling), and the conditions of IF.

#include <string>

#include "codegen/code_generator.h"
#include "codegen/expression_predicates.h"
#include "codegen/int_support.h"

namespace kvl {

using enum RuntimeEntry;

namespace {

// The routine of a binary operator, or none.
std::optional<RuntimeEntry> operatorRoutine(const Expr& e) {
  // A word operator is told apart by its keyword and a sign by its symbol, so wordOperator has to
  // be tested before either field is read.
  if (e.wordOperator) {
    switch (e.keyword) {
      case KeywordCode::And: return rt_and;
      case KeywordCode::Or: return rt_or;
      case KeywordCode::Div: return rt_div;
      case KeywordCode::Mod: return rt_mod;
      case KeywordCode::Exor: return rt_bit_eor;
      default: return std::nullopt;
    }
  }
  switch (e.symbol) {
    case TokenSymbol::Plus: return rt_fadd;
    case TokenSymbol::Minus: return rt_fsub;
    case TokenSymbol::Star: return rt_fmul;
    case TokenSymbol::Slash: return rt_fdiv;
    case TokenSymbol::Caret: return rt_power;
    case TokenSymbol::Equal: return rt_eq;
    case TokenSymbol::NotEqual: return rt_ne;
    case TokenSymbol::Less: return rt_lt;
    case TokenSymbol::Greater: return rt_gt;
    case TokenSymbol::LessEqual: return rt_le;
    case TokenSymbol::GreaterEqual: return rt_ge;
    case TokenSymbol::Ampersand: return rt_bit_and;
    case TokenSymbol::Exclamation: return rt_bit_or;
    default: return std::nullopt;
  }
}

}  // namespace

void CodeGenerator::loadConstant(const AtariFloat& value, const SourcePos& pos) {
  emitLoadFr0(symbols.constantSymbol(value), pos);
}

// Gives a label only for an operand that needs no code of its own, so generateBinary can bring it
// straight into FR1 and leave the stack alone. With --int a variable gets none and goes through
// generateNumericExpr, where the whole-number handling is decided.
std::optional<int32_t> CodeGenerator::operandSymbol(const Expr& e) {
  if (isNumberConstant(e)) return symbols.constantSymbol(e.value);
  if (isPlainNumericVariable(e) && !options.intMode) return symbols.variableSymbol(e.varIndex);
  return std::nullopt;
}

// Gives the reciprocal's label only when the divisor equals an entry of the table. With no match
// generateBinary keeps rt_fdiv and loads the divisor itself, so the result does not depend on a
// rounded reciprocal.
std::optional<int32_t> CodeGenerator::divideByConstant(const Expr& e) {
  if (e.kind != ExprKind::Binary || e.wordOperator || e.symbol != TokenSymbol::Slash ||
      !e.right || !isNumberConstant(*e.right))
    return std::nullopt;
  for (const ReciprocalPair& pair : reciprocalTable())
    if (pair.divisor == e.right->value) return symbols.constantSymbol(pair.reciprocal);
  return std::nullopt;
}

// The mask adds 1 for less, 2 for equal and 4 for greater, and the jump is due when the outcome is
// not in it. For <= it is 1 + 2 = 3, so a jump on falsehood happens on greater. With onTruth the
// complement is sent, 7 - 3 = 4, and the jump happens on less or equal.
uint8_t CodeGenerator::conditionCode(const Expr& e) const {
  uint8_t mask = 0;
  switch (e.symbol) {
    case TokenSymbol::Equal: mask = 2; break;
    case TokenSymbol::NotEqual: mask = 5; break;
    case TokenSymbol::Less: mask = 1; break;
    case TokenSymbol::Greater: mask = 4; break;
    case TokenSymbol::LessEqual: mask = 3; break;
    case TokenSymbol::GreaterEqual: mask = 6; break;
    default: break;
  }
  return pendingCondition.onTruth ? static_cast<uint8_t>(7 - mask) : mask;
}

void CodeGenerator::generateNumericExpr(const Expr& e) {
  // --int: whole numbers, converted to floating point here; inside a
  // floating-point part only its literals and floating parts stay here.
  if (options.intMode && !(ints.insideFloat() && ((e.kind == ExprKind::Number && !e.isString) ||
                                                  e.isString || ints.isFloatExpr(e)))) {
    ints.generateExpr(e);
    emitOperation(rt_i_tofp, e.pos);
    return;
  }
  // Tested ahead of the switch, because generateBinary knows nothing of whole divisions.
  // branchUnless makes the same test before it calls generateBinary directly.
  if (std::optional<WholeDivision> division = wholeDivisionToEmit(e)) {
    emitWholeDivision(e, *division);
    return;
  }
  switch (e.kind) {
    case ExprKind::Number: loadConstant(e.value, e.pos); return;
    case ExprKind::String:
      diagnostics.unrelatedError(42, e.pos, "a string is not a number");
      return;
    case ExprKind::Variable:
      if (e.varIndex < 0) return;
      if (e.varKind == VariableKind::Array) {
        emitElementAddress(e);
        emitOperation(rt_op_ld0_ptr, e.pos);
        emitPlace(rt_src, e.pos);
      } else if (e.isString || e.varKind == VariableKind::String) {
        diagnostics.notCompiled(99, e.pos, "this use of a string is not implemented yet");
      } else {
        emitLoadFr0(symbols.variableSymbol(e.varIndex), e.pos);
      }
      return;
    case ExprKind::Unary:
      // The operand is left in FR0 first and the operation then works on it there. A sign other
      // than minus adds no operation, so the operand's value stands as it is.
      if (e.left) generateNumericExpr(*e.left);
      if (e.wordOperator) {
        if (e.keyword == KeywordCode::Not)
          emitOperation(rt_not, e.pos);
        else
          diagnostics.notCompiled(99, e.pos, keywordName(e.keyword) + " is not implemented yet");
      } else if (e.symbol == TokenSymbol::Minus) {
        emitOperation(rt_negate, e.pos);
      }
      return;
    case ExprKind::Binary: generateBinary(e); return;
    case ExprKind::Function: generateFunction(e); return;
  }
}

// The pending condition is matched by the node's address, so a comparison inside an operand still
// yields a value. In IF (A=B)=C the inner = becomes rt_eq and only the outer one becomes the
// branch.
void CodeGenerator::emitOperator(RuntimeEntry routine, const Expr& e) {
  if (pendingCondition.node == &e) {
    emitOperation(rt_op_ifcmp, e.pos);
    emitByte(conditionCode(e), e.pos);
    emitWord(AsmExpr::of(pendingCondition.label), e.pos);
    // Cleared only after the code and the label have been read from it. The empty node also tells
    // branchUnless that the jump has been made.
    pendingCondition = PendingCondition{};
    return;
  }
  emitOperation(routine, e.pos);
}

void CodeGenerator::generateBinary(const Expr& e) {
  const SourcePos& pos = e.pos;
  // 1. Two strings: a comparison.
  if (e.left && e.right && e.left->isString && e.right->isString) {
    const std::optional<RuntimeEntry> routine =
        e.wordOperator ? std::nullopt : intgen::stringComparisonRoutine(e.symbol);
    if (!routine) {
      diagnostics.unrelatedError(42, pos, "strings can only be compared, not calculated with");
      return;
    }
    generateStringExpr(*e.left);
    // The wait begins between the two strings, since making the right one may need the place where
    // the left one lies. The result must go to endStringWait, which gives the string stack's entry
    // back if one was taken.
    const std::optional<int> waiting = beginStringWait(*e.right, pos);
    generateStringExpr(*e.right);
    endStringWait(waiting, pos);
    emitOperation(rt_str_swap, pos);
    emitOperation(*routine, pos);
    return;
  }
  // 2. The operation.
  std::optional<RuntimeEntry> routine = operatorRoutine(e);
  // Checked before either operand is generated, so an operator without a routine leaves no
  // half-made code behind.
  if (!routine) {
    if (e.wordOperator) {
      const std::string name = keywordName(e.keyword);
      diagnostics.notCompiled(99, pos,
                              name.empty() ? std::string("this operator is not implemented yet")
                                           : name + " is not implemented yet");
    } else {
      diagnostics.notCompiled(99, pos, "this operator is not implemented yet");
    }
    return;
  }
  if (!e.left || !e.right) return;
  // 3. A product by two: a doubling.
  if (!e.wordOperator && e.symbol == TokenSymbol::Star) {
    const Expr* other = isConstantTwo(*e.right)  ? e.left.get()
                        : isConstantTwo(*e.left) ? e.right.get()
                                                 : nullptr;
    // A*2 and 2*A both become the code of A and one doubling. A string operand falls through to
    // the general path.
    if (other && !other->isString) {
      generateNumericExpr(*other);
      emitOperation(rt_fdouble, pos);
      return;
    }
  }
  // 4. The right operand's symbol.
  std::optional<int32_t> right;
  if (!e.wordOperator && e.symbol == TokenSymbol::Slash && isNumberConstant(*e.right)) {
    right = divideByConstant(e);
    // The routine changes only together with the operand: a reciprocal goes with rt_fmulk, a plain
    // divisor with rt_fdiv.
    if (right) routine = rt_fmulk;
  }
  if (!right && !e.right->isString) right = operandSymbol(*e.right);
  // 5. With a right symbol: the left operand and the symbol into FR1.
  if (right) {
    const std::optional<int> rightVar = symbols.variableSlot(*right);
    const std::optional<int> rightConst = symbols.constantNumber(*right);
    // A slot or a constant's number fits one byte, which the fused operations require. A constant
    // without a number takes the path below, where emitLoadFr1 can give its address.
    if (isPlainNumericVariable(*e.left) && !options.intMode && (rightVar || rightConst)) {
      const int left = symbols.slotOf(e.left->varIndex);
      // The whole comparison becomes one operation of six bytes: the operation, two operands, the
      // code and a two-byte label. The load and rt_op_ifcmp apart would take 3 + 4 = 7 bytes and
      // two operations.
      if (pendingCondition.node == &e) {
        emitOperation(rightVar ? rt_op_vv_if : rt_op_vc_if, pos);
        emitByte(left, pos);
        emitByte(rightVar ? *rightVar : *rightConst, pos);
        emitByte(conditionCode(e), pos);
        emitWord(AsmExpr::of(pendingCondition.label), pos);
        pendingCondition = PendingCondition{};
        return;
      }
      emitOperation(rightVar ? rt_op_var_var1 : rt_op_var_cst1, pos);
      emitByte(left, pos);
      emitByte(rightVar ? *rightVar : *rightConst, pos);
    } else {
      // FR1 is loaded last, because the code of the left operand may use FR1 itself, as in
      // (A+B)*C.
      generateNumericExpr(*e.left);
      emitLoadFr1(*right, pos);
    }
  } else {
    // 6. Without one: the left operand waits on the stack.
    generateNumericExpr(*e.left);
    // The left value stays on the stack while the right side is worked out, so nesting on the
    // right adds up. In A-(B-(C-D)) with plain variables A and B wait together, while C-D needs no
    // push. countWaitingValues refuses more than 16.
    emitOperation(rt_push, pos);
    generateNumericExpr(*e.right);
    emitOperation(rt_binop, pos);
  }
  // 7. The operator, or the compare-and-branch of a pending condition.
  emitOperator(*routine, e);
}

// Control falls through when the condition holds and goes to the label when it does not. The
// special forms are tried first; what none of them takes is worked out as a number and tested by
// rt_op_if.
void CodeGenerator::branchUnless(const Expr& condition, int32_t label, const SourcePos& pos) {
  if (options.intMode) {
    ints.generateIf(condition, label, pos);
    return;
  }
  // An AND/OR tree of simple comparisons: short-circuit branches.
  if (isSimpleCondition(condition) && !isComparison(condition)) {
    branchOnTree(condition, label, false);
    return;
  }
  // A string compared with a text written in the program.
  if (condition.kind == ExprKind::Binary && !condition.wordOperator && condition.left &&
      condition.right && condition.left->isString &&
      (condition.symbol == TokenSymbol::Equal || condition.symbol == TokenSymbol::NotEqual) &&
      condition.right->kind == ExprKind::String && condition.right->text.size() < 256 &&
      !texts.isFetched(condition.right->text)) {
    const SourcePos& at = condition.pos;
    generateStringExpr(*condition.left);
    emitOperation(rt_op_seq_if, at);
    emitWord(AsmExpr::of(symbols.textSymbol(condition.right->text)), at);
    // The length travels in one byte, which is why the test above admits only texts shorter than
    // 256.
    emitByte(static_cast<int>(condition.right->text.size()), at);
    emitByte(condition.symbol == TokenSymbol::Equal ? 1 : 0, at);
    emitWord(AsmExpr::of(label), at);
    return;
  }
  // A comparison of two numbers: a compare-and-branch when it can be one.
  if (isComparison(condition) && condition.left && condition.right &&
      !condition.left->isString && !condition.right->isString &&
      !wholeDivisionToEmit(condition)) {
    // generateBinary is offered the jump through pendingCondition. If it returns with the node
    // still set, no branch was made, and rt_op_if below must test the value.
    pendingCondition = {&condition, label, false};
    generateBinary(condition);
    if (pendingCondition.node == nullptr) return;
    pendingCondition = PendingCondition{};
  } else {
    generateNumericExpr(condition);
  }
  emitOperation(rt_op_if, condition.pos);
  emitWord(AsmExpr::of(label), condition.pos);
}

// Jumps to the label when the node's truth equals onTruth and falls through otherwise. The tree
// must hold only AND and OR above its comparisons, since a node that is neither a comparison nor
// AND is taken as OR. Left sides recurse, right sides continue the loop.
void CodeGenerator::branchOnTree(const Expr& node, int32_t label, bool onTruth) {
  const Expr* current = &node;
  while (!isComparison(*current)) {
    const bool isAnd = current->keyword == KeywordCode::And;
    if ((onTruth && isAnd) || (!onTruth && !isAnd)) {
      // AND on truth, OR on falsehood: the left side skips over the right.
      const int32_t skip = assembler.newLabel("");
      // For IF A=1 OR B=2, jumping on falsehood, A=1 jumps to skip when true, and B=2 jumps to the
      // label when false. Skip lies right behind both, so a true left side never evaluates the
      // right.
      branchOnTree(*current->left, skip, !onTruth);
      branchOnTree(*current->right, label, onTruth);
      assembler.defineLabel(skip, current->pos);
      return;
    }
    // Here either side alone decides the jump: in A=1 AND B=2 on falsehood, each comparison goes
    // to the same label when it is false.
    branchOnTree(*current->left, label, onTruth);
    current = current->right.get();
  }
  pendingCondition = {current, label, onTruth};
  generateBinary(*current);
  // Cleared whether or not it was used, so that no later node can match a stale address.
  pendingCondition = PendingCondition{};
}

}  // namespace kvl
