# Sourced by the window tests.
# helloPrg TASS FILE TEXT: assembles a BASIC-started program that prints
# TEXT (lower case: the C64 shows it in capitals) and a RETURN into FILE.
helloPrg() {
    local source="$2.asm"
    cat > "$source" <<ASM
        * = \$0801
        .word next, 10
        .byte \$9e
        .text "2061"
        .byte 0
next    .word 0
        ldx #0
loop    lda msg,x
        beq done
        jsr \$ffd2
        inx
        bne loop
done    rts
msg     .text "$3", 13, 0
ASM
    "$1" -q -a "$source" -o "$2"
    local status=$?
    rm -f "$source"
    return $status
}
