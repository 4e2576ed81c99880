; ======================================================================
; FOR and NEXT: the runtime's FOR stack, NEXT in place and by the floating-point package, and the loop variable kept in binary.
; ======================================================================
