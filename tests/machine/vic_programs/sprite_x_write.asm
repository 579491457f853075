; Sprite 1's x rewritten at a swept cycle of line 110 (the slide), from
; params+$20 (set in line 100) to params+$21; $D01E is read at the start
; of line 111 (before the sprites meet again) and once in line 105 to
; clear what the old places gave.
keepScreen = 0
        .include "common.asm"
        .include "setup.asm"

main    jsr setupScene
        ldy #0
pass    lda #100
        jsr waitLine
        lda params+$20
        sta $d002
        lda #105
        jsr waitLine
        lda $d01e
        lda #109
        ldx #4
        jsr sweepAfterLine
        lda params+$21
        sta $d002
        lda #111            ; the line may have begun already
-       cmp $d012
        bne -
        lda $d01e
        iny
        cpy #96
        bne pass
        jmp done
