; ======================================================================
; Printing, the floating-point stack, negation, comparisons and the logic
; words. Characters go straight to the channel's handler, as both
; interpreters send them; strings are printed the dialect's way through
; kvl_print_string (rt_print_direct or rt_print_cio).
; ======================================================================

; rt_putchar: writes the character in A to the current channel through its
; handler (rt_putbyte); rt_pcol + 1. Spoils A, X, Y.
rt_putchar
        INC rt_pcol
; rt_putbyte: the byte in A written to the current channel straight
; through its handler, as both interpreters write PUT's byte and PRINT's
; characters: CIO's checks are not made (a channel opened for reading
; takes the byte, and after XIO 18,#6,0,0,"S:" the screen still does) and
; ICSTA stays as it was. The one place that calls a handler for a byte and
; looks at its answer: a status of 128 or more is raised (133 on a closed
; channel). Spoils A, X, Y.
rt_putbyte
        LDX rt_chan
        JSR rt_put_direct
        TYA
        BMI rt_putchar_error
        RTS
rt_putchar_error
        JMP rt_error

; rt_put_direct: the handler call alone: A = the character, X = the
; channel block. The channel's auxiliary bytes go where a handler reads
; them, Y is preset to 1 and the handler's PUT routine (its address less
; one is in ICPTL/ICPTH) is entered through RTS; it returns to the caller
; with its status in Y. A handler that sets none (the keyboard's) so
; answers success, as the interpreters, which call it with Y below 128,
; see it. Spoils A.
rt_put_direct
        TAY
        LDA ICAX1,X
        STA ICAX1Z
        LDA ICAX2,X
        STA ICAX2Z
        LDA ICPTH,X
        PHA
        LDA ICPTL,X
        PHA
        TYA
        LDY #1
        RTS

; rt_print_direct: prints the string at rt_ptr, rt_len character by
; character through the handler (Atari BASIC). rt_ptr and rt_len are used
; up. Spoils A, X, Y.
rt_print_direct
        LDA rt_pcol
        CLC
        ADC rt_len
        STA rt_pcol
rt_print_direct_next
        LDA rt_len
        ORA rt_len+1
        BEQ rt_print_direct_done
        LDY #0
        LDA (rt_ptr),Y
        JSR rt_putbyte
        INC rt_ptr
        BNE rt_print_direct_count
        INC rt_ptr+1
rt_print_direct_count
        LDA rt_len
        BNE rt_print_direct_low
        DEC rt_len+1
rt_print_direct_low
        DEC rt_len
        JMP rt_print_direct_next
rt_print_direct_done
        RTS

; rt_print_cio: prints the string at rt_ptr, rt_len with one PUT CHARS call
; (Turbo-BASIC XL); CIO checks the channel. Spoils A, X, Y.
rt_print_cio
        LDA rt_len
        ORA rt_len+1
        BEQ rt_print_cio_done
        LDA rt_pcol
        CLC
        ADC rt_len
        STA rt_pcol
        LDX rt_chan
        LDA #PUTCHR
        STA ICCOM,X
        LDA rt_ptr
        STA ICBAL,X
        LDA rt_ptr+1
        STA ICBAL+1,X
        LDA rt_len
        STA ICBLL,X
        LDA rt_len+1
        STA ICBLL+1,X
        JSR CIOV
        JMP rt_iocheck
rt_print_cio_done
        RTS

; rt_print_eol: an end of line through rt_putchar.
rt_print_eol
        LDA #EOL
        JMP rt_putchar

; rt_print_start: at the start of a PRINT whose items have commas.
rt_print_start
        LDA #0
        STA rt_pcol
        RTS

; rt_print_tab: a comma: spaces up to the first multiple of PTABW that is
; at least rt_pcol+2, all counted in eight bits. Nothing when PTABW is 0.
rt_print_tab
        LDX PTABW
        BEQ rt_print_tab_done
        LDA rt_pcol
        CLC
        ADC #2
        STA rt_index            ; the column the stop must reach
        LDA #0
rt_print_tab_stop
        CMP rt_index
        BCS rt_print_tab_found
        CLC
        ADC PTABW
        BCC rt_print_tab_stop   ; a stop past 255 wraps and ends the search
rt_print_tab_found
        SEC
        SBC rt_pcol
        STA rt_index            ; spaces to write
        BEQ rt_print_tab_done
rt_print_tab_space
        LDA #' '
        JSR rt_putchar
        DEC rt_index
        BNE rt_print_tab_space
rt_print_tab_done
        RTS

; rt_fasc: FR0 as text at (INBUFF), the last character with bit 7 set,
; after the tenth digit is cut as the dialect prints (rt_cut).
rt_fasc LDA FR0+1
        CMP #$10                ; a leading zero digit: nothing is cut
        BCC rt_fasc_convert
        LDA FR0+5
        AND rt_cut
        STA FR0+5
rt_fasc_convert
        JMP FASC

; rt_print_number: prints FR0 as the interpreter prints it.
rt_print_number
rt_print_number_only
        JSR rt_fasc
        LDY #0
rt_print_number_copy
        LDA (INBUFF),Y
        BMI rt_print_number_last
        STA rt_numbuf,Y
        INY
        BNE rt_print_number_copy
rt_print_number_last
        AND #$7F
        STA rt_numbuf,Y
        INY
        STY rt_len
        LDA #0
        STA rt_len+1
        LDA #<rt_numbuf
        STA rt_ptr
        LDA #>rt_numbuf
        STA rt_ptr+1
        JMP kvl_print_string

; rt_push: FR0 onto the floating-point stack. Spoils A, X.
rt_push LDX rt_sp
        LDA FR0
        STA rt_stack,X
        LDA FR0+1
        STA rt_stack+1,X
        LDA FR0+2
        STA rt_stack+2,X
        LDA FR0+3
        STA rt_stack+3,X
        LDA FR0+4
        STA rt_stack+4,X
        LDA FR0+5
        STA rt_stack+5,X
        TXA
        CLC
        ADC #6
        STA rt_sp
        RTS

; rt_binop: FR1 = FR0 (the right operand), then the left operand off the
; stack into FR0, as the arithmetic routines want them. Runs on into
; rt_pop. Spoils A, X.
rt_binop
        LDA FR0
        STA FR1
        LDA FR0+1
        STA FR1+1
        LDA FR0+2
        STA FR1+2
        LDA FR0+3
        STA FR1+3
        LDA FR0+4
        STA FR1+4
        LDA FR0+5
        STA FR1+5
; rt_pop: FR0 = the top of the floating-point stack, removed.
rt_pop  LDA rt_sp
        SEC
        SBC #6
        STA rt_sp
        TAX
        LDA rt_stack,X
        STA FR0
        LDA rt_stack+1,X
        STA FR0+1
        LDA rt_stack+2,X
        STA FR0+2
        LDA rt_stack+3,X
        STA FR0+3
        LDA rt_stack+4,X
        STA FR0+4
        LDA rt_stack+5,X
        STA FR0+5
        RTS

; rt_negate: FR0 = -FR0; nought keeps no sign.
rt_negate
        LDA FR0
        BEQ rt_negate_done
        EOR #$80
        STA FR0
rt_negate_done
        RTS

; rt_compare: A = 0 when FR0 = FR1, 1 when FR0 is larger, $FF when FR1 is,
; from the sign of FSUB. Spoils FR0.
rt_compare
        JSR FSUB
        LDA FR0
        BEQ rt_compare_done
        BMI rt_compare_less
        LDA #1
        RTS
rt_compare_less
        LDA #$FF
rt_compare_done
        RTS

; rt_eq ... rt_ge: FR0 = 1 when the relation of FR0 to FR1 holds, else 0.
; Each ends in a JMP so that one kept relation keeps no other.
rt_eq   JSR rt_compare
        BEQ rt_true
        JMP rt_false

rt_ne   JSR rt_compare
        BNE rt_true
        JMP rt_false

rt_lt   JSR rt_compare
        CMP #$FF
        BEQ rt_true
        JMP rt_false

rt_gt   JSR rt_compare
        CMP #1
        BEQ rt_true
        JMP rt_false

rt_le   JSR rt_compare
        CMP #1
        BNE rt_true
        JMP rt_false

rt_ge   JSR rt_compare
        CMP #$FF
        BNE rt_true
        JMP rt_false

; rt_and, rt_or, rt_not: 1 or 0 by truth; a value is true when its first
; byte is not 0.
rt_and  LDA FR0
        BEQ rt_false
        LDA FR1
        BEQ rt_false
        JMP rt_true

rt_or   LDA FR0
        ORA FR1
        BEQ rt_false
        JMP rt_true

rt_not  LDA FR0
        BEQ rt_true
        JMP rt_false

; rt_one: the number 1.
rt_one  .BYTE $40,$01,$00,$00,$00,$00

; rt_true, rt_false: FR0 = 1 or 0.
rt_true LDX #<rt_one
        LDY #>rt_one
        JMP FLD0R

rt_false
        JMP ZFR0
