#!/usr/bin/env bash
# Snapshots in the real program under a virtual X server: F12 saves the
# running machine, F11 brings its screen back (a line typed before the save
# there, one typed after it gone); a damaged file, a missing one and a save
# into a folder that cannot be written fail with their messages and leave
# the machine running as it was; State > Save... and State > Load... go
# through the file dialogs; "vrn FILE.c64" starts from the snapshot.
# snapshot_e2e.sh <vrn> <rom folder> <python3> <screen_text.py>
set -u
source "$(dirname "$0")/../e2e_common/find_window.sh"
source "$(dirname "$0")/../e2e_common/c64_screen.sh"
vrn=$1
roms=${VRN_ROMS:-$2}
python=$3
decoder=$4
if [ ! -f "$roms/kernal.rom" ] || [ ! -f "$roms/char.rom" ]; then
    if [ "${VRN_REQUIRE_ROMS:-0}" = 1 ]; then echo "ROMs missing in $roms"; exit 1; fi
    echo "ROMs not found in $roms: skipped"; exit 77
fi
work=$(mktemp -d /tmp/vrn-snapshot-XXXXXX)
export GSETTINGS_BACKEND=memory SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
pid=0
trap 'kill $pid 2>/dev/null; chmod -R u+w "$work"; rm -rf "$work"' EXIT
cp "$vrn" "$work/vrn"
cp "$roms"/*.rom "$work/"
cd "$work"
fail() {
    echo "FAIL: $*"
    echo "--- screen:"; cat screen.txt 2>/dev/null
    echo "--- program output:"; cat out*.log
    exit 1
}
text() { screenText "$win" "$python" "$decoder" char.rom 2>/dev/null; }
# shows TEXT: the screen has a line that is TEXT.
shows() { text && grep -qx -- "$1" screen.txt; }
# showsWithin SECONDS TEXT
showsWithin() {
    local i
    for i in $(seq 1 $(($1 * 2))); do
        shows "$2" && return 0
        sleep 0.5
    done
    return 1
}
# A message box shows for about half a second: pictures of the window are
# taken as fast as they come right after the key and read afterwards.
# keyShowsMessage KEY MESSAGE
keyShowsMessage() {
    local i
    xdotool key "$1"
    for i in $(seq 1 25); do xwd -silent -id "$win" -out "m$i.xwd"; done
    for i in $(seq 1 25); do
        "$python" "$decoder" "m$i.xwd" char.rom 2>/dev/null | grep -q -- "$2" && { rm -f m*.xwd; return 0; }
    done
    rm -f m*.xwd
    return 1
}
typeLine() {
    xdotool type --delay 120 "$1"
    xdotool key --delay 120 Return
}
start() {
    ./vrn "$@" > "out$((++starts)).log" 2>&1 &
    pid=$!
    win=$(findWindow "Varno V3.2")
    [ -n "$win" ] || fail "no window"
}
stop() {
    kill $pid 2>/dev/null
    wait $pid 2>/dev/null
}
starts=0

start
waitForReady "$win" "$python" "$decoder" char.rom || fail "no READY. after boot"
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 0.5
typeLine "10 rem saved"
showsWithin 10 "10 REM SAVED" || fail "the first line is not on the screen"
keyShowsMessage F12 "Freeze saved" || fail "F12 did not say Freeze saved"
waitUntilFile() { for _ in $(seq 1 50); do [ -s "$1" ] && return 0; sleep 0.2; done; return 1; }
waitUntilFile freeze.c64 || fail "F12 wrote no freeze.c64"
sleep 1
typeLine "20 rem later"
showsWithin 10 "20 REM LATER" || fail "the second line is not on the screen"
keyShowsMessage F11 "Freeze loaded" || fail "F11 did not say Freeze loaded"
showsWithin 10 "10 REM SAVED" || fail "F11 did not bring back the saved screen"
gone=0
for _ in $(seq 1 20); do
    text && ! grep -qx "20 REM LATER" screen.txt && grep -qx "10 REM SAVED" screen.txt && { gone=1; break; }
    sleep 0.5
done
[ $gone = 1 ] || fail "the line typed after the save is still there after F11"
echo "F12 then F11 returns to the saved screen"

# The loaded machine runs on: a line typed now is there, and stays there
# through every failed load below.
typeLine "30 rem after"
showsWithin 10 "30 REM AFTER" || fail "the machine does not run on after F11"
cp freeze.c64 good.c64
head -c 5000 good.c64 > freeze.c64
keyShowsMessage F11 "Freeze load FAILED" || fail "a damaged freeze.c64 did not say Freeze load FAILED"
grep -q "Snapshot not loaded: the file is damaged" out1.log || fail "the reason for the refusal is not in the log"
rm freeze.c64
keyShowsMessage F11 "Freeze load FAILED" || fail "a missing freeze.c64 did not say Freeze load FAILED"
sleep 1
shows "30 REM AFTER" || fail "a failed load changed the machine"
# A folder that cannot be written; root writes anywhere, so there the
# target is a folder of that name, which no file can replace.
if [ "$(id -u)" != 0 ]; then chmod a-w "$work"; else mkdir freeze.c64; fi
keyShowsMessage F12 "Freeze save FAILED" || fail "F12 where freeze.c64 cannot be written did not say Freeze save FAILED"
chmod u+w "$work"
[ ! -f freeze.c64 ] || fail "a failed save left a file"
rmdir freeze.c64 2>/dev/null
[ -z "$(ls | grep -v -e '\.rom$' -e '\.c64$' -e '\.log$' -e '^vrn$' -e '^s.xwd$' -e '^screen.txt$' -e '^C64.CFG$')" ] ||
    fail "a failed save left a temporary file: $(ls)"
echo "damaged, missing and unwritable snapshots fail with their messages"

# State > Save... and State > Load... through the menus and their dialogs.
openMenuBar() {
    xdotool mousemove --window "$win" 14 10 click 1
    sleep 1.5
}
dialogFile() {  # TITLE KEYS... : opens the State menu item and types the path
    local title=$1 name=$2
    shift 2
    openMenuBar
    xdotool key "$@" Return
    local dialog
    dialog=$(findWindow "$title")
    [ -n "$dialog" ] || return 1
    xdotool windowfocus --sync "$dialog" 2>/dev/null
    # The open dialog takes a typed path in its location entry.
    [ "$title" = "Load State" ] && { xdotool key ctrl+l; sleep 0.5; }
    xdotool type --delay 20 "$work/$name"
    sleep 1
    xdotool key Return
    # The open dialog can take the first Return for its location entry.
    for _ in 1 2 3; do
        sleep 1
        [ -z "$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null)" ] && break
        xdotool windowfocus --sync "$dialog" 2>/dev/null
        xdotool key Return
    done
    [ -z "$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null)" ] || return 1
    xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
}
dialogFile "Save State" menu Right Right Right Down Down Down Down || fail "State > Save... opened no dialog"
waitUntilFile menu.c64 || fail "State > Save... wrote no menu.c64"
typeLine "40 rem gone"
showsWithin 10 "40 REM GONE" || fail "the line after State > Save... is not on the screen"
dialogFile "Load State" menu.c64 Right Right Right Down Down Down || fail "State > Load... opened no dialog"
showsWithin 15 "30 REM AFTER" || fail "State > Load... did not bring back the saved screen"
shows "40 REM GONE" && fail "State > Load... kept the line typed after the save"
echo "State > Save... and State > Load... work"
stop

# The start-up load: the program started with a snapshot shows its screen.
start good.c64
showsWithin 30 "10 REM SAVED" || fail "vrn good.c64 did not start from the snapshot"
stop
echo "snapshot test passed"
