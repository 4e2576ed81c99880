; ======================================================================
; Turbo-BASIC XL's screen words: FCOLOR, FILLTO, DSOUND and PAINT, and the
; facts of the graphics mode that PAINT and TEXT (18_tb_text.asm) work
; with. PAINT reads and writes the screen memory itself: the row of a
; point is reached through one pointer (rt_dst, the row above it, so that
; the rows above, at and below it lie 0, one and two rows further on) and
; a point within its byte through a mask that moves right by shifting.
; ======================================================================

; rt_fcolor: FCOLOR c: the colour FILLTO fills with, straight into the
; OS's FILDAT as the interpreter puts it (a program that POKEs 765 instead
; fills with what it POKEd).
rt_fcolor
        LDA rt_from
        STA FILDAT
        RTS

; rt_fillto: FILLTO x,y: a line to the point in rt_colour, each of its
; points followed to the right by FILDAT up to the first point that is
; not empty (the OS's XIO 18; not a flood fill). Spoils A, X, Y.
rt_fillto
        JSR rt_position
        LDA rt_colour
        STA ATACHR
        LDA #FILLCMD
        JMP rt_screen_xio

; rt_dsound: DSOUND n,p,d,l: pair n (rt_from, 0 or 1) joins voices 2n+1
; and 2n+2 into one counter of sixteen bits at the fast clock: the pitch
; (rt_to) low byte into the low voice's AUDF, its high byte into the high
; voice's, whose AUDC gets d (rt_size) times 16 OR l (rt_tmp2); the low
; voice's AUDC stays. AUDCTL = $78 (both pairs joined at 1.79 MHz),
; SKCTL = 3. Error 3 for a pair of 2 or more, 256 and more too, before
; POKEY is touched. Spoils A, X.
rt_dsound
        LDA rt_from+1
        BNE rt_dsound_bad
        LDA rt_from
        CMP #2
        BCS rt_dsound_bad
        ASL
        ASL
        TAX
        LDA rt_to
        STA AUDF1,X
        LDA rt_to+1
        STA AUDF1+2,X
        JSR rt_sound_control
        STA AUDF1+3,X
        LDA #$78
        STA AUDCTL
        LDA #3
        STA SKCTL
        RTS
rt_dsound_bad
        LDA #3
        JMP rt_error

; ---- The mode ---------------------------------------------------------------

; By mode 0 to 15: rt_gmode_shifts s (2 to the s points a byte; 0 for a
; text mode, where a point is a character), rt_gmode_widths k (a row is 10
; times 2 to the k bytes), rt_gmode_rows the rows of the full screen. A
; text window hides the last rows but not their memory, which the OS
; keeps before the window's own: PAINT and TEXT reach them as the
; interpreter does.
rt_gmode_shifts
        .BYTE 0,0,0,2,3,2,3,2,3,1,1,1,0,0,3,2
rt_gmode_widths
        .BYTE 2,1,1,0,0,1,1,2,2,2,2,2,2,2,1,2
rt_gmode_rows
        .BYTE 24,24,12,24,48,48,96,96,192,192,192,192,24,12,192,192
; By s: the bits of a byte's rightmost point, the bits a point, and the
; bits of x that say where in its byte a point lies.
rt_gmasks
        .BYTE $FF,$0F,$03,$01
rt_gwidths
        .BYTE 8,4,2,1
rt_gsubs
        .BYTE 0,1,3,7

; rt_gfx: the facts of the mode DINDEX names into rt_gsh, rt_gk, rt_ghgt
; (the rows of the full screen, with a text window too), rt_gbpr,
; rt_gwid, rt_gpm, rt_gbpp; the colour of a point rt_gcol (in a text mode
; the character COLOR names, as the screen holds it), and for the leftmost
; point of a byte the mask rt_gtop and the colour rt_gvtop. Spoils A, X,
; Y.
rt_gfx
        LDA DINDEX
        AND #$0F
        TAX
        LDA rt_gmode_shifts,X
        STA rt_gsh
        LDA rt_gmode_widths,X
        STA rt_gk
        LDA rt_gmode_rows,X
        STA rt_ghgt
        LDA #10
        LDX rt_gk
        BEQ rt_gfx_bytes
rt_gfx_row_bytes
        ASL
        DEX
        BNE rt_gfx_row_bytes
rt_gfx_bytes
        STA rt_gbpr
        STA rt_gwid
        LDA #0
        STA rt_gwid+1
        LDX rt_gsh
        BEQ rt_gfx_points
rt_gfx_row_points
        ASL rt_gwid
        ROL rt_gwid+1
        DEX
        BNE rt_gfx_row_points
rt_gfx_points
        LDX rt_gsh
        LDA rt_gmasks,X
        STA rt_gpm
        STA rt_gtop
        LDA rt_gwidths,X
        STA rt_gbpp
        LDA rt_colour
        CPX #0
        BNE rt_gfx_bits
        JSR rt_internal
        STA rt_gcol
        STA rt_gvtop
        RTS
rt_gfx_bits
        AND rt_gpm
        STA rt_gcol
        STA rt_gvtop
        LDA #8
        SEC
        SBC rt_gbpp
        TAX
rt_gfx_top
        ASL rt_gtop
        ASL rt_gvtop
        DEX
        BNE rt_gfx_top
        RTS

; rt_internal: A from ATASCII to the screen's code: with bit 7 (inverse)
; set aside, $00-$1F gain $40, $20-$5F lose $20, $60-$7F stay; bit 7 is
; put back.
rt_internal
        ASL
        PHP
        LSR
        CMP #$20
        BCC rt_internal_low
        CMP #$60
        BCS rt_internal_bit
        SEC
        SBC #$20
        JMP rt_internal_bit
rt_internal_low
        ADC #$40
rt_internal_bit
        PLP
        BCC rt_internal_done
        ORA #$80
rt_internal_done
        RTS

; rt_grow: A = a row: rt_dst = SAVMSC + (row - 1) times the bytes a row,
; the start of the row above it. Spoils A, X.
rt_grow
        STA rt_dst
        LDX #0
        STX rt_dst+1
        ASL
        ROL rt_dst+1
        ASL
        ROL rt_dst+1
        CLC
        ADC rt_dst
        STA rt_dst
        BCC rt_grow_five
        INC rt_dst+1
rt_grow_five
        LDX rt_gk               ; five times the row, times 2 to the k+1
        INX
rt_grow_shift
        ASL rt_dst
        ROL rt_dst+1
        DEX
        BNE rt_grow_shift
        CLC
        LDA rt_dst
        ADC SAVMSC
        STA rt_dst
        LDA rt_dst+1
        ADC SAVMSC+1
        STA rt_dst+1
        SEC
        LDA rt_dst
        SBC rt_gbpr
        STA rt_dst
        BCS rt_grow_done
        DEC rt_dst+1
rt_grow_done
        RTS

; rt_gat: the point at rt_gx: rt_gbyte = its byte in the row (x shifted
; right by s); rt_gmask and rt_gval = the point mask and the colour moved
; left past the points to its right in the same byte, so that the
; leftmost point of a byte is in its top bits. Spoils A, X, Y.
rt_gat
        LDA rt_gx
        STA rt_gbyte
        LDA rt_gx+1
        LDY rt_gsh
        BEQ rt_gat_byte
rt_gat_shift
        LSR
        ROR rt_gbyte
        DEY
        BNE rt_gat_shift
rt_gat_byte
        LDX rt_gsh
        LDA rt_gx
        AND rt_gsubs,X
        EOR rt_gsubs,X
        TAX
        LDA rt_gpm
        STA rt_gmask
        LDA rt_gcol
        STA rt_gval
        CPX #0
        BEQ rt_gat_done
rt_gat_point
        LDY rt_gbpp
rt_gat_bit
        ASL rt_gmask
        ASL rt_gval
        DEY
        BNE rt_gat_bit
        DEX
        BNE rt_gat_point
rt_gat_done
        RTS

; rt_gnext: the point to the right of the current one: rt_gx + 1; in a
; text mode the next byte; otherwise mask and colour move right by the
; bits a point, starting again at rt_gtop and rt_gvtop in the next byte
; when the mask has left the byte. Spoils A, Y.
rt_gnext
        INC rt_gx
        BNE rt_gnext_point
        INC rt_gx+1
rt_gnext_point
        LDY rt_gbpp
        CPY #8
        BEQ rt_gnext_byte
rt_gnext_bit
        LSR rt_gmask
        LSR rt_gval
        DEY
        BNE rt_gnext_bit
        LDA rt_gmask
        BNE rt_gnext_done
        LDA rt_gtop
        STA rt_gmask
        LDA rt_gvtop
        STA rt_gval
rt_gnext_byte
        INC rt_gbyte
rt_gnext_done
        RTS

; rt_gself, rt_gbelow: Y = the offset from rt_dst of the point's byte in
; its own row and in the row below (the row above is rt_gbyte itself).
; Spoil A.
rt_gself
        LDA rt_gbyte
        CLC
        ADC rt_gbpr
        TAY
        RTS

rt_gbelow
        LDA rt_gbpr
        ASL
        CLC
        ADC rt_gbyte
        TAY
        RTS

; ---- PAINT -------------------------------------------------------------------

; rt_gpush: the point rt_gx, rt_gy kept on PAINT's stack: three bytes (x
; low, x high, y) at rt_src, in the free memory above the heap. Error 2
; when the stack's new top would reach MEMTOP: rt_size holds MEMTOP less
; three, the highest top a push may start from. Spoils A, Y.
rt_gpush
        LDA rt_src
        CMP rt_size
        LDA rt_src+1
        SBC rt_size+1
        BCS rt_gpush_full
        LDY #0
        LDA rt_gx
        STA (rt_src),Y
        INY
        LDA rt_gx+1
        STA (rt_src),Y
        INY
        LDA rt_gy
        STA (rt_src),Y
        CLC
        LDA rt_src
        ADC #3
        STA rt_src
        BCC rt_gpush_done
        INC rt_src+1
rt_gpush_done
        RTS
rt_gpush_full
        LDA #2
        JMP rt_error

; rt_gpop: rt_gx, rt_gy = the point on top of PAINT's stack, taken off.
; Spoils A, Y.
rt_gpop
        SEC
        LDA rt_src
        SBC #3
        STA rt_src
        BCS rt_gpop_read
        DEC rt_src+1
rt_gpop_read
        LDY #0
        LDA (rt_src),Y
        STA rt_gx
        INY
        LDA (rt_src),Y
        STA rt_gx+1
        INY
        LDA (rt_src),Y
        STA rt_gy
        RTS

; rt_gtaken: the point's bits (A, the screen byte AND the mask) tell
; whether PAINT may fill it: carry clear when it may. An empty point may
; be filled with a colour; with the colour nothing it is the other way
; round: a point that is not empty is filled with nothing (the
; interpreter's way of rubbing out a shape), and the empty ones are the
; walls. Spoils nothing else.
rt_gtaken
        CMP #1                  ; carry set: not empty
        BIT rt_gzero
        BPL rt_gtaken_done
        ROL                     ; the other way round: carry = empty
        EOR #1
        LSR
rt_gtaken_done
        RTS

; rt_paint: PAINT x,y (rt_from, rt_to): every point joined to the point
; across, up and down (not corner to corner) that may be filled (an empty
; point, or with the colour nothing one that is not empty) takes
; rt_colour; the others are walls, whatever their colour. Nothing happens
; for a point off the screen memory (every row of the full screen, those a
; text window hides too). Stretches of a row are filled from their left
; end; one point of every stretch above and below that may be filled is
; kept on the stack.
; Spoils A, X, Y, rt_src, rt_dst, rt_size, rt_tmp16, rt_tmp2.
rt_paint
        JSR rt_gfx
        LDA #0
        LDX rt_gcol
        BNE rt_paint_colour
        LDA #$80
rt_paint_colour
        STA rt_gzero
        LDA rt_to+1
        BNE rt_paint_done
        LDA rt_to
        CMP rt_ghgt
        BCS rt_paint_done
        LDA rt_from
        CMP rt_gwid
        LDA rt_from+1
        SBC rt_gwid+1
        BCS rt_paint_done
        SEC
        LDA MEMTOP
        SBC #3
        STA rt_size
        LDA MEMTOP+1
        SBC #0
        STA rt_size+1
        LDA rt_free
        STA rt_src
        LDA rt_free+1
        STA rt_src+1
        LDA rt_from
        STA rt_gx
        LDA rt_from+1
        STA rt_gx+1
        LDA rt_to
        STA rt_gy
        JSR rt_gpush
rt_paint_next
        LDA rt_src
        CMP rt_free
        BNE rt_paint_pop
        LDA rt_src+1
        CMP rt_free+1
        BNE rt_paint_pop
rt_paint_done
        RTS
rt_paint_pop
        JSR rt_gpop
        LDA rt_gy
        JSR rt_grow
        JSR rt_gat
        JSR rt_gself
        LDA (rt_dst),Y
        AND rt_gmask
        JSR rt_gtaken
        BCS rt_paint_next
; To the left end of the stretch: while x is above 0 and the point to the
; left may be filled. Its mask and colour are worked out in rt_tmp16 and
; rt_tmp16+1, its byte in X.
rt_paint_left
        LDA rt_gx
        ORA rt_gx+1
        BEQ rt_paint_row
        LDX rt_gbyte
        LDA rt_gmask
        STA rt_tmp16
        LDA rt_gval
        STA rt_tmp16+1
        LDY rt_gbpp
rt_paint_left_bit
        ASL rt_tmp16
        ASL rt_tmp16+1
        DEY
        BNE rt_paint_left_bit
        LDA rt_tmp16
        BNE rt_paint_left_test
        LDA rt_gpm
        STA rt_tmp16
        LDA rt_gcol
        STA rt_tmp16+1
        DEX
rt_paint_left_test
        TXA
        CLC
        ADC rt_gbpr
        TAY
        LDA (rt_dst),Y
        AND rt_tmp16
        JSR rt_gtaken
        BCS rt_paint_row
        STX rt_gbyte
        LDA rt_tmp16
        STA rt_gmask
        LDA rt_tmp16+1
        STA rt_gval
        LDA rt_gx
        BNE rt_paint_left_x
        DEC rt_gx+1
rt_paint_left_x
        DEC rt_gx
        JMP rt_paint_left
; Along the row from its left end. The rows at, above and below the point
; are reached through rt_tmp16, rt_dst and rt_tmp2 with Y = the byte in
; the row, so that stepping right only shifts the mask. The flags for
; above and below start clear, or at $80 where there is no row above or
; below the picture. The tests of rt_gtaken are written out here.
rt_paint_row
        CLC
        LDA rt_dst
        ADC rt_gbpr
        STA rt_tmp16
        LDA rt_dst+1
        ADC #0
        STA rt_tmp16+1
        CLC
        LDA rt_tmp16
        ADC rt_gbpr
        STA rt_tmp2
        LDA rt_tmp16+1
        ADC #0
        STA rt_tmp2+1
        LDA #0
        LDX rt_gy
        BNE rt_paint_row_up
        LDA #$80
rt_paint_row_up
        STA rt_gup
        LDA #0
        INX
        CPX rt_ghgt
        BCC rt_paint_row_down
        LDA #$80
rt_paint_row_down
        STA rt_gdown
        LDY rt_gbyte
rt_paint_point
        LDA (rt_tmp16),Y
        AND rt_gmask
        BEQ rt_paint_point_empty
        BIT rt_gzero
        BMI rt_paint_fill
        JMP rt_paint_next
rt_paint_point_empty
        BIT rt_gzero
        BPL rt_paint_fill
        JMP rt_paint_next
; The point's new bits: the byte EOR its old bits EOR the colour's.
rt_paint_fill
        EOR rt_gval
        EOR (rt_tmp16),Y
        STA (rt_tmp16),Y
        BIT rt_gup
        BMI rt_paint_below
        LDA (rt_dst),Y
        AND rt_gmask
        BEQ rt_paint_up_empty
        BIT rt_gzero
        BMI rt_paint_up_open
        BPL rt_paint_up_wall
rt_paint_up_empty
        BIT rt_gzero
        BMI rt_paint_up_wall
rt_paint_up_open
        LDA rt_gup
        BNE rt_paint_below
        DEC rt_gy
        JSR rt_gpush
        INC rt_gy
        LDY rt_gbyte
        LDA #1
        STA rt_gup
        BNE rt_paint_below
rt_paint_up_wall
        LDA #0
        STA rt_gup
rt_paint_below
        BIT rt_gdown
        BMI rt_paint_step
        LDA (rt_tmp2),Y
        AND rt_gmask
        BEQ rt_paint_down_empty
        BIT rt_gzero
        BMI rt_paint_down_open
        BPL rt_paint_down_wall
rt_paint_down_empty
        BIT rt_gzero
        BMI rt_paint_down_wall
rt_paint_down_open
        LDA rt_gdown
        BNE rt_paint_step
        INC rt_gy
        JSR rt_gpush
        DEC rt_gy
        LDY rt_gbyte
        LDA #1
        STA rt_gdown
        BNE rt_paint_step
rt_paint_down_wall
        LDA #0
        STA rt_gdown
; One point right: the mask and the colour move right by the bits a point
; within the byte; past its last point they start again at the top of the
; next byte, and past the row's last byte the stretch is done.
rt_paint_step
        INC rt_gx
        BNE rt_paint_shift
        INC rt_gx+1
rt_paint_shift
        LDX rt_gbpp
        CPX #8
        BEQ rt_paint_byte
rt_paint_shift_bit
        LSR rt_gmask
        LSR rt_gval
        DEX
        BNE rt_paint_shift_bit
        LDA rt_gmask
        BEQ rt_paint_top
        JMP rt_paint_point
rt_paint_top
        LDA rt_gtop
        STA rt_gmask
        LDA rt_gvtop
        STA rt_gval
rt_paint_byte
        INY
        STY rt_gbyte
        CPY rt_gbpr
        BCS rt_paint_end_row
        JMP rt_paint_point
rt_paint_end_row
        JMP rt_paint_next
