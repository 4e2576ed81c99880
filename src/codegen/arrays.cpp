// Arrays, DIM and COM, the address of an element, assignments to
// elements (A(I)=A(I)+X in place), INPUT and READ; and the compile-time
// check of constant subscripts against the constant sizes of a variable
// dimensioned once.

#include <string>

#include "codegen/code_generator.h"
#include "codegen/expression_predicates.h"

namespace kvl {

using enum RuntimeEntry;

namespace {

// The reciprocal matters for a division only: a constant divisor whose reciprocal is at hand
// becomes a multiplication by it.
RuntimeEntry fusedRoutine(TokenSymbol symbol, bool reciprocal) {
  switch (symbol) {
    case TokenSymbol::Plus: return rt_fadd;
    case TokenSymbol::Minus: return rt_fsub;
    case TokenSymbol::Star: return rt_fmul;
    default: return reciprocal ? rt_fmulk : rt_fdiv;
  }
}

// Equal here means the same plain variables or equal constants, position by position. A(I+1) does
// not match A(I+1), which costs only the shorter code; a missing subscript or an empty list never
// matches.
bool sameSubscripts(const Expr& a, const Expr& b) {
  if (a.args.size() != b.args.size() || a.args.empty()) return false;
  for (size_t i = 0; i < a.args.size(); ++i) {
    const Expr* x = a.args[i].get();
    const Expr* y = b.args[i].get();
    if (!x || !y) return false;
    const bool sameVariable = isPlainNumericVariable(*x) && isPlainNumericVariable(*y) &&
                              x->varIndex == y->varIndex;
    const bool sameConstant = isNumberConstant(*x) && isNumberConstant(*y) && x->value == y->value;
    if (!sameVariable && !sameConstant) return false;
  }
  return true;
}

}  // namespace

void CodeGenerator::checkSubscripts(const Expr& node) {
  if (node.varIndex < 0 || static_cast<size_t>(node.varIndex) >= program->dims.size()) return;
  const DimRecord& info = program->dims[static_cast<size_t>(node.varIndex)];
  // The sizes can be held against a subscript only when a single DIM sets them.
  if (!info.dimensionedOnce()) return;
  const bool isString = node.isString || node.varKind == VariableKind::String;
  std::string name = node.text;
  if (!name.empty() && name.back() == '(') name.pop_back();
  for (size_t i = 0; i < node.args.size() && i < 2; ++i) {
    const Expr* subscript = node.args[i].get();
    if (!subscript || !isNumberConstant(*subscript)) continue;
    const std::optional<uint16_t> v = atariFloatToWord(subscript->value);
    // A constant that does not fit a word, such as a negative one, is not reported here.
    if (!v) continue;
    // Both positions of a string are held against its one length: after DIM A$(10), the 20 in
    // A$(3,20) is past it. The second subscript of an array has a bound of its own.
    const bool second = i == 1 && !isString;
    const std::optional<uint16_t> bound = second ? info.size2 : info.size1;
    // The bound itself is allowed: after DIM A(10), A(10) passes and A(11) is reported.
    if (!bound || *v <= *bound) continue;
    const std::string dots = second ? "...," : "";
    const std::string text = name + "(" + dots + formatAtariFloat(subscript->value) +
                             ") is past DIM " + name + "(" + dots + std::to_string(*bound) + ")";
    if (options.quirks)
      diagnostics.warning(230, subscript->pos, text);
    else
      diagnostics.quirkError(isString ? 5 : 9, subscript->pos, text);
  }
}

// Callers reach the element through rt_src afterwards, so nothing that changes rt_src may come
// between this and their load or store.
void CodeGenerator::emitElementAddress(const Expr& node) {
  const SourcePos& pos = node.pos;
  if (node.args.empty()) {
    diagnostics.unrelatedError(9, pos, "an array needs a subscript");
    return;
  }
  checkSubscripts(node);
  const Expr* first = node.args[0].get();
  const Expr* second = node.args.size() > 1 ? node.args[1].get() : nullptr;
  if (!first) return;
  const bool firstPlain = isPlainNumericVariable(*first);
  const bool secondPlain = !second || isPlainNumericVariable(*second);
  // Subscripts that are all plain variables need no places: one operation carries their slots as
  // bytes, the subscripts first and the array last.
  if (!options.intMode && firstPlain && secondPlain) {
    if (second) {
      emitOperation(rt_op_elem_vv, pos);
      emitByte(symbols.slotOf(first->varIndex), pos);
      emitByte(symbols.slotOf(second->varIndex), pos);
    } else {
      emitOperation(isBinaryLoopVariable(*first) ? rt_op_elem_lv : rt_op_elem_v, pos);
      emitByte(symbols.slotOf(first->varIndex), pos);
    }
    emitByte(symbols.slotOf(node.varIndex), pos);
    return;
  }
  if (!second) {
    storeWhole(*first, rt_from);
    // A single subscript counts as a second one of 0.
    emitSetPointer(rt_to, 0, pos);
  } else {
    // Working out the second subscript may use rt_from, as in A(I,PEEK(X)), so assignArguments
    // decides whether the values have to wait on the stack.
    assignArguments({{first, rt_from}, {second, rt_to}}, pos, nullptr);
  }
  emitVarAddress(node.varIndex, pos);
  emitOperation(rt_array_element, pos);
}

void CodeGenerator::generateElementLet(const Stmt& stmt) {
  const Expr& target = *stmt.target;
  const Expr& value = *stmt.value;
  const SourcePos& pos = stmt.pos;
  // A(I) = A(I) op X: the address worked out once.
  if (isArithmetic(value) && value.left->kind == ExprKind::Variable &&
      value.left->varKind == VariableKind::Array && value.left->varIndex == target.varIndex &&
      sameSubscripts(*value.left, target)) {
    // Only a right operand that already has a label fits here, since it is loaded while rt_src
    // holds the element's address. The load and the store both go through that one address; any
    // other operand takes the general way below.
    if (const std::optional<FusedOperand> right = fusedRightOperand(value)) {
      emitElementAddress(target);
      emitOperation(rt_op_ld0_ptr, pos);
      emitPlace(rt_src, pos);
      emitLoadFr1(right->label, pos);
      emitOperation(fusedRoutine(value.symbol, right->reciprocal), pos);
      emitOperation(rt_op_st0_ptr, pos);
      emitPlace(rt_src, pos);
      return;
    }
  }
  // A constant or a plain variable can be loaded after the address without disturbing rt_src.
  if (isNumberConstant(value) || isPlainNumericVariable(value)) {
    emitElementAddress(target);
    generateNumericExpr(value);
  } else {
    // Other values are finished first and wait in rt_value: an element inside the value needs an
    // address of its own, and working out the target's subscripts may use FR0. The address
    // therefore comes last but for the reload.
    const int32_t parked = runtimeSymbol(rt_value);
    generateNumericExpr(value);
    emitStoreFr0(parked, pos);
    emitElementAddress(target);
    emitLoadFr0(parked, pos);
  }
  emitOperation(rt_op_st0_ptr, pos);
  emitPlace(rt_src, pos);
}

void CodeGenerator::generateDim(const Stmt& stmt) {
  for (const DimItem& item : stmt.dimItems) {
    // An item without a variable or a first size makes no code, and the others still do.
    if (item.varIndex < 0 || !item.size1) continue;
    const SourcePos& pos = item.pos;
    const VariableInfo& info = program->variables[static_cast<size_t>(item.varIndex)];
    if (info.kind == VariableKind::String) {
      storeWhole(*item.size1, rt_size);
      emitVarAddress(item.varIndex, pos);
      emitOperation(rt_dim_string, pos);
      continue;
    }
    // Each size is made whole as the interpreter makes it (below 0 is
    // error 3) before rt_array_size adds the one. The first waits on the
    // stack while a second that is not cheap (it may use rt_from itself) is
    // worked out.
    if (!item.size2) {
      storeWhole(*item.size1, rt_from);
      // The missing second size is 0, to which rt_array_size adds one: DIM A(10) counts as 11 by
      // 1.
      emitSetPointer(rt_to, 0, pos);
    } else if (isCheap(*item.size2)) {
      storeWhole(*item.size1, rt_from);
      storeWhole(*item.size2, rt_to);
    } else {
      generateNumericExpr(*item.size1);
      emitOperation(rt_push, pos);
      storeWhole(*item.size2, rt_to);
      // Only now, with rt_to filled, does the first size go into rt_from.
      emitOperation(rt_pop, pos);
      emitToInt(rt_from, pos);
    }
    emitOperation(rt_array_size, pos);
    emitVarAddress(item.varIndex, pos);
    emitOperation(rt_dim_array, pos);
  }
  if (stmt.dimEndsInComma) emitOperation(rt_dim_nothing, stmt.pos);
}

void CodeGenerator::generateInput(const Stmt& stmt) {
  const SourcePos& pos = stmt.pos;
  if (stmt.channel) {
    emitChannel(stmt);
    emitOperation(rt_input_begin_num, pos);
  } else if (stmt.prompt) {
    // The prompt is printed before the input begins; the semicolon after it only picks which
    // operation begins it.
    generateStringExpr(*stmt.prompt);
    emitOperation(rt_print_src, pos);
    emitOperation(stmt.promptSemicolon ? rt_input_begin : rt_input_begin_chan, pos);
  } else {
    emitOperation(rt_input_begin, pos);
  }
  for (const auto& target : stmt.variables) {
    if (!target) continue;
    if (target->isString || target->varKind == VariableKind::String) {
      emitVarAddress(target->varIndex, target->pos);
      emitOperation(rt_input_string, target->pos);
    } else {
      // The number arrives in floating point, and storeNumber puts it into a variable or an
      // element, parking it while an element's address is worked out.
      emitOperation(rt_input_number, target->pos);
      storeNumber(target.get(), target->pos);
    }
  }
  // Only an INPUT that selected a channel has to go back to channel 0.
  if (stmt.channel) emitChannel0(pos);
}

// Takes the targets strictly from left to right like INPUT, but with no opening operation: READ
// N,A(N) stores its second number at the N just read. A string target passes its variable's
// address ahead of the operation, a number is stored after it.
void CodeGenerator::generateRead(const Stmt& stmt) {
  for (const auto& target : stmt.variables) {
    if (!target) continue;
    if (target->isString || target->varKind == VariableKind::String) {
      emitVarAddress(target->varIndex, target->pos);
      emitOperation(rt_read_string, target->pos);
    } else {
      emitOperation(rt_read_number, target->pos);
      storeNumber(target.get(), target->pos);
    }
  }
}

}  // namespace kvl
