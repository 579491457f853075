; A small game for the lockstep test: once a frame it counts at $C000 the
; frames joystick 2 is pushed down or fired, shows the port's lines in the
; screen's first cell, a SID noise value (the machine's own randomness of
; the frame) in the second, and keeps every key typed at $C100 (their
; count at $C001) and prints it.
        * = $0801
        .word (+), 10
        .null $9e, format("%d", start)
+       .word 0

start   lda #0
        sta $c000
        sta $c001
        lda #$ff
        sta $d40e           ; voice 3: noise at the highest rate
        sta $d40f
        lda #$80
        sta $d412
frame   lda $d012           ; once per frame, at line 250
        cmp #250
        bne frame
        lda $dc00
        sta $0400
        and #$12            ; down or fire: the line reads 0
        cmp #$12
        beq +
        inc $c000
+       lda $d41b
        sta $0401
        jsr $ffe4           ; GETIN
        beq wait
        ldx $c001
        sta $c100,x
        inc $c001
        jsr $ffd2
wait    lda $d012
        cmp #250
        beq wait
        jmp frame
