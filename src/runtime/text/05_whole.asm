; ======================================================================
; Whole numbers: constants and variables named by number, direct copies,
; the conversion of FR0 into a zero-page word, and the whole-number
; operations (rt_ia_, rt_iv_); the digit tables with rt_iv_sum, and the
; binary division of whole variables, follow in sections of their own.
;
; A whole value in FR0 or FR1: bytes 0-2 a 24-bit two's-complement
; number, low byte first; byte 5 $FF, the whole mark, which no BCD byte
; can be.
; ======================================================================

; rt_cst_at: rt_tmp16 = the address of the constant named by the next
; operand byte (kvl_cstlo, kvl_csthi). Spoils A, X, Y.
rt_cst_at
        LDY #0
        LDA (rt_pc),Y
        TAX
        INC rt_pc
        BNE rt_cst_at_done
        INC rt_pc+1
rt_cst_at_done
        LDA kvl_cstlo,X
        STA rt_tmp16
        LDA kvl_csthi,X
        STA rt_tmp16+1
        RTS

; rt_op_vartmp: rt_var and rt_tmp16 = the address of the variable named by
; the next operand byte; X = its number. Spoils A, Y.
rt_op_vartmp
        LDY #0
        LDA (rt_pc),Y
        TAX
        INC rt_pc
        BNE rt_op_vartmp_done
        INC rt_pc+1
rt_op_vartmp_done
        LDA kvl_varlo,X
        STA rt_var
        STA rt_tmp16
        LDA kvl_varhi,X
        STA rt_var+1
        STA rt_tmp16+1
        RTS

; rt_op_cst0 B, rt_op_cst1 B: FR0 (FR1) = the constant named by number.
rt_op_cst0
        JSR rt_cst_at
        JMP rt_ld0

rt_op_cst1
        JSR rt_cst_at
        JMP rt_ld1

; rt_op_cst_set B B: the variable (second byte) = the constant (first),
; six bytes copied directly.
rt_op_cst_set
        JSR rt_cst_at
        JMP rt_copy_to_var

; rt_op_var_set B B: the variable (second byte) = the variable (first).
rt_op_var_set
        JSR rt_op_vartmp
; rt_copy_to_var: the six bytes at (rt_tmp16) to the variable named by the
; next operand byte. Spoils A, X, Y, rt_var.
rt_copy_to_var
        LDY #0
        LDA (rt_pc),Y
        TAX
        INC rt_pc
        BNE rt_copy_to_var_at
        INC rt_pc+1
rt_copy_to_var_at
        LDA kvl_varlo,X
        STA rt_var
        LDA kvl_varhi,X
        STA rt_var+1
        LDY #5
rt_copy_to_var_loop
        LDA (rt_tmp16),Y
        STA (rt_var),Y
        DEY
        BPL rt_copy_to_var_loop
        RTS

; rt_op_toint B: the zero-page pair named by the byte = FR0 as a whole
; number (rounded; error 3 outside 0 to 65535).
rt_op_toint
        JSR rt_fetch
        TAX
        JMP rt_toint

; rt_op_end: END and the end of the last line.
rt_op_end
        JMP kvl_end

; ---- Loading variables whole ----------------------------------------------

; rt_iv_var B: FR0 = the variable, whole when it holds a whole number
; from -65535 to 65535, else its six bytes as they are.
rt_iv_var
        LDX #0
        STX rt_iv_to
        JMP rt_iv_load

; rt_iv_var1 B: the same into FR1 (the right side of rt_iv_addv and its
; sisters).
rt_iv_var1
        LDX #FR1-FR0
        STX rt_iv_to
; rt_iv_load B: the variable named by the inline byte into the register
; rt_iv_to bytes past FR0 (0 for FR0, 12 for FR1), whole when it can be.
; Its address is left in rt_tmp16. Spoils A, X, Y, rt_iv_n, rt_iv_t.
rt_iv_load
        LDY #0
        LDA (rt_pc),Y
        TAX
        INC rt_pc
        BNE rt_iv_load_at
        INC rt_pc+1
rt_iv_load_at
        LDA kvl_varlo,X
        STA rt_tmp16
        LDA kvl_varhi,X
        STA rt_tmp16+1
; rt_iv_from: the same for the six bytes at (rt_tmp16).
rt_iv_from
        LDY #0
        LDA (rt_tmp16),Y
        BEQ rt_iv_from_zero
        JSR rt_iv_sum
        BCS rt_iv_copy
        LDX rt_iv_to
        LDA rt_iv_t
        STA FR0,X
        LDA rt_iv_t+1
        STA FR0+1,X
        LDA #0
        STA FR0+2,X
        LDA #$FF
        STA FR0+5,X
        LDY #0
        LDA (rt_tmp16),Y
        BPL rt_iv_from_done
        SEC                     ; negative: 0 - the magnitude, over 24 bits
        LDA #0
        SBC FR0,X
        STA FR0,X
        LDA #0
        SBC FR0+1,X
        STA FR0+1,X
        LDA #0
        SBC FR0+2,X
        STA FR0+2,X
rt_iv_from_done
        RTS
rt_iv_from_zero
        LDY #5                  ; nought only when every byte is 0
rt_iv_from_zeros
        LDA (rt_tmp16),Y
        BNE rt_iv_copy
        DEY
        BNE rt_iv_from_zeros
        LDX rt_iv_to
        STA FR0,X
        STA FR0+1,X
        STA FR0+2,X
        LDA #$FF
        STA FR0+5,X
        RTS
; rt_iv_copy: the six bytes at (rt_tmp16) as they are, into the register
; rt_iv_to names.
rt_iv_copy
        LDX rt_iv_to
        LDY #0
rt_iv_copy_next
        LDA (rt_tmp16),Y
        STA FR0,X
        INX
        INY
        CPY #6
        BNE rt_iv_copy_next
        RTS

; ---- Conversions ------------------------------------------------------

; rt_iv_tofp: FR0 whole -> floating point, the bytes IFP gives (beyond 16
; bits the digits are doubled up in decimal mode, 24 rounds). Spoils A,
; X, Y, rt_iv_n, rt_iv_t and what kvl_ifp spoils.
rt_iv_tofp
        LDA FR0+2
        PHA                     ; the sign
        BPL rt_iv_tofp_size
        JSR rt_ia_neg
rt_iv_tofp_size
        LDA FR0+2
        BNE rt_iv_tofp_wide
        JSR kvl_ifp
        JMP rt_iv_tofp_sign
rt_iv_tofp_wide
        STA rt_iv_n             ; the 24 bits to shift out, highest first
        LDA FR0+1
        STA rt_iv_t+1
        LDA FR0
        STA rt_iv_t
        LDA #0
        STA FR0+1
        STA FR0+2
        STA FR0+3
        STA FR0+4
        STA FR0+5
        LDX #24
        SED
rt_iv_tofp_bit
        ASL rt_iv_t
        ROL rt_iv_t+1
        ROL rt_iv_n
        LDA FR0+4               ; the BCD digits doubled, the bit carried in
        ADC FR0+4
        STA FR0+4
        LDA FR0+3
        ADC FR0+3
        STA FR0+3
        LDA FR0+2
        ADC FR0+2
        STA FR0+2
        LDA FR0+1
        ADC FR0+1
        STA FR0+1
        DEX
        BNE rt_iv_tofp_bit
        CLD
        LDA #$43
        STA FR0
rt_iv_tofp_norm
        LDA FR0+1               ; leading zero bytes moved out
        BNE rt_iv_tofp_sign
        LDA FR0+2
        STA FR0+1
        LDA FR0+3
        STA FR0+2
        LDA FR0+4
        STA FR0+3
        LDA #0
        STA FR0+4
        DEC FR0
        JMP rt_iv_tofp_norm
rt_iv_tofp_sign
        PLA
        BPL rt_iv_tofp_done
        LDA FR0
        BEQ rt_iv_tofp_done     ; nought has no sign
        ORA #$80
        STA FR0
rt_iv_tofp_done
        RTS

; rt_ia_fpi: FR0 (floating point) = its whole value through kvl_fpi
; (rounded), whole; error 3 outside 0 to 65535.
rt_ia_fpi
        JSR kvl_fpi
        BCS rt_ia_range
        LDA #0
        STA FR0+2
        LDA #$FF
        STA FR0+5
        RTS

; rt_ia_range: error 3, a value outside its range.
rt_ia_range
        LDA #3
        JMP rt_error

; rt_iv_whole: FR0 whole as it is; floating point through rt_ia_fpi.
rt_iv_whole
        LDA FR0+5
        CMP #$FF
        BNE rt_ia_fpi
        RTS

; rt_iv_pair: Z set when FR0 and FR1 are both whole; otherwise the one of
; them that is whole is made floating point and Z is clear. Spoils A, X,
; Y and what rt_iv_tofp spoils.
rt_iv_pair
        LDA FR0+5
        AND FR1+5
        CMP #$FF
        BEQ rt_iv_pair_done
        LDA FR0+5
        CMP #$FF
        BNE rt_iv_pair_right
        JSR rt_iv_tofp          ; FR0 was the whole one
        JMP rt_iv_pair_mixed
rt_iv_pair_right
        LDA FR1+5
        CMP #$FF
        BNE rt_iv_pair_mixed    ; both floating point
        JSR rt_iv_swap
        JSR rt_iv_tofp
        JSR rt_iv_swap
rt_iv_pair_mixed
        LDA #1                  ; Z clear
rt_iv_pair_done
        RTS

; rt_iv_swap: exchanges FR0 and FR1. Spoils A, X, Y.
rt_iv_swap
        LDX #5
rt_iv_swap_next
        LDA FR0,X
        LDY FR1,X
        STA FR1,X
        STY FR0,X
        DEX
        BPL rt_iv_swap_next
        RTS

; ---- Whole operations -------------------------------------------------

; rt_ia_word W: FR0 = the word, whole.
rt_ia_word
        LDY #0
        LDA (rt_pc),Y
        STA FR0
        INY
        LDA (rt_pc),Y
        STA FR0+1
        LDA #0
        STA FR0+2
        LDA #$FF
        STA FR0+5
        LDA #2
        JMP rt_pc_skip

; rt_ia_peek: FR0 = the byte at the address FR0 holds, whole; error 3
; unless the address is 0 to 65535. Spoils A, Y, rt_tmp16.
rt_ia_peek
        JSR rt_ia_address
        LDA (rt_tmp16),Y
        STA FR0
        STY FR0+1
        STY FR0+2
        LDA #$FF
        STA FR0+5
        RTS

; rt_ia_dpeek: the same with the two bytes at the address, low first.
rt_ia_dpeek
        JSR rt_ia_address
        LDA (rt_tmp16),Y
        STA FR0
        INY
        LDA (rt_tmp16),Y
        STA FR0+1
        LDA #0
        STA FR0+2
        LDA #$FF
        STA FR0+5
        RTS

; rt_ia_address: rt_tmp16 = the whole FR0 as an address, Y = 0; error 3
; past 16 bits (a negative value included).
rt_ia_address
        LDA FR0+2
        BNE rt_ia_range
        LDA FR0
        STA rt_tmp16
        LDA FR0+1
        STA rt_tmp16+1
        LDY #0
        RTS

; rt_ia_len: FR0 = rt_size, whole (LEN).
rt_ia_len
        LDA rt_size
        STA FR0
        LDA rt_size+1
        STA FR0+1
        LDA #0
        STA FR0+2
        LDA #$FF
        STA FR0+5
        RTS

; rt_ia_asc: FR0 = the first byte of the string rt_src, rt_size, whole;
; 0 for an empty string (ASC). Spoils A, X, Y.
rt_ia_asc
        LDY #0
        STY FR0+1
        STY FR0+2
        TYA
        LDX rt_size
        BNE rt_ia_asc_byte
        LDX rt_size+1
        BEQ rt_ia_asc_done
rt_ia_asc_byte
        LDA (rt_src),Y
rt_ia_asc_done
        STA FR0
        LDA #$FF
        STA FR0+5
        RTS

; rt_ia_store B: the zero-page pair named by the byte = the whole FR0;
; error 3 past 16 bits. Spoils A, X, Y.
rt_ia_store
        JSR rt_fetch
        TAX
        LDA FR0+2
        BNE rt_ia_range
        LDA FR0
        STA $00,X
        LDA FR0+1
        STA $01,X
        RTS

; rt_ia_poke: the byte at the address in rt_from = the whole FR0; error
; 3 unless it is 0 to 255. Spoils A, Y.
rt_ia_poke
        LDA FR0+1
        ORA FR0+2
        BNE rt_ia_range
        LDA FR0
        LDY #0
        STA (rt_from),Y
        RTS

; rt_ia_add, rt_ia_sub: FR0 = FR0 + FR1, FR0 - FR1 over 24 bits; byte 5
; stays as it was. Spoil A.
rt_ia_add
        CLC
        LDA FR0
        ADC FR1
        STA FR0
        LDA FR0+1
        ADC FR1+1
        STA FR0+1
        LDA FR0+2
        ADC FR1+2
        STA FR0+2
        RTS

rt_ia_sub
        SEC
        LDA FR0
        SBC FR1
        STA FR0
        LDA FR0+1
        SBC FR1+1
        STA FR0+1
        LDA FR0+2
        SBC FR1+2
        STA FR0+2
        RTS

; rt_ia_neg: FR0 = -FR0 over 24 bits. Spoils A.
rt_ia_neg
        SEC
        LDA #0
        SBC FR0
        STA FR0
        LDA #0
        SBC FR0+1
        STA FR0+1
        LDA #0
        SBC FR0+2
        STA FR0+2
        RTS

; rt_ia_dec: FR0 = FR0 - 1 for a bound; 0 is error 5 (A$(0)= is error 5
; in both interpreters, not the error 3 a bound of -1 would give).
rt_ia_dec
        LDA FR0
        ORA FR0+1
        ORA FR0+2
        BEQ rt_ia_dec_zero
        LDA FR0
        SEC
        SBC #1
        STA FR0
        LDA FR0+1
        SBC #0
        STA FR0+1
        LDA FR0+2
        SBC #0
        STA FR0+2
        RTS
rt_ia_dec_zero
        LDA #5
        JMP rt_error

; rt_from_dec: rt_from = rt_from - 1, for a bound the floating-point way
; left there; 0 is error 5. Spoils A.
rt_from_dec
        LDA rt_from
        ORA rt_from+1
        BEQ rt_ia_dec_zero
        LDA rt_from
        BNE rt_from_dec_low
        DEC rt_from+1
rt_from_dec_low
        DEC rt_from
        RTS

; rt_ia_mul: FR0 = FR0 * FR1 over 24 bits, shift and add: FR1's bits
; from the lowest, FR0 doubled each round, the sum in FR1+3 to FR1+5;
; as many rounds as FR1 has significant bits. The product must fit 24
; bits (the compiler makes sure). Byte 5 stays as it was. Spoils A,
; rt_iv_n, FR1.
rt_ia_mul
        LDA FR0+2
        EOR FR1+2
        STA rt_iv_n             ; bit 7: the signs differ
        LDA FR0+2
        BPL rt_ia_mul_right
        JSR rt_ia_neg
rt_ia_mul_right
        LDA FR1+2
        BPL rt_ia_mul_start
        SEC
        LDA #0
        SBC FR1
        STA FR1
        LDA #0
        SBC FR1+1
        STA FR1+1
        LDA #0
        SBC FR1+2
        STA FR1+2
rt_ia_mul_start
        LDA #0
        STA FR1+3
        STA FR1+4
        STA FR1+5
rt_ia_mul_round
        LDA FR1
        ORA FR1+1
        ORA FR1+2
        BEQ rt_ia_mul_done
        LSR FR1+2
        ROR FR1+1
        ROR FR1
        BCC rt_ia_mul_shift
        CLC
        LDA FR1+3
        ADC FR0
        STA FR1+3
        LDA FR1+4
        ADC FR0+1
        STA FR1+4
        LDA FR1+5
        ADC FR0+2
        STA FR1+5
rt_ia_mul_shift
        ASL FR0
        ROL FR0+1
        ROL FR0+2
        JMP rt_ia_mul_round
rt_ia_mul_done
        LDA FR1+3
        STA FR0
        LDA FR1+4
        STA FR0+1
        LDA FR1+5
        STA FR0+2
        BIT rt_iv_n
        BPL rt_ia_mul_end
        JMP rt_ia_neg
rt_ia_mul_end
        RTS

; ---- Operations on values that may be whole ---------------------------
; A side that is floating point makes the operation floating point, on the
; same values in the same order, so the answer and the error are the
; floating-point way's.

; rt_iv_add, rt_iv_sub, rt_iv_mul: FR0 = FR0 op FR1; both whole: over 24
; bits, else the checked rt_fadd, rt_fsub, rt_fmul (error 11).
rt_iv_add
        JSR rt_iv_pair
        BNE rt_iv_add_fp
        JMP rt_ia_add
rt_iv_add_fp
        JMP rt_fadd

rt_iv_sub
        JSR rt_iv_pair
        BNE rt_iv_sub_fp
        JMP rt_ia_sub
rt_iv_sub_fp
        JMP rt_fsub

rt_iv_mul
        JSR rt_iv_pair
        BNE rt_iv_mul_fp
        JMP rt_ia_mul
rt_iv_mul_fp
        JMP rt_fmul

; rt_iv_addw W, rt_iv_subw W, rt_iv_mulw W: FR1 = the word, whole; then
; rt_iv_add, rt_iv_sub, rt_iv_mul.
rt_iv_addw
        JSR rt_iv_word1
        JMP rt_iv_add

rt_iv_subw
        JSR rt_iv_word1
        JMP rt_iv_sub

rt_iv_mulw
        JSR rt_iv_word1
        JMP rt_iv_mul

; rt_iv_word1: FR1 = the inline word, whole. Spoils A, Y.
rt_iv_word1
        LDY #0
        LDA (rt_pc),Y
        STA FR1
        INY
        LDA (rt_pc),Y
        STA FR1+1
        LDA #0
        STA FR1+2
        LDA #$FF
        STA FR1+5
        LDA #2
        JMP rt_pc_skip

; rt_iv_addv B, rt_iv_subv B, rt_iv_mulv B: FR1 = the variable as rt_iv_var
; loads it; then rt_iv_add, rt_iv_sub, rt_iv_mul.
rt_iv_addv
        JSR rt_iv_var1
        JMP rt_iv_add

rt_iv_subv
        JSR rt_iv_var1
        JMP rt_iv_sub

rt_iv_mulv
        JSR rt_iv_var1
        JMP rt_iv_mul

; rt_iv_neg: FR0 = -FR0, whole or floating point.
rt_iv_neg
        LDA FR0+5
        CMP #$FF
        BNE rt_iv_neg_fp
        JMP rt_ia_neg
rt_iv_neg_fp
        JMP rt_negate

; rt_iv_store B: the zero-page pair named by the byte = FR0: whole as it
; is, floating point rounded (rt_op_toint); error 3 outside 0 to 65535.
rt_iv_store
        LDA FR0+5
        CMP #$FF
        BNE rt_iv_store_fp
        JMP rt_ia_store
rt_iv_store_fp
        JMP rt_op_toint

; rt_iv_poke: POKE with the value in FR0, whole or floating point.
rt_iv_poke
        LDA FR0+5
        CMP #$FF
        BNE rt_iv_poke_fp
        JMP rt_ia_poke
rt_iv_poke_fp
        JMP rt_poke

; rt_iv_peek, rt_iv_dpeek: PEEK and DPEEK of FR0, made whole first.
rt_iv_peek
        JSR rt_iv_whole
        JMP rt_ia_peek

rt_iv_dpeek
        JSR rt_iv_whole
        JMP rt_ia_dpeek

; rt_iv_dec: a bound less one: the value made whole first, as the
; interpreter rounds it, so that 0 and 0.4 are both error 5.
rt_iv_dec
        JSR rt_iv_whole
        JMP rt_ia_dec
