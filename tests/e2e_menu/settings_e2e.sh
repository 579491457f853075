#!/usr/bin/env bash
# settings_e2e.sh <vrn> <rom folder> <python3> <screen decoder> <convert>:
# the settings pages in the real program, seen from outside. A C64 program
# shows a frame counter and $DC00 on its first row while the pages are used
# from F10 > Options: Video > Screen Mode makes the window twice as large,
# and F4 tries a third size for five seconds; Palette > Red of colour 6
# changes the next screenshot's background; Sound lists the host devices
# (SDL's dummy driver) and a new Sample Freq applies with the counter still
# running; Input > Mode and the Keyset page bind a PC key that then moves
# the joystick the program reads; Sound Sampling and Video Sampling write a
# WAV and an AVI that sox and ffprobe read (with all the names taken none
# starts); after File > Exit C64.CFG holds every change. Exit 77 (skip)
# without ROMs unless VRN_REQUIRE_ROMS=1, or without 64tass.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e_common/xvfb_session.sh"
xvfbSession "$@"
convert=${5:-convert}
command -v 64tass >/dev/null || { echo "64tass not installed"; exit 77; }
vrnWorkFolder "$1" "$2"
useScreenDecoder "${3:-python3}" "$4"

cat > counter.asm <<'ASM'
; Row 0: a frame counter in hex, a blank, $DC00 in hex. Interrupts off and
; port A all outputs at $FF, so $DC00 reads the joystick in port 2 alone.
        * = $0801
        .word next, 10
        .byte $9e
        .text "2061"
        .byte 0
next    .word 0
        jsr $e544               ; clear the screen
        sei
        lda #$ff
        sta $dc02
        sta $dc00
        lda #0
        sta $dc03
frame   lda $d012               ; once a frame: raster line 251
        cmp #251
        bne frame
        inc count
        bne show
        inc count+1
show    ldx #0
        lda count+1
        jsr hex
        lda count
        jsr hex
        lda #$20
        sta $0400,x
        inx
        lda $dc00
        jsr hex
leave   lda $d012
        cmp #251
        beq leave
        jmp frame
hex     pha
        lsr a
        lsr a
        lsr a
        lsr a
        tay
        lda digits,y
        sta $0400,x
        inx
        pla
        and #$0f
        tay
        lda digits,y
        sta $0400,x
        inx
        rts
count   .word 0
digits  .byte $30, $31, $32, $33, $34, $35, $36, $37, $38, $39  ; screen codes of 0-9
        .byte $01, $02, $03, $04, $05, $06                      ; and of A-F
ASM
64tass -q -a counter.asm -o counter.prg || fail "64tass"
printf '$SCREENMODE=0\n$RGBCOLOR6=202080\n$SOUNDENABLE=YES\n$SAMPLEFREQ=44100\n$SIDVERSION=0\n' > C64.CFG

startVrn vrn.log counter.prg || fail "no window"
waitForScreen "^[0-9A-F]{4} FF$" 90 || fail "the counter program did not start"
focusVrn
press() { xdotool key --delay 200 "$@"; sleep 0.4; }
# counter: the frame counter the program shows now.
counter() { screenNow && sed -n 's/^\([0-9A-F]\{4\}\) [0-9A-F][0-9A-F]$/\1/p' screen.txt | head -1; }
# advancing: the counter changes within 20 s.
advancing() {
    local first now end=$((SECONDS + 20))
    first=$(counter)
    while [ $SECONDS -lt $end ]; do
        sleep 0.5
        now=$(counter)
        [ -n "$now" ] && [ "$now" != "$first" ] && return 0
    done
    return 1
}
# optionsPage N PATTERN: F10, Options... (two above the last row), then the
# N-th row of the Options page; waits for PATTERN on the page it opens.
optionsPage() {
    press F10
    waitForScreen "quit varno" || fail "F10 showed no menu"
    press End Up Up Return
    waitForScreen "sound\.\.\." || fail "no Options page"
    press Home
    local i
    for i in $(seq 1 "$1"); do press Down; done
    press Return
    waitForScreen "$2" || fail "Options row $1 opened no page showing $2"
}
# row TEXT...: the screen shows TEXT on a line, spaces between words free.
row() { grep -qiE "^ *$(echo "$*" | sed 's/ /  */g') *$" screen.txt; }
closeMenu() {
    press shift+Escape
    waitForScreen "^[0-9A-F]{4} [0-9A-F]{2}$" || fail "the menu did not close"
}
size() { xdotool getwindowgeometry --shell "$window" | awk -F= '/^WIDTH/ {w = $2} /^HEIGHT/ {h = $2} END {print w "x" h}'; }

# --- Video: Window -> Window 2x, applied with F3; the window follows.
before=$(size)
optionsPage 0 "screen mode"
row "screen mode window" || fail "the Video page does not show the mode Window"
press F1
waitForScreen "screen mode +window 2x" || fail "F1 did not step to Window 2x"
press F3
waitForScreen "^[0-9A-F]{4} FF$" || fail "F3 did not close the menu"
grown=0
for _ in $(seq 1 60); do
    now=$(size)
    width=${now%%x*} height=${now##*x}
    if [ "$width" -ge $((2 * ${before%%x*} - 20)) ] && [ "$height" -gt $((${before##*x} + 200)) ]; then grown=1; break; fi
    sleep 0.5
done
[ $grown = 1 ] || fail "the window stayed $(size) (was $before) after Window 2x"
echo "Video: Window 2x, the window went from $before to $(size)"

# --- Video, F4: Window 3x for five seconds, then back to Window 2x; no key
# is pressed meanwhile (one would end the test early).
applied=$(size)
optionsPage 0 "screen mode"
press F1
waitForScreen "screen mode +window 3x" || fail "F1 did not step to Window 3x"
xdotool key F4
tried="" back=""
for _ in $(seq 1 120); do
    sleep 0.25
    now=$(size)
    [ -z "$tried" ] && [ "${now%%x*}" -gt "${applied%%x*}" ] && tried=$now
    [ -n "$tried" ] && [ "$now" = "$applied" ] && { back=$now; break; }
done
[ -n "$tried" ] || fail "F4 did not show Window 3x (the window stayed $(size))"
[ -n "$back" ] || fail "after F4 the window did not return to $applied (it is $(size))"
closeMenu
[ "$(size)" = "$applied" ] || fail "Esc after the test changed the window to $(size)"
echo "Video: F4 tried $tried and came back to $back"

# --- Palette: colour 6 (the background) gets 0x10 more red.
sleep 1
pixel() {
    xwd -silent -id "$window" -out p.xwd || return 1
    local w h
    w=$(size); h=${w##*x}; w=${w%%x*}
    "$convert" p.xwd -format "%[fx:int(255*p{$((w / 2)),$((h * 3 / 4))}.r)] %[fx:int(255*p{$((w / 2)),$((h * 3 / 4))}.g)] %[fx:int(255*p{$((w / 2)),$((h * 3 / 4))}.b)]" info:
}
old=$(pixel) || fail "convert cannot read the screenshot"
optionsPage 0 "screen mode"
press End Up Return
waitForScreen "palette mode" || fail "Palette... opened no page"
press Home Down F1 F1 F1 F1 F1 F1 Down F3
waitForScreen "red +30" || fail "Red of colour 6 is not 30 after F3"
row "palette index 6" || fail "the index is not 6"
closeMenu
new=$(pixel)
[ "$old" != "$new" ] || fail "the background is still $old after the palette change"
[ "${new%% *}" -gt "${old%% *}" ] || fail "the background's red did not grow: $old -> $new"
echo "Palette: the background went from $old to $new"

# --- Sound: the device list, then 44100 -> 11025 Hz applied while the
# emulation keeps running; the SID chip becomes the 8580.
optionsPage 1 "sample freq"
row "sound output on" || fail "the output is not on"
row "sample freq 44100 hz" || fail "the rate is not 44100 Hz"
press Down Down Down Down Down F1
waitForScreen "sid chip +mos 8580" || fail "the SID chip did not become the 8580"
press Home Down
device() { sed -n 's/^   Sound Device  *//Ip' screen.txt; }
first=$(device)
[ -n "$first" ] || fail "no device shown"
devices="$first" name="$first"
for _ in $(seq 1 8); do
    # Each F1 shows another entry: wait for the page to show it.
    previous=$name
    press F1
    waitUntil 30 eval 'screenNow && [ "$(device)" != "$previous" ]' || fail "F1 on Sound Device changed nothing"
    name=$(device)
    [ "$name" = "$first" ] && break
    devices="$devices|$name"
done
[ "$name" = "$first" ] || fail "F1 on Sound Device never came back to $first: $devices"
echo "$devices" | grep -qi "none" || fail "the device list has no None: $devices"
[ "$(echo "$devices" | tr '|' '\n' | wc -l)" -ge 3 ] || fail "the list holds fewer than None and two devices: $devices"
echo "Sound: devices $devices"
press Down F1
waitForScreen "sample freq +11025 hz" || fail "F1 on Sample Freq did not give 11025 Hz"
press F3
waitForScreen "^[0-9A-F]{4} FF$" || fail "F3 did not close the menu"
advancing || fail "the emulation stopped after the new rate"
echo "Sound: 11025 Hz applied, the counter runs on"

# --- Input: port 2 takes Key-Set 1, whose Up becomes the Y key.
optionsPage 2 "control port 1"
press Home Down Down Down F1 F1
waitForScreen "mode +key-set 1" || fail "port 2's mode is not Key-Set 1"
press Home Down Down Down Down Down Down Down Return
waitForScreen "joystick keyset" || fail "Define Joystick Keyset... opened no page"
press Home Down F1
waitForScreen "press key" || fail "F1 on Up does not wait for a key"
press y
waitForScreen "^ +up +y$" || fail "Up is not bound to Y"
closeMenu
xdotool keydown y
waitForScreen "^[0-9A-F]{4} FE$" 20 || { xdotool keyup y; fail "Y held: \$DC00 shows no Up"; }
xdotool keyup y
waitForScreen "^[0-9A-F]{4} FF$" 20 || fail "Y released: \$DC00 still shows a direction"
echo "Keyset: Y moves the joystick in port 2"

# --- Recordings from the pages: a WAV and an AVI, then stopped again.
soundSampling() {
    optionsPage 1 "sample freq"
    press End F1
}
videoSampling() {
    optionsPage 0 "screen mode"
    press End F1
}
soundSampling
waitForScreen "sound sampling +vrn0\.wav" || fail "Sound Sampling does not show vrn0.wav"
closeMenu
videoSampling
waitForScreen "video sampling +vrn0\.avi" || fail "Video Sampling does not show vrn0.avi"
closeMenu
sleep 4
soundSampling
waitForScreen "sound sampling +off" || fail "Sound Sampling did not stop"
closeMenu
videoSampling
waitForScreen "video sampling +off" || fail "Video Sampling did not stop"
closeMenu
if command -v sox >/dev/null; then
    sox vrn0.wav -n stat 2> wav.txt || { cat wav.txt; fail "sox cannot read vrn0.wav"; }
    seconds=$(sed -n 's/^Length (seconds): *//p' wav.txt)
    grep -q "^Samples read" wav.txt && awk "BEGIN {exit !($seconds >= 1)}" ||
        { cat wav.txt; fail "vrn0.wav holds less than a second"; }
    [ "$(soxi -r vrn0.wav)" = 11025 ] || fail "vrn0.wav is not recorded at 11025 Hz"
    echo "WAV: $seconds s at 11025 Hz"
else
    echo "sox not installed: vrn0.wav not read"
fi
if command -v ffprobe >/dev/null; then
    frames=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 vrn0.avi)
    [ "${frames:-0}" -ge 25 ] 2>/dev/null || fail "ffprobe reads ${frames:-no} video frames from vrn0.avi"
    echo "AVI: $frames frames"
else
    echo "ffprobe not installed: vrn0.avi not read"
fi
# All 1000 names taken: the toggle starts nothing and writes over none of
# them (the last one stays empty), and the row stays Off.
for n in $(seq 1 999); do : > "vrn$n.wav"; done
soundSampling
closeMenu
[ ! -s vrn999.wav ] || fail "a recording wrote over vrn999.wav"
optionsPage 1 "sample freq"
row "sound sampling off.*" || fail "with every name taken the row shows a recording"
closeMenu
echo "Sound Sampling with every name taken: no recording"

# --- File > Exit writes every change into C64.CFG.
fileExit
checks="Video|Screen Mode F1 F3|SCREENMODE|1
Palette|Index 6, Red F3|RGBCOLOR6|302080
Sound|SID Chip F1|SIDVERSION|1
Sound|Sample Freq F1 F3|SAMPLEFREQ|11025
Input|port 2 Mode F1 F1|CONTROLPORT2MODE|2
Keyset|Up: Y|JOYKEY0_0|21"
while IFS='|' read -r page keys name value; do
    grep -qx "\\\$$name=$value" C64.CFG ||
        fail "$page page, $keys: C64.CFG has $(grep "^\\\$$name=" C64.CFG || echo "no $name"), not $value"
done <<< "$checks"
echo "C64.CFG after File > Exit: $(echo "$checks" | cut -d'|' -f3 | tr '\n' ' ')"
echo "settings e2e: video, palette, sound, key set, recordings, configuration"
