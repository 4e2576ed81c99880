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

rt_bget         JMP rt_unbuilt
rt_bload        JMP rt_unbuilt
rt_bput         JMP rt_unbuilt
rt_brun         JMP rt_unbuilt
rt_circle       JMP rt_unbuilt
rt_circle3      JMP rt_unbuilt
rt_cls          JMP rt_unbuilt
rt_cls_chan     JMP rt_unbuilt
rt_delete       JMP rt_unbuilt
rt_dir          JMP rt_unbuilt
rt_dir_all      JMP rt_unbuilt
rt_drawto       JMP rt_unbuilt
rt_dsound       JMP rt_unbuilt
rt_fcolor       JMP rt_unbuilt
rt_files_install JMP rt_unbuilt
rt_fillto       JMP rt_unbuilt
rt_from_to_fp   JMP rt_unbuilt
rt_get          JMP rt_unbuilt
rt_getkey       JMP rt_unbuilt
rt_graphics     JMP rt_unbuilt
rt_inkey        JMP rt_unbuilt
rt_locate       JMP rt_unbuilt
rt_lock         JMP rt_unbuilt
rt_lprint_close JMP rt_unbuilt
rt_lprint_open  JMP rt_unbuilt
rt_note         JMP rt_unbuilt
rt_op_bstr      JMP rt_unbuilt
rt_op_bstr_more JMP rt_unbuilt
rt_op_fstr      JMP rt_unbuilt
rt_op_fstr_more JMP rt_unbuilt
rt_op_pfstr     JMP rt_unbuilt
rt_op_pfstr_more JMP rt_unbuilt
rt_op_pstr      JMP rt_unbuilt
rt_op_pstr_more JMP rt_unbuilt
rt_open         JMP rt_unbuilt
rt_paddle       JMP rt_unbuilt
rt_paint        JMP rt_unbuilt
rt_pause        JMP rt_unbuilt
rt_pctget       JMP rt_unbuilt
rt_pctput       JMP rt_unbuilt
rt_plot         JMP rt_unbuilt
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
rt_point        JMP rt_unbuilt
rt_position     JMP rt_unbuilt
rt_ptrig        JMP rt_unbuilt
rt_put          JMP rt_unbuilt
rt_rename       JMP rt_unbuilt
rt_setcolor     JMP rt_unbuilt
rt_settime      JMP rt_unbuilt
rt_sound        JMP rt_unbuilt
rt_status       JMP rt_unbuilt
rt_stick        JMP rt_unbuilt
rt_strig        JMP rt_unbuilt
rt_text         JMP rt_unbuilt
rt_text_keep    JMP rt_unbuilt
rt_timestr      JMP rt_unbuilt
rt_to_to_fp     JMP rt_unbuilt
rt_unlock       JMP rt_unbuilt
rt_xantic       JMP rt_unbuilt
rt_xget         JMP rt_unbuilt
rt_xget_more    JMP rt_unbuilt
rt_xio          JMP rt_unbuilt
