// --int: the statements compiled here with whole numbers (PRINT, LET, DIM,
// POKE, READ, IF ... THEN, FOR) and the REM @FLOAT directives. Every other
// statement takes its ordinary handler, whose numbers come here through
// the hooks of generateNumericExpr, storeNumber, storeWhole,
// assignArguments and branchUnless.

#include <string>

#include "asm/assembler.h"
#include "codegen/control_flow.h"
#include "codegen/expression_predicates.h"
#include "codegen/int_generator.h"
#include "codegen/int_support.h"
#include "codegen/symbol_table.h"
#include "support/options.h"

namespace kvl {

using namespace intgen;
using enum RuntimeEntry;

namespace {

// In the Atari's decimal format the first byte holds the exponent plus 64 and the next a pair of
// decimal digits, so 0x40, 0x01 is 1. It is the STEP of a floating point loop that names none.
const AtariFloat kFloatOne{{0x40, 0x01, 0, 0, 0, 0}};

bool isStringTarget(const Expr& e) {
  return e.isString || e.varKind == VariableKind::String;
}

}  // namespace

// Fills floatVariables_ with the index of each variable that a valid directive names;
// isFloatVariable then decides which way a statement is compiled. A directive that is refused gets
// its own message and the rest are still handled.
void IntGenerator::collectFloatVariables() {
  const std::vector<FloatDirective>& names = program_->floatDirectives;
  if (names.empty()) return;
  // One warning at the first directive is enough here, since without --int none of them changes
  // anything.
  if (!options_.intMode) {
    diagnostics_.warning(232, names.front().pos,
                            "REM @FLOAT is for --int; without it every number is floating point");
    return;
  }
  for (const FloatDirective& d : names) {
    if (!d.atStart) {
      diagnostics_.warning(232, d.pos,
                              "REM @FLOAT counts only before the first statement of the program; "
                              "this one is left out");
      continue;
    }
    if (!d.name.empty() && d.name.back() == '$') {
      diagnostics_.unrelatedError(42, d.pos, "REM @FLOAT " + d.name + ": a string is not a number");
      continue;
    }
    bool found = false;
    for (const VariableInfo& v : program_->variables) {
      // An array is compared as its name with an open bracket, so REM @FLOAT A touches the number
      // A and leaves the array A() whole, while REM @FLOAT A( does the reverse. A string gives an
      // empty name, which the test below passes over.
      const std::string name = v.kind == VariableKind::Array    ? v.name + "("
                               : v.kind == VariableKind::Number ? v.name
                                                                : std::string();
      if (!name.empty() && name == d.name) {
        floatVariables_.insert(v.index);
        found = true;
      }
    }
    if (!found) {
      std::string text = "REM @FLOAT " + d.name + ": the program has no such variable";
      // The hint about A( is added only when the name was not already written as an array.
      if (d.name.empty() || d.name.back() != '(') text += " (an array is written A()";
      diagnostics_.warning(232, d.pos, text);
    }
  }
}

// True means the statement was dealt with here, even if that only produced an error message; false
// leaves it to the ordinary handler. The tests before each call are the preconditions of the
// generate functions, which dereference these pointers and use the indexes unchecked.
bool IntGenerator::generateStatement(const Stmt& stmt) {
  switch (stmt.kind) {
    case StmtKind::Print: gen.generatePrint(stmt); return true;
    case StmtKind::Let:
      if (!stmt.target || stmt.target->varIndex < 0 || !stmt.value) return false;
      generateLet(stmt);
      return true;
    case StmtKind::Dim: generateDim(stmt); return true;
    case StmtKind::Poke:
    case StmtKind::Dpoke:
      if (!stmt.address || !stmt.value) return false;
      generatePoke(stmt);
      return true;
    case StmtKind::Read: generateRead(stmt); return true;
    case StmtKind::If: {
      if (!stmt.condition) return false;
      // The label is made first because generateIf needs it as a forward target, and is defined
      // only after the THEN statements, so that a failed condition lands just behind them.
      const int32_t after = assembler_.newLabel("");
      generateIf(*stmt.condition, after, stmt.pos);
      gen.generateThenStatements(stmt);
      assembler_.defineLabel(after, stmt.pos);
      return true;
    }
    case StmtKind::For:
      if (stmt.loopVariable < 0 || !stmt.forStart || !stmt.forLimit) return false;
      generateFor(stmt);
      return true;
    default: return false;
  }
}

// Walks the whole tree and warns once for each division whose two sides are both whole. In 1.5+X/2
// the sum is floating point, yet X/2 has still lost its fraction before the addition, so looking
// at the top of the expression alone would miss it.
void IntGenerator::warnWholeDivision(const Expr& e) {
  if (isDivision(e) && !isFloatExpr(*e.left) && !isFloatExpr(*e.right))
    diagnostics_.warning(233, e.pos,
                            "with --int, / between whole numbers divides whole, also into a "
                            "floating point variable; a point makes it floating point (X/2.0)");
  if (e.left) warnWholeDivision(*e.left);
  if (e.right) warnWholeDivision(*e.right);
  for (const auto& a : e.args)
    if (a) warnWholeDivision(*a);
}

// Sorts the assignment by its target: strings first, then floating point variables, then whole
// ones. Only a whole target gets the checks for a literal that does not fit and for RND.
void IntGenerator::generateLet(const Stmt& stmt) {
  const Expr& target = *stmt.target;
  const Expr& value = *stmt.value;
  const SourcePos& pos = stmt.pos;
  if (isStringTarget(target)) {
    generateStringLet(stmt);
    return;
  }
  const bool element = target.varKind == VariableKind::Array;
  if (element && (target.args.empty() || target.args.size() > 2)) {
    diagnostics_.unrelatedError(9, pos, "an array has one or two subscripts");
    return;
  }
  if (isFloatVariable(target.varIndex)) {
    warnWholeDivision(value);
    generateFloatPart(value);
    gen.storeNumber(&target, pos);
    return;
  }
  const std::string name =
      program_->variables[static_cast<size_t>(target.varIndex)].name + (element ? "(" : "");
  // A signed literal such as -1.5 is a unary node around 1.5, so one sign is taken off to reach
  // the number itself. The message below puts the minus back, because the inner literal is
  // formatted without it.
  const Expr* literal = &value;
  if (value.kind == ExprKind::Unary && !value.wordOperator && value.left) literal = value.left.get();
  if (isNumberConstant(*literal) && (hasFloatText(*literal) || !wholeOfFloat(literal->value)) &&
      !fittingConstant(value)) {
    std::string shown;
    if (literal != &value && value.symbol == TokenSymbol::Minus) shown = "-";
    shown += formatAtariFloat(literal->value);
    diagnostics_.unrelatedError(
        11, value.pos,
        "with --int, " + shown + " is no whole number of 32 bits; add " + name + " to REM @FLOAT");
    return;
  }
  // RND lies from 0 up to but not including 1, so its whole part is 0. Only a bare RND call is
  // caught, and the assignment is still compiled after the warning.
  if (value.kind == ExprKind::Function && value.keyword == KeywordCode::Rnd)
    diagnostics_.warning(233, value.pos,
                            "with --int, " + name + "=RND(...) is always 0; add " + name +
                            " to REM @FLOAT");
  // Here the element's address is worked out before the value and has to outlast
  // generateExpr(value), so this order is kept to whole variables and fitting constants. Any other
  // value is worked out first and then handed to emitStore.
  if (element && !isFloatExpr(value) && (isIntVariable(value) || fittingConstant(value))) {
    emitElementAddress(target);
    generateExpr(value);
    gen.emitOperation(rt_i_est, pos);
    return;
  }
  generateExpr(value);
  emitStore(&target, pos);
}

void IntGenerator::generateDim(const Stmt& stmt) {
  for (const DimItem& item : stmt.dimItems) {
    // An item without a variable or a first size is passed over, and the items after it are still
    // compiled.
    if (item.varIndex < 0 || !item.size1) continue;
    const SourcePos& pos = item.pos;
    const VariableInfo& info = program_->variables[static_cast<size_t>(item.varIndex)];
    const int slot = symbols_.slotOf(item.varIndex);
    if (info.kind == VariableKind::String) {
      emitIntoPlace(*item.size1, rt_size);
      gen.emitVarAddress(item.varIndex, pos);
      gen.emitOperation(rt_dim_string, pos);
    } else if (!isFloatVariable(item.varIndex)) {
      if (item.size2) {
        evaluateArguments({{item.size1.get(), rt_from}, {item.size2.get(), rt_to}}, pos, nullptr);
        gen.emitOperation(rt_i_dim2, pos);
      } else {
        generateExpr(*item.size1);
        gen.emitOperation(rt_i_dim, pos);
      }
      // The slot is an operand that follows the operation in the code, for rt_i_dim and rt_i_dim2
      // alike, so nothing may be emitted between the two.
      gen.emitByte(slot, pos);
    } else {
      // The sizes as written (below 0 is error 3); rt_array_size adds the
      // ones.
      auto size = [&](const Expr& value, RuntimeEntry place) {
        generateExpr(value);
        gen.emitOperation(rt_i_toidx, pos);
        gen.emitPlace(place, pos);
      };
      size(*item.size1, rt_from);
      if (item.size2)
        size(*item.size2, rt_to);
      else
        gen.emitSetPointer(rt_to, 0, pos);
      gen.emitOperation(rt_array_size, pos);
      gen.emitVarAddress(item.varIndex, pos);
      gen.emitOperation(rt_dim_array, pos);
    }
  }
  if (stmt.dimEndsInComma) gen.emitOperation(rt_dim_nothing, stmt.pos);
}

// Tries the shortest form first: a constant byte, then a whole variable, then any value. Each form
// has the address in rt_from when its operation runs.
void IntGenerator::generatePoke(const Stmt& stmt) {
  const SourcePos& pos = stmt.pos;
  const Expr& address = *stmt.address;
  const Expr& value = *stmt.value;
  const bool poke = stmt.kind == StmtKind::Poke;
  const std::optional<int64_t> byte = intConstant(value);
  // The constant travels as a single byte behind the operation, so DPOKE is left out, and so is a
  // POKE of 300, which goes on to the general form below.
  if (poke && byte && *byte >= 0 && *byte <= 255) {
    emitIntoPlace(address, rt_from);
    gen.emitOperation(rt_op_poke_byte, pos);
    gen.emitByte(static_cast<int>(*byte), pos);
    return;
  }
  if (poke && isIntVariable(value)) {
    emitIntoPlace(address, rt_from);
    emitVariable(rt_i_pokev, value);
    return;
  }
  // A value that itself uses the runtime's places would overwrite the address in rt_from. It is
  // therefore worked out first and waits on the stack while the address is set. Both branches end
  // alike, with the address in rt_from and the value ready for the operation.
  if (needsPlaces(value)) {
    generateExpr(value);
    gen.emitOperation(rt_i_push, pos);
    emitIntoPlace(address, rt_from);
    gen.emitOperation(rt_i_pop, pos);
  } else {
    emitIntoPlace(address, rt_from);
    generateExpr(value);
  }
  gen.emitOperation(poke ? rt_i_poke : rt_i_dpoke, pos);
}

void IntGenerator::generateRead(const Stmt& stmt) {
  for (const auto& target : stmt.variables) {
    if (!target || target->varIndex < 0) continue;
    const SourcePos& pos = target->pos;
    if (isStringTarget(*target)) {
      gen.emitVarAddress(target->varIndex, pos);
      gen.emitOperation(rt_read_string, pos);
    } else if (isFloatVariable(target->varIndex)) {
      gen.emitOperation(rt_read_number, pos);
      gen.storeNumber(target.get(), pos);
    } else {
      gen.emitOperation(rt_i_read, pos);
      emitStore(target.get(), pos);
    }
  }
}

void IntGenerator::generateFor(const Stmt& stmt) {
  const SourcePos& pos = stmt.pos;
  const int var = stmt.loopVariable;
  // A loop that cannot be compiled is still recorded as open, so that its
  // NEXT does not add an error of its own.
  auto recordOpen = [&] { flow_.openFor(var, pos, -1); };
  // The error still records the loop as open, as does the one for a fractional STEP below, so a
  // new early return here must do the same.
  if (gen.hasStarF()) {
    notInIntMode(pos, "*F");
    recordOpen();
    return;
  }
  const int32_t label = symbols_.variableSymbol(var);
  if (isFloatVariable(var)) {
    auto floatInto = [&](const Expr& e, int32_t where) {
      warnWholeDivision(e);
      generateFloatPart(e);
      gen.emitStoreFr0(where, pos);
    };
    floatInto(*stmt.forStart, label);
    floatInto(*stmt.forLimit, gen.runtimeSymbol(rt_for_limit));
    if (stmt.forStep) {
      floatInto(*stmt.forStep, gen.runtimeSymbol(rt_for_step));
    } else {
      gen.loadConstant(kFloatOne, pos);
      gen.emitStoreFr0(gen.runtimeSymbol(rt_for_step), pos);
    }
  } else {
    // A whole loop variable can only be stepped by a whole number, so a floating point STEP passes
    // only if intConstant finds a whole value for it.
    if (stmt.forStep && isFloatExpr(*stmt.forStep) && !intConstant(*stmt.forStep)) {
      diagnostics_.unrelatedError(11, stmt.forStep->pos,
                                  "with --int, a STEP with a fraction needs a floating point loop "
                                  "variable (REM @FLOAT)");
      recordOpen();
      return;
    }
    generateExpr(*stmt.forStart);
    gen.emitOperation(rt_i_set, pos);
    gen.emitByte(symbols_.slotOf(var), pos);
    generateExpr(*stmt.forLimit);
    gen.emitOperation(rt_i_lim, pos);
    if (stmt.forStep) {
      generateExpr(*stmt.forStep);
    } else {
      // Without STEP the constant 1 is loaded as a byte behind the operation, so that rt_i_stp has
      // a step to store in either case.
      gen.emitOperation(rt_i_cstb, pos);
      gen.emitByte(1, pos);
    }
    gen.emitOperation(rt_i_stp, pos);
  }
  // Both kinds of loop meet here. The pointer to the loop variable is set after start, limit and
  // step have been worked out, and must be in rt_var before rt_for_begin runs.
  gen.emitVarPointer(label, rt_var, pos);
  gen.emitOperation(rt_for_begin, pos);
  recordOpen();
}

}  // namespace kvl
