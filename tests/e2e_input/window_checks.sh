#!/usr/bin/env bash
# Inside the virtual X server: boot, type a BASIC line, pause and resume.
set -u
source "$(dirname "$0")/../e2e_common/find_window.sh"
source "$(dirname "$0")/../e2e_common/c64_screen.sh"
vrn=$1 charrom=$2 python=$3 decoder=$4
export SDL_AUDIODRIVER=dummy
# The window toolkit's own allocations are not this test's business.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
"$vrn" > vrn.log 2>&1 &
pid=$!
fail() {
    echo "FAIL: $*"
    echo "--- screen:"; cat screen.txt 2>/dev/null
    echo "--- program output:"; cat vrn.log
    kill "$pid" 2>/dev/null
    exit 1
}

window=$(findWindow ".*Varno.*" 100)
[ -n "$window" ] || fail "no window"

shot() { xwd -silent -id "$window" -out "$1"; }
text() { screenText "$window" "$python" "$decoder" "$charrom"; }
digest() { shot d.xwd && "$python" "$decoder" d.xwd --digest; }

# Boot to READY.
waitForReady "$window" "$python" "$decoder" "$charrom" || fail "no READY. after boot"

xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 0.5
# The key map is positional: lower-case letters (capitals would add SHIFT),
# and the key right of P for the C64's "*".
xdotool type --delay 200 "print 6"
xdotool key --delay 200 bracketright
xdotool type --delay 200 "7"
xdotool key --delay 200 Return
# Look again for up to ten seconds: a loaded machine shows it later.
for _ in $(seq 1 20); do
    sleep 0.5
    text && grep -A1 "^PRINT 6\*7$" screen.txt | grep -q "^ 42$" && break
done
grep -q "^PRINT 6\*7$" screen.txt || fail "the typed line is not on the screen"
grep -A1 "^PRINT 6\*7$" screen.txt | grep -q "^ 42$" || fail "no 42 under the line"
echo "typed line gives 42"

# Typed as fast as xdotool can: presses and releases come far quicker than
# the KERNAL scans the keyboard, yet the whole line arrives, doubled letters
# too. The Return makes it a program line, so no output follows it.
fast="10 rem hello bookkeeper 1100223344 xyz"
xdotool type "$fast"
xdotool key Return
arrived=0
for _ in $(seq 1 20); do
    sleep 0.5
    text && grep -q "^${fast^^}$" screen.txt && { arrived=1; break; }
done
[ "$arrived" = 1 ] || fail "fast typing lost keys: expected ${fast^^}"
echo "a fast-typed line arrives whole"

# Alt+K, the key picker: down to the SHIFT page, whose first key is "!".
xdotool key --delay 200 alt+k
sleep 1
xdotool key --delay 200 Down
xdotool key --delay 200 Return
for _ in $(seq 1 20); do
    sleep 0.5
    text && grep -q "^!$" screen.txt && break
done
grep -q "^!$" screen.txt || fail "the picked key did not reach the screen"
echo "Alt+K picks and types a shifted key"

# Unpaused the cursor blinks: the picture changes within a second or two
# (or within $1 tenths of seconds x 2).
moving() {
    local first; first=$(digest)
    for _ in $(seq 1 "${1:-10}"); do
        sleep 0.2
        [ "$(digest)" != "$first" ] && return 0
    done
    return 1
}
# Still: five pictures over a second are the same (the blinking cursor would
# change it at least twice in that time).
still() {
    local first; first=$(digest)
    for _ in 1 2 3 4; do
        sleep 0.25
        [ "$(digest)" = "$first" ] || return 1
    done
    return 0
}
# Up to six seconds: on a loaded host the picker's key may still be going in.
moving 30 || fail "the picture does not change before the pause"

xdotool key --delay 200 alt+p
# The "Pause on" box shows for a moment; then the picture stands.
paused=0
for _ in $(seq 1 8); do
    sleep 0.5
    still && { paused=1; break; }
done
[ "$paused" = 1 ] || fail "the picture moves while paused"
echo "Alt+P pauses"

# While paused each N runs one frame: over eighty of them the blinking cursor
# changes, and after them the picture stands again. The cursor changes after
# up to 20 frames; on a loaded host not every press reaches the paused loop
# as a step of its own, so there are far more presses than that.
xdotool type --delay 50 "$(printf 'n%.0s' $(seq 1 80))" &
typist=$!
moving 30 || fail "N while paused does not run frames"
wait "$typist"
sleep 0.5
still || fail "the picture moves on after the N steps"
echo "N steps frames while paused"

xdotool key --delay 200 alt+p
sleep 1.5
# A loaded host can take a while to hand the key over: look for six seconds.
moving 30 || fail "the picture stands still after the second Alt+P"
echo "second Alt+P resumes"

# A CPU jam: the question comes once, and after "n" the machine stays jammed
# without asking again; after a reset the next jam asks again. (The key right
# of L is the C64's ":".)
jam() {
    xdotool type --delay 100 "poke 828,2"
    xdotool key --delay 100 semicolon
    xdotool type --delay 100 "sys 828"
    xdotool key --delay 100 Return
}
question() { text && grep -q "CPU Halted at \$033c\. Enter MC Monitor?" screen.txt; }
waitForQuestion() {
    for _ in $(seq 1 20); do
        sleep 0.5
        question && return 0
    done
    return 1
}
xdotool key --delay 100 Return  # ends the picker's "!" line
sleep 1
jam
waitForQuestion || fail "no question after the CPU jammed"
xdotool key --delay 100 n
sleep 1
for _ in 1 2 3 4; do
    sleep 0.5
    question && fail "the question came again for the same jam"
done
echo "the jam question is asked once"
xdotool key --delay 200 alt+r
ready=0
for _ in $(seq 1 20); do
    sleep 0.5
    text && [ "$(grep -c "^READY\.$" screen.txt)" -ge 1 ] && ! grep -q "SYS 828" screen.txt && { ready=1; break; }
done
[ "$ready" = 1 ] || fail "no READY. after Alt+R ended the jam"
jam
waitForQuestion || fail "no question for the jam after the reset"
xdotool key --delay 100 n
echo "a new jam asks again"

# The monitor: Alt+M opens it over the picture, a memory listing of the
# screen shows, Escape returns to the machine, which runs on. Then a jam
# answered with "y" opens it with "*BREAK", and the monitor moves the
# program counter out of the jam.
# Runs the command every half second for up to ten seconds until it succeeds.
within10s() {
    for _ in $(seq 1 20); do
        sleep 0.5
        "$@" && return 0
    done
    return 1
}
readyAgain() { text && grep -q "^READY\.$" screen.txt && ! grep -q "SYS 828" screen.txt; }
xdotool key --delay 200 alt+r
within10s readyAgain || fail "no READY. after Alt+R before the monitor"
xdotool key --delay 200 alt+m
sleep 1
xdotool type --delay 100 "m 0400 0410"
xdotool key --delay 100 Return
listed() { text && grep -q "^:0400 " screen.txt && grep -q "^:0408 " screen.txt; }
within10s listed || fail "M 0400 0410 shows no memory lines"
grep -q "^ PC   CY  SR AC XR YR SP IRQ  NMI  BANK" screen.txt || fail "no register header in the monitor"
echo "Alt+M opens the monitor and M lists memory"
xdotool key --delay 200 Escape
sleep 1
moving 30 || fail "the machine does not run on after the monitor"
text && grep -q "^:0400 " screen.txt && fail "the monitor is still shown after Escape"
echo "Escape leaves the monitor and the machine runs on"
jam
waitForQuestion || fail "no question for the jam before the monitor"
xdotool key --delay 100 y
broke() { text && grep -q "^\*BREAK" screen.txt; }
within10s broke || fail "answering y to the jam question shows no *BREAK"
echo "a jam answered y opens the monitor"
# The program counter to BASIC's READY routine, then X.
xdotool type --delay 100 "r pc a474"
xdotool key --delay 100 Return
xdotool type --delay 100 "x"
xdotool key --delay 100 Return
basicBack() { text && ! grep -q "BREAK" screen.txt && grep -q "^READY\.$" screen.txt; }
within10s basicBack || fail "R PC A474 and X do not bring BASIC back"
question && fail "the jam question came again after the monitor moved the program counter"
echo "R PC and X leave the jam"

xdotool key --delay 200 alt+q
for _ in $(seq 1 150); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done
if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    fail "Alt+Q did not end the program"
fi
echo "PASS"
