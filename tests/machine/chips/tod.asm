; CIA1's time-of-day clock: the hours a time write stores, and when the
; alarm sets ICR bit 2. results+0..3: hours read back after writing $12,
; $92, $11, $01; results+4..9: ICR after each step of the alarm sequence.
keepScreen = 0
        .include "common.asm"

main    lda #0
        sta $dc0f           ; time writes
        ldx #0
-       lda hours,x
        sta $dc0b
        lda #0
        sta $dc0a
        sta $dc09
        sta $dc08
        lda $dc0b
        sta results,x
        lda $dc08           ; lets go of the latch
        inx
        cpx #4
        bne -

        ; alarm 2:00:00.0 AM; time 1:00:00.0 AM
        lda #$80
        sta $dc0f
        lda #$02
        sta $dc0b
        lda #0
        sta $dc0a
        sta $dc09
        sta $dc08
        lda #0
        sta $dc0f
        lda #$01
        sta $dc0b
        lda #0
        sta $dc0a
        sta $dc09
        sta $dc08
        lda $dc0d
        lda $dc0d
        sta results+4       ; not equal: 0
        lda #$02            ; the hours write makes them equal
        sta $dc0b
        lda $dc0d
        sta results+5
        lda #0              ; still equal (the clock halted by the hours write)
        sta $dc08
        lda $dc0d
        sta results+6
        lda #$80            ; an alarm write that keeps them equal
        sta $dc0f
        lda #0
        sta $dc08
        lda $dc0d
        sta results+7
        lda #1              ; alarm tenths 1: unequal
        sta $dc08
        lda $dc0d
        sta results+8
        lda #0              ; equal again
        sta $dc08
        lda $dc0d
        sta results+9
        jmp done

hours   .byte $12, $92, $11, $01
