// Whole numbers in the byte code: expressions worked out as 24-bit whole
// numbers, and the division questions the runtime answers in binary with
// the floating-point way behind them. What is whole, and which questions
// are asked, the whole-number facts say (whole_number_facts.h).

#include "codegen/code_generator.h"
#include "codegen/expression_predicates.h"

namespace kvl {

using enum RuntimeEntry;

// Recurses over the tree, emitting operands before the operation that uses them. It expects an
// expression that integerRange gives bounds for: no branch rejects another kind, and whatever is
// no constant, variable, unary or binary node is taken for a function of one argument.
void CodeGenerator::generateWholeExpr(const Expr& e) {
  const SourcePos& pos = e.pos;
  const bool o2 = options.optimizeLevel == 2;
  if (isNumberConstant(e)) {
    emitOperation(rt_ia_word, pos);
    // The conversion is dereferenced unchecked, so the constant must be one that fits a word.
    emitWord(AsmExpr::number(*atariFloatToWord(e.value)), pos);
    return;
  }
  if (isPlainNumericVariable(e)) {
    const bool kept = isBinaryLoopVariable(e);
    emitOperation(kept ? rt_iv_lvar : rt_iv_var, pos);
    emitByte(symbols.slotOf(e.varIndex), pos);
    return;
  }
  if (e.kind == ExprKind::Unary) {
    generateWholeExpr(*e.left);
    // A unary plus needs no operation; its operand's code is already the result.
    if (e.symbol == TokenSymbol::Minus)
      emitOperation(mentionsVariable(e.left.get()) ? rt_iv_neg : rt_ia_neg, pos);
    return;
  }
  if (e.kind == ExprKind::Binary) {
    static const RuntimeEntry kWord[] = {rt_iv_addw, rt_iv_subw, rt_iv_mulw};
    static const RuntimeEntry kVar[] = {rt_iv_addv, rt_iv_subv, rt_iv_mulv};
    static const RuntimeEntry kLoopVar[] = {rt_iv_laddv, rt_iv_lsubv, rt_iv_lmulv};
    static const RuntimeEntry kIv[] = {rt_iv_add, rt_iv_sub, rt_iv_mul};
    static const RuntimeEntry kIa[] = {rt_ia_add, rt_ia_sub, rt_ia_mul};
    // The index picks the same operation from each table; whatever is neither plus nor minus
    // counts as multiplication. At -O2, A-5 gives 1: the code for A, then rt_iv_subw and the word
    // 5.
    const int op = e.symbol == TokenSymbol::Plus ? 0 : e.symbol == TokenSymbol::Minus ? 1 : 2;
    if (o2 && isNumberConstant(*e.right)) {
      generateWholeExpr(*e.left);
      emitOperation(kWord[op], pos);
      emitWord(AsmExpr::number(*atariFloatToWord(e.right->value)), pos);
      return;
    }
    if (o2 && isPlainNumericVariable(*e.right)) {
      generateWholeExpr(*e.left);
      emitOperation(isBinaryLoopVariable(*e.right) ? kLoopVar[op] : kVar[op], pos);
      emitByte(symbols.slotOf(e.right->varIndex), pos);
      return;
    }
    // A right side that is itself compound, or any below -O2, has no short form: the left value is
    // pushed while the right one is worked out.
    generateWholeExpr(*e.left);
    emitOperation(rt_push, pos);
    generateWholeExpr(*e.right);
    emitOperation(rt_binop, pos);
    emitOperation(mentionsVariable(&e) ? kIv[op] : kIa[op], pos);
    return;
  }
  // PEEK, DPEEK, ASC, LEN.
  const Expr* arg = onlyArgument(e);
  if (isFunction(e, KeywordCode::Peek) || isFunction(e, KeywordCode::Dpeek)) {
    const bool ranged = wholeNumbers().integerRange(*arg).has_value();
    if (ranged) {
      generateWholeExpr(*arg);
    } else {
      // An address without known bounds is worked out as a number first and then converted, so it
      // takes the rt_ia form below even when it mentions a variable.
      generateNumericExpr(*arg);
      emitOperation(rt_ia_fpi, pos);
    }
    const bool peek = e.keyword == KeywordCode::Peek;
    if (ranged && mentionsVariable(arg))
      emitOperation(peek ? rt_iv_peek : rt_iv_dpeek, pos);
    else
      emitOperation(peek ? rt_ia_peek : rt_ia_dpeek, pos);
    return;
  }
  generateStringExpr(*arg);
  emitOperation(e.keyword == KeywordCode::Asc ? rt_ia_asc : rt_ia_len, pos);
}

std::optional<WholeDivision> CodeGenerator::wholeDivisionToEmit(const Expr& e) const {
  // Set while emitWholeDivision writes its fallback, which keeps the same question from being
  // matched again inside it.
  if (divisionMatchingOff) return std::nullopt;
  return wholeNumbers().matchWholeDivision(e);
}

// For INT(X/7) this writes rt_op_wholek, the word 7, the slot of X, question 3 and the address of
// the label behind the fallback.
void CodeGenerator::emitWholeDivision(const Expr& e, const WholeDivision& division) {
  const SourcePos& pos = e.pos;
  const int32_t done = assembler.newLabel("");
  if (division.divisorVariable >= 0) {
    emitOperation(rt_op_whole, pos);
    emitByte(symbols.slotOf(division.divisorVariable), pos);
  } else {
    emitOperation(rt_op_wholek, pos);
    emitWord(AsmExpr::number(division.divisorConstant), pos);
  }
  emitByte(symbols.slotOf(division.dividend), pos);
  emitByte(division.question, pos);
  emitWord(AsmExpr::of(done), pos);
  // The floating-point way, taken where a value is not whole: the same
  // expression, with no division question in it.
  divisionMatchingOff = true;
  generateNumericExpr(e);
  divisionMatchingOff = false;
  assembler.defineLabel(done, pos);
}

}  // namespace kvl
