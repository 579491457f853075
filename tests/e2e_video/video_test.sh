#!/usr/bin/env bash
# video_test.sh VRN ROMFOLDER CHECKER: runs under xvfb-run (1280 x 1024). For
# each screen mode set in C64.CFG before start, the program boots to READY
# and a screenshot taken with xwd shows the picture where the mode puts it.
set -u
source "$(dirname "$0")/../e2e_common/xvfb_session.sh"
checker="$3"
vrnWorkFolder "$1" "$2"
fail() { echo "FAIL: $*"; [ -f out.log ] && tail -20 out.log; exit 1; }

# run_mode NAME SCREENMODE ROTATION TARGET WIDTH HEIGHT SCALE FIRSTX FIRSTLINE
# TARGET "window" dumps the program's window, "root" the whole screen.
run_mode() {
    local name=$1 mode=$2 rotation=$3 target=$4
    shift 4
    printf '$SCREENMODE=%s\n$SCREENROTATE=%s\n' "$mode" "$rotation" > C64.CFG
    ./vrn > out.log 2>&1 &
    pid=$!
    local win
    # Look for the window for up to 30 s: a bare --sync search would wait for
    # ever when the window never maps.
    local win="" n
    for n in $(seq 1 150); do
        win=$(xdotool search --onlyvisible --name "^Varno V3.2$" 2>/dev/null | head -1)
        [ -n "$win" ] && break
        sleep 0.2
    done
    [ -n "$win" ] || fail "$name: no window"
    # The start-up second and the boot to READY: look again every two
    # seconds, up to a minute (a loaded machine boots slower).
    local tries=0
    echo "== $name"
    while :; do
        sleep 2
        if [ "$target" = root ]; then
            xwd -root -silent > "$name.xwd" || fail "$name: xwd"
        else
            xwd -id "$win" -silent > "$name.xwd" || fail "$name: xwd"
        fi
        if python3 "$checker" "$name.xwd" "$@" > check.log 2>&1; then
            cat check.log
            break
        fi
        tries=$((tries + 1))
        [ $tries -lt 30 ] || { cat check.log; fail "$name: picture"; }
    done
    if [ "$target" = root ]; then
        # Full screen: the frame covers the whole screen.
        local geometry
        geometry=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')
        [ "$geometry" = 1280x1024 ] || fail "$name: the window is $geometry, not the whole screen"
    fi
    stop_program
}

# Ends the program: a polite signal, then a hard one if it is still there.
stop_program() {
    stopProgram "$pid"
    pid=
}

run_mode window 0 0 window 384 282 1 0 96 16
run_mode window2x 1 0 window 768 564 2 0 96 16
# The menu bar may keep the frame wider than a 282-pixel view.
run_mode window_rotated 0 1 window 282 384 1 1 96 16 stretched
# The first full-screen mode: 1280 x 1024 on this server, picture 1200 x 846.
run_mode fullscreen 3 0 root 1200 846 3 0 88 16
echo "e2e video: all modes passed"
