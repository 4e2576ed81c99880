; ======================================================================
; Exponentials, logarithms and square roots: the OS ROM's polynomial,
; exponential, argument reduction and logarithms, Turbo-BASIC XL's
; exponential and square root, and Atari BASIC's square root. Each gives
; the bytes and the carry of the routine it stands for; they differ from
; those only in that their products and quotients go through kvl_fmul and
; kvl_fdiv, which give the ROM's bytes faster. Sums, differences, moves,
; NORM and the ROM's own FPI and IFP stay the ROM's.
; ======================================================================

; The floating-point package's own places, which the ROM's routines use
; the same way.
rt_fp_count = $EF       ; a count
rt_fp_flag  = $F0       ; a sign or a flag
rt_fp_power = $F1       ; an exponent or a whole part
rt_fp_ptr   = $FE       ; a pointer (word)
rt_fp_x     = $05E0     ; PLYEVL's and REDRNG's x
rt_fp_t1    = $05E6     ; two temporaries
rt_fp_t2    = $05EC

; rt_plyevl: FR0 = the polynomial in FR0 with A coefficients at (X low,
; Y high), highest power first, by Horner's rule: FR0 = c0, then for each
; further coefficient FR0 = FR0 x x + c. A carry from a product or a sum
; ends it with the carry set. Spoils A, X, Y, FR1.
rt_plyevl
        STX rt_fp_ptr
        STY rt_fp_ptr+1
        STA rt_fp_count
        LDX #<rt_fp_x
        LDY #>rt_fp_x
        JSR FST0R
        LDX rt_fp_ptr
        LDY rt_fp_ptr+1
        JSR FLD0R
rt_ply_next
        DEC rt_fp_count
        BEQ rt_ply_end
        LDX #<rt_fp_x
        LDY #>rt_fp_x
        JSR FLD1R
        JSR kvl_fmul
        BCS rt_ply_done
        LDA rt_fp_ptr
        CLC
        ADC #6
        STA rt_fp_ptr
        BCC rt_ply_add
        INC rt_fp_ptr+1
rt_ply_add
        LDX rt_fp_ptr
        LDY rt_fp_ptr+1
        JSR FLD1R
        JSR FADD
        BCC rt_ply_next
rt_ply_done
        RTS
rt_ply_end
        CLC
        RTS

; rt_redrng: FR0 = (x - c) / (x + c), x = FR0, c at (X low, Y high); x
; kept at rt_fp_x and x + c at rt_fp_t1. The carry is the division's.
; Spoils A, X, Y, FR1.
rt_redrng
        STX rt_fp_ptr
        STY rt_fp_ptr+1
        LDX #<rt_fp_x
        LDY #>rt_fp_x
        JSR FST0R
        LDX rt_fp_ptr
        LDY rt_fp_ptr+1
        JSR FLD1R
        JSR FADD
        LDX #<rt_fp_t1
        LDY #>rt_fp_t1
        JSR FST0R
        LDX #<rt_fp_x
        LDY #>rt_fp_x
        JSR FLD0R
        LDX rt_fp_ptr
        LDY rt_fp_ptr+1
        JSR FLD1R
        JSR FSUB
        LDX #<rt_fp_t1
        LDY #>rt_fp_t1
        JSR FLD1R
        JMP kvl_fdiv

; The exponential's ten coefficients (10 to the power x/2, highest power
; first), log10(e) and 1, one after the other.
rt_fp_exp10c
        .BYTE $3D,$17,$94,$19,$00,$00
        .BYTE $3D,$57,$33,$05,$00,$00
        .BYTE $3E,$05,$54,$76,$62,$00
        .BYTE $3E,$32,$19,$62,$27,$00
        .BYTE $3F,$01,$68,$60,$30,$36
        .BYTE $3F,$07,$32,$03,$27,$41
        .BYTE $3F,$25,$43,$34,$56,$75
        .BYTE $3F,$66,$27,$37,$30,$50
        .BYTE $40,$01,$15,$12,$92,$55
        .BYTE $3F,$99,$99,$99,$99,$99
rt_fp_log10e
        .BYTE $3F,$43,$42,$94,$48,$19
rt_fp_one
        .BYTE $40,$01,$00,$00,$00,$00

; rt_exp: FR0 = e to the power FR0: FR0 x log10(e), then rt_exp10. Carry
; set when there is no answer. Runs on into rt_exp10.
rt_exp  LDX #<rt_fp_log10e
        LDY #>rt_fp_log10e
        JSR FLD1R
        JSR kvl_fmul
        BCS rt_exp10_done
; rt_exp10: FR0 = 10 to the power FR0, the ROM's way: a whole part n
; (FR0 rounded, below 256) taken out, the fraction's power from the
; polynomial squared, times 10 to the n, and 1 over that for a negative
; FR0. The carry is that of the last product or quotient, or set when
; FR0 is 100000000 or more in size or n does not fit. Spoils A, X, Y,
; FR1, rt_fp_t1.
rt_exp10
        LDA #0
        STA rt_fp_power
        LDA FR0
        STA rt_fp_flag          ; the sign
        AND #$7F
        STA FR0
        SEC
        SBC #$40
        BMI rt_exp10_poly       ; below 1
        CMP #4
        BCS rt_exp10_fail
        LDX #<rt_fp_t1
        LDY #>rt_fp_t1
        JSR FST0R
        JSR ROMFPI
        LDA FR0
        STA rt_fp_power
        LDA FR0+1
        BNE rt_exp10_fail       ; 256 or more
        JSR ROMIFP
        JSR FMOVE
        LDX #<rt_fp_t1
        LDY #>rt_fp_t1
        JSR FLD0R
        JSR FSUB                ; the fraction, -0.5 to 0.5
rt_exp10_poly
        LDA #10
        LDX #<rt_fp_exp10c
        LDY #>rt_fp_exp10c
        JSR kvl_plyevl
        JSR FMOVE
        JSR kvl_fmul
        LDA rt_fp_power
        BEQ rt_exp10_sign
        LSR A                   ; 10 to the n: 100 to the n/2, times 10 for an odd n
        STA FR1
        LDA #$01
        BCC rt_exp10_even
        LDA #$10
rt_exp10_even
        STA FR1+1
        LDA #0
        STA FR1+2
        STA FR1+3
        STA FR1+4
        STA FR1+5
        LDA FR1
        CLC
        ADC #$40
        BCS rt_exp10_fail
        BMI rt_exp10_fail
        STA FR1
        JSR kvl_fmul
rt_exp10_sign
        LDA rt_fp_flag
        BPL rt_exp10_done
        JSR FMOVE
        LDX #<rt_fp_one
        LDY #>rt_fp_one
        JSR FLD0R
        JMP kvl_fdiv
rt_exp10_done
        RTS
rt_exp10_fail
        SEC
        RTS

; The logarithm's ten coefficients, the square root of 10 and 0.5, one
; after the other.
rt_fp_logc
        .BYTE $3F,$49,$15,$57,$11,$08
        .BYTE $BF,$51,$70,$49,$47,$08
        .BYTE $3F,$39,$20,$57,$61,$95
        .BYTE $BF,$04,$39,$63,$03,$55
        .BYTE $3F,$10,$09,$30,$12,$64
        .BYTE $3F,$09,$39,$08,$04,$60
        .BYTE $3F,$12,$42,$58,$47,$42
        .BYTE $3F,$17,$37,$12,$06,$08
        .BYTE $3F,$28,$95,$29,$71,$17
        .BYTE $3F,$86,$85,$88,$96,$44
rt_fp_sqrt10
        .BYTE $40,$03,$16,$22,$77,$66
rt_fp_half
        .BYTE $3F,$50,$00,$00,$00,$00

; rt_log: FR0 = the natural logarithm of FR0; rt_log10: the base-ten one.
; Carry set when FR0 is 0 or below. The ROM's way: the power of ten taken
; out (FR0 brought to 1 to below 10 by a division), (z - sqrt 10) /
; (z + sqrt 10) through the polynomial, + 0.5, + that power; LOG divides by
; log10(e). Spoils A, X, Y, FR1, rt_fp_x, rt_fp_t1.
rt_log  LDA #1
        BNE rt_log_both
rt_log10
        LDA #0
rt_log_both
        STA rt_fp_flag
        LDA FR0
        BEQ rt_log_fail
        BMI rt_log_fail
        SEC
        SBC #$40
        ASL A
        STA rt_fp_power         ; the power of ten: twice the exponent ...
        LDA FR0+1
        AND #$F0
        BEQ rt_log_unit
        INC rt_fp_power         ; ... one more for a first digit that is not 0
        LDA #$10
        BNE rt_log_scale
rt_log_unit
        LDA #$01
rt_log_scale
        STA FR1+1
        LDA FR0
        STA FR1
        LDA #0
        STA FR1+2
        STA FR1+3
        STA FR1+4
        STA FR1+5
        JSR kvl_fdiv            ; FR0 from 1 to below 10
        LDX #<rt_fp_sqrt10
        LDY #>rt_fp_sqrt10
        JSR kvl_redrng
        LDX #<rt_fp_t1
        LDY #>rt_fp_t1
        JSR FST0R
        JSR FMOVE
        JSR kvl_fmul
        LDA #10
        LDX #<rt_fp_logc
        LDY #>rt_fp_logc
        JSR kvl_plyevl
        LDX #<rt_fp_t1
        LDY #>rt_fp_t1
        JSR FLD1R
        JSR kvl_fmul
        LDX #<rt_fp_half
        LDY #>rt_fp_half
        JSR FLD1R
        JSR FADD
        JSR FMOVE
        LDA #0                  ; + the power of ten, through IFP of its size
        STA FR0+1
        LDA rt_fp_power
        BPL rt_log_size
        EOR #$FF
        CLC
        ADC #1
rt_log_size
        STA FR0
        JSR ROMIFP
        BIT rt_fp_power
        BPL rt_log_add
        LDA FR0
        ORA #$80
        STA FR0
rt_log_add
        JSR FADD
        LDA rt_fp_flag
        BEQ rt_log_done
        LDX #<rt_fp_log10e
        LDY #>rt_fp_log10e
        JSR FLD1R
        JSR kvl_fdiv
rt_log_done
        CLC
        RTS
rt_log_fail
        SEC
        RTS

; rt_tb_digit_up: FR0's mantissa one digit (four bits) up, the top digit
; of FRE coming in behind. Spoils X.
rt_tb_digit_up
        LDX #4
rt_tb_digit_up_bit
        ASL FRE
        ROL FR0+5
        ROL FR0+4
        ROL FR0+3
        ROL FR0+2
        ROL FR0+1
        DEX
        BNE rt_tb_digit_up_bit
        RTS

; rt_tb_digit_down: FR0's mantissa one digit down, the last dropped.
; Spoils X.
rt_tb_digit_down
        LDX #4
rt_tb_digit_down_bit
        LSR FR0+1
        ROR FR0+2
        ROR FR0+3
        ROR FR0+4
        ROR FR0+5
        DEX
        BNE rt_tb_digit_down_bit
        RTS

; rt_tb_times10: FR0 times ten in its mantissa, Turbo-BASIC XL's own step:
; a first mantissa byte below $10 moves the mantissa one digit up, a 0
; coming in behind; otherwise the exponent byte grows by one and the
; mantissa moves one digit down. Spoils A, X, FRE.
rt_tb_times10
        LDA FR0+1
        CMP #$10
        BCS rt_tb_times10_down
        LDA #0
        STA FRE
        JMP rt_tb_digit_up
rt_tb_times10_down
        INC FR0
        JMP rt_tb_digit_down

; rt_tb_exp: FR0 = e to the power FR0 as Turbo-BASIC XL computes it: FR0
; x log10(e), then rt_tb_exp10. Carry set when there is no answer. Runs
; on into rt_tb_exp10.
rt_tb_exp
        LDX #<rt_fp_log10e
        LDY #>rt_fp_log10e
        JSR FLD1R
        JSR kvl_fmul
        BCS rt_tb_exp10_done
; rt_tb_exp10: FR0 = 10 to the power FR0, Turbo-BASIC XL's way: the whole
; part (FR0's first mantissa byte, from 1 to below 100, not rounded) taken
; out and the rest normalised, the polynomial squared, the whole part
; added to the exponent (half of it, and ten times the mantissa for an
; odd one), and 1 over that for a negative FR0. Carry set when FR0 is 100
; or more in size or the exponent does not fit. Spoils A, X, Y, FR1.
rt_tb_exp10
        LDA #0
        STA rt_fp_power
        LDA FR0
        STA rt_fp_flag          ; the sign
        AND #$7F
        STA FR0
        CMP #$40
        BCC rt_tb_exp10_poly    ; below 1
        BNE rt_tb_exp10_fail    ; 100 or more
        LDA FR0+1               ; the whole part, from BCD to binary
        AND #$F0
        LSR A
        STA rt_fp_power
        LSR A
        LSR A
        CLC
        ADC rt_fp_power
        STA rt_fp_power
        LDA FR0+1
        AND #$0F
        CLC
        ADC rt_fp_power
        STA rt_fp_power
        LDA #0
        STA FR0+1
        JSR NORM
rt_tb_exp10_poly
        LDA #10
        LDX #<rt_fp_exp10c
        LDY #>rt_fp_exp10c
        JSR kvl_plyevl
        JSR FMOVE
        JSR kvl_fmul
        LDA rt_fp_power
        BEQ rt_tb_exp10_sign
        LSR A
        CLC
        ADC FR0
        BMI rt_tb_exp10_fail
        STA FR0
        LDA rt_fp_power
        LSR A
        BCC rt_tb_exp10_sign
        JSR rt_tb_times10
rt_tb_exp10_sign
        LDA rt_fp_flag
        BPL rt_tb_exp10_fits
        JSR FMOVE
        LDX #<rt_fp_one
        LDY #>rt_fp_one
        JSR FLD0R
        JMP kvl_fdiv
rt_tb_exp10_fits
        CLC
rt_tb_exp10_done
        RTS
rt_tb_exp10_fail
        SEC
        RTS

; rt_tb_half: FR0 = FR0 x 0.5 to the bytes FMUL gives, Turbo-BASIC XL's
; way: the mantissa times five in BCD (four times itself in FR2, + itself)
; and then a tenth of that: with an overflow byte the mantissa moves one
; byte down under it (the last byte into FRE) and then one digit up, the
; top digit of FRE coming in behind; without one it moves one digit down
; when its first byte is $10 or more, else one digit up with the exponent
; byte one less. An exponent below $0F makes 0. Spoils A, X, FR2.
rt_tb_half
        LDA FR0
        AND #$7F
        CMP #$0F
        BCS rt_tb_half_go
        JMP ZFR0
rt_tb_half_go
        LDA #0
        STA FR2
        LDA FR0+1
        STA FR2+1
        LDA FR0+2
        STA FR2+2
        LDA FR0+3
        STA FR2+3
        LDA FR0+4
        STA FR2+4
        LDA FR0+5
        STA FR2+5
        SED
        JSR rt_tb_half_double   ; twice
        JSR rt_tb_half_double   ; four times
        CLC                     ; five times
        LDA FR2+5
        ADC FR0+5
        STA FR2+5
        LDA FR2+4
        ADC FR0+4
        STA FR2+4
        LDA FR2+3
        ADC FR0+3
        STA FR2+3
        LDA FR2+2
        ADC FR0+2
        STA FR2+2
        LDA FR2+1
        ADC FR0+1
        STA FR2+1
        LDA FR2
        ADC #0
        STA FR2
        CLD
        LDA FR2
        BEQ rt_tb_half_small
        STA FR0+1               ; the overflow byte leads
        LDA FR2+1
        STA FR0+2
        LDA FR2+2
        STA FR0+3
        LDA FR2+3
        STA FR0+4
        LDA FR2+4
        STA FR0+5
        LDA FR2+5
        STA FRE
        JMP rt_tb_digit_up      ; (the overflow byte is at most 4: up, FRE's digit in)
rt_tb_half_small
        STA FRE
        LDA FR2+1
        STA FR0+1
        LDA FR2+2
        STA FR0+2
        LDA FR2+3
        STA FR0+3
        LDA FR2+4
        STA FR0+4
        LDA FR2+5
        STA FR0+5
        LDA FR0+1
        CMP #$10
        BCS rt_tb_digit_down
        DEC FR0
        JMP rt_tb_digit_up

; rt_tb_half_double: FR2's six bytes twice, in decimal mode. Spoils A.
rt_tb_half_double
        CLC
        LDA FR2+5
        ADC FR2+5
        STA FR2+5
        LDA FR2+4
        ADC FR2+4
        STA FR2+4
        LDA FR2+3
        ADC FR2+3
        STA FR2+3
        LDA FR2+2
        ADC FR2+2
        STA FR2+2
        LDA FR2+1
        ADC FR2+1
        STA FR2+1
        LDA FR2
        ADC FR2
        STA FR2
        RTS

; rt_sqr_step: FR0 = y / g - g, the step of a square root's round before
; it is halved (y in rt_fp_t1, g in rt_fp_t2). Spoils A, X, Y, FR1, FR2,
; FRE.
rt_sqr_step
        LDX #<rt_fp_t1
        LDY #>rt_fp_t1
        JSR FLD0R
        LDX #<rt_fp_t2
        LDY #>rt_fp_t2
        JSR FLD1R
        JSR kvl_fdiv            ; y / g
        LDX #<rt_fp_t2
        LDY #>rt_fp_t2
        JSR FLD1R
        JSR FSUB                ; - g
        RTS

; rt_tb_sqr: FR0 = the square root of FR0, Turbo-BASIC XL's way; carry
; set for a negative FR0. y = FR0 with the exponent byte $3F (0.01 to
; below 1), the exponent byte + 1 kept in rt_fp_power; g = (2 - y) x y;
; then up to seven rounds of g = g + half(y / g - g), ending early when
; the step is 0 (the g kept is the root); after the last round the sum is
; the root. The root's exponent byte then grows by half the kept one,
; less $20, and an odd one multiplies it by ten in the mantissa. Spoils
; A, X, Y, FR1, FR2, rt_fp_t1, rt_fp_t2.
rt_tb_sqr
        LDA #0
        STA rt_fp_power
        LDA FR0
        BMI rt_tb_sqr_fail
        BEQ rt_tb_sqr_done      ; the root of 0 is 0
        CMP #$3F
        BEQ rt_tb_sqr_y
        CLC
        ADC #1
        STA rt_fp_power
        LDA #$3F
        STA FR0
rt_tb_sqr_y
        LDX #<rt_fp_t1
        LDY #>rt_fp_t1
        JSR FST0R
        JSR FMOVE
        LDX #<rt_fp_one
        LDY #>rt_fp_one
        JSR FLD0R
        LDA #2
        STA FR0+1
        JSR FSUB
        LDX #<rt_fp_t1
        LDY #>rt_fp_t1
        JSR FLD1R
        JSR kvl_fmul
        LDA #6
        STA rt_fp_count
rt_tb_sqr_round
        LDX #<rt_fp_t2
        LDY #>rt_fp_t2
        JSR FST0R               ; keep g
        JSR rt_sqr_step         ; y / g - g
        JSR rt_tb_half
        LDA FR0
        BEQ rt_tb_sqr_kept      ; no step: g is the root
        LDX #<rt_fp_t2
        LDY #>rt_fp_t2
        JSR FLD1R
        JSR FADD
        DEC rt_fp_count
        BPL rt_tb_sqr_round
        BMI rt_tb_sqr_scale     ; the sum is the root
rt_tb_sqr_kept
        LDX #<rt_fp_t2
        LDY #>rt_fp_t2
        JSR FLD0R
rt_tb_sqr_scale
        LDA rt_fp_power
        BEQ rt_tb_sqr_done
        LSR A
        CLC
        ADC FR0
        SEC
        SBC #$20
        STA FR0
        LDA rt_fp_power
        LSR A
        BCC rt_tb_sqr_done
        JSR rt_tb_times10
rt_tb_sqr_done
        CLC
        RTS
rt_tb_sqr_fail
        SEC
        RTS

; The 2 of Atari BASIC's square root.
rt_ab_two
        .BYTE $40,$02,$00,$00,$00,$00

; rt_ab_sqr: FR0 = the square root of FR0, Atari BASIC's way; carry set
; for a negative FR0. y = FR0 / 100 to the power (exponent byte + 1 - $40)
; (0.01 to below 1), that exponent byte + 1 kept in rt_fp_power; g =
; (2 - y) x y; then rounds of g = g + (y / g - g) x 0.5, seven at most,
; the root the g kept by the last round (or by the round whose step is 0).
; A round that starts with the g kept by the round before, or with the
; one kept two rounds before (the roots take turns), settles the root
; seven rounds would give. Then the root times 100 to the power half the
; kept exponent less $40 (an arithmetic halving: floor), times 10 for an
; odd one; the carry is that product's. Spoils A, X, Y, FR1, rt_fp_t1,
; rt_fp_t2, rt_sq_before.
rt_ab_sqr
        LDA #0
        STA rt_fp_power
        LDA FR0
        BMI rt_ab_sqr_fail
        CMP #$3F
        BEQ rt_ab_sqr_y
        CLC
        ADC #1
        STA rt_fp_power
        STA FR1                 ; 1 times 100 to the power of it less $40
        LDA #1
        STA FR1+1
        LDA #0
        STA FR1+2
        STA FR1+3
        STA FR1+4
        STA FR1+5
        JSR kvl_fdiv
rt_ab_sqr_y
        LDX #<rt_fp_t1
        LDY #>rt_fp_t1
        JSR FST0R
        JSR FMOVE
        LDX #<rt_ab_two
        LDY #>rt_ab_two
        JSR FLD0R
        JSR FSUB
        LDX #<rt_fp_t1
        LDY #>rt_fp_t1
        JSR FLD1R
        JSR kvl_fmul
        LDA #6
        STA rt_fp_count
rt_ab_sqr_round
        LDA rt_fp_count
        CMP #6
        BEQ rt_ab_sqr_keep      ; the first round compares nothing
        LDX #<rt_fp_t2
        LDY #>rt_fp_t2
        JSR rt_fp_equal
        BEQ rt_ab_sqr_done      ; g again: it is the root
        LDA rt_fp_count
        CMP #5
        BEQ rt_ab_sqr_keep
        LDX #<rt_sq_before
        LDY #>rt_sq_before
        JSR rt_fp_equal
        BNE rt_ab_sqr_keep
        LDA rt_fp_count         ; two roots in turn: the one the last round keeps
        LSR A
        BCC rt_ab_sqr_done      ; an even count: this g
        BCS rt_ab_sqr_kept
rt_ab_sqr_keep
        LDY #5                  ; rt_sq_before = the g kept, then g kept
rt_ab_sqr_move
        LDA rt_fp_t2,Y
        STA rt_sq_before,Y
        LDA FR0,Y
        STA rt_fp_t2,Y
        DEY
        BPL rt_ab_sqr_move
        JSR rt_sqr_step         ; y / g - g
        JSR rt_ab_half
        LDA FR0
        BEQ rt_ab_sqr_kept      ; no step: the g kept
        LDX #<rt_fp_t2
        LDY #>rt_fp_t2
        JSR FLD1R
        JSR FADD
        DEC rt_fp_count
        BPL rt_ab_sqr_round
rt_ab_sqr_kept
        LDX #<rt_fp_t2
        LDY #>rt_fp_t2
        JSR FLD0R
rt_ab_sqr_done
        LDA rt_fp_power
        BEQ rt_ab_sqr_fits
        SEC                     ; 100 to the power (it - $40) / 2, floor
        SBC #$40
        CMP #$80
        ROR A
        CLC
        ADC #$40
        AND #$7F
        STA FR1
        LDA rt_fp_power
        LSR A
        LDA #$01
        BCC rt_ab_sqr_even
        LDA #$10
rt_ab_sqr_even
        STA FR1+1
        LDA #0
        STA FR1+2
        STA FR1+3
        STA FR1+4
        STA FR1+5
        JMP kvl_fmul
rt_ab_sqr_fits
        CLC
        RTS
rt_ab_sqr_fail
        SEC
        RTS

; rt_fp_equal: Z set when FR0's six bytes equal those at (X low, Y high).
; Spoils A, Y, rt_fp_ptr.
rt_fp_equal
        STX rt_fp_ptr
        STY rt_fp_ptr+1
        LDY #5
rt_fp_equal_next
        LDA FR0,Y
        CMP (rt_fp_ptr),Y
        BNE rt_fp_equal_done
        DEY
        BPL rt_fp_equal_next
        LDA #0
rt_fp_equal_done
        RTS

; rt_ab_half: FR0 = FR0 x 0.5 to the bytes of FMUL by 0.5, as Atari
; BASIC's square root takes them: each mantissa byte, from the first,
; halved as a BCD byte (shifted right; an odd tens digit gives 8 where 5
; belongs in the units, so 3 less) and 50 added when the byte before it
; was odd; the 50 left after the last is the sixth byte; then FMUL's end.
; FR0 = 0 stays; a first mantissa byte of 0 goes to kvl_fmul. Spoils A,
; X, Y, rt_fpi_t.
rt_ab_half
        LDA FR0
        BEQ rt_ab_half_nought
        LDA FR0+1
        BNE rt_ab_half_go
        LDX #<rt_fp_half
        LDY #>rt_fp_half
        JSR FLD1R
        JMP kvl_fmul
rt_ab_half_nought
        CLC
        RTS
rt_ab_half_go
        LDA FR0
        STA rt_fd_exp
        LDA #0
        STA rt_fd_sign          ; what the byte before adds: 0 or $50
        LDX #0
rt_ab_half_byte
        LDY #0
        LDA FR0+1,X
        LSR A
        BCC rt_ab_half_even
        LDY #$50
rt_ab_half_even
        STA rt_fpi_t
        AND #$08
        BEQ rt_ab_half_add
        LDA rt_fpi_t
        SEC
        SBC #3
        STA rt_fpi_t
rt_ab_half_add
        LDA rt_fpi_t
        CLC
        ADC rt_fd_sign
        STA FR0+1,X
        STY rt_fd_sign
        INX
        CPX #5
        BNE rt_ab_half_byte
        STY FRE
        JMP rt_fp_finish
