// The whole-number runtime text: PEEK and POKE, addresses into zero-page
// places, DIM and array elements (four bytes an element), FOR and NEXT,
// shifts, products by a byte and the bit operations.

#include <string>

#include "runtime/int_runtime_writer.h"

namespace kvl::intrt {

// Writes the assembler text of the routines that reach beyond IA and IB: memory access, arrays,
// FOR loops and shifts, along with the bit operations. Values come and go in IA, and addresses
// pass through rt_from, rt_var and rt_i_ep. The array routines first turn subscripts into an
// address in rt_i_ep, which rt_i_eld and rt_i_est then read or write. NEXT works on the
// sixteen-byte entries of rt_forstack, counted by rt_count. Range checks branch to shared error
// exits, and products and shifts hand over to rt_i_signed and rt_i_ovf from the arithmetic part.
void writeMemory(IntText& t) {
  t.routine("rt_i_peek",
            {"rt_i_peek: IA = the byte at address IA; error 3 outside 0..65535.",
             "Spoils A, Y."});
  // A negative IA has its upper bytes set, so one test refuses both negative and too large
  // addresses. FR0 then serves as the pointer itself.
  t.code({"lda FR0+2", "ora FR0+3", "bne rt_i_bad3", "ldy #0", "lda (FR0),y", "jmp rt_i_bool"});
  t.routine("rt_i_dpeek",
            {"rt_i_dpeek: IA = the word at address IA, low byte first; error 3",
             "outside 0..65535. Spoils A, X, Y."});
  // The high byte is read first and parked in X, since storing into FR0 any earlier would change
  // the pointer before the second read.
  t.code({"lda FR0+2", "ora FR0+3", "bne rt_i_bad3", "ldy #1", "lda (FR0),y", "tax", "dey",
          "lda (FR0),y", "sta FR0", "stx FR0+1", "lda #0", "sta FR0+2", "sta FR0+3", "rts"});
  t.routine("rt_i_peekk", {"rt_i_peekk W: IA = the byte at W. Spoils A, Y, rt_tmp16."});
  // The address is a word in the program and cannot be out of range, so there is no check.
  t.code({"jsr rt_fetch16", "ldy #0", "lda (rt_tmp16),y", "jmp rt_i_bool"});
  t.routine("rt_i_var_addr",
            {"rt_i_var_addr V Z: IA = V, then rt_i_toidx (runs on into it)."});
  t.appendInstruction("jsr rt_i_var");
  t.routine("rt_i_toidx",
            {"rt_i_toidx Z: the zero-page word at Z = IA; error 3 outside 0..65535.",
             "Spoils A, X, Y."});
  // The check needs only IA, so it comes before Z is taken from the program.
  t.code({"lda FR0+2", "ora FR0+3", "bne rt_i_bad3"});
  t.fetchInlineByte("rt_i_toidx_x");
  // X holds Z, a zero-page address, so 0,x and 1,x are the two bytes of the word there.
  t.code({"lda FR0", "sta 0,x", "lda FR0+1", "sta 1,x", "rts"});
  t.routine("rt_i_bad3", {"rt_i_bad3: error 3, a value out of range."});
  t.code({"lda #3", "jmp rt_error"});
  t.routine("rt_i_pokev", {"rt_i_pokev V: IA = V, then rt_i_poke (runs on into it)."});
  t.appendInstruction("jsr rt_i_var");
  t.routine("rt_i_poke",
            {"rt_i_poke: the byte at rt_from = IA; error 3 outside 0..255. Spoils A, Y."});
  // Three upper bytes are tested here, not two: 256 is an error, and so is -1, which is not cut
  // down to 255.
  t.code({"lda FR0+1", "ora FR0+2", "ora FR0+3", "bne rt_i_bad3", "lda FR0", "ldy #0",
          "sta (rt_from),y", "rts"});
  t.routine("rt_i_dpoke",
            {"rt_i_dpoke: the word at rt_from = IA, low byte first; error 3 outside",
             "0..65535. Spoils A, Y."});
  t.code({"lda FR0+2", "ora FR0+3", "bne rt_i_bad3", "ldy #0", "lda FR0", "sta (rt_from),y",
          "iny", "lda FR0+1", "sta (rt_from),y", "rts"});
}

namespace {

// rt_i_ep times four, plus the array's place and STARP: the element's
// address. The array is at rt_var.
void writeElementTail(IntText& t) {
  t.routine("rt_i_elem_at",
            {"rt_i_elem_at: rt_i_ep = the address of element number rt_i_ep of the",
             "array at rt_var. Spoils A, Y."});
  // Two shifts make the element number a byte offset, so element 3 becomes 12. The first two bytes
  // of the variable hold the array's place relative to STARP, so both are added, each addition
  // with its own clc. The callers have checked the subscripts, which keeps the offset within the
  // array's size.
  t.code({"asl rt_i_ep", "rol rt_i_ep+1", "asl rt_i_ep", "rol rt_i_ep+1", "ldy #0",
          "lda (rt_var),y", "clc", "adc rt_i_ep", "sta rt_i_ep", "iny", "lda (rt_var),y",
          "adc rt_i_ep+1", "sta rt_i_ep+1", "lda rt_i_ep", "clc", "adc STARP", "sta rt_i_ep",
          "lda rt_i_ep+1", "adc STARP+1", "sta rt_i_ep+1", "rts"});
}

void writeDim(IntText& t) {
  t.routine("rt_i_dim",
            {"rt_i_dim V: DIM V(IA) of four-byte elements. IA outside 0..65535 is",
             "error 3, as the interpreter's size is. rt_from = IA and rt_to = 0 become",
             "the dimensions (rt_dim_counts), rt_size = four bytes an element (error",
             "9 past 65535; rt_allocate refuses 32768 and more), then rt_dim_array."});
  t.fetchInlineVar("rt_i_dim_x");
  // Only after this check is it right to copy just the two low bytes of IA to rt_from.
  t.code({"lda FR0+2", "ora FR0+3", "bne rt_i_bad3"});
  t.copy("FR0", "rt_from", 2);
  // rt_from is read after rt_dim_counts, so the size follows the count that call leaves there. The
  // doubling is done twice and a carry out of either is error 9: a count of 20000 gives 40000, and
  // the second doubling overflows.
  t.code({"lda #0", "sta rt_to", "sta rt_to+1", "jsr rt_dim_counts", "lda rt_from", "asl",
          "sta rt_size", "lda rt_from+1", "rol", "sta rt_size+1", "bcs rt_i_bad9",
          "asl rt_size", "rol rt_size+1", "bcs rt_i_bad9", "jmp rt_dim_array"});
  t.routine("rt_i_bad9", {"rt_i_bad9: error 9, an array or string DIM error."});
  t.code({"lda #9", "jmp rt_error"});
  t.routine("rt_i_dim2",
            {"rt_i_dim2 V: DIM V(rt_from, rt_to): the sizes become the dimensions",
             "(rt_dim_counts), rt_size = their product times four (error 9 past",
             "65535; rt_allocate refuses 32768 and more), then rt_dim_array. Spoils A,",
             "X, Y, rt_tmp16, rt_i_t..+1."});
  t.fetchInlineVar("rt_i_dim2_x");
  // rt_size collects the product, starting from nought. The factors are copied, rt_from to
  // rt_tmp16, which is doubled, and rt_to to rt_i_t, which is used up bit by bit.
  t.code({"jsr rt_dim_counts", "lda #0", "sta rt_size", "sta rt_size+1"});
  t.copy("rt_from", "rt_tmp16", 2);
  t.copy("rt_to", "rt_i_t", 2);
  t.label("rt_i_dim2_loop");
  // Adds rt_tmp16 when the bit shifted out of rt_i_t is 1. For 11 by 5 it adds 11, then skips 22,
  // then adds 44, which makes 55 elements and 220 bytes.
  t.code({"lsr rt_i_t+1", "ror rt_i_t", "bcc rt_i_dim2_shift", "lda rt_size", "clc",
          "adc rt_tmp16", "sta rt_size", "lda rt_size+1", "adc rt_tmp16+1", "sta rt_size+1",
          "bcs rt_i_bad9"});
  t.label("rt_i_dim2_shift");
  // The loop ends as soon as no bits are left. If some are left, the doubled value is still to be
  // added at least once, so a carry out of the doubling already proves the product too large.
  t.code({"lda rt_i_t", "ora rt_i_t+1", "beq rt_i_dim2_bytes", "asl rt_tmp16", "rol rt_tmp16+1",
          "bcs rt_i_bad9", "jmp rt_i_dim2_loop"});
  t.label("rt_i_dim2_bytes");
  t.code({"asl rt_size", "rol rt_size+1", "bcs rt_i_bad9", "asl rt_size", "rol rt_size+1",
          "bcs rt_i_bad9", "jmp rt_dim_array"});
}

}  // namespace

void writeArrays(IntText& t) {
  writeDim(t);
  t.routine("rt_i_elem",
            {"rt_i_elem V: rt_i_ep = the address of element IA of array V (rt_var);",
             "error 9 for an array never dimensioned and a subscript outside",
             "0..D1-1. Spoils A, X, Y."});
  t.fetchInlineVar("rt_i_elem_x");
  // The words at offsets 2 and 4 of the variable are the two dimensions; nought in the second
  // marks an array never dimensioned. Subscript and first dimension are compared as 16-bit numbers
  // by cmp and sbc, and carry set means the subscript is not below it. Negative subscripts fail on
  // the upper bytes, and those from 32768 on at the bmi.
  t.code({"ldy #4", "lda (rt_var),y", "iny", "ora (rt_var),y", "beq rt_i_bad9", "lda FR0+2",
          "ora FR0+3", "bne rt_i_bad9", "lda FR0+1", "bmi rt_i_bad9", "ldy #2", "lda FR0",
          "cmp (rt_var),y", "iny", "lda FR0+1", "sbc (rt_var),y", "bcs rt_i_bad9", "lda FR0",
          "sta rt_i_ep", "lda FR0+1", "sta rt_i_ep+1", "jmp rt_i_elem_at"});
  writeElementTail(t);
  t.routine("rt_i_elem2",
            {"rt_i_elem2 V: rt_i_ep = the address of element (rt_from, rt_to) of array",
             "V; error 9 for an array never dimensioned or a subscript not below its",
             "dimension. rt_to is nought afterwards. Spoils A, X, Y, rt_tmp16."});
  t.fetchInlineVar("rt_i_elem2_x");
  // rt_from is checked against the first dimension and rt_to against the second. Then rt_i_ep
  // starts as rt_from and rt_tmp16 as the first dimension, ready for the multiplication.
  t.code({"ldy #4", "lda (rt_var),y", "iny", "ora (rt_var),y", "beq rt_i_bad9", "ldy #2",
          "lda rt_from", "cmp (rt_var),y", "iny", "lda rt_from+1", "sbc (rt_var),y",
          "bcs rt_i_bad9", "iny", "lda rt_to", "cmp (rt_var),y", "iny", "lda rt_to+1",
          "sbc (rt_var),y", "bcs rt_i_bad9", "lda rt_from", "sta rt_i_ep", "lda rt_from+1",
          "sta rt_i_ep+1", "ldy #2", "lda (rt_var),y", "sta rt_tmp16", "iny", "lda (rt_var),y",
          "sta rt_tmp16+1"});
  t.label("rt_i_elem2_loop");
  // Adds rt_to times the first dimension, one bit of rt_to at a time, so the first subscript runs
  // fastest in memory. With a first dimension of 11, element (2, 3) is number 2 + 33 = 35. The
  // branch to rt_i_elem_at is the only way out.
  t.code({"lda rt_to", "ora rt_to+1", "beq rt_i_elem_at", "lsr rt_to+1", "ror rt_to",
          "bcc rt_i_elem2_shift", "lda rt_i_ep", "clc", "adc rt_tmp16", "sta rt_i_ep",
          "lda rt_i_ep+1", "adc rt_tmp16+1", "sta rt_i_ep+1"});
  t.label("rt_i_elem2_shift");
  // A carry here needs no check: the number of a valid element is below the product of the
  // dimensions, and a doubling after the last 1 bit is not used.
  t.code({"asl rt_tmp16", "rol rt_tmp16+1", "jmp rt_i_elem2_loop"});

  t.routine("rt_i_elem_v",
            {"rt_i_elem_v V1 V2: IA = V1 (the subscript), then element IA of array V2",
             "into IA (runs on into rt_i_elem_ld)."});
  // Takes V1 and leaves rt_pc at V2, which rt_i_elem then fetches.
  t.appendInstruction("jsr rt_i_var");
  t.routine("rt_i_elem_ld",
            {"rt_i_elem_ld V: IA = element IA of array V (runs on into rt_i_eld)."});
  t.appendInstruction("jsr rt_i_elem");
  t.routine("rt_i_eld", {"rt_i_eld: IA = the four bytes at rt_i_ep. Spoils A, Y."});
  t.copyThrough("rt_i_ep", "FR0", false);
  t.appendInstruction("rts");
  // rt_i_ep must still hold the address that rt_i_elem or rt_i_elem2 worked out; IA has been
  // replaced by the value to store.
  t.routine("rt_i_est", {"rt_i_est: the four bytes at rt_i_ep = IA. Spoils A, Y."});
  t.copyThrough("rt_i_ep", "FR0", true);
  t.appendInstruction("rts");
}

namespace {

using ByteOperand = std::string (*)(int);

// Byte n of the limit of the FOR entry at X.
std::string limitByte(int n) { return "rt_forstack+" + std::to_string(2 + n) + ",x"; }

// The loop goes on while `a` - `b` is not negative (signed, over the four
// bytes).
void writeNotBelow(IntText& t, ByteOperand a, ByteOperand b, const char* onLabel,
                   const char* doneLabel) {
  // A four-byte subtraction kept only for its flags; cmp sets the first borrow, so no sec is
  // needed.
  t.code({("lda " + a(0)).c_str(), ("cmp " + b(0)).c_str()});
  for (int n = 1; n < 4; ++n) t.code({("lda " + a(n)).c_str(), ("sbc " + b(n)).c_str()});
  const std::string sign = std::string(doneLabel) + "_sign";
  // N gives the sign of the difference unless V is set, and then the eor turns it round. The label
  // is made from doneLabel, so two uses in one text do not clash.
  t.code({("bvc " + sign).c_str(), "eor #$80"});
  t.label(sign);
  // The caller has to place doneLabel right after this, where its own ending of the loop stands.
  t.code({("bmi " + std::string(doneLabel)).c_str(), ("jmp " + std::string(onLabel)).c_str()});
}

}  // namespace

void writeForNext(IntText& t) {
  t.routine("rt_i_lim", {"rt_i_lim: the limit of the next FOR (rt_for_limit..+3) = IA."});
  t.copy("FR0", "rt_for_limit");
  t.appendInstruction("rts");
  t.routine("rt_i_stp", {"rt_i_stp: the step of the next FOR (rt_for_step..+3) = IA."});
  t.copy("FR0", "rt_for_step");
  t.appendInstruction("rts");

  t.routine("rt_i_next",
            {"rt_i_next V: NEXT V of a whole-number loop. The loops above V's are",
             "dropped; error 13 when none is V's (through rt_next_none, which also",
             "takes off the GOSUB the search met). A step of 0..255 adds one byte",
             "as long as it does not carry; otherwise the four bytes are added, and",
             "an overflow ends the loop with the variable as it was. The loop goes",
             "on while the variable has not passed the limit (by the step's sign).",
             "Spoils A, X, Y, FR0, rt_var, rt_index."});
  t.fetchInlineVar("rt_i_next_x");
  // As for the floating-point NEXT, the search stops at the loops that were
  // open when the top GOSUB ran: a subroutine's NEXT never drops them.
  t.code({"lda #0", "ldx rt_rsp", "beq rt_i_next_floor", "lda rt_rstack-1,x"});
  t.label("rt_i_next_floor");
  t.code({"sta rt_index", "lda rt_count"});
  t.label("rt_i_next_top");
  // Entry number rt_count - 1 times 16 is its offset in X, so a count of 3 looks at offset 32.
  // Bytes 0 and 1 of an entry are its variable's address, 2..5 the limit, 8..11 the step, and 14
  // and 15 the place to go back to.
  t.code({"cmp rt_index", "beq rt_i_next_none", "bcc rt_i_next_none", "sec", "sbc #1", "asl", "asl", "asl", "asl", "tax", "lda rt_forstack,x",
          "cmp rt_var", "bne rt_i_next_drop", "lda rt_forstack+1,x", "cmp rt_var+1",
          "beq rt_i_next_found"});
  t.label("rt_i_next_drop");
  // Drops the top entry for good, even if the search then finds no loop of V's.
  t.code({"dec rt_count", "lda rt_count", "jmp rt_i_next_top"});
  // No loop of V's: the floating-point NEXT's ending leaves the stacks as
  // the interpreter leaves its one stack.
  t.label("rt_i_next_none");
  t.appendInstruction("jmp rt_next_none");
  t.label("rt_i_next_found");
  // With the upper step bytes nought only the lowest byte of the variable needs changing. If that
  // addition carries, as 250 + 10 does, nothing has been stored yet and the full addition starts
  // afresh. Without a carry the number cannot overflow.
  t.code({"lda rt_forstack+9,x", "ora rt_forstack+10,x", "ora rt_forstack+11,x",
          "bne rt_i_next_full", "ldy #0", "lda (rt_var),y", "clc", "adc rt_forstack+8,x",
          "bcs rt_i_next_full", "sta (rt_var),y", "lda rt_forstack+2,x", "cmp (rt_var),y"});
  // Goes on with limit minus variable, whose sign tells whether the variable has passed the limit;
  // this path only serves steps that are not negative.
  for (int n = 1; n < 4; ++n)
    t.code({"iny", ("lda rt_forstack+" + std::to_string(2 + n) + ",x").c_str(), "sbc (rt_var),y"});
  t.code({"bvc rt_i_next_sign", "eor #$80"});
  t.label("rt_i_next_sign");
  t.appendInstruction("bmi rt_i_next_done");
  t.label("rt_i_next_on");
  // The entry stays on the stack and rt_pc returns to the place saved in it.
  t.code({"lda rt_forstack+14,x", "sta rt_pc", "lda rt_forstack+15,x", "sta rt_pc+1", "rts"});
  t.label("rt_i_next_done");
  // Removes the entry; rt_pc already stands behind V, so the program goes on after the NEXT.
  t.code({"dec rt_count", "rts"});
  t.label("rt_i_next_full");
  // The sum is gathered in FR0 and not in the variable, so that an overflow can still leave the
  // variable unchanged.
  t.code({"ldy #0", "clc"});
  for (int n = 0; n < 4; ++n) {
    t.code({"lda (rt_var),y", ("adc rt_forstack+" + std::to_string(8 + n) + ",x").c_str(),
            ("sta " + fr0Byte(n)).c_str()});
    if (n < 3) t.appendInstruction("iny");
  }
  // V comes from the last adc, as sta does not alter it. An overflow counts as having passed the
  // limit and is no error.
  t.appendInstruction("bvs rt_i_next_done");
  t.copyThrough("rt_var", "FR0", true);
  // The step's sign decides which way to subtract: limit minus variable when counting up, variable
  // minus limit when counting down.
  t.code({"lda rt_forstack+11,x", "bmi rt_i_next_down"});
  writeNotBelow(t, limitByte, fr0Byte, "rt_i_next_on", "rt_i_next_up_done");
  t.label("rt_i_next_up_done");
  t.code({"dec rt_count", "rts"});
  t.label("rt_i_next_down");
  writeNotBelow(t, fr0Byte, limitByte, "rt_i_next_on", "rt_i_next_down_done");
  t.label("rt_i_next_down_done");
  t.code({"dec rt_count", "rts"});

  t.routine("rt_i_next_loops",
            {"rt_i_next_loops V: rt_i_next where REPEAT, WHILE and DO stand on the",
             "GOSUB stack: the search stops at the FOR loops open below its top",
             "entry, a GOSUB or such a loop, whose kind is masked off.",
             "Spoils A, X, Y, FR0, rt_var, rt_index."});
  t.fetchInlineVar("rt_i_next_loops_x");
  // Joins rt_i_next at the point where A holds the number of loops to spare, with the mask
  // FORCOUNT leaving only the count.
  t.code({"lda #0", "ldx rt_rsp", "beq rt_i_next_floor", "lda rt_rstack-1,x", "and #FORCOUNT",
          "jmp rt_i_next_floor"});
}

void writeShiftsAndBits(IntText& t) {
  t.routine("rt_i_shl",
            {"rt_i_shl B: IA = IA * 2^B (B 1..31); error 11 when a shift changes bit",
             "31. Spoils A, X, Y."});
  t.fetchInlineByte("rt_i_shl_x");
  t.label("rt_i_shl_loop");
  // A keeps the old highest byte, and bit 7 of its exclusive OR with the new one shows a changed
  // sign: $40 becoming $80 gives $C0, error 11. X is counted down before it is tested, so B must
  // be at least 1.
  t.code({"lda FR0+3", "asl FR0", "rol FR0+1", "rol FR0+2", "rol FR0+3", "eor FR0+3",
          "bmi rt_i_shl_ovf", "dex", "bne rt_i_shl_loop", "rts"});
  t.label("rt_i_shl_ovf");
  t.appendInstruction("jmp rt_i_ovf");
  t.routine("rt_i_sar",
            {"rt_i_sar B: IA = IA / 2^B (B 1..31), truncated toward nought: a negative",
             "IA gets 2^B-1 added first. Spoils A, X, Y, rt_i_t..+3, rt_i_n."});
  t.fetchInlineByte("rt_i_sar_x");
  // B is saved because building the mask uses up X. A number that is not negative skips the
  // correction with B still in X.
  t.code({"stx rt_i_n", "lda FR0+3", "bpl rt_i_sar_shift", "lda #0", "sta rt_i_t",
          "sta rt_i_t+1", "sta rt_i_t+2", "sta rt_i_t+3"});
  t.label("rt_i_sar_mask");
  // Each round shifts in a 1, so B = 3 makes 7. Then -9 / 8 becomes -9 + 7 = -2, which shifts to
  // -1; without the addition the shift would round down to -2.
  t.code({"sec", "rol rt_i_t", "rol rt_i_t+1", "rol rt_i_t+2", "rol rt_i_t+3", "dex",
          "bne rt_i_sar_mask", "clc"});
  t.bytewise("FR0", "adc", "rt_i_t", "FR0");
  t.appendInstruction("ldx rt_i_n");
  t.label("rt_i_sar_shift");
  // asl on a copy of the highest byte puts the sign into carry, and the first ror brings it back
  // in at the top, so the sign is kept.
  t.code({"lda FR0+3", "asl", "ror FR0+3", "ror FR0+2", "ror FR0+1", "ror FR0", "dex",
          "bne rt_i_sar_shift", "rts"});

  t.routine("rt_i_mulk",
            {"rt_i_mulk B: IA = IA * B (0..255); error 11 when the product does not",
             "fit. Spoils A, X, Y, FR0+4, rt_i_t..+4, rt_i_n, rt_i_sg."});
  t.fetchInlineByte("rt_i_mulk_x");
  // B has no sign, so the product's sign is that of IA, saved before the magnitude is taken. A
  // fifth byte is cleared in both numbers, since 32 bits times 8 bits can need 40.
  t.code({"stx rt_i_n", "lda FR0+3", "sta rt_i_sg", "jsr rt_i_abs0", "lda #0", "sta FR0+4",
          "sta rt_i_t", "sta rt_i_t+1", "sta rt_i_t+2", "sta rt_i_t+3", "sta rt_i_t+4"});
  t.label("rt_i_mulk_loop");
  // Takes the bits of B from the lowest up: for B = 10 it adds twice IA and then eight times IA.
  t.code({"lsr rt_i_n", "bcc rt_i_mulk_shift", "clc"});
  t.bytewise("rt_i_t", "adc", "FR0", "rt_i_t", 5);
  t.label("rt_i_mulk_shift");
  // Stops when no bits of B are left, so small factors are quick, and B = 0 ends after one round
  // with a product of nought.
  t.code({"lda rt_i_n", "beq rt_i_mulk_done", "asl FR0", "rol FR0+1", "rol FR0+2", "rol FR0+3",
          "rol FR0+4", "jmp rt_i_mulk_loop"});
  t.label("rt_i_mulk_done");
  // A fifth byte that is not nought is too large for either sign; bit 31 is left for rt_i_signed
  // to judge.
  t.code({"lda rt_i_t+4", "bne rt_i_shl_ovf"});
  t.copy("rt_i_t", "FR0");
  t.appendInstruction("jmp rt_i_signed");

  struct Bitwise {
    const char* name;
    const char* op;
    const char* word;
  };
  for (const Bitwise& b : {Bitwise{"rt_i_band", "and", "AND"}, Bitwise{"rt_i_bor", "ora", "OR"},
                           Bitwise{"rt_i_beor", "eor", "exclusive OR"}}) {
    t.routine(b.name,
              {std::string(b.name) + ": IA = IA " + b.word + " IB, bit by bit. Spoils A."});
    // These three operations neither use nor set carry, so no clc or sec comes first.
    t.bytewise("FR0", b.op, "FR1", "FR0");
    t.appendInstruction("rts");
  }
}

}  // namespace kvl::intrt
