; ======================================================================
; Errors, TRAP, jumps to lines worked out while the program runs, ERR and
; ERL, the walk of the line map, and the end of every program.
; ======================================================================

; rt_gosub_line: GOSUB to the line whose number is in rt_tmp16. The
; return is pushed first, as the interpreters push it: it stays when the
; line is refused, and a RETURN after a TRAP goes back.
rt_gosub_line
        JSR rt_push_return
; rt_goto_line: GOTO to the line whose number is in rt_tmp16 (also ON's,
; and GOSUB's after the push); error 7 past 32767, error 12 when the line
; has no code.
rt_goto_line
        LDA rt_tmp16+1
        BMI rt_line_too_big
        JSR rt_find_line
        BCS rt_no_line
        JMP rt_go_to

rt_no_line
        LDA #12
        JMP rt_error

; rt_bad_gosub: GOSUB to a line that is not there (--quirks): the return is
; pushed, as the interpreters push it, then error 12.
rt_bad_gosub
        JSR rt_push_return
        JMP rt_no_line

; rt_bad_exec: EXEC of a PROC the program does not have (--quirks): the
; return is pushed, as Turbo-BASIC XL pushes it (an ENDPROC after a TRAP
; goes back), then error 29.
rt_bad_exec
        JSR rt_push_return
; rt_no_proc: error 29, a PROC the program does not have (also ON ...
; EXEC's, which pushed the return).
rt_no_proc
        LDA #29
        JMP rt_error

; rt_no_label: error 30, GO#, ON ... GO# or TRAP # to a # label the
; program does not have (--quirks).
rt_no_label
        LDA #30
        JMP rt_error

; rt_until_alone, rt_wend_alone, rt_loop_alone: UNTIL, WEND or LOOP with
; no loop open for it (--quirks) in a program without REPEAT, WHILE and
; DO. Turbo-BASIC XL stops with the word's own error (NESTERR + its loop's
; kind number: 23, 24, 25) when its stack of loops, GOSUBs and EXECs is
; empty, and with error 22 when a FOR loop, a GOSUB or an EXEC stands on
; it.
rt_until_alone
        LDA #NESTERR+LOOPREPEAT/16
        BNE rt_alone
rt_wend_alone
        LDA #NESTERR+LOOPWHILE/16
        BNE rt_alone
rt_loop_alone
        LDA #NESTERR+LOOPDO/16
rt_alone
        LDX rt_rsp
        BNE rt_alone_nest
        LDX rt_count
        BEQ rt_alone_error
rt_alone_nest
        LDA #NESTERR
rt_alone_error
        JMP rt_error

; rt_nest_in W: error 22 in line W. A jump ahead to the end of a block
; that the program never closes (--quirks) comes here, after the program's
; code: Turbo-BASIC XL stops with error 22 where its search for the
; closing word fails, in the line of the jump.
rt_nest_in
        JSR rt_fetch16
        LDA rt_tmp16
        STA rt_line
        LDA rt_tmp16+1
        STA rt_line+1
        LDA #NESTERR
        STA rt_errno
        JMP rt_error_in_line

; rt_line_too_big: error 7, a line number past 32767.
rt_line_too_big
        LDA #7
        JMP rt_error

; rt_set_trap: TRAP to the line in rt_tmp16. A TRAP is set while the
; high byte of rt_trap is not 0: 32768 and above switch it off; a line
; without code is taken as the interpreters take it, as a TRAP to no line
; (TRAPNOLINE): the program runs on, and only an error then taken becomes
; error 12 (rt_trap_noline). Spoils A, X, Y.
rt_set_trap
        LDA rt_tmp16+1
        BMI rt_set_trap_off
        JSR rt_find_line        ; carry set: no such line
        LDA rt_tmp16
        STA rt_trap
        LDA rt_tmp16+1
        BCC rt_set_trap_high
        LDA #>TRAPNOLINE
        BNE rt_set_trap_high    ; (always)
rt_set_trap_off
        LDA #0
rt_set_trap_high
        STA rt_trap+1
        RTS

; rt_find_line: a binary search of the line table kvl_lines (four bytes
; an entry: the line number, the address of its code). rt_tmp16 = the line
; number; carry clear and rt_tmp16 = its address when found, carry set
; when not. FR1 holds the search: the lowest entry it can be (FR1, a
; word), one past the highest (FR1+2), the middle (FR1+4) and the middle
; entry's address (rt_tmp2). Spoils A, Y.
rt_find_line
        LDA #0
        STA FR1
        STA FR1+1
        LDA #<kvl_line_count
        STA FR1+2
        LDA #>kvl_line_count
        STA FR1+3
rt_find_line_look
        LDA FR1                 ; nothing left between the two: not there
        CMP FR1+2
        LDA FR1+1
        SBC FR1+3
        BCS rt_find_line_none
        LDA FR1                 ; the middle, on 17 bits
        CLC
        ADC FR1+2
        STA FR1+4
        LDA FR1+1
        ADC FR1+3
        ROR
        STA FR1+5
        ROR FR1+4
        LDA FR1+4               ; its entry: kvl_lines + 4 * middle
        STA rt_tmp2
        LDA FR1+5
        ASL rt_tmp2
        ROL
        ASL rt_tmp2
        ROL
        STA rt_tmp2+1
        LDA rt_tmp2
        CLC
        ADC #<kvl_lines
        STA rt_tmp2
        LDA rt_tmp2+1
        ADC #>kvl_lines
        STA rt_tmp2+1
        LDY #0
        LDA (rt_tmp2),Y
        CMP rt_tmp16
        INY
        LDA (rt_tmp2),Y
        SBC rt_tmp16+1
        BCC rt_find_line_above  ; the entry's line is below the one wanted
        LDY #0
        LDA (rt_tmp2),Y
        CMP rt_tmp16
        BNE rt_find_line_below
        INY
        LDA (rt_tmp2),Y
        CMP rt_tmp16+1
        BNE rt_find_line_below
        INY
        LDA (rt_tmp2),Y
        STA rt_tmp16
        INY
        LDA (rt_tmp2),Y
        STA rt_tmp16+1
        CLC
        RTS
rt_find_line_below              ; the entry's line is higher: look lower
        LDA FR1+4
        STA FR1+2
        LDA FR1+5
        STA FR1+3
        JMP rt_find_line_look
rt_find_line_above              ; look higher, past the middle
        LDA FR1+4
        CLC
        ADC #1
        STA FR1
        LDA FR1+5
        ADC #0
        STA FR1+1
        JMP rt_find_line_look
rt_find_line_none
        SEC
        RTS

; rt_get_err, rt_get_erl: ERR and ERL.
rt_get_err
        LDA rt_err
        STA FR0
        LDA #0
        STA FR0+1
        JMP kvl_ifp

rt_get_erl
        LDA rt_errl
        STA FR0
        LDA rt_errl+1
        STA FR0+1
        JMP kvl_ifp

; rt_error: the error in A. A TRAP set (the high byte of rt_trap not 0)
; takes it, through kvl_trapped (rt_error_trap, or rt_trap_noline in a
; program that may set a TRAP to a line that does not exist); otherwise
; the message is printed on the editor and the program ends. Never
; returns.
rt_error
        STA rt_errno
        JSR rt_pc_line
; rt_error_in_line: the same for the error in rt_errno, reported in the
; line in rt_line (rt_nest_in, whose operation stands in no line).
rt_error_in_line
        LDA #0
        STA rt_chan
        LDA rt_errno
        STA rt_err
        LDA rt_line
        STA rt_errl
        LDA rt_line+1
        STA rt_errl+1
        LDA rt_trap+1
        BNE kvl_trapped
        LDA #12                 ; the editor may write, whatever the program
        STA ICAX1               ; left in its ICAX1 (CIO looks at it)
        JSR rt_print_eol
        LDA #<rt_errtext
        STA rt_ptr
        LDA #>rt_errtext
        STA rt_ptr+1
        LDA #6
        STA rt_len
        LDA #0
        STA rt_len+1
        JSR kvl_print_string
        LDA #' '
        JSR rt_putchar
        LDA #' '
        JSR rt_putchar
        LDA #' '
        JSR rt_putchar
        LDA rt_errno
        STA FR0
        LDA #0
        STA FR0+1
        JSR kvl_ifp
        JSR rt_print_number
        LDA kvl_err_after+1     ; on through RTS: the dialect's ending
        PHA
        LDA kvl_err_after
        PHA
        RTS

; rt_trap_noline: where rt_error goes, through kvl_trapped, with a TRAP
; set in a program that may set one to a line that does not exist:
; TRAPNOLINE is used up as a TRAP is, and its error becomes error 12,
; reported at the line of the error it was to take; any other TRAP is
; taken (rt_error_trap). Never returns.
rt_trap_noline
        LDA rt_trap+1
        CMP #>TRAPNOLINE
        BNE rt_error_trap
        LDA #0
        STA rt_trap+1
        LDA #12
        JMP rt_error

; rt_error_trap: the error goes to the TRAP's place, which is used up (the
; program must set it again); the stacks of the opcode machine are
; emptied, FOR loops and GOSUBs stay open. Never returns.
rt_error_trap
        LDA rt_trap
        STA rt_pc
        LDA rt_trap+1
        STA rt_pc+1
        LDA #0
        STA rt_trap+1
        STA rt_sp
        LDX rt_sp0
        TXS
        JMP rt_run

; rt_pc_line: rt_line = the line of the last operation (the byte before
; rt_pc), from the line map kvl_linemap: a start address, then per line a
; short entry (code length, step from the previous line's number) or a
; long one (0, the length as a word, the number as a word); a long entry
; of length 0 ends the map. FR1 holds the walk: the entry (FR1, a word),
; the end of the line's code (FR1+2) and the operation (FR1+4).
; Spoils A, X, Y.
rt_pc_line
        LDA rt_pc
        SEC
        SBC #1
        STA FR1+4
        LDA rt_pc+1
        SBC #0
        STA FR1+5
        LDA #0
        STA rt_line
        STA rt_line+1
        LDA #<kvl_linemap
        STA FR1
        LDA #>kvl_linemap
        STA FR1+1
        LDY #0
        LDA (FR1),Y
        STA FR1+2
        INY
        LDA (FR1),Y
        STA FR1+3
        LDX #2
rt_pc_line_next
        TXA                     ; past the previous entry (or the start)
        CLC
        ADC FR1
        STA FR1
        BCC rt_pc_line_entry
        INC FR1+1
rt_pc_line_entry
        LDY #0
        LDA (FR1),Y
        BEQ rt_pc_line_long
        CLC                     ; short: the length and the step
        ADC FR1+2
        STA FR1+2
        BCC rt_pc_line_step
        INC FR1+3
rt_pc_line_step
        INY
        LDA (FR1),Y
        CLC
        ADC rt_line
        STA rt_line
        BCC rt_pc_line_short
        INC rt_line+1
rt_pc_line_short
        LDX #2
        JMP rt_pc_line_check
rt_pc_line_long
        INY
        LDA (FR1),Y
        INY
        ORA (FR1),Y
        BEQ rt_pc_line_done     ; the end of the map
        DEY
        LDA (FR1),Y
        CLC
        ADC FR1+2
        STA FR1+2
        INY
        LDA (FR1),Y
        ADC FR1+3
        STA FR1+3
        INY
        LDA (FR1),Y
        STA rt_line
        INY
        LDA (FR1),Y
        STA rt_line+1
        LDX #5
rt_pc_line_check
        LDA FR1+4               ; the operation lies below the line's end?
        CMP FR1+2
        LDA FR1+5
        SBC FR1+3
        BCS rt_pc_line_next
rt_pc_line_done
        RTS

; rt_errwords: Turbo-BASIC XL's words for the errors 1 to 30 and 129 to
; 173, one after the other, the last character of each with bit 7 set.
; The words of 148 to 159 are a single blank.
rt_errwords
        .BYTE "?BLOA",'D'+$80,"ME",'M'+$80,"VALU",'E'+$80
        .BYTE ">#VAR",'S'+$80,"$LE",'N'+$80,"?DAT",'A'+$80
        .BYTE ">3276",'7'+$80,"INPU",'T'+$80,"DI",'M'+$80
        .BYTE "STAC",'K'+$80,"OVERFLO",'W'+$80,"?LIN",'E'+$80
        .BYTE "?FO",'R'+$80,"TOO LON",'G'+$80,"?DE",'L'+$80
        .BYTE "?GOSU",'B'+$80,"GARBAG",'E'+$80,"?CH",'R'+$80
        .BYTE "ME",'M'+$80,'#'+$80,"?LOA",'D'+$80
        .BYTE "?NES",'T'+$80,"?WHIL",'E'+$80,"?REPEA",'T'+$80
        .BYTE "?D",'O'+$80,"?EXI",'T'+$80,"XPRO",'C'+$80
        .BYTE "?EXE",'C'+$80,"?PRO",'C'+$80,"?",'#'+$80
        .BYTE "IS OPE",'N'+$80,"?DE",'V'+$80,"WR ONL",'Y'+$80
        .BYTE "CM",'D'+$80,"NOT OPE",'N'+$80,'#'+$80
        .BYTE "RD ONL",'Y'+$80,"EO",'F'+$80,"TRUN",'C'+$80
        .BYTE "TIMEOU",'T'+$80,"NA",'K'+$80,"!FRAM",'E'+$80
        .BYTE "CURSO",'R'+$80,"!OVERRU",'N'+$80,"CHKSU",'M'+$80
        .BYTE "DON",'E'+$80,"MOD",'E'+$80,"NOT IMP",'L'+$80
        .BYTE "RA",'M'+$80
        .BYTE ' '+$80,' '+$80,' '+$80,' '+$80,' '+$80,' '+$80
        .BYTE ' '+$80,' '+$80,' '+$80,' '+$80,' '+$80,' '+$80
        .BYTE "D?",':'+$80,">#FILE",'S'+$80,"DSK FUL",'L'+$80
        .BYTE "FATAL I/",'O'+$80,"FILE",'#'+$80,"NAM",'E'+$80
        .BYTE "POIN",'T'+$80,"LOCKE",'D'+$80,"DCM",'D'+$80
        .BYTE ">DI",'R'+$80,"?FIL",'E'+$80,"POIN",'T'+$80
        .BYTE "?APPN",'D'+$80,"BAD SECTOR",'S'+$80

; rt_err_words: the end of the message in a Turbo-BASIC XL program: a
; blank and the error's word for the errors that have one, then "  AT
; LINE " and the line.
rt_err_words
        LDA rt_errno
        CMP #31
        BCC rt_err_words_first
        CMP #129
        BCC rt_err_done
        CMP #174
        BCS rt_err_done
        SBC #129-30-1           ; carry clear: A - 129 + 30
        JMP rt_err_words_find
rt_err_words_first
        SEC
        SBC #1
        BCC rt_err_done         ; error 0 has no word
rt_err_words_find
        TAX                     ; the word's place among the words
        LDA #<rt_errwords
        STA rt_ptr
        LDA #>rt_errwords
        STA rt_ptr+1
        LDY #0
rt_err_words_skip
        CPX #0
        BEQ rt_err_words_print
rt_err_words_char
        LDA (rt_ptr),Y
        INC rt_ptr
        BNE rt_err_words_step
        INC rt_ptr+1
rt_err_words_step
        TAY                     ; the last character of a word?
        BPL rt_err_words_next
        DEX
rt_err_words_next
        LDY #0
        JMP rt_err_words_skip
rt_err_words_print
        LDA #' '
        JSR rt_putchar
rt_err_words_out
        LDY #0
        LDA (rt_ptr),Y
        PHA
        AND #$7F
        JSR rt_putchar
        INC rt_ptr
        BNE rt_err_words_more
        INC rt_ptr+1
rt_err_words_more
        PLA
        BPL rt_err_words_out
        JMP rt_err_done

; rt_err_plain: the end of the message in an Atari BASIC program:
; " AT LINE ", the line, an end of line, then the end of the program.
rt_err_plain
        LDA #<rt_atline1
        STA rt_ptr
        LDA #>rt_atline1
        STA rt_ptr+1
        LDA #9
        JMP rt_err_line_text

; rt_err_done: "  AT LINE ", the line, an end of line, then the end of the
; program (also STOP's ending).
rt_err_done
        LDA #<rt_atline
        STA rt_ptr
        LDA #>rt_atline
        STA rt_ptr+1
        LDA #10
; rt_err_line_text: prints the text at rt_ptr of A characters, the line
; and an end of line; then the program ends.
rt_err_line_text
        STA rt_len
        LDA #0
        STA rt_len+1
        JSR kvl_print_string
        LDA rt_line
        STA FR0
        LDA rt_line+1
        STA FR0+1
        JSR kvl_ifp
        JSR rt_print_number
        JSR rt_print_eol
        JMP kvl_end

; The texts of the messages, one running on into the next: ten bytes from
; rt_atline read "  AT LINE ".
rt_atline
        .BYTE " "
rt_atline1
        .BYTE " AT LINE "
rt_errtext
        .BYTE "ERROR-"

; kvl_end: where every program ends: sound off, channels 1 to 7 closed (a
; file written without CLOSE is complete), then what kvl_after_end names:
; stay, DOS, or the extended-memory hook.
kvl_end JSR rt_sound_off
        JSR rt_close_all
        JMP kvl_after_end

; rt_end_loop: stays, with the screen as the program left it.
rt_end_loop
        JMP rt_end_loop
