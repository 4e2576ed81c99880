; ======================================================================
; Files and channels through the OS's Central I/O, the DOS words, LPRINT's
; printer channel.
; ======================================================================

; rt_iocheck: after a CIO call: the status in Y, when $80 or more, is
; raised as the error. A kept.
rt_iocheck
        CPY #$80
        BCS rt_iocheck_fail
        RTS
rt_iocheck_fail
        TYA
        JMP rt_error

; rt_setchan: #n: rt_chan = n times 16, its low byte; error 20 when that
; lands past channel 7 (#16 is the editor again, #17 channel 1).
rt_setchan
        LDA rt_from
        ASL
        ASL
        ASL
        ASL
        BMI rt_setchan_bad
        STA rt_chan
        RTS

; rt_setchan_nz: the same, but channel 0 is error 20 too (Atari BASIC
; keeps the editor to PRINT and INPUT).
rt_setchan_nz
        LDA rt_from
        ASL
        ASL
        ASL
        ASL
        BMI rt_setchan_bad
        BEQ rt_setchan_bad
        STA rt_chan
        RTS
rt_setchan_bad
        LDA #20
        JMP rt_error

; rt_close: CLOSE #n; the status is not looked at.
rt_close
        LDX rt_chan
        LDA #CLOSECMD
        STA ICCOM,X
        JMP CIOV

; rt_close_all: channels 7 down to 1 closed; statuses not looked at.
; Spoils A, X, Y, rt_index.
rt_close_all
        LDA #$70
        STA rt_index
rt_close_all_next
        LDX rt_index
        LDA #CLOSECMD
        STA ICCOM,X
        JSR CIOV
        LDA rt_index
        SEC
        SBC #$10
        STA rt_index
        BNE rt_close_all_next
        RTS
