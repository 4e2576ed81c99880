// String expressions: a text written in the program, a string variable, a
// substring of one, or a string function, described to the runtime as an
// address in rt_src and a length in rt_size; and the string assignments
// A$=..., A$(I)=... and A$(I,J)=....

#include <algorithm>
#include <string>

#include "codegen/code_generator.h"

namespace kvl {

using enum RuntimeEntry;

namespace {

const Expr* argument(const Expr& e, size_t i) {
  return i < e.args.size() ? e.args[i].get() : nullptr;
}

}  // namespace

void CodeGenerator::generateStringExpr(const Expr& e) {
  const SourcePos& pos = e.pos;
  if (e.kind == ExprKind::String) {
    const std::string& text = e.text;
    auto packed = packedCodes.find(text);
    const bool isPacked = packed != packedCodes.end();
    const bool fetching = options.textUnderRom || options.textInBanks > 0;
    if (fetching && text.size() >= 8 && text.size() <= 255) {
      std::optional<TextPlace> place;
      auto found = textPlaces.find(text);
      if (found != textPlaces.end())
        place = found->second;
      else
        place = placeText(text);
      if (place) {
        const bool more = fetchedTextCount++ > 0;
        if (!isPacked && place->bank == 0) {
          emitOperation(more ? rt_op_fstr_more : rt_op_fstr, pos);
          emitWord(AsmExpr::number(place->address), pos);
          emitByte(static_cast<int>(text.size()), pos);
        } else if (!isPacked) {
          emitOperation(more ? rt_op_bstr_more : rt_op_bstr, pos);
          emitWord(AsmExpr::number(place->address), pos);
          emitByte(static_cast<int>(text.size()), pos);
          emitByte(place->bank, pos);
        } else {
          emitOperation(more ? rt_op_pfstr_more : rt_op_pfstr, pos);
          emitWord(AsmExpr::number(place->address), pos);
          emitByte(static_cast<int>(packed->second.size()), pos);
          emitByte(static_cast<int>(text.size()), pos);
          emitByte(place->bank, pos);
        }
        return;
      }
    }
    if (!isPacked) {
      emitOperation(rt_op_str, pos);
      emitWord(AsmExpr::of(textSymbol(text)), pos);
      emitByte(static_cast<int>(std::min<size_t>(text.size(), 255)), pos);
      return;
    }
    const bool more = fetchedTextCount++ > 0;
    auto label = packedTextLabels.find(text);
    int32_t packedLabel = 0;
    if (label != packedTextLabels.end()) {
      packedLabel = label->second;
    } else {
      packedLabel = assembler.newLabel("packed_" + std::to_string(packedTextList.size()));
      packedTextLabels.emplace(text, packedLabel);
      packedTextList.emplace_back(text, packedLabel);
    }
    emitOperation(more ? rt_op_pstr_more : rt_op_pstr, pos);
    emitWord(AsmExpr::of(packedLabel), pos);
    emitByte(static_cast<int>(packed->second.size()), pos);
    emitByte(static_cast<int>(text.size()), pos);
    return;
  }

  if (e.kind == ExprKind::Variable && (e.isString || e.varKind == VariableKind::String)) {
    if (e.varIndex < 0) return;
    // --int: positions are whole numbers, not six-byte values.
    if (options.intMode) {
      generateIntStringExpr(e);
      return;
    }
    if (e.args.empty()) {
      emitVarAddress(e.varIndex, pos);
      emitOperation(rt_string_get, pos);
      return;
    }
    checkSubscripts(e);
    const Expr* first = argument(e, 0);
    const Expr* second = argument(e, 1);
    if (e.args.size() == 2 && first && second && isPlainNumericVariable(*first) &&
        isPlainNumericVariable(*second) && first->varIndex == second->varIndex) {
      emitOperation(rt_op_sget_at, pos);
      emitByte(slotOf(first->varIndex), pos);
      emitByte(slotOf(e.varIndex), pos);
      return;
    }
    if (e.args.size() == 1 && first) {
      storeWhole(*first, rt_from);
      emitSetPointer(rt_to, 0xFFFF, pos);
    } else if (first && second) {
      assignArguments({{first, rt_from}, {second, rt_to}}, pos, nullptr);
    }
    emitVarAddress(e.varIndex, pos);
    emitOperation(rt_substring, pos);
    return;
  }

  if (e.kind == ExprKind::Function) {
    const Expr* first = argument(e, 0);
    switch (e.keyword) {
      case KeywordCode::InkeyS: emitOperation(rt_inkey, pos); return;
      case KeywordCode::TimeS: emitOperation(rt_timestr, pos); return;
      case KeywordCode::ChrS:
      case KeywordCode::StrS:
      case KeywordCode::HexS: {
        if (!first) break;
        generateNumericExpr(*first);
        emitOperation(e.keyword == KeywordCode::ChrS   ? rt_chr
                      : e.keyword == KeywordCode::StrS ? rt_str
                                                       : rt_hex,
                      pos);
        return;
      }
      case KeywordCode::XgetS: {
        const Expr* bank = argument(e, 0);
        const Expr* address = argument(e, 1);
        const Expr* length = argument(e, 2);
        if (e.args.size() != 3 || !bank || !address || !length) return;
        noteBankUse(*bank);
        assignArguments({{bank, rt_to}, {address, rt_src}, {length, rt_size}}, pos, nullptr);
        emitOperation(fetchedTextCount++ > 0 ? rt_xget_more : rt_xget, pos);
        return;
      }
      default: break;
    }
  }
  diagnostics.error(99, pos, "this string expression is not implemented yet");
}

void CodeGenerator::generateStringLet(const Stmt& stmt) {
  const Expr& target = *stmt.target;
  const Expr& value = *stmt.value;
  const SourcePos& pos = stmt.pos;
  if (!value.isString) {
    diagnostics.error(42, pos, "expected a string");
    return;
  }
  checkSubscripts(target);
  if (target.args.empty()) {
    generateStringExpr(value);
    emitSetPointer(rt_from, 0, pos);
    emitVarAddress(target.varIndex, pos);
    emitOperation(rt_string_put, pos);
    return;
  }
  const Expr* first = argument(target, 0);
  const Expr* second = argument(target, 1);
  if (!first) return;
  const bool two = target.args.size() >= 2 && second;
  const RuntimeEntry put = two ? rt_string_put_part : rt_string_put;
  const bool whole = !options.romFp && integerRange(*first) && (!two || integerRange(*second));
  if (whole) {
    if (two && isPlainNumericVariable(*first) && isPlainNumericVariable(*second) &&
        first->varIndex == second->varIndex && isCheap(value)) {
      emitOperation(rt_op_sput_at, pos);
      emitByte(slotOf(first->varIndex), pos);
      generateStringExpr(value);
      emitVarAddress(target.varIndex, pos);
      emitOperation(put, pos);
      return;
    }
    generateWholeExpr(*first);
    emitOperation(rt_push, pos);
    if (two) {
      generateWholeExpr(*second);
      emitOperation(rt_push, pos);
    }
    generateStringExpr(value);
    if (two) {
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
    loadConstant(AtariFloat{}, pos);
    emitOperation(rt_binop, pos);
    emitOperation(FADD, pos);
    emitToInt(rt_to, pos);
  }
  emitOperation(rt_pop, pos);
  emitToInt(rt_from, pos);
  emitOperation(rt_from_dec, pos);
  emitVarAddress(target.varIndex, pos);
  emitOperation(put, pos);
}

}  // namespace kvl
