; ======================================================================
; The screen, graphics and sound through the OS's screen handler on
; channel 6, POKEY and the game-port shadows. The values arrive in
; rt_from, rt_to, rt_size and rt_tmp2; only their low bytes count except
; for a column, which has two, and a row and a voice (in Turbo-BASIC XL
; also a register and a port), which are an error from 256 on.
; ======================================================================

; rt_sname: the screen's device name, as CIO reads it.
rt_sname
        .BYTE "S:",EOL

; rt_graphics: GRAPHICS n (rt_from): channel 6 closed and opened again on
; "S:" in mode n AND 15. BASIC's 16 (no text window) is the OS's window
; bit turned round, 32 keeps the screen memory, 12 allows reading and
; writing. A failed OPEN is raised as the interpreter raises it: 147 when
; the screen would land on the program (APPMHI, rt_appmhi). Spoils A, X, Y.
rt_graphics
        LDX #SCREENCH
        LDA #CLOSECMD
        STA ICCOM,X
        JSR CIOV
        LDX #SCREENCH
        LDA #OPENCMD
        STA ICCOM,X
        LDA #<rt_sname
        STA ICBAL,X
        LDA #>rt_sname
        STA ICBAH,X
        LDA rt_from
        AND #$30
        EOR #$10
        ORA #12
        STA ICAX1,X
        LDA rt_from
        AND #$0F
        STA ICAX2,X
        JSR CIOV
        JMP rt_iocheck

; rt_position: POSITION x,y, and the start of PLOT, DRAWTO, LOCATE and
; FILLTO: COLCRS = both bytes of rt_from, ROWCRS = rt_to. A row of 256 or
; more is the dialect's error (kvl_row_past) before the OS sees it: the OS
; keeps one byte of the row and would draw on the row of the low byte, or
; past the screen when the column is off it too. Spoils A.
rt_position
        LDA rt_to+1
        BNE kvl_row_past
        LDA rt_to
        STA ROWCRS
; rt_position_column: COLCRS = both bytes of rt_from. Spoils A.
rt_position_column
        LDA rt_from
        STA COLCRS
        LDA rt_from+1
        STA COLCRS+1
        RTS

; rt_ab_row_past: Atari BASIC's error for a row of 256 or more (through
; kvl_row_past): 7 from 32768 on, as for a line number, 3 below that; the
; cursor stays where it was.
rt_ab_row_past
        LDA rt_to+1
        BPL rt_screen_err3
        LDA #7
        JMP rt_error

; rt_tb_row_past: Turbo-BASIC XL's error 3 for a row of 256 or more
; (through kvl_row_past), which it raises with the column already put
; down.
rt_tb_row_past
        JSR rt_position_column
        JMP rt_screen_err3

; rt_plot: PLOT x,y with rt_colour. Channel 6 is allowed to write for this
; one PUT CHARS (ICAX1 OR 8) and gets its own ICAX1 back afterwards, so
; PLOT works where an XIO left the channel read-only and leaves it so.
; The status is then raised when it is a failure (141 off the screen).
; Spoils A, X, Y.
rt_plot
        JSR rt_position
        LDX #SCREENCH
        LDA ICAX1,X
        PHA
        ORA #8
        STA ICAX1,X
        LDA #PUTCHR
        STA ICCOM,X
        LDA #0
        STA ICBLL,X
        STA ICBLH,X
        LDA rt_colour
        STA ATACHR
        JSR CIOV
        PLA
        STA ICAX1+SCREENCH
        JMP rt_iocheck

; rt_drawto: DRAWTO x,y with rt_colour: a line from the last point.
; Spoils A, X, Y.
rt_drawto
        JSR rt_position
        LDA rt_colour
        STA ATACHR
        LDA #DRAWCMD
; rt_screen_xio: the screen handler's own command A on channel 6 (XIO 17
; or 18) with ICAX1 = 12, ICAX2 = 0 and no buffer; the status is raised
; when it is a failure. Spoils A, X, Y.
rt_screen_xio
        LDX #SCREENCH
        STA ICCOM,X
        LDA #12
        STA ICAX1,X
        LDA #0
        STA ICAX2,X
        STA ICBLL,X
        STA ICBLH,X
        JSR CIOV
        JMP rt_iocheck

; rt_locate: LOCATE x,y: FR0 = the value at the point (GET CHARS of one
; byte on channel 6); 141 off the screen, 131 on a channel that may only
; write. Spoils A, X, Y.
rt_locate
        JSR rt_position
        LDX #SCREENCH
        JMP rt_get_on

; rt_tb_setcolor: Turbo-BASIC XL's SETCOLOR r,h,l: a register of 256 or
; more is error 3 too, where Atari BASIC takes its low byte; only the
; luminance's low four bits count, so that adding them to h times 16 ORs
; them in (SETCOLOR 1,0,255 gives 15); then as rt_setcolor. Spoils A, X,
; rt_size.
rt_tb_setcolor
        LDA rt_from+1
        BNE rt_screen_err3
        LDA rt_size
        AND #$0F
        STA rt_size
; rt_setcolor: Atari BASIC's SETCOLOR r,h,l: the colour shadow COLOR0+r
; (rt_from) = h (rt_to) times 16 plus l (rt_size), in one byte (SETCOLOR
; 1,1,17 gives 33); error 3 for a register of 5 or more. h and l are not
; checked. Spoils A, X.
rt_setcolor
        LDX rt_from
        CPX #5
        BCS rt_screen_err3
        LDA rt_to
        ASL
        ASL
        ASL
        ASL
        CLC
        ADC rt_size
        STA COLOR0,X
        RTS
rt_screen_err3
        LDA #3
        JMP rt_error

; rt_sound: SOUND v,p,d,l: voice v (rt_from) gets the pitch p (rt_to) in
; its AUDF and the dialect's control byte of d (rt_size) and l (rt_tmp2)
; in its AUDC (kvl_sound_control); AUDCTL = 0 (no voices joined, the
; normal clocks); SKCTL = 3. Error 3 for a voice of 4 or more, 256 and
; more too, before POKEY is touched. Spoils A, X.
rt_sound
        LDA rt_from+1
        BNE rt_screen_err3
        LDA rt_from
        CMP #4
        BCS rt_screen_err3
        ASL
        TAX
        LDA rt_to
        STA AUDF1,X
        JSR kvl_sound_control
        STA AUDF1+1,X
        LDA #0
        STA AUDCTL
        LDA #3
        STA SKCTL
        RTS

; rt_sound_control: Turbo-BASIC XL's AUDC, for SOUND and DSOUND: A =
; rt_size times 16 OR rt_tmp2 (SOUND 0,70,3,20 gives 52). Spoils nothing
; else.
rt_sound_control
        LDA rt_size
        ASL
        ASL
        ASL
        ASL
        ORA rt_tmp2
        RTS

; rt_ab_sound_control: Atari BASIC's AUDC, as its SETCOLOR adds: A =
; rt_size times 16 plus rt_tmp2, in one byte (SOUND 0,70,3,20 gives 68).
; Spoils nothing else.
rt_ab_sound_control
        LDA rt_size
        ASL
        ASL
        ASL
        ASL
        CLC
        ADC rt_tmp2
        RTS

; rt_sound_off: SOUND alone, and the end of a program: the eight bytes
; AUDF1 to AUDC4 all 0.
rt_sound_off
        LDA #0
        LDX #7
rt_sound_off_next
        STA AUDF1,X
        DEX
        BPL rt_sound_off_next
        RTS

; rt_stick, rt_strig, rt_paddle, rt_ptrig: STICK(n), STRIG(n), PADDLE(n)
; and PTRIG(n), n in rt_from: FR0 = the OS's shadow of that port, read by
; the dialect's kvl_read_port.
rt_stick
        LDA #<STICK0
        LDX #>STICK0
        LDY #4
        JMP kvl_read_port

rt_strig
        LDA #<STRIG0
        LDX #>STRIG0
        LDY #4
        JMP kvl_read_port

rt_paddle
        LDA #<PADDL0
        LDX #>PADDL0
        LDY #8
        JMP kvl_read_port

rt_ptrig
        LDA #<PTRIG0
        LDX #>PTRIG0
        LDY #8
        JMP kvl_read_port

; rt_tb_read_port: Turbo-BASIC XL's port functions: a port of 256 or more
; is error 3 too, where Atari BASIC takes its low byte; then as
; rt_read_port, with A, X and Y as they came. Spoils the same.
rt_tb_read_port
        PHA
        LDA rt_from+1
        BNE rt_screen_err3      ; (rt_error never returns)
        PLA
; rt_read_port: FR0 = the byte rt_from places after the first shadow (A
; low, X high) of Y ports; error 3 when rt_from is Y or more; only its
; low byte counts. Spoils A, X, Y, rt_tmp16.
rt_read_port
        STA rt_tmp16
        STX rt_tmp16+1
        CPY rt_from
        BCC rt_screen_err3
        BEQ rt_screen_err3
        LDY rt_from
        LDA (rt_tmp16),Y
; rt_byte_to_fp: FR0 = the byte in A as a number.
rt_byte_to_fp
        STA FR0
        LDA #0
        STA FR0+1
        JMP kvl_ifp
