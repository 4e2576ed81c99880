// Assignment to numeric variables, with one operation for the commonest
// shapes (V=V+1, V=W, V=P+Q, V=P*2); a number stored into a variable or an
// element for the statements that read one; an expression stored as a
// whole number into a zero-page place of the runtime, which is how nearly
// every statement hands addresses, counts and coordinates over; POKE.

#include <string>

#include "codegen/code_generator.h"
#include "codegen/expression_predicates.h"

namespace kvl {

using enum RuntimeEntry;

namespace {

// The operations of V = P op Q, by the right operand: variable, constant.
RuntimeEntry oneOperation(TokenSymbol symbol, bool rightIsVariable) {
  switch (symbol) {
    case TokenSymbol::Plus: return rightIsVariable ? rt_op_vv_add_set : rt_op_vc_add_set;
    case TokenSymbol::Minus: return rightIsVariable ? rt_op_vv_sub_set : rt_op_vc_sub_set;
    case TokenSymbol::Star: return rightIsVariable ? rt_op_vv_mul_set : rt_op_vc_mul_set;
    default: return rightIsVariable ? rt_op_vv_div_set : rt_op_vc_div_set;
  }
}

}  // namespace

std::optional<CodeGenerator::FusedOperand> CodeGenerator::fusedRightOperand(const Expr& arithmetic) {
  if (arithmetic.symbol == TokenSymbol::Slash)
    if (const std::optional<int32_t> reciprocal = divideByConstant(arithmetic))
      return FusedOperand{*reciprocal, true};
  if (const std::optional<int32_t> operand = operandSymbol(*arithmetic.right))
    return FusedOperand{*operand, false};
  return std::nullopt;
}

void CodeGenerator::generateLet(const Stmt& stmt) {
  if (!stmt.target || !stmt.value || stmt.target->varIndex < 0) return;
  const Expr& target = *stmt.target;
  const Expr& value = *stmt.value;
  const SourcePos& pos = stmt.pos;
  if (target.isString || target.varKind == VariableKind::String) {
    generateStringLet(stmt);
    return;
  }
  if (target.varKind == VariableKind::Array) {
    generateElementLet(stmt);
    return;
  }
  const bool o2 = options.optimizeLevel == 2;

  // V = V + n and V = V - n with n a whole 1 to 99: in place.
  if (!options.romFp && value.kind == ExprKind::Binary && !value.wordOperator && value.left &&
      value.right && (value.symbol == TokenSymbol::Plus || value.symbol == TokenSymbol::Minus) &&
      isPlainNumericVariable(*value.left) && value.left->varIndex == target.varIndex &&
      isNumberConstant(*value.right)) {
    const std::optional<uint16_t> n = atariFloatToWord(value.right->value);
    if (n && *n >= 1 && *n <= 99) {
      emitOperation(rt_op_step, pos);
      emitByte(symbols.slotOf(target.varIndex), pos);
      emitByte(((*n / 10) << 4) | (*n % 10), pos);
      emitByte(value.symbol == TokenSymbol::Plus ? 0x00 : 0x80, pos);
      return;
    }
  }

  if (o2 && value.kind == ExprKind::Binary && !value.wordOperator && value.left && value.right &&
      value.symbol == TokenSymbol::Star) {
    // V = W * 2: a doubling.
    const Expr* other = isConstantTwo(*value.right)  ? value.left.get()
                        : isConstantTwo(*value.left) ? value.right.get()
                                                     : nullptr;
    if (other && isPlainNumericVariable(*other)) {
      emitOperation(rt_op_v_dbl_set, pos);
      emitByte(symbols.slotOf(other->varIndex), pos);
      emitByte(symbols.slotOf(target.varIndex), pos);
      return;
    }
  }

  if (o2 && isArithmetic(value) && isPlainNumericVariable(*value.left)) {
    // V = P op Q as one operation.
    if (const std::optional<FusedOperand> right = fusedRightOperand(value)) {
      const std::optional<int> rightVar = symbols.variableSlot(right->label);
      const std::optional<int> rightConst = symbols.constantNumber(right->label);
      if (rightVar || rightConst) {
        const int left = symbols.slotOf(value.left->varIndex);
        emitOperation(right->reciprocal ? rt_op_vc_rcp_set
                                        : oneOperation(value.symbol, rightVar.has_value()),
                      pos);
        emitByte(left, pos);
        emitByte(rightVar ? *rightVar : *rightConst, pos);
        emitByte(symbols.slotOf(target.varIndex), pos);
        return;
      }
    }
  }

  if (o2 && (isPlainNumericVariable(value) || isNumberConstant(value))) {
    // V = W and V = c: six bytes copied.
    const std::optional<int32_t> source = operandSymbol(value);
    const std::optional<int> sourceVar = source ? symbols.variableSlot(*source) : std::nullopt;
    const std::optional<int> sourceConst = source ? symbols.constantNumber(*source) : std::nullopt;
    if (sourceVar || sourceConst) {
      emitOperation(sourceVar ? rt_op_var_set : rt_op_cst_set, pos);
      emitByte(sourceVar ? *sourceVar : *sourceConst, pos);
      emitByte(symbols.slotOf(target.varIndex), pos);
      return;
    }
  }

  generateNumericExpr(value);
  emitStoreFr0(symbols.variableSymbol(target.varIndex), pos);
}

void CodeGenerator::storeWhole(const Expr& e, RuntimeEntry place) {
  if (options.intMode) {
    ints.emitIntoPlace(e, place);
    return;
  }
  const SourcePos& pos = e.pos;
  if (!options.romFp && !isPlainNumericVariable(e)) {
    if (const std::optional<WholeRange> range = wholeNumbers().integerRange(e)) {
      if (isNumberConstant(e)) {
        emitSetPointer(place, static_cast<int>(range->low), pos);
      } else {
        generateWholeExpr(e);
        emitOperation(mentionsVariable(&e) ? rt_iv_store : rt_ia_store, pos);
        emitPlace(place, pos);
      }
      return;
    }
  }
  if (isPlainNumericVariable(e)) {
    const int slot = symbols.slotOf(e.varIndex);
    emitOperation(isBinaryLoopVariable(e) ? rt_op_lv_toint : rt_op_var_toint, pos);
    emitByte(slot, pos);
    emitPlace(place, pos);
    return;
  }
  generateNumericExpr(e);
  emitToInt(place, pos);
}

void CodeGenerator::storeNumber(const Expr* target, const SourcePos& pos) {
  if (!target || target->varIndex < 0) return;
  if (options.intMode && !ints.isFloatVariable(target->varIndex)) {
    emitOperation(rt_i_fromfp, pos);
    ints.emitStore(target, pos);
    return;
  }
  if (target->varKind == VariableKind::Array) {
    const int32_t value = runtimeSymbol(rt_value);
    emitStoreFr0(value, pos);
    emitElementAddress(*target);
    emitLoadFr0(value, pos);
    emitOperation(rt_op_st0_ptr, pos);
    emitPlace(rt_src, pos);
    return;
  }
  emitStoreFr0(symbols.variableSymbol(target->varIndex), pos);
}

void CodeGenerator::generatePoke(const Stmt& stmt) {
  if (!stmt.address || !stmt.value) return;
  const Expr& address = *stmt.address;
  const Expr& value = *stmt.value;
  const SourcePos& pos = stmt.pos;

  // Only a constant from 0 to 255 is written as the byte itself. A negative
  // one (POKE A,-1) is not folded into a byte: it goes the long way below,
  // where rt_poke reports error 3 at run time, as the interpreter does.
  if (isNumberConstant(value)) {
    const std::optional<uint16_t> byte = atariFloatToWord(value.value);
    if (byte && *byte < 256) {
      storeWhole(address, rt_from);
      emitOperation(rt_op_poke_byte, pos);
      emitByte(*byte, pos);
      return;
    }
  }
  if (isPlainNumericVariable(value)) {
    storeWhole(address, rt_from);
    emitOperation(rt_op_var_poke, pos);
    emitByte(symbols.slotOf(value.varIndex), pos);
    return;
  }
  if (options.romFp || !wholeNumbers().integerRange(value)) {
    generatePokeOperands(stmt);
    emitOperation(rt_poke, pos);
    return;
  }
  if (isCheapWhole(value)) {
    storeWhole(address, rt_from);
    generateWholeExpr(value);
  } else {
    generateWholeExpr(value);
    emitOperation(rt_push, pos);
    storeWhole(address, rt_from);
    emitOperation(rt_pop, pos);
  }
  emitOperation(mentionsVariable(&value) ? rt_iv_poke : rt_ia_poke, pos);
}

void CodeGenerator::generatePokeOperands(const Stmt& stmt) {
  const Expr& address = *stmt.address;
  const Expr& value = *stmt.value;
  if (isCheap(value)) {
    storeWhole(address, rt_from);
    generateNumericExpr(value);
  } else {
    generateNumericExpr(value);
    emitOperation(rt_push, stmt.pos);
    storeWhole(address, rt_from);
    emitOperation(rt_pop, stmt.pos);
  }
}

}  // namespace kvl
