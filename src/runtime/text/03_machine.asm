; ======================================================================
; The opcode machine: the loop that runs the byte code, the operand
; readers, BREAK, and the operations that carry operands of their own.
;
; The byte code is one byte per operation: the low byte of the
; operation's entry in rt_optab, a table of routine addresses inside one
; page that the compiler writes. Operands follow the operation byte; a
; routine reads them from (rt_pc) and leaves rt_pc behind them.
; ======================================================================

; rt_run: the loop. Entered by JMP from the start-up code, after a TRAP and
; after RUN; never returns. BREAK is looked at before the first operation
; and after every operation.
rt_run  LDA BRKKEY
        BEQ rt_run_break
rt_run_next
        LDY #0
        LDA (rt_pc),Y
        INC rt_pc
        BNE rt_run_call
        INC rt_pc+1
rt_run_call
        STA rt_run_jump+1       ; the operation byte selects the table entry
        JSR rt_run_jump
        LDA BRKKEY
        BNE rt_run_next
rt_run_break
        JMP rt_line_break

; The call into the operation: JMP (rt_optab) with the low byte of its
; operand written by the loop. The table lies inside one page and its
; entries at even offsets, so the pointer never straddles a page.
rt_run_jump
        JMP (rt_optab)

; rt_fetch: A = the byte at rt_pc, rt_pc advanced by one; Y = 0.
rt_fetch
        LDY #0
        LDA (rt_pc),Y
        INC rt_pc
        BNE rt_fetch_done
        INC rt_pc+1
rt_fetch_done
        RTS

; rt_fetch16: rt_tmp16 = the word at rt_pc (low byte first), rt_pc
; advanced by two. Spoils A, Y.
rt_fetch16
        LDY #0
        LDA (rt_pc),Y
        STA rt_tmp16
        INY
        LDA (rt_pc),Y
        STA rt_tmp16+1
        LDA rt_pc
        CLC
        ADC #2
        STA rt_pc
        BCC rt_fetch16_done
        INC rt_pc+1
rt_fetch16_done
        RTS

; rt_pc_skip: rt_pc advanced by A bytes (operands an operation did not
; need). Spoils A.
rt_pc_skip
        CLC
        ADC rt_pc
        STA rt_pc
        BCC rt_pc_skip_done
        INC rt_pc+1
rt_pc_skip_done
        RTS

; rt_op_goto, rt_go_to: rt_pc = rt_tmp16, after looking at BREAK (so that
; BREAK in a loop of jumps reports the line of the jump). Spoils A.
rt_op_goto
rt_go_to
        LDA BRKKEY
        BEQ rt_go_to_break
        LDA rt_tmp16
        STA rt_pc
        LDA rt_tmp16+1
        STA rt_pc+1
        RTS
rt_go_to_break
        JMP rt_line_break

; rt_op_jump W: GOTO a place in the byte code. With BREAK not pressed
; the word goes straight into rt_pc; when it is, the word is read into
; rt_tmp16 and rt_go_to takes the break. Spoils A, X, Y.
rt_op_jump
        LDA BRKKEY
        BEQ rt_op_jump_break
        LDY #0
        LDA (rt_pc),Y
        TAX
        INY
        LDA (rt_pc),Y
        STA rt_pc+1
        STX rt_pc
        RTS
rt_op_jump_break
        JSR rt_fetch16
        JMP rt_go_to

; rt_brktrap: bit 7 set while *B is in force.
rt_brktrap
        .BYTE 0

; rt_line_break: BREAK was pressed. Under *B with a TRAP set it is error
; 128, which the TRAP takes; otherwise the program stops as STOP does.
rt_line_break
        LDA #$FF
        STA BRKKEY
        BIT rt_brktrap
        BPL rt_line_stop
        LDA rt_trap+1           ; a TRAP is set (as rt_error tests it)
        BEQ rt_line_stop
        LDA #128
        JMP rt_error
rt_line_stop
        JMP rt_stopped

; rt_op_line W: rt_line = the line number; then the TRACE hook.
rt_op_line
        JSR rt_fetch16
        LDA rt_tmp16
        STA rt_line
        LDA rt_tmp16+1
        STA rt_line+1
; The TRACE hook: an RTS and two bytes of room, which TRACE turns into
; JMP rt_trace_line and TRACE - back into an RTS. Written as data so that
; no pass over the code changes it.
rt_line_hook
        .BYTE $60,$EA,$EA

; rt_op_line_paced W W: as rt_op_line, then waits about 100 cycles for
; each unit of the second word (--line-delay).
rt_op_line_paced
        JSR rt_op_line
        JSR rt_fetch16
rt_paced_wait
        LDA rt_tmp16
        ORA rt_tmp16+1
        BEQ rt_paced_done
        LDX #16
rt_paced_inner
        DEX
        BNE rt_paced_inner
        LDA rt_tmp16
        BNE rt_paced_low
        DEC rt_tmp16+1
rt_paced_low
        DEC rt_tmp16
        JMP rt_paced_wait
rt_paced_done
        RTS

; rt_trace_on, rt_trace_off: TRACE and TRACE -, by rewriting the hook.
rt_trace_on
        LDA #$4C                ; JMP rt_trace_line
        STA rt_line_hook
        LDA #<rt_trace_line
        STA rt_line_hook+1
        LDA #>rt_trace_line
        STA rt_line_hook+2
        RTS

rt_trace_off
        LDA #$60                ; RTS
        STA rt_line_hook
        RTS

; rt_trace_line: prints "[", the line number and "]" (no end of line).
rt_trace_line
        LDA #'['
        JSR rt_putchar
        LDA rt_line
        STA FR0
        LDA rt_line+1
        STA FR0+1
        JSR kvl_ifp
        JSR rt_print_number
        LDA #']'
        JMP rt_putchar

; rt_op_str W B: a text written in the program: rt_src = its address,
; rt_size = its length.
rt_op_str
        LDY #0
        LDA (rt_pc),Y
        STA rt_src
        INY
        LDA (rt_pc),Y
        STA rt_src+1
        INY
        LDA (rt_pc),Y
        STA rt_size
        LDA #0
        STA rt_size+1
        LDA rt_pc               ; past the three bytes
        CLC
        ADC #3
        STA rt_pc
        BCC rt_op_str_done
        INC rt_pc+1
rt_op_str_done
        RTS

; rt_op_ld0_at W, rt_op_ld1_at W, rt_op_st0_at W: FR0 (FR1) from, or FR0
; to, the six bytes at the address.
rt_op_ld0_at
        JSR rt_fetch16
        JMP rt_ld0

rt_op_ld1_at
        JSR rt_fetch16
        JMP rt_ld1

rt_op_st0_at
        JSR rt_fetch16
        JMP rt_st0

; rt_op_ld0_ptr B, rt_op_st0_ptr B: the same with the address taken from
; the zero-page pair the byte names (an array element's address).
rt_op_ld0_ptr
        JSR rt_ptr_operand
        JMP rt_ld0

rt_op_st0_ptr
        JSR rt_ptr_operand
        JMP rt_st0

; rt_ptr_operand: rt_tmp16 = the zero-page pair named by the next operand
; byte. Spoils A, X, Y.
rt_ptr_operand
        JSR rt_fetch
        TAX
        LDA $00,X
        STA rt_tmp16
        LDA $01,X
        STA rt_tmp16+1
        RTS

; rt_op_colour: COLOR: rt_colour = the low byte of rt_from.
rt_op_colour
        LDA rt_from
        STA rt_colour
        RTS

; rt_op_setbyte B B: the zero-page byte named by the first = the second.
rt_op_setbyte
        JSR rt_fetch
        TAX
        LDA (rt_pc),Y
        STA $00,X
        INC rt_pc
        BNE rt_op_setbyte_done
        INC rt_pc+1
rt_op_setbyte_done
        RTS

; rt_op_setptr B W: the zero-page pair named by the byte = the word.
rt_op_setptr
        JSR rt_fetch
        TAX
        LDA (rt_pc),Y
        STA $00,X
        INY
        LDA (rt_pc),Y
        STA $01,X
        LDA #2
        JMP rt_pc_skip

; rt_op_chan0: the editor is the current channel again.
rt_op_chan0
        LDA #0
        STA rt_chan
        RTS

; rt_op_ifcmp B W: compares FR0 (left) with FR1 (right) without FSUB; the
; outcome is 1 less, 2 equal, 4 greater. When the outcome is not in the
; mask byte the condition is false and the machine jumps to the word.
rt_op_ifcmp
        JSR rt_compare_bytes
rt_ifcmp_outcome
        LDY #0
        AND (rt_pc),Y
        BEQ rt_ifcmp_false
        LDA #3
        JMP rt_pc_skip
rt_ifcmp_false
        INY
        LDA (rt_pc),Y
        STA rt_tmp16
        INY
        LDA (rt_pc),Y
        STA rt_tmp16+1
        JMP rt_go_to

; rt_compare_bytes: A = 1 when FR0 < FR1, 2 when equal, 4 when greater,
; as the sign of FR0 - FR1 would say. A value whose first mantissa byte is
; 0 counts as nought. Spoils X, rt_tmp2.
rt_compare_bytes
        LDX FR0
        LDA FR0+1
        BNE rt_cb_left
        LDX #0
rt_cb_left
        STX rt_tmp2
        LDX FR1
        LDA FR1+1
        BNE rt_cb_right
        LDX #0
rt_cb_right
        STX rt_tmp2+1
        TXA
        EOR rt_tmp2
        BMI rt_cb_signs         ; one negative, one not
        LDA rt_tmp2
        CMP rt_tmp2+1
        BNE rt_cb_size
        CMP #0
        BEQ rt_cb_equal         ; both nought
        LDX #1
rt_cb_digits
        LDA FR0,X
        CMP FR1,X
        BNE rt_cb_size
        INX
        CPX #6
        BNE rt_cb_digits
rt_cb_equal
        LDA #2
        RTS
rt_cb_size                      ; carry set: FR0 is the larger in size
        LDA #0
        ROL
        BIT rt_tmp2
        BPL rt_cb_positive
        EOR #1                  ; negative: the larger in size is the lesser
rt_cb_positive
        TAX
        BEQ rt_cb_less
        LDA #4
        RTS
rt_cb_signs
        LDA rt_tmp2
        BPL rt_cb_greater
rt_cb_less
        LDA #1
        RTS
rt_cb_greater
        LDA #4
        RTS

; rt_list: LIST: the numbers 1 to 30 on lines of their own, then what the
; editor commands print.
rt_list LDA #0
        STA rt_chan
        LDA #1
        STA rt_list_n
rt_list_next
        LDA rt_list_n
        STA FR0
        LDA #0
        STA FR0+1
        JSR kvl_ifp
        JSR rt_print_number
        JSR rt_print_eol
        INC rt_list_n
        LDA rt_list_n
        CMP #31
        BNE rt_list_next
        JMP rt_notavail

; rt_list_n: LIST's counter.
rt_list_n
        .BYTE 0

; rt_notavail: the interpreter's editor commands: print "NOT IN COMP PRG"
; on the editor and go on.
rt_na_text
        .BYTE "NOT IN COMP PRG"
rt_notavail
        LDA #0
        STA rt_chan
        LDA #<rt_na_text
        STA rt_ptr
        LDA #>rt_na_text
        STA rt_ptr+1
        LDA #15
        STA rt_len
        LDA #0
        STA rt_len+1
        JSR kvl_print_string
        JMP rt_print_eol

; rt_stopped: STOP: "STOPPED  AT LINE n" on a line of its own, then the
; end an error takes.
rt_stoptext
        .BYTE "STOPPED"
rt_stopped
        JSR rt_pc_line
        LDA #0
        STA rt_chan
        JSR rt_print_eol
        LDA #<rt_stoptext
        STA rt_ptr
        LDA #>rt_stoptext
        STA rt_ptr+1
        LDA #7
        STA rt_len
        LDA #0
        STA rt_len+1
        JSR kvl_print_string
        JMP rt_err_done

; rt_brk_on, rt_brk_off: *B and *B -.
rt_brk_on
        LDA #$80
        STA rt_brktrap
        RTS

rt_brk_off
        LDA #0
        STA rt_brktrap
        RTS

; rt_formode: bit 7 set while *F is in force.
rt_formode
        .BYTE 0

; rt_for_on, rt_for_off: *F and *F -.
rt_for_on
        LDA #$80
        STA rt_formode
        RTS

rt_for_off
        LDA #0
        STA rt_formode
        RTS

; rt_op_for_f W: FOR in a program that uses *F (variable in rt_var, limit
; and step in rt_for_limit and rt_for_step); the word is where the program
; goes on behind the loop's NEXT. The loop is opened (the body starts
; behind the word); under *F a body the limit already excludes does not
; run: the loop is dropped again, the variable keeps its first value, and
; the program goes on at the word. Without *F the body runs at least once.
rt_op_for_f
        JSR rt_fetch16
        JSR rt_for_begin
        BIT rt_formode
        BPL rt_op_for_f_done
        LDA rt_count            ; the loop just opened
        ASL
        ASL
        ASL
        ASL
        ADC #256-FORSIZE        ; (carry clear: at most 12 loops)
        STA rt_slot
        JSR rt_nx_test          ; variable less limit; carry: the body runs
        BCS rt_op_for_f_done
        DEC rt_count
        JMP rt_go_to
rt_op_for_f_done
        RTS

; rt_dos: DOS, and the end with --exit-to-dos: channels closed, sound off,
; then DOS through DOSVEC.
rt_dos  JSR rt_close_all
        JSR rt_sound_off
        JMP (DOSVEC)

; rt_op_restart: RUN: everything as at the start, without going through
; the start-up code (which would install --file a second time).
rt_op_restart
        LDX rt_sp0
        TXS
        JSR rt_close_all
        JSR rt_clr
        JSR rt_restore
        LDA #0
        STA rt_trap+1           ; no TRAP
        STA rt_degs
        STA rt_sp
        STA rt_rsp
        STA rt_chan
        LDA #<kvl_code
        STA rt_pc
        LDA #>kvl_code
        STA rt_pc+1
        JMP rt_run
