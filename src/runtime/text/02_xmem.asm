; ======================================================================
; Extended memory: bank detection, the X statements, texts under the ROM
; and in banks, packed texts, the loader of bank data and the BASIC/DOS
; hook. Everything up to rt_xm_end must lie below $4000, the window the
; banks are switched into.
; ======================================================================

; Routines of this section that are not written yet: each stops the
; program with error 99 when it is reached.
rt_xbank        JMP rt_unbuilt
rt_xbanks       JMP rt_unbuilt
rt_xbget        JMP rt_unbuilt
rt_xbput        JMP rt_unbuilt
rt_xdpeek       JMP rt_unbuilt
rt_xdpoke       JMP rt_unbuilt
rt_xfill        JMP rt_unbuilt
rt_xm_hook      JMP rt_unbuilt
rt_xm_init      JMP rt_unbuilt
rt_xm_load      JMP rt_unbuilt
rt_xm_loadinit  JMP rt_unbuilt
rt_xm_none      JMP rt_unbuilt
rt_xm_stay      JMP rt_unbuilt
rt_xm_verify    JMP rt_unbuilt
rt_xmove        JMP rt_unbuilt
rt_xpeek        JMP rt_unbuilt
rt_xpoke        JMP rt_unbuilt
rt_xprint       JMP rt_unbuilt
rt_xput         JMP rt_unbuilt
rt_xunpack      JMP rt_unbuilt
