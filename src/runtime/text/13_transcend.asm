; ======================================================================
; Exponentials, logarithms and square roots of the OS ROM, Turbo-BASIC XL and Atari BASIC.
; ======================================================================
