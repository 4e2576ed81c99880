; ======================================================================
; Player/missile graphics, the words of --modern: PMGRAPHICS, PMCREATE,
; PMSHAPE, PMCLEAR, PMMOVE, PMHPOS, PMVPOS, PMWIDTH, PMCOLOR, PMPRIORITY,
; HITCLR, PMWAIT and the functions PMADR, PMX, PMY, PMHITPF, PMHITPM,
; PMHIT and PMOVERLAP. Objects 0 to 3 are the players, 4 to 7 the missiles
; 0 to 3. The hardware cannot be read back, so each object's position,
; shape, first row and width are kept here; a move rewrites only what it
; changes. The block of player/missile memory is the compiler's
; kvl_pm_block. Every value arrives in a zero-page place; one above 255
; is error 3.
; ======================================================================

HPOSP0   = $D000        ; GTIA: horizontal positions, players then missiles
SIZEP0   = $D008        ; the players' widths (four), then SIZEM
SIZEM    = $D00C
GRAFP0   = $D00D        ; the shape registers (four), then GRAFM
GRACTL   = $D01D
HITCLR   = $D01E
M0PF     = $D000        ; collisions (read): missile to playfield,
P0PF     = $D004        ; player to playfield,
M0PL     = $D008        ; missile to player,
P0PL     = $D00C        ; player to player
SDMCTL   = $022F        ; DMACTL's shadow
GPRIOR   = $026F        ; PRIOR's shadow
PCOLR0   = $02C0        ; the players' colours
PMGREGS  = 10           ; SIZEP0 to GRAFM
PMDMAOFF = $E3          ; SDMCTL without players and missiles
PMMODEKEEP = $C0        ; GPRIOR's GTIA mode bits
PMVBLANK = 124          ; VCOUNT of the vertical blank

; The state: per object its position, first row, rows, shape and width;
; the mode and the redraw's working places. Cleared by rt_pm_hook but for
; rt_pm_dos.
RTPMSTATE = 63
rt_pm_state
        .DS RTPMSTATE
rt_pm_x     = rt_pm_state       ; 8: the horizontal position last set
rt_pm_y     = rt_pm_state+8     ; 8: the first row of the shape
rt_pm_len   = rt_pm_state+16    ; 8: the rows of the shape, 0 for none
rt_pm_shl   = rt_pm_state+24    ; 8: the shape's address
rt_pm_shh   = rt_pm_state+32    ; 8
rt_pm_w     = rt_pm_state+40    ; 8: the width 1, 2 or 4
rt_pm_mode  = rt_pm_state+48    ; 0 off, 1 single line, 2 double line
rt_pm_base  = rt_pm_state+49    ; the page in PMBASE
rt_pm_sizem = rt_pm_state+50    ; what SIZEM holds (the missiles share it)
rt_pm_rows  = rt_pm_state+51    ; the last row of a strip: $FF or $7F
rt_pm_bits  = rt_pm_state+52    ; the object's bits in a byte of its strip
rt_pm_keep  = rt_pm_state+53    ; the bits of the others
rt_pm_nshl  = rt_pm_state+54    ; the shape to draw: address,
rt_pm_nshh  = rt_pm_state+55
rt_pm_nlen  = rt_pm_state+56    ; rows,
rt_pm_ny    = rt_pm_state+57    ; first row
rt_pm_nr    = rt_pm_state+58    ; working places of the redraw
rt_pm_i     = rt_pm_state+59
rt_pm_r     = rt_pm_state+60
rt_pm_dos   = rt_pm_state+61    ; 2: DOSVEC as it was

; Per mode (single line, double line): the first page ANTIC reads, from
; which byte of it, the page after the block, the SDMCTL bits.
rt_pmg_from
        .BYTE 3, 1
rt_pmg_low
        .BYTE $00, $80
rt_pmg_to
        .BYTE 8, 4
rt_pmg_dma
        .BYTE $1C, $0C
rt_pm_rep
        .BYTE $00, $55, $AA, $FF        ; a two-bit value in all four places
rt_pm_mbits
        .BYTE $03, $0C, $30, $C0        ; missile m's bits
rt_pm_prior
        .BYTE 1                 ; GPRIOR's bits 0-5, put back after GRAPHICS
rt_pm_mem
        .BYTE >kvl_pm_block     ; the block's page

; ---- Start and end ------------------------------------------------------------

; rt_pm_hook: the start of a program with these words: the state cleared,
; DOSVEC pointed at rt_pm_exit_dos. Spoils A, X.
rt_pm_hook
        LDX #RTPMSTATE-3
        LDA #0
rt_pm_hook_clear
        STA rt_pm_state,X
        DEX
        BPL rt_pm_hook_clear
        LDA DOSVEC
        STA rt_pm_dos
        LDA DOSVEC+1
        STA rt_pm_dos+1
        LDA #<rt_pm_exit_dos
        STA DOSVEC
        LDA #>rt_pm_exit_dos
        STA DOSVEC+1
        RTS

; rt_pm_exit_dos: on the way to DOS (an error's end, RESET): the players
; off, DOSVEC back and on through it.
rt_pm_exit_dos
        LDA #0
        JSR rt_pm_mode_a
        LDA rt_pm_dos
        STA DOSVEC
        LDA rt_pm_dos+1
        STA DOSVEC+1
        JMP (DOSVEC)

; rt_pm_bytes: error 3 unless the high bytes of rt_size, rt_to and rt_from
; are 0; rt_pm_bytes2 looks at rt_to and rt_from, rt_pm_bytes1 at rt_from.
rt_pm_bytes
        LDA rt_size+1
        BNE rt_pm_bad
rt_pm_bytes2
        LDA rt_to+1
        BNE rt_pm_bad
rt_pm_bytes1
        LDA rt_from+1
        BNE rt_pm_bad
        RTS
rt_pm_bad
        LDA #3
        JMP rt_error

; rt_pm_value: FR0 = A as a number.
rt_pm_value
        STA FR0
        LDA #0
        STA FR0+1
        JMP kvl_ifp

; ---- On and off -----------------------------------------------------------------

; rt_pm_graphics: PMGRAPHICS m: rt_from = m.
rt_pm_graphics
        JSR rt_pm_bytes1
        LDA rt_from

; rt_pm_mode_a: PMGRAPHICS with the mode in A (3 and up count as 0): off
; first in any case; 1 on in single-line, 2 in double-line resolution.
; Spoils A, X, Y.
rt_pm_mode_a
        CMP #3
        BCC rt_pm_mode_keep
        LDA #0
rt_pm_mode_keep
        PHA
        LDA #0
        STA GRACTL
        STA rt_pm_mode
        STA rt_pm_sizem
        LDX #7
rt_pm_mode_off
        STA HPOSP0,X
        STA rt_pm_x,X
        STA rt_pm_y,X
        STA rt_pm_len,X
        DEX
        BPL rt_pm_mode_off
        LDX #PMGREGS-1
rt_pm_mode_regs
        STA SIZEP0,X
        DEX
        BPL rt_pm_mode_regs
        LDA #1
        LDX #7
rt_pm_mode_width
        STA rt_pm_w,X
        DEX
        BPL rt_pm_mode_width
        LDA SDMCTL
        AND #PMDMAOFF
        STA SDMCTL
        PLA
        BNE rt_pm_mode_on
        RTS
rt_pm_mode_on
        STA rt_pm_mode
        TAX
        LDA #$FF                ; the last row of a strip
        CPX #1
        BEQ rt_pm_mode_rows
        LDA #$7F
rt_pm_mode_rows
        STA rt_pm_rows
        DEX
        LDA rt_pm_mem
        STA rt_pm_base
        STA PMBASE
        CLC                     ; what ANTIC reads zeroed
        ADC rt_pmg_from,X
        STA rt_dst+1
        LDA rt_pm_mem
        CLC
        ADC rt_pmg_to,X
        STA rt_pm_r
        LDA #0
        STA rt_dst
        LDY rt_pmg_low,X
rt_pm_mode_zero
        STA (rt_dst),Y
        INY
        BNE rt_pm_mode_zero
        INC rt_dst+1
        LDY rt_dst+1
        CPY rt_pm_r
        LDY #0
        BCC rt_pm_mode_zero
        LDA SDMCTL
        ORA rt_pmg_dma,X
        STA SDMCTL
        LDA #1
        STA rt_pm_prior
        LDA GPRIOR
        AND #PMMODEKEEP
        ORA #1
        STA GPRIOR
        LDA #3
        STA GRACTL
        RTS

; rt_pm_regfx: after GRAPHICS, which opens the screen with SDMCTL $22:
; while PM graphics is on its bits and the priority are put back.
rt_pm_regfx
        LDX rt_pm_mode
        BEQ rt_pm_regfx_done
        LDA SDMCTL
        AND #PMDMAOFF
        ORA rt_pmg_dma-1,X
        STA SDMCTL
        LDA GPRIOR
        AND #PMMODEKEEP
        ORA rt_pm_prior
        STA GPRIOR
rt_pm_regfx_done
        RTS

; ---- Strips and shapes --------------------------------------------------------------

; rt_pm_address: X = the object, PM graphics on: rt_dst = its strip (a
; player's own, the missiles' shared one). X kept; spoils A.
rt_pm_address
        LDA #0
        STA rt_dst
        LDA rt_pm_mode
        CMP #2
        BEQ rt_pm_address_double
        LDA #3                  ; single line: the missiles at 768,
        CPX #4
        BCS rt_pm_address_page
        TXA                     ; player p at 1024 + 256p
        CLC
        ADC #4
rt_pm_address_page
        CLC
        ADC rt_pm_mem
        STA rt_dst+1
        RTS
rt_pm_address_double
        LDA #1                  ; double line: the missiles at 384,
        CPX #4
        BCS rt_pm_address_half
        TXA                     ; player p at 512 + 128p
        LSR A
        ROR rt_dst
        ADC #2
        JMP rt_pm_address_page
rt_pm_address_half
        LDY #$80
        STY rt_dst
        JMP rt_pm_address_page

; rt_pm_strip: X = the object: rt_dst = its strip, rt_pm_bits its bits
; in a byte of it, rt_pm_keep the others'; the carry set when PM graphics
; is off. X kept; spoils A, Y.
rt_pm_strip
        LDA rt_pm_mode
        BNE rt_pm_strip_on
        SEC
        RTS
rt_pm_strip_on
        JSR rt_pm_address
        LDA #$FF
        CPX #4
        BCC rt_pm_strip_bits
        LDA rt_pm_mbits-4,X
rt_pm_strip_bits
        STA rt_pm_bits
        EOR #$FF
        STA rt_pm_keep
        CLC
        RTS

; rt_pm_shape_in: the string in rt_src, rt_size is the shape to draw; 256
; rows or more is error 3.
rt_pm_shape_in
        LDA rt_size+1
        BNE rt_pm_bad
        LDA rt_src
        STA rt_pm_nshl
        LDA rt_src+1
        STA rt_pm_nshh
        LDA rt_size
        STA rt_pm_nlen
        RTS

; rt_pm_redraw: X = the object: the shape in rt_pm_nshl/nshh, rt_pm_nlen
; rows, from row rt_pm_ny. The rows of the old shape the new one does not
; cover lose the object's bits, the new rows get them; while PM graphics
; is off only the state changes. A player whose old and new shapes both
; lie inside the strip takes a faster way to the same bytes. X kept;
; spoils A, Y, rt_dst, rt_tmp16.
rt_pm_redraw
        JSR rt_pm_strip
        BCS rt_pm_redraw_state
        CPX #4
        BCS rt_pm_redraw_general
        LDA rt_pm_nlen          ; the new shape's last row, inside the strip?
        BEQ rt_pm_redraw_general
        SEC
        SBC #1
        CLC
        ADC rt_pm_ny
        BCS rt_pm_redraw_general
        STA rt_pm_i
        CMP rt_pm_rows
        BEQ rt_pm_redraw_old
        BCS rt_pm_redraw_general
rt_pm_redraw_old
        LDA rt_pm_len,X         ; and the old one's
        BEQ rt_pm_redraw_fast
        SEC
        SBC #1
        CLC
        ADC rt_pm_y,X
        BCS rt_pm_redraw_general
        CMP rt_pm_rows
        BEQ rt_pm_redraw_fast
        BCS rt_pm_redraw_general

; The fast way: the old rows outside the new shape zeroed, the new shape
; copied in.
rt_pm_redraw_fast
        LDA rt_pm_len,X
        STA rt_pm_nr
        LDY rt_pm_y,X
rt_pm_redraw_fast_old
        LDA rt_pm_nr
        BEQ rt_pm_redraw_fast_new
        CPY rt_pm_ny
        BCC rt_pm_redraw_fast_zero
        CPY rt_pm_i
        BEQ rt_pm_redraw_fast_keep
        BCC rt_pm_redraw_fast_keep
rt_pm_redraw_fast_zero
        LDA #0
        STA (rt_dst),Y
rt_pm_redraw_fast_keep
        INY
        DEC rt_pm_nr
        JMP rt_pm_redraw_fast_old
rt_pm_redraw_fast_new
        LDA rt_pm_nshl          ; rt_tmp16 = the shape less its first row
        SEC
        SBC rt_pm_ny
        STA rt_tmp16
        LDA rt_pm_nshh
        SBC #0
        STA rt_tmp16+1
        LDY rt_pm_ny
rt_pm_redraw_fast_copy
        LDA (rt_tmp16),Y
        STA (rt_dst),Y
        CPY rt_pm_i
        BEQ rt_pm_redraw_state
        INY
        BNE rt_pm_redraw_fast_copy

; The object's state takes the new shape.
rt_pm_redraw_state
        LDA rt_pm_ny
        STA rt_pm_y,X
        LDA rt_pm_nlen
        STA rt_pm_len,X
        LDA rt_pm_nshl
        STA rt_pm_shl,X
        LDA rt_pm_nshh
        STA rt_pm_shh,X
        RTS

; The general way, rows counted round the strip's end.
rt_pm_redraw_general
        LDA rt_pm_len,X
        STA rt_pm_nr
        LDA rt_pm_y,X
        STA rt_pm_r
rt_pm_redraw_clear
        LDA rt_pm_nr
        BEQ rt_pm_redraw_draw
        LDA rt_pm_r
        AND rt_pm_rows
        TAY
        SEC                     ; covered by the new shape?
        SBC rt_pm_ny
        AND rt_pm_rows
        CMP rt_pm_nlen
        BCC rt_pm_redraw_covered
        LDA (rt_dst),Y
        AND rt_pm_keep
        STA (rt_dst),Y
rt_pm_redraw_covered
        INC rt_pm_r
        DEC rt_pm_nr
        JMP rt_pm_redraw_clear
rt_pm_redraw_draw
        LDA rt_pm_nshl
        STA rt_tmp16
        LDA rt_pm_nshh
        STA rt_tmp16+1
        LDA #0
        STA rt_pm_i
rt_pm_redraw_row
        LDY rt_pm_i
        CPY rt_pm_nlen
        BCS rt_pm_redraw_state
        LDA (rt_tmp16),Y
        CPX #4
        BCC rt_pm_redraw_bits
        AND #3                  ; a missile: bits 0-1, in its two bits
        TAY
        LDA rt_pm_rep,Y
rt_pm_redraw_bits
        AND rt_pm_bits
        STA rt_pm_r
        LDA rt_pm_i
        CLC
        ADC rt_pm_ny
        AND rt_pm_rows
        TAY
        LDA (rt_dst),Y
        AND rt_pm_keep
        ORA rt_pm_r
        STA (rt_dst),Y
        INC rt_pm_i
        JMP rt_pm_redraw_row

; rt_pm_width_a: X = the object, A = the width: 2 and 4 double and
; quadruple it, anything else is 1. X kept; spoils A, Y.
rt_pm_width_a
        LDY #0
        CMP #2
        BEQ rt_pm_width_2
        CMP #4
        BEQ rt_pm_width_4
        LDA #1
        BNE rt_pm_width_set
rt_pm_width_2
        LDY #1
        BNE rt_pm_width_set
rt_pm_width_4
        LDY #3
rt_pm_width_set
        STA rt_pm_w,X
        CPX #4
        BCS rt_pm_width_missile
        TYA
        STA SIZEP0,X
        RTS
rt_pm_width_missile
        LDA rt_pm_rep,Y         ; the size code in the missile's two bits
        AND rt_pm_mbits-4,X
        STA rt_pm_r
        LDA rt_pm_mbits-4,X
        EOR #$FF
        AND rt_pm_sizem
        ORA rt_pm_r
        STA rt_pm_sizem
        STA SIZEM
        RTS

; rt_pm_object: X = rt_to AND 7.
rt_pm_object
        LDA rt_to
        AND #7
        TAX
        RTS

; ---- The statements ---------------------------------------------------------------

; rt_pm_create: PMCREATE n,S$,w,x,y: rt_to = n, the string, rt_from = w,
; rt_dst = x, rt_tmp2 = y.
rt_pm_create
        JSR rt_pm_bytes2
        LDA rt_dst+1
        ORA rt_tmp2+1
        BNE rt_pm_bad
        JSR rt_pm_shape_in
        JSR rt_pm_object
        LDA rt_tmp2
        STA rt_pm_ny
        LDA rt_dst
        STA HPOSP0,X
        STA rt_pm_x,X
        LDA rt_from
        JSR rt_pm_width_a
        JMP rt_pm_redraw

; rt_pm_shape: PMSHAPE n,S$: another shape from the same first row.
rt_pm_shape
        LDA rt_to+1
        BNE rt_pm_bad
        JSR rt_pm_shape_in
        JSR rt_pm_object
        LDA rt_pm_y,X
        STA rt_pm_ny
        JMP rt_pm_redraw

; rt_pm_move: PMMOVE n,x,y: rt_to = n, rt_from = x, rt_size = y.
rt_pm_move
        JSR rt_pm_bytes
        JSR rt_pm_object
        LDA rt_from
        STA HPOSP0,X
        STA rt_pm_x,X
        LDA rt_size
        JMP rt_pm_vpos_a

; rt_pm_vpos: PMVPOS n,y: rt_to = n, rt_from = y.
rt_pm_vpos
        JSR rt_pm_bytes2
        JSR rt_pm_object
        LDA rt_from

; rt_pm_vpos_a: X = the object, A = its first row: the shape drawn there
; again; without a shape only the row is kept.
rt_pm_vpos_a
        STA rt_pm_ny
        LDA rt_pm_len,X
        BNE rt_pm_vpos_shape
        LDA rt_pm_ny
        STA rt_pm_y,X
        RTS
rt_pm_vpos_shape
        STA rt_pm_nlen
        LDA rt_pm_shl,X
        STA rt_pm_nshl
        LDA rt_pm_shh,X
        STA rt_pm_nshh
        JMP rt_pm_redraw

; rt_pm_hpos: PMHPOS n,x: rt_to = n, rt_from = x.
rt_pm_hpos
        JSR rt_pm_bytes2
        JSR rt_pm_object
        LDA rt_from
        STA HPOSP0,X
        STA rt_pm_x,X
        RTS

; rt_pm_clear: PMCLEAR n: rt_from = n. The object's bits cleared in its
; whole strip, its shape forgotten.
rt_pm_clear
        JSR rt_pm_bytes1
        LDA rt_from
        AND #7
        TAX
        LDA #0
        STA rt_pm_len,X
        JSR rt_pm_strip
        BCS rt_pm_clear_done
        LDY #0
rt_pm_clear_next
        LDA (rt_dst),Y
        AND rt_pm_keep
        STA (rt_dst),Y
        CPY rt_pm_rows
        BEQ rt_pm_clear_done
        INY
        BNE rt_pm_clear_next
rt_pm_clear_done
        RTS

; rt_pm_width: PMWIDTH n,w: rt_to = n, rt_from = w.
rt_pm_width
        JSR rt_pm_bytes2
        JSR rt_pm_object
        LDA rt_from
        JMP rt_pm_width_a

; rt_pm_color: PMCOLOR n,hue,lum: rt_to = n, rt_from = hue, rt_size =
; lum. A missile has its player's colour.
rt_pm_color
        JSR rt_pm_bytes
        LDA rt_to
        AND #3
        TAX
        LDA rt_from
        ASL A
        ASL A
        ASL A
        ASL A
        STA rt_pm_r
        LDA rt_size
        AND #$0F
        ORA rt_pm_r
        STA PCOLR0,X
        RTS

; rt_pm_priority: PMPRIORITY p: rt_from = p; the GTIA mode bits kept.
rt_pm_priority
        JSR rt_pm_bytes1
        LDA rt_from
        AND #$3F
        STA rt_pm_prior
        LDA GPRIOR
        AND #PMMODEKEEP
        ORA rt_pm_prior
        STA GPRIOR
        RTS

; rt_pm_hitclr: HITCLR: every collision forgotten.
rt_pm_hitclr
        STA HITCLR
        RTS

; rt_pm_wait: PMWAIT: until the frame counter ticks, or until VCOUNT
; reaches the vertical blank after having been above it. Spoils A, X.
rt_pm_wait
        LDA RTCLOK+2
rt_pm_wait_blank
        CMP RTCLOK+2
        BNE rt_pm_wait_done
        LDX VCOUNT
        CPX #PMVBLANK
        BCS rt_pm_wait_blank
rt_pm_wait_frame
        CMP RTCLOK+2
        BNE rt_pm_wait_done
        LDX VCOUNT
        CPX #PMVBLANK
        BCC rt_pm_wait_frame
rt_pm_wait_done
        RTS

; ---- The functions --------------------------------------------------------------

; rt_pm_adr: PMADR(n): rt_from = n. FR0 = the strip's address, 0 while
; PM graphics is off.
rt_pm_adr
        JSR rt_pm_bytes1
        LDA rt_from
        AND #7
        TAX
        LDA #0
        STA FR0
        STA FR0+1
        LDA rt_pm_mode
        BEQ rt_pm_adr_done
        JSR rt_pm_address
        LDA rt_dst
        STA FR0
        LDA rt_dst+1
        STA FR0+1
rt_pm_adr_done
        JMP kvl_ifp

; rt_pm_getx, rt_pm_gety: PMX(n), PMY(n): rt_from = n.
rt_pm_getx
        JSR rt_pm_bytes1
        LDA rt_from
        AND #7
        TAX
        LDA rt_pm_x,X
        JMP rt_pm_value
rt_pm_gety
        JSR rt_pm_bytes1
        LDA rt_from
        AND #7
        TAX
        LDA rt_pm_y,X
        JMP rt_pm_value

; rt_pm_hitreg: X = the register offset of object rt_from among the
; collision registers: players read the P ones, missiles the M ones.
rt_pm_hitreg
        JSR rt_pm_bytes1
        LDA rt_from
        AND #7
        EOR #4
        TAX
        RTS

; rt_pm_hitpf: PMHITPF(n): the playfield colours n met since HITCLR.
rt_pm_hitpf
        JSR rt_pm_hitreg
        LDA M0PF,X
        AND #$0F
        JMP rt_pm_value

; rt_pm_hitpm: PMHITPM(n): the players n met.
rt_pm_hitpm
        JSR rt_pm_hitreg
        LDA M0PL,X
        AND #$0F
        JMP rt_pm_value

; rt_pm_hit: PMHIT(n,c): rt_to = n, rt_from = c. 1 when n met player c
; (0-3) or playfield c-4 (4-7).
rt_pm_hit
        JSR rt_pm_bytes2
        LDA rt_to
        AND #7
        EOR #4
        TAX
        LDA rt_from
        CMP #4
        BCS rt_pm_hit_field
        LDA M0PL,X
        JMP rt_pm_hit_bit
rt_pm_hit_field
        LDA M0PF,X
rt_pm_hit_bit
        STA rt_pm_r
        LDA rt_from
        AND #3
        TAY
        LDA rt_pm_r
rt_pm_hit_shift
        DEY
        BMI rt_pm_hit_done
        LSR A
        JMP rt_pm_hit_shift
rt_pm_hit_done
        AND #1
        JMP rt_pm_value

; rt_pmo_test: X and Y = two objects: the carry set when X starts before
; the end of Y in both directions (an end past 255 counts as passed): rows,
; and colour clocks, 8 a width unit for a player and 2 for a missile.
rt_pmo_test
        LDA rt_pm_y,Y
        CLC
        ADC rt_pm_len,Y
        BCS rt_pmo_test_columns
        STA rt_pm_r
        LDA rt_pm_y,X
        CMP rt_pm_r
        BCS rt_pmo_test_no
rt_pmo_test_columns
        LDA rt_pm_w,Y
        ASL A
        CPY #4
        BCS rt_pmo_test_units
        ASL A
        ASL A
rt_pmo_test_units
        CLC
        ADC rt_pm_x,Y
        BCS rt_pmo_test_yes
        STA rt_pm_r
        LDA rt_pm_x,X
        CMP rt_pm_r
        BCS rt_pmo_test_no
rt_pmo_test_yes
        SEC
        RTS
rt_pmo_test_no
        CLC
        RTS

; rt_pm_overlap: PMOVERLAP(a,b): rt_to = a, rt_from = b. 1 when the two
; objects' rectangles overlap; 0 when not, or when either has no shape.
rt_pm_overlap
        JSR rt_pm_bytes2
        JSR rt_pm_object
        LDA rt_from
        AND #7
        TAY
        LDA rt_pm_len,X
        BEQ rt_pm_overlap_no
        LDA rt_pm_len,Y
        BEQ rt_pm_overlap_no
        JSR rt_pmo_test
        BCC rt_pm_overlap_no
        STX rt_pm_i             ; the other way round
        TYA
        TAX
        LDY rt_pm_i
        JSR rt_pmo_test
        BCC rt_pm_overlap_no
        LDA #1
        JMP rt_pm_value
rt_pm_overlap_no
        LDA #0
        JMP rt_pm_value
