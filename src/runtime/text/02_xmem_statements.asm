; ======================================================================
; The extended-memory statements and functions: XPEEK, XDPEEK, XPOKE,
; XDPOKE, XMOVE, XFILL, XPUT, XGET$, XBGET, XBPUT, XPRINT, XBANK, XANTIC
; and XBANKS. Bank 0 is main memory, the RAM under the ROM included;
; banks 1 up show in the window $4000-$7FFF. Their values arrive in the
; zero-page places the compiler sets.
; ======================================================================

XMPIECE  = 128          ; the bytes that go through LBUFF at a time

; rt_xm_value: FR0 = A as a number.
rt_xm_value
        STA FR0
        LDA #0
        STA FR0+1
        JMP kvl_ifp

; rt_xpeek: XPEEK(b,a): rt_to = b, rt_from = a. FR0 = the byte.
rt_xpeek
        JSR rt_xm_peek
        JMP rt_xm_value

; rt_xdpeek: XDPEEK(b,a): FR0 = the word at a in bank b, low byte first.
; The ROM goes off by the page of the second byte ($FF past $FFFF).
rt_xdpeek
        LDX #rt_to
        JSR rt_xm_enter
        STA rt_xm_v1
        LDA rt_from
        CMP #$FF                ; the carry: the second byte is on the next page
        LDA rt_from+1
        ADC #0
        BCC rt_xdpeek_high
        LDA #$FF
rt_xdpeek_high
        JSR rt_xm_high
        LDX rt_xm_v1
        JSR rt_xm_on
        LDY #1
        LDA (rt_from),Y
        STA FR0+1
        DEY
        LDA (rt_from),Y
        STA FR0
        JSR rt_xm_off
        JMP kvl_ifp

; rt_xpoke: XPOKE b,a,v: rt_to = b, rt_from = a, rt_size = v. Error 3
; for v past 255 and for an address the guard refuses.
rt_xpoke
        LDA rt_size+1
        BNE rt_xpoke_bad
        LDA #1
        JSR rt_xpoke_place
        LDA rt_size
        STA (rt_from),Y
        JMP rt_xm_off
rt_xpoke_bad
        JMP rt_xm_bad

; rt_xdpoke: XDPOKE b,a,v: the word v at a, low byte first.
rt_xdpoke
        LDA #2
        JSR rt_xpoke_place
        LDA rt_size
        STA (rt_from),Y
        INY
        LDA rt_size+1
        STA (rt_from),Y
        JMP rt_xm_off

; rt_xpoke_place: A = the bytes written at rt_from in the bank in rt_to:
; guarded as a write, the ROM off where they reach it, PORTB set. Y = 0.
rt_xpoke_place
        STA rt_xm_len
        LDA #0
        STA rt_xm_len+1
        LDX #rt_to
        JSR rt_xm_enter
        STA rt_xm_v1
        LDX #rt_from
        LDY #3
        JSR rt_xm_guard
        JSR rt_xm_high
        LDX rt_xm_v1
        JSR rt_xm_on
        LDY #0
        RTS

; rt_xput: XPUT b,a,A$: rt_from = b, rt_dst = a, the string in rt_src and
; rt_size: an XMOVE out of main memory.
rt_xput
        LDA #0
        STA rt_to
        STA rt_to+1

; rt_xmove: XMOVE sb,s,db,d,n: rt_to = sb, rt_src = s, rt_from = db,
; rt_dst = d, rt_size = n. n bytes copied upward, from the first to the
; last. One PORTB value serves the whole copy unless both sides lie in
; the window in different banks; then PORTB is switched for every byte.
; Spoils A, X, Y, rt_src, rt_dst, rt_size.
rt_xmove
        LDA rt_size
        ORA rt_size+1
        BNE rt_xmove_go
        RTS
rt_xmove_go
        LDX #rt_from
        JSR rt_xm_enter
        STA rt_xm_v1
        LDX #rt_to
        JSR rt_xm_enter
        STA rt_xm_v2
        LDA rt_size
        STA rt_xm_len
        LDA rt_size+1
        STA rt_xm_len+1
        LDX #rt_dst
        LDY #3
        JSR rt_xm_guard
        STA rt_xm_hi
        LDA #0
        ROL A
        STA rt_xm_win           ; bit 0: the destination lies in the window
        LDX #rt_src
        LDY #1
        JSR rt_xm_guard
        ROL rt_xm_win           ; now bit 1 the destination, bit 0 the source
        CMP rt_xm_hi
        BCC rt_xmove_high
        STA rt_xm_hi
rt_xmove_high
        LDA rt_xm_hi
        JSR rt_xm_high
        LDX rt_xm_v1
        LDA rt_xm_win
        CMP #1
        BNE rt_xmove_both
        LDX rt_xm_v2            ; only the source in the window
        JMP rt_xmove_one
rt_xmove_both
        CMP #3
        BNE rt_xmove_one
        CPX rt_xm_v2
        BNE rt_xmove_each

; rt_xmove_one: X = the one PORTB value: whole pages, then the rest.
rt_xmove_one
        JSR rt_xm_on
        LDY #0
        LDX rt_size+1
        BEQ rt_xmove_rest
rt_xmove_page
        LDA (rt_src),Y
        STA (rt_dst),Y
        INY
        BNE rt_xmove_page
        INC rt_src+1
        INC rt_dst+1
        DEX
        BNE rt_xmove_page
rt_xmove_rest
        LDX rt_size
        BEQ rt_xmove_done
rt_xmove_tail
        LDA (rt_src),Y
        STA (rt_dst),Y
        INY
        DEX
        BNE rt_xmove_tail
rt_xmove_done
        JMP rt_xm_off

; rt_xmove_each: both sides in the window in different banks: the
; source's PORTB to read each byte, the destination's to write it.
rt_xmove_each
        LDX rt_xm_v2
        JSR rt_xm_on
        LDY #0
rt_xmove_each_next
        LDX rt_xm_v2
        STX PORTB
        LDA (rt_src),Y
        LDX rt_xm_v1
        STX PORTB
        STA (rt_dst),Y
        INY
        BNE rt_xmove_each_count
        INC rt_src+1
        INC rt_dst+1
rt_xmove_each_count
        LDA rt_size
        BNE rt_xmove_each_low
        DEC rt_size+1
rt_xmove_each_low
        DEC rt_size
        LDA rt_size
        ORA rt_size+1
        BNE rt_xmove_each_next
        JMP rt_xm_off

; rt_xfill: XFILL b,a,n,v: rt_to = b, rt_dst = a, rt_size = n, rt_from =
; v. n bytes set to v. Error 3 for v past 255 and where the guard refuses.
rt_xfill
        LDA rt_from+1
        BNE rt_xpoke_bad
        LDA rt_size
        ORA rt_size+1
        BEQ rt_xfill_done
        LDX #rt_to
        JSR rt_xm_enter
        STA rt_xm_v1
        LDA rt_size
        STA rt_xm_len
        LDA rt_size+1
        STA rt_xm_len+1
        LDX #rt_dst
        LDY #3
        JSR rt_xm_guard
        JSR rt_xm_high
        LDX rt_xm_v1
        JSR rt_xm_on
        LDA rt_from
        LDY #0
        LDX rt_size+1
        BEQ rt_xfill_rest
rt_xfill_page
        STA (rt_dst),Y
        INY
        BNE rt_xfill_page
        INC rt_dst+1
        DEX
        BNE rt_xfill_page
rt_xfill_rest
        LDX rt_size
        BEQ rt_xfill_off
rt_xfill_tail
        STA (rt_dst),Y
        INY
        DEX
        BNE rt_xfill_tail
rt_xfill_off
        JMP rt_xm_off
rt_xfill_done
        RTS

; ---- Strings lent from the free memory ----------------------------------------

; rt_xm_lend: rt_xm_slen bytes lent from rt_xm_after on: rt_xm_str = their
; address, rt_xm_after moves past them. Error 2 when they would pass the
; limit of the heap. Spoils A, X, FR0.
rt_xm_lend
        JSR rt_heap_limit
        INC FR0                 ; FR0 = one past the last byte allowed
        BNE rt_xm_lend_end
        INC FR0+1
rt_xm_lend_end
        LDA rt_xm_after
        STA rt_xm_str
        CLC
        ADC rt_xm_slen
        STA rt_xm_after
        LDA rt_xm_after+1
        STA rt_xm_str+1
        ADC rt_xm_slen+1
        STA rt_xm_after+1
        BCS rt_xm_lend_full
        LDA FR0
        CMP rt_xm_after
        LDA FR0+1
        SBC rt_xm_after+1
        BCC rt_xm_lend_full
        RTS
rt_xm_lend_full
        LDA #2
        JMP rt_error

; rt_xget: XGET$(b,a,n), the first of a statement: rt_to = b, rt_src = a,
; rt_size = n; the string in rt_src, rt_size, lent from rt_free on.
rt_xget
        LDA rt_free
        STA rt_xm_after
        LDA rt_free+1
        STA rt_xm_after+1

; rt_xget_more: a further one, behind the one lent before it.
rt_xget_more
        LDA rt_size+1
        BPL rt_xget_fits
        JMP rt_xm_bad
rt_xget_fits
        LDA rt_size
        STA rt_xm_slen
        LDA rt_size+1
        STA rt_xm_slen+1
        JSR rt_xm_lend
        LDA rt_xm_str
        STA rt_dst
        LDA rt_xm_str+1
        STA rt_dst+1
        LDA #0
        STA rt_from
        STA rt_from+1
        JSR rt_xmove
        LDA rt_xm_str
        STA rt_src
        LDA rt_xm_str+1
        STA rt_src+1
        LDA rt_xm_slen
        STA rt_size
        LDA rt_xm_slen+1
        STA rt_size+1
        RTS

; ---- Blocks and texts through a channel ---------------------------------------

; rt_xb_cio: CIO command rt_xm_cmd on the channel for rt_xm_n bytes in
; LBUFF. Out: Y = the status, X = the channel. Spoils A.
rt_xb_cio
        LDX rt_chan
        LDA rt_xm_cmd
        STA ICCOM,X
        LDA #<rt_inbuf
        STA ICBAL,X
        LDA #>rt_inbuf
        STA ICBAH,X
        LDA rt_xm_n
        STA ICBLL,X
        LDA #0
        STA ICBLH,X
        JMP CIOV

; rt_xbget: XBGET #c,b,a,n: rt_chan, rt_to = b, rt_dst = a, rt_size = n.
rt_xbget
        LDA #GETCHR
        LDY #3                  ; reading the file writes memory
        BNE rt_xb_io

; rt_xbput: XBPUT #c,b,a,n.
rt_xbput
        LDA #PUTCHR
        LDY #1

; rt_xb_io: A = the command, Y = the guarded ranges. Outside the window
; (or in main memory) and below $C000 it is BGET or BPUT itself; otherwise
; the block goes through LBUFF a piece at a time, each piece's status
; checked once its bytes are in place.
rt_xb_io
        STA rt_xm_cmd
        LDA rt_size
        ORA rt_size+1
        BNE rt_xb_go
        RTS
rt_xb_go
        STY rt_xm_n
        LDX #rt_to
        JSR rt_xm_enter
        STA rt_xm_v1
        STA rt_xm_v2
        LDA rt_size
        STA rt_xm_len
        LDA rt_size+1
        STA rt_xm_len+1
        LDX #rt_dst
        LDY rt_xm_n
        JSR rt_xm_guard
        BCC rt_xb_direct        ; outside the window
        LDX rt_to
        BNE rt_xb_pieces        ; a bank in the window
rt_xb_direct
        CMP #XMROMPG
        BCS rt_xb_pieces
        LDA rt_dst
        STA rt_src
        LDA rt_dst+1
        STA rt_src+1
        LDA rt_xm_cmd
        JMP rt_bio
rt_xb_pieces
        JSR rt_xm_high
rt_xb_piece
        LDA rt_size+1
        BNE rt_xb_full
        LDA rt_size
        CMP #XMPIECE
        BCC rt_xb_count
rt_xb_full
        LDA #XMPIECE
rt_xb_count
        STA rt_xm_n
        LDA rt_xm_cmd
        CMP #PUTCHR
        BNE rt_xb_read
        JSR rt_xb_out           ; out of the bank, then written
        JSR rt_xb_cio
        JMP rt_xb_check
rt_xb_read
        JSR rt_xb_cio           ; read, then the bytes that came into the bank
        STY rt_xm_st
        LDX rt_chan
        LDA ICBLL,X
        STA rt_xm_n
        JSR rt_xb_in
        LDY rt_xm_st
rt_xb_check
        JSR rt_iocheck
        LDA rt_dst
        CLC
        ADC rt_xm_n
        STA rt_dst
        BCC rt_xb_left
        INC rt_dst+1
rt_xb_left
        LDA rt_size
        SEC
        SBC rt_xm_n
        STA rt_size
        BCS rt_xb_more
        DEC rt_size+1
rt_xb_more
        ORA rt_size+1
        BNE rt_xb_piece
        RTS

; rt_xb_out: rt_xm_n bytes from (rt_dst) in the bank into LBUFF.
rt_xb_out
        LDX rt_xm_v1
        JSR rt_xm_on
        LDY #0
        LDX rt_xm_n
rt_xb_out_next
        LDA (rt_dst),Y
        STA rt_inbuf,Y
        INY
        DEX
        BNE rt_xb_out_next
        JMP rt_xm_off

; rt_xb_in: rt_xm_n bytes (perhaps none) from LBUFF to (rt_dst) in the bank.
rt_xb_in
        LDX rt_xm_n
        BEQ rt_xb_in_done
        LDX rt_xm_v1
        JSR rt_xm_on
        LDY #0
        LDX rt_xm_n
rt_xb_in_next
        LDA rt_inbuf,Y
        STA (rt_dst),Y
        INY
        DEX
        BNE rt_xb_in_next
        JMP rt_xm_off
rt_xb_in_done
        RTS

; rt_xprint: XPRINT [#c,] b,a,s: rt_chan, rt_to = b, rt_src = a, rt_from
; = s. The text up to the byte s (not printed), a piece at a time through
; LBUFF: at most 128 bytes and never past the end of a page, so that a
; text ending right below the registers is not held to what lies behind.
rt_xprint
        LDA rt_from+1
        BEQ rt_xprint_go
        JMP rt_xm_bad
rt_xprint_go
        LDX #rt_to
        JSR rt_xm_enter
        STA rt_xm_v1
        STA rt_xm_v2
rt_xprint_piece
        LDA rt_src              ; the bytes to the end of the page, 128 at most
        EOR #$FF
        CLC
        ADC #1
        BEQ rt_xprint_full
        CMP #XMPIECE
        BCC rt_xprint_count
rt_xprint_full
        LDA #XMPIECE
rt_xprint_count
        STA rt_xm_len
        LDA #0
        STA rt_xm_len+1
        STA rt_xm_st
        LDX #rt_src
        LDY #1
        JSR rt_xm_guard
        JSR rt_xm_high
        LDX rt_xm_v1
        JSR rt_xm_on
        LDY #0
rt_xprint_copy
        LDA (rt_src),Y
        CMP rt_from
        BEQ rt_xprint_end
        STA rt_inbuf,Y
        INY
        CPY rt_xm_len
        BNE rt_xprint_copy
        JMP rt_xprint_put
rt_xprint_end
        INC rt_xm_st            ; the end byte found
rt_xprint_put
        JSR rt_xm_off
        STY rt_xm_n
        TYA
        BEQ rt_xprint_next
        LDA #PUTCHR
        STA rt_xm_cmd
        JSR rt_xb_cio
        JSR rt_iocheck
rt_xprint_next
        LDA rt_xm_st
        BNE rt_xprint_done
        LDA rt_src
        CLC
        ADC rt_xm_len
        STA rt_src
        BCC rt_xprint_piece
        INC rt_src+1
        BNE rt_xprint_piece
        JMP rt_xm_bad           ; past $FFFF without the end byte
rt_xprint_done
        RTS

; ---- The window for the CPU and for ANTIC --------------------------------------

; rt_xbank: XBANK b: rt_to = b. The CPU sees bank b in the window (0:
; main memory). Error 60 for a bank that is not there; error 3 when XANTIC
; shows another bank (the banks share the bits that pick one).
rt_xbank
        LDX #rt_to
        JSR rt_xm_enter
        LDA rt_to
        BEQ rt_xbank_set
        LDX rt_xm_ant
        BEQ rt_xbank_set
        CMP rt_xm_ant
        BEQ rt_xbank_set
        JMP rt_xm_bad
rt_xbank_set
        STA rt_xm_cpu
        JMP rt_xm_view

; rt_xantic: XANTIC b: ANTIC sees bank b in the window, whatever the CPU
; sees. Error 60 also where ANTIC has no access of its own.
rt_xantic
        LDX #rt_to
        JSR rt_xm_enter
        LDX #$FF
        LDA rt_to
        BEQ rt_xantic_set
        LDY rt_xm_nosep
        BEQ rt_xantic_sep
        LDA #60
        JMP rt_error
rt_xantic_sep
        LDY rt_xm_cpu
        BEQ rt_xantic_bank
        CMP rt_xm_cpu
        BEQ rt_xantic_bank
        JMP rt_xm_bad
rt_xantic_bank
        LDX #XMANTIC
rt_xantic_set
        STX rt_xm_amask
        STA rt_xm_ant

; rt_xm_view: PORTB from what XBANK and XANTIC chose.
rt_xm_view
        LDX rt_xm_cpu
        BEQ rt_xm_view_antic
        LDA rt_xm_tab-1,X
        AND rt_xm_amask
        STA PORTB
        RTS
rt_xm_view_antic
        LDX rt_xm_ant
        BEQ rt_xm_view_none
        LDA rt_xm_tab-1,X
        AND #XMANTIC
        ORA #$10                ; the CPU in main memory
        STA PORTB
        RTS
rt_xm_view_none
        LDA rt_xm_orig
        STA PORTB
        RTS

; rt_xbanks: XBANKS: FR0 = the number of banks found.
rt_xbanks
        LDA rt_xm_count
        JMP rt_xm_value
