// The byte code's emitters: one operation byte per call of a runtime
// routine, the inline operands after it, the fusing of a call with an
// address set up just before it, and the operation table rt_optab.

#include <string>

#include "codegen/code_generator.h"

namespace kvl {

namespace {

constexpr int kMaxOperations = 128;
constexpr int kStackEntries = 16;  // values rt_stack holds

}  // namespace

int32_t CodeGenerator::runtimeSymbol(std::string_view name) { return assembler.label(name); }

void CodeGenerator::emitOperation(std::string_view routine, const SourcePos& pos) {
  int number = 0;
  auto found = operationNumbers.find(routine);
  if (found != operationNumbers.end()) {
    number = found->second;
  } else if (operationNames.size() < kMaxOperations) {
    number = static_cast<int>(operationNames.size());
    operationNumbers.emplace(std::string(routine), number);
    operationNames.emplace_back(routine);
  } else {
    diagnostics.error(99, SourcePos{}, "this program needs more than 128 different operations");
  }
  assembler.byte(AsmExpr::of(optabLabel, 2 * number), OperandPart::Low, pos);
  countWaitingValues(routine, pos);
}

// Values wait on the runtime's floating-point stack from rt_push until
// rt_binop, rt_pop or INSTR's start takes them back; nothing checks the
// depth at run time, and a seventeenth value would overwrite what lies
// behind the stack, so an expression that needs more is refused here.
void CodeGenerator::countWaitingValues(std::string_view routine, const SourcePos& pos) {
  if (routine == "rt_push") {
    if (++waitingValues > kStackEntries && !stackOverflowReported) {
      stackOverflowReported = true;
      diagnostics.error(14, pos,
                        "this expression keeps more than " + std::to_string(kStackEntries) +
                            " values waiting at once, more than the runtime's stack holds: work "
                            "a part of it out in a statement of its own");
    }
  } else if (routine == "rt_binop" || routine == "rt_pop" || routine == "rt_instr_from" ||
             routine == "rt_uinstr_from") {
    if (waitingValues > 0) --waitingValues;
  }
}

void CodeGenerator::emitByte(int value, const SourcePos& pos) {
  assembler.bytes({static_cast<uint8_t>(value & 0xFF)}, pos);
}

void CodeGenerator::emitWord(const AsmExpr& value, const SourcePos& pos) {
  assembler.word(value, pos);
}

void CodeGenerator::emitPlace(std::string_view place, const SourcePos& pos) {
  assembler.byte(AsmExpr::of(runtimeSymbol(place)), OperandPart::Low, pos);
}

void CodeGenerator::setAddress(int32_t label, const SourcePos& pos) {
  pending.label = label;
  pending.set = true;
  const std::optional<int> slot = variableSlot(label);
  pending.slotMarker = slot ? *slot + 256 : 0;
  pending.pos = pos;
}

void CodeGenerator::emitCall(std::string_view routine, const SourcePos& pos) {
  if (!pending.set) {
    emitOperation(routine, pos);
    return;
  }
  const PendingAddress address = pending;
  pending = PendingAddress{};
  const std::optional<int> constant = constantNumber(address.label);
  const bool variable = address.slotMarker != 0;
  const int slot = address.slotMarker - 256;
  if (routine == "FLD0R" || routine == "FLD1R") {
    const bool first = routine == "FLD0R";
    if (variable) {
      emitOperation(first ? "rt_op_var" : "rt_op_var1", pos);
      emitByte(slot, pos);
    } else if (constant) {
      emitOperation(first ? "rt_op_cst0" : "rt_op_cst1", pos);
      emitByte(*constant, pos);
    } else {
      emitOperation(first ? "rt_op_ld0_at" : "rt_op_ld1_at", pos);
      emitWord(AsmExpr::of(address.label), pos);
    }
  } else if (routine == "FST0R") {
    if (variable) {
      emitOperation("rt_op_setvar", pos);
      emitByte(slot, pos);
    } else {
      emitOperation("rt_op_st0_at", pos);
      emitWord(AsmExpr::of(address.label), pos);
    }
  } else {
    diagnostics.error(99, pos,
                      "an address was set up for " + std::string(routine) +
                          ", which the machine does not carry one for");
  }
}

void CodeGenerator::emitVarPointer(int32_t label, std::string_view place, const SourcePos& pos) {
  const std::optional<int> slot = variableSlot(label);
  if (slot && place == "rt_var") {
    emitOperation("rt_op_varaddr", pos);
    emitByte(*slot, pos);
  } else {
    emitSetPointerLabel(place, label, pos);
  }
}

void CodeGenerator::emitVarAddress(int varIndex, const SourcePos& pos) {
  const int slot = slotOf(varIndex);
  emitOperation("rt_op_varaddr", pos);
  emitByte(slot, pos);
}

void CodeGenerator::emitJump(int32_t label, const SourcePos& pos) {
  emitOperation("rt_op_jump", pos);
  emitWord(AsmExpr::of(label), pos);
}

void CodeGenerator::emitNext(int varIndex, const SourcePos& pos) {
  const int slot = slotOf(varIndex);
  const bool wholeNext = options.intMode && !floatVariables.count(varIndex);
  emitOperation(wholeNext ? "rt_i_next" : "rt_op_next", pos);
  emitByte(slot, pos);
}

void CodeGenerator::emitToInt(std::string_view place, const SourcePos& pos) {
  emitOperation("rt_op_toint", pos);
  emitPlace(place, pos);
}

void CodeGenerator::emitSetPointer(std::string_view place, int value, const SourcePos& pos) {
  emitOperation("rt_op_setptr", pos);
  emitPlace(place, pos);
  emitWord(AsmExpr::number(value & 0xFFFF), pos);
}

void CodeGenerator::emitSetPointerLabel(std::string_view place, int32_t label,
                                        const SourcePos& pos) {
  emitOperation("rt_op_setptr", pos);
  emitPlace(place, pos);
  emitWord(AsmExpr::of(label), pos);
}

void CodeGenerator::emitChannel0(const SourcePos& pos) { emitOperation("rt_op_chan0", pos); }

void CodeGenerator::emitOperationTable() {
  assembler.comment("what each operation does");
  AsmItem keepInPage;
  keepInPage.kind = AsmItemKind::Reserve;
  keepInPage.operand = AsmExpr::number(0);
  keepInPage.noPageCross = static_cast<uint16_t>(2 * operationNames.size());
  assembler.add(std::move(keepInPage));
  assembler.defineLabel(optabLabel, SourcePos{});
  for (const std::string& name : operationNames)
    emitWord(AsmExpr::of(runtimeSymbol(name)), SourcePos{});
}

}  // namespace kvl
