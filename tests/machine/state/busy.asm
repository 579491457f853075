; A busy machine for the snapshot tests: all eight sprites moving, a raster
; interrupt that changes the border colour and its own line, the three SID
; voices (with the filter on voice 1) changing pitch every frame, and the
; REU stashing the screen and fetching it back into RAM at $3000, a swap of
; the two now and then. Runs until the machine is stopped.
        * = $0801
        .word (+), 10
        .null $9e, format("%d", start)
+       .word 0

reu     = $df00
spriteData = $0340              ; sprite block 13

start   sei
        ; sprites: all on, block 13, a filled shape, spread out
        ldx #63
-       txa
        sta spriteData-1,x
        dex
        bne -
        ldx #7
-       lda #13
        sta $07f8,x
        txa
        sta $d027,x
        dex
        bpl -
        lda #$ff
        sta $d015
        lda #$0f
        sta $d01c
        lda #$30
        sta $d017
        ; SID: sawtooth, pulse and noise, voice 1 through the low-pass filter
        lda #$09
        ldx #13
-       sta $d405,x
        dex
        dex
        dex
        dex
        dex
        dex
        dex
        bpl -
        lda #$f0
        sta $d406
        sta $d40d
        sta $d414
        lda #$08
        sta $d403
        sta $d40a
        lda #$21
        sta $d404
        lda #$41
        sta $d40b
        lda #$81
        sta $d412
        lda #$f1
        sta $d417
        lda #$1f
        sta $d418
        lda #$80
        sta $d416
        ; the raster interrupt beside the KERNAL's
        lda #<irq
        sta $0314
        lda #>irq
        sta $0315
        lda #$40
        sta $d012
        lda $d011
        and #$7f
        sta $d011
        lda #$01
        sta $d01a
        cli

main    inc counter
        ldx #7
-       txa
        asl
        tay
        lda counter
        clc
        adc offsets,x
        sta $d000,y
        lsr
        adc #60
        sta $d001,y
        dex
        bpl -
        lda counter
        sta $d401
        eor #$55
        sta $d408
        lsr
        sta $d40f
        ; REU: stash the screen, fetch it to $3000; a swap every 16th pass
        lda #<$0400
        sta reu+2
        lda #>$0400
        sta reu+3
        lda #0
        sta reu+4
        sta reu+5
        sta reu+6
        lda #<1000
        sta reu+7
        lda #>1000
        sta reu+8
        lda #$90                ; stash, execute now
        sta reu+1
        lda #>$3000
        sta reu+3
        lda #<1000
        sta reu+7
        lda #>1000
        sta reu+8
        lda counter
        and #$0f
        bne +
        lda #$92                ; swap
        bne ++
+       lda #$91                ; fetch
+       sta reu+1
        jmp main

irq     lda $d019
        sta $d019
        bmi +
        jmp $ea31
+       inc $d020
        lda $d012
        clc
        adc #$1d
        sta $d012
        jmp $ea81

counter .byte 0
offsets .byte 0, 31, 62, 93, 124, 155, 186, 217
