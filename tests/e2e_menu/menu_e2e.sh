#!/usr/bin/env bash
# menu_e2e.sh <vrn> <rom folder> <python3> <screen decoder>: F10 shows the
# menu over the picture (read back from a screenshot); Enter, Down and Enter
# browse device 8's folder to a D64, examine it and start its program, which
# then runs; F10 and Esc afterwards leave the running program's screen as it
# was. Exit 77 (skip) without ROMs unless VRN_REQUIRE_ROMS=1.
set -u
vrn=$1
roms=${VRN_ROMS:-$2}
python=${3:-python3}
decoder=$4
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -f "$roms/kernal.rom" ] || [ ! -f "$roms/char.rom" ]; then
    echo "C64 ROMs not found in $roms"
    [ "${VRN_REQUIRE_ROMS:-0}" = 1 ] && exit 1
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$vrn" "$work/vrn"
cp "$roms"/*.rom "$work/"
cd "$work"
mkdir disks
cat > hello.asm <<'ASM'
        * = $0801
        .word next, 10
        .byte $9e
        .text "2061"
        .byte 0
next    .word 0
        ldx #0
loop    lda msg,x
        beq done
        jsr $ffd2
        inx
        bne loop
done    rts
msg     .text "hello from the menu", 13, 0
ASM
64tass -q -a hello.asm -o hello.prg || { echo "FAIL: 64tass"; exit 1; }
cc1541 -q -n "menu disk" -i "md 2a" -f "hello" -w hello.prg disks/games.d64 >/dev/null ||
    { echo "FAIL: cc1541"; exit 1; }
printf '$LOADPATH=%s/disks/\n' "$work" > C64.CFG
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    source "'"$here"'/../e2e_common/find_window.sh"
    source "'"$here"'/../e2e_common/c64_screen.sh"
    export SDL_AUDIODRIVER=dummy GSETTINGS_BACKEND=memory
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    ./vrn > vrn.log 2>&1 &
    pid=$!
    fail() { echo "FAIL: $*"; echo "--- screen:"; cat screen.txt 2>/dev/null; echo "--- log:"; cat vrn.log; kill -9 $pid 2>/dev/null; exit 1; }
    window=$(findWindow ".*Varno.*" 100)
    [ -n "$window" ] || fail "no window"
    text() { screenText "$window" "'"$python"'" "'"$decoder"'" char.rom 2>/dev/null; }
    waitFor() {  # waitFor PATTERN: polls the screen up to 15 s
        local i
        for i in $(seq 1 30); do
            sleep 0.5
            text && grep -qiE "$1" screen.txt && return 0
        done
        return 1
    }
    waitForReady "$window" "'"$python"'" "'"$decoder"'" char.rom || fail "no READY. after boot"
    xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
    sleep 0.5
    press() { xdotool key --delay 250 "$@"; sleep 0.4; }
    press F10
    waitFor "varno v3\.2" || fail "F10 showed no menu"
    grep -qi "1541 device 8\.\.\." screen.txt || fail "no drive row in the menu"
    grep -qi "quit varno" screen.txt || fail "no quit row in the menu"
    press Return
    waitFor "games\.d64" || fail "the browser shows no games.d64"
    grep -qi "1541 device 8" screen.txt || fail "no browser title"
    # The list: "..", games.d64, the volumes, "."
    press Down
    press Return
    waitFor "\"hello\" +prg" || fail "the directory page shows no HELLO"
    press Down
    press Return
    waitFor "^HELLO FROM THE MENU$" || fail "the program did not run"
    # The menu over the running machine and back: nothing lost.
    press F10
    waitFor "varno v3\.2" || fail "F10 showed no menu the second time"
    press Escape
    waitFor "^HELLO FROM THE MENU$" || fail "Esc did not give the picture back"
    grep -qi "varno v3\.2" screen.txt && fail "the menu is still shown"
    xdotool key --delay 200 alt+q 2>/dev/null
    for _ in $(seq 1 50); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done
    kill -9 $pid 2>/dev/null
    echo "menu e2e: F10, browse, examine, start, Esc"
'
