; ======================================================================
; The runtime's data: reserved space, not saved in the executable, so it
; holds whatever memory held until a routine sets it. Each place is a
; block of its own and stays only where something names it.
; ======================================================================

rt_cut  .DS 1                   ; $FF keeps ten printed digits, $F0 nine
rt_numbuf
        .DS 16                  ; a number's text as printed
rt_stack
        .DS 96                  ; the floating-point stack: 16 values of 6 bytes
rt_for_limit
        .DS 12                  ; limit (6) then step (6) for the next FOR
rt_for_step = rt_for_limit+6
rt_forstack
        .DS FORSIZE*FORLEVELS   ; the FOR stack
rt_for_limit_slot = rt_forstack+2
rt_for_step_slot = rt_forstack+8
rt_lv   .DS 2                   ; the loop variable kept in binary
rt_lv_slot
        .DS 1                   ; its variable number, $FF for none
rt_lv_step
        .DS 1                   ; its step
rt_tmpfp
        .DS 6                   ; floating-point scratch
rt_value
        .DS 6                   ; a value parked while its place is worked out
rt_sq_before
        .DS 6                   ; SQR's previous root
rt_powexp
        .DS 6                   ; power, SQR, RND, CHR$ and STR$ scratch
rt_powbase
        .DS 6
rt_powresult
        .DS 6
rt_intfrac
        .DS 1                   ; scratch of INT
rt_curline
        .DS 4                   ; what STMCUR points at when no line is kept
rt_hexpos
        .DS 1                   ; HEX$ write position
rt_fill .DS 1                   ; FCOLOR
rt_gstr .DS 2                   ; the string kept by rt_keep_string
rt_gkeep
        .DS 2
rt_strbuf
        .DS 24                  ; shared text buffer (HEX$, STR$ and others)
rt_clock
        .DS 3                   ; TIME$
rt_clockm
        .DS 3
rt_imask
        .DS 1                   ; INSTR's character mask
rt_powflags
        .DS 1                   ; power
rt_trigx
        .DS 6                   ; trigonometry
rt_fname
        .DS RTFNAME             ; a file name built for CIO
rt_usr_args
        .DS 18                  ; USR's values, two bytes each
rt_rstack
        .DS RTGOSUBS*3          ; the GOSUB stack
