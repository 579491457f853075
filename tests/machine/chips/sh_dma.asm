; SHX, SHA and SHY stores across bad lines. Each block of 1,000 stores
; starts at raster line $38 and writes to its own page-aligned area; a store
; normally writes its register AND (base high byte + 1), and $FF (the
; register itself) when the VIC-II held the processor before its dummy read.
; The blocks run twice: with the screen off (areas at $6000) and on ($8000).
keepScreen = 1
        .include "common.asm"

count = 1000

block   .macro opcode, area
-       lda $d012
        cmp #$38
        bne -
        lda $d011
        bmi -
        lda #$ff
        ldx #\opcode == $9c ? 0 : $ff
        ldy #\opcode == $9c ? $ff : 0
        .for i = 0, i < count, i += 1
        .byte \opcode
        .word \area + i
        .next
        .endm

main    lda #$0b
        sta $d011
        jsr wait
        #block $9e, $6000
        #block $9f, $6400
        #block $9c, $6800
        lda #$1b
        sta $d011
        jsr wait
        #block $9e, $8000
        #block $9f, $8400
        #block $9c, $8800
        jmp done

; A frame from line 0 on, so that $D011 holds from the frame's start.
wait
-       lda $d011
        bpl -
-       lda $d011
        bmi -
        rts
