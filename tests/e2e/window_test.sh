#!/usr/bin/env bash
# window_test.sh VRN ROMFOLDER SENDCLOSE SENDDROP PIXELAT: runs under xvfb-run. The program is copied
# into a folder of its own with the ROMs beside it, as a user installs it.
set -u
source "$(dirname "$0")/../e2e_common/xvfb_session.sh"
sendClose="$3"
sendDrop="$4"
pixelAt="$5"
vrnWorkFolder "$1" "$2"
export GSETTINGS_BACKEND=memory
fail() { echo "FAIL: $*"; exit 1; }
# waitUntil (xvfb_session.sh) with generous deadlines: a loaded machine (a
# parallel build, the sanitizers) opens windows and menus much later.
# waitForExit HOW LOG: the program ends by itself, with status 0, within 60 s.
waitForExit() {
    for i in $(seq 1 300); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done
    if kill -0 $pid 2>/dev/null; then fail "the program did not end after $1"; fi
    wait $pid
    local status=$?
    [ $status -eq 0 ] || { cat "$2"; fail "exit status $status after $1"; }
}

./vrn > "$work/out.log" 2>&1 &
pid=$!
win=$(findWindow "Varno V3.2")
[ -n "$win" ] || fail "no window titled Varno V3.2"
[ "$(xdotool getwindowname "$win")" = "Varno V3.2" ] || fail "title is $(xdotool getwindowname "$win")"
sleep 4   # the emulation thread's start-up second and the machine's creation

visible() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
moreVisibleThan() { [ "$(visible)" -gt "$1" ]; }
visibleAtMost() { [ "$(visible)" -le "$1" ]; }
# openMenuBar: a click on "File" opens a menu window of the program; waits
# for it (up to 10 s a click) and for the menu to take the keys. A loaded X
# server can drop a click that lands while the window takes the focus back
# from a dialog, so a second click follows an Escape.
openMenuBar() {
    local base attempt
    base=$(visible)
    for attempt in 1 2; do
        xdotool mousemove --window "$win" 14 10 click 1
        if waitUntil 10 moreVisibleThan "$base"; then
            sleep 0.5
            return 0
        fi
        xdotool key Escape
        sleep 0.5
    done
    return 1
}
before=$(visible)
# F10 and Alt belong to the emulator: neither opens the menu bar.
xdotool mousemove --window "$win" 100 100
xdotool key F10
xdotool key alt
sleep 1
[ "$(visible)" -eq "$before" ] || fail "F10 or Alt opened a menu of the window"
# F10 opened the menu inside the picture; Escape closes it, so the window's
# commands below reach a running emulation.
xdotool key Escape
sleep 0.5
# The menu bar: a click on "File" opens a menu window of the program.
openMenuBar || fail "clicking File opened no menu ($before -> $(visible) windows)"
xdotool key Escape
waitUntil 15 visibleAtMost "$before" || fail "Escape did not close the File menu"
# State > Save... through the keyboard: three menus to the right, the fourth
# item; a name without extension gets ".c64". Tried again while the
# emulation is still starting (a request before it exists does nothing).
saveSnapshot() {
    openMenuBar || fail "clicking File opened no menu for State > Save..."
    xdotool key Right Right Right Down Down Down Down Return
    local dialog
    dialog=$(findWindow "Save State")
    [ -n "$dialog" ] || fail "State > Save... opened no file dialog titled Save State"
    xdotool windowfocus --sync "$dialog" 2>/dev/null
    xdotool type --delay 20 "$work/snapshot"
    sleep 1   # the name entry's completion settles
    xdotool key Return
    waitUntil 15 test -e "$work/snapshot.c64"
}
saved=0
for attempt in 1 2 3; do
    if saveSnapshot; then saved=1; break; fi
done
[ $saved = 1 ] || { ls "$work"; cat "$work/out.log"; fail "the save dialog did not lead to snapshot.c64 (default extension)"; }

# Help > About Varno...: the start-up log in a box of its own.
openMenuBar || fail "clicking File opened no menu for Help > About"
xdotool key Right Right Right Right Down Return
about=$(findWindow "About Varno")
[ -n "$about" ] || fail "Help > About Varno... opened no box"
xdotool windowfocus --sync "$about" 2>/dev/null
xdotool key Return
aboutGone() { [ -z "$(xdotool search --onlyvisible --name "^About Varno$" 2>/dev/null)" ]; }
waitUntil 15 aboutGone || fail "the About box did not close"

# File > Exit: the last item of the File menu.
openMenuBar || fail "clicking File opened no menu for File > Exit"
xdotool key Up Return
waitForExit "File > Exit" "$work/out.log"
[ -f "$work/C64.CFG" ] || fail "C64.CFG was not written"
grep -q '^\$SYSTEMMODE=0$' "$work/C64.CFG" || fail "C64.CFG lacks the settings"
grep -q "^\$ROMPATH=$work/$" "$work/C64.CFG" || fail "ROMPATH is not the program folder"

# The close box: the frame asks the emulation to quit and ends after it,
# with the settings written again.
rm -f "$work/C64.CFG"
./vrn > "$work/out2.log" 2>&1 &
pid=$!
win=$(findWindow "Varno V3.2")
[ -n "$win" ] || fail "no window on the second start"
sleep 4
# Dragging the frame wider keeps the view in the picture's 384 : 282.
geometry() { xdotool getwindowgeometry "$win" | sed -n 's/ *Geometry: \([0-9]*\)x\([0-9]*\)/\1 \2/p'; }
read width height < <(geometry)
[ "$width" = 384 ] || fail "the view does not start 384 wide (frame $width x $height)"
bars=$((height - 282))
xdotool windowsize "$win" 600 "$height"
resized() {
    read width height < <(geometry)
    [ "$width" = 600 ] && [ "$height" = $((600 * 282 / 384 + bars)) ]
}
waitUntil 15 resized || fail "a 600 wide view is $width x $((height - bars))"
# View > Status Bar (the View menu's second item) hides the status bar and
# the view takes its place down to the frame's bottom edge, which then shows
# the picture's border colour (as the view's left edge does); a second time
# shows the status bar again.
toggleStatusBar() {
    openMenuBar || fail "clicking File opened no menu for View > Status Bar"
    xdotool key Right Down Down Return
}
bottomIsBorder() { [ "$("$pixelAt" "$win" 200 -2)" = "$("$pixelAt" "$win" 2 150)" ]; }
bottomIsNotBorder() { ! bottomIsBorder; }
# screenBox: the width and height of the screen area (inside the border):
# its rows counted in its last text column, where the start-up screen has no
# text (the text is in the border's colour), and its columns along a middle
# row, which is empty too.
screenBox() {
    local border top bottom left right x y
    read width height < <(geometry)
    x=$((width * 348 / 384))
    border=$("$pixelAt" "$win" 2 150)
    top=150
    while [ $top -gt 0 ] && [ "$("$pixelAt" "$win" $x $((top - 1)))" != "$border" ]; do top=$((top - 1)); done
    bottom=150
    while [ $bottom -lt $height ] && [ "$("$pixelAt" "$win" $x $((bottom + 1)))" != "$border" ]; do bottom=$((bottom + 1)); done
    y=$(((top + bottom) / 2 + 8))
    left=$x
    while [ $left -gt 0 ] && [ "$("$pixelAt" "$win" $((left - 1)) $y)" != "$border" ]; do left=$((left - 1)); done
    right=$x
    while [ $right -lt $width ] && [ "$("$pixelAt" "$win" $((right + 1)) $y)" != "$border" ]; do right=$((right + 1)); done
    echo $((right - left + 1)) $((bottom - top + 1))
}
bottomIsNotBorder || fail "the status bar is not at the frame's bottom"
read shownW shownH < <(screenBox)
toggleStatusBar
waitUntil 15 bottomIsBorder || fail "View > Status Bar did not hide the status bar"
# The taller view letterboxes the picture (or the frame grows to keep the
# view's shape): the screen area keeps its 320 : 200, within a pixel.
read hiddenW hiddenH < <(screenBox)
keepsShape() { local d=$(($1 * $4 - $2 * $3)); [ ${d#-} -le $(($1 + $2 + $3 + $4)) ]; }
keepsShape $shownW $shownH $hiddenW $hiddenH ||
    fail "the picture changed its shape with the status bar hidden (${shownW}x$shownH, then ${hiddenW}x$hiddenH)"
toggleStatusBar
waitUntil 15 bottomIsNotBorder || fail "a second View > Status Bar did not show it again"
# A dropped snapshot goes to the session, which loads it at the next frame:
# seen in the file's access time, where the file system keeps access times.
cp "$work/snapshot.c64" "$work/dropped.c64"
echo probe > "$work/probe"
touch -a -d '2 days ago' "$work/dropped.c64" "$work/probe"
before=$(stat -c %X "$work/dropped.c64")
probeBefore=$(stat -c %X "$work/probe")
cat "$work/probe" > /dev/null
"$sendDrop" "$win" 100 100 "$work/dropped.c64" || fail "the view did not take the dropped file"
if [ "$(stat -c %X "$work/probe")" != "$probeBefore" ]; then
    droppedRead() { [ "$(stat -c %X "$work/dropped.c64")" != "$before" ]; }
    waitUntil 20 droppedRead || fail "the dropped snapshot was not loaded"
else
    echo "access times are not kept here: only the drop itself is checked"
fi
"$sendClose" "$win" || fail "could not send the close message"
waitForExit "the close box" "$work/out2.log"
[ -f "$work/C64.CFG" ] || fail "C64.CFG was not written after the close box"
echo "window test passed"
