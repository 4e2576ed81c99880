; ======================================================================
; The heap, strings and arrays, and the number words Turbo-BASIC XL adds.
; ======================================================================

; rt_print_src: prints the string at rt_src, rt_size through
; kvl_print_string.
rt_print_src
        LDA rt_src
        STA rt_ptr
        LDA rt_src+1
        STA rt_ptr+1
        LDA rt_size
        STA rt_len
        LDA rt_size+1
        STA rt_len+1
        JMP kvl_print_string
