; ======================================================================
; FOR and NEXT: the runtime's FOR stack, NEXT in place and by the
; floating-point package, and the loop variable kept in binary; and how
; Turbo-BASIC XL's REPEAT, WHILE and DO loops stand to the GOSUBs.
;
; A FOR entry is FORSIZE (16) bytes at rt_forstack + level*16:
;   0-1    the address of the loop variable's six bytes
;   2-7    the limit (rt_for_limit_slot,X)
;   8-13   the step (rt_for_step_slot,X)
;   14-15  where the body starts in the byte code
; rt_count is the number of open loops; the top one is level rt_count-1.
; FOR loops and GOSUBs share one order: a GOSUB entry keeps the number of
; loops that were open when it ran (see rt_push_return). In a Turbo-BASIC
; XL program its REPEAT, WHILE and DO loops stand on the GOSUB stack too,
; each an entry of where the loop starts and, beside the FOR loops open
; below it, its kind (LOOPKINDS): the interpreter's one stack of loops and
; GOSUBs, whose order UNTIL, WEND, LOOP, EXIT, NEXT and POP meet.
; ======================================================================

rt_for_body = rt_forstack+14    ; where an entry's body starts

; rt_for_begin: FOR: opens a loop on the variable at rt_var with the
; limit and step of rt_for_limit and rt_for_step; the body starts at
; rt_pc. A loop open on the same variable, since the top entry of the
; GOSUB stack, is replaced together with every loop opened after it;
; loops of the caller of a subroutine (or outside the REPEAT, WHILE or DO
; on the GOSUB stack) are not looked at. Error 2 when FORLEVELS loops are
; open. Spoils A, X, Y, rt_index.
rt_for_begin
        LDA #0
        LDX rt_rsp
        BEQ rt_fb_floor
        LDA rt_rstack-1,X       ; loops open below the top entry (the
        ASL                     ; shifts drop a loop's kind)
        ASL
        ASL
        ASL
rt_fb_floor
        STA rt_index            ; the lowest entry this FOR may replace
        LDA rt_count
        ASL
        ASL
        ASL
        ASL
        TAX                     ; X: where the new entry goes
        TAY                     ; Y: the entry looked at
rt_fb_search
        CPY rt_index
        BEQ rt_fb_open
        BCC rt_fb_open          ; (the floor lies above the open loops)
        TYA
        SBC #FORSIZE            ; carry is set
        TAY
        LDA rt_forstack,Y
        CMP rt_var
        BNE rt_fb_search
        LDA rt_forstack+1,Y
        CMP rt_var+1
        BNE rt_fb_search
        TYA                     ; the same variable: the loop goes here
        TAX
rt_fb_open
        CPX #FORSIZE*FORLEVELS
        BCS rt_fb_full
        LDA rt_var
        STA rt_forstack,X
        LDA rt_var+1
        STA rt_forstack+1,X
        LDY #0
rt_fb_copy
        LDA rt_for_limit,Y      ; limit and step, twelve bytes
        STA rt_for_limit_slot,X
        INX
        INY
        CPY #12
        BNE rt_fb_copy
        LDA rt_pc               ; X is the entry's offset + 12 here
        STA rt_for_body-12,X
        LDA rt_pc+1
        STA rt_for_body-11,X
        TXA
        LSR
        LSR
        LSR
        LSR                     ; the entry's level (12 is below 16)
        CLC
        ADC #1
        STA rt_count
        RTS
rt_fb_full
        LDA #2
        JMP rt_error

; rt_for_tops: the offset of the top entry with 1 to FORLEVELS loops open.
rt_for_tops
        .BYTE 0,0*FORSIZE,1*FORSIZE,2*FORSIZE,3*FORSIZE,4*FORSIZE,5*FORSIZE
        .BYTE 6*FORSIZE,7*FORSIZE,8*FORSIZE,9*FORSIZE,10*FORSIZE,11*FORSIZE

; rt_next: NEXT of the variable at rt_var: finds its loop, dropping the
; loops above it (loops left early), and goes round again or ends it
; through kvl_next. As in the interpreter, the search stops at the top
; entry of the GOSUB stack (through kvl_next_sub): the loops of a
; subroutine's caller are not its own, nor those outside a REPEAT, WHILE
; or DO standing there. A = 1 when the loop goes round again (rt_pc
; changed), 0 when it ended. Error 13 when no loop of the variable is open
; (rt_next_none). Spoils A, X, Y, rt_index.
rt_next
        LDX rt_rsp
        BNE kvl_next_sub
        STX rt_index            ; the loops NEXT may not look at: none
        LDX rt_count
        BEQ rt_next_none
rt_next_top
        LDA rt_for_tops,X
        TAX                     ; the top entry
rt_next_look
        LDA rt_forstack,X
        CMP rt_var
        BNE rt_next_drop
        LDA rt_forstack+1,X
        CMP rt_var+1
        BNE rt_next_drop
        STX rt_slot
        JMP kvl_next
rt_next_drop
        DEC rt_count
        LDA rt_count
        CMP rt_index
        BEQ rt_next_none
        TXA
        SEC
        SBC #FORSIZE
        TAX
        JMP rt_next_look
; rt_next_sub: the search's floor with a GOSUB open (kvl_next_sub): the
; loops open when the top GOSUB ran. Input X = rt_rsp.
rt_next_sub
        LDA rt_rstack-1,X       ; loops open when the top GOSUB ran
rt_next_floor
        STA rt_index
        LDX rt_count
        CPX rt_index
        BEQ rt_next_none
        BCS rt_next_top

; rt_next_none: NEXT found no loop of its variable: error 13, leaving the
; stacks as the interpreter leaves its one stack of loops and GOSUBs. Its
; search takes each entry off as it passes it, so the FOR loops above the
; top entry of the GOSUB stack are gone already (rt_count is at most that
; entry's count), and the entry it stopped at goes too: the REPEAT, WHILE
; or DO standing there, whose UNTIL, WEND or LOOP then finds what is below
; it; or the GOSUB, so that a RETURN after a trapped error returns from the
; GOSUB below, or is error 16. With the GOSUB stack empty every loop is
; gone. Also the whole-number NEXT's ending (rt_i_next). Inputs: rt_rsp,
; rt_count as the search left it. Never returns; spoils A, X.
rt_next_none
        LDX rt_rsp
        BEQ rt_next_error       ; no entry: nothing more to take off
        TXA
        SEC
        SBC #GOSUBSIZE
        STA rt_rsp              ; the entry the search met is gone
rt_next_error
        LDA #13
        JMP rt_error

; rt_next_sub_loops: the search's floor where REPEAT, WHILE and DO stand
; on the GOSUB stack (kvl_next_sub): the FOR loops open below the top
; entry, its loop's kind masked off. Input X = rt_rsp.
rt_next_sub_loops
        LDA rt_rstack-1,X
        AND #FORCOUNT
        JMP rt_next_floor

; The REPEAT, WHILE and DO loops of a Turbo-BASIC XL program.
; Their operations carry one byte B: the loop's kind (LOOPREPEAT,
; LOOPWHILE, LOOPDO).

; rt_op_loop_enter B: a REPEAT, WHILE or DO begins: an entry goes on the
; GOSUB stack with where the loop starts (behind B, in rt_pc) and the FOR
; loops open, marked with the loop's kind. The same loop begun again (left
; by GOTO, say) is first looked for among the loops on top of the GOSUB
; stack, down to its top GOSUB: found, it and everything opened after it
; go, as FOR replaces the loop of its variable, so that such a program
; does not fill the stack. (Turbo-BASIC XL stacks another entry there; only
; a program that then fails in the interpreter can tell, and stacking would
; run out of the 64 entries where the interpreter runs on.) Error 2 when
; the GOSUB stack is full. Spoils A, X, Y, rt_index.
rt_op_loop_enter
        JSR rt_fetch
        STA rt_index            ; the kind
        LDX rt_rsp
rt_loop_enter_look
        TXA
        BEQ rt_loop_enter_push  ; the GOSUB stack's bottom
        DEX
        DEX
        DEX                     ; X: the entry below
        LDA rt_rstack+2,X
        CMP #LOOPREPEAT
        BCC rt_loop_enter_push  ; a GOSUB: below are the caller's loops
        LDA rt_rstack,X
        CMP rt_pc
        BNE rt_loop_enter_look
        LDA rt_rstack+1,X
        CMP rt_pc+1
        BNE rt_loop_enter_look
        LDA rt_rstack+2,X       ; the same loop: it goes, and the FOR
        AND #FORCOUNT           ; loops and entries opened after it
        STA rt_count
        STX rt_rsp
rt_loop_enter_push
        JSR rt_push_return      ; X: the new entry's offset
        LDA rt_rstack+2,X
        ORA rt_index
        STA rt_rstack+2,X
        RTS

; rt_op_loop_back B: WEND, LOOP, and UNTIL with its condition false: the
; loop on top goes round again from the start its entry holds. The top of
; the one stack of loops and GOSUBs must be a loop of B's kind: the top
; entry of the GOSUB stack is one, and no FOR was opened after it. Any loop
; of the kind is taken, as the interpreter takes it: after NEXT without FOR
; took an inner loop off, the loop below. Else error 22 (?NEST) with what
; stands there taken off (rt_loop_nest_pop), or with nothing open at all
; the closing word's own (rt_loop_none). The closing word of a loop whose
; body cannot change the stack, and that nothing jumps into, goes round by
; rt_op_jump instead: the generator's sealed loops. Spoils A, X, Y.
rt_op_loop_back
        LDY #0
        LDA (rt_pc),Y           ; the kind
        ORA rt_count            ; the entry's third byte, as it must be
        LDX rt_rsp
        BEQ rt_loop_none
        CMP rt_rstack-1,X
        BNE rt_loop_nest_pop
        LDA BRKKEY              ; BREAK before the jump reports this line
        BEQ rt_loop_back_break
        LDA rt_rstack-3,X
        STA rt_pc
        LDA rt_rstack-2,X
        STA rt_pc+1
        RTS
rt_loop_back_break
        JMP rt_line_break

; rt_loop_none: a loop's closing word with the GOSUB stack empty: error 22
; with FOR loops open (the top one taken off), else with nothing open at
; all UNTIL's 23 (?WHILE), WEND's 24, LOOP's 25 (NESTERR + the kind's
; number). Input rt_pc at the operation's B, Y = 0. Never returns.
rt_loop_none
        LDA rt_count
        BNE rt_loop_nest_pop
        LDA (rt_pc),Y
        LSR
        LSR
        LSR
        LSR
        CLC
        ADC #NESTERR
        JMP rt_error

; rt_loop_nest_pop: error 22 for a loop's closing word that finds
; something else on top of the one stack of loops and GOSUBs where
; the loops stand on the GOSUB stack: Turbo-BASIC XL has taken that off
; before it looks (a RETURN after a TRAP of a GOSUB's UNTIL is error 16),
; and so it goes here too, as POP takes it. Never returns.
rt_loop_nest_pop
        JSR rt_op_pop_loops
; rt_loop_nest: error 22, a loop's closing word with something else on top
; of the one stack of loops and GOSUBs; also the operation of an UNTIL,
; WEND or LOOP whose innermost open loop is of another kind (--quirks),
; which Turbo-BASIC XL refuses so when it gets there.
rt_loop_nest
        LDA #NESTERR
        JMP rt_error

; rt_op_loop_end B: the loop on top ends: UNTIL with its condition true,
; WHILE with its condition false. It must be there as for rt_op_loop_back;
; its entry goes. Spoils A, X, Y.
rt_op_loop_end
        LDY #0
        LDA (rt_pc),Y
        ORA rt_count
        LDX rt_rsp
        BEQ rt_loop_none
        CMP rt_rstack-1,X
        BNE rt_loop_nest_pop
        TXA
        SEC
        SBC #GOSUBSIZE
        STA rt_rsp
        INC rt_pc
        BNE rt_op_loop_end_done
        INC rt_pc+1
rt_op_loop_end_done
        RTS

; rt_op_exit A A A A: EXIT, as Turbo-BASIC XL runs it. Whatever stands on
; top of the one stack of loops and GOSUBs is taken off, and the program
; goes on behind the closing word of that entry's kind that follows the
; EXIT in the program: the words say where, one a kind in the order of the
; kinds' numbers: a FOR loop's (behind a NEXT), then REPEAT's (an UNTIL),
; WHILE's (a WEND) and DO's (a LOOP), these three only where the loops
; stand on the GOSUB stack (elsewhere no loop's entry is ever on top). A
; word whose high byte is 0 is a closing word that never comes: error 22
; (?NEST), the entry gone. A GOSUB on top is taken off too, with error 22;
; with nothing open at all, error 26. Spoils A, X, Y, rt_tmp16.
rt_op_exit
        LDX rt_rsp
        BEQ rt_exit_no_entry    ; no GOSUB or loop: a FOR loop or nothing
        LDA rt_rstack-1,X
        AND #FORCOUNT
        CMP rt_count
        BCC rt_exit_for         ; a FOR loop opened after the top entry
        LDA rt_rstack-1,X
        AND #LOOPKINDS          ; the kind, 0 for a GOSUB
        LSR
        LSR
        LSR                     ; the word of the kind: 2 times its number
        TAY
        TXA
        SEC
        SBC #GOSUBSIZE
        STA rt_rsp              ; the entry is gone
        TYA
        BNE rt_exit_go
rt_exit_nest
        LDA #NESTERR
        JMP rt_error
rt_exit_no_entry
        LDA rt_count
        BEQ rt_exit_nothing
rt_exit_for
        DEC rt_count            ; the FOR loop on top is gone
        LDY #0
rt_exit_go
        LDA (rt_pc),Y
        STA rt_tmp16
        INY
        LDA (rt_pc),Y
        BEQ rt_exit_nest        ; its closing word never comes
        STA rt_tmp16+1
        JMP rt_go_to
rt_exit_nothing
        LDA #EXITERR
        JMP rt_error

; rt_lv_six: what a BCD byte with the high digit n is above its binary
; value (6 n).
rt_lv_six
        .BYTE 0,6,12,18,24,30,36,42,48,54

; rt_lv_next: NEXT where a loop variable is kept in binary (kvl_next).
; When the loop's variable is the kept one, rt_lv follows it by the step;
; a step that is not a whole number from 1 to 99, or a value that leaves
; 0 to 65535, stops keeping it. The variable's own bytes are then stepped
; as rt_nx_fast steps them. X and rt_slot: the entry. Spoils A, Y.
rt_lv_next
        LDY rt_lv_slot
        CPY #$FF
        BEQ rt_nx_fast
        LDA kvl_varlo,Y
        CMP rt_var
        BNE rt_nx_fast
        LDA kvl_varhi,Y
        CMP rt_var+1
        BNE rt_nx_fast
        JSR rt_nx_step
        BNE rt_lv_next_slow
        CMP #$10                ; the step in binary: 1 to 9 as it stands,
        BCC rt_lv_next_binary
        LSR                     ; else ten times the high digit ...
        LSR
        LSR
        LSR
        TAY
        LDA NXS
        SEC
        SBC rt_lv_six,Y         ; ... that is, six less for each ten
rt_lv_next_binary
        STA rt_lv_step
        BIT NXD
        BMI rt_lv_next_down
        CLC
        ADC rt_lv
        STA rt_lv
        BCC rt_nx_add
        INC rt_lv+1
        BNE rt_nx_add
        BEQ rt_lv_next_drop     ; past 65535
rt_lv_next_down
        LDA rt_lv
        SEC
        SBC rt_lv_step
        STA rt_lv
        BCS rt_nx_add
        LDA rt_lv+1
        BEQ rt_lv_next_drop     ; below 0
        DEC rt_lv+1
        JMP rt_nx_add
rt_lv_next_drop
        LDA #$FF
        STA rt_lv_slot
        JMP rt_nx_add
rt_lv_next_slow
        LDA #$FF
        STA rt_lv_slot
        JMP rt_next_slow

; rt_nx_step: whether the step of the entry at X is a whole number from 1
; to 99 (its first byte $40 or $C0, its first mantissa byte not 0 and the
; other four 0): Z set when it is, with NXD = the first byte, NXS and A =
; the BCD byte. X kept; spoils A, Y. (rt_nx_fast makes the same checks in
; line, being the commoner way.)
rt_nx_step
        LDA rt_for_step_slot+2,X
        ORA rt_for_step_slot+3,X
        ORA rt_for_step_slot+4,X
        ORA rt_for_step_slot+5,X
        BNE rt_nx_step_done
        LDA rt_for_step_slot,X
        STA NXD                 ; $40 up, $C0 down: bit 6 says NEXT
        AND #$7F
        EOR #$40
        BNE rt_nx_step_done
        LDA rt_for_step_slot+1,X
        BEQ rt_nx_step_none     ; a step only POKE makes
        STA NXS
        LDY #0                  ; Z: the step will do
rt_nx_step_done
        RTS
rt_nx_step_none
        LDY #1                  ; Z clear
        RTS

; rt_nx_fast: NEXT in place (kvl_next): a whole step from 1 to 99 is
; added to a whole variable from 1 to below 10^8 in its BCD bytes, with
; the very bytes FADD gives, and the variable is compared with the limit
; byte by byte. Anything else goes the floating-point way. X and rt_slot:
; the entry.
rt_nx_fast
        LDA rt_for_step_slot+2,X
        ORA rt_for_step_slot+3,X
        ORA rt_for_step_slot+4,X
        ORA rt_for_step_slot+5,X
        BNE rt_nx_fast_slow
        LDA rt_for_step_slot,X
        STA NXD                 ; $40 up, $C0 down: bit 6 says NEXT
        AND #$7F
        CMP #$40
        BNE rt_nx_fast_slow
        LDA rt_for_step_slot+1,X
        BNE rt_nx_fast_step     ; (0: a step only POKE makes)
rt_nx_fast_slow
        JMP rt_next_slow
rt_nx_fast_step
        STA NXS
; rt_nx_add: the variable at rt_var plus (NXD bit 7 clear) or minus NXS,
; one BCD byte from 1 to 99, in place: for a variable that is whole,
; normalised and from 1 to below 10^8. Then NEXT (bit 6 of NXD set) goes
; on with the comparison, rt_op_step returns. A variable that does not
; qualify takes the floating-point way of either. Spoils A, X, Y, NXE.
rt_nx_add
        LDY #0
        LDA (rt_var),Y
        CMP #$40
        BNE rt_nx_add_big
        INY                     ; 1 to 99: one whole byte ...
        LDA (rt_var),Y
        BEQ rt_nx_add_no
        TAX
        INY                     ; ... and four nought bytes after it
        LDA (rt_var),Y
        INY
        ORA (rt_var),Y
        INY
        ORA (rt_var),Y
        INY
        ORA (rt_var),Y
        BNE rt_nx_add_no
        LDY #1
        TXA
        BIT NXD
        BMI rt_nx_sub1
        SED
        CLC
        ADC NXS
        CLD
        BCS rt_nx_grow1
        STA (rt_var),Y
rt_nx_add_done
        BIT NXD
        BVS rt_nx_compare
        RTS
rt_nx_grow1                     ; 100 and more: $41, $01, the rest
        INY
        STA (rt_var),Y
        DEY
        LDA #$01
        STA (rt_var),Y
        DEY
        LDA #$41
        STA (rt_var),Y
        BIT NXD
        BVS rt_nx_compare
        RTS
rt_nx_sub1
        CMP NXS
        BEQ rt_nx_zero
        BCC rt_nx_add_no        ; the result would be below nought
        SED
        SBC NXS                 ; carry set
        CLD
        STA (rt_var),Y
        BIT NXD
        BVS rt_nx_compare
        RTS
rt_nx_zero                      ; nought is six nought bytes
        LDA #0
        LDY #5
rt_nx_zero_next
        STA (rt_var),Y
        DEY
        BPL rt_nx_zero_next
        BIT NXD
        BVS rt_nx_compare
        RTS
rt_nx_add_no
        BIT NXD
        BVS rt_nx_add_no_next
        JMP rt_step_fp
rt_nx_add_no_next
        LDX rt_slot
        JMP rt_next_slow
rt_nx_add_big                   ; 100 to 9999: two whole bytes, three nought
        CMP #$41
        BNE rt_nx_add_more
        INY
        LDA (rt_var),Y
        BEQ rt_nx_add_no
        LDY #3
        LDA (rt_var),Y
        INY
        ORA (rt_var),Y
        INY
        ORA (rt_var),Y
        BNE rt_nx_add_no
        LDY #2
        BNE rt_nx_add_whole
rt_nx_add_more                  ; 10^4 to below 10^8: three or four whole bytes
        SEC
        SBC #$40
        CMP #4
        BCS rt_nx_add_no        ; below 1, 10^8 and more, or negative
        STA NXE                 ; 2 or 3
        TAX
        LDY #1
        LDA (rt_var),Y
        BEQ rt_nx_add_no
        LDY #5
        LDA (rt_var),Y          ; byte 5 is after the point for both
        CPX #3
        BEQ rt_nx_add_frac
        DEY
        ORA (rt_var),Y          ; and byte 4 for three whole bytes
rt_nx_add_frac
        CMP #0
        BNE rt_nx_add_no
        LDY NXE
        INY                     ; the last whole byte
rt_nx_add_whole
        SED
        BIT NXD
        BMI rt_nx_sub
        CLC
        LDA (rt_var),Y
        ADC NXS
rt_nx_add_carry
        STA (rt_var),Y
        BCC rt_nx_add_decimal
        DEY
        BEQ rt_nx_grow
        LDA (rt_var),Y
        ADC #0
        JMP rt_nx_add_carry
rt_nx_grow                      ; a whole byte more: 01 in front
        CLD
        LDY #4
rt_nx_grow_next
        LDA (rt_var),Y
        INY
        STA (rt_var),Y
        DEY
        DEY
        BNE rt_nx_grow_next
        INY
        LDA #$01
        STA (rt_var),Y
        DEY
        LDA (rt_var),Y
        CLC
        ADC #1
        STA (rt_var),Y
        JMP rt_nx_add_done
rt_nx_add_decimal
        CLD
        JMP rt_nx_add_done
rt_nx_sub                       ; 100 and more less 1 to 99 stays positive
        SEC
        LDA (rt_var),Y
        SBC NXS
rt_nx_sub_borrow
        STA (rt_var),Y
        BCS rt_nx_sub_done
        DEY
        LDA (rt_var),Y
        SBC #0
        JMP rt_nx_sub_borrow
rt_nx_sub_done
        CLD
        LDY #1
        LDA (rt_var),Y
        BNE rt_nx_add_done
        INY                     ; a whole byte less: one place up
rt_nx_shrink_next
        LDA (rt_var),Y
        DEY
        STA (rt_var),Y
        INY
        INY
        CPY #6
        BNE rt_nx_shrink_next
        DEY
        LDA #0
        STA (rt_var),Y
        LDY #0
        LDA (rt_var),Y
        SEC
        SBC #1
        STA (rt_var),Y
        JMP rt_nx_add_done

; rt_nx_compare: after the in-place step, the variable against the
; entry's limit. A limit below nought ends a loop counting up and goes on
; with one counting down; a limit that is not normalised is left to FSUB;
; otherwise the bytes decide, from the first on (two positive normalised
; numbers are in the order of their bytes). NXD: the step's first byte.
rt_nx_compare
        LDX rt_slot
        LDA rt_for_limit_slot,X
        BMI rt_nx_cmp_below
        BEQ rt_nx_cmp_bytes
        LDA rt_for_limit_slot+1,X
        BEQ rt_nx_cmp_fsub
rt_nx_cmp_bytes
        LDY #0
rt_nx_cmp_next
        LDA (rt_var),Y
        CMP rt_for_limit_slot,X
        BNE rt_nx_cmp_differ
        INX
        INY
        CPY #6
        BNE rt_nx_cmp_next
        BEQ rt_nx_again         ; at the limit: once more
rt_nx_cmp_differ
        LDA NXD
        BCC rt_nx_cmp_under
        BMI rt_nx_again         ; past the limit counting down
        BPL rt_nx_end
rt_nx_cmp_under
        BPL rt_nx_again         ; below the limit counting up
        BMI rt_nx_end
rt_nx_cmp_below
        LDA NXD
        BMI rt_nx_again
        BPL rt_nx_end
rt_nx_cmp_fsub
        JSR rt_nx_test
        BCS rt_nx_again
        BCC rt_nx_end

; rt_nx_again: the loop at rt_slot goes round again: rt_pc = where its
; body starts; A = 1.
rt_nx_again
        LDX rt_slot
        LDA rt_for_body,X
        STA rt_pc
        LDA rt_for_body+1,X
        STA rt_pc+1
        LDA #1
        RTS

; rt_nx_end: the top loop has ended: it is dropped; A = 0.
rt_nx_end
        DEC rt_count
        LDA #0
        RTS

; rt_next_slow: NEXT by the floating-point package (kvl_next with
; --rom-fp, and where the in-place way does not apply): variable =
; variable + step (FADD, whose overflow is not raised), then the
; comparison by FSUB. X and rt_slot: the entry.
rt_next_slow
        LDA rt_var
        STA rt_tmp16
        LDA rt_var+1
        STA rt_tmp16+1
        JSR rt_ld0
        LDY #0
rt_next_slow_step
        LDA rt_for_step_slot,X
        STA FR1,Y
        INX
        INY
        CPY #6
        BNE rt_next_slow_step
        JSR FADD
        JSR rt_st0
        JSR rt_nx_test
        BCS rt_nx_again
        BCC rt_nx_end

; rt_nx_test: FR0 = the variable at rt_var less the limit of the entry at
; rt_slot (FSUB; its overflow is not raised). Carry set when the loop goes
; on: the difference is nought, or its sign is not the step's (counting
; up the variable is at or below the limit, counting down at or above
; it); carry clear when it ends. Spoils A, X, Y, FR0, FR1.
rt_nx_test
        LDY #5
rt_nx_test_var
        LDA (rt_var),Y
        STA FR0,Y
        DEY
        BPL rt_nx_test_var
        LDX rt_slot
        LDY #0
rt_nx_test_limit
        LDA rt_for_limit_slot,X
        STA FR1,Y
        INX
        INY
        CPY #6
        BNE rt_nx_test_limit
        JSR FSUB
        LDX rt_slot
        LDA FR0
        BEQ rt_nx_test_nought
        EOR rt_for_step_slot,X
        ASL                     ; carry: the signs differ
        RTS
rt_nx_test_nought
        SEC
        RTS

; rt_op_step B B B: V = V + c or V - c (the third byte $00 or $80) with c
; a whole number from 1 to 99 as one BCD byte: in place where the
; variable allows (rt_nx_add), else by the checked floating-point add
; (rt_step_fp). Spoils A, X, Y, rt_var, rt_tmp16.
rt_op_step
        LDY #0
        LDA (rt_pc),Y
        TAX
        INY
        LDA (rt_pc),Y
        STA NXS
        INY
        LDA (rt_pc),Y
        STA NXD
        LDA rt_pc
        CLC
        ADC #3
        STA rt_pc
        BCC rt_op_step_var
        INC rt_pc+1
rt_op_step_var
        LDA kvl_varlo,X
        STA rt_var
        STA rt_tmp16
        LDA kvl_varhi,X
        STA rt_var+1
        STA rt_tmp16+1
        JMP rt_nx_add

; rt_step_fp: the way of rt_op_step for a variable the in-place adding
; does not take: FR1 = c with the sign of NXD, FR0 = the variable at
; rt_tmp16, checked add (error 11), the variable = FR0.
rt_step_fp
        LDA NXD
        ORA #$40
        STA FR1
        LDA NXS
        STA FR1+1
        LDA #0
        STA FR1+2
        STA FR1+3
        STA FR1+4
        STA FR1+5
        JSR rt_ld0
        JSR rt_fadd
        JMP rt_st0

; rt_op_lv_for B: after FOR stored the first value (still in FR0) in the
; variable: keeps it in binary (rt_lv, rt_lv_slot) when it is nought or
; a whole number from 1 to 65535 below a million; otherwise nothing is
; kept. Spoils A, X, Y, FR0.
rt_op_lv_for
        JSR rt_fetch
        PHA                     ; the variable's number
        LDA FR0
        BEQ rt_lv_for_nought
        SEC
        SBC #$40
        CMP #3
        BCS rt_lv_for_none      ; below 1, a million or more, or negative
        TAY
        INY                     ; the first byte after the whole ones
rt_lv_for_fraction
        CPY #5
        BCS rt_lv_for_whole
        LDA FR0+1,Y
        BNE rt_lv_for_none
        INY
        BNE rt_lv_for_fraction
rt_lv_for_whole
        JSR kvl_fpi
        BCS rt_lv_for_none
        LDA FR0
        STA rt_lv
        LDA FR0+1
        STA rt_lv+1
        PLA
        STA rt_lv_slot
        RTS
rt_lv_for_nought
        STA rt_lv
        STA rt_lv+1
        PLA
        STA rt_lv_slot
        RTS
rt_lv_for_none
        PLA
        LDA #$FF
        STA rt_lv_slot
        RTS

; rt_lv_clear: no loop variable is kept in binary (CLR, RUN).
rt_lv_clear
        LDA #$FF
        STA rt_lv_slot
        RTS

; rt_lv_kept: Z set when the variable named by the byte at rt_pc is the
; one kept in binary. Y = 0. Spoils A.
rt_lv_kept
        LDY #0
        LDA (rt_pc),Y
        CMP rt_lv_slot
        RTS

; rt_op_lv_toint B B: as rt_op_var_toint, but the kept loop variable goes
; into the zero-page pair straight from rt_lv.
rt_op_lv_toint
        JSR rt_lv_kept
        BEQ rt_lv_toint_kept
        JMP rt_op_var_toint
rt_lv_toint_kept
        INY
        LDA (rt_pc),Y
        TAX
        LDA rt_lv
        STA $00,X
        LDA rt_lv+1
        STA $01,X
        LDA #2
        JMP rt_pc_skip

; rt_op_elem_lv B B: as rt_op_elem_v, with the subscript straight from
; rt_lv when it is the kept loop variable.
rt_op_elem_lv
        JSR rt_lv_kept
        BEQ rt_elem_lv_kept
        JMP rt_op_elem_v
rt_elem_lv_kept
        LDA rt_lv
        STA rt_from
        LDA rt_lv+1
        STA rt_from+1
        STY rt_to
        STY rt_to+1
        INY
        LDA (rt_pc),Y
        TAX
        LDA #2
        JSR rt_pc_skip
        JSR rt_var_at
        JMP rt_array_element

; rt_iv_lvar B: as rt_iv_var, with the kept loop variable straight from
; rt_lv (whole, marked).
rt_iv_lvar
        JSR rt_lv_kept
        BEQ rt_iv_lvar_kept
        JMP rt_iv_var
rt_iv_lvar_kept
        LDA rt_lv
        STA FR0
        LDA rt_lv+1
        STA FR0+1
        STY FR0+2
        DEY
        STY FR0+5               ; the whole mark
        LDA #1
        JMP rt_pc_skip

; rt_iv_laddv B, rt_iv_lsubv B, rt_iv_lmulv B: FR1 = the variable as
; rt_iv_lvar loads it, then rt_iv_add, rt_iv_sub, rt_iv_mul.
rt_iv_laddv
        JSR rt_lv_kept
        BEQ rt_iv_laddv_kept
        JMP rt_iv_addv
rt_iv_laddv_kept
        JSR rt_lv_fr1
        JMP rt_iv_add

rt_iv_lsubv
        JSR rt_lv_kept
        BEQ rt_iv_lsubv_kept
        JMP rt_iv_subv
rt_iv_lsubv_kept
        JSR rt_lv_fr1
        JMP rt_iv_sub

rt_iv_lmulv
        JSR rt_lv_kept
        BEQ rt_iv_lmulv_kept
        JMP rt_iv_mulv
rt_iv_lmulv_kept
        JSR rt_lv_fr1
        JMP rt_iv_mul

; rt_lv_fr1: FR1 = rt_lv, whole and marked; rt_pc past the variable's
; byte. Spoils A, Y.
rt_lv_fr1
        LDA rt_lv
        STA FR1
        LDA rt_lv+1
        STA FR1+1
        LDY #0
        STY FR1+2
        DEY
        STY FR1+5
        LDA #1
        JMP rt_pc_skip
