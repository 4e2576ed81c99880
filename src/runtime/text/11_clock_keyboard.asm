; ======================================================================
; CLS, the clock (TIME$ and TIME$=), INKEY$ and PAUSE.
; The clock is the OS's frame counter RTCLOK (three bytes, highest first);
; TIME$ counts fifty frames a second on every machine.
; ======================================================================

; rt_cls: CLS, as CLS #0 does it: the cursor to 0,0 (ROWCRS and both bytes
; of COLCRS), then the clear-screen character on the current channel, the
; editor's. With a text window the editor clears the window with its own
; cursor and leaves ROWCRS and COLCRS to the graphics screen, which so
; starts again at 0,0, as the interpreter leaves it. Spoils A, X, Y.
rt_cls
        LDA #0
        STA ROWCRS
        STA COLCRS
        STA COLCRS+1
        LDA #125
        JMP rt_putchar

; ---- TIME$ -----------------------------------------------------------------

; rt_clock_times: rt_clock = rt_clock times A, on three bytes (what
; carries out of them is lost). Spoils A, X, rt_clockm.
rt_clock_times
        TAX
        LDA rt_clock
        STA rt_clockm
        LDA rt_clock+1
        STA rt_clockm+1
        LDA rt_clock+2
        STA rt_clockm+2
        LDA #0
        STA rt_clock
        STA rt_clock+1
        STA rt_clock+2
rt_clock_times_bit
        TXA
        BEQ rt_clock_times_done
        LSR
        TAX
        BCC rt_clock_times_double
        CLC
        LDA rt_clock+2
        ADC rt_clockm+2
        STA rt_clock+2
        LDA rt_clock+1
        ADC rt_clockm+1
        STA rt_clock+1
        LDA rt_clock
        ADC rt_clockm
        STA rt_clock
rt_clock_times_double
        ASL rt_clockm+2
        ROL rt_clockm+1
        ROL rt_clockm
        JMP rt_clock_times_bit
rt_clock_times_done
        RTS

; rt_clock_add: rt_clock = rt_clock + A. Spoils A.
rt_clock_add
        CLC
        ADC rt_clock+2
        STA rt_clock+2
        BCC rt_clock_add_done
        INC rt_clock+1
        BNE rt_clock_add_done
        INC rt_clock
rt_clock_add_done
        RTS

; rt_clock_divide: rt_clock = rt_clock divided by A (1 to 128), the
; remainder in A. Bit by bit from the top: the remainder stays below the
; divisor, so twice it plus a bit fits a byte. Spoils X, rt_clockm.
rt_clock_divide
        STA rt_clockm
        LDA #0
        LDX #24
rt_clock_divide_bit
        ASL rt_clock+2
        ROL rt_clock+1
        ROL rt_clock
        ROL
        CMP rt_clockm
        BCC rt_clock_divide_next
        SBC rt_clockm
        INC rt_clock+2
rt_clock_divide_next
        DEX
        BNE rt_clock_divide_bit
        RTS

; rt_time_pair: A = the two digits at (rt_src),Y and the next, as a
; number; Y moves on past them. Carry set when either is not a digit.
; Spoils X.
rt_time_pair
        JSR rt_time_digit
        BCS rt_time_pair_done
        STA rt_clockm+1
        ASL
        ASL
        ADC rt_clockm+1
        ASL                     ; ten times the first digit
        STA rt_clockm+1
        JSR rt_time_digit
        BCS rt_time_pair_done
        ADC rt_clockm+1
rt_time_pair_done
        RTS

; rt_time_digit: A = the digit at (rt_src),Y, Y + 1; carry set when the
; byte is not a digit.
rt_time_digit
        LDA (rt_src),Y
        INY
        SEC
        SBC #'0'
        CMP #10
        RTS

; rt_time_limits: the pairs must stay below these: hours, minutes, seconds.
rt_time_limits
        .BYTE 24,60,60

; rt_settime: TIME$=s: the first six characters of s are hours, minutes
; and seconds, two digits each; a shorter string, a character that is not
; a digit or a pair past its limit is error 18 with the clock unchanged.
; The frame count ((h*60+m)*60+s)*50 goes to RTCLOK with its low byte
; nought first, then the high, middle and low bytes, so that the vertical
; blank cannot carry into the middle byte while they are written. Spoils
; A, X, Y.
rt_settime
        LDA rt_size+1
        BNE rt_settime_long
        LDA rt_size
        CMP #6
        BCC rt_settime_bad
rt_settime_long
        LDA #0
        STA rt_clock
        STA rt_clock+1
        STA rt_clock+2
        LDY #0
rt_settime_pair
        JSR rt_time_pair
        BCS rt_settime_bad
        STY rt_index
        PHA
        TYA
        LSR
        TAX
        PLA
        CMP rt_time_limits-1,X
        BCS rt_settime_bad
        PHA
        LDA #60
        JSR rt_clock_times
        PLA
        JSR rt_clock_add
        LDY rt_index
        CPY #6
        BCC rt_settime_pair
        LDA #50
        JSR rt_clock_times
        LDA #0
        STA RTCLOK+2
        LDA rt_clock
        STA RTCLOK
        LDA rt_clock+1
        STA RTCLOK+1
        LDA rt_clock+2
        STA RTCLOK+2
        RTS
rt_settime_bad
        LDA #18
        JMP rt_error

; rt_timestr: TIME$: "HHMMSS" at rt_strlbuf (rt_src, rt_size = 6), where
; Turbo-BASIC XL writes it into LBUFF: STR$ and HEX$ write over it. The
; clock is read again while its low byte changed during the reading;
; whole days go; one frame less unless the count is 0 (a second counts
; only after its fiftieth frame); then fifty frames a second. Spoils A,
; X, Y.
rt_timestr
        LDA RTCLOK+2
        STA rt_clock+2
        LDA RTCLOK
        STA rt_clock
        LDA RTCLOK+1
        STA rt_clock+1
        LDA RTCLOK+2
        CMP rt_clock+2
        BNE rt_timestr
rt_timestr_day
        LDA rt_clock+2          ; take away $41EB00 frames while they fit
        CMP #$00
        LDA rt_clock+1
        SBC #$EB
        TAX
        LDA rt_clock
        SBC #$41
        BCC rt_timestr_frame
        STA rt_clock
        STX rt_clock+1
        JMP rt_timestr_day
rt_timestr_frame
        LDA rt_clock+2
        ORA rt_clock+1
        ORA rt_clock
        BEQ rt_timestr_split
        LDA rt_clock+2
        BNE rt_timestr_low
        LDA rt_clock+1
        BNE rt_timestr_middle
        DEC rt_clock
rt_timestr_middle
        DEC rt_clock+1
rt_timestr_low
        DEC rt_clock+2
rt_timestr_split
        LDA #50
        JSR rt_clock_divide
        LDA #60
        JSR rt_clock_divide
        LDY #4
        JSR rt_time_digits
        LDA #60
        JSR rt_clock_divide
        LDY #2
        JSR rt_time_digits
        LDA rt_clock+2
        LDY #0
        JSR rt_time_digits
        LDA #<rt_strlbuf
        STA rt_src
        LDA #>rt_strlbuf
        STA rt_src+1
        LDA #6
        STA rt_size
        LDA #0
        STA rt_size+1
        RTS

; rt_time_digits: the number A (below 100) as two digits at rt_strlbuf+Y.
; Spoils A, X.
rt_time_digits
        LDX #'0'
rt_time_digits_tens
        CMP #10
        BCC rt_time_digits_put
        SBC #10
        INX
        JMP rt_time_digits_tens
rt_time_digits_put
        ORA #'0'
        STA rt_strlbuf+1,Y
        TXA
        STA rt_strlbuf,Y
        RTS

; ---- INKEY$ and PAUSE ---------------------------------------------------------

; rt_inkey_none: the key codes below KEYSHCTL for which Turbo-BASIC XL's
; INKEY$ gives the empty string and leaves the code in CH: the inverse and
; CAPS keys, alone or with SHIFT or CONTROL, and CONTROL with 3 to 0 or /.
; The keyboard handler takes most of them as a toggle, or as nothing, and
; waits for the next key (CONTROL-3 is its end of file), so INKEY$ never
; hands them to it.
rt_inkey_none
        .BYTE $27,$67,$A7       ; inverse
        .BYTE $3C,$7C,$BC       ; CAPS
        .BYTE $9A,$98,$9D,$9B,$B3,$B5,$B0,$B2 ; CONTROL-3 to CONTROL-0
        .BYTE $A6               ; CONTROL-/

; rt_inkey: INKEY$, without waiting: the empty string when CH is $FF (no
; key since the last look), when it holds SHIFT and CONTROL both, or one
; of the codes of rt_inkey_none; else the key from the keyboard handler's
; own GET as a string of one character in rt_chrbuf, CHR$'s byte, as
; Turbo-BASIC XL keeps it. The handler waits only for the keys Turbo-BASIC
; XL's INKEY$ waits for too (HELP, CONTROL-1 and the codes of no key).
; Spoils A, X, Y.
rt_inkey
        LDA #<rt_chrbuf
        STA rt_src
        LDA #>rt_chrbuf
        STA rt_src+1
        LDA #0
        STA rt_size
        STA rt_size+1
        LDA CH
        CMP #KEYSHCTL           ; $FF among them
        BCS rt_inkey_done
        LDX #rt_inkey-rt_inkey_none
rt_inkey_look
        CMP rt_inkey_none-1,X
        BEQ rt_inkey_done
        DEX
        BNE rt_inkey_look
        JSR rt_key_get
        JSR rt_iocheck
        STA rt_chrbuf
        INC rt_size
rt_inkey_done
        RTS

; rt_pause: PAUSE n (rt_from): waits n frames. The low sixteen bits of
; RTCLOK are noted and the wait ends when their distance from the noted
; value reaches n, so a wrap of those bits does not end it early. Spoils
; A, X, Y, rt_tmp16, rt_tmp2.
rt_pause
        LDA rt_from
        ORA rt_from+1
        BEQ rt_pause_done
        JSR rt_pause_clock
        STX rt_tmp16
        STY rt_tmp16+1
rt_pause_wait
        JSR rt_pause_clock
        TXA
        SEC
        SBC rt_tmp16
        STA rt_tmp2
        TYA
        SBC rt_tmp16+1
        CMP rt_from+1
        BCC rt_pause_wait
        BNE rt_pause_done
        LDA rt_tmp2
        CMP rt_from
        BCC rt_pause_wait
rt_pause_done
        RTS

; rt_pause_clock: X = the low byte, Y = the middle byte of RTCLOK, read
; again while the low byte changed during the reading. Spoils A.
rt_pause_clock
        LDX RTCLOK+2
        LDY RTCLOK+1
        CPX RTCLOK+2
        BNE rt_pause_clock
        RTS
