; ======================================================================
; Strings compared and searched, and the words Turbo-BASIC XL adds:
; HEX$, DEC, the bit words, DIV, MOD, TRUNC, FRAC, RAND, DPEEK, DPOKE and
; TIME; and the editor opened again for --basic-screen. (The heap,
; strings and arrays themselves are in the section before.)
; ======================================================================

rt_words_err3
        LDA #3
        JMP rt_error

; ---- Comparison ----------------------------------------------------------

; rt_strcmp: A = 0 when the string rt_src/rt_size equals rt_src2/rt_size2,
; 1 when the left one is larger, $FF when the right one is. The bytes are
; compared unsigned from the first on, across pages, for the shorter
; length; when the shorter string has matched completely it is the
; smaller, equal lengths being equal. Lengths and positions are counted on
; 16 bits. Spoils X, Y, rt_tmp16, rt_tmp2, FR1 to FR1+2.
rt_strcmp
        LDA rt_src
        STA rt_tmp16
        LDA rt_src+1
        STA rt_tmp16+1
        LDA rt_src2
        STA rt_tmp2
        LDA rt_src2+1
        STA rt_tmp2+1
        LDA rt_size
        CMP rt_size2
        LDA rt_size+1
        SBC rt_size2+1
        BCC rt_strcmp_left_short
        LDX #0                  ; the right one is not longer
        LDA rt_size
        EOR rt_size2
        BNE rt_strcmp_left_long
        LDA rt_size+1
        EOR rt_size2+1
        BEQ rt_strcmp_count_right
rt_strcmp_left_long
        LDX #1
rt_strcmp_count_right
        LDA rt_size2
        STA FR1
        LDA rt_size2+1
        STA FR1+1
        JMP rt_strcmp_bytes
rt_strcmp_left_short
        LDX #$FF
        LDA rt_size
        STA FR1
        LDA rt_size+1
        STA FR1+1
rt_strcmp_bytes
        STX FR1+2               ; the answer when no byte differs
        LDY #0
        LDX FR1+1
        BEQ rt_strcmp_rest
rt_strcmp_page
        LDA (rt_tmp16),Y
        CMP (rt_tmp2),Y
        BNE rt_strcmp_differ
        INY
        BNE rt_strcmp_page
        INC rt_tmp16+1
        INC rt_tmp2+1
        DEX
        BNE rt_strcmp_page
rt_strcmp_rest
        CPY FR1
        BEQ rt_strcmp_same
        LDA (rt_tmp16),Y
        CMP (rt_tmp2),Y
        BNE rt_strcmp_differ
        INY
        BNE rt_strcmp_rest
rt_strcmp_same
        LDA FR1+2
        RTS
rt_strcmp_differ
        LDA #$FF                ; carry clear: the left byte is lower
        BCC rt_strcmp_done
        LDA #1
rt_strcmp_done
        RTS

; rt_strbits: the outcomes less, equal, greater as bits, indexed by
; rt_strcmp's answer plus one.
rt_strbits
        .BYTE 1,2,4

; rt_strrel: FR0 = 1 when the outcome of comparing the two strings is
; among the bits of the mask in A, else 0.
rt_strrel
        PHA
        JSR rt_strcmp
        TAX
        INX
        PLA
        AND rt_strbits,X
        BEQ rt_strrel_false
        JMP rt_true
rt_strrel_false
        JMP rt_false

; rt_streq ... rt_strge: the six relations of two strings (left in
; rt_src/rt_size, right in rt_src2/rt_size2): FR0 = 1 or 0.
rt_streq
        LDA #2
        JMP rt_strrel

rt_strne
        LDA #5
        JMP rt_strrel

rt_strlt
        LDA #1
        JMP rt_strrel

rt_strgt
        LDA #4
        JMP rt_strrel

rt_strle
        LDA #3
        JMP rt_strrel

rt_strge
        LDA #6
        JMP rt_strrel

; ---- INSTR and UINSTR ------------------------------------------------------

; rt_instr, rt_uinstr: INSTR(A$,B$) and UINSTR(A$,B$): haystack in
; rt_src/rt_size, needle in rt_src2/rt_size2; FR0 = where the needle
; starts (from 1), 0 when it is not found. rt_instr_from, rt_uinstr_from:
; the same from the start N on the floating-point stack (error 3 below 0
; or past 65535). UINSTR compares under the mask $5F, which ignores bits 5
; and 7 of every character. The search is Turbo-BASIC XL's, step for
; step: it looks at the needle's first byte before its length and tries
; the place one past the haystack's end as well. The counter is FR1
; (word), the needle's first byte under the mask FR1+4. Spoils A, X, Y,
; rt_src, rt_size, rt_tmp16, rt_tmp2, FR1.
rt_instr
        LDA #$FF
        JMP rt_instr_at_0

rt_uinstr
        LDA #$5F
rt_instr_at_0
        STA rt_imask
        LDA #0
        STA FR1
        STA FR1+1
        JMP rt_instr_search

rt_instr_from
        LDA #$FF
        JMP rt_instr_at_n

rt_uinstr_from
        LDA #$5F
rt_instr_at_n
        STA rt_imask
        JSR rt_pop
        JSR kvl_fpi
        BCS rt_words_err3
        LDA FR0
        STA FR1
        LDA FR0+1
        STA FR1+1
rt_instr_search
        LDA rt_size             ; the first N characters are not looked at
        SEC
        SBC FR1
        STA rt_size
        LDA rt_size+1
        SBC FR1+1
        STA rt_size+1
        BCC rt_instr_none
        ORA rt_size
        BEQ rt_instr_none
        LDA rt_src
        CLC
        ADC FR1
        STA rt_src
        LDA rt_src+1
        ADC FR1+1
        STA rt_src+1
        LDY #0
        LDA (rt_src2),Y
        AND rt_imask
        STA FR1+4
rt_instr_try
        LDA rt_size             ; what is left shorter than the needle
        CMP rt_size2
        LDA rt_size+1
        SBC rt_size2+1
        BCC rt_instr_none
        LDY #0
        LDA (rt_src),Y
        AND rt_imask
        CMP FR1+4
        BNE rt_instr_next
        JSR rt_instr_match
        BEQ rt_instr_found
rt_instr_next
        LDA rt_size
        ORA rt_size+1
        BEQ rt_instr_none       ; one past the end has been tried
        INC rt_src
        BNE rt_instr_shorter
        INC rt_src+1
rt_instr_shorter
        LDA rt_size
        BNE rt_instr_shorter_low
        DEC rt_size+1
rt_instr_shorter_low
        DEC rt_size
        INC FR1
        BNE rt_instr_try
        INC FR1+1
        JMP rt_instr_try
rt_instr_found
        LDA FR1
        CLC
        ADC #1
        STA FR0
        LDA FR1+1
        ADC #0
        STA FR0+1
        JMP kvl_ifp
rt_instr_none
        LDA #0
        STA FR0
        STA FR0+1
        JMP kvl_ifp

; rt_instr_match: Z set when all of the needle matches the haystack at
; rt_src under the mask, pages first. Spoils A, X, Y, rt_tmp16, rt_tmp2,
; FR1+5.
rt_instr_match
        LDA rt_src
        STA rt_tmp16
        LDA rt_src+1
        STA rt_tmp16+1
        LDA rt_src2
        STA rt_tmp2
        LDA rt_src2+1
        STA rt_tmp2+1
        LDY #0
        LDX rt_size2+1
        BEQ rt_instr_match_rest
rt_instr_match_page
        LDA (rt_tmp2),Y
        AND rt_imask
        STA FR1+5
        LDA (rt_tmp16),Y
        AND rt_imask
        CMP FR1+5
        BNE rt_instr_match_done
        INY
        BNE rt_instr_match_page
        INC rt_tmp16+1
        INC rt_tmp2+1
        DEX
        BNE rt_instr_match_page
rt_instr_match_rest
        CPY rt_size2
        BEQ rt_instr_match_done
        LDA (rt_tmp2),Y
        AND rt_imask
        STA FR1+5
        LDA (rt_tmp16),Y
        AND rt_imask
        CMP FR1+5
        BNE rt_instr_match_done
        INY
        BNE rt_instr_match_rest
rt_instr_match_done
        RTS

; ---- HEX$ and DEC ----------------------------------------------------------

; rt_hex: HEX$: FR0 made whole (error 3 outside 0 to 65535); rt_src,
; rt_size = its digits at rt_strlbuf, where Turbo-BASIC XL writes them
; into LBUFF (STR$ and TIME$ write over them): two for a value below 256,
; else four. Spoils A, X, Y.
rt_hex  JSR kvl_fpi
        BCS rt_words_err3
        LDA #0
        STA rt_hexpos
        LDA FR0+1
        BEQ rt_hex_low
        JSR rt_hex_byte
rt_hex_low
        LDA FR0
        JSR rt_hex_byte
        LDA #<rt_strlbuf
        STA rt_src
        LDA #>rt_strlbuf
        STA rt_src+1
        LDA rt_hexpos
        STA rt_size
        LDA #0
        STA rt_size+1
        RTS

; rt_hex_byte: the two digits of A at rt_strlbuf + rt_hexpos, which
; advances. Spoils A, X.
rt_hex_byte
        PHA
        LSR
        LSR
        LSR
        LSR
        JSR rt_hex_digit
        PLA
        AND #$0F
rt_hex_digit
        CMP #10
        BCC rt_hex_decimal
        ADC #6                  ; carry set: 10 becomes "A"
rt_hex_decimal
        ADC #'0'
        LDX rt_hexpos
        STA rt_strlbuf,X
        INC rt_hexpos
        RTS

; rt_dec: DEC: FR0 = the hexadecimal number at the start of the string
; rt_src/rt_size: "0" to "9", and "A" to "F" in either case; the first
; other character ends it; 16 bits. Spoils A, Y, rt_tmp16, rt_tmp2.
rt_dec  LDA #0
        STA FR0
        STA FR0+1
        LDA rt_src
        STA rt_tmp16
        LDA rt_src+1
        STA rt_tmp16+1
        LDA rt_size
        STA rt_tmp2
        LDA rt_size+1
        STA rt_tmp2+1
rt_dec_next
        LDA rt_tmp2
        ORA rt_tmp2+1
        BEQ rt_dec_done
        LDY #0
        LDA (rt_tmp16),Y
        CMP #'0'
        BCC rt_dec_done
        CMP #'9'+1
        BCC rt_dec_decimal
        AND #$DF                ; upper case
        CMP #'A'
        BCC rt_dec_done
        CMP #'F'+1
        BCS rt_dec_done
        SBC #'A'-11             ; carry clear: "A" becomes 10
        JMP rt_dec_digit
rt_dec_decimal
        SBC #'0'-1              ; carry clear
rt_dec_digit
        LDY #4
rt_dec_shift
        ASL FR0
        ROL FR0+1
        DEY
        BNE rt_dec_shift
        ORA FR0
        STA FR0
        INC rt_tmp16
        BNE rt_dec_count
        INC rt_tmp16+1
rt_dec_count
        LDA rt_tmp2
        BNE rt_dec_count_low
        DEC rt_tmp2+1
rt_dec_count_low
        DEC rt_tmp2
        JMP rt_dec_next
rt_dec_done
        JMP kvl_ifp

; ---- Number words ------------------------------------------------------------

; rt_tmpfp_keep: rt_tmpfp = FR0. rt_tmpfp_take: FR0 = rt_tmpfp. Spoil
; X, Y.
rt_tmpfp_keep
        LDX #<rt_tmpfp
        LDY #>rt_tmpfp
        JMP FST0R

rt_tmpfp_take
        LDX #<rt_tmpfp
        LDY #>rt_tmpfp
        JMP FLD0R

; The words below keep a value in rt_tmpfp, or on the 6502 stack, while
; they work, never in rt_value nor on the floating-point stack: a value
; parked in rt_value waits there while the subscripts of an element are
; worked out, and the floating-point stack may be full.

; rt_bit_words: FR0 (the left) and FR1 (the right) made whole; the left in
; FR0, the right in rt_tmpfp (word). Error 3 outside 0 to 65535: the bit
; words are for addresses and masks. Spoils A, X, Y.
rt_bit_words
        LDX #5                  ; the right waits in rt_tmpfp
rt_bit_words_right
        LDA FR1,X
        STA rt_tmpfp,X
        DEX
        BPL rt_bit_words_right
        JSR kvl_fpi
        BCS rt_words_err3
        LDA FR0                 ; the left waits on the 6502 stack
        PHA
        LDA FR0+1
        PHA
        JSR rt_tmpfp_take
        JSR kvl_fpi
        BCS rt_words_err3
        LDA FR0
        STA rt_tmpfp
        LDA FR0+1
        STA rt_tmpfp+1
        PLA
        STA FR0+1
        PLA
        STA FR0
        RTS

; rt_bit_and, rt_bit_or, rt_bit_eor: &, ! and EXOR: FR0 = the 16-bit
; AND, OR or exclusive OR of FR0 and FR1.
rt_bit_and
        JSR rt_bit_words
        LDA FR0
        AND rt_tmpfp
        STA FR0
        LDA FR0+1
        AND rt_tmpfp+1
        STA FR0+1
        JMP kvl_ifp

rt_bit_or
        JSR rt_bit_words
        LDA FR0
        ORA rt_tmpfp
        STA FR0
        LDA FR0+1
        ORA rt_tmpfp+1
        STA FR0+1
        JMP kvl_ifp

rt_bit_eor
        JSR rt_bit_words
        LDA FR0
        EOR rt_tmpfp
        STA FR0
        LDA FR0+1
        EOR rt_tmpfp+1
        STA FR0+1
        JMP kvl_ifp

; rt_trunc: TRUNC: FR0 cut towards 0. A negative value goes through INT
; without its sign and gets it back unless the result is 0.
rt_trunc
        LDA FR0
        BMI rt_trunc_negative
        JMP rt_int
rt_trunc_negative
        AND #$7F
        STA FR0
        JSR rt_int
        LDA FR0
        BEQ rt_trunc_done
        ORA #$80
        STA FR0
rt_trunc_done
        RTS

; rt_div: DIV: FR0 = TRUNC(FR0 / FR1); error 11 for a quotient that does
; not fit or a divisor of 0.
rt_div  JSR rt_fdiv
        JMP rt_trunc

; rt_mod: MOD: FR0 = a - b*TRUNC(a/b), a in FR0, b in FR1; a waits on the
; 6502 stack, b in rt_tmpfp. Error 11 as DIV and for a difference that
; does not fit.
rt_mod  LDX #5
rt_mod_keep
        LDA FR1,X
        STA rt_tmpfp,X
        LDA FR0,X
        PHA
        DEX
        BPL rt_mod_keep
        JSR rt_fdiv
        JSR rt_trunc
        LDX #<rt_tmpfp
        LDY #>rt_tmpfp
        JSR FLD1R
        JSR rt_fmul
        JSR FMOVE               ; FR1 = the product
        LDX #0
rt_mod_take
        PLA
        STA FR0,X
        INX
        CPX #6
        BNE rt_mod_take
        JMP rt_fsub

; rt_frac: FRAC: FR0 = x - TRUNC(x); x waits in rt_tmpfp.
rt_frac JSR rt_tmpfp_keep
        JSR rt_trunc
        JSR FMOVE               ; FR1 = TRUNC(x)
        JSR rt_tmpfp_take
        JMP rt_fsub

; rt_rand: RAND(n): INT(RND*n), a whole number from 0 below n; n waits in
; rt_tmpfp.
rt_rand JSR rt_tmpfp_keep
        JSR rt_rnd
        JSR FMOVE               ; FR1 = RND
        JSR rt_tmpfp_take
        JSR rt_fmul
        JMP rt_int

; ---- Memory ----------------------------------------------------------------

; rt_dpeek: DPEEK: FR0 = the word at the address in rt_from (low byte
; first).
rt_dpeek
        LDY #0
        LDA (rt_from),Y
        STA FR0
        INY
        LDA (rt_from),Y
        STA FR0+1
        JMP kvl_ifp

; rt_dpoke: DPOKE: the word at the address in rt_from = FR0 made whole;
; error 3 outside 0 to 65535, and nothing is written.
rt_dpoke
        JSR kvl_fpi
        BCS rt_words_err3
        LDY #0
        LDA FR0
        STA (rt_from),Y
        INY
        LDA FR0+1
        STA (rt_from),Y
        RTS

; ---- TIME ------------------------------------------------------------------

; rt_65536: the number 65536.
rt_65536
        .BYTE $42,$06,$55,$36,$00,$00

; rt_time: TIME: the frame counter RTCLOK (three bytes, highest first) as
; a number. The low byte is read again after the others: when it has not
; moved, no vertical blank came between the reads. The low 16 bits wait in
; rt_tmpfp while the highest byte is multiplied by 65536.
rt_time LDA RTCLOK+2
        STA FR0
        LDA RTCLOK+1
        STA FR0+1
        LDX RTCLOK
        LDA RTCLOK+2
        CMP FR0
        BNE rt_time
        TXA
        PHA
        JSR kvl_ifp
        PLA
        BEQ rt_time_done
        PHA
        JSR rt_tmpfp_keep
        PLA
        STA FR0
        LDA #0
        STA FR0+1
        JSR kvl_ifp
        LDX #<rt_65536
        LDY #>rt_65536
        JSR FLD1R
        JSR kvl_fmul
        JSR FMOVE               ; FR1 = highest * 65536
        JSR rt_tmpfp_take
        JMP FADD
rt_time_done
        RTS

; ---- The editor --------------------------------------------------------------

rt_editor_name
        .BYTE "E:",EOL

; rt_open_editor: closes channel 0 and opens "E:" on it again for reading
; and writing (ICAX1 12, ICAX2 0), as the interpreter does when it starts:
; after RAMTOP has moved (--basic-screen) the screen then lies under it,
; and APPMHI is measured against the new RAMTOP first.
rt_open_editor
        JSR rt_appmhi
        LDX #0
        LDA #CLOSECMD
        STA ICCOM
        JSR CIOV
        LDX #0
        LDA #OPENCMD
        STA ICCOM
        LDA #<rt_editor_name
        STA ICBAL
        LDA #>rt_editor_name
        STA ICBAH
        LDA #12
        STA ICAX1
        LDA #0
        STA ICAX2
        JSR CIOV
        JMP rt_iocheck
