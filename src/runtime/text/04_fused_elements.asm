; ======================================================================
; Fused operations on elements and strings: the address of A(I) and
; A(I,J) with variables as subscripts, one character A$(N,N) read, the
; bounds of A$(J,J)= and IF A$ compared with a text written in the
; program. Each does the work of the single operations it replaces, with
; their errors in the same order.
; ======================================================================

; rt_op_elem_v B B: the address of A(I): FR0 = I (the first byte), made
; whole into rt_from (error 3 outside 0 to 65535); rt_to = 0; rt_var =
; the array (the second byte); rt_src = the element's address (error 9).
rt_op_elem_v
        JSR rt_op_var
        LDX #rt_from
        JSR rt_toint
; rt_elem_v_array: the rest of it, for a subscript already in rt_from.
rt_elem_v_array
        LDA #0
        STA rt_to
        STA rt_to+1
        JSR rt_op_varaddr
        JMP rt_array_element

; rt_op_elem_vv B B B: the address of A(I,J): I into rt_from, J into rt_to,
; then as rt_op_elem_v.
rt_op_elem_vv
        JSR rt_op_var
        LDX #rt_from
        JSR rt_toint
        JSR rt_op_var
        LDX #rt_to
        JSR rt_toint
        JSR rt_op_varaddr
        JMP rt_array_element

; rt_op_sget_at B B: A$(N,N): N (the first byte) made whole into rt_from
; and rt_to (error 3); rt_var = the string (the second byte); rt_src,
; rt_size = the one character. As rt_substring with both bounds N: error
; 9 before DIM, error 5 when N is 0 or past the length. A positive whole
; N is taken by rt_iv_sum where it stands (what FPI would make of it);
; any other goes into FR0 and through rt_toint.
rt_op_sget_at
        JSR rt_sget_at_index
        LDA rt_from
        STA rt_to
        LDA rt_from+1
        STA rt_to+1
        JSR rt_op_varaddr
        JSR rt_string_get
        LDA rt_from             ; N - 1 below the length
        SEC
        SBC #1
        TAX
        LDA rt_from+1
        SBC #0
        TAY
        CPX rt_size
        SBC rt_size+1
        BCS rt_sget_at_bad
        TXA
        CLC
        ADC rt_src
        STA rt_src
        TYA
        ADC rt_src+1
        STA rt_src+1
        LDA #1
        STA rt_size
        LDA #0
        STA rt_size+1
        RTS
rt_sget_at_bad
        LDA #5
        JMP rt_error

; rt_sget_at_index: rt_from = the variable named by the next operand byte
; made whole as rt_toint makes it (error 3). Spoils A, X, Y, FR0, rt_tmp16,
; rt_iv_n, rt_iv_t.
rt_sget_at_index
        JSR rt_sput_at_var
        BCS rt_sget_at_fpi
        LDA rt_iv_t
        STA rt_from
        LDA rt_iv_t+1
        STA rt_from+1
        RTS
rt_sget_at_fpi
        JSR rt_ld0
        LDX #rt_from
        JMP rt_toint

; rt_sput_at_var: rt_tmp16 = the address of the variable named by the
; next operand byte; carry clear and rt_iv_t = its value when it is a
; positive whole number rt_iv_sum takes (1 to 65535), carry set
; otherwise. Spoils A, X, Y, rt_iv_n.
rt_sput_at_var
        LDY #0
        LDA (rt_pc),Y
        TAX
        INC rt_pc
        BNE rt_sput_at_var_at
        INC rt_pc+1
rt_sput_at_var_at
        LDA kvl_varlo,X
        STA rt_tmp16
        LDA kvl_varhi,X
        STA rt_tmp16+1
        LDA (rt_tmp16),Y
        BEQ rt_sput_at_var_not  ; nought, or what only POKE makes
        BMI rt_sput_at_var_not
        JMP rt_iv_sum
rt_sput_at_var_not
        SEC
        RTS

; rt_op_sput_at B: the bounds of A$(J,J)=: J (the variable named by the
; byte) loaded as rt_iv_var loads it and made whole as rt_ia_fpi makes it
; when it is not (error 3 below 0 or past 65535); rt_to = J, rt_from =
; J - 1 (error 5 for J = 0). J is looked at once; a positive whole J
; goes straight from rt_iv_sum to the bounds.
rt_op_sput_at
        JSR rt_sput_at_var
        BCS rt_sput_at_load
        LDA rt_iv_t
        STA rt_to
        SEC
        SBC #1
        STA rt_from
        LDA rt_iv_t+1
        STA rt_to+1
        SBC #0
        STA rt_from+1           ; (J is 1 or more)
        RTS
rt_sput_at_load
        LDX #0
        STX rt_iv_to
        JSR rt_iv_from
        LDA FR0+5
        CMP #$FF                ; the whole mark
        BEQ rt_sput_at_whole
        JSR rt_ia_fpi
rt_sput_at_whole
        LDA FR0+2
        BNE rt_sput_at_range
        LDA FR0
        STA rt_to
        SEC
        SBC #1
        STA rt_from
        LDA FR0+1
        STA rt_to+1
        SBC #0
        STA rt_from+1
        BCC rt_sget_at_bad      ; J = 0
        RTS
rt_sput_at_range
        LDA #3
        JMP rt_error

; rt_op_seq_if W B B W: IF A$="text" and IF A$<>"text", the string in
; rt_src/rt_size: the text's address and length, the condition (1 "the
; same", 0 "different") and the target. The two are the same when the
; lengths are equal and every byte is, compared from the last to the
; first; two empty strings are the same. Spoils A, X, Y, rt_tmp16.
rt_op_seq_if
        LDY #0
        LDA (rt_pc),Y
        STA rt_tmp16
        INY
        LDA (rt_pc),Y
        STA rt_tmp16+1
        INY
        LDA (rt_pc),Y           ; the text's length
        LDX #0                  ; different, until found the same
        LDY rt_size+1
        BNE rt_seq_answer
        CMP rt_size
        BNE rt_seq_answer
        TAY
        BEQ rt_seq_same
rt_seq_byte
        DEY
        LDA (rt_tmp16),Y
        CMP (rt_src),Y
        BNE rt_seq_answer
        TYA
        BNE rt_seq_byte
rt_seq_same
        INX
rt_seq_answer                   ; as rt_sq_known does it, three bytes on
        TXA
        LDY #3
        EOR (rt_pc),Y
        BNE rt_seq_jump
        LDA rt_pc               ; past all six operand bytes
        CLC
        ADC #6
        STA rt_pc
        BCC rt_seq_done
        INC rt_pc+1
rt_seq_done
        RTS
rt_seq_jump                     ; to the target, unless BREAK was pressed
        LDA BRKKEY
        BEQ rt_seq_break
        INY
        LDA (rt_pc),Y
        TAX
        INY
        LDA (rt_pc),Y
        STA rt_pc+1
        STX rt_pc
        RTS
rt_seq_break
        LDA #3
        JSR rt_pc_skip
; rt_sq_known: the second half: X = 1 when the strings are the same, 0
; when not, rt_pc at the condition byte. A condition that differs from
; the answer jumps to the target; otherwise the machine goes on behind it.
rt_sq_known
        TXA
        LDY #0
        EOR (rt_pc),Y
        BNE rt_sq_jump
        LDA #3
        JMP rt_pc_skip
rt_sq_jump
        INC rt_pc
        BNE rt_sq_target
        INC rt_pc+1
rt_sq_target
        JMP rt_op_jump
