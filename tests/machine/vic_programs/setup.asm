; The scene every VIC-II measurement program starts from, set up from the
; parameters the test leaves at `params` ($C200) before the program runs:
;   +$00-$0F  $D000-$D00F (sprite x and y)   +$10  $D010
;   +$11      $D015 (sprite enable)           +$12  $D01C (multicolour)
;   +$13      $D01D (x expansion)             +$14  $D01B (priority)
;   +$15      screen code filling the screen  +$16  its colour
;   +$17      $D011                           +$18  $D016
;   +$20-     the program's own parameters
; Sprite n shows block $80 + n ($2000 + 64 n); the test writes their data.
; Sprites 0 and 1 have colours 2 and 5.
params = $c200

setupScene
        ldx #0
-       lda params+$15
        sta $0400,x
        sta $0500,x
        sta $0600,x
        sta $06e8,x
        lda params+$16
        sta $d800,x
        sta $d900,x
        sta $da00,x
        sta $dae8,x
        inx
        bne -
        ldx #7
-       txa
        ora #$80
        sta $07f8,x
        dex
        bpl -
        ldx #$10
-       lda params,x
        sta $d000,x
        dex
        bpl -
        lda #$14            ; screen $0400, characters from the ROM image
        sta $d018
        lda params+$12
        sta $d01c
        lda params+$13
        sta $d01d
        lda params+$14
        sta $d01b
        lda #0
        sta $d017
        lda #2              ; sprite colours: 2 and 5
        sta $d027
        lda #5
        sta $d028
        lda params+$18
        sta $d016
        lda params+$17
        sta $d011
        lda params+$11
        sta $d015
        rts

; Waits for line 0 of the next frame.
nextFrame
-       lda $d011
        bpl -
-       lda $d011
        bmi -
        rts

; Waits for the line in A (0-255) to begin.
waitLine
-       cmp $d012
        beq -
-       cmp $d012
        bne -
        rts

; Waits for the line in A (0-255) to begin, then for X rounds of a 5-cycle
; loop and the slide's (Y & 31) + 40 cycles: a write right after it lands
; at a cycle that moves on with the pass count in Y.
sweepAfterLine
        jsr waitLine
-       dex
        bne -
        tya
        and #31
        jmp slideDelay

; Waits A + 40 cycles (A 0-39) by a jump into a slide of CMP #$C9 bytes,
; one cycle more for each byte entered earlier.
slideLength = 40
slideDelay
        eor #$ff
        sec
        adc #<(slide+slideLength)
        sta jump
        lda #>(slide+slideLength)
        sbc #0
        sta jump+1
        jmp (jump)
slide   .fill slideLength, $c9
        .byte $c5, $ea
        rts

jump    .word 0
