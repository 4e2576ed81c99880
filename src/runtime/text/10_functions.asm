; ======================================================================
; Functions of both dialects, and the small operations beside them: the
; conversion of a number into a zero-page word, a variable's address, and
; the two operations that only raise an error.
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
        BCS rt_toint_range
        LDA FR0
        STA $00,X
        LDA FR0+1
        STA $01,X
        RTS
rt_toint_range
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
