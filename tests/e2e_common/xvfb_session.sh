# Sourced by the window tests: the virtual X server, the program's own
# folder, starting and ending the program, reading its screen and failing
# with everything a reader needs to see why.
#
#   xvfbSession ARGS...       runs the calling script again under xvfb-run
#                             (1280 x 1024, or $VRN_XVFB_SCREEN) unless it
#                             already is; call it with the script's "$@"
#   vrnWorkFolder VRN ROMS    exit 77 (skip) without ROMs unless
#                             VRN_REQUIRE_ROMS=1; else a temporary folder
#                             with the program and the ROMs becomes the
#                             current one ($work), removed at exit with the
#                             program stopped (VRN_KEEP=1 keeps the folder)
#   startVrn LOG [ARGS...]    starts ./vrn (SDL_AUDIODRIVER defaults to
#                             dummy) writing LOG; $pid and $window are set;
#                             1 when no window shows within 30 s
#   focusVrn                  gives the window the keyboard focus
#   useScreenDecoder PYTHON DECODER
#                             how screenNow reads the C64's text screen
#   screenNow                 the window's text screen into screen.txt
#   waitForScreen PATTERN [SECONDS]
#                             polls the screen until a line matches the
#                             extended, case-blind PATTERN (default 30 s)
#   waitUntil SECONDS COMMAND...
#                             polls COMMAND every 0.2 s until it succeeds
#   openMenuBar               a click on the window's "File" opens its menu
#   fileExit                  File > Exit; the program ends within 60 s
#                             with status 0, or the test fails
#   quitVrn                   ends the program: Alt+Q, then signals
#   fail MESSAGE              prints FAIL, the last screen and the log,
#                             stops the program; exit 1
source "$(dirname "${BASH_SOURCE[0]}")/find_window.sh"
source "$(dirname "${BASH_SOURCE[0]}")/c64_screen.sh"

xvfbSession() {
    [ -n "${VRN_IN_XVFB:-}" ] && return 0
    VRN_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 ${VRN_XVFB_SCREEN:-1280x1024x24}" bash "$0" "$@"
}

vrnWorkFolder() {
    local roms=${VRN_ROMS:-$2}
    if [ ! -f "$roms/kernal.rom" ] || [ ! -f "$roms/char.rom" ]; then
        echo "C64 ROMs not found in $roms"
        [ "${VRN_REQUIRE_ROMS:-0}" = 1 ] && exit 1
        exit 77
    fi
    work=$(mktemp -d)
    pid=
    trap '[ -n "$pid" ] && kill -9 $pid 2>/dev/null; [ -n "${VRN_KEEP:-}" ] && echo "kept: $work" || rm -rf "$work"' EXIT
    cp "$1" "$work/vrn"
    cp "$roms"/*.rom "$work/"
    cd "$work" || exit 1
}

vrnLog=vrn.log
startVrn() {
    vrnLog=$1
    shift
    export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} GSETTINGS_BACKEND=memory
    # The window toolkit's own allocations are not these tests' business.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    ./vrn "$@" > "$vrnLog" 2>&1 &
    pid=$!
    window=$(findWindow ".*Varno.*" 150)
    [ -n "$window" ]
}

focusVrn() {
    xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
    sleep 0.5
}

useScreenDecoder() {
    screenPython=$1
    screenDecoder=$2
}
screenNow() {
    screenText "$window" "$screenPython" "$screenDecoder" char.rom 2>/dev/null
}
waitForScreen() {
    local end=$((SECONDS + ${2:-30}))
    while :; do
        screenNow && grep -qiE -- "$1" screen.txt && return 0
        [ $SECONDS -lt $end ] || return 1
        sleep 0.5
    done
}

waitUntil() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.2
    done
}

# A loaded X server can drop a click that lands while the window takes the
# focus back, so a second click follows an Escape.
openMenuBar() {
    local base attempt
    base=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)
    for attempt in 1 2; do
        xdotool mousemove --window "$window" 14 10 click 1
        local end=$((SECONDS + 10))
        while [ $SECONDS -lt $end ]; do
            if [ "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)" -gt "$base" ]; then
                sleep 0.5
                return 0
            fi
            sleep 0.2
        done
        xdotool key Escape
        sleep 0.5
    done
    return 1
}
fileExit() {
    openMenuBar || fail "clicking File opened no menu for File > Exit"
    xdotool key Up Return
    local i
    for i in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
    kill -0 "$pid" 2>/dev/null && fail "the program did not end after File > Exit"
    wait "$pid"
    local status=$?
    pid=
    [ $status -eq 0 ] || fail "exit status $status after File > Exit"
}

quitVrn() {
    [ -n "$pid" ] || return 0
    xdotool key --window "$window" --delay 200 alt+q 2>/dev/null
    local i
    for i in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
    stopProgram "$pid"
    pid=
}

fail() {
    echo "FAIL: $*"
    echo "--- screen:"; cat screen.txt 2>/dev/null
    echo "--- program output:"; cat "$vrnLog" 2>/dev/null
    [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null
    exit 1
}
