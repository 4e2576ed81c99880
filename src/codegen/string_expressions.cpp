// String expressions: a text written in the program, a string variable, a
// substring of one, or a string function, described to the runtime as an
// address in rt_src and a length in rt_size; and the string assignments
// A$=..., A$(I)=... and A$(I,J)=....

#include <algorithm>
#include <string>

#include "codegen/code_generator.h"
#include "codegen/expression_predicates.h"

namespace kvl {

using enum RuntimeEntry;

// Routes a string expression to the emitter for its kind: a literal, a variable with or without
// subscripts, or a string function; what none of them takes ends in diagnostic 99. A literal goes
// out in one of several forms, depending on whether texts has a place for it and whether it has
// packed codes. Fetched texts, packed texts and XGET$ share fetchedTextCount, so the order of
// generation decides which operation each one gets. String assignments generate their right side
// through the same entry and, in the general case, keep their subscripts pushed meanwhile.
void CodeGenerator::generateStringExpr(const Expr& e) {
  if (e.kind == ExprKind::String) {
    generateStringConstant(e);
    return;
  }
  if (e.kind == ExprKind::Variable && (e.isString || e.varKind == VariableKind::String)) {
    generateStringVariable(e);
    return;
  }
  if (e.kind == ExprKind::Function && generateStringFunction(e)) return;
  diagnostics.notCompiled(99, e.pos, "this string expression is not implemented yet");
}

void CodeGenerator::generateStringConstant(const Expr& e) {
  const std::string& text = e.text;
  const std::vector<uint8_t>* packed = texts.packedCodes(text);
  const size_t packedSize = packed ? packed->size() : 0;
  // A text with a place is fetched from there, packed or not; only a text without one goes on to
  // the forms that name it by label.
  if (const std::optional<TextPlace> place = texts.place(text)) {
    emitFetchedText(text, *place, packed != nullptr, packedSize, e.pos);
    return;
  }
  if (!packed) {
    emitOperation(rt_op_str, e.pos);
    emitWord(AsmExpr::of(symbols.textSymbol(text)), e.pos);
    // The length operand is one byte, so a text of 300 characters is described with length 255.
    emitByte(static_cast<int>(std::min<size_t>(text.size(), 255)), e.pos);
    return;
  }
  emitPackedText(text, packedSize, e.pos);
}

void CodeGenerator::emitFetchedText(const std::string& text, const TextPlace& place, bool isPacked,
                                    size_t packedSize, const SourcePos& pos) {
  // The count is read before it grows: the text that finds it at 0 gets the plain operation, and
  // later ones get the _more form. emitPackedText and XGET$ advance the same counter.
  const bool more = fetchedTextCount++ > 0;
  if (!isPacked && place.bank == 0) {
    emitOperation(more ? rt_op_fstr_more : rt_op_fstr, pos);
    emitWord(AsmExpr::number(place.address), pos);
    emitByte(static_cast<int>(text.size()), pos);
  } else if (!isPacked) {
    // The bank byte follows the length only in this form; a place in bank 0 uses the shorter
    // operation above.
    emitOperation(more ? rt_op_bstr_more : rt_op_bstr, pos);
    emitWord(AsmExpr::number(place.address), pos);
    emitByte(static_cast<int>(text.size()), pos);
    emitByte(place.bank, pos);
  } else {
    // A packed text carries two lengths, the packed one first: 10 characters packed into 6 bytes
    // give 6, then 10. The bank byte is written even when it is 0.
    emitOperation(more ? rt_op_pfstr_more : rt_op_pfstr, pos);
    emitWord(AsmExpr::number(place.address), pos);
    emitByte(static_cast<int>(packedSize), pos);
    emitByte(static_cast<int>(text.size()), pos);
    emitByte(place.bank, pos);
  }
}

void CodeGenerator::emitPackedText(const std::string& text, size_t packedSize,
                                   const SourcePos& pos) {
  const bool more = fetchedTextCount++ > 0;
  // The text has no place here, so it is named by the label of its packed codes and needs no bank
  // byte.
  const int32_t packedLabel = symbols.packedTextSymbol(text);
  emitOperation(more ? rt_op_pstr_more : rt_op_pstr, pos);
  emitWord(AsmExpr::of(packedLabel), pos);
  emitByte(static_cast<int>(packedSize), pos);
  emitByte(static_cast<int>(text.size()), pos);
}

void CodeGenerator::generateStringVariable(const Expr& e) {
  const SourcePos& pos = e.pos;
  if (e.varIndex < 0) return;
  // --int: positions are whole numbers, not six-byte values.
  if (options.intMode) {
    ints.generateStringExpr(e);
    return;
  }
  if (e.args.empty()) {
    emitVarAddress(e.varIndex, pos);
    emitOperation(rt_string_get, pos);
    return;
  }
  checkSubscripts(e);
  const Expr* first = argumentAt(e, 0);
  const Expr* second = argumentAt(e, 1);
  // A$(I,I) with the same plain variable twice is a single character, so one operation with two
  // slot bytes replaces computing both subscripts and loading the address.
  if (e.args.size() == 2 && first && second && isPlainNumericVariable(*first) &&
      isPlainNumericVariable(*second) && first->varIndex == second->varIndex) {
    emitOperation(rt_op_sget_at, pos);
    emitByte(symbols.slotOf(first->varIndex), pos);
    emitByte(symbols.slotOf(e.varIndex), pos);
    return;
  }
  if (e.args.size() == 1 && first) {
    storeWhole(*first, rt_from);
    // A$(I) names no end, so rt_to gets the largest word and only the start limits the substring.
    emitSetPointer(rt_to, 0xFFFF, pos);
  } else if (first && second) {
    assignArguments({{first, rt_from}, {second, rt_to}}, pos, nullptr);
  }
  emitVarAddress(e.varIndex, pos);
  emitOperation(rt_substring, pos);
}

// False means nothing was emitted, and generateStringExpr then reports the expression as not
// implemented. This happens for an unlisted keyword and for CHR$, STR$ or HEX$ without an
// argument.
bool CodeGenerator::generateStringFunction(const Expr& e) {
  const SourcePos& pos = e.pos;
  const Expr* first = argumentAt(e, 0);
  switch (e.keyword) {
    case KeywordCode::InkeyS: emitOperation(rt_inkey, pos); return true;
    case KeywordCode::TimeS: emitOperation(rt_timestr, pos); return true;
    case KeywordCode::ChrS:
    case KeywordCode::StrS:
    case KeywordCode::HexS:
      if (!first) return false;
      generateNumericExpr(*first);
      emitOperation(e.keyword == KeywordCode::ChrS   ? rt_chr
                    : e.keyword == KeywordCode::StrS ? rt_str
                                                     : rt_hex,
                    pos);
      return true;
    case KeywordCode::XgetS: {
      const Expr* address = argumentAt(e, 1);
      const Expr* length = argumentAt(e, 2);
      if (e.args.size() != 3 || !first || !address || !length) return true;
      assignArguments({{first, rt_to}, {address, rt_src}, {length, rt_size}}, pos, nullptr);
      // XGET$ counts as a fetched text too, so a literal fetched after it gets a _more operation.
      emitOperation(fetchedTextCount++ > 0 ? rt_xget_more : rt_xget, pos);
      return true;
    }
    default: return false;
  }
}

void CodeGenerator::generateStringLet(const Stmt& stmt) {
  const Expr& target = *stmt.target;
  const Expr& value = *stmt.value;
  const SourcePos& pos = stmt.pos;
  if (!value.isString) {
    diagnostics.unrelatedError(42, pos, "expected a string");
    return;
  }
  checkSubscripts(target);
  if (target.args.empty()) {
    generateStringExpr(value);
    // This has to follow the value's code: a value such as B$(3,5) loads rt_from with its own
    // start. Start 0 is the first character.
    emitSetPointer(rt_from, 0, pos);
    emitVarAddress(target.varIndex, pos);
    emitOperation(rt_string_put, pos);
    return;
  }
  const Expr* first = argumentAt(target, 0);
  const Expr* second = argumentAt(target, 1);
  if (!first) return;
  const bool two = target.args.size() >= 2 && second;
  const RuntimeEntry put = two ? rt_string_put_part : rt_string_put;
  const WholeNumberFacts& facts = wholeNumbers();
  // Both subscripts must be known to stay in the integer range; one that is not sends the whole
  // assignment down the floating-point path.
  const bool whole =
      !options.romFp && facts.integerRange(*first) && (!two || facts.integerRange(*second));
  if (whole) {
    // A$(I,I)=value sets the position before the value's code runs, so nothing is pushed. That is
    // why this form asks for isCheap(value) and not just for matching subscripts.
    if (two && isPlainNumericVariable(*first) && isPlainNumericVariable(*second) &&
        first->varIndex == second->varIndex && isCheap(value)) {
      emitOperation(rt_op_sput_at, pos);
      emitByte(symbols.slotOf(first->varIndex), pos);
      generateStringExpr(value);
      emitVarAddress(target.varIndex, pos);
      emitOperation(put, pos);
      return;
    }
    generateWholeExpr(*first);
    // The subscripts are computed before the value but wait on the stack, because the value's code
    // may load rt_from and rt_to itself.
    emitOperation(rt_push, pos);
    if (two) {
      generateWholeExpr(*second);
      emitOperation(rt_push, pos);
    }
    generateStringExpr(value);
    if (two) {
      // The last one pushed comes off first. For A$(3,5), 5 goes to rt_to unchanged, then 3 is
      // popped and decreased to 2 for rt_from: a start counted from 0 and an end just past the
      // last character, 5-2=3 characters.
      emitOperation(rt_pop, pos);
      emitOperation(mentionsVariable(second) ? rt_iv_store : rt_ia_store, pos);
      emitPlace(rt_to, pos);
    }
    emitOperation(rt_pop, pos);
    const bool varFirst = mentionsVariable(first);
    emitOperation(varFirst ? rt_iv_dec : rt_ia_dec, pos);
    emitOperation(varFirst ? rt_iv_store : rt_ia_store, pos);
    emitPlace(rt_from, pos);
    emitVarAddress(target.varIndex, pos);
    emitOperation(put, pos);
    return;
  }
  generateNumericExpr(*first);
  emitOperation(rt_push, pos);
  if (two) {
    generateNumericExpr(*second);
    emitOperation(rt_push, pos);
  }
  generateStringExpr(value);
  if (two) {
    // There is no rt_pop for the second subscript: rt_binop takes it from the stack as an operand
    // of this addition, so the rt_pop below finds the first subscript.
    loadConstant(AtariFloat{}, pos);
    emitOperation(rt_binop, pos);
    emitOperation(FADD, pos);
    emitToInt(rt_to, pos);
  }
  emitOperation(rt_pop, pos);
  emitToInt(rt_from, pos);
  // Same step from a start counted from 1 to one counted from 0 as in the whole-number path, done
  // after the conversion to an integer.
  emitOperation(rt_from_dec, pos);
  emitVarAddress(target.varIndex, pos);
  emitOperation(put, pos);
}

}  // namespace kvl
