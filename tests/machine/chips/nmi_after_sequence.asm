; The first instruction of an interrupt handler always runs. CIA1's timer A
; starts an IRQ (first pass) or the program runs a BRK (second pass) at a
; fixed time; CIA2's timer A gives an NMI at a delay swept over 32 values.
; The IRQ/BRK handler begins with two NOPs. For each delay d,
; results+2d/+2d+1 hold the address the NMI returned to (IRQ pass), and
; results+$80+2d/+1 the same for the BRK pass; layout holds the handler's
; address.
keepScreen = 0
        .include "common.asm"

main    #setVector $fffe, irq
        #setVector $fffa, nmi
        lda #<irq
        sta layout
        lda #>irq
        sta layout+1
        ldy #0
        ldx #0
pass    stx mode
        lda #0
        sta delay
one     jsr measure
        lda delay
        asl a
        ora mode
        tax
        lda nmiLo
        sta results,x
        lda nmiHi
        sta results+1,x
        inc delay
        lda delay
        cmp #32
        bne one
        lda mode
        bne +
        lda #$80
        tax
        jmp pass
+       jmp done

measure sei
        lda #$7f
        sta $dc0d
        sta $dd0d
        lda #0
        sta $dc0e
        sta $dd0e
        sta $dc05
        sta $dd05
        sta nmiLo
        sta nmiHi
        lda #40
        sta $dc04
        lda delay
        clc
        adc #24
        sta $dd04
        lda $dc0d
        lda $dd0d
        lda #$81
        sta $dd0d
        ldx mode
        bne brkPass
        sta $dc0d
        lda #$19
        cli
        sta $dc0e
        sta $dd0e
        .fill 60, $ea
        sei
        rts
brkPass lda #$19
        cli
        sta $dc0e           ; CIA1's interrupt stays off: only the clock
        sta $dd0e
        .fill 14, $ea
        brk
        nop
        .fill 40, $ea
        sei
        rts

        .align $100
irq     nop
        nop
        sta savea
        lda $dc0d
        lda savea
        rti

nmi     sta savea
        stx savex
        tsx
        lda $0102,x
        sta nmiLo
        lda $0103,x
        sta nmiHi
        lda $dd0d
        ldx savex
        lda savea
        rti

mode    .byte 0
delay   .byte 0
nmiLo   .byte 0
nmiHi   .byte 0
savea   .byte 0
savex   .byte 0
