; ======================================================================
; Fused operations: the commonest sequences of a program as one operation
; each (loading and storing a variable by its number, IF, NEXT, elements,
; V = P op Q, POKE, ON, comparing with a text), and GOSUB, POP and RETURN
; on the opcode machine's own return stack.
;
; A variable is named by one byte, its number; kvl_varlo and kvl_varhi
; give the low and high bytes of the address of its six-byte value.
; ======================================================================

; rt_op_var B: FR0 = the variable. The address goes only to rt_tmp16.
rt_op_var
        LDY #0
        LDA (rt_pc),Y
        TAX
        INC rt_pc
        BNE rt_op_var_at
        INC rt_pc+1
rt_op_var_at
        LDA kvl_varlo,X
        STA rt_tmp16
        LDA kvl_varhi,X
        STA rt_tmp16+1
; rt_ld0 (run on into from rt_op_var), rt_ld1 (from rt_op_var1): FR0
; (FR1) = the six bytes at (rt_tmp16), byte 5 first, so that A ends
; holding byte 0 as FLD0R leaves it. rt_st0 (from rt_op_setvar): the six
; bytes at (rt_tmp16) = FR0, byte 0 last. Spoil A, Y.
rt_ld0  LDY #5
        LDA (rt_tmp16),Y
        STA FR0+5
        DEY
        LDA (rt_tmp16),Y
        STA FR0+4
        DEY
        LDA (rt_tmp16),Y
        STA FR0+3
        DEY
        LDA (rt_tmp16),Y
        STA FR0+2
        DEY
        LDA (rt_tmp16),Y
        STA FR0+1
        DEY
        LDA (rt_tmp16),Y
        STA FR0
        RTS

; rt_op_var1 B: FR1 = the variable.
rt_op_var1
        LDY #0
        LDA (rt_pc),Y
        TAX
        INC rt_pc
        BNE rt_op_var1_at
        INC rt_pc+1
rt_op_var1_at
        LDA kvl_varlo,X
        STA rt_tmp16
        LDA kvl_varhi,X
        STA rt_tmp16+1
rt_ld1  LDY #5
        LDA (rt_tmp16),Y
        STA FR1+5
        DEY
        LDA (rt_tmp16),Y
        STA FR1+4
        DEY
        LDA (rt_tmp16),Y
        STA FR1+3
        DEY
        LDA (rt_tmp16),Y
        STA FR1+2
        DEY
        LDA (rt_tmp16),Y
        STA FR1+1
        DEY
        LDA (rt_tmp16),Y
        STA FR1
        RTS

; rt_op_setvar B: the variable = FR0.
rt_op_setvar
        LDY #0
        LDA (rt_pc),Y
        TAX
        INC rt_pc
        BNE rt_op_setvar_at
        INC rt_pc+1
rt_op_setvar_at
        LDA kvl_varlo,X
        STA rt_tmp16
        LDA kvl_varhi,X
        STA rt_tmp16+1
rt_st0  LDY #5
        LDA FR0+5
        STA (rt_tmp16),Y
        DEY
        LDA FR0+4
        STA (rt_tmp16),Y
        DEY
        LDA FR0+3
        STA (rt_tmp16),Y
        DEY
        LDA FR0+2
        STA (rt_tmp16),Y
        DEY
        LDA FR0+1
        STA (rt_tmp16),Y
        DEY
        LDA FR0
        STA (rt_tmp16),Y
        RTS

; rt_op_varaddr B: rt_var = the variable's address (for the string and
; array routines); X = its number.
rt_op_varaddr
        LDY #0
        LDA (rt_pc),Y
        TAX
        INC rt_pc
        BNE rt_op_varaddr_at
        INC rt_pc+1
rt_op_varaddr_at
        LDA kvl_varlo,X
        STA rt_var
        LDA kvl_varhi,X
        STA rt_var+1
        RTS

; rt_op_next B: NEXT V: rt_var = V's address, then rt_next.
rt_op_next
        LDY #0
        LDA (rt_pc),Y
        TAX
        INC rt_pc
        BNE rt_op_next_at
        INC rt_pc+1
rt_op_next_at
        LDA kvl_varlo,X
        STA rt_var
        LDA kvl_varhi,X
        STA rt_var+1
        JMP rt_next

; rt_op_var_toint B B: FR0 = the variable, then rt_op_toint: the zero-page
; pair named by the second byte = its whole value (error 3 outside 0 to
; 65535).
rt_op_var_toint
        JSR rt_op_var
        JMP rt_op_toint

; rt_op_var_cst1 B B: FR0 = the variable, FR1 = the constant.
rt_op_var_cst1
        JSR rt_op_var
        JMP rt_op_cst1

; rt_op_var_var1 B B: FR0 = the first variable, FR1 = the second.
rt_op_var_var1
        JSR rt_op_var
        JMP rt_op_var1

; rt_op_var_poke B: POKE with a variable as the value: FR0 = the variable,
; then rt_poke (the address in rt_from; error 3 below 0 or past 255).
rt_op_var_poke
        JSR rt_op_var
        JMP rt_poke

; rt_op_poke_byte B: POKE with a value from 0 to 255 written in the
; program: the byte at the address in rt_from = the operand.
rt_op_poke_byte
        LDY #0
        LDA (rt_pc),Y
        STA (rt_from),Y
        INC rt_pc
        BNE rt_op_poke_byte_done
        INC rt_pc+1
rt_op_poke_byte_done
        RTS

; V = P op Q in one operation: B P, B Q (a variable, or a constant for the
; _vc_ forms), B V. FR0 = P, FR1 = Q, the checked operation (error 11),
; and only then V = FR0, so that a failed operation leaves V as it was.
; rt_op_vv_add_set: two whole numbers from 1 to 9999 (one or two whole
; bytes, nothing after the point) are added in BCD where they stand, into
; FR0 as FADD leaves their sum, which is exact; any other pair goes
; through FADD. FR1 is spoiled either way (FADD spoils it too).
rt_op_vv_add_set
        LDY #0
        LDA (rt_pc),Y           ; P
        TAX
        LDA kvl_varlo,X
        STA rt_tmp16
        LDA kvl_varhi,X
        STA rt_tmp16+1
        JSR rt_add_digits
        BCS rt_vv_add_fp
        STA FR1                 ; P's tens and ones
        STX FR1+1               ; P's thousands and hundreds
        LDY #1
        LDA (rt_pc),Y           ; Q
        TAX
        LDA kvl_varlo,X
        STA rt_tmp16
        LDA kvl_varhi,X
        STA rt_tmp16+1
        JSR rt_add_digits
        BCS rt_vv_add_fp
        SED                     ; carry is clear
        ADC FR1
        STA FR1                 ; the sum's tens and ones
        BCS rt_vv_add_high
        TXA                     ; Q below 100 and no carry: P's high byte
        BNE rt_vv_add_high      ; stays as it is, not added to 0, as FADD
        LDX FR1+1               ; leaves it (it matters for a digit above
        BCC rt_vv_add_sum       ; 9, which only POKE makes)
rt_vv_add_high
        TXA
        ADC FR1+1
        TAX
rt_vv_add_sum
        CLD                     ; X: the sum's thousands and hundreds
        LDA #0
        STA FR0+3
        STA FR0+4
        STA FR0+5
        BCS rt_vv_add_grow
        TXA
        BEQ rt_vv_add_one
        STA FR0+1               ; two whole bytes
        LDA FR1
        STA FR0+2
        LDA #$41
        STA FR0
        BNE rt_vv_add_store
rt_vv_add_one                   ; one whole byte (A = 0)
        STA FR0+2
        LDA FR1
        STA FR0+1
        LDA #$40
        STA FR0
        BNE rt_vv_add_store
rt_vv_add_grow                  ; 10000 and more: a third whole byte, 01
        STX FR0+2
        LDA FR1
        STA FR0+3
        LDA #$01
        STA FR0+1
        LDA #$42
        STA FR0
rt_vv_add_store
        LDA rt_pc               ; past P and Q, to V
        CLC
        ADC #2
        STA rt_pc
        BCC rt_vv_add_to_v
        INC rt_pc+1
rt_vv_add_to_v
        JMP rt_op_setvar
rt_vv_add_fp
        JSR rt_op_var_var1
        JSR rt_fadd
        JMP rt_op_setvar

; rt_add_digits: the number at (rt_tmp16) as four BCD digits when it is a
; whole number from 1 to 9999 whose first mantissa byte is not 0: carry
; clear, A = its tens and ones, X = its thousands and hundreds (0 below
; 100); carry set otherwise. Spoils Y.
rt_add_digits
        LDY #5
        LDA (rt_tmp16),Y
        DEY
        ORA (rt_tmp16),Y
        DEY
        ORA (rt_tmp16),Y
        BNE rt_add_digits_not   ; bytes 3 to 5 are after the point
        LDY #0
        LDA (rt_tmp16),Y
        CMP #$41
        BEQ rt_add_digits_two
        CMP #$40
        BNE rt_add_digits_not
        LDY #2
        LDA (rt_tmp16),Y
        BNE rt_add_digits_not   ; one whole byte: byte 2 too
        DEY
        LDA (rt_tmp16),Y
        BEQ rt_add_digits_not
        LDX #0
        CLC
        RTS
rt_add_digits_two
        INY
        LDA (rt_tmp16),Y
        BEQ rt_add_digits_not
        TAX
        INY
        LDA (rt_tmp16),Y
        CLC
        RTS
rt_add_digits_not
        SEC
        RTS

rt_op_vc_add_set
        JSR rt_op_var_cst1
        JSR rt_fadd
        JMP rt_op_setvar

rt_op_vv_sub_set
        JSR rt_op_var_var1
        JSR rt_fsub
        JMP rt_op_setvar

rt_op_vc_sub_set
        JSR rt_op_var_cst1
        JSR rt_fsub
        JMP rt_op_setvar

rt_op_vv_mul_set
        JSR rt_op_var_var1
        JSR rt_fmul
        JMP rt_op_setvar

rt_op_vc_mul_set
        JSR rt_op_var_cst1
        JSR rt_fmul
        JMP rt_op_setvar

rt_op_vv_div_set
        JSR rt_op_var_var1
        JSR rt_fdiv
        JMP rt_op_setvar

rt_op_vc_div_set
        JSR rt_op_var_cst1
        JSR rt_fdiv
        JMP rt_op_setvar

; rt_op_vc_rcp_set B B B: V = P / c as P times the constant 1/c, which the
; compiler wrote in place of c (checked rt_fmulk).
rt_op_vc_rcp_set
        JSR rt_op_var_cst1
        JSR rt_fmulk
        JMP rt_op_setvar

; rt_op_vv_if B B B W, rt_op_vc_if B B B W: IF P compared with Q (a
; variable or a constant): FR0 = P, FR1 = Q, then rt_op_ifcmp with the
; mask and the target that follow.
rt_op_vv_if
        LDY #1
        LDA (rt_pc),Y           ; Q, a variable
        TAX
        LDA kvl_varlo,X
        STA rt_tmp2
        LDA kvl_varhi,X
        STA rt_tmp2+1
        JMP rt_if_compare

rt_op_vc_if
        LDY #1
        LDA (rt_pc),Y           ; Q, a constant
        TAX
        LDA kvl_cstlo,X
        STA rt_tmp2
        LDA kvl_csthi,X
        STA rt_tmp2+1
; rt_if_compare: P (the variable named by the byte at rt_pc) compared with
; the six bytes at rt_tmp2 where they stand, as rt_op_ifcmp compares FR0
; with FR1, without moving either into a register first; then the mask and
; the target as rt_op_ifcmp reads them, two bytes on. A true condition
; steps over all five operand bytes at once; a false one with BREAK not
; pressed goes to the target straight, else through rt_ifcmp_false.
rt_if_compare
        LDY #0
        LDA (rt_pc),Y
        TAX
        LDA kvl_varlo,X
        STA rt_tmp16
        LDA kvl_varhi,X
        STA rt_tmp16+1
        JSR rt_compare_at
        LDY #2
        AND (rt_pc),Y           ; the mask
        BEQ rt_if_compare_false
        LDA rt_pc
        CLC
        ADC #5
        STA rt_pc
        BCC rt_if_compare_done
        INC rt_pc+1
rt_if_compare_done
        RTS
rt_if_compare_false
        LDA BRKKEY
        BEQ rt_if_compare_break
        INY
        LDA (rt_pc),Y
        TAX
        INY
        LDA (rt_pc),Y
        STA rt_pc+1
        STX rt_pc
        RTS
rt_if_compare_break
        LDA #2
        JSR rt_pc_skip
        LDY #0
        JMP rt_ifcmp_false

; rt_compare_at: A = 1 when the six bytes at rt_tmp16 are less than those
; at rt_tmp2, 2 when equal, 4 when greater, by the rules of
; rt_compare_bytes (a first mantissa byte of 0 counts as nought). Spoils
; X, Y and FR0's first two bytes (the two first bytes as compared).
rt_compare_at
        LDY #1
        LDA (rt_tmp16),Y
        BEQ rt_ca_left
        DEY
        LDA (rt_tmp16),Y
rt_ca_left
        STA FR0
        LDY #1
        LDA (rt_tmp2),Y
        BEQ rt_ca_right
        DEY
        LDA (rt_tmp2),Y
rt_ca_right
        STA FR0+1
        EOR FR0
        BMI rt_ca_signs         ; one negative, one not
        LDA FR0
        CMP FR0+1
        BNE rt_ca_size
        CMP #0
        BEQ rt_ca_equal         ; both nought
        LDY #1
rt_ca_digits
        LDA (rt_tmp16),Y
        CMP (rt_tmp2),Y
        BNE rt_ca_size
        INY
        CPY #6
        BNE rt_ca_digits
rt_ca_equal
        LDA #2
        RTS
rt_ca_size                      ; carry set: the left is the larger in size
        LDA #0
        ROL
        BIT FR0
        BPL rt_ca_positive
        EOR #1                  ; negative: the larger in size is the lesser
rt_ca_positive
        TAX
        BEQ rt_ca_less
        LDA #4
        RTS
rt_ca_signs
        LDA FR0
        BPL rt_ca_greater
rt_ca_less
        LDA #1
        RTS
rt_ca_greater
        LDA #4
        RTS

; rt_fdouble: FR0 = FR0 * 2 as FR0 + FR0 (FR1 = FR0 as FMOVE leaves it,
; then the checked add): the bytes of the product by two; error 11 on
; overflow.
rt_fdouble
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
        JMP rt_fadd

; rt_op_v_dbl_set B B: V (the second byte) = P (the first) * 2.
rt_op_v_dbl_set
        JSR rt_op_var
        JSR rt_fdouble
        JMP rt_op_setvar

; rt_op_if W: IF on a value: jumps to the word when FR0 is nought.
rt_op_if
        LDA FR0
        BNE rt_op_if_true
        JMP rt_op_jump
rt_op_if_true
        LDA #2
        JMP rt_pc_skip

; rt_op_gosub W: GOSUB to a place in the byte code. rt_op_gosub_at: GOSUB
; to the place in rt_tmp16.
rt_op_gosub
        JSR rt_fetch16
rt_op_gosub_at
        JSR rt_push_return
        JMP rt_go_to

; rt_push_return: pushes the return place (rt_pc) and the number of open
; FOR loops; error 2 when the stack's kvl_gosub_room bytes are in use.
; Returns X = the new entry's offset. Spoils A.
rt_push_return
        LDX rt_rsp
        CPX #kvl_gosub_room
        BCS rt_push_return_full
        LDA rt_pc
        STA rt_rstack,X
        LDA rt_pc+1
        STA rt_rstack+1,X
        LDA rt_count
        STA rt_rstack+2,X
        TXA
        CLC
        ADC #GOSUBSIZE
        STA rt_rsp
        RTS
rt_push_return_full
        LDA #2
        JMP rt_error

; rt_op_pop: POP: removes what is on top of the one stack of FOR loops and
; GOSUBs: the top GOSUB, or a FOR opened after it, or with no GOSUB the top
; FOR if there is one.
rt_op_pop
        LDX rt_rsp
        BEQ rt_op_pop_for
        LDA rt_rstack-1,X       ; loops open when the top GOSUB ran
rt_op_pop_top
        CMP rt_count
        BCC rt_op_pop_loop      ; a FOR came after it
        TXA
        SEC
        SBC #GOSUBSIZE
        STA rt_rsp
        RTS
rt_op_pop_for
        LDA rt_count
        BEQ rt_op_pop_done
rt_op_pop_loop
        DEC rt_count
rt_op_pop_done
        RTS

; rt_op_pop_loops: POP where REPEAT, WHILE and DO stand on the GOSUB
; stack: as rt_op_pop, the top entry of the GOSUB stack being a GOSUB or
; such a loop, whose kind is masked off its count of FOR loops.
rt_op_pop_loops
        LDX rt_rsp
        BEQ rt_op_pop_for
        LDA rt_rstack-1,X       ; loops open below the top entry
        AND #FORCOUNT
        JMP rt_op_pop_top

; rt_op_return_loops: RETURN and ENDPROC in a program whose REPEAT, WHILE
; and DO loops stand on the GOSUB stack: the loops on top of the top GOSUB
; (left by the RETURN) go first, then as rt_op_return. Spoils A, X.
rt_op_return_loops
        LDX rt_rsp
        BEQ rt_op_return
        LDA rt_rstack-1,X
        CMP #LOOPREPEAT
        BCC rt_op_return        ; a GOSUB on top
        TXA
        SBC #GOSUBSIZE          ; (carry set)
        STA rt_rsp
        JMP rt_op_return_loops

; rt_op_return: RETURN; error 16 with no GOSUB open. Loops opened since the
; GOSUB are gone with it. Looking for a GOSUB takes the FOR loops off the
; stack one by one, so with none open every loop is gone before the error.
rt_op_return
        LDX rt_rsp
        BNE rt_op_return_take
        STX rt_count            ; X = 0: no loop is left open
        LDA #16
        JMP rt_error
rt_op_return_take
        TXA
        SEC
        SBC #GOSUBSIZE
        STA rt_rsp
        TAX
        LDA rt_rstack+2,X
        CMP rt_count
        BCS rt_op_return_go
        STA rt_count
rt_op_return_go
        LDA rt_rstack,X
        STA rt_pc
        LDA rt_rstack+1,X
        STA rt_pc+1
        RTS

; rt_op_on_goto W B, rt_op_on_gosub W B: ON n GOTO and ON n GOSUB with the
; value in FR0: the word is the list of targets, the byte their number. A
; value that names no entry goes on after the operands.
rt_op_on_goto
        JSR rt_on_select
        BCS rt_on_none
        JMP rt_go_to

rt_op_on_gosub
        JSR rt_on_select
        BCS rt_on_none
        JMP rt_op_gosub_at

rt_on_none
        RTS

; rt_on_select: reads the operands; carry clear and rt_tmp16 = the target
; when FR0, rounded, is 1 to the number of targets; carry set otherwise.
; Spoils A, X, Y, rt_tmp2, rt_index.
rt_on_select
        JSR rt_fetch16
        LDA rt_tmp16
        STA rt_tmp2
        LDA rt_tmp16+1
        STA rt_tmp2+1
        JSR rt_fetch
        STA rt_index
        JSR kvl_fpi
        BCS rt_on_select_done
        LDA FR0+1
        BNE rt_on_select_no
        LDA FR0
        BEQ rt_on_select_no
        CMP rt_index
        BEQ rt_on_select_take
        BCS rt_on_select_no
rt_on_select_take
        SEC
        SBC #1
        ASL
        TAY
        BCC rt_on_select_read
        INC rt_tmp2+1
rt_on_select_read
        LDA (rt_tmp2),Y
        STA rt_tmp16
        INY
        LDA (rt_tmp2),Y
        STA rt_tmp16+1
        CLC
        RTS
rt_on_select_no
        SEC
rt_on_select_done
        RTS
