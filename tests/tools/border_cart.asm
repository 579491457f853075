; A CRT file, header included: an 8 KB normal cartridge (type 0) whose code
; starts at power-on through the KERNAL's autostart mark, sets the border
; and reports 0 to headless-run's exit address. Assemble with --nostart.
        .text "C64 CARTRIDGE   "
        .byte 0, 0, 0, $40          ; header length (big-endian)
        .byte 1, 0                  ; format version
        .byte 0, 0                  ; hardware type 0
        .byte 0, 1                  ; EXROM active, GAME inactive: 8K
        .fill 6, 0
        .text "BORDER TEST"
        .fill 32 - 11, 0
        .text "CHIP"
        .byte 0, 0, $20, $10        ; packet length
        .byte 0, 0                  ; ROM
        .byte 0, 0                  ; bank 0
        .byte $80, 0                ; load address $8000
        .byte $20, 0                ; 8 KB
        .logical $8000
        .word start, start
        .byte $c3, $c2, $cd, $38, $30
start   sei
        lda #6
        sta $d020
        lda #0                      ; A, X and Y 0: the watch reads any of them
        tax
        tay
        sta $d7ff
stop    jmp stop
        .fill $a000-*, $ff
        .endlogical
