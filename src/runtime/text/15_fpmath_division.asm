; ======================================================================
; Division: FDIV, and the table of the divisor's multiples that FMULK
; shares (the method is described at the head of 15_fpmath.asm).
; ======================================================================

; rt_fd_table: rt_fdtab holds the multiples of FR1's mantissa: kept when
; it does already, else built and rt_fddiv set to that mantissa.
; Spoils A, X.
rt_fd_table
        LDA rt_fd_full
        BEQ rt_fd_table_new
        LDA FR1+5
        CMP rt_fddiv+4
        BNE rt_fd_table_new
        LDA FR1+4
        CMP rt_fddiv+3
        BNE rt_fd_table_new
        LDA FR1+3
        CMP rt_fddiv+2
        BNE rt_fd_table_new
        LDA FR1+2
        CMP rt_fddiv+1
        BNE rt_fd_table_new
        LDA FR1+1
        CMP rt_fddiv
        BNE rt_fd_table_new
        RTS
rt_fd_table_new
        LDA FR1+1
        STA rt_fddiv
        STA rt_fdtab+15
        LDA FR1+2
        STA rt_fddiv+1
        STA rt_fdtab+23
        LDA FR1+3
        STA rt_fddiv+2
        STA rt_fdtab+31
        LDA FR1+4
        STA rt_fddiv+3
        STA rt_fdtab+39
        LDA FR1+5
        STA rt_fddiv+4
        STA rt_fdtab+47
        LDA #0
        STA rt_fdtab+7
        LDX #rt_fdtab-rt_fmtab
        JSR rt_fm_build
        LDA #1
        STA rt_fd_full
        RTS

; rt_fd_tail: FDIV's comparison of a window and a multiple whose first
; two bytes are the same: the window at rt_fdrem+X, the multiple k = Y.
; The carry is clear when the window is below the multiple, set when not.
; Spoils A.
rt_fd_tail
        LDA rt_fdrem+2,X
        CMP rt_fdtab+16,Y
        BNE rt_fd_tail_done
        LDA rt_fdrem+3,X
        CMP rt_fdtab+24,Y
        BNE rt_fd_tail_done
        LDA rt_fdrem+4,X
        CMP rt_fdtab+32,Y
        BNE rt_fd_tail_done
        LDA rt_fdrem+5,X
        CMP rt_fdtab+40,Y
rt_fd_tail_done
        RTS

; FDIV: FR0 = FR0 / FR1; the carry set when FR1 is 0 or the quotient does
; not fit. FR0 = 0 comes back as it came; a first mantissa byte of 0 in
; either goes to the ROM's routine. The remainder rt_fdrem starts as 0,
; the dividend's mantissa and five bytes of 0; quotient byte x (0 to 5,
; into FR2+x) is made in the window rt_fdrem+x to +x+5 by trying the
; multiples 80 down to 1 (rt_fd_try80 to rt_fd_try1, written out): one
; that is not above the window is subtracted and a 1 rotated in, else a
; 0. A dividend's mantissa below the divisor's makes the first quotient
; byte 0 without trying. A window of 0 leaves the rest of the quotient 0;
; a first quotient byte that is not 0 leaves the sixth unmade. The
; exponent byte is the eight-bit e0 - e1 + 64, which holds the sign in
; bit 7 (as in rt_fm_exponent). Spoils A, X, Y, FR2, FRE.
FDIV    LDA FR1
        BEQ rt_fd_fail
        LDA FR0
        BEQ rt_fd_keep
        LDA FR0+1
        BEQ rt_fd_rom
        LDA FR1+1
        BEQ rt_fd_rom
        LDA FR0
        SEC
        SBC FR1
        CLC
        ADC #64
        STA rt_fd_exp
        EOR FR0
        EOR FR1
        BMI rt_fd_fail          ; out of range, either way
        JSR rt_fd_table
        LDA #0
        STA rt_fdrem
        STA rt_fdrem+6
        STA rt_fdrem+7
        STA rt_fdrem+8
        STA rt_fdrem+9
        STA rt_fdrem+10
        LDX #0                  ; the first quotient byte is tried
        LDA FR0+1
        STA rt_fdrem+1
        CMP FR1+1
        BNE rt_fd_first
        LDA FR0+2
        CMP FR1+2
        BNE rt_fd_first
        LDA FR0+3
        CMP FR1+3
        BNE rt_fd_first
        LDA FR0+4
        CMP FR1+4
        BNE rt_fd_first
        LDA FR0+5
        CMP FR1+5
rt_fd_first
        BCS rt_fd_copy
        STX FR2                 ; below the divisor: the first byte is 0
        INX
rt_fd_copy
        LDA FR0+2
        STA rt_fdrem+2
        LDA FR0+3
        STA rt_fdrem+3
        LDA FR0+4
        STA rt_fdrem+4
        LDA FR0+5
        STA rt_fdrem+5
        SED
rt_fd_byte
        LDA rt_fdrem,X          ; the tries keep the window's first byte in A
rt_fd_try80
        CMP rt_fdtab+0
        BCC rt_fd_below80
        BNE rt_fd_take80
        LDA rt_fdrem+1,X
        CMP rt_fdtab+8
        BCC rt_fd_late80
        BNE rt_fd_take80
        LDY #0
        JSR rt_fd_tail
        BCS rt_fd_take80
rt_fd_late80
        LDA rt_fdrem,X          ; A = the window's first byte again
        BCC rt_fd_below80       ; always
rt_fd_take80
        LDA rt_fdrem+5,X        ; the carry is set: not below
        SBC rt_fdtab+40
        STA rt_fdrem+5,X
        LDA rt_fdrem+4,X
        SBC rt_fdtab+32
        STA rt_fdrem+4,X
        LDA rt_fdrem+3,X
        SBC rt_fdtab+24
        STA rt_fdrem+3,X
        LDA rt_fdrem+2,X
        SBC rt_fdtab+16
        STA rt_fdrem+2,X
        LDA rt_fdrem+1,X
        SBC rt_fdtab+8
        STA rt_fdrem+1,X
        LDA rt_fdrem,X
        SBC rt_fdtab+0
        STA rt_fdrem,X          ; no borrow: the carry is the 1
rt_fd_below80
        ROL FR2,X
rt_fd_try40
        CMP rt_fdtab+1
        BCC rt_fd_below40
        BNE rt_fd_take40
        LDA rt_fdrem+1,X
        CMP rt_fdtab+9
        BCC rt_fd_late40
        BNE rt_fd_take40
        LDY #1
        JSR rt_fd_tail
        BCS rt_fd_take40
rt_fd_late40
        LDA rt_fdrem,X          ; A = the window's first byte again
        BCC rt_fd_below40       ; always
rt_fd_take40
        LDA rt_fdrem+5,X        ; the carry is set: not below
        SBC rt_fdtab+41
        STA rt_fdrem+5,X
        LDA rt_fdrem+4,X
        SBC rt_fdtab+33
        STA rt_fdrem+4,X
        LDA rt_fdrem+3,X
        SBC rt_fdtab+25
        STA rt_fdrem+3,X
        LDA rt_fdrem+2,X
        SBC rt_fdtab+17
        STA rt_fdrem+2,X
        LDA rt_fdrem+1,X
        SBC rt_fdtab+9
        STA rt_fdrem+1,X
        LDA rt_fdrem,X
        SBC rt_fdtab+1
        STA rt_fdrem,X          ; no borrow: the carry is the 1
rt_fd_below40
        ROL FR2,X
rt_fd_try20
        CMP rt_fdtab+2
        BCC rt_fd_below20
        BNE rt_fd_take20
        LDA rt_fdrem+1,X
        CMP rt_fdtab+10
        BCC rt_fd_late20
        BNE rt_fd_take20
        LDY #2
        JSR rt_fd_tail
        BCS rt_fd_take20
rt_fd_late20
        LDA rt_fdrem,X          ; A = the window's first byte again
        BCC rt_fd_below20       ; always
rt_fd_take20
        LDA rt_fdrem+5,X        ; the carry is set: not below
        SBC rt_fdtab+42
        STA rt_fdrem+5,X
        LDA rt_fdrem+4,X
        SBC rt_fdtab+34
        STA rt_fdrem+4,X
        LDA rt_fdrem+3,X
        SBC rt_fdtab+26
        STA rt_fdrem+3,X
        LDA rt_fdrem+2,X
        SBC rt_fdtab+18
        STA rt_fdrem+2,X
        LDA rt_fdrem+1,X
        SBC rt_fdtab+10
        STA rt_fdrem+1,X
        LDA rt_fdrem,X
        SBC rt_fdtab+2
        STA rt_fdrem,X          ; no borrow: the carry is the 1
rt_fd_below20
        ROL FR2,X
rt_fd_try10
        CMP rt_fdtab+3
        BCC rt_fd_below10
        BNE rt_fd_take10
        LDA rt_fdrem+1,X
        CMP rt_fdtab+11
        BCC rt_fd_late10
        BNE rt_fd_take10
        LDY #3
        JSR rt_fd_tail
        BCS rt_fd_take10
rt_fd_late10
        LDA rt_fdrem,X          ; A = the window's first byte again
        BCC rt_fd_below10       ; always
rt_fd_take10
        LDA rt_fdrem+5,X        ; the carry is set: not below
        SBC rt_fdtab+43
        STA rt_fdrem+5,X
        LDA rt_fdrem+4,X
        SBC rt_fdtab+35
        STA rt_fdrem+4,X
        LDA rt_fdrem+3,X
        SBC rt_fdtab+27
        STA rt_fdrem+3,X
        LDA rt_fdrem+2,X
        SBC rt_fdtab+19
        STA rt_fdrem+2,X
        LDA rt_fdrem+1,X
        SBC rt_fdtab+11
        STA rt_fdrem+1,X
        LDA rt_fdrem,X
        SBC rt_fdtab+3
        STA rt_fdrem,X          ; no borrow: the carry is the 1
rt_fd_below10
        ROL FR2,X
rt_fd_try8
        CMP rt_fdtab+4
        BCC rt_fd_below8
        BNE rt_fd_take8
        LDA rt_fdrem+1,X
        CMP rt_fdtab+12
        BCC rt_fd_late8
        BNE rt_fd_take8
        LDY #4
        JSR rt_fd_tail
        BCS rt_fd_take8
rt_fd_late8
        LDA rt_fdrem,X          ; A = the window's first byte again
        BCC rt_fd_below8       ; always
rt_fd_take8
        LDA rt_fdrem+5,X        ; the carry is set: not below
        SBC rt_fdtab+44
        STA rt_fdrem+5,X
        LDA rt_fdrem+4,X
        SBC rt_fdtab+36
        STA rt_fdrem+4,X
        LDA rt_fdrem+3,X
        SBC rt_fdtab+28
        STA rt_fdrem+3,X
        LDA rt_fdrem+2,X
        SBC rt_fdtab+20
        STA rt_fdrem+2,X
        LDA rt_fdrem+1,X
        SBC rt_fdtab+12
        STA rt_fdrem+1,X
        LDA rt_fdrem,X
        SBC rt_fdtab+4
        STA rt_fdrem,X          ; no borrow: the carry is the 1
rt_fd_below8
        ROL FR2,X
rt_fd_try4
        CMP rt_fdtab+5
        BCC rt_fd_below4
        BNE rt_fd_take4
        LDA rt_fdrem+1,X
        CMP rt_fdtab+13
        BCC rt_fd_late4
        BNE rt_fd_take4
        LDY #5
        JSR rt_fd_tail
        BCS rt_fd_take4
rt_fd_late4
        LDA rt_fdrem,X          ; A = the window's first byte again
        BCC rt_fd_below4       ; always
rt_fd_take4
        LDA rt_fdrem+5,X        ; the carry is set: not below
        SBC rt_fdtab+45
        STA rt_fdrem+5,X
        LDA rt_fdrem+4,X
        SBC rt_fdtab+37
        STA rt_fdrem+4,X
        LDA rt_fdrem+3,X
        SBC rt_fdtab+29
        STA rt_fdrem+3,X
        LDA rt_fdrem+2,X
        SBC rt_fdtab+21
        STA rt_fdrem+2,X
        LDA rt_fdrem+1,X
        SBC rt_fdtab+13
        STA rt_fdrem+1,X
        LDA rt_fdrem,X
        SBC rt_fdtab+5
        STA rt_fdrem,X          ; no borrow: the carry is the 1
rt_fd_below4
        ROL FR2,X
rt_fd_try2
        CMP rt_fdtab+6
        BCC rt_fd_below2
        BNE rt_fd_take2
        LDA rt_fdrem+1,X
        CMP rt_fdtab+14
        BCC rt_fd_late2
        BNE rt_fd_take2
        LDY #6
        JSR rt_fd_tail
        BCS rt_fd_take2
rt_fd_late2
        LDA rt_fdrem,X          ; A = the window's first byte again
        BCC rt_fd_below2       ; always
rt_fd_take2
        LDA rt_fdrem+5,X        ; the carry is set: not below
        SBC rt_fdtab+46
        STA rt_fdrem+5,X
        LDA rt_fdrem+4,X
        SBC rt_fdtab+38
        STA rt_fdrem+4,X
        LDA rt_fdrem+3,X
        SBC rt_fdtab+30
        STA rt_fdrem+3,X
        LDA rt_fdrem+2,X
        SBC rt_fdtab+22
        STA rt_fdrem+2,X
        LDA rt_fdrem+1,X
        SBC rt_fdtab+14
        STA rt_fdrem+1,X
        LDA rt_fdrem,X
        SBC rt_fdtab+6
        STA rt_fdrem,X          ; no borrow: the carry is the 1
rt_fd_below2
        ROL FR2,X
rt_fd_try1
        CMP rt_fdtab+7
        BCC rt_fd_below1
        BNE rt_fd_take1
        LDA rt_fdrem+1,X
        CMP rt_fdtab+15
        BCC rt_fd_late1
        BNE rt_fd_take1
        LDY #7
        JSR rt_fd_tail
        BCS rt_fd_take1
rt_fd_late1
        LDA rt_fdrem,X          ; A = the window's first byte again
        BCC rt_fd_below1       ; always
rt_fd_take1
        LDA rt_fdrem+5,X        ; the carry is set: not below
        SBC rt_fdtab+47
        STA rt_fdrem+5,X
        LDA rt_fdrem+4,X
        SBC rt_fdtab+39
        STA rt_fdrem+4,X
        LDA rt_fdrem+3,X
        SBC rt_fdtab+31
        STA rt_fdrem+3,X
        LDA rt_fdrem+2,X
        SBC rt_fdtab+23
        STA rt_fdrem+2,X
        LDA rt_fdrem+1,X
        SBC rt_fdtab+15
        STA rt_fdrem+1,X
        LDA rt_fdrem,X
        SBC rt_fdtab+7
        STA rt_fdrem,X          ; no borrow: the carry is the 1
rt_fd_below1
        ROL FR2,X
        LDA rt_fdrem+1,X        ; the window used up?
        BNE rt_fd_more
        ORA rt_fdrem+2,X
        ORA rt_fdrem+3,X
        ORA rt_fdrem+4,X
        ORA rt_fdrem+5,X
        ORA rt_fdrem,X
        BEQ rt_fd_zeros
rt_fd_more
        INX
        CPX #5
        BCC rt_fd_again
        BNE rt_fd_end           ; six bytes made
        LDA FR2
        BNE rt_fd_end           ; the sixth byte is not needed
rt_fd_again
        JMP rt_fd_byte
rt_fd_zeros
        LDA #0                  ; the rest of the quotient is 0
rt_fd_zeros_next
        INX
        CPX #6
        BCS rt_fd_end
        STA FR2,X
        BCC rt_fd_zeros_next
rt_fd_end
        LDA FR2
        STA FR0+1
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
        JMP rt_fp_finish
rt_fd_keep
        CLC
        RTS
rt_fd_fail
        SEC
        RTS
rt_fd_rom
        JMP ROMFDIV

; FDIV's places, in the program only where FDIV or FMULK is. rt_fd_full
; is 1 once rt_fdtab holds the multiples of rt_fddiv.
rt_fd_full
        .BYTE 0
rt_fddiv
        .DS 5                   ; the mantissa rt_fdtab is of
rt_fdrem
        .DS 11                  ; the remainder: 0, the dividend, five 0 bytes
