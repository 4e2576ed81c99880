; ======================================================================
; Trigonometry (SIN, COS, ATN, DEG and RAD); CLR, ADR and USR.
; ======================================================================

; rt_clr: CLR: every variable nought and undimensioned (its kind byte kept
; but for the mark DIM sets), the heap empty, no FOR loop or GOSUB open.
; TRAP is kept. Spoils A, Y, rt_tmp2.
rt_clr  LDA #<kvl_vars
        STA rt_tmp2
        LDA #>kvl_vars
        STA rt_tmp2+1
rt_clr_next
        LDA rt_tmp2
        CMP #<kvl_vars_end
        LDA rt_tmp2+1
        SBC #>kvl_vars_end
        BCS rt_clr_heap
        LDY #0
        LDA (rt_tmp2),Y
        AND #$FE
        STA (rt_tmp2),Y
        LDA #0
        LDY #7
rt_clr_value
        STA (rt_tmp2),Y
        DEY
        CPY #1
        BNE rt_clr_value
        LDA rt_tmp2
        CLC
        ADC #8
        STA rt_tmp2
        BCC rt_clr_next
        INC rt_tmp2+1
        JMP rt_clr_next
rt_clr_heap
        LDA #<kvl_heap
        STA rt_free
        STA RUNSTK
        LDA #>kvl_heap
        STA rt_free+1
        STA RUNSTK+1
        LDA #0
        STA rt_count
        STA rt_rsp
        RTS
