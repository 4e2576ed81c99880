; ======================================================================
; The runtime of a compiled program: the opcode machine and the routines
; behind every BASIC statement, function and operator. The compiler
; assembles this text into every BASIC program, in front of the program's
; own start-up code, byte code and tables. At -O1 and -O2 the assembler
; keeps only the blocks of it that something reaches, so the text keeps
; these rules:
;   - every routine that can be named alone begins a block of its own: a
;     first-column label that does not directly follow another label;
;   - code reached by running on from the routine above it follows that
;     routine with no JMP, RTS or RTI in between;
;   - a table a routine reads stands in front of the routine, so that the
;     data block never keeps the code behind it;
;   - reserved space (.DS) never falls through, so each reserved place is
;     kept only where something names it;
;   - variants the compiler chooses are named through its kvl_ equates.
;
; This first section holds equates only and lays down no byte.
; ======================================================================

; ---- Central I/O --------------------------------------------------------

ICHID    = $0340        ; channel block: handler index, $FF when closed
ICDNO    = $0341        ; drive number
ICCOM    = $0342        ; command
ICSTA    = $0343        ; status of the last operation
ICBAL    = $0344        ; buffer address (word)
ICBAH    = $0345
ICPTL    = $0346        ; the handler's PUT routine less one (word)
ICPTH    = $0347
ICBLL    = $0348        ; buffer length (word)
ICBLH    = $0349
ICAX1    = $034A        ; auxiliary bytes 1 to 5
ICAX2    = $034B
ICAX3    = $034C
ICAX4    = $034D
ICAX5    = $034E
CIOV     = $E456        ; the CIO entry: X = channel times 16

GETREC   = 5            ; command codes
GETCHR   = 7
PUTREC   = 9
PUTCHR   = 11
OPENCMD  = 3
CLOSECMD = 12
STATCMD  = 13
DRAWCMD  = 17
FILLCMD  = 18
POINTCMD = 37
NOTECMD  = 38

ICAX1Z   = $2A          ; the OS's copy of a channel while its handler runs
ICAX2Z   = $2B
ICBALZ   = $24

; ---- The floating-point package -----------------------------------------

FR0      = $D4          ; first operand and result (six bytes)
FRE      = $DA          ; the six bytes after FR0
FR1      = $E0          ; second operand
FR2      = $E6          ; scratch of multiplication and division
CIX      = $F2          ; index into the text AFP reads
INBUFF   = $F3          ; pointer to the text AFP reads and FASC writes

AFP      = $D800        ; text at (INBUFF),CIX to FR0; carry set: no number
FASC     = $D8E6        ; FR0 to text at (INBUFF), bit 7 on the last character
ROMIFP   = $D9AA        ; whole number in FR0/FR0+1 to floating point
ROMFPI   = $D9D2        ; FR0 to a whole number in FR0/FR0+1; carry: out of range
FSUB     = $DA60        ; FR0 = FR0 - FR1; carry: out of range
FADD     = $DA66        ; FR0 = FR0 + FR1; carry: out of range
ROMFMUL  = $DADB        ; FR0 = FR0 * FR1; carry: out of range
ROMFDIV  = $DB28        ; FR0 = FR0 / FR1; carry: out of range or FR1 = 0
ZFR0     = $DA44        ; FR0 = 0
NORM     = $DC00        ; normalises FR0
ROMNORM  = $DC00
ROMPLYEVL = $DD40       ; polynomial of FR0
FLD0R    = $DD89        ; FR0 = the six bytes at (X low, Y high)
FLD1R    = $DD98        ; FR1 = the six bytes at (X, Y)
FST0R    = $DDA7        ; the six bytes at (X, Y) = FR0
FMOVE    = $DDB6        ; FR1 = FR0
ROMEXP   = $DDC0
ROMEXP10 = $DDCC
ROMREDRNG = $DE95
ROMLOG   = $DECD
ROMLOG10 = $DED1

; ---- Operating-system variables -----------------------------------------

DOSVEC   = $0A          ; where DOS is entered (word)
APPMHI   = $0E          ; the end of the program's memory: S: opens no screen below it (word)
BRKKEY   = $11          ; 0 while BREAK has been pressed
RTCLOK   = $12          ; frames since power-on, three bytes, highest first
LMARGN   = $52
ROWCRS   = $54          ; cursor row
COLCRS   = $55          ; cursor column (word)
DINDEX   = $57          ; the screen mode
SAVMSC   = $58          ; screen memory (word)
RAMTOP   = $6A          ; the page where RAM ends
BOTSCR   = $02BF        ; lines of the text window
COLOR0   = $02C4        ; the five colour shadows
MEMTOP   = $02E5        ; the last byte free below the display list (word)
MEMLO    = $02E7        ; the first byte free above DOS (word)
ATACHR   = $02FB        ; the byte PLOT and DRAWTO put down
CHBAS    = $02F4
CH       = $02FC        ; the last key pressed, $FF for none
KEYSHCTL = $C0          ; CH: SHIFT ($40) and CONTROL ($80) held with the key
FILDAT   = $02FD        ; the colour XIO 18 fills with
RUNAD    = $02E0
INITAD   = $02E2
HATABS   = $031A        ; the handler table: letter and vector, three bytes each
STICK0   = $0278
STRIG0   = $0284
PADDL0   = $0270
PTRIG0   = $027C

; ---- Hardware -----------------------------------------------------------

AUDF1    = $D200        ; POKEY: frequency and control, two bytes a voice
AUDCTL   = $D208
RANDOM   = $D20A
SKCTL    = $D20F
PORTB    = $D301        ; PIA: the memory banks on an XL or XE
PMBASE   = $D407
VCOUNT   = $D40B

; ---- The interpreter's pointers, kept where Atari BASIC keeps them ----------

LOMEM    = $80
VNTP     = $82          ; the names of the variables
VNTD     = $84
VVTP     = $86          ; the variables
STMTAB   = $88          ; the program text
STMCUR   = $8A          ; the current line
STARP    = $8C          ; strings and arrays
RUNSTK   = $8E

; ---- The runtime's zero page ($90-$C9) --------------------------------------

rt_free     = $90       ; next free byte of the heap (word); the interpreter's MEMTOP
rt_sp       = $92       ; floating-point stack: offset of the next free entry
rt_len      = $93       ; length of the string to print (word)
rt_chan     = $95       ; current channel times 16
rt_index    = $96       ; scratch count
rt_var      = $97       ; address of a variable (word)
rt_slot     = $99       ; offset of the FOR entry NEXT works on
rt_count    = $9A       ; number of open FOR loops
rt_ptr      = $9B       ; address of the string to print (word)
rt_src      = $9D       ; source address; a string's address (word)
rt_dst      = $9F       ; destination address (word)
rt_size     = $A1       ; byte count; a string's length (word)
rt_from     = $A3       ; first bound, subscript or argument (word)
rt_to       = $A5       ; second bound, subscript or argument (word)
rt_tmp16    = $A7       ; scratch word; the operand word of an operation
rt_tmp2     = $A9       ; scratch word
rt_data     = $AB       ; where READ has got to (word)
rt_powcount = $AE       ; the exponent while a power is multiplied out
rt_errno    = $AF       ; the error being reported
rt_src2     = $B0       ; the second string of a comparison or search (word)
rt_size2    = $B2       ; its length (word)
rt_line     = $B4       ; the BASIC line the program is on (word)
rt_sign     = $B6       ; a sign kept across a folding step
rt_inpos    = $B7       ; where INPUT has got to in its line
rt_inlen    = $B8       ; the length of that line
rt_degs     = $B9       ; not 0 after DEG
rt_errl     = $BA       ; the line of the last error (word)
rt_trap     = $BC       ; where TRAP sends an error: high byte 0 nowhere (word)
rt_pc       = $BE       ; address of the next byte of the byte code (word)
rt_sp0      = $C0       ; the hardware stack pointer the opcode machine runs on
rt_colour   = $C1       ; what COLOR chose
rt_err      = $C3       ; the last error number (PEEK(195))
rt_rsp      = $C4       ; depth of the GOSUB stack in bytes
rt_usrn     = $C5       ; how many values USR hands its routine
rt_pcol     = $C6       ; characters the current PRINT has written
rt_heaptop  = $C7       ; the page the heap must not reach
PTABW       = $C9       ; columns between tab stops

; Scratch inside single routines, in the floating-point package's zero page.
NXE         = $D4       ; NEXT in place: mantissa bytes before the point, less one
NXS         = $D5       ; the step as one BCD byte
NXD         = $D6       ; the step's first byte
rt_wh_kind  = $E6       ; the whole division's question
rt_wh_t     = $E7       ; the whole division: scratch of a dividend's digits (four bytes)
rt_iv_n     = $F5       ; whole loader: number of whole bytes
rt_iv_to    = $F9       ; whole loader: destination offset from FR0 (0 or 12)
rt_iv_t     = $FA       ; whole loader: a sum (word)
rt_fpi_hi   = $F7       ; conversions: high and low byte of a whole number
rt_fpi_lo   = $F8
rt_fpi_top  = $F9
rt_fpi_end  = $F5
rt_fpi_t    = $FA       ; (word)
rt_fpi_t2   = $EC
rt_fd_exp   = $ED       ; the result's exponent byte with its sign
rt_fd_sign  = $EE       ; the result's sign

; ---- Sizes ----------------------------------------------------------------

FORSIZE     = 16        ; bytes of one FOR entry
FORLEVELS   = 12        ; open FOR loops at most
STRWAITS    = 8         ; entries of rt_str_stack (address and length)
RTGOSUBS    = 32        ; entries of the GOSUB stack (twice as many where loops
                        ; stand on it too: rt_rstack_more)
GOSUBSIZE   = 3         ; bytes of one GOSUB entry: return place, loops open
RTGOSUBROOM = RTGOSUBS*GOSUBSIZE ; the bytes of the GOSUB stack (kvl_gosub_room)
FORCOUNT    = $0F       ; an entry's third byte: the FOR loops open below it,
LOOPKINDS   = $30       ; and, for a REPEAT, WHILE or DO, the loop's kind:
LOOPREPEAT  = $10       ;   REPEAT (1 as a kind's number: LOOPKINDS/16)
LOOPWHILE   = $20       ;   WHILE (2)
LOOPDO      = $30       ;   DO (3; a GOSUB's entry has none, 0)
RTINBUF     = 120       ; the line INPUT reads
RTFNAME     = 40        ; a file name built for CIO
SCREENCH    = $60       ; channel 6, where the graphics screen is opened
EOL         = $9B       ; ATASCII end of line
TRAPNOLINE  = $0100     ; rt_trap: a TRAP to a line that does not exist (no code lies in page 1)
RT_BCD_PAST = $9A       ; the first mantissa byte rt_bcd_bin does not hold
RT_FPS_WRAP_FROM = 5    ; the first ten thousands of a number whose digits
                        ; (0 to 15 each, as POKE makes them) can add up to
                        ; 65535, which rounds up past the word: 5,EE,CF.5
RT_FPS_PAST = 7         ; the first ten thousands of a number past 65535
                        ; whatever its other digits: 70000

; ---- Errors of the loop words -----------------------------------------------

NESTERR     = 22        ; ?NEST: a loop word finds another entry on top, or
                        ; the closing word it looks ahead for never comes;
                        ; with nothing open at all a closing word's own is
                        ; NESTERR + its loop's kind number: 23 UNTIL,
                        ; 24 WEND, 25 LOOP
EXITERR     = 26        ; EXIT with nothing open

rt_inbuf    = $0580     ; the OS's LBUFF: the line INPUT reads
RTSTRBUF    = 24        ; rt_strbuf: a copy of the part of LBUFF that FASC writes
RTSTRLEAD   = 2         ; its bytes in front of LBUFF (the "-0" of -0.5)
