; A sprite shown from the start of a line (x 420: line pixel 20) has its x
; rewritten later in that line, at a cycle the slide sweeps: register
; $D000 + params+$20 gets params+$21 in the line after params+$23. The other
; sprite waits with one pixel just right of the new place, so $D01E, read
; early in line params+$24, says whether the sprite started a second time.
; Then the old x (params+$22) is put back; line 105 clears $D01E again.
keepScreen = 0
        .include "common.asm"
        .include "setup.asm"

main    jsr setupScene
        ldy #0
pass    lda #105
        jsr waitLine
        lda $d01e
        lda params+$23
        ldx #2
        jsr sweepAfterLine
        lda params+$21
        ldx params+$20
        sta $d000,x
        lda params+$24      ; the line may have begun already
-       cmp $d012
        bne -
        lda $d01e
        lda params+$22
        ldx params+$20
        sta $d000,x
        iny
        cpy #96
        bne pass
        jmp done
