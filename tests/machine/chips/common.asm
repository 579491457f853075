; The start every measurement program shares: a BASIC line "10 SYS start",
; then a quiet machine: interrupts off and acknowledged, KERNAL and BASIC
; banked out (the vectors at $FFFA-$FFFF are RAM), sprites off and, unless
; the program sets keepScreen, the screen blanked from the next frame on,
; so that no bad line steals a cycle. Results go to `results` ($C000, 256
; bytes), a few facts about the program's own layout to `layout` ($C100);
; `done` ends the run by writing 0 to $D7FF.
; The address of a handler into a vector.
setVector .macro vector, handler
        lda #<\handler
        sta \vector
        lda #>\handler
        sta \vector+1
        .endm

results = $c000
layout  = $c100

        * = $0801
        .word (+), 10
        .null $9e, format("%d", start)
+       .word 0

start   sei
        cld
        lda #$35
        sta $01
        lda #$7f
        sta $dc0d
        sta $dd0d
        lda #0
        sta $dc0e
        sta $dc0f
        sta $dd0e
        sta $dd0f
        sta $d01a
        sta $d015
        lda $dc0d
        lda $dd0d
        lda #$ff
        sta $d019
        #setVector $fffa, nmiIgnore
        ldx #0
        txa
-       sta results,x
        sta layout,x
        inx
        bne -
.if !keepScreen
        lda #$0b
        sta $d011
.endif
        ; A whole frame from line 0 on: the blanking holds from its start.
-       lda $d011
        bpl -
-       lda $d011
        bmi -
        jmp main

nmiIgnore
        bit $dd0d
        rti

done    lda #0
        sta $d7ff
-       jmp -
