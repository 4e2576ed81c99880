; ======================================================================
; The conversions between whole numbers and floating point: IFP, FPI and
; rt_fpi_small, with the very bytes and carry of the OS ROM's routines.
; They use ZTEMP4 (rt_fpi_hi, rt_fpi_lo) and the other rt_fpi_ places.
; ======================================================================

; IFP: the whole number in FR0 (low) and FR0+1 (high) as a floating-point
; number in FR0. Its bits go out of ZTEMP4 from the highest; the first one
; starts a decimal value of 1, each after it doubles the value and adds
; itself, in decimal mode (a number below 256 takes at most seven rounds).
; The six digits stand in FR0+1 to FR0+3 under the exponent $42, leading
; bytes of 0 taken out. FR0+4, FR0+5, FRE and ZTEMP4 end as 0; carry
; clear. Spoils A, X.
IFP     LDA FR0+1
        STA rt_fpi_hi
        LDA FR0
        STA rt_fpi_lo
        LDX #16
        LDA rt_fpi_hi
        BNE rt_ifp_lead
        LDA rt_fpi_lo           ; below 256: only eight bits
        BEQ rt_ifp_zero
        STA rt_fpi_hi
        LDA #0
        STA rt_fpi_lo
        LDX #8
rt_ifp_lead
        DEX
        ASL rt_fpi_lo
        ROL rt_fpi_hi
        BCC rt_ifp_lead
        LDA #0
        STA FR0+1
        STA FR0+2
        STA FR0+4
        STA FR0+5
        STA FRE
        LDA #1
        STA FR0+3
        TXA
        BEQ rt_ifp_place
        SED
rt_ifp_round
        ASL rt_fpi_lo           ; the next bit into the carry
        ROL rt_fpi_hi
        LDA FR0+3
        ADC FR0+3
        STA FR0+3
        LDA FR0+2
        ADC FR0+2
        STA FR0+2
        LDA FR0+1
        ADC FR0+1
        STA FR0+1
        DEX
        BNE rt_ifp_round
        CLD
rt_ifp_place
        LDA #$42
        STA FR0
        LDA FR0+1
        BNE rt_ifp_done
        DEC FR0                 ; below 10000
        LDA FR0+2
        STA FR0+1
        LDA FR0+3
        STA FR0+2
        LDA #0
        STA FR0+3
        LDA FR0+1
        BNE rt_ifp_done
        DEC FR0                 ; below 100
        LDA FR0+2
        STA FR0+1
        LDA #0
        STA FR0+2
rt_ifp_done
        CLC
        RTS
rt_ifp_zero
        STA FR0
        STA FR0+1
        STA FR0+2
        STA FR0+3
        STA FR0+4
        STA FR0+5
        STA FRE
        STA rt_fpi_hi
        CLC
        RTS

; FPI: FR0 rounded to a whole number in FR0 (low) and FR0+1 (high), the
; carry set (FR0 unchanged) when FR0 is negative or 65536 and above before
; rounding. A whole byte up to $99 is taken as a number by rt_bcd_bin
; (times a hundred by rt_x100l/h); the first of three and any byte past
; $99 digit by digit, each times its place from the digit tables
; rt_fpi_10 to rt_fpi_10kh (all in 05_whole_digits.asm, shared with the
; whole-number loader), whatever it is from 0 to 15 (as POKE can make
; it); a mantissa byte of $50 or more right after the whole ones (for a
; number below one, the first) adds 1. The rounding is the dialect's
; (kvl_fpi_round): in Atari BASIC it wraps at 16 bits, 65535.5 gives 0,
; as the ROM's FPI does; in Turbo-BASIC XL 65535.5 rounds to 65536, which
; is past 65535 (carry set). X kept. Spoils A, Y.
FPI     LDA FR0
        BMI rt_fpi_fail
        SEC
        SBC #$40
        BCC rt_fpi_below
        CMP #3
        BCS rt_fpi_fail
        STX rt_fpi_end
        TAX                     ; the whole bytes less one: the last at FR0+1+X
        LDA #0
        STA rt_fpi_lo
        STA rt_fpi_hi
        CPX #2
        BNE rt_fpi_pair
        LDY FR0+1               ; three whole bytes: ten thousands first
        CPY #RT_FPS_PAST
        BCS rt_fpi_fail_x
        LDA rt_fpi_10kl,Y
        STA rt_fpi_lo
        LDA rt_fpi_10kh,Y
        STA rt_fpi_hi
rt_fpi_pair
        TXA
        BEQ rt_fpi_last
        LDA FR0,X               ; the byte before the last: hundreds, thousands
        CMP #RT_BCD_PAST
        BCS rt_fpi_pair_digits
        TAY
        LDA rt_bcd_bin,Y
        TAY
        LDA rt_fpi_lo           ; carry is clear
        ADC rt_x100l,Y
        STA rt_fpi_lo
        LDA rt_fpi_hi
        ADC rt_x100h,Y
        STA rt_fpi_hi
        BCS rt_fpi_fail_x
rt_fpi_last
        LDA FR0+1,X             ; the last whole byte: tens and units
        CMP #RT_BCD_PAST
        BCS rt_fpi_last_digits
        TAY
        LDA rt_bcd_bin,Y        ; carry is clear
rt_fpi_add_last
        ADC rt_fpi_lo           ; (no carry: at most 165)
        STA rt_fpi_lo
        BCC kvl_fpi_round       ; the dialect's rounding
        INC rt_fpi_hi
        BEQ rt_fpi_fail_x       ; past 65535
; rt_fpi_round: Atari BASIC's rounding (kvl_fpi_round), which wraps at 16
; bits. Both dialects run into it after the carry above, which leaves the
; low byte at 164 or less: the rounding cannot wrap there.
rt_fpi_round
        LDA FR0+2,X
        CMP #$50
        BCC rt_fpi_store
        INC rt_fpi_lo
        BNE rt_fpi_store
        INC rt_fpi_hi
rt_fpi_store
        LDA rt_fpi_lo
        STA FR0
        LDA rt_fpi_hi
        STA FR0+1
        LDX rt_fpi_end
        CLC
        RTS
rt_fpi_fail_x
        LDX rt_fpi_end
rt_fpi_fail
        SEC
        RTS
rt_fpi_below
        LDY FR0+1               ; below one: 1 when the first byte is $50 or more
        CPY #$50
        LDA #0
        ROL A
        STA FR0
        LDA #0
        STA FR0+1
        CLC
        RTS
; rt_tb_fpi_round: Turbo-BASIC XL's rounding (kvl_fpi_round): the same
; steps, but 65535 rounded up is 65536, past 65535, where Atari BASIC's
; wraps to 0. (It stands here, behind FPI's failures, so that FPI's
; branches to them stay short, and near rt_fpi_store.)
rt_tb_fpi_round
        LDA FR0+2,X
        CMP #$50
        BCC rt_fpi_store
        INC rt_fpi_lo
        BNE rt_fpi_store
        INC rt_fpi_hi
        BNE rt_fpi_store
        JMP rt_fpi_fail_x
; rt_fpi_pair_digits, rt_fpi_last_digits: FPI's way for a whole byte past
; $99, which rt_bcd_bin does not hold: each digit from the digit tables.
rt_fpi_pair_digits
        AND #$0F
        TAY
        LDA rt_fpi_lo
        CLC
        ADC rt_fpi_100l,Y
        STA rt_fpi_lo
        LDA rt_fpi_hi
        ADC rt_fpi_100h,Y
        STA rt_fpi_hi
        LDA FR0,X
        LSR A
        LSR A
        LSR A
        LSR A
        TAY
        LDA rt_fpi_lo
        CLC
        ADC rt_fpi_1000l,Y
        STA rt_fpi_lo
        LDA rt_fpi_hi
        ADC rt_fpi_1000h,Y
        STA rt_fpi_hi
        BCS rt_fpi_fail_x
        JMP rt_fpi_last
rt_fpi_last_digits
        LSR A
        LSR A
        LSR A
        LSR A
        TAY
        LDA FR0+1,X
        AND #$0F
        CLC
        ADC rt_fpi_10,Y
        JMP rt_fpi_add_last

; rt_tb_fps_three: rt_fpi_small's way on in Turbo-BASIC XL from an
; exponent of $42 (kvl_fps_long), A the exponent less $40 and Z set for
; $42: three whole bytes, 10000 to 999999. The sum starts at the first of
; them, which leaves out a round of the loop. From the ten thousands
; RT_FPS_WRAP_FROM on the digits can add up to 65535 (digits past 9, as
; POKE makes them, reach it from 50000 on: 5,EE,CF), so the loop runs as
; a subroutine there, and a result of 0 then is 65535 rounded up: 65536,
; past 65535 (carry set, FR0 as it came), where Atari BASIC's rounding
; wraps to 0. 70000 and more is past 65535, as the sum would find. X
; kept. Spoils A, Y.
rt_tb_fps_three
        BNE rt_tb_fps_past      ; a million and more
        LDY FR0+1               ; the ten thousands
        CPY #RT_FPS_WRAP_FROM
        BCC rt_tb_fps_sum       ; (the sum cannot reach 65535)
        CPY #RT_FPS_PAST
        BCS rt_tb_fps_past
        TYA
        PHA                     ; the ten thousands, to give FR0 back
        JSR rt_tb_fps_sum       ; 50000 to 69999
        PLA                     ; (the carry stays)
        BCS rt_tb_fps_done
        TAY
        LDA FR0
        ORA FR0+1
        BNE rt_tb_fps_done      ; (carry clear)
        LDA #$42
        STA FR0
        STY FR0+1
rt_tb_fps_past
        SEC
rt_tb_fps_done
        RTS
; rt_tb_fps_sum: the sum = the ten thousands in Y (0 to 6), then the two
; bytes after them through rt_fpi_small's loop, which returns.
rt_tb_fps_sum
        STX rt_fpi_end
        STY rt_fpi_lo
        LDA #0
        STA rt_fpi_hi
        STA rt_fpi_top
        LDX #2                  ; two whole bytes more
        LDY #1                  ; from FR0+2
        JMP rt_fps_byte

; rt_fpi_small: FPI's results, smaller and slower: for each whole byte
; the sum = sum x 100 (times four, and that times 1 + 8 + 16) + ten times
; its high digit + its low digit, in 24 bits (rt_fpi_lo, rt_fpi_hi,
; rt_fpi_top); a third byte that is not 0 at the end sets the carry. The
; rounding is FPI's, with Atari BASIC's wrap: a Turbo-BASIC XL program
; takes numbers of three whole bytes to rt_tb_fps_three instead
; (kvl_fps_long_at, the first exponent less $40 that goes there, and
; kvl_fps_long). X kept. Spoils A, Y.
rt_fpi_small
        LDA FR0
        BMI rt_fps_fail
        SEC
        SBC #$40
        BCC rt_fps_below
        CMP #kvl_fps_long_at
        BCS kvl_fps_long
        STX rt_fpi_end
        TAX
        INX                     ; the count of whole bytes
        LDA #0
        STA rt_fpi_lo
        STA rt_fpi_hi
        STA rt_fpi_top
        TAY                     ; Y = the byte's offset
rt_fps_byte
        ASL rt_fpi_lo           ; the sum times 4
        ROL rt_fpi_hi
        ROL rt_fpi_top
        ASL rt_fpi_lo
        ROL rt_fpi_hi
        ROL rt_fpi_top
        LDA rt_fpi_lo           ; kept in rt_fpi_t, rt_fpi_t2
        STA rt_fpi_t
        LDA rt_fpi_hi
        STA rt_fpi_t+1
        LDA rt_fpi_top
        STA rt_fpi_t2
        JSR rt_fps_times8       ; 32 times
        JSR rt_fps_add
        ASL rt_fpi_t            ; 64 times
        ROL rt_fpi_t+1
        ROL rt_fpi_t2
        JSR rt_fps_add          ; 4 + 32 + 64 = 100 times
        LDA FR0+1,Y
        AND #$F0
        LSR A
        STA rt_fpi_t            ; eight times the high digit
        LSR A
        LSR A
        CLC
        ADC rt_fpi_t            ; ten times it
        STA rt_fpi_t
        LDA FR0+1,Y
        AND #$0F
        CLC
        ADC rt_fpi_t
        JSR rt_fps_add_a
        INY
        DEX
        BNE rt_fps_byte
        LDX rt_fpi_end
        LDA rt_fpi_top
        BNE rt_fps_fail
        LDA FR0+1,Y             ; the byte after the whole ones rounds
        CMP #$50
        BCC rt_fps_store
        INC rt_fpi_lo
        BNE rt_fps_store
        INC rt_fpi_hi
rt_fps_store
        LDA rt_fpi_lo
        STA FR0
        LDA rt_fpi_hi
        STA FR0+1
        CLC
        RTS
rt_fps_fail
        SEC
        RTS
rt_fps_below
        LDY FR0+1
        CPY #$50
        LDA #0
        ROL A
        STA FR0
        LDA #0
        STA FR0+1
        CLC
        RTS

; rt_fps_times8: rt_fpi_t, rt_fpi_t2 eight times. Spoils nothing else.
rt_fps_times8
        ASL rt_fpi_t
        ROL rt_fpi_t+1
        ROL rt_fpi_t2
        ASL rt_fpi_t
        ROL rt_fpi_t+1
        ROL rt_fpi_t2
        ASL rt_fpi_t
        ROL rt_fpi_t+1
        ROL rt_fpi_t2
        RTS

; rt_fps_add: the sum + rt_fpi_t, rt_fpi_t2; rt_fps_add_a: the sum + A.
; Spoils A.
rt_fps_add
        LDA rt_fpi_lo
        CLC
        ADC rt_fpi_t
        STA rt_fpi_lo
        LDA rt_fpi_hi
        ADC rt_fpi_t+1
        STA rt_fpi_hi
        LDA rt_fpi_top
        ADC rt_fpi_t2
        STA rt_fpi_top
        RTS
rt_fps_add_a
        CLC
        ADC rt_fpi_lo
        STA rt_fpi_lo
        BCC rt_fps_add_a_done
        INC rt_fpi_hi
        BNE rt_fps_add_a_done
        INC rt_fpi_top
rt_fps_add_a_done
        RTS

; rt_tb_rom_fpi: kvl_fpi with --rom-fp in a Turbo-BASIC XL program: the
; ROM's FPI, whose rounding wraps at 16 bits as Atari BASIC's does (65535.5
; gives 0). A number of three whole bytes from the ten thousands
; RT_FPS_WRAP_FROM on (50000 to 69999) goes through it as a subroutine,
; and a result of 0 there is 65535 rounded up: 65536, past 65535 (carry
; set). Spoils what the ROM's FPI spoils, FR0 too when the carry is set.
rt_tb_rom_fpi
        LDA FR0+1
        CMP #RT_FPS_PAST
        BCS rt_tb_rom_fpi_go    ; (most numbers go on at once)
        CMP #RT_FPS_WRAP_FROM
        BCC rt_tb_rom_fpi_go
        LDA FR0
        CMP #$42
        BNE rt_tb_rom_fpi_go
        JSR ROMFPI              ; 50000 to 69999
        BCS rt_tb_rom_fpi_done
        LDA FR0
        ORA FR0+1
        BNE rt_tb_rom_fpi_done  ; (carry clear)
        SEC
rt_tb_rom_fpi_done
        RTS
rt_tb_rom_fpi_go
        JMP ROMFPI
