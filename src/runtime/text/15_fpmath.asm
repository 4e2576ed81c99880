; ======================================================================
; Multiplication and division: FMUL and FMULK here, FDIV in
; 15_fpmath_division.asm (the conversions are in 14_fpconv.asm). Each
; gives the very bytes and the carry of the OS ROM's routine, which
; truncates and never rounds: a product is the first five bytes of the
; whole 20-digit product, a quotient floor(A x 10^10 / B) in twelve
; digits, five bytes of it kept (the next five when the first is 0).
;
; The products add multiples of the multiplicand out of a table of eight
; (80, 40, 20, 10, 8, 4, 2 and 1 times its mantissa; multiple k = 0 to 7
; in that order, six bytes each, byte 0 the one the multiple carries into;
; byte j of multiple k at table + 8j + k), one for each one bit of a
; multiplier byte. The quotient takes a byte at a time from eight tries of
; the divisor's multiples against a window of the remainder. A table stays
; built while the same multiplicand or divisor comes again.
;
; Zero page: FR0 to FRE hold the product, FR2 the multiplier (used up) or
; the quotient, rt_fd_exp the result's exponent byte with its sign.
; None of these routines, nor the conversions, writes $EF-$F1, $FE, $FF
; or $05E0-$05EB, where the transcendental routines keep values across
; their products and quotients. All return with the decimal flag
; clear.
; ======================================================================

; rt_fp_finish: the end of FMUL, FMULK and FDIV. In: rt_fd_exp = the
; result's exponent byte with its sign, FR0+1 to FRE = its first six
; digit bytes. The exponent byte is stored; when it is 0 the first five
; bytes stand as they are. Otherwise a first byte of 0 moves the bytes up
; one, the exponent byte one less; then an exponent of $71 or more is too
; large (carry set) and one below $0F makes the result 0. The bytes move
; through X, so that A keeps the exponent byte. Spoils A, X.
rt_fp_finish
        CLD
        LDA rt_fd_exp
        STA FR0
        BEQ rt_fp_finish_fits
        LDX FR0+1
        BNE rt_fp_finish_range
        LDX FR0+2
        STX FR0+1
        LDX FR0+3
        STX FR0+2
        LDX FR0+4
        STX FR0+3
        LDX FR0+5
        STX FR0+4
        LDX FRE
        STX FR0+5
        DEC FR0
        LDA FR0
rt_fp_finish_range
        AND #$7F
        CMP #$71
        BCS rt_fp_finish_done   ; too large
        CMP #$0F
        BCS rt_fp_finish_fits
        LDA #0                  ; too small: nought
        STA FR0
        STA FR0+1
        STA FR0+2
        STA FR0+3
        STA FR0+4
        STA FR0+5
rt_fp_finish_fits
        CLC
rt_fp_finish_done
        RTS

; rt_fm_exponent: rt_fd_exp = the product's exponent byte, (e0 AND $7F) +
; (e1 AND $7F) - 63 with the sign of FR0 EOR FR1 in bit 7. The carry is
; set when that sum has bit 7 set: out of range, either way. The eight-bit
; e0 + e1 - 63 is that byte already (two sign bits make 256, which drops);
; EOR with both exponent bytes leaves the sum's own bit 7. Spoils A.
rt_fm_exponent
        LDA FR0
        CLC
        ADC FR1
        SEC
        SBC #63
        STA rt_fd_exp
        EOR FR0
        EOR FR1
        BMI rt_fm_exponent_out
        CLC
        RTS
rt_fm_exponent_out
        SEC
        RTS

; FMUL: FR0 = FR0 x FR1; the carry set when the product does not fit.
; FR0 = 0 comes back as it came, FR1 = 0 makes FR0 0. An operand whose
; first mantissa byte is 0 (only POKE makes one) goes to the ROM's
; routine. The multiplicand, whose table is used, is the operand the table
; was built for; else FR1 when both last mantissa bytes are not 0; else
; the operand with fewer mantissa bytes of 0 (FR1 on a tie). The exponent
; is rt_fm_exponent's, written out here for speed. Spoils A, X, Y, FR2,
; FRE; FR1 kept.
FMUL    LDA FR0
        BEQ rt_fm_keep
        LDA FR1
        BEQ rt_fm_nought
        LDA FR0+1
        BEQ rt_fm_rom
        LDA FR1+1
        BEQ rt_fm_rom
        LDA FR0                 ; the exponent, as in rt_fm_exponent
        CLC
        ADC FR1
        SEC
        SBC #63
        STA rt_fd_exp
        EOR FR0
        EOR FR1
        BMI rt_fm_out
        LDA rt_fm_full
        BEQ rt_fm_choose
        LDA FR1+5               ; FR1's mantissa the table's?
        CMP rt_fmcand+4
        BNE rt_fm_not_fr1
        LDA FR1+4
        CMP rt_fmcand+3
        BNE rt_fm_not_fr1
        LDA FR1+3
        CMP rt_fmcand+2
        BNE rt_fm_not_fr1
        LDA FR1+2
        CMP rt_fmcand+1
        BNE rt_fm_not_fr1
        LDA FR1+1
        CMP rt_fmcand
        BEQ rt_fm_by_fr0        ; the table is FR1's
rt_fm_not_fr1
        LDX #0
        JSR rt_fm_same
        BEQ rt_fm_by_fr1        ; the table is FR0's
rt_fm_choose
        LDA FR0+5
        BEQ rt_fm_count
        LDA FR1+5
        BEQ rt_fm_count
rt_fm_take_fr1
        LDX #FR1-FR0
        JSR rt_fm_newcand
rt_fm_by_fr0
        LDX #0                  ; FR0 is the multiplier
        LDY #0                  ; of rt_fmtab
        JMP rt_fm_multiply
rt_fm_count                     ; (neither first byte is 0)
        LDY #0                  ; Y = FR1's bytes of 0 less FR0's
        LDA FR1+2
        BNE rt_fm_count_fr0_2
        INY
rt_fm_count_fr0_2
        LDA FR0+2
        BNE rt_fm_count_on_2
        DEY
rt_fm_count_on_2
        LDA FR1+3
        BNE rt_fm_count_fr0_3
        INY
rt_fm_count_fr0_3
        LDA FR0+3
        BNE rt_fm_count_on_3
        DEY
rt_fm_count_on_3
        LDA FR1+4
        BNE rt_fm_count_fr0_4
        INY
rt_fm_count_fr0_4
        LDA FR0+4
        BNE rt_fm_count_on_4
        DEY
rt_fm_count_on_4
        LDA FR1+5
        BNE rt_fm_count_fr0_5
        INY
rt_fm_count_fr0_5
        LDA FR0+5
        BNE rt_fm_count_on_5
        DEY
rt_fm_count_on_5
        DEY
        BMI rt_fm_take_fr1      ; FR1 has no more than FR0: FR0 multiplies
        LDX #0
        JSR rt_fm_newcand
rt_fm_by_fr1
        LDX #FR1-FR0            ; FR1 is the multiplier
        LDY #0                  ; of rt_fmtab
        JMP rt_fm_multiply
rt_fm_keep
        CLC
        RTS
rt_fm_out
        SEC                     ; out of range, either way
        RTS
rt_fm_nought
        LDA #0
        STA FR0
        STA FR0+1
        STA FR0+2
        STA FR0+3
        STA FR0+4
        STA FR0+5
        CLC
        RTS
rt_fm_rom
        JMP ROMFMUL

; rt_fm_same: Z set when the mantissa at FR0+1+X equals rt_fmcand.
; Spoils A.
rt_fm_same
        LDA FR0+5,X
        CMP rt_fmcand+4
        BNE rt_fm_same_done
        LDA FR0+4,X
        CMP rt_fmcand+3
        BNE rt_fm_same_done
        LDA FR0+3,X
        CMP rt_fmcand+2
        BNE rt_fm_same_done
        LDA FR0+2,X
        CMP rt_fmcand+1
        BNE rt_fm_same_done
        LDA FR0+1,X
        CMP rt_fmcand
rt_fm_same_done
        RTS

; rt_fm_newcand: the operand at FR0+X becomes the multiplicand: its
; mantissa into rt_fmcand and into the table as the multiple 1, the
; table built. Spoils A, X.
rt_fm_newcand
        LDA FR0+1,X
        STA rt_fmcand
        STA rt_fmtab+15
        LDA FR0+2,X
        STA rt_fmcand+1
        STA rt_fmtab+23
        LDA FR0+3,X
        STA rt_fmcand+2
        STA rt_fmtab+31
        LDA FR0+4,X
        STA rt_fmcand+3
        STA rt_fmtab+39
        LDA FR0+5,X
        STA rt_fmcand+4
        STA rt_fmtab+47
        LDA #0
        STA rt_fmtab+7
        LDX #0
        JSR rt_fm_build
        LDA #1
        STA rt_fm_full
        RTS

; rt_fm_build: the multiples 2 to 80 of a table whose multiple 1 is in
; place, in decimal mode: 2, 4 and 8 by doubling; 10 = 8 + 2; 20, 40 and
; 80 by doubling. X = the table's offset from rt_fmtab (rt_fdtab lies
; right behind rt_fmtab). No multiple carries out of its top byte, so the
; carry is clear from one addition to the next. Spoils A.
rt_fm_build
        SED
        CLC
        LDA rt_fmtab+47,X       ; 2 = 1 + 1
        ADC rt_fmtab+47,X
        STA rt_fmtab+46,X
        LDA rt_fmtab+39,X
        ADC rt_fmtab+39,X
        STA rt_fmtab+38,X
        LDA rt_fmtab+31,X
        ADC rt_fmtab+31,X
        STA rt_fmtab+30,X
        LDA rt_fmtab+23,X
        ADC rt_fmtab+23,X
        STA rt_fmtab+22,X
        LDA rt_fmtab+15,X
        ADC rt_fmtab+15,X
        STA rt_fmtab+14,X
        LDA rt_fmtab+7,X
        ADC rt_fmtab+7,X
        STA rt_fmtab+6,X
        LDA rt_fmtab+46,X       ; 4 = 2 + 2
        ADC rt_fmtab+46,X
        STA rt_fmtab+45,X
        LDA rt_fmtab+38,X
        ADC rt_fmtab+38,X
        STA rt_fmtab+37,X
        LDA rt_fmtab+30,X
        ADC rt_fmtab+30,X
        STA rt_fmtab+29,X
        LDA rt_fmtab+22,X
        ADC rt_fmtab+22,X
        STA rt_fmtab+21,X
        LDA rt_fmtab+14,X
        ADC rt_fmtab+14,X
        STA rt_fmtab+13,X
        LDA rt_fmtab+6,X
        ADC rt_fmtab+6,X
        STA rt_fmtab+5,X
        LDA rt_fmtab+45,X       ; 8 = 4 + 4
        ADC rt_fmtab+45,X
        STA rt_fmtab+44,X
        LDA rt_fmtab+37,X
        ADC rt_fmtab+37,X
        STA rt_fmtab+36,X
        LDA rt_fmtab+29,X
        ADC rt_fmtab+29,X
        STA rt_fmtab+28,X
        LDA rt_fmtab+21,X
        ADC rt_fmtab+21,X
        STA rt_fmtab+20,X
        LDA rt_fmtab+13,X
        ADC rt_fmtab+13,X
        STA rt_fmtab+12,X
        LDA rt_fmtab+5,X
        ADC rt_fmtab+5,X
        STA rt_fmtab+4,X
        LDA rt_fmtab+44,X       ; 10 = 8 + 2
        ADC rt_fmtab+46,X
        STA rt_fmtab+43,X
        LDA rt_fmtab+36,X
        ADC rt_fmtab+38,X
        STA rt_fmtab+35,X
        LDA rt_fmtab+28,X
        ADC rt_fmtab+30,X
        STA rt_fmtab+27,X
        LDA rt_fmtab+20,X
        ADC rt_fmtab+22,X
        STA rt_fmtab+19,X
        LDA rt_fmtab+12,X
        ADC rt_fmtab+14,X
        STA rt_fmtab+11,X
        LDA rt_fmtab+4,X
        ADC rt_fmtab+6,X
        STA rt_fmtab+3,X
        LDA rt_fmtab+43,X       ; 20 = 10 + 10
        ADC rt_fmtab+43,X
        STA rt_fmtab+42,X
        LDA rt_fmtab+35,X
        ADC rt_fmtab+35,X
        STA rt_fmtab+34,X
        LDA rt_fmtab+27,X
        ADC rt_fmtab+27,X
        STA rt_fmtab+26,X
        LDA rt_fmtab+19,X
        ADC rt_fmtab+19,X
        STA rt_fmtab+18,X
        LDA rt_fmtab+11,X
        ADC rt_fmtab+11,X
        STA rt_fmtab+10,X
        LDA rt_fmtab+3,X
        ADC rt_fmtab+3,X
        STA rt_fmtab+2,X
        LDA rt_fmtab+42,X       ; 40 = 20 + 20
        ADC rt_fmtab+42,X
        STA rt_fmtab+41,X
        LDA rt_fmtab+34,X
        ADC rt_fmtab+34,X
        STA rt_fmtab+33,X
        LDA rt_fmtab+26,X
        ADC rt_fmtab+26,X
        STA rt_fmtab+25,X
        LDA rt_fmtab+18,X
        ADC rt_fmtab+18,X
        STA rt_fmtab+17,X
        LDA rt_fmtab+10,X
        ADC rt_fmtab+10,X
        STA rt_fmtab+9,X
        LDA rt_fmtab+2,X
        ADC rt_fmtab+2,X
        STA rt_fmtab+1,X
        LDA rt_fmtab+41,X       ; 80 = 40 + 40
        ADC rt_fmtab+41,X
        STA rt_fmtab+40,X
        LDA rt_fmtab+33,X
        ADC rt_fmtab+33,X
        STA rt_fmtab+32,X
        LDA rt_fmtab+25,X
        ADC rt_fmtab+25,X
        STA rt_fmtab+24,X
        LDA rt_fmtab+17,X
        ADC rt_fmtab+17,X
        STA rt_fmtab+16,X
        LDA rt_fmtab+9,X
        ADC rt_fmtab+9,X
        STA rt_fmtab+8,X
        LDA rt_fmtab+1,X
        ADC rt_fmtab+1,X
        STA rt_fmtab+0,X
        CLD
        RTS

; rt_fm_multiply: the product of the multiplier at FR0+X (X = 0 or
; FR1-FR0) and the table at rt_fmtab + Y (Y = 0, or rt_fdtab-rt_fmtab),
; with the exponent in rt_fd_exp, then FMUL's end. The multiplier goes to
; FR2 and the sum of ten bytes, FR0+1 to FR0+10, starts at 0. Each
; multiplier byte B, from the last, adds one multiple for each one bit,
; lowest first, with its top byte at FR0+1+B, and stops when nothing is
; left of it. The sum never carries out of the multiple's top byte. The
; eight bits are written out, one after the other (rt_fm_bit1 to
; rt_fm_bit80, after the multiple each adds); a bit of 0 goes on at
; rt_fm_noN, which ends the byte when nothing is left of it.
rt_fm_multiply
        LDA FR0+1,X
        STA FR2
        LDA FR0+2,X
        STA FR2+1
        LDA FR0+3,X
        STA FR2+2
        LDA FR0+4,X
        STA FR2+3
        LDA FR0+5,X
        STA FR2+4
        LDA #0
        STA FR0+1
        STA FR0+2
        STA FR0+3
        STA FR0+4
        STA FR0+5
        STA FRE
        STA FRE+1
        STA FRE+2
        STA FRE+3
        STA FRE+4
        SED
        LDX #4
rt_fm_byte
        LDA FR2,X
        BEQ rt_fm_next
rt_fm_bit1
        LSR FR2,X
        BCC rt_fm_no1
        CLC
        LDA FR0+6,X
        ADC rt_fmtab+47,Y
        STA FR0+6,X
        LDA FR0+5,X
        ADC rt_fmtab+39,Y
        STA FR0+5,X
        LDA FR0+4,X
        ADC rt_fmtab+31,Y
        STA FR0+4,X
        LDA FR0+3,X
        ADC rt_fmtab+23,Y
        STA FR0+3,X
        LDA FR0+2,X
        ADC rt_fmtab+15,Y
        STA FR0+2,X
        LDA FR0+1,X
        ADC rt_fmtab+7,Y
        STA FR0+1,X
        JMP rt_fm_bit2
rt_fm_no1
        BNE rt_fm_bit2
        JMP rt_fm_next          ; nothing left of the byte
rt_fm_bit2
        LSR FR2,X
        BCC rt_fm_no2
        CLC
        LDA FR0+6,X
        ADC rt_fmtab+46,Y
        STA FR0+6,X
        LDA FR0+5,X
        ADC rt_fmtab+38,Y
        STA FR0+5,X
        LDA FR0+4,X
        ADC rt_fmtab+30,Y
        STA FR0+4,X
        LDA FR0+3,X
        ADC rt_fmtab+22,Y
        STA FR0+3,X
        LDA FR0+2,X
        ADC rt_fmtab+14,Y
        STA FR0+2,X
        LDA FR0+1,X
        ADC rt_fmtab+6,Y
        STA FR0+1,X
        JMP rt_fm_bit4
rt_fm_no2
        BNE rt_fm_bit4
        JMP rt_fm_next          ; nothing left of the byte
rt_fm_bit4
        LSR FR2,X
        BCC rt_fm_no4
        CLC
        LDA FR0+6,X
        ADC rt_fmtab+45,Y
        STA FR0+6,X
        LDA FR0+5,X
        ADC rt_fmtab+37,Y
        STA FR0+5,X
        LDA FR0+4,X
        ADC rt_fmtab+29,Y
        STA FR0+4,X
        LDA FR0+3,X
        ADC rt_fmtab+21,Y
        STA FR0+3,X
        LDA FR0+2,X
        ADC rt_fmtab+13,Y
        STA FR0+2,X
        LDA FR0+1,X
        ADC rt_fmtab+5,Y
        STA FR0+1,X
        JMP rt_fm_bit8
rt_fm_no4
        BNE rt_fm_bit8
        JMP rt_fm_next          ; nothing left of the byte
rt_fm_bit8
        LSR FR2,X
        BCC rt_fm_no8
        CLC
        LDA FR0+6,X
        ADC rt_fmtab+44,Y
        STA FR0+6,X
        LDA FR0+5,X
        ADC rt_fmtab+36,Y
        STA FR0+5,X
        LDA FR0+4,X
        ADC rt_fmtab+28,Y
        STA FR0+4,X
        LDA FR0+3,X
        ADC rt_fmtab+20,Y
        STA FR0+3,X
        LDA FR0+2,X
        ADC rt_fmtab+12,Y
        STA FR0+2,X
        LDA FR0+1,X
        ADC rt_fmtab+4,Y
        STA FR0+1,X
        JMP rt_fm_bit10
rt_fm_no8
        BNE rt_fm_bit10
        JMP rt_fm_next          ; nothing left of the byte
rt_fm_bit10
        LSR FR2,X
        BCC rt_fm_no10
        CLC
        LDA FR0+6,X
        ADC rt_fmtab+43,Y
        STA FR0+6,X
        LDA FR0+5,X
        ADC rt_fmtab+35,Y
        STA FR0+5,X
        LDA FR0+4,X
        ADC rt_fmtab+27,Y
        STA FR0+4,X
        LDA FR0+3,X
        ADC rt_fmtab+19,Y
        STA FR0+3,X
        LDA FR0+2,X
        ADC rt_fmtab+11,Y
        STA FR0+2,X
        LDA FR0+1,X
        ADC rt_fmtab+3,Y
        STA FR0+1,X
        JMP rt_fm_bit20
rt_fm_no10
        BNE rt_fm_bit20
        JMP rt_fm_next          ; nothing left of the byte
rt_fm_bit20
        LSR FR2,X
        BCC rt_fm_no20
        CLC
        LDA FR0+6,X
        ADC rt_fmtab+42,Y
        STA FR0+6,X
        LDA FR0+5,X
        ADC rt_fmtab+34,Y
        STA FR0+5,X
        LDA FR0+4,X
        ADC rt_fmtab+26,Y
        STA FR0+4,X
        LDA FR0+3,X
        ADC rt_fmtab+18,Y
        STA FR0+3,X
        LDA FR0+2,X
        ADC rt_fmtab+10,Y
        STA FR0+2,X
        LDA FR0+1,X
        ADC rt_fmtab+2,Y
        STA FR0+1,X
        JMP rt_fm_bit40
rt_fm_no20
        BNE rt_fm_bit40
        JMP rt_fm_next          ; nothing left of the byte
rt_fm_bit40
        LSR FR2,X
        BCC rt_fm_no40
        CLC
        LDA FR0+6,X
        ADC rt_fmtab+41,Y
        STA FR0+6,X
        LDA FR0+5,X
        ADC rt_fmtab+33,Y
        STA FR0+5,X
        LDA FR0+4,X
        ADC rt_fmtab+25,Y
        STA FR0+4,X
        LDA FR0+3,X
        ADC rt_fmtab+17,Y
        STA FR0+3,X
        LDA FR0+2,X
        ADC rt_fmtab+9,Y
        STA FR0+2,X
        LDA FR0+1,X
        ADC rt_fmtab+1,Y
        STA FR0+1,X
        JMP rt_fm_bit80
rt_fm_no40
        BNE rt_fm_bit80
        JMP rt_fm_next          ; nothing left of the byte
rt_fm_bit80
        LSR FR2,X
        BCC rt_fm_next
        CLC
        LDA FR0+6,X
        ADC rt_fmtab+40,Y
        STA FR0+6,X
        LDA FR0+5,X
        ADC rt_fmtab+32,Y
        STA FR0+5,X
        LDA FR0+4,X
        ADC rt_fmtab+24,Y
        STA FR0+4,X
        LDA FR0+3,X
        ADC rt_fmtab+16,Y
        STA FR0+3,X
        LDA FR0+2,X
        ADC rt_fmtab+8,Y
        STA FR0+2,X
        LDA FR0+1,X
        ADC rt_fmtab+0,Y
        STA FR0+1,X
rt_fm_next
        DEX
        BMI rt_fm_end
        JMP rt_fm_byte
rt_fm_end
        JMP rt_fp_finish

; The tables of the products, in the program only where FMUL or FMULK is.
; rt_fm_full is 1 once rt_fmtab holds the multiples of rt_fmcand.
rt_fm_full
        .BYTE 0
rt_fmtab
        .DS 48                  ; the multiples of FMUL's multiplicand
rt_fdtab
        .DS 48                  ; those of the divisor and of FMULK's constant
rt_fmcand
        .DS 5                   ; the mantissa rt_fmtab is of

; FMULK: FR0 = FR0 x FR1, FR1 a constant the compiler put in place of a
; divisor (X/8 as X x 0.125), normal and not 0; the carry set when the
; product does not fit. FR1's multiples are kept in FDIV's table, so that
; dividing by 8 and multiplying by 0.125 in turn builds neither table
; again. FR0 = 0 comes back as it came; a first mantissa byte of 0 in FR0
; goes to the ROM's FMUL. Spoils A, X, Y, FR2, FRE.
FMULK   LDA FR0
        BEQ rt_fmk_keep
        LDA FR0+1
        BEQ rt_fmk_rom
        JSR rt_fm_exponent
        BCS rt_fmk_done
        JSR rt_fd_table
        LDX #0
        LDY #rt_fdtab-rt_fmtab
        JMP rt_fm_multiply
rt_fmk_keep
        CLC
rt_fmk_done
        RTS
rt_fmk_rom
        JMP ROMFMUL
