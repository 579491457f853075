; The IRQ input is a level. CIA1's timer A interrupt is started at a delay
; swept over 32 values before an LSR $DC0D, whose read (cycle 4 of 6)
; acknowledges it. For each delay results+d holds the low byte of the
; address the IRQ returned to, or 0 when no IRQ came; layout holds the low
; bytes of the probe LSR and of the instruction after it.
keepScreen = 0
        .include "common.asm"

main    #setVector $fffe, irq
        lda #<probe
        sta layout
        lda #<after
        sta layout+1
        ldy #0
        jmp loop

        .align $100
loop    lda #$7f
        sta $dc0d
        lda #0
        sta $dc0e
        sta $dc05
        sta seen
        sty $dc04
        lda $dc0d
        lda #$81
        sta $dc0d
        lda #$19            ; one-shot, force load, start
        cli
        sta $dc0e
        nop
        nop
        nop
        nop
        nop
probe   lsr $dc0d
after   .fill 24, $ea
        sei
        lda seen
        sta results,y
        iny
        cpy #32
        bne loop
        jmp done

irq     sta savea
        stx savex
        tsx
        lda $0102,x
        sta seen
        lda $dc0d
        ldx savex
        lda savea
        rti

seen    .byte 0
savea   .byte 0
savex   .byte 0
