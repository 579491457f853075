# Sourced by the window tests that read the C64's text screen.
# screenText WINDOW PYTHON DECODER CHARROM: the window's C64 text screen,
# read from a screenshot, into screen.txt.
screenText() {
    xwd -silent -id "$1" -out s.xwd && "$2" "$3" s.xwd "$4" > screen.txt
}
# waitForReady WINDOW PYTHON DECODER CHARROM: polls the screen until BASIC
# shows READY. (up to 30 s); 1 when it never does.
waitForReady() {
    local i
    for i in $(seq 1 60); do
        sleep 0.5
        screenText "$@" 2>/dev/null && grep -q "^READY\.$" screen.txt && return 0
    done
    return 1
}
