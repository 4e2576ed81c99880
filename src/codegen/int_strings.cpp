// --int: string values and string assignment, with their positions and
// lengths as whole numbers in IA; A$(I,I), one character, has operations
// of its own.

#include <string>

#include "codegen/code_generator.h"
#include "codegen/int_support.h"

namespace kvl {

using namespace intgen;
using enum RuntimeEntry;

namespace {

bool isTextInProgram(const CodeGenerator& g, const Expr& e) {
  return e.kind == ExprKind::String && !g.texts.isFetched(e.text);
}

bool isSubstring(const Expr& e) {
  return e.kind == ExprKind::Variable && e.varKind == VariableKind::String && e.varIndex >= 0 &&
         (e.args.size() == 1 || e.args.size() == 2) && e.args[0] &&
         (e.args.size() == 1 || e.args[1]);
}

}  // namespace

void CodeGenerator::emitIntCharOp(const Expr& var, const CharacterForms& forms) {
  checkSubscripts(var);
  const Expr& position = *var.args[0];
  if (isIntVariable(position)) {
    emitIntVariable(forms.atVariable, position);
    emitByte(symbols.slotOf(var.varIndex), var.pos);
    return;
  }
  generateIntExpr(position);
  emitIntVariable(forms.inIa, var);
}

// The bounds of A$(i) or A$(i,j) into rt_from and rt_to.
void CodeGenerator::emitIntBounds(const Expr& var) {
  checkSubscripts(var);
  if (var.args.size() == 1) {
    emitIntPlace(*var.args[0], rt_from);
    emitSetPointer(rt_to, 0xFFFF, var.pos);
  } else {
    evaluateIntArguments({{var.args[0].get(), rt_from}, {var.args[1].get(), rt_to}}, var.pos,
                         nullptr);
  }
}

void CodeGenerator::generateIntStringExpr(const Expr& e) {
  const SourcePos& pos = e.pos;
  if (isPlainStringVariable(e)) {
    emitIntVariable(rt_i_sget, e);
    return;
  }
  if (isSameCharacter(e)) {
    emitIntCharOp(e, {rt_i_chget, rt_i_chget_v});
    return;
  }
  if (isSubstring(e)) {
    emitIntBounds(e);
    emitIntVariable(rt_i_ssub, e);
    return;
  }
  const bool strOrChr = e.kind == ExprKind::Function &&
                        (e.keyword == KeywordCode::StrS || e.keyword == KeywordCode::ChrS) &&
                        e.args.size() == 1 && e.args[0];
  if (!strOrChr) {
    generateStringExpr(e);
    return;
  }
  const Expr& arg = *e.args[0];
  if (e.keyword == KeywordCode::StrS && isFloatExpr(arg)) {
    generateFloatPart(arg);
    emitOperation(rt_str, pos);
    return;
  }
  generateIntExpr(arg);
  emitOperation(e.keyword == KeywordCode::StrS ? rt_i_str : rt_i_chr, pos);
}

void CodeGenerator::generateIntStringLet(const Stmt& stmt) {
  const Expr& target = *stmt.target;
  const Expr& value = *stmt.value;
  const SourcePos& pos = stmt.pos;
  if (!value.isString) {
    diagnostics.error(42, value.pos, "expected a string");
    return;
  }
  checkSubscripts(target);
  if (isSameCharacter(target) && isOneCharacter(value)) {
    emitIntCharOp(target, {rt_i_chput, rt_i_chput_v});
    emitByte(static_cast<uint8_t>(value.text[0]), pos);
    return;
  }
  if (isSubstring(target)) {
    const bool two = target.args.size() == 2;
    if (!isTextInProgram(*this, value) && !isPlainStringVariable(value)) {
      generateIntExpr(*target.args[0]);
      emitOperation(rt_i_push, pos);
      if (two) {
        generateIntExpr(*target.args[1]);
        emitOperation(rt_i_push, pos);
      }
      generateIntStringExpr(value);
      if (two) {
        emitOperation(rt_i_pop, pos);
        emitOperation(rt_i_toidx, pos);
        emitPlace(rt_to, pos);
      }
      emitOperation(rt_i_pop, pos);
      emitOperation(rt_i_toidx, pos);
      emitPlace(rt_from, pos);
    } else {
      std::vector<PlaceAssignment> pairs{{target.args[0].get(), rt_from}};
      if (two) pairs.push_back({target.args[1].get(), rt_to});
      evaluateIntArguments(pairs, pos, &value);
    }
    emitIntVariable(two ? rt_i_sputp : rt_i_sputf, target);
    return;
  }
  if (isPlainStringVariable(value)) {
    emitIntVariable(rt_i_slet, value);
    emitByte(symbols.slotOf(target.varIndex), pos);
    return;
  }
  if (isSubstring(value) && !isSameCharacter(value)) {
    emitIntBounds(value);
    if (value.varIndex == target.varIndex) {
      emitIntVariable(rt_i_sself, target);
    } else {
      emitIntVariable(rt_i_sslet, value);
      emitByte(symbols.slotOf(target.varIndex), pos);
    }
    return;
  }
  generateIntStringExpr(value);
  emitIntVariable(rt_i_sput, target);
}

}  // namespace kvl
