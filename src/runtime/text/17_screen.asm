; ======================================================================
; The screen, graphics and sound through the OS's screen handler on
; channel 6, POKEY and the game-port shadows.
; ======================================================================

; rt_sound_off: SOUND alone, and the end of a program: the eight bytes
; AUDF1 to AUDC4 all 0.
rt_sound_off
        LDA #0
        LDX #7
rt_sound_off_next
        STA AUDF1,X
        DEX
        BPL rt_sound_off_next
        RTS
