; ======================================================================
; Routines that are not written yet. Each stops the program with error 99
; when it is reached, so that every name the compiler or the text uses is
; defined; a routine's entry leaves this list when it is written in its
; own section.
; ======================================================================

; rt_unbuilt: error 99.
rt_unbuilt
        LDA #99
        JMP rt_error

