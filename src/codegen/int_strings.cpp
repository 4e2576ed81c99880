// --int: string values and string assignment, with their positions and
// lengths as whole numbers in IA; A$(I,I), one character, has operations
// of its own.

#include <string>

#include "codegen/int_generator.h"
#include "codegen/int_support.h"
#include "codegen/symbol_table.h"
#include "codegen/text_placement.h"

namespace kvl {

using namespace intgen;
using enum RuntimeEntry;

namespace {

// A literal that the text placement marks as fetched does not count, so it takes the longer way in
// generateStringLet.
bool isTextInProgram(const TextPlacement& texts, const Expr& e) {
  return e.kind == ExprKind::String && !texts.isFetched(e.text);
}

// Also holds for A$(I,I), so callers that have a shorter form for one character must test
// isSameCharacter as well.
bool isSubstring(const Expr& e) {
  return e.kind == ExprKind::Variable && e.varKind == VariableKind::String && e.varIndex >= 0 &&
         (e.args.size() == 1 || e.args.size() == 2) && e.args[0] &&
         (e.args.size() == 1 || e.args[1]);
}

}  // namespace

void IntGenerator::emitCharOp(const Expr& var, const CharacterForms& forms) {
  gen.checkSubscripts(var);
  const Expr& position = *var.args[0];
  if (isIntVariable(position)) {
    emitVariable(forms.atVariable, position);
    gen.emitByte(symbols_.slotOf(var.varIndex), var.pos);
    return;
  }
  generateExpr(position);
  emitVariable(forms.inIa, var);
}

// The bounds of A$(i) or A$(i,j) into rt_from and rt_to.
void IntGenerator::emitBounds(const Expr& var) {
  gen.checkSubscripts(var);
  if (var.args.size() == 1) {
    emitIntoPlace(*var.args[0], rt_from);
    // A$(3) has no end, so rt_to gets the largest 16-bit number, which no position can exceed.
    gen.emitSetPointer(rt_to, 0xFFFF, var.pos);
  } else {
    evaluateArguments({{var.args[0].get(), rt_from}, {var.args[1].get(), rt_to}}, var.pos,
                      nullptr);
  }
}

// The tests run from the narrowest form to the widest: A$(I,I) would also pass isSubstring, so it
// must be asked about first.
void IntGenerator::generateStringExpr(const Expr& e) {
  const SourcePos& pos = e.pos;
  if (isPlainStringVariable(e)) {
    emitVariable(rt_i_sget, e);
    return;
  }
  if (isSameCharacter(e)) {
    emitCharOp(e, {rt_i_chget, rt_i_chget_v});
    return;
  }
  if (isSubstring(e)) {
    emitBounds(e);
    emitVariable(rt_i_ssub, e);
    return;
  }
  const bool strOrChr = e.kind == ExprKind::Function &&
                        (e.keyword == KeywordCode::StrS || e.keyword == KeywordCode::ChrS) &&
                        e.args.size() == 1 && e.args[0];
  if (!strOrChr) {
    gen.generateStringExpr(e);
    return;
  }
  const Expr& arg = *e.args[0];
  // STR$ keeps the fraction of a floating point argument by taking the ordinary routine. CHR$ goes
  // through generateExpr whatever its argument is.
  if (e.keyword == KeywordCode::StrS && isFloatExpr(arg)) {
    generateFloatPart(arg);
    gen.emitOperation(rt_str, pos);
    return;
  }
  generateExpr(arg);
  gen.emitOperation(e.keyword == KeywordCode::StrS ? rt_i_str : rt_i_chr, pos);
}

void IntGenerator::generateStringLet(const Stmt& stmt) {
  const Expr& target = *stmt.target;
  const Expr& value = *stmt.value;
  const SourcePos& pos = stmt.pos;
  if (!value.isString) {
    diagnostics_.unrelatedError(42, value.pos, "expected a string");
    return;
  }
  gen.checkSubscripts(target);
  if (isSameCharacter(target) && isOneCharacter(value)) {
    emitCharOp(target, {rt_i_chput, rt_i_chput_v});
    // The character is the last operand, after those that emitCharOp has written.
    gen.emitByte(static_cast<uint8_t>(value.text[0]), pos);
    return;
  }
  if (isSubstring(target)) {
    const bool two = target.args.size() == 2;
    // Working out such a value can itself use rt_from and rt_to, as B$(2,3) does through
    // emitBounds. The target's subscripts therefore wait on the stack until the value is done.
    if (!isTextInProgram(texts_, value) && !isPlainStringVariable(value)) {
      generateExpr(*target.args[0]);
      gen.emitOperation(rt_i_push, pos);
      if (two) {
        generateExpr(*target.args[1]);
        gen.emitOperation(rt_i_push, pos);
      }
      generateStringExpr(value);
      if (two) {
        // The stack gives back the last subscript first. For A$(2,4) the 4 comes off into rt_to
        // and then the 2 into rt_from.
        gen.emitOperation(rt_i_pop, pos);
        gen.emitOperation(rt_i_toidx, pos);
        gen.emitPlace(rt_to, pos);
      }
      gen.emitOperation(rt_i_pop, pos);
      gen.emitOperation(rt_i_toidx, pos);
      gen.emitPlace(rt_from, pos);
    } else {
      std::vector<PlaceAssignment> pairs{{target.args[0].get(), rt_from}};
      if (two) pairs.push_back({target.args[1].get(), rt_to});
      evaluateArguments(pairs, pos, &value);
    }
    // rt_i_sputf is the form without an end; on that path rt_to has not been set.
    emitVariable(two ? rt_i_sputp : rt_i_sputf, target);
    return;
  }
  if (isPlainStringVariable(value)) {
    emitVariable(rt_i_slet, value);
    gen.emitByte(symbols_.slotOf(target.varIndex), pos);
    return;
  }
  if (isSubstring(value) && !isSameCharacter(value)) {
    emitBounds(value);
    // A string assigned a part of itself, as in A$=A$(3), has an operation of its own that names
    // the string once, so no slot byte follows.
    if (value.varIndex == target.varIndex) {
      emitVariable(rt_i_sself, target);
    } else {
      emitVariable(rt_i_sslet, value);
      gen.emitByte(symbols_.slotOf(target.varIndex), pos);
    }
    return;
  }
  generateStringExpr(value);
  emitVariable(rt_i_sput, target);
}

}  // namespace kvl
