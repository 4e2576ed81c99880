; ======================================================================
; Texts away from the code and unpacking: the program's own texts kept
; under the ROM, in banks or packed with the pair dictionary, brought out
; into the free memory past the heap when a statement uses them; and
; XUNPACK, which unpacks stored or ZX02 data from any bank (or from under
; the ROM) to any other. They go through the access protocol and the
; lending of free memory of the extended-memory sections; the section
; ends with rt_xm_end, the end of what must lie below $4000.
; ======================================================================

XUSTORED = 0            ; the formats of packed data: the bytes as they are
XUZX02   = 2            ; a ZX02 stream

rt_pt_len
        .DS 1                   ; the length of the text being unpacked
rt_pt_n .DS 1                   ; codes still to read
rt_pt_d .DS 1                   ; pair halves waiting on the stack
rt_pt_o .DS 1                   ; where the next character goes
rt_pt_y .DS 1                   ; where the next code is
rt_xu_fmt
        .DS 1                   ; the format; then the Elias value being read
rt_xu_bits
        .DS 1                   ; the bit register of the stream
rt_xu_off
        .DS 2                   ; the last offset

; ---- Texts under the ROM and in banks --------------------------------------

; rt_xm_rom_text: rt_op_str's operands (address and length) and bank 0.
rt_xm_rom_text
        JSR rt_op_str
        LDA #0
        STA rt_to
        STA rt_to+1
        RTS

; rt_xm_bank_text: the operands of a text in a bank: address, length, bank.
rt_xm_bank_text
        JSR rt_op_str
        JSR rt_fetch
        STA rt_to
        LDA #0
        STA rt_to+1
        RTS

; rt_op_fstr W B: a text under the ROM, brought into the free memory;
; rt_op_fstr_more: a further one of the statement, behind the one before.
rt_op_fstr
        JSR rt_xm_rom_text
        JMP rt_xget
rt_op_fstr_more
        JSR rt_xm_rom_text
        JMP rt_xget_more

; rt_op_bstr W B B: a text in a bank (the last byte); and the further one.
rt_op_bstr
        JSR rt_xm_bank_text
        JMP rt_xget
rt_op_bstr_more
        JSR rt_xm_bank_text
        JMP rt_xget_more

; ---- Packed texts ---------------------------------------------------------------

; rt_op_pstr W B B: a packed text in the program: its codes, how many, the
; text's length; unpacked into the free memory (rt_op_pstr_more: behind
; the text before it in the statement).
rt_op_pstr
        LDA rt_free
        STA rt_xm_after
        LDA rt_free+1
        STA rt_xm_after+1
rt_op_pstr_more
        JSR rt_op_str
        JSR rt_fetch
        JMP rt_unpack

; rt_op_pfstr W B B B: a packed text under the ROM or in a bank (the last
; byte, 0 under the ROM): its codes are brought into the free memory
; first, the text is unpacked behind them.
rt_op_pfstr
        LDA rt_free
        STA rt_xm_after
        LDA rt_free+1
        STA rt_xm_after+1
rt_op_pfstr_more
        JSR rt_op_str
        JSR rt_fetch
        STA rt_pt_len
        JSR rt_fetch
        STA rt_to
        LDA #0
        STA rt_to+1
        JSR rt_xget_more
        LDA rt_pt_len
        JMP rt_unpack

; rt_unpack: rt_src = the codes, rt_size = how many, A = the text's length.
; The text goes to rt_xm_after on (error 2 past the heap's limit); out:
; rt_src and rt_size the text. A code below 128 is a character, 255 puts
; the next byte as it stands, any other is a pair of kvl_textdict whose
; halves are codes again: the left one is worked out while the right one
; waits on the stack. Spoils A, X, Y, rt_dst, FR0.
rt_unpack
        STA rt_pt_len
        STA rt_xm_slen
        LDA #0
        STA rt_xm_slen+1
        STA rt_pt_y
        STA rt_pt_o
        STA rt_pt_d
        LDA rt_size
        STA rt_pt_n
        JSR rt_xm_lend
        LDA rt_xm_str
        STA rt_dst
        LDA rt_xm_str+1
        STA rt_dst+1
rt_unpack_next
        LDA rt_pt_n
        BEQ rt_unpack_done
        DEC rt_pt_n
        LDY rt_pt_y
        INC rt_pt_y
        LDA (rt_src),Y
        CMP #$FF
        BNE rt_unpack_expand
        LDA rt_pt_n             ; the escape: the next byte as it stands
        BEQ rt_unpack_done
        DEC rt_pt_n
        INY
        INC rt_pt_y
        LDA (rt_src),Y
        JSR rt_unpack_put
        JMP rt_unpack_next
rt_unpack_expand
        CMP #$80
        BCC rt_unpack_char
        ASL A                   ; (code - 128) * 2
        TAY
        LDA kvl_textdict+1,Y
        PHA
        INC rt_pt_d
        LDA kvl_textdict,Y
        JMP rt_unpack_expand
rt_unpack_char
        JSR rt_unpack_put
        LDA rt_pt_d
        BEQ rt_unpack_next
        DEC rt_pt_d
        PLA
        JMP rt_unpack_expand
rt_unpack_done
        LDA rt_xm_str
        STA rt_src
        LDA rt_xm_str+1
        STA rt_src+1
        LDA rt_pt_len
        STA rt_size
        LDA #0
        STA rt_size+1
        RTS

; rt_unpack_put: the character in A at the next place of the text.
rt_unpack_put
        LDY rt_pt_o
        STA (rt_dst),Y
        INC rt_pt_o
        RTS

; ---- XUNPACK ------------------------------------------------------------------

; rt_xunpack: XUNPACK sb,s,db,d: rt_to = sb, rt_src = s, rt_from = db,
; rt_dst = d. The data begins with four bytes: the format (0 stored, 2
; ZX02), a byte that must be 0, and the unpacked length; another format
; or a second byte other than 0 is error 3. Stored data is an XMOVE; a
; ZX02 stream is decoded a byte at a time, PORTB set for the side each
; byte is on, so that both sides may be in different banks or under the
; ROM. The stream is trusted. Spoils A, X, Y, rt_src, rt_dst, rt_size,
; rt_tmp16.
rt_xunpack
        LDX #rt_from
        JSR rt_xm_enter
        STA rt_xm_v1
        LDX #rt_to
        JSR rt_xm_enter
        STA rt_xm_v2
        LDA #4
        STA rt_xm_len
        LDA #0
        STA rt_xm_len+1
        LDX #rt_src
        LDY #1
        JSR rt_xm_guard
        JSR rt_xm_high
        LDX rt_xm_v2
        JSR rt_xm_on
        LDY #0
        LDA (rt_src),Y
        STA rt_xu_fmt
        INY
        LDA (rt_src),Y
        STA rt_xu_bits
        INY
        LDA (rt_src),Y
        STA rt_size
        INY
        LDA (rt_src),Y
        STA rt_size+1
        JSR rt_xm_off
        LDA rt_src              ; the data after the header
        CLC
        ADC #4
        STA rt_src
        BCC rt_xunpack_format
        INC rt_src+1
rt_xunpack_format
        LDA rt_xu_bits
        BNE rt_xunpack_bad
        LDA rt_xu_fmt
        BNE rt_xunpack_zx02
        JMP rt_xmove            ; stored: the bytes as they are
rt_xunpack_zx02
        CMP #XUZX02
        BEQ rt_xunpack_go
rt_xunpack_bad
        JMP rt_xm_bad
rt_xunpack_go
        LDA rt_size
        ORA rt_size+1
        BNE rt_xunpack_room
        RTS
rt_xunpack_room
        LDA rt_size
        STA rt_xm_len
        LDA rt_size+1
        STA rt_xm_len+1
        LDX #rt_dst
        LDY #3
        JSR rt_xm_guard
        CMP rt_src+1            ; the ROM off for either side
        BCS rt_xunpack_high
        LDA rt_src+1
rt_xunpack_high
        JSR rt_xm_high

; rt_xu_zx02: the stream at rt_src decoded to rt_dst: literal runs,
; copies from the last offset and from new offsets, until a new offset's
; high part reads 256. Runs with the destination's PORTB, the source's
; only while a stream byte is read.
rt_xu_zx02
        LDA #$80                ; the bit register empty
        STA rt_xu_bits
        LDA #1
        STA rt_xu_off
        LDA #0
        STA rt_xu_off+1
        LDX rt_xm_v1
        JSR rt_xm_on
rt_xu_literal
        JSR rt_xu_elias
        STA rt_xm_n
rt_xu_literal_next
        JSR rt_xu_byte
        LDY #0
        STA (rt_dst),Y
        INC rt_dst
        BNE rt_xu_literal_count
        INC rt_dst+1
rt_xu_literal_count
        DEC rt_xm_n
        BNE rt_xu_literal_next
        JSR rt_xu_bit
        BCS rt_xu_new
        JSR rt_xu_elias         ; a copy from the last offset

; rt_xu_copy: A = the length (0 for 256): bytes from the output, the
; offset back, one at a time, so that a copy may overlap what it writes.
rt_xu_copy
        STA rt_xm_n
        LDA rt_dst
        SEC
        SBC rt_xu_off
        STA rt_tmp16
        LDA rt_dst+1
        SBC rt_xu_off+1
        STA rt_tmp16+1
        LDY #0
rt_xu_copy_next
        LDA (rt_tmp16),Y
        STA (rt_dst),Y
        INC rt_tmp16
        BNE rt_xu_copy_out
        INC rt_tmp16+1
rt_xu_copy_out
        INC rt_dst
        BNE rt_xu_copy_count
        INC rt_dst+1
rt_xu_copy_count
        DEC rt_xm_n
        BNE rt_xu_copy_next
        JSR rt_xu_bit
        BCC rt_xu_literal

; rt_xu_new: a new offset: the high part h (256 ends the stream), then a
; byte b: the offset is (h - 1) * 128 + b / 2 + 1, and bit 0 of b is the
; first bit of the length, which is its Elias value + 1.
rt_xu_new
        JSR rt_xu_elias
        BEQ rt_xu_end
        TAX
        DEX
        TXA
        LSR A
        STA rt_xu_off+1
        JSR rt_xu_byte          ; keeps the carry: bit 0 of h - 1
        ROR A
        STA rt_xu_off
        PHP                     ; bit 0 of b
        INC rt_xu_off
        BNE rt_xu_new_length
        INC rt_xu_off+1
rt_xu_new_length
        LDA #1
        STA rt_xu_fmt
        PLP
        BCC rt_xu_new_copy
        JSR rt_xu_elias_more
rt_xu_new_copy
        LDA rt_xu_fmt
        CLC
        ADC #1
        JMP rt_xu_copy
rt_xu_end
        JMP rt_xm_off

; rt_xu_elias: A = an Elias gamma code of the stream (8 bits: 256 is 0),
; Z set for 0. rt_xu_elias_more goes on after a first bit of 1 that was
; taken already, the value so far in rt_xu_fmt.
rt_xu_elias
        LDA #1
        STA rt_xu_fmt
rt_xu_elias_next
        JSR rt_xu_bit
        BCC rt_xu_elias_done
rt_xu_elias_more
        JSR rt_xu_bit
        ROL rt_xu_fmt
        JMP rt_xu_elias_next
rt_xu_elias_done
        LDA rt_xu_fmt
        RTS

; rt_xu_bit: the carry = the next bit of the stream, highest first; the
; register is refilled from the stream whenever it is empty (a marker bit
; behind the last bit tells). Spoils A, X, Y.
rt_xu_bit
        ASL rt_xu_bits
        BNE rt_xu_bit_done
        JSR rt_xu_byte
        SEC
        ROL A
        STA rt_xu_bits
rt_xu_bit_done
        RTS

; rt_xu_byte: A = the next byte of the stream, read with the source's
; PORTB; the destination's back afterwards. Keeps the carry. Spoils X, Y.
rt_xu_byte
        LDX rt_xm_v2
        STX PORTB
        LDY #0
        LDA (rt_src),Y
        LDX rt_xm_v1
        STX PORTB
        INC rt_src
        BNE rt_xu_byte_done
        INC rt_src+1
rt_xu_byte_done
        RTS

; The end of everything that must lie below $4000 (the layout checks it):
; the first byte after the extended-memory sections.
rt_xm_end
