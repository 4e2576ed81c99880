; ======================================================================
; The whole division. rt_op_whole B B B W and rt_op_wholek W B B W
; answer a division question about two whole variables in binary: the divisor (a variable, or with
; rt_op_wholek the divisor itself as a word), the dividend's variable, the
; question (rt_wh_kind: 0 divides, 1 does not divide, 2 the remainder, 3
; the quotient) and the place behind the floating-point operations that
; work out the same thing the long way. When the divisor is whole from 1
; to 65535 and the dividend whole from 0 to 16,777,215 with a quotient
; below 65,536, the answer is made here and the long way is skipped;
; otherwise the long way runs, with its answer and its errors. In that
; range the long way gives the same answers: a quotient that is not whole
; lies at least 1/dividend of itself (more than 1/2^24) away from a whole
; number, and the floating-point division, with nine or ten digits, is off
; by less than 1/10^8 of it; so INT of it is the binary quotient, it is
; whole only when the remainder is 0, and the quotient times the divisor
; is exact.
; FR1 holds the work: the divisor (FR1, a word), the dividend (FR1+2 to
; FR1+4), whose low bytes become the quotient, and a remainder of two
; bytes (FR1+4).

; rt_wh_var B: the variable named by the inline byte as a 16-bit whole
; number: carry clear, A = its low byte and X its high byte when it holds
; a whole number from 0 to 65535; carry set otherwise (a fraction, below
; 0, past 65535, a first mantissa byte of 0). Touches only rt_tmp16 and
; FPI's scratch bytes besides A, X, Y.
rt_wh_var
        LDY #0
        LDA (rt_pc),Y
        TAX
        INC rt_pc
        BNE rt_wh_var_at
        INC rt_pc+1
rt_wh_var_at
        LDA kvl_varlo,X
        STA rt_tmp16
        LDA kvl_varhi,X
        STA rt_tmp16+1
        LDA (rt_tmp16),Y
        BEQ rt_wh_var_zero      ; a first byte of 0 is nought
        BMI rt_wh_var_not
        JSR rt_iv_sum
        LDA rt_iv_t
        LDX rt_iv_t+1
        RTS
rt_wh_var_zero
        TAX
        CLC
        RTS
rt_wh_var_not
        SEC
        RTS

; rt_wh_bcd: the mantissa byte at (rt_tmp16),Y as a number: carry
; clear and A = 0 to 99 when both its digits are decimal ones; carry set
; otherwise (a byte only POKE makes). Spoils X.
rt_wh_bcd
        LDA (rt_tmp16),Y
        CMP #RT_BCD_PAST
        BCS rt_wh_bcd_done
        TAX
        AND #$0F
        CMP #10
        BCS rt_wh_bcd_done
        LDA rt_bcd_bin,X        ; carry is clear
rt_wh_bcd_done
        RTS

; rt_wh_x100: FR1+2 (low) to FR1+4 = that number times 100 plus A, for a
; number below 2^18, whose 64 times still fits 24 bits: 64 times, 32
; times and 4 times added up. Carry set when the result does not fit 24
; bits. Spoils A, rt_wh_t; keeps X and Y.
rt_wh_x100
        STA rt_wh_t+3           ; what is added last
        ASL FR1+2
        ROL FR1+3
        ROL FR1+4
        ASL FR1+2
        ROL FR1+3
        ROL FR1+4
        LDA FR1+2               ; rt_wh_t = 4 times
        STA rt_wh_t
        LDA FR1+3
        STA rt_wh_t+1
        LDA FR1+4
        STA rt_wh_t+2
        ASL FR1+2
        ROL FR1+3
        ROL FR1+4
        ASL FR1+2
        ROL FR1+3
        ROL FR1+4
        ASL FR1+2
        ROL FR1+3
        ROL FR1+4
        LDA rt_wh_t             ; rt_wh_t = 36 times (carry is clear)
        ADC FR1+2
        STA rt_wh_t
        LDA rt_wh_t+1
        ADC FR1+3
        STA rt_wh_t+1
        LDA rt_wh_t+2
        ADC FR1+4
        STA rt_wh_t+2
        ASL FR1+2               ; 64 times
        ROL FR1+3
        ROL FR1+4
        LDA FR1+2               ; 100 times (carry is clear)
        ADC rt_wh_t
        STA FR1+2
        LDA FR1+3
        ADC rt_wh_t+1
        STA FR1+3
        LDA FR1+4
        ADC rt_wh_t+2
        STA FR1+4
        BCS rt_wh_x100_done
        LDA FR1+2
        ADC rt_wh_t+3
        STA FR1+2
        BCC rt_wh_x100_done
        INC FR1+3
        BNE rt_wh_x100_fits
        INC FR1+4
        BNE rt_wh_x100_fits
        RTS                     ; carry set: past 24 bits
rt_wh_x100_fits
        CLC
rt_wh_x100_done
        RTS

; rt_wh_big: a dividend that rt_wh_var found no 16-bit whole number in,
; at (rt_tmp16), as a 24-bit one: carry clear and FR1+2 (low) to FR1+4 =
; it when it is a whole number up to 16,777,215: three or four mantissa
; bytes before the point, none after, the first not 0 and every digit a
; decimal one; carry set otherwise. Spoils A, X, Y, rt_iv_n, rt_wh_t.
rt_wh_big
        LDY #0
        LDA (rt_tmp16),Y
        SEC
        SBC #$3F                ; the whole mantissa bytes
        CMP #3
        BCC rt_wh_big_not       ; a fraction, or below 1, or 16 bits
        CMP #5
        BCS rt_wh_big_not       ; a hundred million or more, or below 0
        STA rt_iv_n
        LDY #5                  ; after the point: byte 5, and 4 for three
        LDA (rt_tmp16),Y
        BNE rt_wh_big_not
        LDA rt_iv_n
        CMP #4
        BEQ rt_wh_big_first
        DEY
        LDA (rt_tmp16),Y
        BNE rt_wh_big_not
rt_wh_big_first
        LDY #1
        JSR rt_wh_bcd           ; the first two bytes from the tables
        BCS rt_wh_big_not
        BEQ rt_wh_big_not       ; a first byte of 0 (POKE makes it)
        CMP #17
        BCC rt_wh_big_small
        LDX rt_iv_n             ; a first of four bytes past 16 is past 2^24
        CPX #4
        BEQ rt_wh_big_not
rt_wh_big_small
        TAX
        LDA rt_x100l,X
        STA FR1+2
        LDA rt_x100h,X
        STA FR1+3
        INY
        JSR rt_wh_bcd
        BCS rt_wh_big_not
        ADC FR1+2
        STA FR1+2
        BCC rt_wh_big_next
        INC FR1+3
rt_wh_big_next                  ; then a hundred times and the next byte
        INY
        JSR rt_wh_bcd
        BCS rt_wh_big_not
        JSR rt_wh_x100
        BCS rt_wh_big_not
        CPY rt_iv_n
        BNE rt_wh_big_next
        CLC
        RTS
rt_wh_big_not
        SEC
        RTS

rt_op_whole
        JSR rt_wh_var           ; the divisor
        BCC rt_op_whole_divisor
        LDA #0
        TAX
rt_op_whole_divisor
        STA FR1
        STX FR1+1
        JMP rt_wh_dividend

rt_op_wholek
        JSR rt_fetch16          ; the divisor as it is written
        LDA rt_tmp16
        STA FR1
        LDA rt_tmp16+1
        STA FR1+1
; rt_wh_dividend: the rest of the operands, and the division when it can
; be done here: a dividend that is not whole in 24 bits, or a quotient of
; 65,536 or more (a divisor below 256 not above the dividend's top byte),
; takes the divisor away, and with it the answer here.
rt_wh_dividend
        JSR rt_wh_var
        STA FR1+2
        STX FR1+3
        LDA #0
        STA FR1+4
        BCC rt_wh_question      ; 16 bits: the quotient fits
        JSR rt_wh_big
        BCS rt_wh_none
        LDA FR1+1
        BNE rt_wh_question      ; a divisor of 256 or more
        LDA FR1+4
        CMP FR1
        BCC rt_wh_question
rt_wh_none
        LDA #0                  ; no divisor: the long way
        STA FR1
        STA FR1+1
rt_wh_question
        JSR rt_fetch
        STA rt_wh_kind
        JSR rt_fetch16          ; where the long way ends
        LDA FR1
        ORA FR1+1
        BNE rt_wh_divide
        RTS
rt_wh_divide
        LDA rt_tmp16
        STA rt_pc
        LDA rt_tmp16+1
        STA rt_pc+1
        LDA FR1+1
        BNE rt_wh_wide
        LDA FR1+3               ; a divisor below 256
        CMP FR1
        BCS rt_wh_both
        LDX FR1+4
        BNE rt_wh_both
        STX FR1+3               ; the middle byte is the remainder to start
        BEQ rt_wh_low           ; and the quotient has one byte
rt_wh_both
        LDA FR1+4               ; else the top byte, below the divisor
        LDX #3
        JSR rt_wh_byte
rt_wh_low
        LDX #2
        JSR rt_wh_byte
        STA FR1+4
        LDA #0
        STA FR1+5
        JMP rt_wh_answer
rt_wh_wide                      ; a divisor of 256 or more
        LDA FR1+3               ; the top and middle bytes below it?
        CMP FR1
        LDA FR1+4
        SBC FR1+1
        BCS rt_wh_wide_both
        LDA FR1+4               ; then they are the remainder to start
        STA FR1+5               ; and the quotient has one byte
        LDA FR1+3
        STA FR1+4
        LDA #0
        STA FR1+3
        BEQ rt_wh_wide_low
rt_wh_wide_both                 ; else the top byte
        LDA #0
        STA FR1+5
        LDX #3
        JSR rt_wh_wide_byte
rt_wh_wide_low
        LDX #2
        JSR rt_wh_wide_byte
; rt_wh_answer: the answer the question asks for, into FR0.
rt_wh_answer
        LDA rt_wh_kind
        CMP #2
        BCS rt_wh_number
        LSR                     ; carry: "does not divide"
        LDA FR1+4
        ORA FR1+5
        BNE rt_wh_rest
        BCS rt_wh_false
        JMP rt_true
rt_wh_rest
        BCC rt_wh_false
        JMP rt_true
rt_wh_false
        JMP rt_false
rt_wh_number
        BEQ rt_wh_remainder
        LDA FR1+2
        LDX FR1+3
        JMP rt_wh_tofp
rt_wh_remainder
        LDA FR1+4
        LDX FR1+5
; rt_wh_tofp: FR0 = the whole number A (low), X (high) in floating point,
; the bytes IFP gives; below 256 the digits are made by subtraction.
rt_wh_tofp
        CPX #0
        BEQ rt_wh_tofp_small
        STA FR0
        STX FR0+1
        JMP kvl_ifp
rt_wh_tofp_small
        LDX #0
        STX FR0+1
        STX FR0+2
        STX FR0+3
        STX FR0+4
        STX FR0+5
        STX FRE
rt_wh_hundreds
        CMP #100
        BCC rt_wh_tens
        SBC #100
        INX
        BNE rt_wh_hundreds
rt_wh_tens
        STX rt_wh_kind          ; the hundreds digit
        LDX #0
rt_wh_tens_next
        CMP #10
        BCC rt_wh_digits
        SBC #10
        INX
        BNE rt_wh_tens_next
rt_wh_digits
        STA rt_tmp2             ; ones
        TXA
        ASL
        ASL
        ASL
        ASL
        ORA rt_tmp2             ; the two-digit BCD rest
        LDX rt_wh_kind
        BEQ rt_wh_below_100
        STA FR0+2
        STX FR0+1
        LDA #$41
        STA FR0
        RTS
rt_wh_below_100
        STA FR0+1
        TAX
        BEQ rt_wh_nought
        LDA #$40
rt_wh_nought
        STA FR0
        RTS

; rt_wh_byte: divides the dividend byte at FR1+X by the divisor byte FR1,
; the remainder so far in A: eight rounds shift the byte's top bit into
; the remainder; a ninth bit or a remainder not below the divisor means
; subtract and set the quotient bit. The byte becomes the quotient byte,
; A the remainder. Spoils Y.
rt_wh_byte
        LDY #8
rt_wh_byte_round
        ASL FR1,X
        ROL
        BCS rt_wh_byte_take
        CMP FR1
        BCC rt_wh_byte_next
rt_wh_byte_take
        SBC FR1                 ; carry is set on both ways here
        INC FR1,X
rt_wh_byte_next
        DEY
        BNE rt_wh_byte_round
        RTS

; rt_wh_wide_byte: divides the dividend byte at FR1+X by the divisor word
; FR1, the remainder so far (below the divisor) in FR1+4, FR1+5: eight
; rounds shift the byte's top bit into the remainder; a seventeenth bit
; or a remainder not below the divisor means subtract it and set the
; quotient bit. The byte becomes the quotient byte. Spoils A, Y.
rt_wh_wide_byte
        LDY #8
rt_wh_wide_round
        ASL FR1,X
        ROL FR1+4
        ROL FR1+5
        BCS rt_wh_wide_take     ; a seventeenth bit
        LDA FR1+4
        CMP FR1
        LDA FR1+5
        SBC FR1+1
        BCC rt_wh_wide_next
rt_wh_wide_take
        LDA FR1+4
        SEC
        SBC FR1
        STA FR1+4
        LDA FR1+5
        SBC FR1+1
        STA FR1+5
        INC FR1,X
rt_wh_wide_next
        DEY
        BNE rt_wh_wide_round
        RTS
