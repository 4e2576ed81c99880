; ======================================================================
; Multiplication, division and the conversions between whole numbers and
; floating point: FMUL, FDIV, FMULK, IFP, FPI and rt_fpi_small, with the
; very bytes and carry of the OS ROM's routines.
; ======================================================================

; For now each stands for the ROM's own routine.
FMUL    JMP ROMFMUL

FMULK   JMP ROMFMUL

FDIV    JMP ROMFDIV

IFP     JMP ROMIFP

; FPI and rt_fpi_small keep X, as the callers rely on.
FPI
rt_fpi_small
        TXA
        PHA
        JSR ROMFPI
        PLA
        TAX
        RTS
