// The whole-number runtime text: whole numbers as decimal text (PRINT,
// STR$), CHR$, conversions to and from floating point, the string
// operations of --int (index and position values in IA), and VAL and READ,
// which read plain whole numbers without the floating-point package.

#include <string>

#include "runtime/int_runtime_writer.h"

namespace kvl::intrt {

namespace {

// Emits 6502 assembler routines in which IA, the current whole number, is the signed 32-bit value
// in FR0..FR0+3, lowest byte first. Each writer function appends to the IntText it is given, so
// the order of calls is the order of the code, which matters where one routine runs on into the
// next. Operands such as V, C, Q and W lie inline at rt_pc, and a string value is passed as rt_src
// and rt_size. Reading digits and converting from floating point both build a 40-bit magnitude in
// rt_i_t..+4 with its sign in rt_i_sg, and meet in rt_i_ff_range.
void writeFormat(IntText& t) {
  t.routine("rt_i_format",
            {"rt_i_format: IA as decimal text in rt_numbuf, its length in X: a minus",
             "sign for a negative number, no blanks. The magnitude's bits are doubled",
             "into ten BCD digits (16 steps below 65536). Spoils A, Y, IA, rt_i_t..+4,",
             "rt_i_n, rt_i_sg."});
  // Bit 7 of the top byte is the sign. The minus is stored first and X starts at 1, so the digits
  // land behind it. The conversion below takes the magnitude as unsigned, so 2147483648, one above
  // the largest positive value, still fits.
  t.code({"ldx #0", "lda FR0+3", "bpl rt_i_format_plus", "jsr rt_i_neg0", "lda #'-'",
          "sta rt_numbuf", "ldx #1"});
  t.label("rt_i_format_plus");
  // Decimal mode must be on for the doubling, so that adc carries at ten in each digit. The index
  // of the first digit waits in rt_i_n because X becomes the bit counter.
  t.code({"stx rt_i_n", "lda #0", "sta rt_i_t", "sta rt_i_t+1", "sta rt_i_t+2", "sta rt_i_t+3",
          "sta rt_i_t+4", "sed", "lda FR0+2", "ora FR0+3", "bne rt_i_format_32", "ldx #16"});
  t.label("rt_i_format_16");
  // The shifts put the number's top bit into the carry, and the adc that doubles the digits adds
  // it in, so a clc here would lose it. The bits 101 take the digits through 1, 2, 5. Three BCD
  // bytes are enough, as 65535 has five digits.
  t.code({"asl FR0", "rol FR0+1"});
  t.bytewise("rt_i_t", "adc", "rt_i_t", "rt_i_t", 3);
  // X is nought once the bne falls through, so the beq is always taken and serves as a short jump.
  t.code({"dex", "bne rt_i_format_16", "beq rt_i_format_digits"});
  t.label("rt_i_format_32");
  t.appendInstruction("ldx #32");
  t.label("rt_i_format_32_loop");
  // The same doubling over all 32 bits: 4294967295 has ten digits, which fill the five BCD bytes.
  t.code({"asl FR0", "rol FR0+1", "rol FR0+2", "rol FR0+3"});
  t.bytewise("rt_i_t", "adc", "rt_i_t", "rt_i_t", 5);
  t.code({"dex", "bne rt_i_format_32_loop"});
  t.label("rt_i_format_digits");
  // Decimal mode ends before anything else, since the binary additions of later routines would go
  // wrong under it.
  t.code({"cld", "ldx rt_i_n", "lda #0", "sta rt_i_sg"});
  for (int n = 4; n >= 0; --n) {
    t.code({("lda " + scratchByte(n)).c_str(), "lsr", "lsr", "lsr", "lsr",
            "jsr rt_i_format_digit"});
    // Setting bit 7 before the last digit lets a lone nought through, so 0 prints as one
    // character. If a digit was already written, rt_i_sg goes from $FF to $FE and bit 7 stays set.
    if (n == 0) t.appendInstruction("dec rt_i_sg");
    t.code({("lda " + scratchByte(n)).c_str(), "and #$0F", "jsr rt_i_format_digit"});
  }
  t.appendInstruction("rts");
  t.routine("rt_i_format_digit",
            {"rt_i_format_digit: the digit in A at rt_numbuf+X, X up by one, unless it",
             "is a nought before any other digit (bit 7 of rt_i_sg clear)."});
  // The bit instruction leaves A alone, so the inner nought of 105 is still in A when it reaches
  // the write.
  t.code({"cmp #0", "bne rt_i_format_write", "bit rt_i_sg", "bpl rt_i_format_skip"});
  t.label("rt_i_format_write");
  t.code({"ora #'0'", "sta rt_numbuf,x", "inx", "lda #$FF", "sta rt_i_sg"});
  t.label("rt_i_format_skip");
  t.appendInstruction("rts");

  t.routine("rt_i_print",
            {"rt_i_print: prints IA in decimal on the current channel through",
             "kvl_print_string."});
  t.code({"jsr rt_i_format", "stx rt_len", "lda #0", "sta rt_len+1", "lda #<rt_numbuf",
          "sta rt_ptr", "lda #>rt_numbuf", "sta rt_ptr+1", "jmp kvl_print_string"});
  t.routine("rt_i_str",
            {"rt_i_str: STR$: the string value = IA in decimal, in rt_strbuf where rt_str",
             "(FASC) would leave it: the digits from rt_strlbuf on, one place later behind",
             "a nought when they are an odd count (not for nought itself), a minus sign",
             "in front of them. Spoils A, X, Y, IA, rt_i_t..+4, rt_i_n, rt_i_sg."});
  // With a minus the offset into rt_strbuf is RTSTRLEAD less the low bit of the length. -5 has
  // length 2, so the minus goes to RTSTRLEAD and the digit one later; -12 has length 3, so the
  // minus goes to RTSTRLEAD-1 and the digits start at RTSTRLEAD. The closing bne acts as a jump,
  // which needs a result other than nought, so RTSTRLEAD must be above 1.
  t.code({"jsr rt_i_format", "stx rt_size", "lda #0", "sta rt_size+1", "lda #'0'",
          "sta rt_strlbuf", "txa", "and #1", "ldy rt_numbuf", "cpy #'-'",
          "bne rt_i_str_plus", "eor #$FF", "sec", "adc #RTSTRLEAD", "bne rt_i_str_at"});
  t.label("rt_i_str_plus");
  // A text that starts with a nought is the number 0, because rt_i_format drops leading noughts.
  // Clearing A cancels the shift its odd length would cause; otherwise 5 goes to RTSTRLEAD+1 and
  // 12 to RTSTRLEAD.
  t.code({"cpy #'0'", "bne rt_i_str_lead", "lda #0"});
  t.label("rt_i_str_lead");
  t.code({"clc", "adc #RTSTRLEAD"});
  t.label("rt_i_str_at");
  t.code({"clc", "adc #<rt_strbuf", "sta rt_src", "lda #>rt_strbuf", "adc #0", "sta rt_src+1",
          "txa", "tay"});
  t.label("rt_i_str_copy");
  // Copies from the last character down to index 0. The test comes after the store, so the length
  // must be at least 1, which rt_i_format ensures.
  t.code({"dey", "lda rt_numbuf,y", "sta (rt_src),y", "tya", "bne rt_i_str_copy", "rts"});
  t.routine("rt_i_chr",
            {"rt_i_chr: CHR$: the string value = the one character IA's lowest byte, in",
             "rt_chrbuf as rt_chr leaves it; error 3 outside 0..65535."});
  // The second byte is not looked at, so 321 gives character 65 (321 - 256). A negative number has
  // bit 7 of FR0+3 set and is refused.
  t.code({"lda FR0+2", "ora FR0+3", "bne rt_i_bad3", "lda FR0", "sta rt_chrbuf", "lda #1",
          "sta rt_size", "lda #0", "sta rt_size+1", "lda #<rt_chrbuf", "sta rt_src",
          "lda #>rt_chrbuf", "sta rt_src+1", "rts"});
}

void writeFromFloat(IntText& t) {
  t.routine("rt_i_ff_digits",
            {"rt_i_ff_digits: A = the BCD byte FR0+Y as 0..99, carry clear. Spoils",
             "rt_tmp2."});
  // Ten times the high digit is made as 8h + 2h: for $47 that is 32 + 8, and adding 7 gives 47.
  // The sum stays at or below 99, so the last adc leaves the carry clear, and rt_i_fromfp relies
  // on that to add the result without a clc.
  t.code({"lda FR0,y", "and #240", "lsr", "sta rt_tmp2", "lsr", "lsr", "clc", "adc rt_tmp2",
          "sta rt_tmp2", "lda FR0,y", "and #$0F", "clc", "adc rt_tmp2", "rts"});
  t.routine("rt_i_ff_dbl", {"rt_i_ff_dbl: rt_i_t..+4 doubled."});
  t.appendInstruction("asl rt_i_t");
  for (int n = 1; n < 5; ++n) t.appendInstruction("rol " + scratchByte(n));
  t.appendInstruction("rts");
  t.routine("rt_i_ff_mul100",
            {"rt_i_ff_mul100: rt_i_t..+4 times 100: on 24 bits as 4v+32v+64v while",
             "the value is below 65536, else on 40 bits as ((8v*2+8v)+v)*4. Spoils A,",
             "FR1..+4, rt_i_t+5..+9; keeps X and Y."});
  // Below 65536 the product is at most 6553500, which fits in 24 bits, so the upper two bytes can
  // be left out.
  t.code({"lda rt_i_t+2", "ora rt_i_t+3", "ora rt_i_t+4", "bne rt_i_ff_mul100_40"});
  for (int i = 0; i < 2; ++i) t.code({"asl rt_i_t", "rol rt_i_t+1", "rol rt_i_t+2"});
  // With v = 123, FR1 keeps 492 (4v), rt_i_t+5 keeps 3936 (32v) and the last shift gives 7872
  // (64v), together 12300.
  t.copy("rt_i_t", "FR1", 3);
  for (int i = 0; i < 3; ++i) t.code({"asl rt_i_t", "rol rt_i_t+1", "rol rt_i_t+2"});
  t.copy("rt_i_t", "rt_i_t+5", 3);
  t.code({"asl rt_i_t", "rol rt_i_t+1", "rol rt_i_t+2", "clc"});
  t.bytewise("rt_i_t", "adc", "FR1", "rt_i_t", 3);
  t.appendInstruction("clc");
  t.bytewise("rt_i_t", "adc", "rt_i_t+5", "rt_i_t", 3);
  t.appendInstruction("rts");
  t.label("rt_i_ff_mul100_40");
  t.copy("rt_i_t", "rt_i_t+5", 5);
  // With v = 70000, FR1 gets 560000, one more doubling gives 1120000, and adding FR1 and v makes
  // 1750000, or 25v. Two doublings finish at 7000000; the last is a jump, so its rts returns to
  // the caller.
  t.code({"jsr rt_i_ff_dbl", "jsr rt_i_ff_dbl", "jsr rt_i_ff_dbl"});
  t.copy("rt_i_t", "FR1", 5);
  t.code({"jsr rt_i_ff_dbl", "clc"});
  t.bytewise("rt_i_t", "adc", "FR1", "rt_i_t", 5);
  t.appendInstruction("clc");
  t.bytewise("rt_i_t", "adc", "rt_i_t+5", "rt_i_t", 5);
  t.code({"jsr rt_i_ff_dbl", "jmp rt_i_ff_dbl"});

  t.routine("rt_i_fromfp",
            {"rt_i_fromfp: IA = the floating-point number in FR0, the digits after",
             "the point dropped; error 11 when it does not fit in 32 bits. Spoils A,",
             "X, Y, FR1, rt_i_t..+9, rt_i_n, rt_i_sg, rt_tmp2."});
  // The first byte holds the sign in bit 7 and a power of 100, offset by 64, in the rest. A power
  // below 0 means a value under 1, so the result is 0. A power of 5 means at least 10000000000,
  // which is refused before a pair is read. rt_i_n becomes the index of the first byte behind the
  // whole part.
  t.code({"lda FR0", "sta rt_i_sg", "lda #0", "sta rt_i_t", "sta rt_i_t+1", "sta rt_i_t+2",
          "sta rt_i_t+3", "sta rt_i_t+4", "lda FR0+1", "beq rt_i_fromfp_zero", "lda FR0",
          "and #$7F", "sec", "sbc #64", "bcc rt_i_fromfp_zero", "cmp #5", "bcs rt_i_fromfp_ovf",
          "clc", "adc #2", "sta rt_i_n", "ldy #1", "jsr rt_i_ff_digits", "sta rt_i_t"});
  t.label("rt_i_fromfp_pair");
  // Each further pair multiplies the sum by 100 and adds itself. For 12345.6 the power is 2 and
  // rt_i_n is 4: the pairs 01, 23, 45 give 1, 123, 12345, and Y = 4 stops before the fraction.
  t.code({"iny", "cpy rt_i_n", "beq rt_i_ff_range", "jsr rt_i_ff_mul100", "jsr rt_i_ff_digits",
          "adc rt_i_t", "sta rt_i_t"});
  for (int n = 1; n < 5; ++n)
    t.code({("lda " + scratchByte(n)).c_str(), "adc #0", ("sta " + scratchByte(n)).c_str()});
  t.appendInstruction("jmp rt_i_fromfp_pair");
  t.label("rt_i_fromfp_zero");
  t.appendInstruction("jmp rt_i_false");
  t.label("rt_i_fromfp_ovf");
  t.appendInstruction("jmp rt_i_ovf");
  t.routine("rt_i_ff_range",
            {"rt_i_ff_range: IA = the 40-bit magnitude rt_i_t..+4 with the sign in",
             "bit 7 of rt_i_sg; error 11 when it does not fit."});
  // 9999999999 is $2540BE3FF, so its fifth byte is 2 and it is refused here. A magnitude of four
  // bytes can still be too large for a signed number, and that is left to rt_i_signed.
  t.code({"lda rt_i_t+4", "bne rt_i_fromfp_ovf"});
  t.copy("rt_i_t", "FR0");
  t.appendInstruction("jmp rt_i_signed");
  t.routine("rt_i_fbool",
            {"rt_i_fbool: IA = 0 when the floating-point number in FR0 is nought, else",
             "1."});
  // The first digit pair is tested instead of the converted number, so 0.5 counts as 1 although
  // rt_i_fromfp would make it 0.
  t.code({"lda FR0+1", "beq rt_i_fromfp_zero", "jmp rt_i_true"});
}

void writeToFloat(IntText& t) {
  t.routine("rt_i_k65536", {"rt_i_k65536: the floating-point number 65536."});
  // These bytes stand behind the jump that ends rt_i_fbool, so they are never run as instructions.
  t.appendLine("        .byte $42,$06,$55,$36,$00,$00");
  t.routine("rt_i_tofp",
            {"rt_i_tofp: FR0 = IA as a floating-point number: one kvl_ifp below 65536,",
             "else high word * 65536 + low word. Spoils A, X, Y, FR1, rt_tmpfp."});
  // The sign is saved before rt_i_abs0 replaces the number. Both paths pull it at rt_i_tofp_sign,
  // which keeps the stack level.
  t.code({"lda FR0+3", "pha", "jsr rt_i_abs0", "lda FR0+2", "ora FR0+3", "bne rt_i_tofp_big",
          "jsr kvl_ifp", "jmp rt_i_tofp_sign"});
  t.label("rt_i_tofp_big");
  // The low word waits on the stack while FR0 holds the high word, and comes back in reverse
  // order. For 100000 the high word 1 times 65536 is parked in rt_tmpfp, because the second
  // kvl_ifp needs FR0, and 34464 is then added.
  t.code({"lda FR0", "pha", "lda FR0+1", "pha", "lda FR0+2", "sta FR0", "lda FR0+3", "sta FR0+1",
          "jsr kvl_ifp", "ldx #<rt_i_k65536", "ldy #>rt_i_k65536", "jsr FLD1R", "jsr kvl_fmul",
          "ldx #<rt_tmpfp", "ldy #>rt_tmpfp", "jsr FST0R", "pla", "sta FR0+1", "pla", "sta FR0",
          "jsr kvl_ifp", "ldx #<rt_tmpfp", "ldy #>rt_tmpfp", "jsr FLD1R", "jsr FADD"});
  t.label("rt_i_tofp_sign");
  // The sign is bit 7 of the first byte. A first byte of 0 means nought and is left alone, as
  // flipping it would give a nought with a sign.
  t.code({"pla", "bpl rt_i_tofp_done", "lda FR0", "beq rt_i_tofp_done", "eor #$80", "sta FR0"});
  t.label("rt_i_tofp_done");
  t.appendInstruction("rts");
}

}  // namespace

void writeConversions(IntText& t) {
  writeFormat(t);
  writeFromFloat(t);
  writeToFloat(t);
}

namespace {

void writeStringValues(IntText& t) {
  t.routine("rt_i_len", {"rt_i_len: IA = rt_size, the length of the string value."});
  t.code({"lda rt_size", "sta FR0", "lda rt_size+1", "sta FR0+1", "lda #0", "sta FR0+2",
          "sta FR0+3", "rts"});
  t.routine("rt_i_lenv",
            {"rt_i_lenv V: IA = the length of string V; error 9 when V was never",
             "dimensioned. Spoils A, X, Y, rt_var."});
  t.fetchInlineByte("rt_i_lenv_x");
  // rt_var points at the variable's entry: bytes 0 and 1 are the string's offset from STARP, 2 and
  // 3 its current length, 4 and 5 its DIM size.
  t.code({"jsr rt_var_at", "jsr rt_check_dim", "ldy #2", "lda (rt_var),y", "sta FR0", "iny",
          "lda (rt_var),y", "sta FR0+1", "lda #0", "sta FR0+2", "sta FR0+3", "rts"});
  t.routine("rt_i_asc",
            {"rt_i_asc: IA = the first character of the string value, 0 for an",
             "empty one. Spoils A, Y."});
  // Both length bytes are combined, since a length of 256 has a low byte of 0 and is not empty.
  t.code({"lda rt_size", "ora rt_size+1", "bne rt_i_asc_first", "jmp rt_i_false"});
  t.label("rt_i_asc_first");
  t.code({"ldy #0", "lda (rt_src),y", "jmp rt_i_bool"});

  t.routine("rt_i_sget", {"rt_i_sget V: the string value = string V."});
  t.code({"jsr rt_op_varaddr", "jmp rt_string_get"});
  t.routine("rt_i_ssub",
            {"rt_i_ssub V: the string value = V(rt_from, rt_to); rt_to = $FFFF for",
             "to the end."});
  t.code({"jsr rt_op_varaddr", "jmp rt_substring"});
  t.routine("rt_i_slet", {"rt_i_slet V1 V2: V2 = V1 (runs on into rt_i_sput)."});
  // There is no rts: rt_i_sput must follow directly, and its rt_op_varaddr takes V2 as the next
  // inline operand.
  t.code({"jsr rt_op_varaddr", "jsr rt_string_get"});
  t.routine("rt_i_sput", {"rt_i_sput V: V = the string value."});
  // rt_string_put takes rt_from as an offset from 0, so nought means the front of V. rt_i_sputf
  // and rt_i_sputp call rt_from_dec first because their positions count from 1.
  t.code({"lda #0", "sta rt_from", "sta rt_from+1", "jsr rt_op_varaddr", "jmp rt_string_put"});
  t.routine("rt_i_sslet", {"rt_i_sslet V1 V2: V2 = V1(rt_from, rt_to)."});
  // rt_substring has to come before rt_i_sput, which clears the rt_from it reads.
  t.code({"jsr rt_op_varaddr", "jsr rt_substring", "jmp rt_i_sput"});
  t.routine("rt_i_sputf", {"rt_i_sputf V: V(rt_from) = the string value."});
  t.code({"jsr rt_from_dec", "jsr rt_op_varaddr", "jmp rt_string_put"});
  t.routine("rt_i_sputp", {"rt_i_sputp V: V(rt_from, rt_to) = the string value."});
  t.code({"jsr rt_from_dec", "jsr rt_op_varaddr", "jmp rt_string_put_part"});
  t.routine("rt_i_sself",
            {"rt_i_sself V: V = V(rt_from, rt_to). A piece that begins the string only",
             "sets the length; another is copied to the front, from the low address",
             "up, which is safe for this overlap."});
  // A nought in rt_tmp16 means the piece starts at the first character, as in V(1,5), so the
  // characters are already in place.
  t.code({"jsr rt_op_varaddr", "jsr rt_substring", "lda rt_tmp16", "ora rt_tmp16+1",
          "bne rt_i_sself_move", "ldy #2", "lda rt_size", "sta (rt_var),y", "iny",
          "lda rt_size+1", "sta (rt_var),y", "rts"});
  t.label("rt_i_sself_move");
  t.code({"lda #0", "sta rt_from", "sta rt_from+1", "jmp rt_string_put"});
}

void writeStringTests(IntText& t) {
  t.routine("rt_i_svsame",
            {"rt_i_svsame V: X = 1 when the string value equals string V, else 0; the",
             "value's length and address are kept in FR1..FR1+3 meanwhile. Spoils A,",
             "Y, rt_src, rt_size, rt_var, rt_i_n."});
  // X is cleared after the two calls and not touched by the comparisons, so each mismatch can
  // leave at once with 0. Unequal lengths end the test before a character is read.
  t.code({"lda rt_size", "sta FR1", "lda rt_size+1", "sta FR1+1", "lda rt_src", "sta FR1+2",
          "lda rt_src+1", "sta FR1+3", "jsr rt_op_varaddr", "jsr rt_string_get", "ldx #0",
          "lda rt_size", "cmp FR1", "bne rt_i_svsame_done", "lda rt_size+1", "cmp FR1+1",
          "bne rt_i_svsame_done", "ldy #0", "lda rt_size+1", "beq rt_i_svsame_rest",
          "sta rt_i_n"});
  t.label("rt_i_svsame_page");
  // Whole pages of 256 come first, counted by the length's high byte: 600 characters are 2 pages
  // and a rest of 88. Y has wrapped to 0 when the rest begins.
  t.code({"lda (rt_src),y", "cmp (FR1+2),y", "bne rt_i_svsame_done", "iny",
          "bne rt_i_svsame_page", "inc rt_src+1", "inc FR1+3", "dec rt_i_n",
          "bne rt_i_svsame_page"});
  t.label("rt_i_svsame_rest");
  t.code({"cpy rt_size", "beq rt_i_svsame_same", "lda (rt_src),y", "cmp (FR1+2),y",
          "bne rt_i_svsame_done", "iny", "jmp rt_i_svsame_rest"});
  t.label("rt_i_svsame_same");
  t.appendInstruction("ldx #1");
  t.label("rt_i_svsame_done");
  t.appendInstruction("rts");
  t.routine("rt_i_sveq",
            {"rt_i_sveq V Q: IA = 1 when the answer to whether the string value",
             "equals V is Q (1 equal, 0 different), else 0."});
  t.code({"jsr rt_i_svsame", "jmp rt_i_eq_tail"});
  t.routine("rt_i_sveq_if", {"rt_i_sveq_if V Q W: IF on the same test; else jumps to W."});
  t.code({"jsr rt_i_svsame", "jmp rt_sq_known"});
  t.routine("rt_i_eq_tail",
            {"rt_i_eq_tail Q: IA = 1 when X equals Q, else 0. Spoils A, X, Y."});
  // The exclusive or gives 0 when X equals Q. It is kept in X because moving rt_pc on changes the
  // flags.
  t.code({"txa", "ldy #0", "eor (rt_pc),y", "tax", "inc rt_pc", "bne rt_i_eq_tail_x",
          "inc rt_pc+1"});
  t.label("rt_i_eq_tail_x");
  t.code({"cpx #0", "bne rt_i_eq_tail_no", "jmp rt_i_true"});
  t.label("rt_i_eq_tail_no");
  t.appendInstruction("jmp rt_i_false");
}

void writeCharacters(IntText& t) {
  t.routine("rt_i_ch_at",
            {"rt_i_ch_at V: rt_from = the position IA, rt_var = string V; error 3 for",
             "a position outside 0..65535. Spoils A, X, Y."});
  // A negative position has its upper bytes set and is refused here. Position 0 passes, so
  // rt_i_ch_find and rt_i_chput test for it themselves.
  t.code({"lda FR0+2", "ora FR0+3", "beq rt_i_ch_at_ok", "jmp rt_i_bad3"});
  t.label("rt_i_ch_at_ok");
  t.code({"lda FR0", "sta rt_from", "lda FR0+1", "sta rt_from+1"});
  t.fetchInlineByte("rt_i_ch_at_x");
  t.appendInstruction("jmp rt_var_at");
  t.routine("rt_i_bad5", {"rt_i_bad5: error 5, a string position out of range."});
  t.code({"lda #5", "jmp rt_error"});
  t.routine("rt_i_ch_find",
            {"rt_i_ch_find V: rt_src = the address of character IA of string V;",
             "error 9 when V was never dimensioned, 5 for a position of nought or past",
             "the length. Spoils A, X, Y, rt_size."});
  // The cmp and sbc pair subtracts the position from the length over 16 bits, and a borrow means
  // the position is past the end.
  t.code({"jsr rt_i_ch_at", "jsr rt_string_get", "lda rt_from", "ora rt_from+1",
          "beq rt_i_bad5", "lda rt_size", "cmp rt_from", "lda rt_size+1", "sbc rt_from+1",
          "bcc rt_i_bad5", "lda rt_src", "bne rt_i_ch_find_low", "dec rt_src+1"});
  t.label("rt_i_ch_find_low");
  // Positions count from 1, so rt_src is lowered by one before the position is added: $3000 and
  // position 1 give $2FFF + 1 = $3000.
  t.code({"dec rt_src", "lda rt_src", "clc", "adc rt_from", "sta rt_src", "lda rt_src+1",
          "adc rt_from+1", "sta rt_src+1", "rts"});
  t.routine("rt_i_ch_same",
            {"rt_i_ch_same C: X = 1 when the character at rt_src is C, else 0. Spoils",
             "A, Y."});
  t.code({"ldx #0", "ldy #0", "lda (rt_src),y", "cmp (rt_pc),y", "bne rt_i_ch_same_x", "inx"});
  t.label("rt_i_ch_same_x");
  // rt_pc moves past C on both outcomes, so the code that follows finds Q there.
  t.code({"inc rt_pc", "bne rt_i_ch_same_on", "inc rt_pc+1"});
  t.label("rt_i_ch_same_on");
  t.appendInstruction("rts");

  t.routine("rt_i_chget_v", {"rt_i_chget_v V1 V2: IA = V1, then rt_i_chget V2."});
  // rt_i_var takes V1, and the code runs straight on into rt_i_chget, which takes V2. The other _v
  // routines work the same way, so each must stay directly in front of its partner.
  t.appendInstruction("jsr rt_i_var");
  t.routine("rt_i_chget", {"rt_i_chget V: the string value = the character V(IA,IA)."});
  // rt_src still points into V itself; the character is not copied.
  t.code({"jsr rt_i_ch_find", "lda #1", "sta rt_size", "lda #0", "sta rt_size+1", "rts"});
  t.routine("rt_i_chif_v", {"rt_i_chif_v V1 V2 C Q W: IA = V1, then rt_i_chif."});
  t.appendInstruction("jsr rt_i_var");
  t.routine("rt_i_chif",
            {"rt_i_chif V C Q W: IF V(IA,IA) = C (Q = 1) or <> C (Q = 0); else jumps",
             "to W."});
  t.code({"jsr rt_i_ch_find", "jsr rt_i_ch_same", "jmp rt_sq_known"});
  t.routine("rt_i_cheq_v", {"rt_i_cheq_v V1 V2 C Q: IA = V1, then rt_i_cheq."});
  t.appendInstruction("jsr rt_i_var");
  t.routine("rt_i_cheq", {"rt_i_cheq V C Q: IA = the truth value of the same test."});
  t.code({"jsr rt_i_ch_find", "jsr rt_i_ch_same", "jmp rt_i_eq_tail"});
  t.routine("rt_i_chput_v", {"rt_i_chput_v V1 V2 C: IA = V1, then rt_i_chput."});
  t.appendInstruction("jsr rt_i_var");
  t.routine("rt_i_chput",
            {"rt_i_chput V C: V(IA,IA) = the character C; error 9 when V was never",
             "dimensioned, 5 for a position of nought or past the DIM size. A string",
             "shorter than the position gets that length (the characters between",
             "stay as they were). Spoils A, X, Y, rt_tmp16."});
  // The limit is the DIM size, not the current length, so writing past the end can extend the
  // string. The address is STARP plus the string's offset plus the position, less one.
  t.code({"jsr rt_i_ch_at", "lda rt_from", "ora rt_from+1", "beq rt_i_bad5", "jsr rt_check_dim",
          "ldy #4", "lda (rt_var),y", "cmp rt_from", "iny", "lda (rt_var),y", "sbc rt_from+1",
          "bcc rt_i_bad5", "ldy #0", "lda (rt_var),y", "clc", "adc STARP", "sta rt_tmp16", "iny",
          "lda (rt_var),y", "adc STARP+1", "sta rt_tmp16+1", "lda rt_tmp16", "clc",
          "adc rt_from", "sta rt_tmp16", "lda rt_tmp16+1", "adc rt_from+1", "sta rt_tmp16+1",
          "lda rt_tmp16", "bne rt_i_chput_low", "dec rt_tmp16+1"});
  t.label("rt_i_chput_low");
  t.code({"dec rt_tmp16", "ldy #0", "lda (rt_pc),y", "sta (rt_tmp16),y", "inc rt_pc",
          "bne rt_i_chput_x", "inc rt_pc+1"});
  t.label("rt_i_chput_x");
  // With length 3 and position 7 the length becomes 7. The comparison leaves Y at 3, so the high
  // byte is stored first and dey reaches the low one.
  t.code({"ldy #2", "lda (rt_var),y", "cmp rt_from", "iny", "lda (rt_var),y", "sbc rt_from+1",
          "bcs rt_i_chput_done", "lda rt_from+1", "sta (rt_var),y", "dey", "lda rt_from",
          "sta (rt_var),y"});
  t.label("rt_i_chput_done");
  t.appendInstruction("rts");
}

}  // namespace

void writeStrings(IntText& t) {
  writeStringValues(t);
  writeStringTests(t);
  writeCharacters(t);
}

void writeReading(IntText& t) {
  t.routine("rt_i_read",
            {"rt_i_read: READ: IA = the next DATA item. A plain whole number is read",
             "here; anything else goes back to rt_read_number from the same item",
             "(error 8 when it is no number). Spoils as rt_i_parse and rt_i_fromfp."});
  // rt_read_item moves the DATA pointer on, so its old value is kept on the stack. A plain number
  // drops it with two pulls; otherwise it is restored and the item is read again.
  t.code({"lda rt_data+1", "pha", "lda rt_data", "pha", "jsr rt_read_item", "jsr rt_i_parse",
          "bcs rt_i_read_float", "pla", "pla", "jmp rt_i_ff_range"});
  t.label("rt_i_read_float");
  t.code({"pla", "sta rt_data", "pla", "sta rt_data+1", "jsr rt_read_number",
          "jmp rt_i_fromfp"});
  t.routine("rt_i_val",
            {"rt_i_val: VAL: IA = the number the string value holds. A plain whole",
             "number is read here; anything else goes through rt_val, which raises",
             "error 18 for a text that is no number, as without --int."});
  // rt_i_parse leaves rt_src and rt_size alone, so rt_val still gets the whole string after a
  // refusal.
  t.code({"jsr rt_i_parse", "bcs rt_i_val_float", "jmp rt_i_ff_range"});
  t.label("rt_i_val_float");
  t.code({"jsr rt_val", "jmp rt_i_fromfp"});

  t.routine("rt_i_parse",
            {"rt_i_parse: carry clear when the string value is a whole number: blanks,",
             "a sign, then one to ten digits to its end; its magnitude in rt_i_t..+4,",
             "its sign in bit 7 of rt_i_sg. Spoils A, Y, FR1..+4, rt_i_n, rt_tmp2."});
  // A text of 256 characters or more is refused at once, which lets Y alone index the rest.
  t.code({"lda rt_size+1", "bne rt_i_parse_no", "lda #0", "sta rt_i_t", "sta rt_i_t+1",
          "sta rt_i_t+2", "sta rt_i_t+3", "sta rt_i_t+4", "sta rt_i_sg", "sta rt_i_n", "ldy #0"});
  t.label("rt_i_parse_blank");
  t.code({"cpy rt_size", "beq rt_i_parse_no", "lda (rt_src),y", "cmp #' '",
          "bne rt_i_parse_sign", "iny", "jmp rt_i_parse_blank"});
  t.label("rt_i_parse_sign");
  t.code({"cmp #'-'", "bne rt_i_parse_plus", "lda #$80", "sta rt_i_sg", "iny",
          "jmp rt_i_parse_digit"});
  t.label("rt_i_parse_plus");
  t.code({"cmp #'+'", "bne rt_i_parse_digit", "iny"});
  t.label("rt_i_parse_digit");
  // A character below '0' wraps round to a large value, so one comparison refuses it along with
  // those above '9'. This sends 12.5 or a trailing blank to the floating-point route. An eleventh
  // digit is refused too, leading noughts included, which keeps the value within 40 bits.
  t.code({"cpy rt_size", "beq rt_i_parse_end", "lda (rt_src),y", "sec", "sbc #'0'", "cmp #10",
          "bcs rt_i_parse_no", "sta rt_tmp2", "lda rt_i_n", "cmp #10", "beq rt_i_parse_no",
          "inc rt_i_n"});
  // Ten times the value is made as (4v + v) * 2, then the digit is added: after 12, the digit 3
  // gives 48 + 12 = 60, 120 and 123.
  t.copy("rt_i_t", "FR1", 5);
  t.code({"jsr rt_i_ff_dbl", "jsr rt_i_ff_dbl", "clc"});
  t.bytewise("rt_i_t", "adc", "FR1", "rt_i_t", 5);
  t.code({"jsr rt_i_ff_dbl", "lda rt_i_t", "clc", "adc rt_tmp2", "sta rt_i_t"});
  for (int n = 1; n < 5; ++n)
    t.code({("lda " + scratchByte(n)).c_str(), "adc #0", ("sta " + scratchByte(n)).c_str()});
  t.code({"iny", "jmp rt_i_parse_digit"});
  t.label("rt_i_parse_end");
  // A sign without digits reaches the end with a count of 0 and is refused.
  t.code({"lda rt_i_n", "beq rt_i_parse_no", "clc", "rts"});
  t.label("rt_i_parse_no");
  t.code({"sec", "rts"});
}

}  // namespace kvl::intrt
