; ======================================================================
; Files and channels through the OS's Central I/O, the DOS words, LPRINT's
; printer channel. A channel statement finds its channel in rt_chan (the
; channel times 16), set by rt_setchan or rt_setchan_nz; its numbers in
; rt_from, rt_to, rt_size2 and rt_tmp2, a name as the string rt_src,
; rt_size.
; ======================================================================

; rt_iocheck: after a CIO call: the status in Y, when $80 or more, is
; raised as the error. A kept.
rt_iocheck
        CPY #$80
        BCS rt_iocheck_fail
        RTS
rt_iocheck_fail
        TYA
        JMP rt_error

; rt_setchan: #n: rt_chan = n times 16, its low byte; error 20 when that
; lands past channel 7 (#16 is the editor again, #17 channel 1).
rt_setchan
        LDA rt_from
        ASL
        ASL
        ASL
        ASL
        BMI rt_setchan_bad
        STA rt_chan
        RTS

; rt_setchan_nz: the same, but channel 0 is error 20 too (Atari BASIC
; keeps the editor to PRINT and INPUT).
rt_setchan_nz
        LDA rt_from
        ASL
        ASL
        ASL
        ASL
        BMI rt_setchan_bad
        BEQ rt_setchan_bad
        STA rt_chan
        RTS
rt_setchan_bad
        LDA #20
        JMP rt_error

; rt_close: CLOSE #n; the status is not looked at. Spoils A, X, Y.
rt_close
        LDX rt_chan
; rt_close_on: the same on the channel whose IOCB offset is in X.
rt_close_on
        LDA #CLOSECMD
        STA ICCOM,X
        JMP CIOV

; rt_close7: rt_chan = channel 7, which is closed (the DOS words, DIR and
; LPRINT work on it). Spoils A, X, Y.
rt_close7
        LDA #$70
        STA rt_chan
        JMP rt_close

; rt_close_all: channels 7 down to 1 closed; statuses not looked at.
; Spoils A, X, Y, rt_index.
rt_close_all
        LDA #$70
        STA rt_index
rt_close_all_next
        LDX rt_index
        LDA #CLOSECMD
        STA ICCOM,X
        JSR CIOV
        LDA rt_index
        SEC
        SBC #$10
        STA rt_index
        BNE rt_close_all_next
        RTS

; ---- OPEN and XIO -----------------------------------------------------------

; rt_filespec: the string rt_src/rt_size as CIO reads a name: as many
; characters as the low byte of the length says, at most 39, copied to
; rt_fname and ended by EOL, the rest of rt_fname 0; the channel's ICBAL
; points there, ICBLL = 0. A DOS reads on past the EOL where it looks for
; a second name (RENAME of one name): nothing of an earlier, longer name
; or of a DIR line stays there to be taken for it. Returns X = rt_chan.
; Spoils A, Y.
rt_filespec
        LDA #0
        LDY #RTFNAME-1
rt_filespec_clear
        STA rt_fname,Y
        DEY
        BPL rt_filespec_clear
        LDY rt_size
        CPY #RTFNAME
        BCC rt_filespec_end
        LDY #RTFNAME-1
rt_filespec_end
        LDA #EOL
        STA rt_fname,Y
rt_filespec_copy
        DEY
        BMI rt_filespec_done
        LDA (rt_src),Y
        STA rt_fname,Y
        JMP rt_filespec_copy
rt_filespec_done
        LDX rt_chan
        LDA #<rt_fname
        STA ICBAL,X
        LDA #>rt_fname
        STA ICBAH,X
        LDA #0
        STA ICBLL,X
        STA ICBLH,X
        RTS

; rt_open: OPEN #n,a1,a2,name: the command 3 through rt_xio.
rt_open
        LDA #OPENCMD
        STA rt_tmp2
; rt_xio: XIO c,#n,a1,a2,name: command c (rt_tmp2) on the channel with
; ICAX1 = a1 (rt_to), ICAX2 = a2 (rt_size2) and the name. A failed OPEN
; on channel 7 closes it again before the error is raised (LPRINT and the
; DOS words rely on channel 7 being free); on another channel it stays
; taken. Spoils A, X, Y.
rt_xio
        JSR rt_filespec
        LDA rt_to
        STA ICAX1,X
        LDA rt_size2
        STA ICAX2,X
        LDA rt_tmp2
        STA ICCOM,X
        JSR CIOV
        TYA
        BPL rt_xio_done
        LDX rt_chan
        CPX #$70
        BNE rt_xio_fail
        LDX rt_tmp2
        CPX #OPENCMD
        BNE rt_xio_fail
        PHA
        JSR rt_close
        PLA
rt_xio_fail
        JMP rt_error
rt_xio_done
        RTS

; ---- Bytes and blocks ---------------------------------------------------------

; rt_get: GET #n,v: FR0 = one byte read (GET CHARS without a length).
; Spoils A, X, Y.
rt_get
        LDX rt_chan
; rt_get_on: the same on the channel whose IOCB offset is in X.
rt_get_on
        LDA #GETCHR
        STA ICCOM,X
        LDA #0
        STA ICBLL,X
        STA ICBLH,X
        JSR CIOV
        JSR rt_iocheck
        JMP rt_byte_to_fp

; rt_key_get: the keyboard handler's own GET, called directly: the handler
; is found by its letter K among the twelve entries of HATABS (error 130
; without one), and the word at offset 4 of its table (the routine's
; address less one) is pushed and returned into. The handler returns to
; the caller of rt_key_get with the key in A and its status in Y; nothing
; is opened and nothing echoed. Spoils X, rt_tmp16.
rt_key_get
        LDX #0
rt_key_get_find
        LDA HATABS,X
        CMP #'K'
        BEQ rt_key_get_found
        INX
        INX
        INX
        CPX #36
        BCC rt_key_get_find
        LDA #130
        JMP rt_error
rt_key_get_found
        LDA HATABS+1,X
        STA rt_tmp16
        LDA HATABS+2,X
        STA rt_tmp16+1
        LDY #5
        LDA (rt_tmp16),Y
        PHA
        DEY
        LDA (rt_tmp16),Y
        PHA
        RTS

; rt_getkey: GET v without a channel: FR0 = the next key (128 on BREAK).
rt_getkey
        JSR rt_key_get
        JSR rt_iocheck
        JMP rt_byte_to_fp

; rt_put: PUT #n,v: FR0 as a whole number (error 3 below 0 or past
; 65535), its low byte written through the handler (rt_putbyte). Spoils
; A, X, Y, rt_tmp16.
rt_put
        LDX #rt_tmp16
        JSR rt_toint
        LDA rt_tmp16
        JMP rt_putbyte

; rt_cls_chan: CLS #n: 133 when the channel is not open; otherwise the
; cursor goes to 0,0 and the clear-screen character goes straight to the
; channel's handler, whose answer is not looked at (whatever a device
; answers, the interpreter goes on). Spoils A, X, Y.
rt_cls_chan
        LDX rt_chan
        LDA ICHID,X
        CMP #$FF
        BNE rt_cls_chan_open
        LDA #133
        JMP rt_error
rt_cls_chan_open
        LDA #0
        STA ROWCRS
        STA COLCRS
        STA COLCRS+1
        LDA #125
        JMP rt_put_direct

; rt_pctget, rt_pctput: %GET #n,v and %PUT #n,v: the six bytes of FR0 read
; or written as they are held, without conversion.
rt_pctget
        JSR rt_pct_place
        JMP rt_bget

rt_pctput
        JSR rt_pct_place
        JMP rt_bput

; rt_pct_place: the block rt_src/rt_size is FR0's six bytes. Spoils A.
rt_pct_place
        LDA #FR0
        STA rt_src
        LDA #0
        STA rt_src+1
        STA rt_size+1
        LDA #6
        STA rt_size
        RTS

; rt_bget, rt_bput: BGET #n,a,c and BPUT #n,a,c: the block of rt_size
; bytes at rt_src read or written with GET CHARS or PUT CHARS.
rt_bget
        LDA #GETCHR
        JMP rt_bio

rt_bput
        LDA #PUTCHR
; rt_bio: command A (7 or 11) on the current channel with the block
; rt_src, rt_size; the status is raised when it is a failure (136 for a
; file that ends inside the block). Spoils A, X, Y.
rt_bio
        LDX rt_chan
        STA ICCOM,X
        LDA rt_src
        STA ICBAL,X
        LDA rt_src+1
        STA ICBAH,X
        LDA rt_size
        STA ICBLL,X
        LDA rt_size+1
        STA ICBLH,X
        JSR CIOV
        JMP rt_iocheck

; ---- STATUS, NOTE and POINT ----------------------------------------------------

; rt_status: STATUS #n,v: FR0 = the channel's ICSTA after a STATUS call.
; It never fails: reporting the trouble is its job. Spoils A, X, Y.
rt_status
        LDX rt_chan
        LDA #STATCMD
        STA ICCOM,X
        JSR CIOV
        LDX rt_chan
        LDA ICSTA,X
        JMP rt_byte_to_fp

; rt_note: NOTE #n,s,b: rt_from = the sector (ICAX3, ICAX4), rt_to = the
; byte (ICAX5). Spoils A, X, Y.
rt_note
        LDX rt_chan
        LDA #NOTECMD
        STA ICCOM,X
        JSR CIOV
        JSR rt_iocheck
        LDX rt_chan
        LDA ICAX3,X
        STA rt_from
        LDA ICAX4,X
        STA rt_from+1
        LDA ICAX5,X
        STA rt_to
        LDA #0
        STA rt_to+1
        RTS

; rt_from_to_fp, rt_to_to_fp: FR0 = rt_from or rt_to as a number.
rt_from_to_fp
        LDA rt_from
        STA FR0
        LDA rt_from+1
        STA FR0+1
        JMP kvl_ifp

rt_to_to_fp
        LDA rt_to
        STA FR0
        LDA rt_to+1
        STA FR0+1
        JMP kvl_ifp

; rt_point: POINT #n,s,b: the sector rt_from into ICAX3/ICAX4, the byte
; rt_to into ICAX5, then POINT. Spoils A, X, Y.
rt_point
        LDX rt_chan
        LDA rt_from
        STA ICAX3,X
        LDA rt_from+1
        STA ICAX4,X
        LDA rt_to
        STA ICAX5,X
        LDA #POINTCMD
        STA ICCOM,X
        JSR CIOV
        JMP rt_iocheck

; ---- LPRINT ----------------------------------------------------------------

; rt_p_name: the printer's name, passed as a string.
rt_p_name
        .BYTE "P:"

; rt_lprint_open: before LPRINT's printing: channel 7 closed and opened on
; "P:" for writing; it is the current channel. Without a printer the OPEN
; fails (138) and channel 7 is closed again. Spoils A, X, Y.
rt_lprint_open
        JSR rt_close7
        LDA #<rt_p_name
        STA rt_src
        LDA #>rt_p_name
        STA rt_src+1
        LDA #2
        STA rt_size
        LDA #0
        STA rt_size+1
        STA rt_size2
        LDA #8
        STA rt_to
        JMP rt_open

; rt_lprint_close: after LPRINT's printing: channel 7 closed, the editor
; the current channel. rt_chan0_done is the shared ending that sets the
; editor. Spoils A, X, Y.
rt_lprint_close
        JSR rt_close7
rt_chan0_done
        LDA #0
        STA rt_chan
        RTS

; ---- The DOS words -----------------------------------------------------------

; rt_rename, rt_delete, rt_lock, rt_unlock: XIO 32, 33, 35 and 36 on
; channel 7 with the string as the name.
rt_rename
        LDA #32
        JMP rt_dosxio

rt_delete
        LDA #33
        JMP rt_dosxio

rt_lock
        LDA #35
        JMP rt_dosxio

rt_unlock
        LDA #36
; rt_dosxio: channel 7 closed, then command A on it with both auxiliary
; bytes 0 and the string as the name; the editor is the current channel
; afterwards. Channel 7 is left as DOS left it (writing to it is 135).
; Spoils A, X, Y.
rt_dosxio
        STA rt_tmp2
        JSR rt_close7
        LDA #0
        STA rt_to
        STA rt_size2
        JSR rt_xio
        JMP rt_chan0_done

; rt_dir_name: what DIR lists without a name.
rt_dir_name
        .BYTE "D:*.*"

; rt_dir_all: DIR without a name: the string "D:*.*". Spoils A.
rt_dir_all
        LDA #<rt_dir_name
        STA rt_src
        LDA #>rt_dir_name
        STA rt_src+1
        LDA #5
        STA rt_size
        LDA #0
        STA rt_size+1
        RTS

; rt_dir: DIR name: channel 7 opened on the directory (ICAX1 = 6); its
; lines read with GET RECORD into rt_fname until the end (136), each
; written to the editor with PUT RECORD; any other failure is raised.
; Channel 7 is closed at the end and the editor is the current channel.
; A line read ends in its EOL, and the OS ends a record whose length runs
; out exactly on its EOL with a second one: the record is written with the
; length of the whole buffer, and ends at the line's own EOL. Spoils A, X,
; Y.
rt_dir
        JSR rt_close7
        LDA #6
        STA rt_to
        LDA #0
        STA rt_size2
        JSR rt_open
rt_dir_line
        LDX #$70
        LDA #GETREC
        JSR rt_dir_record
        CPY #136                ; the end of the directory
        BEQ rt_dir_end
        JSR rt_iocheck
        LDX #0
        LDA #PUTREC
        JSR rt_dir_record
        JSR rt_iocheck
        JMP rt_dir_line
rt_dir_end
        JSR rt_close7
        JMP rt_chan0_done

; rt_dir_record: command A on the channel whose IOCB offset is in X, with
; rt_fname as the buffer and its whole length; Y = the status. Spoils A.
rt_dir_record
        STA ICCOM,X
        LDA #<rt_fname
        STA ICBAL,X
        LDA #>rt_fname
        STA ICBAH,X
        LDA #RTFNAME
        STA ICBLL,X
        LDA #0
        STA ICBLH,X
        JMP CIOV

; ---- BLOAD and BRUN ------------------------------------------------------------

; rt_bload, rt_brun: BLOAD name and BRUN name: a binary file loaded on
; channel 1 segment by segment: the file begins with $FFFF; a segment is
; its first and last address (a further $FFFF in front of them skipped)
; and its bytes. Before each segment INITAD is preset to an RTS, as a DOS
; loader and the interpreter preset theirs; after it, INITAD is called
; when the segment held INITAD's high byte. One that writes the low byte
; alone leaves the address in the preset's page, where it names no
; routine of the file's: the interpreter calls it there all the same and
; goes on or not by what its own code holds there; here nothing is
; called. A file that ends before a segment's first address is whole has
; been loaded: channel 1 is closed, and BRUN then jumps through RUNAD when
; the file set it; that code's RTS comes back to the program. A file that
; ends later inside a segment keeps the bytes it had, and one that does not
; begin with $FFFF loads nothing: neither is an error, nothing further
; runs, and channel 1 stays open, as after an error (a file that is not
; there, a failure while reading); what was loaded before an error stays.
rt_bload
        LDA #0
        JMP rt_bl_start

rt_brun
        LDA #$80
; rt_bl_start: rt_bl_run = A (bit 7 for BRUN); channel 1 closed and opened
; for reading; RUNAD = 0; then the header and the segments. Spoils A, X, Y,
; rt_tmp16.
rt_bl_start
        STA rt_bl_run
        LDA #$10
        STA rt_chan
        JSR rt_close
        LDA #0
        STA RUNAD
        STA RUNAD+1
        STA rt_size2
        LDA #4
        STA rt_to
        JSR rt_open
        JSR rt_bl_word          ; the header, $FFFF
        BCS rt_bl_stop
        LDA rt_tmp16
        AND rt_tmp16+1
        CMP #$FF
        BEQ rt_bl_segment
rt_bl_stop                      ; the editor the current channel again
        LDA #0
        STA rt_chan
        RTS
rt_bl_segment
        JSR rt_bl_word          ; the file may end here: all of it loaded
        BCS rt_bl_done
        LDA rt_tmp16
        AND rt_tmp16+1
        CMP #$FF
        BNE rt_bl_first
        JSR rt_bl_word
        BCS rt_bl_done
rt_bl_first
        LDA rt_tmp16
        STA rt_bl_from
        LDA rt_tmp16+1
        STA rt_bl_from+1
        JSR rt_bl_word          ; the last address, kept in rt_tmp16
        BCS rt_bl_stop
        LDA #<rt_bl_return
        STA INITAD
        LDA #>rt_bl_return
        STA INITAD+1
        LDX #$10
        LDA rt_bl_from
        STA ICBAL,X
        LDA rt_bl_from+1
        STA ICBAH,X
        SEC                     ; the count: last - first + 1
        LDA rt_tmp16
        SBC rt_bl_from
        STA ICBLL,X
        LDA rt_tmp16+1
        SBC rt_bl_from+1
        STA ICBLH,X
        INC ICBLL,X
        BNE rt_bl_count
        INC ICBLH,X
rt_bl_count
        LDA #GETCHR
        STA ICCOM,X
        JSR CIOV
        CPY #136                ; the file ends inside the segment
        BEQ rt_bl_stop
        JSR rt_iocheck
        LDA #<INITAD+1          ; INITAD's high byte neither before the
        CMP rt_bl_from          ; first address
        LDA #>INITAD+1
        SBC rt_bl_from+1
        BCC rt_bl_segment
        LDA rt_tmp16            ; nor after the last
        CMP #<INITAD+1
        LDA rt_tmp16+1
        SBC #>INITAD+1
        BCC rt_bl_segment
        JSR rt_bl_init
        JMP rt_bl_segment
rt_bl_done
        LDX #$10
        JSR rt_close_on
        JSR rt_bl_stop
        BIT rt_bl_run
        BPL rt_bl_return
        LDA RUNAD
        ORA RUNAD+1
        BEQ rt_bl_return
        JMP (RUNAD)
rt_bl_return                    ; also what INITAD is preset to
        RTS

; rt_bl_init: the segment's INIT routine, called through INITAD.
rt_bl_init
        JMP (INITAD)

; rt_bl_word: the next two bytes of channel 1 into rt_tmp16. Carry set at
; the end of the file (136), clear otherwise; any other failure is raised.
; Spoils A, X, Y.
rt_bl_word
        LDX #$10
        LDA #GETCHR
        STA ICCOM,X
        LDA #rt_tmp16
        STA ICBAL,X
        LDA #0
        STA ICBAH,X
        STA ICBLH,X
        LDA #2
        STA ICBLL,X
        JSR CIOV
        CPY #136
        BEQ rt_bl_word_end
        JSR rt_iocheck
        CLC
rt_bl_word_end
        RTS
