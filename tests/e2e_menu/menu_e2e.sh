#!/usr/bin/env bash
# menu_e2e.sh <vrn> <rom folder> <python3> <screen decoder>: F10 shows the
# menu over the picture (read back from a screenshot); Enter, Down and Enter
# browse device 8's folder to a D64, examine it and start its program, which
# then runs; F10 and Esc afterwards leave the running program's screen as it
# was. Exit 77 (skip) without ROMs unless VRN_REQUIRE_ROMS=1.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e_common/xvfb_session.sh"
source "$here/../e2e_common/hello_prg.sh"
xvfbSession "$@"
vrnWorkFolder "$1" "$2"
useScreenDecoder "${3:-python3}" "$4"
mkdir disks
helloPrg 64tass hello.prg "hello from the menu" || fail "64tass"
cc1541 -q -n "menu disk" -i "md 2a" -f "hello" -w hello.prg disks/games.d64 >/dev/null || fail "cc1541"
printf '$LOADPATH=%s/disks/\n' "$work" > C64.CFG
startVrn vrn.log || fail "no window"
waitForReady "$window" "$screenPython" "$screenDecoder" char.rom || fail "no READY. after boot"
focusVrn
press() { xdotool key --delay 250 "$@"; sleep 0.4; }
press F10
waitForScreen "varno v3\.2" || fail "F10 showed no menu"
grep -qi "1541 device 8\.\.\." screen.txt || fail "no drive row in the menu"
grep -qi "quit varno" screen.txt || fail "no quit row in the menu"
press Return
waitForScreen "games\.d64" || fail "the browser shows no games.d64"
grep -qi "1541 device 8" screen.txt || fail "no browser title"
# The list: "..", games.d64, the volumes, "."
press Down
press Return
waitForScreen "\"hello\" +prg" || fail "the directory page shows no HELLO"
press Down
press Return
waitForScreen "^HELLO FROM THE MENU$" || fail "the program did not run"
# The menu over the running machine and back: nothing lost.
press F10
waitForScreen "varno v3\.2" || fail "F10 showed no menu the second time"
press Escape
waitForScreen "^HELLO FROM THE MENU$" || fail "Esc did not give the picture back"
grep -qi "varno v3\.2" screen.txt && fail "the menu is still shown"
quitVrn
echo "menu e2e: F10, browse, examine, start, Esc"
