; ======================================================================
; INPUT, READ and DATA, and the arithmetic that turns the floating-point
; routines' carry into error 11.
;
; INPUT reads one line into rt_inbuf (the OS's LBUFF, where a program
; finds it afterwards) and takes its values off it one at a time:
; rt_inlen is the line's length without its end of line, rt_inpos where
; the next value starts; rt_inpos past rt_inlen means the line is used
; up, its end included. The OS's FASC writes into the same buffer, so
; nothing is printed while a line's values are taken.
;
; READ walks the DATA table kvl_data: each item a length byte and its
; characters, $FF where a length would stand at the end; rt_data is the
; next item. kvl_datalines lists, for each line with DATA, the line
; number and its first item, ended by the line number $FFFF.
; ======================================================================

rt_input_err8
        LDA #8
        JMP rt_error

; ---- INPUT ---------------------------------------------------------------

; rt_inask: the character INPUT prompts with before each line ("?"), or 0
; for none.
rt_inask
        .BYTE 0

; rt_input_begin: INPUT without a channel: prompts with "?" and reads the
; first line. rt_input_begin_chan: INPUT with a text of its own followed by
; a comma: no prompt. rt_input_begin_num: INPUT #n, rt_from = n as the
; program wrote it: "?" for #0, none otherwise (#16, the same channel,
; does not prompt). Each reads from the channel in rt_chan.
rt_input_begin
        LDA #'?'
        JMP rt_input_first

rt_input_begin_chan
        LDA #0
        JMP rt_input_first

rt_input_begin_num
        LDA rt_from
        ORA rt_from+1
        BNE rt_input_begin_chan
        LDA #'?'
rt_input_first
        STA rt_inask
; rt_input_ask: prompts when rt_inask says so and reads a further line:
; rt_inlen = its length, rt_inpos = 0. Spoils A, X, Y.
rt_input_ask
        LDA rt_inask
        BEQ rt_input_ask_read
        JSR rt_putchar
rt_input_ask_read
        JSR rt_input_line
        LDA rt_size
        STA rt_inlen
        LDA #0
        STA rt_inpos
        RTS

; rt_input_line: GET RECORD on the channel in rt_chan into rt_inbuf, at
; most RTINBUF bytes with the end of line: rt_src = rt_inbuf, rt_size =
; the length without the end of line (0 for nothing read). A status of 129
; or more is raised (136 past a file's end, 137 a line too long for the
; buffer); 128, BREAK, is left to the opcode machine's loop, which sees
; the key itself. Spoils A, X, Y.
rt_input_line
        LDX rt_chan
        LDA #GETREC
        STA ICCOM,X
        LDA #<rt_inbuf
        STA ICBAL,X
        STA rt_src
        LDA #>rt_inbuf
        STA ICBAH,X
        STA rt_src+1
        LDA #RTINBUF
        STA ICBLL,X
        LDA #0
        STA ICBLH,X
        STA rt_size+1
        JSR CIOV
        CPY #129
        BCC rt_input_line_read
        TYA
        JMP rt_error
rt_input_line_read
        LDX rt_chan
        LDA ICBLL,X             ; the count, less its end of line
        BEQ rt_input_line_length
        SEC
        SBC #1
rt_input_line_length
        STA rt_size
        RTS

; rt_input_more: another line, prompted for, when this one is used up.
; Spoils A, X, Y.
rt_input_more
        LDA rt_inlen
        CMP rt_inpos
        BCC rt_input_ask
        RTS

; rt_input_number: FR0 = the next number of the line. AFP reads it where
; the line has got to and stops at the end of line at the latest; it must
; be followed by a comma, which is stepped over, or by the line's end,
; which uses the line up. Error 8 otherwise (an empty line, 8 X, a blank
; after the number), rt_inpos staying where it was.
rt_input_number
        JSR rt_input_more
        LDA #<rt_inbuf
        CLC
        ADC rt_inpos
        STA INBUFF
        LDA #>rt_inbuf
        ADC #0
        STA INBUFF+1
        LDA #0
        STA CIX
        JSR AFP
        BCS rt_input_err8
        LDA rt_inpos
        CLC
        ADC CIX
        CMP rt_inlen
        BCS rt_input_number_end
        TAX
        LDA rt_inbuf,X
        CMP #','
        BNE rt_input_err8
        INX
        STX rt_inpos
        RTS
rt_input_number_end
        LDX rt_inlen            ; the line is used up
        INX
        STX rt_inpos
        RTS

; rt_input_string: the string at rt_var = the rest of the line, commas
; and all; the line is then used up. Assigned as A$= is.
rt_input_string
        JSR rt_input_more
        LDA #<rt_inbuf
        CLC
        ADC rt_inpos
        STA rt_src
        LDA #>rt_inbuf
        ADC #0
        STA rt_src+1
        LDA rt_inlen
        SEC
        SBC rt_inpos
        STA rt_size
        LDX rt_inlen
        INX
        STX rt_inpos
        LDA #0
        STA rt_size+1
        STA rt_from
        STA rt_from+1
        JMP rt_string_put

; ---- READ, DATA and RESTORE ---------------------------------------------

; rt_read_item: rt_src, rt_size = the next DATA item; rt_data moves past
; it. Error 6 at the end of the table. Spoils A, Y.
rt_read_item
        LDY #0
        LDA (rt_data),Y
        CMP #$FF
        BEQ rt_read_item_none
        STA rt_size
        STY rt_size+1
        LDA rt_data
        CLC
        ADC #1
        STA rt_src
        LDA rt_data+1
        ADC #0
        STA rt_src+1
        LDA rt_src
        CLC
        ADC rt_size
        STA rt_data
        LDA rt_src+1
        ADC #0
        STA rt_data+1
        RTS
rt_read_item_none
        LDA #6
        JMP rt_error

; rt_read_number: READ into a number: FR0 = the next item. The byte behind
; the item is made an end of line while AFP reads it and put back after.
; Error 8 when AFP finds no number or reads fewer characters than the item
; has (an empty item, text, 7X, a blank behind the number; blanks in
; front are taken); rt_data then stays on the item, so the next READ fails
; the same way. Spoils A, X, Y, rt_tmp2.
rt_read_number
        LDA rt_data
        STA rt_tmp2
        LDA rt_data+1
        STA rt_tmp2+1
        JSR rt_read_item
        LDY #0
        LDA (rt_data),Y
        PHA
        LDA #EOL
        STA (rt_data),Y
        LDA rt_src
        STA INBUFF
        LDA rt_src+1
        STA INBUFF+1
        STY CIX
        JSR AFP
        PLA
        LDY #0
        STA (rt_data),Y
        BCS rt_read_number_bad
        LDA CIX
        CMP rt_size
        BNE rt_read_number_bad
        RTS
rt_read_number_bad
        LDA rt_tmp2
        STA rt_data
        LDA rt_tmp2+1
        STA rt_data+1
        JMP rt_input_err8

; rt_read_string: READ into the string at rt_var: the next item, assigned
; as A$= is (what does not fit is dropped).
rt_read_string
        JSR rt_read_item
        LDA #0
        STA rt_from
        STA rt_from+1
        JMP rt_string_put

; rt_restore: READ starts again at the first DATA item.
rt_restore
        LDA #<kvl_data
        STA rt_data
        LDA #>kvl_data
        STA rt_data+1
        RTS

; rt_restore_line: RESTORE to the line in rt_tmp16, worked out while the
; program runs: rt_data = the first item of the first line with DATA at or
; past it; none: the table's end, so that the next READ is error 6. A line
; number past 32767 is the dialect's error (kvl_restore_past: 7 as GOTO's
; in Atari BASIC, 3 in Turbo-BASIC XL); below it, the high byte $FF of the
; end mark tells the end. Spoils A, Y, rt_tmp2.
rt_restore_line
        LDA rt_tmp16+1
        BMI kvl_restore_past
        LDA #<kvl_datalines
        STA rt_tmp2
        LDA #>kvl_datalines
        STA rt_tmp2+1
rt_restore_line_look
        LDY #1
        LDA (rt_tmp2),Y
        BMI rt_restore_line_none
        DEY
        LDA (rt_tmp2),Y
        CMP rt_tmp16
        INY
        LDA (rt_tmp2),Y
        SBC rt_tmp16+1
        BCS rt_restore_line_found
        LDA rt_tmp2
        CLC
        ADC #4
        STA rt_tmp2
        BCC rt_restore_line_look
        INC rt_tmp2+1
        JMP rt_restore_line_look
rt_restore_line_found
        INY
        LDA (rt_tmp2),Y
        STA rt_data
        INY
        LDA (rt_tmp2),Y
        STA rt_data+1
        RTS
rt_restore_line_none
        LDA #<kvl_data_end
        STA rt_data
        LDA #>kvl_data_end
        STA rt_data+1
        RTS

; ---- Checked arithmetic ------------------------------------------------------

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
