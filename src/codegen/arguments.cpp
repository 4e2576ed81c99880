// Statement arguments into the runtime's zero-page places. Working one
// argument out can itself use those places (a PEEK puts its address into
// rt_from, an element uses rt_from and rt_to), so the places are filled
// directly only when the later arguments touch none of them; otherwise the
// values wait on the floating-point stack and go into their places last.

#include "codegen/code_generator.h"
#include "codegen/expression_predicates.h"

namespace kvl {

using enum RuntimeEntry;

// True for what can be worked out while places filled earlier must keep their values: numbers,
// plain variables, and arithmetic made of these alone. An element, a function, a fetched string or
// a comparison of strings is not cheap, and one such operand makes the whole tree not cheap.
bool CodeGenerator::isCheap(const Expr& e) const {
  switch (e.kind) {
    case ExprKind::Number: return true;
    case ExprKind::String: return !texts.isFetched(e.text);
    case ExprKind::Variable: return e.args.empty();
    case ExprKind::Unary: return !e.isString && e.left && isCheap(*e.left);
    case ExprKind::Binary:
      return !e.isString && e.left && e.right && !e.left->isString && isCheap(*e.left) &&
             isCheap(*e.right);
    default: return false;
  }
}

// The same question for a value worked out by generateWholeExpr, where some functions of one
// argument pass as well. PEEK(PEEK(20)) is cheap when the inner PEEK has an integer range, since
// 20 is; other functions pass only with a string or a variable directly as the argument.
bool CodeGenerator::isCheapWhole(const Expr& e) const {
  switch (e.kind) {
    case ExprKind::Unary: return e.left && isCheapWhole(*e.left);
    case ExprKind::Binary: return e.left && e.right && isCheapWhole(*e.left) && isCheapWhole(*e.right);
    case ExprKind::Function: {
      if (e.args.size() != 1 || !e.args[0]) return false;
      const Expr& arg = *e.args[0];
      if (e.keyword == KeywordCode::Peek || e.keyword == KeywordCode::Dpeek)
        return wholeNumbers().integerRange(arg) ? isCheapWhole(arg) : isCheap(arg);
      return (arg.kind == ExprKind::String || arg.kind == ExprKind::Variable) && isCheap(arg);
    }
    default: return isCheap(e);
  }
}

void CodeGenerator::evaluateArguments(const Stmt& stmt, const std::vector<RuntimeEntry>& places) {
  std::vector<PlaceAssignment> pairs;
  for (size_t i = 0; i < places.size() && i < stmt.values.size(); ++i) {
    // Stops at the first missing value rather than skipping it, so that a later value never lands
    // in an earlier one's place.
    if (!stmt.values[i]) break;
    pairs.push_back({stmt.values[i].get(), places[i]});
  }
  assignArguments(pairs, stmt.pos, nullptr);
}

void CodeGenerator::assignArguments(const std::vector<PlaceAssignment>& pairs, const SourcePos& pos,
                                    const Expr* string) {
  if (options.intMode) {
    ints.evaluateArguments(pairs, pos, string);
    return;
  }
  bool direct = true;
  // Starts at the second pair: when the first value is worked out no place is filled yet, so it
  // may be of any shape.
  for (size_t i = 1; i < pairs.size(); ++i)
    if (!isCheap(*pairs[i].value)) direct = false;
  // The string is worked out after the places are filled, so it too must leave them alone.
  if (string) {
    const bool simpleString =
        (string->kind == ExprKind::String && !texts.isFetched(string->text)) ||
        (string->kind == ExprKind::Variable && string->args.empty());
    if (!simpleString) direct = false;
  }
  if (direct) {
    for (const PlaceAssignment& pair : pairs) storeWhole(*pair.value, pair.place);
    if (string) generateStringExpr(*string);
    return;
  }
  // Remembers in which form each value was pushed, because the pop below must be followed by the
  // store for that same form.
  std::vector<bool> whole;
  for (const PlaceAssignment& pair : pairs) {
    const bool isWhole = !options.romFp && !isPlainNumericVariable(*pair.value) &&
                         wholeNumbers().integerRange(*pair.value).has_value();
    whole.push_back(isWhole);
    if (isWhole)
      generateWholeExpr(*pair.value);
    else
      generateNumericExpr(*pair.value);
    emitOperation(rt_push, pos);
  }
  if (string) generateStringExpr(*string);
  // The last value pushed comes off first, so the pairs are walked backwards. The string is
  // finished by now and can no longer disturb a place.
  for (size_t i = pairs.size(); i-- > 0;) {
    emitOperation(rt_pop, pos);
    if (whole[i])
      emitOperation(mentionsVariable(pairs[i].value) ? rt_iv_store : rt_ia_store, pos);
    else
      emitOperation(rt_op_toint, pos);
    emitPlace(pairs[i].place, pos);
  }
}

}  // namespace kvl
