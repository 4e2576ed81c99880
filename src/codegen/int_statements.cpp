// --int: the statements compiled here with whole numbers (PRINT, LET, DIM,
// POKE, READ, IF ... THEN, FOR) and the REM @FLOAT directives. Every other
// statement takes its ordinary handler, whose numbers come here through
// the hooks of generateNumericExpr, storeNumber, storeWhole,
// assignArguments and branchUnless.

#include <string>

#include "codegen/code_generator.h"
#include "codegen/expression_predicates.h"
#include "codegen/int_support.h"

namespace kvl {

using namespace intgen;
using enum RuntimeEntry;

namespace {

const AtariFloat kFloatOne{{0x40, 0x01, 0, 0, 0, 0}};

bool isStringTarget(const Expr& e) {
  return e.isString || e.varKind == VariableKind::String;
}

}  // namespace

void CodeGenerator::collectFloatVariables() {
  const std::vector<FloatDirective>& names = program->floatDirectives;
  if (names.empty()) return;
  if (!options.intMode) {
    diagnostics.warning(232, names.front().pos,
                        "REM @FLOAT is for --int; without it every number is floating point");
    return;
  }
  for (const FloatDirective& d : names) {
    if (!d.atStart) {
      diagnostics.warning(232, d.pos,
                          "REM @FLOAT counts only before the first statement of the program; "
                          "this one is left out");
      continue;
    }
    if (!d.name.empty() && d.name.back() == '$') {
      diagnostics.error(42, d.pos, "REM @FLOAT " + d.name + ": a string is not a number");
      continue;
    }
    bool found = false;
    for (const VariableInfo& v : program->variables) {
      const std::string name = v.kind == VariableKind::Array    ? v.name + "("
                               : v.kind == VariableKind::Number ? v.name
                                                                : std::string();
      if (!name.empty() && name == d.name) {
        floatVariables.insert(v.index);
        found = true;
      }
    }
    if (!found) {
      std::string text = "REM @FLOAT " + d.name + ": the program has no such variable";
      if (d.name.empty() || d.name.back() != '(') text += " (an array is written A()";
      diagnostics.warning(232, d.pos, text);
    }
  }
}

bool CodeGenerator::generateIntStatement(const Stmt& stmt) {
  switch (stmt.kind) {
    case StmtKind::Print: generatePrint(stmt); return true;
    case StmtKind::Let:
      if (!stmt.target || stmt.target->varIndex < 0 || !stmt.value) return false;
      generateIntLet(stmt);
      return true;
    case StmtKind::Dim: generateIntDim(stmt); return true;
    case StmtKind::Poke:
    case StmtKind::Dpoke:
      if (!stmt.address || !stmt.value) return false;
      generateIntPoke(stmt);
      return true;
    case StmtKind::Read: generateIntRead(stmt); return true;
    case StmtKind::If: {
      if (!stmt.condition) return false;
      const int32_t after = assembler.newLabel("");
      generateIntIf(*stmt.condition, after, stmt.pos);
      generateStatements(stmt.body);
      assembler.defineLabel(after, stmt.pos);
      return true;
    }
    case StmtKind::For:
      if (stmt.loopVariable < 0 || !stmt.forStart || !stmt.forLimit) return false;
      generateIntFor(stmt);
      return true;
    default: return false;
  }
}

void CodeGenerator::warnWholeDivision(const Expr& e) {
  if (isDivision(e) && !isFloatExpr(*e.left) && !isFloatExpr(*e.right))
    diagnostics.warning(233, e.pos,
                        "with --int, / between whole numbers divides whole, also into a floating "
                        "point variable; a point makes it floating point (X/2.0)");
  if (e.left) warnWholeDivision(*e.left);
  if (e.right) warnWholeDivision(*e.right);
  for (const auto& a : e.args)
    if (a) warnWholeDivision(*a);
}

void CodeGenerator::generateIntLet(const Stmt& stmt) {
  const Expr& target = *stmt.target;
  const Expr& value = *stmt.value;
  const SourcePos& pos = stmt.pos;
  if (isStringTarget(target)) {
    generateIntStringLet(stmt);
    return;
  }
  const bool element = target.varKind == VariableKind::Array;
  if (element && (target.args.empty() || target.args.size() > 2)) {
    diagnostics.error(9, pos, "an array has one or two subscripts");
    return;
  }
  if (floatVariables.count(target.varIndex)) {
    warnWholeDivision(value);
    generateFloatPart(value);
    storeNumber(&target, pos);
    return;
  }
  const std::string name =
      program->variables[static_cast<size_t>(target.varIndex)].name + (element ? "(" : "");
  const Expr* literal = &value;
  if (value.kind == ExprKind::Unary && !value.wordOperator && value.left) literal = value.left.get();
  if (isNumberConstant(*literal) && (hasFloatText(*literal) || !wholeOfFloat(literal->value)) &&
      !fittingConstant(value)) {
    std::string shown;
    if (literal != &value && value.symbol == TokenSymbol::Minus) shown = "-";
    shown += formatAtariFloat(literal->value);
    diagnostics.error(11, value.pos,
                      "with --int, " + shown + " is no whole number of 32 bits; add " + name +
                          " to REM @FLOAT");
    return;
  }
  if (value.kind == ExprKind::Function && value.keyword == KeywordCode::Rnd)
    diagnostics.warning(233, value.pos,
                        "with --int, " + name + "=RND(...) is always 0; add " + name +
                            " to REM @FLOAT");
  if (element && !isFloatExpr(value) && (isIntVariable(value) || fittingConstant(value))) {
    emitIntElementAddress(target);
    generateIntExpr(value);
    emitOperation(rt_i_est, pos);
    return;
  }
  generateIntExpr(value);
  emitIntStore(&target, pos);
}

void CodeGenerator::generateIntDim(const Stmt& stmt) {
  for (const DimItem& item : stmt.dimItems) {
    if (item.varIndex < 0 || !item.size1) continue;
    const SourcePos& pos = item.pos;
    const VariableInfo& info = program->variables[static_cast<size_t>(item.varIndex)];
    const int slot = symbols.slotOf(item.varIndex);
    if (info.kind == VariableKind::String) {
      emitIntPlace(*item.size1, rt_size);
      emitVarAddress(item.varIndex, pos);
      emitOperation(rt_dim_string, pos);
    } else if (!floatVariables.count(item.varIndex)) {
      if (item.size2) {
        evaluateIntArguments({{item.size1.get(), rt_from}, {item.size2.get(), rt_to}}, pos,
                             nullptr);
        emitOperation(rt_i_dim2, pos);
      } else {
        generateIntExpr(*item.size1);
        emitOperation(rt_i_dim, pos);
      }
      emitByte(slot, pos);
    } else {
      auto sizePlusOne = [&](const Expr& size, RuntimeEntry place) {
        generateIntExpr(size);
        emitOperation(rt_i_addkb, pos);
        emitByte(1, pos);
        emitOperation(rt_i_toidx, pos);
        emitPlace(place, pos);
      };
      sizePlusOne(*item.size1, rt_from);
      if (item.size2)
        sizePlusOne(*item.size2, rt_to);
      else
        emitSetPointer(rt_to, 1, pos);
      emitOperation(rt_array_size, pos);
      emitVarAddress(item.varIndex, pos);
      emitOperation(rt_dim_array, pos);
    }
  }
}

void CodeGenerator::generateIntPoke(const Stmt& stmt) {
  const SourcePos& pos = stmt.pos;
  const Expr& address = *stmt.address;
  const Expr& value = *stmt.value;
  if (isNumberConstant(address) && atariFloatToWord(address.value) == 106) movesMemTop_ = true;
  const bool poke = stmt.kind == StmtKind::Poke;
  const std::optional<int64_t> byte = intConstant(value);
  if (poke && byte && *byte >= 0 && *byte <= 255) {
    emitIntPlace(address, rt_from);
    emitOperation(rt_op_poke_byte, pos);
    emitByte(static_cast<int>(*byte), pos);
    return;
  }
  if (poke && isIntVariable(value)) {
    emitIntPlace(address, rt_from);
    emitIntVariable(rt_i_pokev, value);
    return;
  }
  if (needsPlaces(value)) {
    generateIntExpr(value);
    emitOperation(rt_i_push, pos);
    emitIntPlace(address, rt_from);
    emitOperation(rt_i_pop, pos);
  } else {
    emitIntPlace(address, rt_from);
    generateIntExpr(value);
  }
  emitOperation(poke ? rt_i_poke : rt_i_dpoke, pos);
}

void CodeGenerator::generateIntRead(const Stmt& stmt) {
  for (const auto& target : stmt.variables) {
    if (!target || target->varIndex < 0) continue;
    const SourcePos& pos = target->pos;
    if (isStringTarget(*target)) {
      emitVarAddress(target->varIndex, pos);
      emitOperation(rt_read_string, pos);
    } else if (floatVariables.count(target->varIndex)) {
      emitOperation(rt_read_number, pos);
      storeNumber(target.get(), pos);
    } else {
      emitOperation(rt_i_read, pos);
      emitIntStore(target.get(), pos);
    }
  }
}

void CodeGenerator::generateIntFor(const Stmt& stmt) {
  const SourcePos& pos = stmt.pos;
  const int var = stmt.loopVariable;
  // A loop that cannot be compiled is still recorded as open, so that its
  // NEXT does not add an error of its own.
  auto recordOpen = [&] { flow.openFor(var, pos, -1); };
  if (hasStarF) {
    notInIntMode(pos, "*F");
    recordOpen();
    return;
  }
  const int32_t label = symbols.variableSymbol(var);
  if (floatVariables.count(var)) {
    auto floatInto = [&](const Expr& e, int32_t where) {
      warnWholeDivision(e);
      generateFloatPart(e);
      emitStoreFr0(where, pos);
    };
    floatInto(*stmt.forStart, label);
    floatInto(*stmt.forLimit, runtimeSymbol(rt_for_limit));
    if (stmt.forStep) {
      floatInto(*stmt.forStep, runtimeSymbol(rt_for_step));
    } else {
      loadConstant(kFloatOne, pos);
      emitStoreFr0(runtimeSymbol(rt_for_step), pos);
    }
  } else {
    if (stmt.forStep && isFloatExpr(*stmt.forStep) && !intConstant(*stmt.forStep)) {
      diagnostics.error(11, stmt.forStep->pos,
                        "with --int, a STEP with a fraction needs a floating point loop "
                        "variable (REM @FLOAT)");
      recordOpen();
      return;
    }
    generateIntExpr(*stmt.forStart);
    emitOperation(rt_i_set, pos);
    emitByte(symbols.slotOf(var), pos);
    generateIntExpr(*stmt.forLimit);
    emitOperation(rt_i_lim, pos);
    if (stmt.forStep) {
      generateIntExpr(*stmt.forStep);
    } else {
      emitOperation(rt_i_cstb, pos);
      emitByte(1, pos);
    }
    emitOperation(rt_i_stp, pos);
  }
  emitVarPointer(label, rt_var, pos);
  emitOperation(rt_for_begin, pos);
  recordOpen();
}

}  // namespace kvl
