// The byte code's emitters: one operation byte per call of a runtime
// routine, the inline operands after it, the fusing of a call with an
// address set up just before it. The table of the operations, rt_optab, is
// one of the tables after the code (table_emitter.cpp).

#include <algorithm>
#include <string>

#include "codegen/code_generator.h"
#include "codegen/expression_predicates.h"

namespace kvl {

using enum RuntimeEntry;

namespace {

constexpr int kStackEntries = 16;  // values rt_stack holds
constexpr int kStringStackEntries = 8;  // strings rt_str_stack holds (STRWAITS)
constexpr int kStringEntryBytes = 4;    // an address and a length

}  // namespace

int32_t CodeGenerator::runtimeSymbol(RuntimeEntry entry) { return operationTable_.symbol(entry); }

void CodeGenerator::emitOperation(RuntimeEntry routine, const SourcePos& pos) {
  const std::optional<int> number = operationTable_.number(routine);
  if (!number)
    diagnostics.unrelatedError(99, SourcePos{},
                               "this program needs more than 128 different operations");
  assembler.byte(AsmExpr::of(operationTable_.tableLabel(), 2 * number.value_or(0)),
                 OperandPart::Low, pos);
  countWaitingValues(routine, pos);
}

// Values wait on the runtime's floating-point stack from rt_push until
// rt_binop, rt_pop or INSTR's start takes them back; nothing checks the
// depth at run time, and a seventeenth value would overwrite what lies
// behind the stack, so an expression that needs more is refused here.
void CodeGenerator::countWaitingValues(RuntimeEntry routine, const SourcePos& pos) {
  if (routine == rt_push) {
    if (++waitingValues > kStackEntries && !stackOverflowReported) {
      stackOverflowReported = true;
      diagnostics.unrelatedError(
          14, pos,
          "this expression keeps more than " + std::to_string(kStackEntries) +
              " values waiting at once, more than the runtime's stack holds: work "
              "a part of it out in a statement of its own");
    }
  } else if (routine == rt_binop || routine == rt_pop || routine == rt_instr_from ||
             routine == rt_uinstr_from) {
    if (waitingValues > 0) --waitingValues;
  }
}

// A string that waits in rt_src2 would be overwritten by the strings its
// partner makes wait there, so it waits in the string stack instead, one
// entry for each level of such nesting. Programs that nest nothing keep
// rt_str_push. Nothing checks the depth at run time; an expression that
// nests deeper than the stack holds is refused here.
std::optional<int> CodeGenerator::beginStringWait(const Expr& partner, const SourcePos& pos) {
  if (!makesStringsWait(&partner)) {
    emitOperation(rt_str_push, pos);
    return std::nullopt;
  }
  const int entry = stringsOnStack++;
  if (entry >= kStringStackEntries && !stringStackOverflowReported) {
    stringStackOverflowReported = true;
    diagnostics.unrelatedError(
        14, pos,
        "this expression keeps more than " + std::to_string(kStringStackEntries + 1) +
            " strings waiting at once for comparisons and INSTR, more than the "
            "runtime holds: work a part of it out in a statement of its own");
  }
  emitOperation(rt_str_push_at, pos);
  emitByte(entry * kStringEntryBytes, pos);
  return entry;
}

void CodeGenerator::endStringWait(std::optional<int> entry, const SourcePos& pos) {
  if (!entry) return;
  emitOperation(rt_str_pop_at, pos);
  emitByte(*entry * kStringEntryBytes, pos);
  --stringsOnStack;
}

void CodeGenerator::emitByte(int value, const SourcePos& pos) {
  // One vector serves every byte: the assembler copies what it is given.
  oneByte_[0] = static_cast<uint8_t>(value & 0xFF);
  assembler.bytes(oneByte_, pos);
}

void CodeGenerator::emitWord(const AsmExpr& value, const SourcePos& pos) {
  assembler.word(value, pos);
}

void CodeGenerator::emitPlace(RuntimeEntry place, const SourcePos& pos) {
  assembler.byte(AsmExpr::of(runtimeSymbol(place)), OperandPart::Low, pos);
}

// A variable by its slot, a numbered constant by its number, any other
// label by its address.
void CodeGenerator::emitLoad(int32_t label, bool intoFr1, const SourcePos& pos) {
  if (const std::optional<int> slot = symbols.variableSlot(label)) {
    emitOperation(intoFr1 ? rt_op_var1 : rt_op_var, pos);
    emitByte(*slot, pos);
  } else if (const std::optional<int> constant = symbols.constantNumber(label)) {
    emitOperation(intoFr1 ? rt_op_cst1 : rt_op_cst0, pos);
    emitByte(*constant, pos);
  } else {
    emitOperation(intoFr1 ? rt_op_ld1_at : rt_op_ld0_at, pos);
    emitWord(AsmExpr::of(label), pos);
  }
}

void CodeGenerator::emitLoadFr0(int32_t label, const SourcePos& pos) { emitLoad(label, false, pos); }

void CodeGenerator::emitLoadFr1(int32_t label, const SourcePos& pos) { emitLoad(label, true, pos); }

void CodeGenerator::emitStoreFr0(int32_t label, const SourcePos& pos) {
  if (const std::optional<int> slot = symbols.variableSlot(label)) {
    emitOperation(rt_op_setvar, pos);
    emitByte(*slot, pos);
  } else {
    emitOperation(rt_op_st0_at, pos);
    emitWord(AsmExpr::of(label), pos);
  }
}

void CodeGenerator::emitVarPointer(int32_t label, RuntimeEntry place, const SourcePos& pos) {
  const std::optional<int> slot = symbols.variableSlot(label);
  if (slot && place == rt_var) {
    emitOperation(rt_op_varaddr, pos);
    emitByte(*slot, pos);
  } else {
    emitSetPointerLabel(place, label, pos);
  }
}

void CodeGenerator::emitVarAddress(int varIndex, const SourcePos& pos) {
  const int slot = symbols.slotOf(varIndex);
  emitOperation(rt_op_varaddr, pos);
  emitByte(slot, pos);
}

void CodeGenerator::emitJump(int32_t label, const SourcePos& pos) {
  emitOperation(rt_op_jump, pos);
  emitWord(AsmExpr::of(label), pos);
}

void CodeGenerator::emitNext(int varIndex, const SourcePos& pos) {
  const int slot = symbols.slotOf(varIndex);
  const bool wholeNext = options.intMode && !ints.isFloatVariable(varIndex);
  // The whole-number NEXT reads the GOSUB stack itself (kvl_i_next; the
  // other NEXTs through kvl_next_sub).
  emitOperation(wholeNext ? kvl_i_next : rt_op_next, pos);
  emitByte(slot, pos);
}

void CodeGenerator::emitToInt(RuntimeEntry place, const SourcePos& pos) {
  emitOperation(rt_op_toint, pos);
  emitPlace(place, pos);
}

void CodeGenerator::emitSetPointer(RuntimeEntry place, int value, const SourcePos& pos) {
  emitOperation(rt_op_setptr, pos);
  emitPlace(place, pos);
  emitWord(AsmExpr::number(value & 0xFFFF), pos);
}

void CodeGenerator::emitSetPointerLabel(RuntimeEntry place, int32_t label,
                                        const SourcePos& pos) {
  emitOperation(rt_op_setptr, pos);
  emitPlace(place, pos);
  emitWord(AsmExpr::of(label), pos);
}

void CodeGenerator::emitChannel0(const SourcePos& pos) { emitOperation(rt_op_chan0, pos); }

}  // namespace kvl
