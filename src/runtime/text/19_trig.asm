; ======================================================================
; Trigonometry (SIN, COS, ATN, DEG and RAD) computed as the Atari BASIC
; cartridge computes it; CLR, ADR and USR.
; ======================================================================

; The constants of the trigonometry, each group one after the other, as
; the polynomials read on from a table into the constant behind it: the
; five coefficients of sin(z quarter turns) / z in z squared, highest power
; first, and pi/2 as the sixth; 90; pi/180; the ten of the arctangent and
; 0.9999999999 as the eleventh; pi/4.
rt_sin_coef
        .BYTE $BD,$03,$55,$14,$99,$39
        .BYTE $3E,$01,$60,$44,$27,$52
        .BYTE $BE,$46,$81,$75,$43,$55
        .BYTE $3F,$07,$96,$92,$62,$39
        .BYTE $BF,$64,$59,$64,$08,$67
rt_halfpi
        .BYTE $40,$01,$57,$07,$96,$32
rt_ninety
        .BYTE $40,$90,$00,$00,$00,$00
rt_rad_per_deg
        .BYTE $3F,$01,$74,$53,$29,$25
rt_fp_atnc
        .BYTE $3E,$16,$05,$44,$49,$00
        .BYTE $BE,$95,$68,$38,$45,$00
        .BYTE $3F,$02,$68,$79,$94,$16
        .BYTE $BF,$04,$92,$78,$90,$80
        .BYTE $3F,$07,$03,$15,$20,$00
        .BYTE $BF,$08,$92,$29,$12,$44
        .BYTE $3F,$11,$08,$40,$09,$11
        .BYTE $BF,$14,$28,$31,$56,$04
        .BYTE $3F,$19,$99,$98,$77,$44
        .BYTE $BF,$33,$33,$33,$31,$13
rt_fp_9s
        .BYTE $3F,$99,$99,$99,$99,$99
rt_fp_piov4
        .BYTE $3F,$78,$53,$98,$16,$34

; rt_deg_on, rt_deg_off: DEG and RAD.
rt_deg_on
        LDA #1
        STA rt_degs
        RTS

rt_deg_off
        LDA #0
        STA rt_degs
        RTS

; rt_cos, rt_sin: COS and SIN of FR0 in radians, or degrees after DEG.
; The size in quarter turns z = |FR0| / (pi/2 or 90); its whole part's
; last byte gives the quarter, which with the start (1 for COS, a quarter
; on; 4 for SIN of a number not below 0, 2 for a negative one) leaves in
; rt_sign whether the quarter runs backwards (bit 0) and the sign (bit 1).
; The fraction is z less its whole part, cleared from the byte after the
; point to the byte kvl_sin_end names (an Atari BASIC program keeps the
; last byte, as the cartridge does); a backward quarter takes 1 - z; the
; result is z x P(z x z). A hundred million quarter turns or more is
; error 3. Spoils A, X, Y, FR1, rt_trigx.
rt_cos  LDA #1
        BNE rt_sincos
rt_sin  LDA #4
        BIT FR0
        BPL rt_sincos
        LDA #2
rt_sincos
        STA rt_sign
        LDA FR0
        AND #$7F
        STA FR0
        LDX #<rt_halfpi
        LDY #>rt_halfpi
        LDA rt_degs
        BEQ rt_sincos_unit
        LDX #<rt_ninety
        LDY #>rt_ninety
rt_sincos_unit
        JSR FLD1R
        JSR kvl_fdiv
        LDA FR0
        AND #$7F
        SEC
        SBC #$40
        BCC rt_sincos_turn      ; no whole part
        CMP #4
        BCS rt_sincos_range
        PHA
        TAX                     ; the last whole byte: FR0+1+X
        LDA FR0+1,X
        TAY
        AND #$10
        BEQ rt_sincos_quarter
        INY                     ; an odd tens digit: two quarters on
        INY
rt_sincos_quarter
        TYA
        AND #3
        CLC
        ADC rt_sign
        STA rt_sign
        JSR FMOVE               ; (spoils X)
        PLA
        TAX
        LDA #0
rt_sincos_cut
        STA FR1+2,X
        INX
        CPX #kvl_sin_end
        BCC rt_sincos_cut
        JSR FSUB                ; the fraction
rt_sincos_turn
        LSR rt_sign
        BCC rt_sincos_poly
        JSR FMOVE               ; backwards: 1 - z
        LDX #<rt_one
        LDY #>rt_one
        JSR FLD0R
        JSR FSUB
rt_sincos_poly
        LDX #<rt_trigx
        LDY #>rt_trigx
        JSR FST0R
        JSR FMOVE
        JSR kvl_fmul
        LDA #6
        LDX #<rt_sin_coef
        LDY #>rt_sin_coef
        JSR kvl_plyevl
        LDX #<rt_trigx
        LDY #>rt_trigx
        JSR FLD1R
        JSR kvl_fmul
        LSR rt_sign
        BCC rt_sincos_done
        LDA FR0
        BEQ rt_sincos_done
        EOR #$80
        STA FR0
rt_sincos_done
        RTS
rt_sincos_range
        JMP rt_bad_value

; rt_atn: ATN of FR0, in radians or degrees after DEG. A size of 1 or
; more is reduced to (x - 0.9999999999) / (x + 0.9999999999), pi/4 added
; afterwards and the sign put back; the result is z x P(z x z). In degrees
; it is divided by pi/180 (ATN(1) is 45.0000003). Spoils A, X, Y, FR1,
; rt_trigx.
rt_atn  LDA #0
        STA rt_sign
        LDA FR0
        AND #$7F
        CMP #$40
        BCC rt_atn_poly
        LDA FR0
        AND #$80
        ORA #1
        STA rt_sign
        LDA FR0
        AND #$7F
        STA FR0
        LDX #<rt_fp_9s
        LDY #>rt_fp_9s
        JSR kvl_redrng
rt_atn_poly
        LDX #<rt_trigx
        LDY #>rt_trigx
        JSR FST0R
        JSR FMOVE
        JSR kvl_fmul
        LDA #11
        LDX #<rt_fp_atnc
        LDY #>rt_fp_atnc
        JSR kvl_plyevl
        LDX #<rt_trigx
        LDY #>rt_trigx
        JSR FLD1R
        JSR kvl_fmul
        LDA rt_sign
        BEQ rt_atn_unit
        LDX #<rt_fp_piov4
        LDY #>rt_fp_piov4
        JSR FLD1R
        JSR FADD
        LDA rt_sign
        AND #$80
        ORA FR0
        STA FR0
rt_atn_unit
        LDA rt_degs
        BEQ rt_atn_done
        LDX #<rt_rad_per_deg
        LDY #>rt_rad_per_deg
        JSR FLD1R
        JMP kvl_fdiv
rt_atn_done
        RTS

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
        JMP rt_appmhi

; rt_adr: ADR: FR0 = the string's address.
rt_adr  LDA rt_src
        STA FR0
        LDA rt_src+1
        STA FR0+1
        JMP kvl_ifp

; rt_usr_arg: one value of USR: FR0 as a whole number (rounded), kept as
; a word at rt_usr_args + rt_index; error 3 below 0 or past 65535.
rt_usr_arg
        JSR kvl_fpi
        BCS rt_usr_arg_bad
        LDX rt_index
        LDA FR0
        STA rt_usr_args,X
        LDA FR0+1
        STA rt_usr_args+1,X
        RTS
rt_usr_arg_bad
        JMP rt_bad_value

; rt_usr: USR's call: the rt_usrn values on the stack from the last to
; the first, each low byte first, then their count, and a jump to the
; address in rt_tmp16. The routine pulls the count and two bytes a value,
; high byte first, and its RTS returns to the opcode machine's loop.
rt_usr  LDA rt_usrn
        ASL A
        TAX
        BEQ rt_usr_call
rt_usr_push
        LDA rt_usr_args-2,X
        PHA
        LDA rt_usr_args-1,X
        PHA
        DEX
        DEX
        BNE rt_usr_push
rt_usr_call
        LDA rt_usrn
        PHA
        JMP (rt_tmp16)

; rt_usr_finish: USR's answer: the whole number the routine left in FR0
; (low) and FR0+1 (high).
rt_usr_finish
        JMP kvl_ifp
