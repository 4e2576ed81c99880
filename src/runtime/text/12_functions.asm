; ======================================================================
; Functions of both dialects, and the small operations beside them: the
; conversion of a number into a zero-page word, a variable's address, and
; the two operations that only raise an error. Numbers come and go in FR0
; (and FR1), strings as rt_src and rt_size. A function that makes a
; number of a byte or a word ends in kvl_ifp.
; ======================================================================

; rt_toint: the word at X, X+1 (a zero-page address) = FR0 as a whole
; number through kvl_fpi (rounded); error 3 below 0 or past 65535. X kept.
; Spoils A, Y.
rt_toint
        TXA
        PHA
        JSR kvl_fpi
        PLA
        TAX
        BCS rt_bad_value
        LDA FR0
        STA $00,X
        LDA FR0+1
        STA $01,X
        RTS

; rt_bad_value: error 3, a value out of range (also the operation of a
; TRAP to a constant below 0 or past 65535).
rt_bad_value
        LDA #3
        JMP rt_error

; rt_var_at: rt_var = the address of the variable whose number is in X.
rt_var_at
        LDA kvl_varlo,X
        STA rt_var
        LDA kvl_varhi,X
        STA rt_var+1
        RTS

; rt_garbage: a line the interpreter would have refused as a syntax error
; (--quirks): error 17 when it is reached.
rt_garbage
        LDA #17
        JMP rt_error

; rt_bad_line: a jump to a line that is not there (--quirks): error 12.
rt_bad_line
        LDA #12
        JMP rt_error

; rt_minus_one: the number -1.
rt_minus_one
        .BYTE $C0,$01,$00,$00,$00,$00

; rt_int: INT: FR0 = the largest whole number not above FR0, on the
; mantissa: below one in size 0 or -1; otherwise the bytes after the
; point cleared and, when one of them was not 0 for a negative number, 1
; subtracted (INT(-1.5) is -2). Spoils A, X, Y, FR1, rt_intfrac.
rt_int  LDA FR0
        BEQ rt_int_done
        AND #$7F
        SEC
        SBC #$40
        BCC rt_int_small
        CMP #5
        BCS rt_int_done         ; no byte after the point
        TAX
        LDA #0
        STA rt_intfrac
rt_int_clear
        CPX #4
        BCS rt_int_cleared
        LDA FR0+2,X
        ORA rt_intfrac
        STA rt_intfrac
        LDA #0
        STA FR0+2,X
        INX
        BNE rt_int_clear
rt_int_cleared
        LDA rt_intfrac
        BEQ rt_int_done
        LDA FR0
        BPL rt_int_done
        LDX #<rt_one
        LDY #>rt_one
        JSR FLD1R
        JMP FSUB
rt_int_done
        RTS
rt_int_small
        LDA FR0
        BMI rt_int_minus
        JMP ZFR0
rt_int_minus
        LDX #<rt_minus_one
        LDY #>rt_minus_one
        JMP FLD0R

; rt_abs: ABS: FR0 with the sign bit cleared.
rt_abs  LDA FR0
        AND #$7F
        STA FR0
        RTS

; rt_sgn: SGN: FR0 = 0, 1 or -1. Spoils A, X, Y.
rt_sgn  LDA FR0
        BEQ rt_sgn_nought
        BMI rt_sgn_minus
        LDX #<rt_one
        LDY #>rt_one
        JMP FLD0R
rt_sgn_minus
        LDX #<rt_minus_one
        LDY #>rt_minus_one
        JMP FLD0R
rt_sgn_nought
        JMP ZFR0

; rt_log_op, rt_log10_op: LOG and CLOG of Turbo-BASIC XL; error 3 for 0
; and below.
rt_log_op
        JSR kvl_log
        BCS rt_bad_value
        RTS

rt_log10_op
        JSR kvl_log10
        BCS rt_bad_value
        RTS

; rt_ab_log_op, rt_ab_log10_op: LOG and CLOG of Atari BASIC: as above,
; then an answer with the exponent byte $3B and a first mantissa byte
; below 8 (a positive value below 8E-10) made 0 in its exponent byte, so
; that LOG(1) is 0.
rt_ab_log_op
        JSR kvl_log
        JMP rt_ab_log_tiny

rt_ab_log10_op
        JSR kvl_log10
rt_ab_log_tiny
        BCS rt_bad_value
        LDA FR0
        CMP #$3B
        BNE rt_ab_log_done
        LDA FR0+1
        CMP #8
        BCS rt_ab_log_done
        LDA #0
        STA FR0
rt_ab_log_done
        RTS

; rt_exp_op: EXP of both dialects; error 3 when it does not fit.
rt_exp_op
        JSR kvl_exp
        BCS rt_bad_value
        RTS

; rt_tb_sqr_op, rt_ab_sqr_op: SQR of Turbo-BASIC XL and of Atari BASIC;
; error 3 for a negative number.
rt_tb_sqr_op
        JSR rt_tb_sqr
        BCS rt_bad_value
        RTS

rt_ab_sqr_op
        JSR rt_ab_sqr
        BCS rt_bad_value
        RTS

; rt_whole: carry set when FR0 is a whole number, A = the parity of its
; last whole digit (0 for a number too large to have a units digit in
; the mantissa); 0 and numbers below one are not whole. Spoils X, Y.
rt_whole
        LDA FR0
        AND #$7F
        SEC
        SBC #$40
        BCC rt_whole_not
        CMP #5
        BCS rt_whole_large
        TAY                     ; the units byte: FR0+1+Y
        TAX
rt_whole_after
        INX
        CPX #5
        BCS rt_whole_yes
        LDA FR0+1,X
        BEQ rt_whole_after
rt_whole_not
        CLC
        RTS
rt_whole_yes
        LDA FR0+1,Y
        AND #1
        SEC
        RTS
rt_whole_large
        LDA #0
        SEC
        RTS

; rt_power: FR0 = FR0 (x) to the power FR1 (y). y = 0 gives 1, also for
; x = 0; 0 to a negative power is error 3, to another 0. A Turbo-BASIC XL
; program multiplies out a whole y from 1 to 99 by squaring; otherwise
; 10 to the power y x log10(x), a negative x only with a whole y (error 3
; otherwise) and the sign of an odd y. A product that does not fit is
; error 11. In an Atari BASIC program a power of whole numbers with a
; positive y is made whole (2^2 is 4, not 3.99999999). Spoils A, X, Y,
; FR1, rt_powbase, rt_powexp, rt_powresult, rt_powflags, rt_powcount.
rt_power
        LDA FR1
        BNE rt_pow_any
        LDX #<rt_one
        LDY #>rt_one
        JMP FLD0R
rt_pow_any
        LDA FR0
        BNE rt_pow_keep
        LDA FR1
        BMI rt_bad_value
        RTS
rt_pow_keep
        LDX #<rt_powbase
        LDY #>rt_powbase
        JSR FST0R
        LDX #5
rt_pow_keep_y
        LDA FR1,X
        STA rt_powexp,X
        DEX
        BPL rt_pow_keep_y
        LDA #0
        STA rt_powflags
        JSR rt_whole            ; bit 6: x is whole
        BCC rt_pow_test_y
        LDA #$40
        STA rt_powflags
rt_pow_test_y
        LDX #<rt_powexp
        LDY #>rt_powexp
        JSR FLD0R
        JSR rt_whole            ; bit 7: y is whole; bit 0: its parity
        BCC rt_pow_ways
        ORA #$80
        ORA rt_powflags
        STA rt_powflags
rt_pow_ways
        LDA rt_cut
        CMP #$FF
        BNE rt_pow_logs         ; Atari BASIC
        BIT rt_powflags
        BPL rt_pow_logs
        LDA rt_powexp
        CMP #$40
        BNE rt_pow_logs
        LDA rt_powexp+1         ; y from 1 to 99, from BCD to binary
        AND #$F0
        LSR A
        STA rt_powcount
        LSR A
        LSR A
        CLC
        ADC rt_powcount
        STA rt_powcount
        LDA rt_powexp+1
        AND #$0F
        CLC
        ADC rt_powcount
        STA rt_powcount
        LDX #5
rt_pow_one
        LDA rt_one,X
        STA rt_powresult,X
        DEX
        BPL rt_pow_one
rt_pow_bit
        LSR rt_powcount
        BCC rt_pow_square
        LDX #<rt_powresult      ; a one bit: the result times the base
        LDY #>rt_powresult
        JSR FLD0R
        LDX #<rt_powbase
        LDY #>rt_powbase
        JSR FLD1R
        JSR kvl_fmul
        BCS rt_pow_overflow
        LDX #<rt_powresult
        LDY #>rt_powresult
        JSR FST0R
rt_pow_square
        LDA rt_powcount
        BEQ rt_pow_result
        LDX #<rt_powbase        ; bits remain: the base squared
        LDY #>rt_powbase
        JSR FLD0R
        JSR FMOVE
        JSR kvl_fmul
        BCS rt_pow_overflow
        LDX #<rt_powbase
        LDY #>rt_powbase
        JSR FST0R
        JMP rt_pow_bit
rt_pow_result
        LDX #<rt_powresult
        LDY #>rt_powresult
        JMP FLD0R
rt_pow_overflow
        JMP rt_fp_error
rt_pow_logs
        LDA rt_powbase
        BPL rt_pow_log10
        BIT rt_powflags         ; a negative x needs a whole y
        BPL rt_pow_bad
        AND #$7F
        STA rt_powbase
        LDA rt_powflags         ; an odd y: a negative result (bit 1)
        AND #1
        ASL A
        ORA rt_powflags
        STA rt_powflags
rt_pow_log10
        LDX #<rt_powbase
        LDY #>rt_powbase
        JSR FLD0R
        JSR kvl_log10
        LDX #<rt_powexp
        LDY #>rt_powexp
        JSR FLD1R
        JSR kvl_fmul
        BCS rt_pow_overflow
        JSR kvl_exp10
        BCS rt_pow_overflow
        LDA rt_powflags
        AND #2
        BEQ rt_pow_whole
        LDA FR0
        ORA #$80
        STA FR0
rt_pow_whole
        LDA rt_cut
        CMP #$FF
        BEQ rt_pow_done         ; Turbo-BASIC XL keeps what it got
        LDA rt_powflags
        AND #$C0
        CMP #$C0
        BNE rt_pow_done         ; not both whole
        LDA rt_powexp
        BMI rt_pow_done         ; a negative y
        JSR rt_whole
        BCS rt_pow_done         ; whole already, or too large for a fraction
        LDA FR0
        AND #$7F
        SEC
        SBC #$3F
        BCC rt_pow_done         ; below 1
        BEQ rt_pow_done
        TAX                     ; the whole bytes: FR0+1 to FR0+X
        TAY
        INY
        SED
        SEC                     ; 1 more on the last whole byte
rt_pow_up
        LDA FR0,X
        ADC #0
        STA FR0,X
        BCC rt_pow_up_done
        DEX
        BNE rt_pow_up
        CLD                     ; 99..99 became 100..00
        INC FR0
        LDA #1
        STA FR0+1
rt_pow_up_done
        CLD
        LDA #0
rt_pow_clear
        CPY #6
        BCS rt_pow_done
        STA FR0,Y
        INY
        BNE rt_pow_clear
rt_pow_done
        RTS
rt_pow_bad
        JMP rt_bad_value

; rt_asc: ASC: FR0 = the first byte of the string, 0 for an empty one.
rt_asc  LDA rt_size
        ORA rt_size+1
        BEQ rt_asc_empty
        LDY #0
        LDA (rt_src),Y
rt_asc_empty
        STA FR0
        LDA #0
        STA FR0+1
        JMP kvl_ifp

; rt_chr: CHR$: a one-character string in rt_chrbuf, the low byte of FR0
; after kvl_fpi (rounded); error 3 below 0 or past 65535, as in the
; interpreters. Every CHR$ (and INKEY$) uses that one byte, as the
; interpreters do.
rt_chr  JSR kvl_fpi
        BCS rt_bad_value
        LDA FR0
        STA rt_chrbuf
        LDA #<rt_chrbuf
        STA rt_src
        LDA #>rt_chrbuf
        STA rt_src+1
        LDA #1
        STA rt_size
        LDA #0
        STA rt_size+1
        RTS

; rt_str: STR$: FR0 as printed (after the dialect's cut of the tenth
; digit). The interpreters leave it in LBUFF where FASC wrote it, with
; the mark on its last character cleared there, and the next STR$, HEX$
; or TIME$ of the expression writes over it; so the mark is cleared in
; LBUFF, the RTSTRBUF bytes from RTSTRLEAD in front of LBUFF on are copied
; to rt_strbuf, and the text is taken at the same place there. Spoils A,
; X, Y.
rt_str  JSR rt_fasc
        LDY #0
rt_str_end
        LDA (INBUFF),Y
        BMI rt_str_last
        INY
        BNE rt_str_end
rt_str_last
        AND #$7F
        STA (INBUFF),Y
        INY
        STY rt_size
        LDA #0
        STA rt_size+1
        LDX #RTSTRBUF-1
rt_str_copy
        LDA rt_inbuf-RTSTRLEAD,X
        STA rt_strbuf,X
        DEX
        BPL rt_str_copy
        LDA INBUFF              ; FASC's text lies in the page of LBUFF
        SEC
        SBC #<rt_inbuf-RTSTRLEAD
        CLC
        ADC #<rt_strbuf
        STA rt_src
        LDA #>rt_strbuf
        ADC #0
        STA rt_src+1
        RTS

; rt_val: VAL: AFP reads the number at the start of the string; what
; follows it is ignored. For a string shorter than 256 the byte behind it
; is $9B while AFP reads, so that AFP stops at the string's end, and is
; then put back. No number: error 18. Spoils A, X, Y, rt_index.
rt_val  LDA rt_size+1
        BNE rt_val_read
        LDY rt_size
        LDA (rt_src),Y
        STA rt_index
        LDA #EOL
        STA (rt_src),Y
rt_val_read
        LDA rt_src
        STA INBUFF
        LDA rt_src+1
        STA INBUFF+1
        LDA #0
        STA CIX
        JSR AFP
        PHP
        LDA rt_size+1
        BNE rt_val_end
        LDY rt_size
        LDA rt_index
        STA (rt_src),Y
rt_val_end
        PLP
        BCS rt_val_error
        RTS
rt_val_error
        LDA #18
        JMP rt_error

; rt_peek: PEEK: FR0 = the byte at rt_from.
rt_peek LDY #0
        LDA (rt_from),Y
        STA FR0
        STY FR0+1
        JMP kvl_ifp

; rt_poke: POKE: the byte at rt_from = FR0, rounded by kvl_fpi; error 3
; (and nothing written) below 0 or past 255.
rt_poke JSR kvl_fpi
        BCS rt_bad_value
        LDA FR0+1
        BNE rt_bad_value
        LDA FR0
        LDY #0
        STA (rt_from),Y
        RTS

; rt_rnd: RND of Turbo-BASIC XL: ten random digits under the exponent
; $3F, each from POKEY's RANDOM until it is a digit, the mantissa filled
; from the last byte up, then normalised by the ROM's NORM (FRE 0, so that
; only zeros come in behind). Spoils A, X.
rt_rnd  LDA #$3F
        STA FR0
        LDA #0
        STA FRE
        LDX #5
rt_rnd_high
        LDA RANDOM
        AND #$F0
        CMP #$A0
        BCS rt_rnd_high
        STA FR0,X
rt_rnd_low
        LDA RANDOM
        AND #$0F
        CMP #$0A
        BCS rt_rnd_low
        ORA FR0,X
        STA FR0,X
        DEX
        BNE rt_rnd_high
        JMP NORM

; 65536, the range of Atari BASIC's RND.
rt_ab_rnd_range
        .BYTE $42,$06,$55,$36,$00,$00

; rt_ab_rnd: RND of Atari BASIC: a whole number of two reads of RANDOM
; (the low byte first), divided by 65536: one of 65536 values from 0 to
; below 1. Spoils A, X, Y, FR1.
rt_ab_rnd
        LDA RANDOM
        STA FR0
        LDA RANDOM
        STA FR0+1
        JSR kvl_ifp
        LDX #<rt_ab_rnd_range
        LDY #>rt_ab_rnd_range
        JSR FLD1R
        JMP kvl_fdiv
