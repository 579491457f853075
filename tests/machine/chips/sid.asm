; The SID's oscillators as OSC3 ($D41B) shows them. results+0/1: voice 3's
; sawtooth and triangle of the power-on accumulator (frequency 0);
; results+2..5: OSC3 after switching from the sawtooth to no waveform, at
; once, ~100 cycles, 2 s and 5 s later; results+6..9: ring-modulated
; triangle with both accumulators 0 (plain $14, with the test bit $1C), then
; with the source's (voice 2's) top bit set.
keepScreen = 0
        .include "common.asm"

main    lda #0
        ldx #$18
-       sta $d400,x         ; frequencies, widths and controls 0
        dex
        bpl -
        lda #$20
        sta $d412
        lda $d41b
        sta results
        lda #$10
        sta $d412
        lda $d41b
        sta results+1
        lda #$20
        sta $d412
        lda #$00
        sta $d412
        lda $d41b
        sta results+2
        ldx #20
-       dex
        bne -
        lda $d41b
        sta results+3
        ldx #100
        jsr frames
        lda $d41b
        sta results+4
        ldx #150
        jsr frames
        lda $d41b
        sta results+5

        lda #$08            ; both accumulators to 0 and held there
        sta $d40b
        sta $d412
        lda #$00
        sta $d40b
        sta $d412
        lda #$14
        sta $d412
        lda $d41b
        sta results+6
        lda #$1c
        sta $d412
        lda $d41b
        sta results+7
        lda #$00
        sta $d412
        sta $d412
        lda #$80            ; voice 2 runs $8000 a cycle for 256 to 511 cycles
        sta $d408
        ldx #65             ; 65 x 5 cycles
-       dex
        bne -
        lda #0
        sta $d408
        lda #$14
        sta $d412
        lda $d41b
        sta results+8
        lda #$1c
        sta $d412
        lda $d41b
        sta results+9
        jmp done

; X frames (from the next line 0 on).
frames
-       lda $d011
        bpl -
-       lda $d011
        bmi -
        dex
        bne frames
        rts
