; ======================================================================
; Turbo-BASIC XL's TEXT and CIRCLE on the graphics screen. TEXT writes the
; screen memory through the facts of the mode that rt_gfx works out
; (17_tb_screen.asm); CIRCLE puts its points through the screen handler's
; own PUT routine, as the interpreter does.
; ======================================================================

; ---- TEXT --------------------------------------------------------------------

; rt_text_keep: the string of TEXT, worked out before its x and y (which
; may use the places a string travels in): its address in rt_gstr, its
; length in rt_glen (255 for 256 or more: the rest is off the screen).
rt_text_keep
        LDA rt_src
        STA rt_gstr
        LDA rt_src+1
        STA rt_gstr+1
        LDA rt_size
        LDX rt_size+1
        BEQ rt_text_keep_length
        LDA #255
rt_text_keep_length
        STA rt_glen
        RTS

; rt_text: TEXT x,y,A$ (rt_from, rt_to, the kept string): each character's
; eight-by-eight picture from the character set at CHBAS drawn with its top
; left corner at the point, a set bit in rt_colour, a clear one empty
; (inverse characters reversed); characters eight points apart. What
; falls off the right edge or below the last row of the full screen (a
; text window hides some of them, not their memory) is left out. In a
; mode of one bit a point, with x a multiple of 8, each row of a picture
; is stored as one screen byte. Spoils A, X, Y, rt_dst, rt_tmp2.
rt_text
        JSR rt_gfx
        LDA rt_to+1
        BNE rt_text_done
        LDA rt_to
        STA rt_gty
        LDA rt_from
        STA rt_gtx
        LDA rt_from+1
        STA rt_gtx+1
        LDA #0
        STA rt_gchr
rt_text_char
        LDA rt_gchr
        CMP rt_glen
        BCS rt_text_done
        LDA rt_gtx
        CMP rt_gwid
        LDA rt_gtx+1
        SBC rt_gwid+1
        BCC rt_text_picture
rt_text_done
        RTS
; The picture: CHBAS times 256 + 8 times the character's screen code, in
; rt_tmp2; rt_ginv = $FF for an inverse character.
rt_text_picture
        LDA rt_gstr
        STA rt_tmp2
        LDA rt_gstr+1
        STA rt_tmp2+1
        LDY rt_gchr
        LDA (rt_tmp2),Y
        LDX #0
        ASL
        BCC rt_text_plain
        LDX #$FF
rt_text_plain
        STX rt_ginv
        LSR
        JSR rt_internal
        LDX #0
        STX rt_tmp2+1
        ASL
        ROL rt_tmp2+1
        ASL
        ROL rt_tmp2+1
        ASL
        ROL rt_tmp2+1
        STA rt_tmp2
        LDA rt_tmp2+1
        CLC
        ADC CHBAS
        STA rt_tmp2+1
        LDA #0
        STA rt_gline
rt_text_row
        LDA rt_gty
        CLC
        ADC rt_gline
        BCS rt_text_next_char
        CMP rt_ghgt
        BCS rt_text_next_char
        JSR rt_grow
        LDY rt_gline
        LDA (rt_tmp2),Y
        EOR rt_ginv
        STA rt_gbits
        LDA rt_gsh
        CMP #3
        BNE rt_text_points
        LDA rt_gtx
        AND #7
        BNE rt_text_points
        LDA rt_gtx+1            ; the whole row of the picture as one byte
        LSR
        LDA rt_gtx
        ROR
        LSR
        LSR
        CLC
        ADC rt_gbpr
        TAY
        LDA rt_gcol
        BEQ rt_text_byte
        LDA rt_gbits
rt_text_byte
        STA (rt_dst),Y
        JMP rt_text_next_row
rt_text_points
        LDA rt_gtx
        STA rt_gx
        LDA rt_gtx+1
        STA rt_gx+1
        JSR rt_gat
        LDA #8
        STA rt_gcnt
rt_text_bit
        LDA rt_gx
        CMP rt_gwid
        LDA rt_gx+1
        SBC rt_gwid+1
        BCS rt_text_next_row
        JSR rt_gself
        LDA rt_gmask
        EOR #$FF
        AND (rt_dst),Y
        ASL rt_gbits
        BCC rt_text_clear
        ORA rt_gval
rt_text_clear
        STA (rt_dst),Y
        JSR rt_gnext
        DEC rt_gcnt
        BNE rt_text_bit
rt_text_next_row
        INC rt_gline
        LDA rt_gline
        CMP #8
        BCC rt_text_row
rt_text_next_char
        CLC
        LDA rt_gtx
        ADC #8
        STA rt_gtx
        BCC rt_text_next_index
        INC rt_gtx+1
rt_text_next_index
        INC rt_gchr
        JMP rt_text_char

; ---- CIRCLE ------------------------------------------------------------------

; rt_cir_mul: rt_cir_p (three bytes, low first) = rt_cir_q (a byte) times
; rt_cir_m (a word). rt_cir_q is used up. Spoils A, X.
rt_cir_mul
        LDA #0
        STA rt_cir_p
        STA rt_cir_p+1
        STA rt_cir_p+2
        LDX #8
rt_cir_mul_bit
        ASL rt_cir_p
        ROL rt_cir_p+1
        ROL rt_cir_p+2
        ASL rt_cir_q
        BCC rt_cir_mul_next
        CLC
        LDA rt_cir_p
        ADC rt_cir_m
        STA rt_cir_p
        LDA rt_cir_p+1
        ADC rt_cir_m+1
        STA rt_cir_p+1
        LDA rt_cir_p+2
        ADC #0
        STA rt_cir_p+2
rt_cir_mul_next
        DEX
        BNE rt_cir_mul_bit
        RTS

; rt_cir_square: rt_cir_p = A times A. Spoils A, X.
rt_cir_square
        STA rt_cir_q
        STA rt_cir_m
        LDA #0
        STA rt_cir_m+1
        JMP rt_cir_mul

; rt_circle3: CIRCLE x,y,r: r is both radii.
rt_circle3
        LDA rt_size
        STA rt_size2
        LDA rt_size+1
        STA rt_size2+1
; rt_circle: CIRCLE x,y,r,r2 (rt_from, rt_to, rt_size, rt_size2), in
; rt_colour: the horizontal radius rx is r (0 taken as 1), the vertical ry
; is r2; error 3 for a radius of 256 or more. In whole numbers: a = rx*rx,
; b = ry*ry, S = rx*b, T = E = 0, x = rx, y = 0; the four points (cx+x,
; cy+y), (cx+x, cy-y), (cx-x, cy+y), (cx-x, cy-y) in this order; then
; while E is not below 0: y+1, T+a, E-T; otherwise, unless x is 0 (the
; end): x-1, S-b, E+S. The cursor is left at 0,0. Spoils A, X, Y, rt_tmp16.
rt_circle
        LDA rt_size+1
        ORA rt_size2+1
        BEQ rt_circle_radii
        LDA #3
        JMP rt_error
rt_circle_radii
        LDA rt_size
        BNE rt_circle_rx
        LDA #1
rt_circle_rx
        STA rt_cir_x
        JSR rt_cir_square
        LDA rt_cir_p
        STA rt_cir_a
        LDA rt_cir_p+1
        STA rt_cir_a+1
        LDA rt_size2
        JSR rt_cir_square
        LDA rt_cir_p
        STA rt_cir_b
        STA rt_cir_m
        LDA rt_cir_p+1
        STA rt_cir_b+1
        STA rt_cir_m+1
        LDA rt_cir_x
        STA rt_cir_q
        JSR rt_cir_mul
        LDX #2
rt_circle_start
        LDA rt_cir_p,X
        STA rt_cir_s,X
        LDA #0
        STA rt_cir_t,X
        STA rt_cir_e,X
        DEX
        BPL rt_circle_start
        STA rt_cir_y
rt_circle_step
        JSR rt_cir_right
        JSR rt_cir_down
        JSR rt_cir_up
        JSR rt_cir_left
        JSR rt_cir_down
        JSR rt_cir_up
        LDA rt_cir_e+2
        BMI rt_circle_inward
        INC rt_cir_y            ; y + 1, T + a, E - T
        CLC
        LDA rt_cir_t
        ADC rt_cir_a
        STA rt_cir_t
        LDA rt_cir_t+1
        ADC rt_cir_a+1
        STA rt_cir_t+1
        LDA rt_cir_t+2
        ADC #0
        STA rt_cir_t+2
        SEC
        LDA rt_cir_e
        SBC rt_cir_t
        STA rt_cir_e
        LDA rt_cir_e+1
        SBC rt_cir_t+1
        STA rt_cir_e+1
        LDA rt_cir_e+2
        SBC rt_cir_t+2
        STA rt_cir_e+2
        JMP rt_circle_step
rt_circle_inward
        LDA rt_cir_x
        BEQ rt_circle_done
        DEC rt_cir_x            ; x - 1, S - b, E + S
        SEC
        LDA rt_cir_s
        SBC rt_cir_b
        STA rt_cir_s
        LDA rt_cir_s+1
        SBC rt_cir_b+1
        STA rt_cir_s+1
        LDA rt_cir_s+2
        SBC #0
        STA rt_cir_s+2
        CLC
        LDA rt_cir_e
        ADC rt_cir_s
        STA rt_cir_e
        LDA rt_cir_e+1
        ADC rt_cir_s+1
        STA rt_cir_e+1
        LDA rt_cir_e+2
        ADC rt_cir_s+2
        STA rt_cir_e+2
        JMP rt_circle_step
rt_circle_done
        LDA #0
        STA ROWCRS
        STA COLCRS
        STA COLCRS+1
        RTS

; rt_cir_right, rt_cir_left: the column of the next points, cx + x or
; cx - x, into rt_tmp16. Spoil A.
rt_cir_right
        CLC
        LDA rt_from
        ADC rt_cir_x
        STA rt_tmp16
        LDA rt_from+1
        ADC #0
        STA rt_tmp16+1
        RTS

rt_cir_left
        SEC
        LDA rt_from
        SBC rt_cir_x
        STA rt_tmp16
        LDA rt_from+1
        SBC #0
        STA rt_tmp16+1
        RTS

; rt_cir_down, rt_cir_up: the point in the row cy + y or cy - y, drawn
; only when that row (on two bytes) is below 256.
rt_cir_down
        CLC
        LDA rt_to
        ADC rt_cir_y
        TAX
        LDA rt_to+1
        ADC #0
        BNE rt_cir_off
        TXA
        JMP rt_cir_put

rt_cir_up
        SEC
        LDA rt_to
        SBC rt_cir_y
        TAX
        LDA rt_to+1
        SBC #0
        BNE rt_cir_off
        TXA
; rt_cir_put: the point at the column rt_tmp16 and the row A, put by the
; screen handler's own PUT routine as the interpreter calls it: its
; address less one from channel 6's ICPTL/ICPTH pushed and returned into,
; with A = rt_colour and Y = $5C. The handler returns to the caller; its
; answer is not looked at, so a point off the screen is simply not there.
rt_cir_put
        STA ROWCRS
        LDA rt_tmp16
        STA COLCRS
        LDA rt_tmp16+1
        STA COLCRS+1
        LDA ICPTH+SCREENCH
        PHA
        LDA ICPTL+SCREENCH
        PHA
        LDX #SCREENCH
        LDA rt_colour
        LDY #$5C
rt_cir_off
        RTS
