#!/usr/bin/env bash
# signal_test.sh VRN ROMFOLDER: runs under xvfb-run. Ctrl+C, kill and a closed
# terminal end the program as File > Exit does (settings written, status 0);
# --help and -h print the usage without a window; an unknown option is named.
set -u
source "$(dirname "$0")/../e2e_common/find_window.sh"
vrn="$1"
roms="${VRN_ROMS:-$2}"
fail() { echo "FAIL: $*"; exit 1; }

for flag in --help -h; do
    out=$(DISPLAY= "$vrn" "$flag" 2>&1) || fail "$flag exited with $?"
    case "$out" in
        "Usage: VRN "*"-cfg filename"*) ;;
        *) fail "$flag printed: $out" ;;
    esac
done

if [ ! -f "$roms/kernal.rom" ]; then
    if [ "${VRN_REQUIRE_ROMS:-0}" = 1 ]; then echo "ROMs missing in $roms"; exit 1; fi
    echo "ROMs not found in $roms: the signal part is skipped"; exit 77
fi
work=$(mktemp -d /tmp/vrn-signal-XXXXXX)
export GSETTINGS_BACKEND=memory
pid=0
trap 'kill -9 $pid 2>/dev/null; rm -rf "$work"' EXIT
cp "$vrn" "$work/vrn"
cp "$roms"/*.rom "$work/"
cd "$work"

for signal in INT TERM HUP; do
    rm -f C64.CFG
    ./vrn -nosuchoption > "out-$signal.log" 2>&1 &
    pid=$!
    # A loaded machine (the Lorenz runs beside the window tests) may take a
    # while to open the window.
    win=$(findWindow "Varno V3.2" 450)
    [ -n "$win" ] || { cat "out-$signal.log"; fail "no window before SIG$signal"; }
    sleep 3   # the emulation thread's start-up second and the machine's creation
    kill -s "$signal" $pid
    # Well within the time a loaded machine needs to write C64.CFG and close
    # (the sanitized build beside the Lorenz runs can take seconds).
    for i in $(seq 1 300); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    kill -0 $pid 2>/dev/null && fail "SIG$signal did not end the program within 30 s"
    wait $pid
    status=$?
    [ $status -eq 0 ] || { cat "out-$signal.log"; fail "exit status $status after SIG$signal"; }
    [ -f C64.CFG ] || fail "C64.CFG was not written after SIG$signal"
    grep -q -- "unknown option -nosuchoption" "out-$signal.log" || { cat "out-$signal.log"; fail "the unknown option was not named"; }
done
echo "signal test passed"
