; ======================================================================
; Start-up: the interpreter's pointers and the state the opcode machine
; expects before the first operation. The first bytes at the origin.
; ======================================================================

; The words rt_init copies to $82-$91, in the order the interpreter keeps
; them there: VNTP, VNTD, VVTP, STMTAB, STMCUR, STARP, RUNSTK, MEMTOP.
rt_basic_ptrs
        .WORD kvl_names, kvl_names_end, kvl_vars, kvl_stmtab
        .WORD kvl_stmcur, kvl_heap, kvl_heap, kvl_heap

; rt_init: makes the machine ready for the first operation. Called by JSR
; as the first thing of the start-up code. Sets the interpreter's pointers,
; LOMEM, the heap bound, the tab width, the stack the opcode machine runs
; on (rt_sp0), READ's place, APPMHI, and closes channels 1 to 7.
; Spoils A, X, Y.
rt_init LDX #15
rt_init_ptrs
        LDA rt_basic_ptrs,X
        STA VNTP,X
        DEX
        BPL rt_init_ptrs
        LDA MEMLO               ; LOMEM is MEMLO in both interpreters
        STA LOMEM
        LDA MEMLO+1
        STA LOMEM+1
        LDA RAMTOP
        STA rt_heaptop
        LDA #10
        STA PTABW
        TSX                     ; the stack as it was before the JSR ...
        INX
        INX
        CPX #$FA                ; ... but never above $F9
        BCC rt_init_stack
        LDX #$F9
rt_init_stack
        STX rt_sp0
        LDA #$FF                ; a BREAK pressed while loading does not count
        STA BRKKEY
        JSR rt_restore
        CLD
        JSR rt_close_all
        LDA #0
        STA rt_sp
        STA rt_chan
        STA rt_rsp
        STA rt_count
        STA rt_trap+1           ; no TRAP
        STA rt_degs
        JMP rt_appmhi
