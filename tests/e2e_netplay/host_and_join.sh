#!/usr/bin/env bash
# host_and_join.sh VRN ROMFOLDER PYTHON 64TASS: runs under xvfb-run. Two
# copies of the program, each in a folder of its own with the ROMs and the
# same game, start "Start MultiPlay Session..." from the File menu; the first
# hosts on a port of 127.0.0.1, the second joins it. Keys typed into the
# host's window show on both C64 screens.
set -u
here=$(dirname "$0")
source "$here/../e2e_common/find_window.sh"
source "$here/../e2e_common/c64_screen.sh"
vrn="$1"
roms="${VRN_ROMS:-$2}"
python="$3"
tass="$4"
decoder="$here/../e2e_input/screen_text.py"
if [ ! -f "$roms/kernal.rom" ] || [ ! -f "$roms/char.rom" ]; then
    if [ "${VRN_REQUIRE_ROMS:-0}" = 1 ]; then echo "ROMs missing in $roms"; exit 1; fi
    echo "ROMs not found in $roms: skipped"; exit 77
fi
work=$(mktemp -d /tmp/vrn-netplay-XXXXXX)
export GSETTINGS_BACKEND=memory SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
pids=()
trap 'for p in "${pids[@]}"; do stopProgram $p; done; rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    [ -n "${VRN_E2E_SHOT:-}" ] && xwd -root -silent -out "$VRN_E2E_SHOT"
    for side in host join; do
        echo "--- $side screen:"; cat "$work/$side/screen.txt" 2>/dev/null
        echo "--- $side log:"; grep -v "Gtk-CRITICAL\|^$" "$work/$side/out.log" 2>/dev/null | tail -20
    done
    exit 1
}
for side in host join; do
    mkdir "$work/$side"
    cp "$vrn" "$work/$side/vrn"
    cp "$roms"/*.rom "$work/$side/"
    "$tass" -q -o "$work/$side/game.prg" "$here/../netplay/lockstep_game.asm" || fail "64tass"
done
port=$((30000 + $$ % 20000))

# start SIDE X [OTHER]: the program of that folder; its window in $win (the
# program's window that is not OTHER: without a window manager the windows
# carry no process id to tell them apart).
start() {
    (cd "$work/$1" && exec ./vrn > out.log 2>&1) &
    pids+=($!)
    local i
    win=""
    for i in $(seq 1 150); do
        win=$(xdotool search --onlyvisible --name '^Varno V3.2$' 2>/dev/null | grep -vx "${3:-none}" | head -1)
        [ -n "$win" ] && break
        sleep 0.2
    done
    # Side by side, so neither hides the other's picture.
    [ -n "$win" ] && xdotool windowmove --sync "$win" $2 0 2>/dev/null
}
text() { (cd "$work/$1" && screenText "$2" "$python" "$decoder" char.rom); }
# multiPlay SIDE WINDOW: File > Start MultiPlay Session..., the game file in
# the file dialog, then the network dialog: the host picks "Host a game"
# (Shift+Tab from the address field reaches the chosen role, Left the other),
# both keep the address 127.0.0.1 and type the port.
multiPlay() {
    local side=$1 win=$2 dialog
    xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
    xdotool mousemove --window "$win" 14 10 click 1
    sleep 1
    xdotool key Down Down Down Down Return
    dialog=$(findWindow "Start MultiPlay Session\\.\\.\\.")
    [ -n "$dialog" ] || fail "$side: File > Start MultiPlay Session... opened no file dialog"
    xdotool windowfocus --sync "$dialog" 2>/dev/null
    # The location field first: typed into the list, the first "/" would
    # only open it and the keys after it would be lost.
    xdotool key ctrl+l
    sleep 0.5
    xdotool type --delay 20 "$work/$side/game.prg"
    sleep 0.5
    xdotool key Return
    dialog=$(findWindow "Start MultiPlay Session")
    [ -n "$dialog" ] || fail "$side: no network play dialog"
    xdotool windowfocus --sync "$dialog" 2>/dev/null
    sleep 0.5
    if [ "$side" = host ]; then
        xdotool key --delay 150 shift+Tab Left Tab Tab ctrl+a
    else
        xdotool key --delay 150 Tab ctrl+a
    fi
    xdotool type --delay 50 "$port"
    xdotool key Return
}

start host 0
hostWin=$win
[ -n "$hostWin" ] || fail "the host's window did not show"
waitForReady "$hostWin" "$python" "$decoder" "$work/host/char.rom" || fail "host: no READY. after boot"
start join 900 "$hostWin"
joinWin=$win
[ -n "$joinWin" ] || fail "the joiner's window did not show"
waitForReady "$joinWin" "$python" "$decoder" "$work/join/char.rom" || fail "join: no READY. after boot"

multiPlay host "$hostWin"
sleep 2
multiPlay join "$joinWin"

# The game starts on both (autostart: LOAD, RUN); then keys on the host.
# A window draws its picture while it has the focus, so each screen is read
# with its window focused; both machines run the game all the time.
focus() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1" 2>/dev/null; sleep 1; }
showsHello() {
    local side=$1 win=$2 i
    focus "$win"
    for i in $(seq 1 20); do
        text "$side" "$win" 2>/dev/null && grep -q "HELLO" "$work/$side/screen.txt" && return 0
        sleep 0.5
    done
    return 1
}
sleep 12
focus "$hostWin"
xdotool type --delay 200 "hello"
showsHello host "$hostWin" || fail "the keys typed on the host did not show on its screen"
showsHello join "$joinWin" || fail "the keys typed on the host did not show on the joiner's screen"
echo "network play e2e test passed"
