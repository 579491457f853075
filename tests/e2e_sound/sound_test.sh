#!/usr/bin/env bash
# Inside the virtual X server: the program plays a SID tone through SDL's
# disk audio driver, and the recorded output has the tone's frequency, no
# gaps and silence after the volume is set to 0. Then the same program runs
# on with the dummy driver and with no audio driver at all, silent, the
# start-up log naming the device it chose.
# sound_test.sh VRN ROMFOLDER PYTHON ANALYSER
set -u
source "$(dirname "$0")/../e2e_common/find_window.sh"
vrn=$1 roms=${VRN_ROMS:-$2} python=$3 analyser=$4
if [ ! -f "$roms/kernal.rom" ]; then
    [ "${VRN_REQUIRE_ROMS:-0}" = 1 ] && { echo "ROMs missing in $roms"; exit 1; }
    echo "ROMs not found in $roms: skipped"; exit 77
fi
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -9 $pid 2>/dev/null; [ -n "${VRN_KEEP:-}" ] || rm -rf "$work"' EXIT
echo "work: $work"
cp "$vrn" "$work/vrn"
cp "$roms"/*.rom "$work/"
cd "$work"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
fail() { echo "FAIL: $*"; [ -f out.log ] && tail -20 out.log; exit 1; }

stop_program() {
    stopProgram "$pid"
    pid=
}

# start NAME: starts the program with C64.CFG as it is; the window's id in $win.
start() {
    ./vrn > "$1.log" 2>&1 &
    pid=$!
    win=$(findWindow "Varno V3.2")
    [ -n "$win" ] || fail "$1: no window"
    # Boot to READY (a loaded machine boots slower), then the keys.
    sleep 6
    xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
    sleep 0.5
}
line() { xdotool type --delay 120 "$1"; xdotool key Return; sleep 0.3; }
tone() {
    # Voice 1: triangle, attack 0, sustain 15, frequency register 7382.
    line "poke54296,15"
    line "poke54277,0"
    line "poke54278,240"
    line "poke54272,214"
    line "poke54273,28"
    line "poke54276,17"
}

# run_disk NAME SOUNDMODE DEVICE: the tone for 12 s, then the volume to 0.
run_disk() {
    printf '$SOUNDENABLE=YES\n$SOUNDMODE=%s\n$SAMPLEFREQ=44100\n$SAMPLEBITS=16\n' "$2" > C64.CFG
    rm -f "$1.raw"
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$1.raw" start "$1"
    tone
    # The disk driver's clock is the device's: it writes at about 44,100
    # samples a second, paced by sleeps. What it takes in 8 s is the rate the
    # emulation must keep to (and the tone's pitch is measured against).
    sleep 2
    local a b t0 t1
    a=$(stat -c %s "$1.raw"); t0=$(date +%s.%N)
    sleep 8
    b=$(stat -c %s "$1.raw"); t1=$(date +%s.%N)
    sleep 2
    line "poke54296,0"
    sleep 3
    local played
    played=$(stat -c %s "$1.raw")
    stop_program
    grep -q "^         Sound: $3\$" "$1.log" || fail "$1: the log does not name $3"
    local rate
    rate=$("$python" -c "print(($b - $a) / 2 / ($t1 - $t0))")
    echo "== $1: the device takes $rate samples a second"
    "$python" "$analyser" "$1.raw" "$rate" 433.51 "$played" || fail "$1: the recorded sound"
}

run_disk ring 1 "Default Audio Device"
run_disk queue 99 "SDL Audio Queue"

# No sound device to be had: the program runs on, silent.
for driver in dummy no_such_driver; do
    printf '$SOUNDENABLE=YES\n$SOUNDMODE=1\n' > C64.CFG
    SDL_AUDIODRIVER=$driver start "$driver"
    tone
    sleep 1
    kill -0 $pid 2>/dev/null || fail "$driver: the program ended"
    stop_program
    grep -q "^         Sound: Default Audio Device$" "$driver.log" || fail "$driver: the log names no device"
done
echo "PASS"
