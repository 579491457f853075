; Reads $D01E, $D01F and $D019 (and acknowledges $D019) over and over for
; about ten frames, with a delay between that grows by a cycle each time
; round (3 to 31 cycles): the reads land on every line cycle of the
; sprites' lines, although the sprite fetches stop the processor at the
; same cycles of each line. The test logs each access with its cycle and compares the
; values with the collisions it expects at the pixels of the scene.
keepScreen = 1
        .include "common.asm"
        .include "setup.asm"

main    jsr setupScene
        jsr nextFrame
        jsr nextFrame
        lda $d01e           ; line 0: no sprite shows, nothing collides
        lda $d01f
        lda #$ff
        sta $d019
        ldy #24
loop    lda $d01e
        lda $d01f
        lda $d019
        sta $d019
        ; a delay one cycle longer each time round, 29 in turn
        ldx step
        inx
        cpx #29
        bcc +
        ldx #0
+       stx step
        txa
        jsr slideDelay
        dec count
        bne loop
        dey
        bne loop
        jmp done

step    .byte 0
count   .byte 0
