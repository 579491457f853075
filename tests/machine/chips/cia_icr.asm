; CIA1's interrupt control register read around timer underflows, with the
; processor's I flag set (the values are only read). Delays d = 0-31:
;   results+d       timer B: first LDA $DC0D   results+$20+d  a second one 10 cycles later
;   results+$40+d   timer A, the same          results+$60+d  its second read
;   results+$80+d   SLO $DC0D,X (reads in cycles 4 and 5): the second read's value
;   results+$A0+d   an LDA $DC0D after it
keepScreen = 0
        .cpu "6502i"
        .include "common.asm"

main    ldy #0
-       ldx #$82            ; timer B
        jsr twoReads
        sta results+$20,y
        txa
        sta results,y
        ldx #$81            ; timer A
        jsr twoReads
        sta results+$60,y
        txa
        sta results+$40,y
        jsr rmwRead
        sta results+$a0,y
        txa
        sta results+$80,y
        iny
        cpy #32
        bne -
        jmp done

; Timer (X: $81 A, $82 B) started one-shot with latch Y, its interrupt
; enabled; returns the first read in X, the second in A.
twoReads
        jsr prepare
        stx $dc0d
        lda #$19
        cpx #$81
        beq +
        sta $dc0f
        jmp ++
+       sta $dc0e
        nop
+       nop
        nop
        nop
        ldx $dc0d
        nop
        nop
        nop
        lda $dc0d
        rts

; Timer A with latch Y; SLO $DC0D,X with A = 0 keeps the second read's value
; shifted in A and its top bit in C. Returns it in X, a later read in A.
rmwRead jsr prepare
        lda #$81
        sta $dc0d
        lda #$19
        sta $dc0e
        lda #0
        ldx #0
        nop
        nop
        nop
        slo $dc0d,x
        ror a
        tax
        lda $dc0d
        rts

prepare lda #$7f
        sta $dc0d
        lda #0
        sta $dc0e
        sta $dc0f
        sta $dc05
        sta $dc07
        sty $dc04
        sty $dc06
        lda $dc0d
        rts
