; ======================================================================
; Whole numbers: constants and variables named by number, direct copies,
; the conversion of FR0 into a zero-page word, the whole-number operations
; (rt_ia_, rt_iv_) and the binary division of whole variables.
;
; A whole value in FR0 or FR1: bytes 0-2 a 24-bit two's-complement
; number, low byte first; byte 5 $FF, the whole mark, which no BCD byte
; can be.
; ======================================================================

; rt_cst_at: rt_tmp16 = the address of the constant named by the next
; operand byte (kvl_cstlo, kvl_csthi). Spoils A, X, Y.
rt_cst_at
        LDY #0
        LDA (rt_pc),Y
        TAX
        INC rt_pc
        BNE rt_cst_at_done
        INC rt_pc+1
rt_cst_at_done
        LDA kvl_cstlo,X
        STA rt_tmp16
        LDA kvl_csthi,X
        STA rt_tmp16+1
        RTS

; rt_op_vartmp: rt_var and rt_tmp16 = the address of the variable named by
; the next operand byte; X = its number. Spoils A, Y.
rt_op_vartmp
        LDY #0
        LDA (rt_pc),Y
        TAX
        INC rt_pc
        BNE rt_op_vartmp_done
        INC rt_pc+1
rt_op_vartmp_done
        LDA kvl_varlo,X
        STA rt_var
        STA rt_tmp16
        LDA kvl_varhi,X
        STA rt_var+1
        STA rt_tmp16+1
        RTS

; rt_op_cst0 B, rt_op_cst1 B: FR0 (FR1) = the constant named by number.
rt_op_cst0
        JSR rt_cst_at
        JMP rt_ld0

rt_op_cst1
        JSR rt_cst_at
        JMP rt_ld1

; rt_op_cst_set B B: the variable (second byte) = the constant (first),
; six bytes copied directly.
rt_op_cst_set
        JSR rt_cst_at
        JMP rt_copy_to_var

; rt_op_var_set B B: the variable (second byte) = the variable (first).
rt_op_var_set
        JSR rt_op_vartmp
; rt_copy_to_var: the six bytes at (rt_tmp16) to the variable named by the
; next operand byte. Spoils A, X, Y, rt_var.
rt_copy_to_var
        LDY #0
        LDA (rt_pc),Y
        TAX
        INC rt_pc
        BNE rt_copy_to_var_at
        INC rt_pc+1
rt_copy_to_var_at
        LDA kvl_varlo,X
        STA rt_var
        LDA kvl_varhi,X
        STA rt_var+1
        LDY #5
rt_copy_to_var_loop
        LDA (rt_tmp16),Y
        STA (rt_var),Y
        DEY
        BPL rt_copy_to_var_loop
        RTS

; rt_op_toint B: the zero-page pair named by the byte = FR0 as a whole
; number (rounded; error 3 outside 0 to 65535).
rt_op_toint
        JSR rt_fetch
        TAX
        JMP rt_toint

; rt_op_end: END and the end of the last line.
rt_op_end
        JMP kvl_end
