; ======================================================================
; Whole numbers from BCD: the digit tables that turn a number's mantissa
; bytes into a binary sum by lookups (shared with FPI), and rt_iv_sum,
; which the whole-number loader and the whole division ask whether a
; number is whole and what it is.
; ======================================================================

; Each BCD digit times its place, for turning a number's mantissa bytes
; into a binary sum by lookups: ten, a hundred and a thousand times 0 to
; 15 (a nibble above 9, which only POKE makes, counts with its binary
; value), ten thousand times 0 to 6. Shared with FPI.

rt_fpi_10
        .BYTE 0,10,20,30,40,50,60,70,80,90,100,110,120,130,140,150
rt_fpi_100l
        .BYTE <0,<100,<200,<300,<400,<500,<600,<700
        .BYTE <800,<900,<1000,<1100,<1200,<1300,<1400,<1500
rt_fpi_100h
        .BYTE >0,>100,>200,>300,>400,>500,>600,>700
        .BYTE >800,>900,>1000,>1100,>1200,>1300,>1400,>1500
rt_fpi_1000l
        .BYTE <0,<1000,<2000,<3000,<4000,<5000,<6000,<7000
        .BYTE <8000,<9000,<10000,<11000,<12000,<13000,<14000,<15000
rt_fpi_1000h
        .BYTE >0,>1000,>2000,>3000,>4000,>5000,>6000,>7000
        .BYTE >8000,>9000,>10000,>11000,>12000,>13000,>14000,>15000
rt_fpi_10kl
        .BYTE <0,<10000,<20000,<30000,<40000,<50000,<60000
rt_fpi_10kh
        .BYTE >0,>10000,>20000,>30000,>40000,>50000,>60000

; rt_bcd_bin: a mantissa byte from $00 to $99 as a number: ten times its
; high digit plus its low one, whatever the low one is from 0 to 15 (as
; the digit tables count a nibble above 9). Bytes past $99 take the digit
; tables instead. Shared with FPI.
rt_bcd_bin
        .BYTE 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15
        .BYTE 10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25
        .BYTE 20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35
        .BYTE 30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45
        .BYTE 40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55
        .BYTE 50,51,52,53,54,55,56,57,58,59,60,61,62,63,64,65
        .BYTE 60,61,62,63,64,65,66,67,68,69,70,71,72,73,74,75
        .BYTE 70,71,72,73,74,75,76,77,78,79,80,81,82,83,84,85
        .BYTE 80,81,82,83,84,85,86,87,88,89,90,91,92,93,94,95
        .BYTE 90,91,92,93,94,95,96,97,98,99
; rt_x100l, rt_x100h: a hundred times 0 to 99. Shared with FPI.
rt_x100l
        .BYTE <0,<100,<200,<300,<400,<500,<600,<700,<800,<900
        .BYTE <1000,<1100,<1200,<1300,<1400,<1500,<1600,<1700,<1800,<1900
        .BYTE <2000,<2100,<2200,<2300,<2400,<2500,<2600,<2700,<2800,<2900
        .BYTE <3000,<3100,<3200,<3300,<3400,<3500,<3600,<3700,<3800,<3900
        .BYTE <4000,<4100,<4200,<4300,<4400,<4500,<4600,<4700,<4800,<4900
        .BYTE <5000,<5100,<5200,<5300,<5400,<5500,<5600,<5700,<5800,<5900
        .BYTE <6000,<6100,<6200,<6300,<6400,<6500,<6600,<6700,<6800,<6900
        .BYTE <7000,<7100,<7200,<7300,<7400,<7500,<7600,<7700,<7800,<7900
        .BYTE <8000,<8100,<8200,<8300,<8400,<8500,<8600,<8700,<8800,<8900
        .BYTE <9000,<9100,<9200,<9300,<9400,<9500,<9600,<9700,<9800,<9900
rt_x100h
        .BYTE >0,>100,>200,>300,>400,>500,>600,>700,>800,>900
        .BYTE >1000,>1100,>1200,>1300,>1400,>1500,>1600,>1700,>1800,>1900
        .BYTE >2000,>2100,>2200,>2300,>2400,>2500,>2600,>2700,>2800,>2900
        .BYTE >3000,>3100,>3200,>3300,>3400,>3500,>3600,>3700,>3800,>3900
        .BYTE >4000,>4100,>4200,>4300,>4400,>4500,>4600,>4700,>4800,>4900
        .BYTE >5000,>5100,>5200,>5300,>5400,>5500,>5600,>5700,>5800,>5900
        .BYTE >6000,>6100,>6200,>6300,>6400,>6500,>6600,>6700,>6800,>6900
        .BYTE >7000,>7100,>7200,>7300,>7400,>7500,>7600,>7700,>7800,>7900
        .BYTE >8000,>8100,>8200,>8300,>8400,>8500,>8600,>8700,>8800,>8900
        .BYTE >9000,>9100,>9200,>9300,>9400,>9500,>9600,>9700,>9800,>9900

; rt_iv_sum: the magnitude of the number at (rt_tmp16) as a 16-bit sum,
; when it is a whole number of one to three mantissa bytes before the
; point: carry clear and rt_iv_t = the sum when the first byte (sign
; left aside) is $40-$42, the first mantissa byte is not 0, the bytes
; after the whole ones are 0, a first of three whole bytes is below 7 and
; the sum fits 16 bits; carry set otherwise. Not for a first byte of 0.
; Whole bytes up to $99 go through rt_bcd_bin and rt_x100l/h, one lookup
; each; a byte past $99 (only POKE makes one) sends the number to the
; digit tables in rt_iv_sum_digits. Two whole bytes (100 to 9999), the
; commonest, are looked at first. Spoils A, X, Y, rt_iv_n.
rt_iv_sum
        LDY #0
        LDA (rt_tmp16),Y
        AND #$7F
        CMP #$41
        BNE rt_iv_sum_any
        LDY #5                  ; two whole bytes: 3 to 5 after the point
        LDA (rt_tmp16),Y
        DEY
        ORA (rt_tmp16),Y
        DEY
        ORA (rt_tmp16),Y
        BNE rt_iv_sum_not
        LDY #1
        LDA (rt_tmp16),Y
        BNE rt_iv_sum_two       ; (0: a number only POKE makes)
rt_iv_sum_not
        SEC
        RTS
rt_iv_sum_two                   ; hundreds and thousands
        CMP #RT_BCD_PAST
        BCS rt_iv_sum_digits
        TAX
        LDA rt_bcd_bin,X
        TAX
        LDA rt_x100l,X
        STA rt_iv_t
        LDA rt_x100h,X
        STA rt_iv_t+1
        CLC
rt_iv_sum_last                  ; the last whole byte: tens and ones
        INY
        LDA (rt_tmp16),Y
        CMP #RT_BCD_PAST
        BCS rt_iv_sum_digits
        TAX
        LDA rt_bcd_bin,X        ; carry is clear
        ADC rt_iv_t
        STA rt_iv_t
        BCC rt_iv_sum_done
        INC rt_iv_t+1
        BEQ rt_iv_sum_not       ; past 65535
rt_iv_sum_done
        CLC
        RTS
rt_iv_sum_any                   ; one or three whole bytes, or none
        SEC
        SBC #$3F                ; the whole mantissa bytes
        BEQ rt_iv_sum_not       ; below one
        BCC rt_iv_sum_not
        CMP #4
        BCS rt_iv_sum_not       ; a million or more
        TAX
        LDY #5                  ; the bytes after the point must be 0:
        LDA (rt_tmp16),Y        ; 4 and 5 for three, 2 to 5 for one
        DEY
        ORA (rt_tmp16),Y
        CPX #3
        BEQ rt_iv_sum_frac
        DEY
        ORA (rt_tmp16),Y
        DEY
        ORA (rt_tmp16),Y
rt_iv_sum_frac
        CMP #0
        BNE rt_iv_sum_not
        LDY #1
        LDA (rt_tmp16),Y
        BEQ rt_iv_sum_not       ; a number only POKE makes
        CPX #3
        BEQ rt_iv_sum_three
        CMP #RT_BCD_PAST        ; one whole byte: tens and ones
        BCS rt_iv_sum_digits
        TAX
        LDA rt_bcd_bin,X
        STA rt_iv_t
        LDA #0
        STA rt_iv_t+1
        CLC
        RTS
rt_iv_sum_three                 ; the first of three: ten thousands
        CMP #7
        BCS rt_iv_sum_not
        TAX
        LDA rt_fpi_10kl,X
        STA rt_iv_t
        LDA rt_fpi_10kh,X
        STA rt_iv_t+1
        INY
        LDA (rt_tmp16),Y        ; hundreds and thousands
        CMP #RT_BCD_PAST
        BCS rt_iv_sum_digits
        TAX
        LDA rt_bcd_bin,X
        TAX
        LDA rt_x100l,X          ; carry is clear
        ADC rt_iv_t
        STA rt_iv_t
        LDA rt_x100h,X
        ADC rt_iv_t+1
        STA rt_iv_t+1
        BCS rt_iv_sum_not       ; past 65535
        JMP rt_iv_sum_last

; rt_iv_sum_digits: the rest of rt_iv_sum for a number it has checked
; up to a whole byte past $99: each digit times its place from the digit
; tables. Spoils A, X, Y, rt_iv_n (the whole bytes).
rt_iv_sum_digits
        LDY #0
        LDA (rt_tmp16),Y
        AND #$7F
        SEC
        SBC #$3F
        STA rt_iv_n
        TAY
        LDA (rt_tmp16),Y        ; the last whole byte: tens and ones
        TAX
        AND #$0F
        STA rt_iv_t
        TXA
        LSR
        LSR
        LSR
        LSR
        TAX
        LDA rt_fpi_10,X
        CLC
        ADC rt_iv_t
        STA rt_iv_t
        LDA #0
        STA rt_iv_t+1
        DEY
        BEQ rt_iv_sum_digits_done
        LDA (rt_tmp16),Y        ; the byte before: hundreds and thousands
        PHA
        AND #$0F
        TAX
        LDA rt_iv_t
        CLC
        ADC rt_fpi_100l,X
        STA rt_iv_t
        LDA rt_fpi_100h,X
        ADC #0
        STA rt_iv_t+1
        PLA
        LSR
        LSR
        LSR
        LSR
        TAX
        LDA rt_iv_t
        CLC
        ADC rt_fpi_1000l,X
        STA rt_iv_t
        LDA rt_iv_t+1
        ADC rt_fpi_1000h,X
        STA rt_iv_t+1
        DEY
        BEQ rt_iv_sum_digits_done
        LDA (rt_tmp16),Y        ; the first of three: ten thousands
        CMP #7
        BCS rt_iv_sum_digits_not
        TAX
        LDA rt_iv_t             ; carry is clear
        ADC rt_fpi_10kl,X
        STA rt_iv_t
        LDA rt_iv_t+1
        ADC rt_fpi_10kh,X
        STA rt_iv_t+1
        RTS                     ; carry set: past 65535
rt_iv_sum_digits_done
        CLC
        RTS
rt_iv_sum_digits_not
        SEC
        RTS
