; A program in the part of the source language that ca65 reads the same way:
; equates, first-column labels with colons, every addressing mode, forward and
; backward branches, data lists and simple expressions. The test assembles it
; with both assemblers at $2000 and compares the bytes.

ptr     = $80
tmp     = $82
count   = $84
result  = $85
CIOV    = $E456
ICCOM   = $0342
ICBAL   = $0344
ICBLL   = $0348
LINELEN = 40
COLS    = LINELEN/4
SCREEN  = $4000

start:  cld
        ldx #$FF
        txs
        lda #<message
        sta ptr
        lda #>message
        sta ptr+1
        jsr print
        lda #7
        ldx #9
        jsr multiply
        sta result
        jsr fill
        jsr sum_table
        jsr shifts
        ldx #0
        jsr dispatch
        ldx #2
        jsr dispatch
        jmp (vector)

; Prints the zero-terminated text at (ptr) through CIO channel 0.
print:  ldy #0
@next:  lda (ptr),y
        beq @done
        sta buffer,y
        iny
        bne @next
@done:  sty ICBLL
        lda #0
        sta ICBLL+1
        lda #<buffer
        sta ICBAL
        lda #>buffer
        sta ICBAL+1
        lda #$0B
        sta ICCOM
        ldx #0
        jsr CIOV
        rts

; A times X, 8 by 8 bits, the product in A (low byte).
multiply:
        sta tmp
        stx count
        lda #0
        ldx #8
mloop:  lsr count
        bcc mskip
        clc
        adc tmp
mskip:  asl tmp
        dex
        bne mloop
        rts

; Fills a screen line with a pattern, using absolute,X and zero page,X.
fill:   ldx #LINELEN-1
floop:  txa
        and #%00000111
        ora #'A'
        sta SCREEN,x
        sta z:tmp,x
        dex
        bpl floop
        ldy #COLS
yloop:  lda table-1,y
        sta SCREEN+LINELEN,y
        dey
        bne yloop
        rts

; Sums the table into a 16-bit result with carry.
sum_table:
        lda #0
        sta result
        sta result+1
        ldx #table_end-table
sloop:  lda result
        clc
        adc table-1,x
        sta result
        lda result+1
        adc #0
        sta result+1
        dex
        bne sloop
        sec
        lda result
        sbc #1
        sta result
        lda result+1
        sbc #0
        sta result+1
        rts

; Memory shifts and rotations, BIT, increments and compares.
shifts: asl tmp
        lsr tmp,x
        rol SCREEN
        ror SCREEN,x
        asl a
        lsr
        rol
        ror a
        inc tmp
        dec tmp,x
        inc SCREEN+1
        dec SCREEN+2,x
        bit tmp
        bit SCREEN
        bmi neg
        bvs ovf
        bvc ovf
neg:    cmp #$10
        cpx tmp
        cpy SCREEN
        cmp (ptr,x)
        eor (ptr),y
        ora SCREEN,y
        ldx tmp,y
        stx tmp,y
        sty tmp,x
        ldy SCREEN,x
ovf:    php
        pha
        pla
        plp
        sed
        cld
        sei
        cli
        clv
        sec
        clc
        tay
        tya
        tsx
        txs
        inx
        iny
        dex
        dey
        nop
        bcs shdone
        beq shdone
        bne shdone
shdone: rts

; Jumps through a table of routine addresses minus one (X = 2 * index).
dispatch:
        lda jumps+1,x
        pha
        lda jumps,x
        pha
        rts

first:  lda #1
        rts
second: lda #2
        rts
idle:   jmp idle
        rti
        brk

jumps:  .word first-1, second-1
vector: .word idle
message: .byte "HELLO", $9B, 0
table:  .byte 1, 2, 3, 4, 5, 6, 7, 8, 9, 10
table_end:
        .byte <start, >start, <message, >message
        .byte 3*4+1, 100/7, 'z', 255-1
        .word table_end-table+1, *
buffer: .byte 0
