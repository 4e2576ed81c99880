; Prints one line on the screen through the OS's central I/O (CIO) and
; returns to DOS.
;
;   korvale --assemble hello.asm --sim      (or: make run)

ICCOM   = $0342         ; IOCB 0: command
ICBAL   = $0344         ; IOCB 0: buffer address
ICBLL   = $0348         ; IOCB 0: buffer length
CIOV    = $E456         ; the CIO entry
PUTREC  = $09           ; PUT RECORD: write the bytes, then an end of line

        ORG $2000
START   LDX #$00        ; IOCB 0, the screen editor, open from the start
        LDA #PUTREC
        STA ICCOM
        LDA #<MESSAGE
        STA ICBAL
        LDA #>MESSAGE
        STA ICBAL+1
        LDA #MSGEND-MESSAGE
        STA ICBLL
        LDA #0
        STA ICBLL+1
        JSR CIOV
        RTS

MESSAGE .BYTE "HELLO FROM KORVALE"
MSGEND

        RUN START
