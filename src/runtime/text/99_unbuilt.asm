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

rt_files_install JMP rt_unbuilt
rt_op_bstr      JMP rt_unbuilt
rt_op_bstr_more JMP rt_unbuilt
rt_op_fstr      JMP rt_unbuilt
rt_op_fstr_more JMP rt_unbuilt
rt_op_pfstr     JMP rt_unbuilt
rt_op_pfstr_more JMP rt_unbuilt
rt_op_pstr      JMP rt_unbuilt
rt_op_pstr_more JMP rt_unbuilt
rt_pm_adr       JMP rt_unbuilt
rt_pm_clear     JMP rt_unbuilt
rt_pm_color     JMP rt_unbuilt
rt_pm_create    JMP rt_unbuilt
rt_pm_getx      JMP rt_unbuilt
rt_pm_gety      JMP rt_unbuilt
rt_pm_graphics  JMP rt_unbuilt
rt_pm_hit       JMP rt_unbuilt
rt_pm_hitclr    JMP rt_unbuilt
rt_pm_hitpf     JMP rt_unbuilt
rt_pm_hitpm     JMP rt_unbuilt
rt_pm_hook      JMP rt_unbuilt
rt_pm_hpos      JMP rt_unbuilt
rt_pm_move      JMP rt_unbuilt
rt_pm_overlap   JMP rt_unbuilt
rt_pm_priority  JMP rt_unbuilt
rt_pm_regfx     JMP rt_unbuilt
rt_pm_shape     JMP rt_unbuilt
rt_pm_vpos      JMP rt_unbuilt
rt_pm_wait      JMP rt_unbuilt
rt_pm_width     JMP rt_unbuilt
rt_xantic       JMP rt_unbuilt
rt_xget         JMP rt_unbuilt
rt_xget_more    JMP rt_unbuilt
