; ======================================================================
; Extended memory: bank detection, the access protocol every X statement
; and every text kept away from the code goes through, the loader of
; bank data, the --code-only check and the BASIC/DOS hook. The banks show
; at $4000-$7FFF one at a time, chosen through PORTB; the RAM under the OS
; ROM shows while PORTB bit 0 is clear. Everything up to rt_xm_end (at the
; end of the last extended-memory section) must lie below $4000: it runs
; while the window shows a bank.
;
; An access: rt_xm_enter turns a bank into a PORTB value, rt_xm_guard
; checks the addresses, rt_xm_high switches the ROM off when the access
; reaches $C000, rt_xm_on sets PORTB with interrupts masked and rt_xm_off
; puts PORTB and the flags back. Errors are raised only while PORTB is the
; program's: rt_error needs the ROM and the program's memory.
; ======================================================================

XMMAIN   = $92          ; PORTB bits of main memory: self-test off, CPU in main memory, BASIC off
XMANTIC  = $DF          ; clears bit 5: ANTIC sees the bank too
XMSEP    = $20          ; bit 5: ANTIC has an access bit of its own
XMWINLO  = $40          ; the window $4000-$7FFF, high bytes
XMWINHI  = $80
XMROMPG  = $C0          ; from this page the RAM under the ROM
NMIVEC   = $FFFA        ; the NMI vector (ROM's, or the copy under it)
FONTPG   = $E0          ; the ROM's font $E000-$E3FF
FONTEND  = $E4
VBLANKLN = 125          ; VCOUNT from here on: after the vertical blank

; ---- The places of the section --------------------------------------------

rt_xm_tab
        .DS 64                  ; the PORTB value of bank 1, 2, ...
rt_xm_saved
        .DS 16                  ; the byte at $4000 in each combination
rt_xm_nosep
        .DS 1                   ; not 0: ANTIC sees what the CPU sees
rt_xm_old
        .DS 1                   ; PORTB as the program has it, read by every access
rt_xm_main
        .DS 1                   ; the byte at $4000 in main memory
rt_xm_orig
        .DS 1                   ; PORTB at the start of a program with XBANK or XANTIC
rt_xm_dos
        .DS 2                   ; DOSVEC as it was
rt_xm_p .DS 1                   ; the flags kept by an access
rt_xm_v1
        .DS 1                   ; PORTB for the destination side of an access
rt_xm_v2
        .DS 1                   ; and for its source side
rt_xm_n .DS 1                   ; a count
rt_xm_len
        .DS 2                   ; the bytes rt_xm_guard checks
rt_xm_first
        .DS 2                   ; their first address
rt_xm_last
        .DS 2                   ; and their last
rt_xm_top
        .DS 1                   ; PORTB with the ROM switched off (the font copy)
rt_xm_win
        .DS 1                   ; which sides of a move lie in the window
rt_xm_hi
        .DS 1                   ; the highest page an access touches
rt_xm_cmd
        .DS 1                   ; the CIO command of XBGET and XBPUT
rt_xm_st
        .DS 1                   ; a status, or a byte found
rt_xm_after
        .DS 2                   ; where the next lent string starts
rt_xm_str
        .DS 2                   ; the string being lent
rt_xm_slen
        .DS 2                   ; its length

; Places the program file sets.
rt_xm_count
        .BYTE 0                 ; how many banks were found
rt_xm_cpu
        .BYTE 0                 ; the bank XBANK chose
rt_xm_ant
        .BYTE 0                 ; the bank XANTIC chose
rt_xm_amask
        .BYTE $FF               ; $DF while XANTIC shows a bank
rt_xm_ready
        .BYTE 0                 ; 1 once the NMI vector and the font are under the ROM

; ---- Finding the banks ------------------------------------------------------

; Every combination of PORTB bits 7, 6, 5 and 1 with bits 2, 3 and 4 at 0
; and bit 0 at 1, tried from the last to the first.
rt_xm_combo
        .BYTE $01, $21, $41, $61, $81, $A1, $C1, $E1
        .BYTE $03, $23, $43, $63, $83, $A3, $C3, $E3

; rt_xm_init: finds the banks: rt_xm_count, rt_xm_tab and rt_xm_nosep.
; Each group of four banks is found through the combination that shows
; its first bank; the byte at $4000 of main memory and of every
; combination is put back. Interrupts masked throughout. Spoils A, X, Y.
rt_xm_init
        PHP
        SEI
        LDA PORTB
        STA rt_xm_old
        LDA #$FF
        STA PORTB
        LDA $4000
        STA rt_xm_main
        LDX #15
rt_xm_init_keep
        LDA rt_xm_combo,X
        STA PORTB
        LDA $4000
        STA rt_xm_saved,X
        DEX
        BPL rt_xm_init_keep
        LDX #15
rt_xm_init_clear
        LDA rt_xm_combo,X
        STA PORTB
        LDA #0
        STA $4000
        DEX
        BPL rt_xm_init_clear
        LDA #$FF                ; main memory marked
        STA PORTB
        STA $4000
        LDA #0
        STA rt_xm_count
        STA rt_xm_nosep
        LDX #15
rt_xm_init_find
        LDA rt_xm_combo,X
        STA PORTB
        LDA $4000               ; not 0: main memory or a group found before
        BNE rt_xm_init_next
        DEC $4000
        LDA $4000
        BPL rt_xm_init_next     ; no RAM there
        LDA rt_xm_combo,X
        AND #XMSEP
        BNE rt_xm_init_group
        INC rt_xm_nosep
rt_xm_init_group
        LDY rt_xm_count
        LDA rt_xm_combo,X
        STA rt_xm_tab,Y
        ORA #$04
        STA rt_xm_tab+1,Y
        EOR #$0C
        STA rt_xm_tab+2,Y
        ORA #$04
        STA rt_xm_tab+3,Y
        INY
        INY
        INY
        INY
        STY rt_xm_count
rt_xm_init_next
        DEX
        BPL rt_xm_init_find
        LDX #15
rt_xm_init_back
        LDA rt_xm_combo,X
        STA PORTB
        LDA rt_xm_saved,X
        STA $4000
        DEX
        BPL rt_xm_init_back
        LDA #$FF
        STA PORTB
        LDA rt_xm_main
        STA $4000
        LDA rt_xm_old
        STA PORTB
        PLP
        RTS

; rt_xm_none: the start-up of a program that needs no bank search.
rt_xm_none
        RTS

; ---- The access protocol ----------------------------------------------------

; rt_xm_enter: X = the zero-page place of a bank (a word). A = its PORTB
; value: main memory for bank 0 (bit 5 as the program has it), else the
; bank's value, with bit 5 cleared while XANTIC shows a bank. Keeps PORTB
; in rt_xm_old. Error 60 for a bank that is not there. Spoils Y.
rt_xm_enter
        LDA PORTB
        STA rt_xm_old
        LDA 1,X
        BNE rt_xm_enter_none
        LDA 0,X
        BEQ rt_xm_enter_main
        CMP rt_xm_count
        BEQ rt_xm_enter_bank
        BCS rt_xm_enter_none
rt_xm_enter_bank
        TAY
        LDA rt_xm_tab-1,Y
        AND rt_xm_amask
        RTS
rt_xm_enter_main
        LDA rt_xm_old
        ORA #XMMAIN
        RTS
rt_xm_enter_none
        LDA #60
        JMP rt_error

; rt_xm_high: A = the highest page an access touches. From $C000 on the
; access needs the ROM off: bit 0 cleared in rt_xm_v1 and rt_xm_v2. The
; first time, the NMI vector and the ROM's font are put into the RAM under
; the ROM (rt_xm_ready), so that an NMI and ANTIC find them while the ROM
; is off. Spoils A, X, Y.
rt_xm_high
        CMP #XMROMPG
        BCC rt_xm_high_done
        LDA rt_xm_v1
        AND #$FE
        STA rt_xm_v1
        LDA rt_xm_v2
        AND #$FE
        STA rt_xm_v2
        LDA rt_xm_ready
        BNE rt_xm_high_done
        PHP
        SEI
        LDA rt_xm_old
        AND #$FE
        STA rt_xm_top
        TAX
rt_xm_high_wait
        LDA VCOUNT              ; after the vertical blank no NMI comes for a while
        CMP #VBLANKLN
        BCC rt_xm_high_wait
        STX PORTB
        LDA #<rt_xm_nmi
        STA NMIVEC
        LDA #>rt_xm_nmi
        STA NMIVEC+1
        LDA #FONTPG
        STA rt_xm_font_from+2
        STA rt_xm_font_to+2
        LDY #0
rt_xm_font_next
        LDA rt_xm_old           ; the ROM on to read ...
        STA PORTB
rt_xm_font_from
        LDA $E000,Y
        LDX rt_xm_top           ; ... and off to write
        STX PORTB
rt_xm_font_to
        STA $E000,Y
        INY
        BNE rt_xm_font_next
        INC rt_xm_font_from+2
        INC rt_xm_font_to+2
        LDA rt_xm_font_to+2
        CMP #FONTEND
        BNE rt_xm_font_next
        LDA rt_xm_old
        STA PORTB
        LDA #1
        STA rt_xm_ready
        PLP
rt_xm_high_done
        RTS

; rt_xm_nmi: an NMI while the ROM is off: the OS's handler runs with the
; program's PORTB and returns through rt_xm_nmi_back to the access's.
rt_xm_nmi
        PHA
        LDA PORTB
        PHA
        LDA rt_xm_old
        STA PORTB
        LDA #>rt_xm_nmi_back    ; an interrupt's return: address, then flags
        PHA
        LDA #<rt_xm_nmi_back
        PHA
        PHP
        JMP (NMIVEC)
rt_xm_nmi_back
        PLA
        STA PORTB
        PLA
        RTI

; rt_xm_on: X = the PORTB value: the flags kept, interrupts masked, PORTB
; set. Spoils A.
rt_xm_on
        PHP
        PLA
        STA rt_xm_p
        SEI
        STX PORTB
        RTS

; rt_xm_off: PORTB and the flags back as rt_xm_on found them. A kept.
rt_xm_off
        PHA
        LDA rt_xm_old
        STA PORTB
        LDA rt_xm_p
        PHA
        PLP
        PLA
        RTS

; The guarded ranges: the hardware registers, the font, the vectors.
rt_xm_lo_l
        .BYTE $00, $00, $FA
rt_xm_lo_h
        .BYTE $D0, $E0, $FF
rt_xm_hi_l
        .BYTE $FF, $FF, $FF
rt_xm_hi_h
        .BYTE $D7, $E3, $FF

; rt_xm_guard: X = the zero-page place of the first address, rt_xm_len =
; the bytes (not 0), Y = how many of the guarded ranges count (1 for a
; read: the registers; 3 for a write). Error 3 when the last byte lies
; past $FFFF or the block overlaps one of them. Out: rt_xm_first,
; rt_xm_last; A = the high byte of the last address; the carry set when
; the block reaches into the window.
rt_xm_guard
        LDA rt_xm_len
        SEC
        SBC #1
        STA rt_xm_last
        LDA rt_xm_len+1
        SBC #0
        STA rt_xm_last+1
        LDA 0,X
        STA rt_xm_first
        CLC
        ADC rt_xm_last
        STA rt_xm_last
        LDA 1,X
        STA rt_xm_first+1
        ADC rt_xm_last+1
        STA rt_xm_last+1
        BCS rt_xm_bad
rt_xm_guard_next
        DEY
        BMI rt_xm_guard_ok
        LDA rt_xm_hi_l,Y        ; the range ends before the block?
        CMP rt_xm_first
        LDA rt_xm_hi_h,Y
        SBC rt_xm_first+1
        BCC rt_xm_guard_next
        LDA rt_xm_last          ; the block ends before the range?
        CMP rt_xm_lo_l,Y
        LDA rt_xm_last+1
        SBC rt_xm_lo_h,Y
        BCC rt_xm_guard_next
rt_xm_bad
        LDA #3
        JMP rt_error
rt_xm_guard_ok
        LDA rt_xm_first+1
        CMP #XMWINHI
        BCS rt_xm_guard_out
        LDA rt_xm_last+1
        CMP #XMWINLO
        RTS
rt_xm_guard_out
        LDA rt_xm_last+1
        CLC
        RTS

; rt_xm_peek: A = the byte at rt_from in the bank in rt_to, read as XPEEK
; reads it (not guarded). Spoils X, Y.
rt_xm_peek
        LDX #rt_to
        JSR rt_xm_enter
        STA rt_xm_v1
        LDA rt_from+1
        JSR rt_xm_high
        LDX rt_xm_v1
        JSR rt_xm_on
        LDY #0
        LDA (rt_from),Y
        JMP rt_xm_off

; rt_xm_fail: prints the message at X (low) and Y (high), A bytes before
; its EOL, on the editor and leaves through DOSVEC: the program does not
; run. CIO ends the record with an EOL of its own (a length that ran out
; on the message's EOL would end it in a second one).
rt_xm_fail
        STX ICBAL
        STY ICBAH
        STA ICBLL
        LDA #0
        STA ICBLH
        LDA #PUTREC
        STA ICCOM
        LDX #0
        JSR CIOV
        JMP (DOSVEC)

; ---- Loading the data for the banks and under the ROM -----------------------

; rt_xm_loadinit: the INIT before the loader's pieces: the banks found;
; with fewer than the program needs, the message of kvl_xm_msg and back to
; DOS, which then loads no further.
rt_xm_loadinit
        JSR rt_xm_init
        LDA rt_xm_count
        CMP #kvl_xm_need
        BCC rt_xm_loadinit_short
        RTS
rt_xm_loadinit_short
        LDX #<kvl_xm_msg
        LDY #>kvl_xm_msg
        LDA #kvl_xm_msglen-1    ; (the length holds the EOL)
        JMP rt_xm_fail

; rt_xm_load: the INIT after each piece in LBUFF: $0580 the bank,
; $0581-$0582 the address, $0583 the count, the bytes from $0584; an
; XMOVE from main memory there.
rt_xm_load
        LDA rt_inbuf
        STA rt_from
        LDA rt_inbuf+1
        STA rt_dst
        LDA rt_inbuf+2
        STA rt_dst+1
        LDA rt_inbuf+3
        STA rt_size
        LDA #<rt_inbuf+4
        STA rt_src
        LDA #>rt_inbuf+4
        STA rt_src+1
        LDA #0
        STA rt_from+1
        STA rt_size+1
        STA rt_to
        STA rt_to+1
        JMP rt_xmove

; rt_xm_verify: the start of a --code-only program: each sample of
; kvl_xm_samples (bank, address, byte; bank $FF ends them) must be in its
; bank; else the message of kvl_xm_vmsg and back to DOS. Spoils A, X, Y.
rt_xm_verify
        LDX #0
rt_xm_verify_next
        LDA kvl_xm_samples,X
        CMP #$FF
        BEQ rt_xm_verify_done
        CMP #0                  ; bank 0 is always there
        BEQ rt_xm_verify_read
        CMP rt_xm_count
        BEQ rt_xm_verify_read
        BCS rt_xm_verify_fail
rt_xm_verify_read
        STA rt_to
        LDA kvl_xm_samples+1,X
        STA rt_from
        LDA kvl_xm_samples+2,X
        STA rt_from+1
        LDA #0
        STA rt_to+1
        STX rt_xm_n
        JSR rt_xm_peek
        LDX rt_xm_n
        CMP kvl_xm_samples+3,X
        BNE rt_xm_verify_fail
        INX
        INX
        INX
        INX
        JMP rt_xm_verify_next
rt_xm_verify_fail
        LDX #<kvl_xm_vmsg
        LDY #>kvl_xm_vmsg
        LDA #kvl_xm_vmsglen-1
        JMP rt_xm_fail
rt_xm_verify_done
        RTS

; ---- The hook: PORTB and DOSVEC given back ----------------------------------

; rt_xm_hook: the start of a program with XBANK or XANTIC: PORTB and
; DOSVEC kept, DOSVEC pointed at rt_xm_exit_dos, then the banks found.
rt_xm_hook
        LDA PORTB
        STA rt_xm_orig
        LDA DOSVEC
        STA rt_xm_dos
        LDA DOSVEC+1
        STA rt_xm_dos+1
        LDA #<rt_xm_exit_dos
        STA DOSVEC
        LDA #>rt_xm_exit_dos
        STA DOSVEC+1
        JMP rt_xm_init

; rt_xm_exit: PORTB and DOSVEC as the program found them. Spoils A.
rt_xm_exit
        LDA rt_xm_orig
        STA PORTB
        LDA rt_xm_dos
        STA DOSVEC
        LDA rt_xm_dos+1
        STA DOSVEC+1
        RTS

; rt_xm_exit_dos: DOS, an error's end and RESET come here.
rt_xm_exit_dos
        JSR rt_xm_exit
        JMP (DOSVEC)

; rt_xm_stay: the program's end when it stays on the screen.
rt_xm_stay
        JSR rt_xm_exit
        JMP rt_end_loop
