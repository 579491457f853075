# Sourced by the window tests (tests/e2e, tests/e2e_input).
# findWindow TITLE [TRIES]: the id of the first visible window whose whole
# title matches the pattern TITLE, looked for every 0.2 s up to TRIES times
# (150 by default: 30 s; xdotool's own --sync would wait for ever); "" when
# none shows.
findWindow() {
    local found="" i
    for i in $(seq 1 "${2:-150}"); do
        found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
        [ -n "$found" ] && break
        sleep 0.2
    done
    echo "$found"
}

# stopProgram PID: ends the program: a polite signal, then after five
# seconds a hard one; waits for it.
stopProgram() {
    local i
    kill "$1" 2>/dev/null
    for i in $(seq 1 25); do kill -0 "$1" 2>/dev/null || break; sleep 0.2; done
    kill -9 "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}
