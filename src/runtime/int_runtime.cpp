// The whole-number runtime text of --int: the writer's building blocks,
// the order of the sections, and the routines for values, the value stack,
// additions and subtractions, signs, products, quotients and comparisons.
//
// Every byte loop is unrolled here, when the text is written: the routines
// have no run-time loop over the four bytes of a number.

#include "runtime/int_runtime.h"

#include <string>

#include "runtime/int_runtime_writer.h"

namespace kvl {

namespace intrt {

// Builds 6502 assembler source as one string: C++ code appends instructions and labels to an
// IntText, and nothing is computed here at the time the text is written. The IntText methods turn
// recurring tasks, such as fetching an operand or handling four bytes in a row, into instruction
// sequences, and the write... functions put these together into routines. At run time the routines
// take operands from the bytes at rt_pc, work in FR0 and FR1, and pass carry, sign and zero flags
// from one sequence to the next. Several routines have no ending of their own and run on into the
// one written after them, so the order of the calls is part of the program's logic.
std::string byteOf(std::string_view base, int n) {
  std::string text(base);
  if (n != 0) text += "+" + std::to_string(n);
  return text;
}

void IntText::appendLine(std::string_view text) {
  text_ += text;
  text_ += '\n';
}

// The eight blanks keep instructions apart from labels and equates, which appendLine puts in the
// first column.
void IntText::appendInstruction(std::string_view text) {
  text_ += "        ";
  text_ += text;
  text_ += '\n';
}

// The views are read before the call returns, so a caller may pass c_str() of a temporary string
// that lives only to the end of the statement.
void IntText::code(std::initializer_list<std::string_view> instructions) {
  for (std::string_view i : instructions) appendInstruction(i);
}

// Writes the comment lines and then the label, but no instruction. Whatever stands before it runs
// straight into the new routine unless it ended with rts or a jump.
void IntText::routine(std::string_view name, std::initializer_list<std::string_view> comment) {
  for (std::string_view line : comment) appendLine("; " + std::string(line));
  appendLine(name);
}

// Leaves the operand byte in X and in A, with Y = 0 and rt_pc one further. The flags afterwards
// come from the increment of rt_pc and not from the byte, so a caller that wants to test the byte
// must compare it again. Carry is untouched. The label becomes part of the text, so each use needs
// a name of its own.
void IntText::fetchInlineByte(std::string_view label) {
  code({"ldy #0", "lda (rt_pc),y", "tax", "inc rt_pc"});
  appendInstruction("bne " + std::string(label));
  appendInstruction("inc rt_pc+1");
  appendLine(label);
}

// X is the variable's number, an index into the two address tables; the address stays in rt_var
// for later (rt_var),y accesses.
void IntText::fetchInlineVar(std::string_view label) {
  fetchInlineByte(label);
  code({"lda kvl_varlo,x", "sta rt_var", "lda kvl_varhi,x", "sta rt_var+1"});
}

// Expects the variable's number in X, as fetchInlineByte leaves it. Unlike fetchInlineVar it uses
// rt_tmp16, so rt_var keeps its value.
void IntText::loadVarPointer() {
  code({"lda kvl_varlo,x", "sta rt_tmp16", "lda kvl_varhi,x", "sta rt_tmp16+1"});
}

// Adds n to the low byte of rt_pc and touches the high byte only on a carry: with rt_pc = $20FE
// and n = 4 the low byte becomes $02 and the high byte $21. The adc changes A, carry and V, so a
// result held in those flags must be used before this.
void IntText::skipInlineBytes(int n, std::string_view label) {
  code({"lda rt_pc", "clc"});
  appendInstruction("adc #" + std::to_string(n));
  appendInstruction("sta rt_pc");
  appendInstruction("bcc " + std::string(label));
  appendInstruction("inc rt_pc+1");
  appendLine(label);
}

// Clears only the three upper bytes. FR0 itself is left alone, so that a caller can store a byte
// there and have it widened to 32 bits without a sign.
void IntText::clearFr0() { code({"lda #0", "sta FR0+1", "sta FR0+2", "sta FR0+3"}); }

// ORs the four bytes together in A, so the zero flag is set just when the whole number is nought.
// A branch on it must follow before another instruction changes the flag.
void IntText::testZero(std::string_view operand) {
  appendInstruction("lda " + std::string(operand));
  for (int n = 1; n < 4; ++n) appendInstruction("ora " + byteOf(operand, n));
}

// Works from the lowest byte up. lda and sta leave carry alone, so for adc and sbc the carry or
// borrow travels from byte to byte; the caller must set it first with clc or sec. `to` may be the
// same place as `a` or `b`, because each byte is read before it is overwritten.
void IntText::bytewise(std::string_view a, std::string_view op, std::string_view b,
                       std::string_view to, int count) {
  for (int n = 0; n < count; ++n) {
    appendInstruction("lda " + byteOf(a, n));
    appendInstruction(std::string(op) + " " + byteOf(b, n));
    appendInstruction("sta " + byteOf(to, n));
  }
}

void IntText::copy(std::string_view from, std::string_view to, int count) {
  for (int n = 0; n < count; ++n) {
    appendInstruction("lda " + byteOf(from, n));
    appendInstruction("sta " + byteOf(to, n));
  }
}

// Runs from byte 3 down to byte 0, so Y ends at 0 and one dey between the bytes is enough. The
// pointer must be in zero page, as the (pointer),y form demands; `store` picks the direction, from
// place to pointer when true.
void IntText::copyThrough(std::string_view pointer, std::string_view place, bool store) {
  const std::string indirect = "(" + std::string(pointer) + "),y";
  appendInstruction("ldy #3");
  for (int n = 3; n >= 0; --n) {
    if (store) {
      appendInstruction("lda " + byteOf(place, n));
      appendInstruction("sta " + indirect);
    } else {
      appendInstruction("lda " + indirect);
      appendInstruction("sta " + byteOf(place, n));
    }
    if (n > 0) appendInstruction("dey");
  }
}

namespace {

// Only equates and comments, no instructions. rt_i_ep is a two-byte pointer, $F5 and $F6, which is
// why the next name starts at $F7.
void writeHeader(IntText& t) {
  t.appendLine("; ---- Whole numbers, 32 bits, error 11 on overflow");
  t.appendLine("rt_i_t   = $E6                  ; scratch, eight bytes (FR2 and on)");
  t.appendLine("rt_i_ep  = $F5                  ; where an element of an array is");
  t.appendLine("rt_i_n   = $F7");
  t.appendLine("rt_i_sg  = $F8                  ; a sign, in bit 7");
  t.appendLine(";");
  t.appendLine("; IA is FR0..FR0+3, IB is FR1..FR1+3, lowest byte first; a whole-number");
  t.appendLine("; variable holds its value in the first four of its six bytes. Operands");
  t.appendLine("; follow the operation byte and are read through rt_pc.");
}

// One of the additions and subtractions with a variable or a constant;
// `carry` is "clc" or "sec", `op` "adc" or "sbc".
void writeWithVariable(IntText& t, const std::string& name, const char* carry, const char* op) {
  // Carry is set after the operand fetch and then lives through the whole chain, since ldy, iny,
  // lda and sta do not change it.
  t.fetchInlineByte(name + "_x");
  t.loadVarPointer();
  t.appendInstruction(carry);
  t.appendInstruction("ldy #0");
  for (int n = 0; n < 4; ++n) {
    t.appendInstruction("lda " + fr0Byte(n));
    t.appendInstruction(std::string(op) + " (rt_tmp16),y");
    t.appendInstruction("sta " + fr0Byte(n));
    if (n < 3) t.appendInstruction("iny");
  }
  // The check has to see V as the last adc or sbc left it; the sta between them does not alter it.
  t.checkOverflow();
  t.appendInstruction("rts");
}

// Here the operand is read in place through rt_pc with Y = 0..3, and rt_pc moves only after the
// sum is complete.
void writeWithConstant(IntText& t, const std::string& name, const char* carry, const char* op) {
  t.appendInstruction(carry);
  t.appendInstruction("ldy #0");
  for (int n = 0; n < 4; ++n) {
    t.appendInstruction("lda " + fr0Byte(n));
    t.appendInstruction(std::string(op) + " (rt_pc),y");
    t.appendInstruction("sta " + fr0Byte(n));
    if (n < 3) t.appendInstruction("iny");
  }
  // Must stand before skipInlineBytes, whose own adc would replace the V flag of the sum.
  t.checkOverflow();
  t.skipInlineBytes(4, name + "_on");
  t.appendInstruction("rts");
}

void writeAddByte(IntText& t) {
  t.routine("rt_i_vaddkb", {"rt_i_vaddkb V B: IA = V + B; error 11 past 2147483647."});
  // rt_i_var takes V and moves rt_pc on to B, then control runs on into rt_i_addkb, which takes B
  // from there.
  t.appendInstruction("jsr rt_i_var");
  t.routine("rt_i_addkb",
            {"rt_i_addkb B: IA = IA + B (0..255); the carry goes only as far as it",
             "reaches; error 11 when the highest byte becomes $80. Spoils A, X, Y."});
  t.fetchInlineByte("rt_i_addkb_x");
  // inc sets no carry, but a byte that becomes 0 has wrapped, so bne leaves as soon as the carry
  // stops. The highest byte can reach $80 here only from $7F: $7FFFFFFF + 1 gives $80000000 and
  // error 11, while -1 + 1 turns $FF into 0 and is fine.
  t.code({"txa", "clc", "adc FR0", "sta FR0", "bcc rt_i_addkb_done", "inc FR0+1",
          "bne rt_i_addkb_done", "inc FR0+2", "bne rt_i_addkb_done", "inc FR0+3", "lda FR0+3",
          "cmp #$80", "beq rt_i_kb_ovf"});
  t.label("rt_i_addkb_done");
  t.appendInstruction("rts");
}

void writeSubtractByte(IntText& t) {
  t.routine("rt_i_vsubkb", {"rt_i_vsubkb V B: IA = V - B; error 11 below -2147483648."});
  t.appendInstruction("jsr rt_i_var");
  t.routine("rt_i_subkb",
            {"rt_i_subkb B: IA = IA - B (0..255); the borrow goes only as far as it",
             "reaches; error 11 when the highest byte was $80 before it is taken.",
             "Spoils A, X, Y, rt_tmp2."});
  t.fetchInlineByte("rt_i_subkb_x");
  // B goes through rt_tmp2 because sbc cannot take X as its operand. dec reports no borrow, so
  // each byte is tested for 0 before it is lowered: $00010000 - 1 makes FR0 = $FF, takes FR0+1
  // from 0 to $FF, finds FR0+2 = 1 and lowers it to 0 in rt_i_subkb_2, giving $0000FFFF.
  t.code({"stx rt_tmp2", "lda FR0", "sec", "sbc rt_tmp2", "sta FR0", "bcs rt_i_subkb_done",
          "lda FR0+1", "bne rt_i_subkb_1", "dec FR0+1", "lda FR0+2", "bne rt_i_subkb_2",
          "dec FR0+2", "lda FR0+3", "cmp #$80", "beq rt_i_kb_ovf", "dec FR0+3", "rts"});
  t.label("rt_i_subkb_2");
  t.code({"dec FR0+2", "rts"});
  t.label("rt_i_subkb_1");
  t.appendInstruction("dec FR0+1");
  t.label("rt_i_subkb_done");
  t.appendInstruction("rts");
  // Both byte forms branch here; what A holds does not matter, as rt_i_ovf loads the error number
  // itself.
  t.routine("rt_i_kb_ovf", {"rt_i_kb_ovf: error 11, for the byte forms."});
  t.appendInstruction("jmp rt_i_ovf");
}

}  // namespace

void writeValues(IntText& t) {
  t.appendLine("; A variable into IA or IB; IA into a variable.");
  t.appendLine("; rt_i_var V: IA = variable V. Spoils A, X, Y, rt_tmp16.");
  t.label("rt_i_var");
  t.fetchInlineByte("rt_i_var_x");
  t.loadVarPointer();
  t.copyThrough("rt_tmp16", "FR0", false);
  t.appendInstruction("rts");
  t.routine("rt_i_var1", {"rt_i_var1 V: IB = variable V. Spoils A, X, Y, rt_tmp16."});
  t.fetchInlineByte("rt_i_var1_x");
  t.loadVarPointer();
  t.copyThrough("rt_tmp16", "FR1", false);
  t.appendInstruction("rts");
  t.routine("rt_i_set", {"rt_i_set V: variable V = IA. Spoils A, X, Y, rt_tmp16."});
  t.fetchInlineByte("rt_i_set_x");
  t.loadVarPointer();
  // Writes the first four bytes of the variable; the other two of its six are not touched.
  t.copyThrough("rt_tmp16", "FR0", true);
  t.appendInstruction("rts");

  t.appendLine("; A number the program wrote, its four bytes after the operation.");
  t.appendLine("; rt_i_cst K: IA = K. Spoils A, Y.");
  t.label("rt_i_cst");
  // No pointer is copied: rt_pc itself points at the constant, lowest byte first, and is moved
  // past it afterwards.
  t.copyThrough("rt_pc", "FR0", false);
  t.skipInlineBytes(4, "rt_i_cst_on");
  t.appendInstruction("rts");
  t.routine("rt_i_cst1", {"rt_i_cst1 K: IB = K. Spoils A, Y."});
  t.copyThrough("rt_pc", "FR1", false);
  t.skipInlineBytes(4, "rt_i_cst1_on");
  t.appendInstruction("rts");
  t.routine("rt_i_cstb", {"rt_i_cstb B: IA = B (0..255). Spoils A, X, Y."});
  t.fetchInlineByte("rt_i_cstb_x");
  // The byte is stored first and the upper bytes cleared after it, so B counts as 0..255 and never
  // as negative.
  t.appendInstruction("stx FR0");
  t.clearFr0();
  t.appendInstruction("rts");
  t.routine("rt_i_cst1b", {"rt_i_cst1b B: IB = B (0..255). Spoils A, X, Y."});
  t.fetchInlineByte("rt_i_cst1b_x");
  t.code({"stx FR1", "lda #0", "sta FR1+1", "sta FR1+2", "sta FR1+3", "rts"});

  t.routine("rt_i_push",
            {"rt_i_push: IA onto the value stack, four bytes at rt_stack+rt_sp.",
             "Spoils A, X."});
  // rt_sp is the index of the next free byte. With rt_sp = 8 the number goes to bytes 8..11 and
  // rt_sp becomes 12; rt_i_pop takes 4 off first and reads from 8 again.
  t.appendInstruction("ldx rt_sp");
  for (int n = 0; n < 4; ++n) {
    t.appendInstruction("lda " + fr0Byte(n));
    t.appendInstruction("sta " + byteOf("rt_stack", n) + ",x");
  }
  t.code({"txa", "clc", "adc #4", "sta rt_sp", "rts"});
  t.routine("rt_i_binop",
            {"rt_i_binop: IB = IA (the right operand), then the left one back from",
             "the stack into IA (runs on into rt_i_pop)."});
  // The copy must come before the pop overwrites FR0. It leaves the left operand in IA and the
  // right one in IB, the order that subtraction, division and comparison rely on.
  t.copy("FR0", "FR1");
  t.routine("rt_i_pop", {"rt_i_pop: IA = the four bytes on top of the value stack. Spoils A, X."});
  t.code({"lda rt_sp", "sec", "sbc #4", "sta rt_sp", "tax"});
  for (int n = 0; n < 4; ++n) {
    t.appendInstruction("lda " + byteOf("rt_stack", n) + ",x");
    t.appendInstruction("sta " + fr0Byte(n));
  }
  t.appendInstruction("rts");
}

void writeArithmetic(IntText& t) {
  t.routine("rt_i_ovf", {"rt_i_ovf: error 11, a whole number that does not fit in 32 bits."});
  // A carries the error number into rt_error. The routines of the other sections reach this one by
  // its label.
  t.code({"lda #11", "jmp rt_error"});

  t.routine("rt_i_add", {"rt_i_add: IA = IA + IB; error 11 on overflow. Spoils A."});
  t.appendInstruction("clc");
  t.bytewise("FR0", "adc", "FR1", "FR0");
  t.checkOverflow();
  t.appendInstruction("rts");
  t.routine("rt_i_sub", {"rt_i_sub: IA = IA - IB; error 11 on overflow. Spoils A."});
  // sbc takes off one more when carry is clear, so a subtraction starts with carry set, meaning no
  // borrow.
  t.appendInstruction("sec");
  t.bytewise("FR0", "sbc", "FR1", "FR0");
  t.checkOverflow();
  t.appendInstruction("rts");

  struct Pair {
    const char* op;
    const char* carry;
    const char* adc;
    const char* sign;
  };
  // Each round writes four routines for one operation. The forms that begin with a variable load
  // it into IA and then run on into the form for IA, so each pair must stay together and in this
  // order.
  for (const Pair& p : {Pair{"add", "clc", "adc", "+"}, Pair{"sub", "sec", "sbc", "-"}}) {
    const std::string op = p.op;
    t.routine("rt_i_v" + op + "v",
              {"rt_i_v" + op + "v V1 V2: IA = V1 " + p.sign + " V2 (runs on into rt_i_" + op +
               "v)."});
    t.appendInstruction("jsr rt_i_var");
    t.routine("rt_i_" + op + "v",
              {"rt_i_" + op + "v V: IA = IA " + p.sign +
               " variable V; error 11 on overflow. Spoils A, X, Y, rt_tmp16."});
    writeWithVariable(t, "rt_i_" + op + "v", p.carry, p.adc);
    t.routine("rt_i_v" + op + "k",
              {"rt_i_v" + op + "k V K: IA = V " + p.sign + " K (runs on into rt_i_" + op + "k)."});
    t.appendInstruction("jsr rt_i_var");
    t.routine("rt_i_" + op + "k",
              {"rt_i_" + op + "k K: IA = IA " + p.sign + " K; error 11 on overflow. Spoils A, Y."});
    writeWithConstant(t, "rt_i_" + op + "k", p.carry, p.adc);
  }
  writeAddByte(t);
  writeSubtractByte(t);
}

namespace {

void writeSigns(IntText& t) {
  t.routine("rt_i_abs0",
            {"rt_i_abs0: IA = its magnitude, unchecked: -2147483648 stays, which read",
             "without a sign is 2147483648. Spoils A."});
  // A negative number branches to rt_i_neg0, further on, which skips the range check that rt_i_neg
  // makes.
  t.code({"lda FR0+3", "bmi rt_i_neg0", "rts"});
  t.routine("rt_i_neg", {"rt_i_neg: IA = -IA; error 11 for -2147483648. Spoils A."});
  // Only -2147483648 has $80 in the highest byte and nought in the other three. Anything else goes
  // to rt_i_neg0, either by the branch or by running on into it.
  t.code({"lda FR0+3", "cmp #$80", "bne rt_i_neg0", "lda FR0+2", "ora FR0+1", "ora FR0",
          "beq rt_i_ovf"});
  t.routine("rt_i_neg0", {"rt_i_neg0: IA = -IA, unchecked. Spoils A."});
  t.appendInstruction("sec");
  // Computes 0 - IA in place with the borrow passed upward, so 1 becomes $FFFFFFFF. The strings
  // are temporaries that live until code() has copied them.
  for (int n = 0; n < 4; ++n) t.code({"lda #0", ("sbc " + fr0Byte(n)).c_str(), ("sta " + fr0Byte(n)).c_str()});
  t.appendInstruction("rts");
  t.routine("rt_i_abs", {"rt_i_abs: IA = its magnitude; error 11 for -2147483648. Spoils A."});
  t.code({"lda FR0+3", "bmi rt_i_neg", "rts"});
  t.routine("rt_i_abs1", {"rt_i_abs1: IB = its magnitude, unchecked. Spoils A."});
  t.code({"lda FR1+3", "bpl rt_i_abs1_done", "sec"});
  for (int n = 0; n < 4; ++n) t.code({"lda #0", ("sbc " + fr1Byte(n)).c_str(), ("sta " + fr1Byte(n)).c_str()});
  t.label("rt_i_abs1_done");
  t.appendInstruction("rts");
  t.routine("rt_i_signed",
            {"rt_i_signed: the magnitude in IA gets the sign in bit 7 of rt_i_sg;",
             "error 11 when the signed number does not fit. Spoils A."});
  // bit copies bit 7 of rt_i_sg into the N flag without using A. With a plus sign, a magnitude
  // with bit 31 set is 2147483648 or more and cannot be held.
  t.code({"bit rt_i_sg", "bmi rt_i_signed_minus", "lda FR0+3", "bmi rt_i_ovf", "rts"});
  t.label("rt_i_signed_minus");
  // With a minus sign one more magnitude fits: 2147483648 is $80000000, which is already the
  // pattern of -2147483648 and is returned as it is. So -65536 * 32768 is valid while 65536 *
  // 32768 is error 11.
  t.code({"lda FR0+3", "bpl rt_i_neg0", "cmp #$80", "bne rt_i_ovf", "lda FR0+2", "ora FR0+1",
          "ora FR0", "bne rt_i_ovf", "rts"});
  t.routine("rt_i_sgn", {"rt_i_sgn: IA = -1, 0 or 1 by the sign of IA. Spoils A."});
  t.code({"lda FR0+3", "bmi rt_i_sgn_minus"});
  // The sign was tested before, so what is left is nought or positive; nought is its own answer
  // and leaves IA unchanged.
  t.testZero("FR0");
  t.code({"beq rt_i_sgn_done", "lda #1", "sta FR0"});
  t.clearFr0();
  t.label("rt_i_sgn_done");
  t.appendInstruction("rts");
  t.label("rt_i_sgn_minus");
  t.appendInstruction("lda #$FF");
  for (int n = 0; n < 4; ++n) t.appendInstruction("sta " + fr0Byte(n));
  t.appendInstruction("rts");
}

// A shift-and-add step of the product: a 1 bit that left the multiplier
// adds IA's `bytes` low bytes into the high half, then the high half and
// the low half (IB, where the multiplier was) rotate right together.
void writeProductLoop(IntText& t, const std::string& loop, int bytes) {
  // On entry carry must hold the multiplier's lowest bit, so the caller shifts IB right once
  // beforehand. Each round's last ror brings out the next bit, and dex and bne keep it for the bcc
  // at the top. The carry out of the addition is not lost either, as the first ror takes it into
  // the top of the high half.
  t.label(loop);
  t.appendInstruction("bcc " + loop + "_shift");
  t.appendInstruction("clc");
  t.bytewise("rt_i_t", "adc", "FR0", "rt_i_t", bytes);
  t.label(loop + "_shift");
  for (int n = bytes - 1; n >= 0; --n) t.appendInstruction("ror " + scratchByte(n));
  for (int n = bytes - 1; n >= 0; --n) t.appendInstruction("ror " + fr1Byte(n));
  t.code({"dex", ("bne " + loop).c_str()});
}

void writeProduct(IntText& t) {
  t.routine("rt_i_mul",
            {"rt_i_mul: IA = IA * IB; error 11 when the product does not fit. Numbers",
             "below 65536 take 16 steps (8 when one of them is below 256), others 32",
             "(a 64-bit product in rt_i_t..+3 and IB). Spoils A, X, IB, rt_i_t..+3,",
             "rt_i_sg."});
  // The sign has to be taken before the magnitudes replace the operands: bit 7 of the exclusive OR
  // is set when the signs differ. The last four bytes tested are the upper halves, and if all are
  // nought both factors are below 65536.
  t.code({"lda FR0+3", "eor FR1+3", "sta rt_i_sg", "jsr rt_i_abs0", "jsr rt_i_abs1", "lda #0",
          "sta rt_i_t", "sta rt_i_t+1", "sta rt_i_t+2", "sta rt_i_t+3", "lda FR0+2", "ora FR0+3",
          "ora FR1+2", "ora FR1+3", "bne rt_i_mul_32"});
  // A factor below 256 (made the multiplier) needs only 8 steps.
  t.code({"lda FR1+1", "beq rt_i_mul_8", "lda FR0+1", "bne rt_i_mul_16", "lda FR0", "ldx FR1",
          "sta FR1", "stx FR0", "lda FR1+1", "sta FR0+1", "lda #0", "sta FR1+1"});
  t.label("rt_i_mul_8");
  t.code({"ldx #8", "lsr FR1"});
  t.label("rt_i_mul_loop8");
  t.appendInstruction("bcc rt_i_mul_loop8_shift");
  t.appendInstruction("clc");
  // A loop of its own, because the multiplier is one byte while the high part is two. For 5 * 3
  // the first two rounds add 5 and the other six only shift, which leaves FR1 = 15 and rt_i_t = 0.
  t.bytewise("rt_i_t", "adc", "FR0", "rt_i_t", 2);
  t.label("rt_i_mul_loop8_shift");
  // The product has 24 bits, with the low byte in FR1 and the upper two in rt_i_t, and is put
  // together in FR0 with a highest byte of nought.
  t.code({"ror rt_i_t+1", "ror rt_i_t", "ror FR1", "dex", "bne rt_i_mul_loop8", "lda FR1",
          "sta FR0", "lda rt_i_t", "sta FR0+1", "lda rt_i_t+1", "sta FR0+2", "lda #0",
          "sta FR0+3", "jmp rt_i_signed"});
  t.label("rt_i_mul_16");
  t.code({"ldx #16", "lsr FR1+1", "ror FR1"});
  writeProductLoop(t, "rt_i_mul_loop16", 2);
  // Two factors below 65536 always fit in 32 bits without a sign, so only rt_i_signed has to
  // judge: 65535 * 65535 has bit 31 set and ends in error 11.
  t.code({"lda FR1", "sta FR0", "lda FR1+1", "sta FR0+1", "lda rt_i_t", "sta FR0+2",
          "lda rt_i_t+1", "sta FR0+3", "jmp rt_i_signed"});
  t.label("rt_i_mul_32");
  t.code({"ldx #32", "lsr FR1+3", "ror FR1+2", "ror FR1+1", "ror FR1"});
  writeProductLoop(t, "rt_i_mul_loop32", 4);
  // Bits in the upper 32 of the product mean it is too large for any sign: 65536 * 65536 leaves 1
  // in rt_i_t.
  t.testZero("rt_i_t");
  t.appendInstruction("bne rt_i_mul_ovf");
  t.copy("FR1", "FR0");
  t.appendInstruction("jmp rt_i_signed");
  t.label("rt_i_mul_ovf");
  t.appendInstruction("jmp rt_i_ovf");
}

void writeQuotient(IntText& t) {
  t.routine("rt_i_div",
            {"rt_i_div: IA = IA / IB, truncated toward nought; error 11 when IB is",
             "nought and for -2147483648 / -1. The remainder's magnitude stays in",
             "rt_i_t..+3. Numbers below 65536 (a divisor below 32768) take 16 steps.",
             "Spoils A, X, Y, IB, rt_i_t..+7, rt_i_sg."});
  // Tested before IA, IB and rt_i_sg are changed; the error exit is the one the product uses.
  t.testZero("FR1");
  // The short form keeps the remainder in 16 bits. It stays below the divisor, so after doubling
  // it is at most 65533 when the divisor is 32767 or less. With a larger divisor the doubling
  // could push out a bit that the following sec wipes away.
  t.code({"beq rt_i_mul_ovf", "lda FR0+3", "eor FR1+3", "sta rt_i_sg", "jsr rt_i_abs0",
          "jsr rt_i_abs1", "lda #0", "sta rt_i_t", "sta rt_i_t+1", "sta rt_i_t+2", "sta rt_i_t+3",
          "lda FR0+2", "ora FR0+3", "ora FR1+2", "ora FR1+3", "bne rt_i_div_32", "lda FR1+1",
          "bmi rt_i_div_32", "ldx #16"});
  t.label("rt_i_div_loop16");
  // Shifting FR0 left hands its top bit to the remainder and frees bit 0 for the quotient. The
  // difference waits in Y and A and is stored only if there was no borrow; inc then sets the
  // quotient bit. For 7 / 2 the last three rounds give bits 0, 1, 1: quotient 3, remainder 1.
  t.code({"asl FR0", "rol FR0+1", "rol rt_i_t", "rol rt_i_t+1", "lda rt_i_t", "sec", "sbc FR1",
          "tay", "lda rt_i_t+1", "sbc FR1+1", "bcc rt_i_div_next16", "sta rt_i_t+1",
          "sty rt_i_t", "inc FR0"});
  t.label("rt_i_div_next16");
  t.code({"dex", "bne rt_i_div_loop16", "jmp rt_i_signed"});
  t.label("rt_i_div_32");
  t.appendInstruction("ldx #32");
  t.label("rt_i_div_loop32");
  t.code({"asl FR0", "rol FR0+1", "rol FR0+2", "rol FR0+3", "rol rt_i_t", "rol rt_i_t+1",
          "rol rt_i_t+2", "rol rt_i_t+3", "sec"});
  // The trial difference goes to rt_i_t+4..+7 so that the remainder survives when the divisor
  // turns out larger. sta leaves carry as the last sbc set it, and bcc reads it.
  t.bytewise("rt_i_t", "sbc", "FR1", "rt_i_t+4");
  t.appendInstruction("bcc rt_i_div_next32");
  t.copy("rt_i_t+4", "rt_i_t");
  t.appendInstruction("inc FR0");
  t.label("rt_i_div_next32");
  t.code({"dex", "bne rt_i_div_loop32", "jmp rt_i_signed"});

  t.routine("rt_i_mod",
            {"rt_i_mod: IA = the remainder of IA / IB, with the sign of IA; IB = -1",
             "gives 0; error 11 when IB is nought. Spoils as rt_i_div."});
  // The AND of four bytes is $FF only for -1. Without this case -2147483648 modulo -1 would end in
  // the division's error 11, although the remainder is 0.
  t.code({"lda FR1", "and FR1+1", "and FR1+2", "and FR1+3", "cmp #$FF", "bne rt_i_mod_divide",
          "jmp rt_i_false"});
  t.label("rt_i_mod_divide");
  // The highest byte of IA is kept on the processor stack, since rt_i_div replaces IA with the
  // quotient.
  t.code({"lda FR0+3", "pha", "jsr rt_i_div"});
  t.copy("rt_i_t", "FR0");
  // pla sets N from the saved byte, so it must come after the copy. For -7 and 2 the magnitude 1
  // is negated to -1.
  t.code({"pla", "bpl rt_i_mod_done", "jmp rt_i_neg0"});
  t.label("rt_i_mod_done");
  t.appendInstruction("rts");
}

}  // namespace

// Puts the sign, product and quotient routines ahead of the comparisons, so this call writes more
// than its name says.
void writeComparisons(IntText& t) {
  writeSigns(t);
  writeProduct(t);
  writeQuotient(t);

  t.routine("rt_i_cmp",
            {"rt_i_cmp: A = 1 when IA < IB, 2 when IA = IB, 4 when IA > IB (signed).",
             "Spoils A."});
  // This pass only looks for equality; the first byte that differs goes to the ordering test.
  for (int n = 0; n < 4; ++n)
    t.code({("lda " + fr0Byte(n)).c_str(), ("cmp " + fr1Byte(n)).c_str(), "bne rt_i_cmp_differ"});
  t.code({"lda #2", "rts"});
  t.label("rt_i_cmp_differ");
  // cmp starts the subtraction without needing sec. After the last sbc the sign of IA - IB is N,
  // reversed if V is set: 2147483647 against -1 gives $80 in the highest byte with V set, the eor
  // turns it to 0, and the answer is 4, greater.
  t.code({"lda FR0", "cmp FR1"});
  for (int n = 1; n < 4; ++n)
    t.code({("lda " + fr0Byte(n)).c_str(), ("sbc " + fr1Byte(n)).c_str()});
  t.code({"bvc rt_i_cmp_sign", "eor #$80"});
  t.label("rt_i_cmp_sign");
  t.code({"bmi rt_i_cmp_less", "lda #4", "rts"});
  t.label("rt_i_cmp_less");
  t.code({"lda #1", "rts"});

  t.routine("rt_i_vv_if", {"rt_i_vv_if V1 V2 M W: IA = V1, IB = V2, then rt_i_ifcmp."});
  // Each call takes its operand and moves rt_pc on, so at the jump rt_pc stands at M.
  t.code({"jsr rt_i_var", "jsr rt_i_var1", "jmp rt_i_ifcmp"});
  t.routine("rt_i_vk_ifb", {"rt_i_vk_ifb V B M W: IA = V, IB = B, then rt_i_ifcmp."});
  t.code({"jsr rt_i_var", "jsr rt_i_cst1b", "jmp rt_i_ifcmp"});
  t.routine("rt_i_vk_if",
            {"rt_i_vk_if V K M W: IA = V, IB = K (runs on into rt_i_ifcmp)."});
  t.code({"jsr rt_i_var", "jsr rt_i_cst1"});
  t.routine("rt_i_ifcmp",
            {"rt_i_ifcmp M W: IF: goes on when the outcome of rt_i_cmp is in the mask",
             "M (1 less, 2 equal, 4 greater), else jumps to W. Spoils A, Y, rt_tmp16."});
  // The outcome is a single bit, so the mask can allow several: M = 3 means less or equal, and
  // outcome 4 AND 3 is 0, which jumps. On that path rt_pc need not be moved past M and W; W goes
  // to rt_op_goto in rt_tmp16.
  t.code({"jsr rt_i_cmp", "ldy #0", "and (rt_pc),y", "bne rt_i_ifcmp_on", "iny",
          "lda (rt_pc),y", "sta rt_tmp16", "iny", "lda (rt_pc),y", "sta rt_tmp16+1",
          "jmp rt_op_goto"});
  t.label("rt_i_ifcmp_on");
  // Three bytes: the mask and the two of W.
  t.skipInlineBytes(3, "rt_i_ifcmp_past");
  t.appendInstruction("rts");
  t.routine("rt_i_cmpv",
            {"rt_i_cmpv M: IA = 1 when the outcome of rt_i_cmp is in M, else 0.",
             "Spoils A, X, Y."});
  // The masked outcome is kept in X, because moving rt_pc changes the zero flag.
  t.code({"jsr rt_i_cmp", "ldy #0", "and (rt_pc),y", "tax", "inc rt_pc", "bne rt_i_cmpv_x",
          "inc rt_pc+1"});
  t.label("rt_i_cmpv_x");
  t.code({"cpx #0", "bne rt_i_true", "beq rt_i_false"});
  t.routine("rt_i_if",
            {"rt_i_if W: goes on when IA is not nought, else jumps to W. Spoils A, Y,",
             "rt_tmp16."});
  t.testZero("FR0");
  t.code({"bne rt_i_if_on", "jsr rt_fetch16", "jmp rt_op_goto"});
  t.label("rt_i_if_on");
  t.skipInlineBytes(2, "rt_i_if_past");
  t.appendInstruction("rts");

  t.routine("rt_i_not", {"rt_i_not: IA = 1 when IA is nought, else 0. Spoils A."});
  t.testZero("FR0");
  // One of the two branches is always taken, so nothing runs on from here.
  t.code({"beq rt_i_true", "bne rt_i_false"});
  t.routine("rt_i_and", {"rt_i_and: IA = 1 when IA and IB are both not nought, else 0."});
  t.testZero("FR0");
  t.appendInstruction("beq rt_i_false");
  t.testZero("FR1");
  t.code({"beq rt_i_false", "bne rt_i_true"});
  t.routine("rt_i_or", {"rt_i_or: IA = 1 when IA or IB is not nought, else 0."});
  t.testZero("FR0");
  t.appendInstruction("bne rt_i_true");
  t.testZero("FR1");
  // When IB is not nought control runs on into rt_i_true, which must therefore follow directly.
  t.code({"beq rt_i_false"});
  t.routine("rt_i_true",
            {"rt_i_true, rt_i_false, rt_i_bool: IA = 1, 0, or A with the upper bytes",
             "nought. Spoils A."});
  // The branch is always taken, as A has just become 1.
  t.code({"lda #1", "bne rt_i_bool"});
  t.label("rt_i_false");
  t.appendInstruction("lda #0");
  // Also the way out for PEEK: any byte 0..255 in A becomes the whole of IA.
  t.label("rt_i_bool");
  t.appendInstruction("sta FR0");
  t.clearFr0();
  t.appendInstruction("rts");
}

}  // namespace intrt

// The header comes first to define the scratch names. The sections also use one another's labels,
// for example writeMemory jumps to rt_i_bool and writeShiftsAndBits to rt_i_signed, so one cannot
// be left out alone.
std::string buildIntRuntime() {
  intrt::IntText t;
  intrt::writeHeader(t);
  intrt::writeValues(t);
  intrt::writeArithmetic(t);
  intrt::writeComparisons(t);
  intrt::writeMemory(t);
  intrt::writeArrays(t);
  intrt::writeForNext(t);
  intrt::writeConversions(t);
  intrt::writeStrings(t);
  intrt::writeShiftsAndBits(t);
  intrt::writeReading(t);
  return t.text();
}

}  // namespace kvl
