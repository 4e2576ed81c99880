; ======================================================================
; INPUT, READ and DATA, and the arithmetic that turns the floating-point
; routines' carry into error 11.
; ======================================================================

; rt_restore: READ starts again at the first DATA item.
rt_restore
        LDA #<kvl_data
        STA rt_data
        LDA #>kvl_data
        STA rt_data+1
        RTS

; rt_fadd, rt_fsub, rt_fmul, rt_fdiv, rt_fmulk: FR0 = FR0 op FR1; error 11
; when the routine hands back the carry (a result that does not fit, or a
; division by nought).
rt_fadd JSR FADD
        BCS rt_fp_error
        RTS

rt_fsub JSR FSUB
        BCS rt_fp_error
        RTS

rt_fmul JSR kvl_fmul
        BCS rt_fp_error
        RTS

rt_fdiv JSR kvl_fdiv
        BCS rt_fp_error
        RTS

rt_fmulk
        JSR kvl_fmulk
        BCS rt_fp_error
        RTS

; rt_fp_error: error 11.
rt_fp_error
        LDA #11
        JMP rt_error
