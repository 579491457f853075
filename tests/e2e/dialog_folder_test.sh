#!/usr/bin/env bash
# dialog_folder_test.sh VRN ROMFOLDER PYTHON SCREENTEXT TASS: runs under
# xvfb-run. The open dialogs start in the folder of their kind: a program
# started from progs/ makes progs/ the program folder, so a bare name typed
# into the next Load and Run dialog is found there, not in the folder the
# program was started from. A dialog leaves no Gtk-CRITICAL warning on
# stderr.
set -u
source "$(dirname "$0")/../e2e_common/find_window.sh"
source "$(dirname "$0")/../e2e_common/hello_prg.sh"
vrn="$1"
roms="${VRN_ROMS:-$2}"
python="$3"
screenText="$4"
tass="$5"
if [ ! -f "$roms/kernal.rom" ]; then
    if [ "${VRN_REQUIRE_ROMS:-0}" = 1 ]; then echo "ROMs missing in $roms"; exit 1; fi
    echo "ROMs not found in $roms: skipped"; exit 77
fi
command -v "$tass" >/dev/null || { echo "64tass not installed: skipped"; exit 77; }
work=$(mktemp -d /tmp/vrn-dialog-XXXXXX)
export GSETTINGS_BACKEND=memory
pid=
trap '[ -n "$pid" ] && stopProgram $pid; rm -rf "$work"' EXIT
cp "$vrn" "$work/vrn"
cp "$roms"/*.rom "$work/"
cd "$work"
mkdir progs
fail() { echo "FAIL: $*"; exit 1; }
for name in one two; do
    helloPrg "$tass" progs/$name.prg "hello $name" || fail "64tass"
done
# screenShows TEXT: a line of the C64's screen is TEXT.
screenShows() {
    xwd -silent -id "$win" -out s.xwd 2>/dev/null &&
        "$python" "$screenText" s.xwd char.rom > screen.txt 2>/dev/null && grep -q "^$1\$" screen.txt
}
waitFor() {
    local i
    for i in $(seq 1 "$2"); do screenShows "$1" && return 0; sleep 0.5; done
    return 1
}
visible() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }

./vrn progs/one.prg > out.log 2>&1 &
pid=$!
win=$(findWindow "Varno V3.2")
[ -n "$win" ] || fail "no window titled Varno V3.2"
waitFor "HELLO ONE" 120 || { cat screen.txt; fail "progs/one.prg did not start"; }
# File > Load and Run... through the keyboard, tried again while a loaded X
# server drops the click.
dialog=
for attempt in 1 2 3; do
    base=$(visible)
    xdotool mousemove --window "$win" 14 10 click 1
    for i in $(seq 1 50); do [ "$(visible)" -gt "$base" ] && break; sleep 0.2; done
    sleep 0.5
    xdotool key Down Down Return   # the second item, after Menu...
    dialog=$(findWindow "Load and Run..." 50)
    [ -n "$dialog" ] && break
    xdotool key Escape
done
[ -n "$dialog" ] || fail "File > Load and Run... opened no dialog"
xdotool windowfocus --sync "$dialog" 2>/dev/null
xdotool type --delay 20 "two.prg"
sleep 1   # the name entry's completion settles
xdotool key Return
waitFor "HELLO TWO" 120 || { cat screen.txt; cat out.log; fail "the dialog did not start in progs/"; }
! grep -q "Gtk-CRITICAL" out.log || { grep "Gtk-CRITICAL" out.log; fail "the dialog gave Gtk-CRITICAL warnings"; }
echo "the Load and Run dialog opened in the program folder, with no Gtk warnings"
