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
rt_str_stack
        .DS STRWAITS*4          ; strings waiting for a partner that nests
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
rt_gsh  .DS 1                   ; the screen words' mode: 2 to the s points a byte
rt_gpm  .DS 1                   ; the bits of a byte's rightmost point
rt_gbpp .DS 1                   ; bits a point
rt_gk   .DS 1                   ; a row is 10 times 2 to the k bytes
rt_ghgt .DS 1                   ; rows of the full screen
rt_gbpr .DS 1                   ; bytes a row
rt_gwid .DS 2                   ; points a row
rt_gcol .DS 1                   ; the colour of a point
rt_gtop .DS 1                   ; the mask of a byte's leftmost point
rt_gvtop
        .DS 1                   ; the colour there
rt_gx   .DS 2                   ; the point: its column
rt_gy   .DS 1                   ; its row
rt_gbyte
        .DS 1                   ; its byte in the row
rt_gmask
        .DS 1                   ; its bits
rt_gval .DS 1                   ; the colour in those bits
rt_gup  .DS 1                   ; PAINT: a point above kept; $80 no row above
rt_gdown
        .DS 1                   ; the same below
rt_gzero
        .DS 1                   ; $80: PAINT with the colour nothing rubs out
rt_glen .DS 1                   ; TEXT: the string's length
rt_gtx  .DS 2                   ; the column of its character
rt_gty  .DS 1                   ; its row
rt_gchr .DS 1                   ; the character's place in the string
rt_ginv .DS 1                   ; $FF for an inverse character
rt_gline
        .DS 1                   ; the row of its picture
rt_gbits
        .DS 1                   ; the bits of that row
rt_gcnt .DS 1                   ; points of the row still to draw
rt_gstr .DS 2                   ; the string kept by rt_keep_string
rt_gkeep
        .DS 2
rt_cir_x
        .DS 1                   ; CIRCLE: x
rt_cir_y
        .DS 1                   ; y
rt_cir_a
        .DS 2                   ; the radii squared
rt_cir_b
        .DS 2
rt_cir_s
        .DS 3                   ; S, T and E (signed)
rt_cir_t
        .DS 3
rt_cir_e
        .DS 3
rt_cir_p
        .DS 3                   ; a product, its byte and its word
rt_cir_q
        .DS 1
rt_cir_m
        .DS 2
rt_bl_run
        .DS 1                   ; BLOAD: bit 7 set for BRUN
rt_bl_from
        .DS 2                   ; the first address of a segment
rt_strbuf
        .DS RTSTRBUF            ; STR$, HEX$ and TIME$, as the interpreters keep
rt_strlbuf = rt_strbuf+2        ; them in LBUFF; LBUFF's first byte (RTSTRLEAD in)
rt_chrbuf
        .DS 1                   ; CHR$ and INKEY$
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
        .DS RTGOSUBROOM         ; the GOSUB stack
; rt_rstack_more: room for as many entries again, right behind, where
; REPEAT, WHILE and DO stand on the GOSUB stack too: kvl_gosub_room is
; then rt_gosub_room_loops, which names it (and so keeps it), so that a
; PROC with a loop inside calls itself as deep as one without.
rt_rstack_more
        .DS RTGOSUBROOM
rt_gosub_room_loops = rt_rstack_more-rt_rstack+RTGOSUBS*GOSUBSIZE
