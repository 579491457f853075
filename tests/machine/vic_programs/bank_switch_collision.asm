; Sprite 0 (x 196: line pixels 300-323) over characters that are blank in
; bank 0 and solid in bank 1 (its screen at $4400 and character set at
; $5000, set up here). Each pass switches to bank 1 at a cycle the slide
; sweeps in line params+$20 and back to bank 0 early in the next line; the
; sprite-background interrupt ($D01A bit 1) enters a handler whose first
; VIC-II access reads $D019, so the test can compare that read's cycle with
; the cycle of the first overlapping pixel in the new bank.
keepScreen = 1
        .include "common.asm"
        .include "setup.asm"

main    jsr setupScene
        ldx #0
-       lda #$20            ; bank 1: a screen of spaces, the sprites' data
        sta $4400,x
        sta $4500,x
        sta $4600,x
        sta $46e8,x
        lda $2000,x
        sta $6000,x
        inx
        bne -
        ldx #7
-       lda #$ff            ; a solid space
        sta $5100,x
        lda $07f8,x
        sta $47f8,x
        dex
        bpl -
        lda $dd00           ; the serial lines stay as they are
        and #$fc
        ora #$02
        sta bank1
        ora #$03
        sta bank0
        #setVector $fffe, irq
        lda #$02
        sta $d01a
        lda $d01f
        lda #$ff
        sta $d019
        cli
        ldy #0
pass    ldx params+$20
        dex
        txa
        ldx #2
        jsr sweepAfterLine
        lda bank1
        sta $dd00
        ldx params+$20
        inx
-       cpx $d012
        bne -
        lda bank0
        sta $dd00
        lda $d01f           ; cleared: the next pass raises the latch again
        iny
        cpy #64
        bne pass
        sei
        jmp done

irq     pha
        lda $d019
        sta $d019
        pla
        rti

bank0   .byte 0
bank1   .byte 0
