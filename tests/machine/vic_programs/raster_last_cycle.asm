; The raster compare written around the end of line 100: each pass sets
; the compare to params+$20 (with $D011 bit 7 clear) and acknowledges the
; latch in line 98, then writes value params+$22 to register $D000 +
; params+$21 at a swept cycle near the end of line 100, and reads $D019 in
; line 103. The test logs the write's cycle and the read's value.
keepScreen = 0
        .include "common.asm"
        .include "setup.asm"

main    ldy #0
pass    lda #98
        jsr waitLine
        lda #0
        sta $d011
        lda params+$20
        sta $d012
        lda #$ff
        sta $d019
        lda #99
        jsr waitLine
        ; a line and a bit: 0-7 cycles more in each eighth of the passes
        tya
        lsr a
        lsr a
        lsr a
        lsr a
        lsr a
        jsr slideDelay
        tya
        and #31
        jsr slideDelay
        ldx params+$21
        lda params+$22
        sta $d000,x
        lda #103
        jsr waitLine
        lda $d019
        iny
        bne pass
        jmp done
