#!/usr/bin/env bash
# joystick_key_test.sh VRN ROMFOLDER SENDKEY PYTHON SCREENTEXT: runs under
# xvfb-run. A key bound to a joystick (Right Ctrl, key set 3's fire on
# control port 2) moves the port and never reaches the keyboard matrix:
# $DC00 shows fire, $DC01 no key.
set -u
source "$(dirname "$0")/../e2e_common/xvfb_session.sh"
sendKey="$3"
python="$4"
decoder="$5"
vrnWorkFolder "$1" "$2"
export GSETTINGS_BACKEND=memory SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
fail() { echo "FAIL: $*"; echo "--- screen:"; cat screen.txt 2>/dev/null; exit 1; }
# Control port 2: a joystick from key set 3 (cursor keys, Right Ctrl fire).
printf '$CONTROLPORT2=1\n$CONTROLPORT2MODE=4\n' > C64.CFG
./vrn > out.log 2>&1 &
pid=$!
win=$(findWindow "Varno V3.2")
[ -n "$win" ] || fail "no window"
text() { screenText "$win" "$python" "$decoder" char.rom; }
waitForReady "$win" "$python" "$decoder" char.rom || fail "no READY. after boot"
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 0.5
# The key map is positional: "*" is the C64's "(", "(" its ")" and ";" its ":".
xdotool type --delay 150 "10 print peek*56320(peek*56321(;goto10"
xdotool key --delay 150 Return
xdotool type --delay 150 "run"
xdotool key --delay 150 Return
lastRows() { text && grep -E '^ *[0-9]+ +[0-9]+$' screen.txt | tail -1; }
seen=""
for _ in $(seq 1 20); do
    sleep 0.5
    seen=$(lastRows)
    [ -n "$seen" ] && break
done
[ "$seen" = " 127  255" ] || fail "before fire: $seen"
"$sendKey" 105 press   # Right Ctrl
for _ in $(seq 1 20); do
    sleep 0.5
    seen=$(lastRows)
    [ "$seen" = " 111  255" ] && break
done
"$sendKey" 105 release
[ "$seen" = " 111  255" ] || fail "with Right Ctrl held \$DC00 \$DC01 read: $seen (fire alone: 111 255)"
echo "joystick key test passed"
