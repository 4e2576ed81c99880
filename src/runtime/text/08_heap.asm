; ======================================================================
; The heap, strings and arrays: FRE, DIM, element addresses, substrings,
; string assignment and the copy behind MOVE. (Comparison, search and the
; number words Turbo-BASIC XL adds follow in the next section.)
;
; DIM takes room from the heap, which starts at kvl_heap (STARP) and grows
; upward to rt_free (the interpreter's MEMTOP, RUNSTK kept equal). A
; variable's six bytes are its descriptor, laid out as the interpreter
; lays them out; the kind byte two bytes in front gets bit 0 from DIM:
;   string: offset from STARP, current length, capacity
;   array:  offset from STARP, first dimension + 1, second dimension + 1
; A capacity or second dimension of 0 means never dimensioned. String
; values travel as rt_src/rt_size, a second one as rt_src2/rt_size2.
; ======================================================================

; ---- Errors of this section -------------------------------------------

rt_heap_err2
        LDA #2
        JMP rt_error

rt_heap_err5
        LDA #5
        JMP rt_error

; ---- The heap ------------------------------------------------------------

; rt_heap_limit: FR0 (word) = the last byte the heap may reach:
; rt_heaptop*256-1, or MEMTOP when the heap lies below the screen (rt_free
; at or below MEMTOP) and MEMTOP is lower. Spoils A, X.
rt_heap_limit
        LDA #$FF
        STA FR0
        LDX rt_heaptop
        DEX
        STX FR0+1
        LDA MEMTOP
        CMP rt_free
        LDA MEMTOP+1
        SBC rt_free+1
        BCC rt_heap_limit_done  ; the heap lies above the screen
        LDA MEMTOP
        CMP FR0
        LDA MEMTOP+1
        SBC FR0+1
        BCS rt_heap_limit_done
        LDA MEMTOP
        STA FR0
        LDA MEMTOP+1
        STA FR0+1
rt_heap_limit_done
        RTS

; rt_fre: FRE: FR0 = the bytes DIM can still have, the heap limit less
; rt_free, 0 when that is negative.
rt_fre  JSR rt_heap_limit
        LDA FR0
        SEC
        SBC rt_free
        STA FR0
        LDA FR0+1
        SBC rt_free+1
        STA FR0+1
        BCS rt_fre_done
        LDA #0
        STA FR0
        STA FR0+1
rt_fre_done
        JMP kvl_ifp

; rt_allocate: takes rt_size bytes off the heap; rt_dst = their address.
; Error 9 for 32768 bytes or more; error 2 when the end (plus
; kvl_dim_slack, the byte Atari BASIC keeps free) would carry past 65535,
; reach the page in rt_heaptop or, while the heap lies below the screen,
; pass MEMTOP. A failed allocation changes nothing. Spoils A, rt_tmp2.
rt_allocate
        LDA rt_size+1
        BMI rt_heap_err9
        LDA rt_free             ; rt_tmp2 = the end
        CLC
        ADC #kvl_dim_slack
        STA rt_tmp2
        LDA rt_free+1
        ADC #0
        STA rt_tmp2+1
        LDA rt_tmp2
        CLC
        ADC rt_size
        STA rt_tmp2
        LDA rt_tmp2+1
        ADC rt_size+1
        STA rt_tmp2+1
        BCS rt_heap_err2
        CMP rt_heaptop
        BCS rt_heap_err2
        LDA MEMTOP              ; below the screen: MEMTOP bounds it too
        CMP rt_free
        LDA MEMTOP+1
        SBC rt_free+1
        BCC rt_allocate_take
        LDA MEMTOP
        CMP rt_tmp2
        LDA MEMTOP+1
        SBC rt_tmp2+1
        BCC rt_heap_err2
rt_allocate_take
        LDA rt_free
        STA rt_dst
        LDA rt_free+1
        STA rt_dst+1
        LDA rt_tmp2
        SEC
        SBC #kvl_dim_slack
        STA rt_free
        STA RUNSTK
        LDA rt_tmp2+1
        SBC #0
        STA rt_free+1
        STA RUNSTK+1
        JMP rt_appmhi

; rt_appmhi: APPMHI = the end of what the program needs, so that the OS's
; S: open refuses (error 147) a screen whose display list would land on
; it, as it does for the interpreter: the image up to kvl_image_end (the
; end of the part the screen may reach) and, when the heap starts below
; RAMTOP, the heap up to rt_free. Called wherever the heap or RAMTOP
; moves. Spoils A.
rt_appmhi
        LDA #<kvl_image_end
        STA APPMHI
        LDA #>kvl_image_end
        STA APPMHI+1
        LDA #>kvl_heap
        CMP RAMTOP
        BCS rt_appmhi_done      ; the heap lies above the screen
        LDA APPMHI
        CMP rt_free
        LDA APPMHI+1
        SBC rt_free+1
        BCS rt_appmhi_done      ; the heap ends inside the image
        LDA rt_free
        STA APPMHI
        LDA rt_free+1
        STA APPMHI+1
rt_appmhi_done
        RTS

; rt_dim_nothing: a ',' that ends the list of a DIM (Turbo-BASIC XL):
; error 9. rt_heap_err9: error 9. It stands here, between the allocation
; and the DIMs, where most of the branches to it reach it short.
rt_dim_nothing
rt_heap_err9
        LDA #9
        JMP rt_error

; rt_dim_take: allocates rt_size bytes for the variable at rt_var, sets
; bit 0 of its kind byte (two bytes in front of its value) and writes the
; offset of the room from STARP into bytes 0-1. A variable dimensioned
; already (bytes 4-5 not both 0; CLR clears them) is error 9, as in
; Turbo-BASIC XL and Atari BASIC, and keeps its room and what it holds.
; Spoils A, Y, rt_tmp2.
rt_dim_take
        LDY #4
        LDA (rt_var),Y
        INY
        ORA (rt_var),Y
        BNE rt_heap_err9
        JSR rt_allocate
        LDA rt_var
        SEC
        SBC #2
        STA rt_tmp2
        LDA rt_var+1
        SBC #0
        STA rt_tmp2+1
        LDY #0
        LDA (rt_tmp2),Y
        ORA #1
        STA (rt_tmp2),Y
        LDA rt_dst
        SEC
        SBC STARP
        STA (rt_var),Y
        INY
        LDA rt_dst+1
        SBC STARP+1
        STA (rt_var),Y
        RTS

; rt_dim_string: DIM A$(n): rt_var = the string, rt_size = n. The
; descriptor becomes the room, length 0, capacity n; the characters are
; not cleared. A string of no characters is error 9 at the DIM, as in the
; interpreters (a capacity of 0 would read as never dimensioned).
rt_dim_string
        LDA rt_size
        ORA rt_size+1
        BEQ rt_heap_err9
        JSR rt_dim_take
        LDY #2
        LDA #0
        STA (rt_var),Y
        INY
        STA (rt_var),Y
        INY
        LDA rt_size
        STA (rt_var),Y
        INY
        LDA rt_size+1
        STA (rt_var),Y
        RTS

; rt_six: the number 6, the bytes of an element.
rt_six  .BYTE $40,$06,$00,$00,$00,$00

; rt_dim_counts: rt_from and rt_to = the sizes of an array as written
; (made whole, so never below 0; 0 for the second of an array of one
; size) become the dimensions as stored, each size + 1; 65536 is error 9,
; too many elements, as in Turbo-BASIC XL. The DIM of an array takes its
; counts here in both runtimes; how many bytes the elements may take is
; rt_allocate's to say. Spoils X.
rt_dim_counts
        LDX #rt_to-rt_from      ; rt_to, then rt_from
rt_dim_counts_one
        INC rt_from,X
        BNE rt_dim_counts_next
        INC rt_from+1,X
        BEQ rt_heap_err9
rt_dim_counts_next
        DEX
        DEX
        BPL rt_dim_counts_one
        RTS

; rt_array_size: rt_from and rt_to = the sizes as written become the
; dimensions (rt_dim_counts); then rt_size = rt_from * rt_to * 6, worked
; out in floating point since DIM runs once; error 9 when that does not
; fit in 16 bits (rt_allocate refuses less). Spoils X, FR0, FR1,
; rt_tmpfp.
rt_array_size
        JSR rt_dim_counts
        LDA rt_to
        STA FR0
        LDA rt_to+1
        STA FR0+1
        JSR kvl_ifp
        LDX #<rt_tmpfp
        LDY #>rt_tmpfp
        JSR FST0R
        LDA rt_from
        STA FR0
        LDA rt_from+1
        STA FR0+1
        JSR kvl_ifp
        LDX #<rt_tmpfp
        LDY #>rt_tmpfp
        JSR FLD1R
        JSR kvl_fmul
        LDX #<rt_six
        LDY #>rt_six
        JSR FLD1R
        JSR kvl_fmul
        JSR kvl_fpi
        BCS rt_heap_err9
        LDA FR0
        STA rt_size
        LDA FR0+1
        STA rt_size+1
        RTS

; rt_dim_array: DIM A(n) and A(n,m): rt_var = the array, rt_size = its
; bytes, rt_from and rt_to = the dimensions + 1. Writes the descriptor and
; sets every element to 0, a page at a time, then the rest.
rt_dim_array
        JSR rt_dim_take
        LDY #2
        LDA rt_from
        STA (rt_var),Y
        INY
        LDA rt_from+1
        STA (rt_var),Y
        INY
        LDA rt_to
        STA (rt_var),Y
        INY
        LDA rt_to+1
        STA (rt_var),Y
        LDA #0
        TAY
        LDX rt_size+1
        BEQ rt_dim_array_rest
rt_dim_array_page
        STA (rt_dst),Y
        INY
        BNE rt_dim_array_page
        INC rt_dst+1
        DEX
        BNE rt_dim_array_page
rt_dim_array_rest
        LDX rt_size
        BEQ rt_dim_array_done
rt_dim_array_byte
        STA (rt_dst),Y
        INY
        DEX
        BNE rt_dim_array_byte
rt_dim_array_done
        RTS

; rt_check_dim: error 9 when the variable at rt_var was never dimensioned.
; Spoils A, Y.
rt_check_dim
        LDY #4
        LDA (rt_var),Y
        INY
        ORA (rt_var),Y
        BEQ rt_heap_err9
        RTS

; ---- Arrays --------------------------------------------------------------

; rt_array_element: rt_src = the address of element (rt_from, rt_to) of the
; array at rt_var (rt_to 0 for one dimension). Error 9 unless each
; subscript is below its stored dimension, which an array never
; dimensioned (second dimension 0) never passes. The offset is
; (first + second * first dimension) * 6 in 16 bits: arrays stay below
; 32768 bytes. Spoils A, X, Y, rt_tmp16, rt_tmp2; rt_to with two
; subscripts.
rt_array_element
        LDY #2
        LDA rt_from
        CMP (rt_var),Y
        INY
        LDA rt_from+1
        SBC (rt_var),Y
        BCS rt_heap_err9
        INY
        LDA rt_to
        CMP (rt_var),Y
        INY
        LDA rt_to+1
        SBC (rt_var),Y
        BCS rt_heap_err9
        LDA rt_from             ; rt_tmp16 = the element's number
        STA rt_tmp16
        LDA rt_from+1
        STA rt_tmp16+1
        LDA rt_to
        ORA rt_to+1
        BEQ rt_array_times6
        LDY #2                  ; + second * first dimension
        LDA (rt_var),Y
        STA rt_tmp2
        INY
        LDA (rt_var),Y
        STA rt_tmp2+1
rt_array_mul
        LSR rt_to+1
        ROR rt_to
        BCC rt_array_mul_shift
        LDA rt_tmp16
        CLC
        ADC rt_tmp2
        STA rt_tmp16
        LDA rt_tmp16+1
        ADC rt_tmp2+1
        STA rt_tmp16+1
rt_array_mul_shift
        ASL rt_tmp2
        ROL rt_tmp2+1
        LDA rt_to
        ORA rt_to+1
        BNE rt_array_mul
rt_array_times6
        ASL rt_tmp16            ; times 2 ...
        ROL rt_tmp16+1
        LDA rt_tmp16            ; ... plus times 4
        ASL
        TAX
        LDA rt_tmp16+1
        ROL
        TAY
        TXA
        CLC
        ADC rt_tmp16
        STA rt_tmp16
        TYA
        ADC rt_tmp16+1
        STA rt_tmp16+1
        LDY #0                  ; + STARP + the array's offset
        LDA (rt_var),Y
        CLC
        ADC STARP
        TAX
        INY
        LDA (rt_var),Y
        ADC STARP+1
        TAY
        TXA
        CLC
        ADC rt_tmp16
        STA rt_src
        TYA
        ADC rt_tmp16+1
        STA rt_src+1
        RTS

; ---- Strings -------------------------------------------------------------

; rt_string_get: rt_src, rt_size = the string at rt_var; error 9 when it
; was never dimensioned. Spoils A, Y.
rt_string_get
        LDY #4
        LDA (rt_var),Y
        INY
        ORA (rt_var),Y
        BEQ rt_heap_err9
        LDY #0
        LDA (rt_var),Y
        CLC
        ADC STARP
        STA rt_src
        INY
        LDA (rt_var),Y
        ADC STARP+1
        STA rt_src+1
        INY
        LDA (rt_var),Y
        STA rt_size
        INY
        LDA (rt_var),Y
        STA rt_size+1
        RTS

; rt_substring: A$(i) and A$(i,j): rt_src, rt_size = characters rt_from
; (counted from 1) to rt_to ($FFFF: to the end) of the string at rt_var.
; Error 5 when the first character is 0 or at or past the length, when the
; last is past the length, or when the piece would be empty or shorter.
; Spoils A, Y, rt_tmp16 (the first character less one).
rt_substring
        JSR rt_string_get
        LDA rt_from
        SEC
        SBC #1
        STA rt_tmp16
        LDA rt_from+1
        SBC #0
        STA rt_tmp16+1
        LDA rt_tmp16            ; first - 1 at or past the length (a first
        CMP rt_size             ; of 0 is $FFFF here)
        LDA rt_tmp16+1
        SBC rt_size+1
        BCS rt_heap_err5
        LDA rt_to
        AND rt_to+1
        CMP #$FF
        BNE rt_substring_end
        LDA rt_size             ; to the end: the length less first - 1
        SEC
        SBC rt_tmp16
        STA rt_size
        LDA rt_size+1
        SBC rt_tmp16+1
        STA rt_size+1
        JMP rt_substring_at
rt_substring_end
        LDA rt_size
        CMP rt_to
        LDA rt_size+1
        SBC rt_to+1
        BCC rt_heap_err5        ; the last past the length
        LDA rt_to
        SEC
        SBC rt_tmp16
        STA rt_size
        LDA rt_to+1
        SBC rt_tmp16+1
        STA rt_size+1
        BCC rt_heap_err5        ; a piece shorter than nothing ...
        ORA rt_size
        BEQ rt_heap_err5        ; ... or empty
rt_substring_at
        LDA rt_src
        CLC
        ADC rt_tmp16
        STA rt_src
        LDA rt_src+1
        ADC rt_tmp16+1
        STA rt_src+1
        RTS

; rt_print_src: prints the string at rt_src, rt_size through
; kvl_print_string.
rt_print_src
        LDA rt_src
        STA rt_ptr
        LDA rt_src+1
        STA rt_ptr+1
        LDA rt_size
        STA rt_len
        LDA rt_size+1
        STA rt_len+1
        JMP kvl_print_string

; rt_string_bad: error 5 for a string that has a capacity, else error 9:
; a string never dimensioned (capacity 0) fails every test of room, so
; the assignments look at the capacity only here.
rt_string_bad
        LDY #4
        LDA (rt_var),Y
        INY
        ORA (rt_var),Y
        BEQ rt_heap_err9
        JMP rt_heap_err5

; rt_string_put: A$=... and A$(i)=...: the value rt_src/rt_size goes into
; the string at rt_var from position rt_from (0 for all of it). Error 9
; when not dimensioned, error 5 when rt_from is at or past the capacity. A
; value longer than the room is cut to it; the length becomes rt_from +
; the bytes copied. Spoils A, X, Y, rt_tmp2, rt_src, rt_dst, rt_size.
rt_string_put
        LDY #4                  ; rt_tmp2 = the room: capacity - rt_from,
        LDA (rt_var),Y          ; above 0
        SEC
        SBC rt_from
        STA rt_tmp2
        INY
        LDA (rt_var),Y
        SBC rt_from+1
        STA rt_tmp2+1
        BCC rt_string_bad
        ORA rt_tmp2
        BEQ rt_string_bad
        LDA rt_size             ; what does not fit is cut
        CMP rt_tmp2
        LDA rt_size+1
        SBC rt_tmp2+1
        BCC rt_string_put_length
        LDA rt_tmp2
        STA rt_size
        LDA rt_tmp2+1
        STA rt_size+1
rt_string_put_length
        LDY #2                  ; the length: rt_from + what goes in
        LDA rt_from
        CLC
        ADC rt_size
        STA (rt_var),Y
        INY
        LDA rt_from+1
        ADC rt_size+1
        STA (rt_var),Y
; rt_string_copy: copies the value to STARP + the string's offset +
; rt_from.
rt_string_copy
        LDY #0
        LDA (rt_var),Y
        CLC
        ADC STARP
        TAX
        INY
        LDA (rt_var),Y
        ADC STARP+1
        TAY
        TXA
        CLC
        ADC rt_from
        STA rt_dst
        TYA
        ADC rt_from+1
        STA rt_dst+1
        JMP rt_copy

; rt_string_put_part: A$(i,j)=...: rt_from = i-1, rt_to = j. Error 9 when
; not dimensioned; error 5 when j is past the capacity or the slice
; j-(i-1) is empty or shorter. At most the slice goes in, from rt_from as
; rt_string_put puts it; the string keeps the longer of its old length and
; rt_from + what went in: it only grows this way. Spoils A, X, Y, rt_tmp2,
; rt_src, rt_dst, rt_size.
rt_string_put_part
        LDY #4                  ; j past the capacity
        LDA (rt_var),Y
        CMP rt_to
        INY
        LDA (rt_var),Y
        SBC rt_to+1
        BCC rt_string_bad
        LDA rt_to               ; rt_tmp2 = the slice, above 0
        SEC
        SBC rt_from
        STA rt_tmp2
        LDA rt_to+1
        SBC rt_from+1
        STA rt_tmp2+1
        BCC rt_string_bad
        ORA rt_tmp2
        BEQ rt_string_bad
        LDA rt_size+1
        BNE rt_string_part_cut
        LDA rt_size
        CMP #1
        BEQ rt_string_part_one
rt_string_part_cut
        LDA rt_size             ; at most the slice goes in
        CMP rt_tmp2
        LDA rt_size+1
        SBC rt_tmp2+1
        BCC rt_string_part_end
        LDA rt_tmp2
        STA rt_size
        LDA rt_tmp2+1
        STA rt_size+1
rt_string_part_end
        LDA rt_from             ; rt_tmp2 = where the value ends
        CLC
        ADC rt_size
        STA rt_tmp2
        LDA rt_from+1
        ADC rt_size+1
        STA rt_tmp2+1
        LDY #2                  ; past the old length: the new length
        LDA rt_tmp2
        CMP (rt_var),Y
        INY
        LDA rt_tmp2+1
        SBC (rt_var),Y
        BCC rt_string_copy
        LDA rt_tmp2+1
        STA (rt_var),Y
        DEY
        LDA rt_tmp2
        STA (rt_var),Y
        JMP rt_string_copy
; rt_string_part_one: one character, which any slice holds: the string
; grows to rt_from + 1 when rt_from is at or past its length, and the
; character is stored at STARP + the string's offset + rt_from (rt_dst
; = that less rt_from's low byte, which indexes it).
rt_string_part_one
        LDY #2
        LDA rt_from
        CMP (rt_var),Y
        INY
        LDA rt_from+1
        SBC (rt_var),Y
        BCC rt_string_part_at
        LDA rt_from             ; carry is set: + 1
        ADC #0
        DEY
        STA (rt_var),Y
        INY
        LDA rt_from+1
        ADC #0
        STA (rt_var),Y
rt_string_part_at
        LDY #0
        LDA (rt_var),Y
        CLC
        ADC STARP
        STA rt_dst
        INY
        LDA (rt_var),Y
        ADC STARP+1
        CLC
        ADC rt_from+1
        STA rt_dst+1
        LDY #0
        LDA (rt_src),Y
        LDY rt_from
        STA (rt_dst),Y
        RTS

; rt_move, rt_copy: MOVE: copies rt_size bytes from rt_src to rt_dst
; upward from the lowest address, a byte at a time (a block copied one
; byte up fills itself with its first byte, as MOVE A,A+1,N does); whole
; pages first, then the rest. X kept; rt_src, rt_dst, rt_size used up.
; Spoils A, Y.
rt_move
rt_copy LDY #0
        LDA rt_size+1
        BEQ rt_copy_rest
rt_copy_page
        LDA (rt_src),Y
        STA (rt_dst),Y
        INY
        BNE rt_copy_page
        INC rt_src+1
        INC rt_dst+1
        DEC rt_size+1
        BNE rt_copy_page
rt_copy_rest
        LDA rt_size
        BEQ rt_copy_done
rt_copy_byte
        LDA (rt_src),Y
        STA (rt_dst),Y
        INY
        CPY rt_size
        BNE rt_copy_byte
rt_copy_done
        RTS

; rt_move_back: -MOVE: as rt_move, but from the last byte down, for a
; destination above an overlapping source. rt_src, rt_dst, rt_size used
; up. Spoils A, Y.
rt_move_back
        LDA rt_src+1            ; both pointers to the last page
        CLC
        ADC rt_size+1
        STA rt_src+1
        LDA rt_dst+1
        CLC
        ADC rt_size+1
        STA rt_dst+1
        LDY rt_size             ; the part page first, from its top
        BEQ rt_move_back_pages
rt_move_back_byte
        DEY
        LDA (rt_src),Y
        STA (rt_dst),Y
        TYA
        BNE rt_move_back_byte
rt_move_back_pages
        LDA rt_size+1
        BEQ rt_move_back_done
rt_move_back_page
        DEC rt_src+1
        DEC rt_dst+1
rt_move_back_page_byte
        DEY
        LDA (rt_src),Y
        STA (rt_dst),Y
        TYA
        BNE rt_move_back_page_byte
        DEC rt_size+1
        BNE rt_move_back_page
rt_move_back_done
        RTS

; rt_keep_string, rt_kept_string: the string rt_src/rt_size put aside in
; rt_gstr/rt_gkeep, and taken back. Spoil A.
rt_keep_string
        LDA rt_src
        STA rt_gstr
        LDA rt_src+1
        STA rt_gstr+1
        LDA rt_size
        STA rt_gkeep
        LDA rt_size+1
        STA rt_gkeep+1
        RTS

rt_kept_string
        LDA rt_gstr
        STA rt_src
        LDA rt_gstr+1
        STA rt_src+1
        LDA rt_gkeep
        STA rt_size
        LDA rt_gkeep+1
        STA rt_size+1
        RTS

; rt_str_push: the first string of a comparison or search waits in
; rt_src2/rt_size2. rt_str_swap: exchanges the two strings, so that the
; one worked out first is on the left. Spoil A, X.
rt_str_push
        LDA rt_src
        STA rt_src2
        LDA rt_src+1
        STA rt_src2+1
        LDA rt_size
        STA rt_size2
        LDA rt_size+1
        STA rt_size2+1
        RTS

rt_str_swap
        LDX rt_src
        LDA rt_src2
        STA rt_src
        STX rt_src2
        LDX rt_src+1
        LDA rt_src2+1
        STA rt_src+1
        STX rt_src2+1
        LDX rt_size
        LDA rt_size2
        STA rt_size
        STX rt_size2
        LDX rt_size+1
        LDA rt_size2+1
        STA rt_size+1
        STX rt_size2+1
        RTS

; rt_str_push_at B: the string rt_src/rt_size waits in rt_str_stack at the
; offset B (an entry of four bytes: address, length) instead of rt_src2,
; because working out its partner makes other strings wait there. The
; generator gives each level of such nesting its own entry. Spoils A, X, Y.
rt_str_push_at
        JSR rt_fetch
        TAX
        LDA rt_src
        STA rt_str_stack,X
        LDA rt_src+1
        STA rt_str_stack+1,X
        LDA rt_size
        STA rt_str_stack+2,X
        LDA rt_size+1
        STA rt_str_stack+3,X
        RTS

; rt_str_pop_at B: rt_src2/rt_size2 = the string waiting in rt_str_stack at
; the offset B, where rt_str_push would have left it. Spoils A, X, Y.
rt_str_pop_at
        JSR rt_fetch
        TAX
        LDA rt_str_stack,X
        STA rt_src2
        LDA rt_str_stack+1,X
        STA rt_src2+1
        LDA rt_str_stack+2,X
        STA rt_size2
        LDA rt_str_stack+3,X
        STA rt_size2+1
        RTS

; rt_len_from_size: LEN: FR0 = rt_size.
rt_len_from_size
        LDA rt_size
        STA FR0
        LDA rt_size+1
        STA FR0+1
        JMP kvl_ifp
