; ======================================================================
; Files carried in the program (--file): a device handler of the
; program's own in the OS's handler table, under the letter of kvl_files.
; A name listed in kvl_files is read from memory; every other name, and
; every channel not opened on a carried file, goes to the handler that
; held the letter before (170 when there was none).
;
; CIO calls the handler in the middle of runtime routines, so it keeps no
; zero-page place of its own: it reads the OS's copy of the channel
; (ICBALZ, ICAX1Z) and walks its tables through loads whose operand
; addresses it writes before use.
; ======================================================================

FHENTRIES = 36          ; HATABS: twelve entries of three bytes
FHOPEN    = 0           ; the routines' offsets in a handler's vector table
FHCLOSE   = 2
FHGET     = 4
FHPUT     = 6
FHSTATUS  = 8
FHSPECIAL = 10
FHWRITE   = $08         ; ICAX1 bit 3: opened for writing

rt_fh_state
        .DS 8                   ; per channel: 1 while open on a carried file
rt_fh_plo
        .DS 8                   ; the next byte to read
rt_fh_phi
        .DS 8
rt_fh_elo
        .DS 8                   ; one past the file's last byte
rt_fh_ehi
        .DS 8
rt_fh_x .DS 1                   ; X as the handler was entered
rt_fh_a .DS 1                   ; A as it was entered
rt_fh_ch
        .DS 1                   ; the channel being opened
rt_fh_name
        .DS 1                   ; where the name begins after the colon

; The vector table of the previous handler, 0 when there was none.
rt_fh_orig
        .WORD 0

; rt_files_install: the handler into HATABS: in place of the one under the
; letter (kept in rt_fh_orig), else in the first free entry; with none
; free it is not installed. The per-channel states start closed.
; Spoils A, X.
rt_files_install
        LDX #7
        LDA #0
rt_files_install_clear
        STA rt_fh_state,X
        DEX
        BPL rt_files_install_clear
        LDX #0
rt_files_install_find
        LDA HATABS,X
        CMP kvl_files
        BEQ rt_files_install_found
        INX
        INX
        INX
        CPX #FHENTRIES
        BCC rt_files_install_find
        LDX #0
rt_files_install_free
        LDA HATABS,X
        BEQ rt_files_install_take
        INX
        INX
        INX
        CPX #FHENTRIES
        BCC rt_files_install_free
        RTS
rt_files_install_found
        LDA HATABS+1,X
        STA rt_fh_orig
        LDA HATABS+2,X
        STA rt_fh_orig+1
        JMP rt_files_install_put
rt_files_install_take
        LDA kvl_files
        STA HATABS,X
rt_files_install_put
        LDA #<rt_fh_table
        STA HATABS+1,X
        LDA #>rt_fh_table
        STA HATABS+2,X
        RTS

; The handler's vector table as the OS requires it: each routine's
; address less one, then a JMP to its initialisation. Laid down as data,
; so that no pass takes the JMP for code to change.
rt_fh_table
        .WORD rt_fh_open-1, rt_fh_close-1, rt_fh_get-1
        .WORD rt_fh_put-1, rt_fh_status-1, rt_fh_special-1
        .BYTE $4C
        .WORD rt_fh_init

; rt_fh_init: nothing to set up.
rt_fh_init
        RTS

; rt_fh_channel: the common start: X and A kept in rt_fh_x and rt_fh_a,
; Y = the channel (X / 16).
rt_fh_channel
        STX rt_fh_x
        STA rt_fh_a
        TXA
        LSR A
        LSR A
        LSR A
        LSR A
        TAY
        RTS

; rt_fh_entry: A = the byte X on of the entry whose address stands in the
; operand; rt_fh_vector: the byte Y on of the previous handler's table;
; rt_fh_byte: the byte of a carried file.
rt_fh_entry
        LDA $FFFF,X
        RTS
rt_fh_vector
        LDA $FFFF,Y
        RTS
rt_fh_byte
        LDA $FFFF
        RTS

; rt_fh_forward: Y = the routine's offset: into the previous handler's
; routine with X and A as CIO gave them, so that it runs as if CIO had
; called it; 170 without one. Reached by JMP from a handler routine.
rt_fh_forward
        LDA rt_fh_orig
        ORA rt_fh_orig+1
        BEQ rt_fh_forward_none
        LDA rt_fh_orig
        STA rt_fh_vector+1
        LDA rt_fh_orig+1
        STA rt_fh_vector+2
        INY
        JSR rt_fh_vector
        PHA
        DEY
        JSR rt_fh_vector
        PHA
        LDX rt_fh_x
        LDA rt_fh_a
        RTS
rt_fh_forward_none
        LDX rt_fh_x
        LDY #170
        RTS

; rt_fh_open: OPEN: the name after the colon (within the first four bytes
; of the file specification) looked up in kvl_files, letters a to z taken
; as upper case; it ends where the table's name ends, at an EOL, a blank
; or a 0. A carried file opened for writing: 135.
rt_fh_open
        JSR rt_fh_channel
        STY rt_fh_ch
        LDA #0
        STA rt_fh_state,Y
        LDY #0
rt_fh_open_colon
        LDA (ICBALZ),Y
        CMP #':'
        BEQ rt_fh_open_name
        INY
        CPY #4
        BCC rt_fh_open_colon
        BCS rt_fh_open_other
rt_fh_open_name
        INY
        STY rt_fh_name
        LDA #<kvl_files+1
        STA rt_fh_entry+1
        LDA #>kvl_files+1
        STA rt_fh_entry+2
rt_fh_open_entry
        LDX #0
        JSR rt_fh_entry
        BEQ rt_fh_open_other    ; the end of the table
        LDY rt_fh_name
rt_fh_open_compare
        JSR rt_fh_entry
        CMP #EOL
        BEQ rt_fh_open_end
        CMP (ICBALZ),Y
        BEQ rt_fh_open_same
        CMP #'A'
        BCC rt_fh_open_skip
        CMP #'Z'+1
        BCS rt_fh_open_skip
        ORA #$20                ; the requested letter in lower case
        CMP (ICBALZ),Y
        BNE rt_fh_open_skip
rt_fh_open_same
        INX
        INY
        JMP rt_fh_open_compare
rt_fh_open_end
        LDA (ICBALZ),Y
        CMP #EOL
        BEQ rt_fh_open_found
        CMP #' '
        BEQ rt_fh_open_found
        CMP #0
        BEQ rt_fh_open_found
rt_fh_open_skip
        JSR rt_fh_entry         ; on past the entry's EOL and its two words
        INX
        CMP #EOL
        BNE rt_fh_open_skip
        TXA
        CLC
        ADC #4
        ADC rt_fh_entry+1
        STA rt_fh_entry+1
        BCC rt_fh_open_entry
        INC rt_fh_entry+2
        JMP rt_fh_open_entry
rt_fh_open_other
        LDY #FHOPEN
        JMP rt_fh_forward
rt_fh_open_found
        LDA ICAX1Z
        AND #FHWRITE
        BNE rt_fh_open_write
        LDY rt_fh_ch
        INX
        JSR rt_fh_entry
        STA rt_fh_plo,Y
        INX
        JSR rt_fh_entry
        STA rt_fh_phi,Y
        INX
        JSR rt_fh_entry
        STA rt_fh_elo,Y
        INX
        JSR rt_fh_entry
        STA rt_fh_ehi,Y
        LDA #1
        STA rt_fh_state,Y
        LDX rt_fh_x
        LDY #1
        RTS
rt_fh_open_write
        LDX rt_fh_x
        LDY #135
        RTS

; rt_fh_close: CLOSE.
rt_fh_close
        JSR rt_fh_channel
        LDA rt_fh_state,Y
        BNE rt_fh_close_file
        LDY #FHCLOSE
        JMP rt_fh_forward
rt_fh_close_file
        LDA #0
        STA rt_fh_state,Y
        LDX rt_fh_x
        LDY #1
        RTS

; rt_fh_get: GET BYTE: A = the next byte of the file, 136 at its end.
rt_fh_get
        JSR rt_fh_channel
        LDA rt_fh_state,Y
        BNE rt_fh_get_file
        LDY #FHGET
        JMP rt_fh_forward
rt_fh_get_file
        LDA rt_fh_plo,Y
        CMP rt_fh_elo,Y
        LDA rt_fh_phi,Y
        SBC rt_fh_ehi,Y
        BCS rt_fh_get_end
        LDA rt_fh_plo,Y
        STA rt_fh_byte+1
        CLC
        ADC #1
        STA rt_fh_plo,Y
        LDA rt_fh_phi,Y
        STA rt_fh_byte+2
        ADC #0
        STA rt_fh_phi,Y
        JSR rt_fh_byte
        LDX rt_fh_x
        LDY #1
        RTS
rt_fh_get_end
        LDX rt_fh_x
        LDY #136
        RTS

; rt_fh_put: PUT BYTE: a carried file cannot be written (135).
rt_fh_put
        JSR rt_fh_channel
        LDA rt_fh_state,Y
        BNE rt_fh_put_file
        LDY #FHPUT
        JMP rt_fh_forward
rt_fh_put_file
        LDX rt_fh_x
        LDY #135
        RTS

; rt_fh_status: GET STATUS: nothing to tell of a carried file.
rt_fh_status
        JSR rt_fh_channel
        LDA rt_fh_state,Y
        BNE rt_fh_done
        LDY #FHSTATUS
        JMP rt_fh_forward

; rt_fh_special: SPECIAL: nothing to do on a carried file.
rt_fh_special
        JSR rt_fh_channel
        LDA rt_fh_state,Y
        BNE rt_fh_done
        LDY #FHSPECIAL
        JMP rt_fh_forward
rt_fh_done
        LDX rt_fh_x
        LDY #1
        RTS
