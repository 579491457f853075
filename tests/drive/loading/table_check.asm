; Loaded with LOAD"*",8,1 and started with SYS 49152: checks that every
; byte of its table arrived as assembled, prints the verdict and reports it
; at $D7FF ($00 pass, $FF fail). The table is longer than two disk blocks
; and its bytes do not repeat every 254 or 256, so a sector lost, doubled or
; taken out of order is seen.
chrout  = $ffd2
ptr     = $fb           ; and $fc
index   = $fd           ; and $fe: the table index i
length  = 700

        * = $c000
start   lda #<table
        sta ptr
        lda #>table
        sta ptr+1
        lda #0
        sta index
        sta index+1
        tay
        ldx #3                  ; entry 0
check   txa
        cmp (ptr),y
        bne bad
        txa                     ; entry i+1 = entry i + 7 (+ 13 more
        clc                     ; where i+1 is a multiple of 256)
        adc #7
        tax
        inc ptr
        bne +
        inc ptr+1
+       inc index
        bne +
        inc index+1
        txa
        clc
        adc #13
        tax
+       lda index
        cmp #<length
        bne check
        lda index+1
        cmp #>length
        bne check
        lda #<passText
        ldy #>passText
        jsr print
        lda #$00
        sta $d7ff
        rts

bad     lda #<failText
        ldy #>failText
        jsr print
        lda #$ff
        sta $d7ff
        rts

print   sta ptr
        sty ptr+1
        ldy #0
-       lda (ptr),y
        beq +
        jsr chrout
        iny
        bne -
+       rts

passText .null 13, "TABLE AT C000 OK"
failText .null 13, "TABLE AT C000 BAD"

; entry i = 3 + 7 i + 13 (i div 256), modulo 256
table   .for i = 0, i < length, i += 1
        .byte (3 + 7 * i + 13 * (i >> 8)) & $ff
        .next
