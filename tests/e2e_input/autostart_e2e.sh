#!/usr/bin/env bash
# A program named on the command line starts by itself: `vrn hello.prg`
# resets, types LOAD and RUN, and the program's output shows in the window.
# autostart_e2e.sh <vrn> <rom folder> <python3> <64tass>; exit 77 (skip)
# without ROMs (unless VRN_REQUIRE_ROMS=1) or without 64tass.
set -u
vrn=$1
roms=${VRN_ROMS:-$2}
python=${3:-python3}
tass=${4:-64tass}
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -f "$roms/kernal.rom" ] || [ ! -f "$roms/char.rom" ]; then
    echo "C64 ROMs not found in $roms"
    [ "${VRN_REQUIRE_ROMS:-0}" = 1 ] && exit 1
    exit 77
fi
command -v "$tass" >/dev/null || { echo "64tass not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$vrn" "$work/vrn"
cp "$roms"/*.rom "$work/"
cd "$work"
source "$here/../e2e_common/hello_prg.sh"
helloPrg "$tass" hello.prg "hello from the command line" || { echo "FAIL: 64tass"; exit 1; }
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    source "'"$here"'/../e2e_common/find_window.sh"
    export SDL_AUDIODRIVER=dummy
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    ./vrn hello.prg > vrn.log 2>&1 &
    pid=$!
    window=$(findWindow ".*Varno.*" 100)
    [ -n "$window" ] || { echo "FAIL: no window"; cat vrn.log; kill $pid; exit 1; }
    for _ in $(seq 1 60); do
        sleep 0.5
        xwd -silent -id "$window" -out s.xwd 2>/dev/null &&
            "'"$python"'" "'"$here"'/screen_text.py" s.xwd char.rom > screen.txt 2>/dev/null &&
            grep -q "^HELLO FROM THE COMMAND LINE$" screen.txt && break
    done
    xdotool key --window "$window" --delay 200 alt+q 2>/dev/null
    for _ in $(seq 1 50); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done
    kill -9 $pid 2>/dev/null
    grep -q "^RUN$" screen.txt && grep -q "^HELLO FROM THE COMMAND LINE$" screen.txt ||
        { echo "FAIL: the program did not start"; cat screen.txt; cat vrn.log; exit 1; }
    echo "vrn hello.prg: LOAD, RUN and the output in the window"
'
