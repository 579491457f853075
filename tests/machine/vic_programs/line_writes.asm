; Writes register $D000 + params+$20 (a colour or a mode register) once
; every second line from line 60 to 98 for eight frames, at a cycle that
; moves on by 5 each time (the slide) and by 34 more in every second frame;
; the values params+$21 and params+$22 take turns. The background colours
; start as 6, 1, 2 and 3. The test logs each write's cycle and compares
; every rendered pixel with what the rule gives it.
keepScreen = 1
        .include "common.asm"
        .include "setup.asm"

main    jsr setupScene
        ldx #3
-       lda backs,x
        sta $d021,x
        dex
        bpl -
        lda #0
        sta frames
frame   jsr nextFrame
        lda #60
        sta line
each    lda line
-       cmp $d012           ; the line may have begun already
        bne -
        lda frames
        and #1
        beq +
        jsr wait34
+       lda line
        asl a
        asl a
        adc line            ; 5 x line, and the frame's share
        adc frames
        and #31
        jsr slideDelay
        lda line
        lsr a
        and #1
        tax
        lda params+$21,x
        ldx params+$20
        sta $d000,x
        lda line
        clc
        adc #2
        sta line
        cmp #100
        bcc each
        inc frames
        lda frames
        cmp #8
        bne frame
        jmp done

; 34 cycles with the JSR and RTS.
wait34  ldx #3
-       dex
        bne -
        nop
        nop
        nop
        rts

backs   .byte 6, 1, 2, 3
line    .byte 0
frames  .byte 0
