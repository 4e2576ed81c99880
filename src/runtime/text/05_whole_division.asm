; ======================================================================
; The whole division. rt_op_whole B B B W and rt_op_wholek W B B W
; answer a division question about two whole variables in binary: the divisor (a variable, or with
; rt_op_wholek the divisor itself as a word), the dividend's variable, the
; question (rt_wh_kind: 0 divides, 1 does not divide, 2 the remainder, 3
; the quotient) and the place behind the floating-point operations that
; work out the same thing the long way. When both are whole from 0 to
; 65535 and the divisor is not 0, the answer is made here and the long way
; is skipped; otherwise the long way runs, with its answer and its errors.
; FR1 holds the work: the divisor (FR1, a word), the dividend, whose bytes
; become the quotient (FR1+2), and a remainder of two bytes (FR1+4).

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
; be done here.
rt_wh_dividend
        JSR rt_wh_var
        STA FR1+2
        STX FR1+3
        BCC rt_wh_question
        LDA #0                  ; not whole: no divisor, the long way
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
        LDY #0                  ; the high byte is the remainder to start
        STY FR1+3
        LDX #2
        JSR rt_wh_byte
        JMP rt_wh_small_rest
rt_wh_both
        LDA #0
        LDX #3
        JSR rt_wh_byte
        LDX #2
        JSR rt_wh_byte
rt_wh_small_rest
        STA FR1+4
        LDA #0
        STA FR1+5
        JMP rt_wh_answer
rt_wh_wide                      ; a divisor of 256 or more
        LDA FR1+3
        STA FR1+4
        LDA #0
        STA FR1+5
        STA FR1+3
        LDY #8
rt_wh_wide_round
        ASL FR1+2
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
        INC FR1+2
rt_wh_wide_next
        DEY
        BNE rt_wh_wide_round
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
