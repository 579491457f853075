#!/usr/bin/env bash
# measure_drive_turbo.sh [VRN] [ROMFOLDER]: how many wall seconds the real
# program takes to LOAD a 150-block file through the true drive with
# MAX1541SPEED on (the 1541 turbo: while the drive reads, frames run without
# waiting and without drawing).
#
# The program starts under Xvfb with the disk on its command line, which
# attaches it to drive 8; once READY. shows, LOAD"BIG",8 is typed into the
# window and the KERNAL loads through the emulated drive. The window is read
# with xwd and the program's own screen reader until READY. follows
# LOADING; the time runs from the RETURN after the LOAD. A run with a
# 1-block file gives the time of the search and the screen polling, taken
# off the first.
#
# Needs xvfb-run, xdotool, xwd (x11-apps), python3 and cc1541. Defaults:
# build/release/host/vrn and ../shared/roms. Exit 0 with the figures, 1 when the
# LOAD never ends, 2 when something it needs is missing.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
vrn=$(realpath "${1:-$here/build/release/host/vrn}")
roms=$(realpath "${2:-${VRN_ROMS:-$here/../shared/roms}}")
decoder=$here/tests/e2e_input/screen_text.py
tokenizer=$here/tests/drive/loading/tokenize_basic.py
limit=${MEASURE_LIMIT:-300}    # seconds to wait for the text per run
for tool in xvfb-run xdotool xwd python3 cc1541; do
    command -v $tool >/dev/null || { echo "measure_drive_turbo: $tool is missing"; exit 2; }
done
[ -x "$vrn" ] || { echo "measure_drive_turbo: no program at $vrn"; exit 2; }
[ -f "$roms/c1541.rom" ] || { echo "measure_drive_turbo: no c1541.rom in $roms"; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$vrn" "$work/vrn"
cp "$roms"/*.rom "$work/"
cd "$work"

# The two disks: the same BASIC line, padded to 150 blocks on one of them.
printf '10 PRINT "BIG FILE IN"\n' > big.bas
python3 "$tokenizer" big.bas line.prg || exit 2
python3 - <<'EOF' || exit 2
line = open("line.prg", "rb").read()
# 149 x 254 < size <= 150 x 254: 150 blocks with the load address.
open("big.prg", "wb").write(line + bytes((i * 73) & 0xFF for i in range(150 * 254 - len(line))))
EOF
cc1541 -q -n "turbo test" -i "tt 2a" -f big -w big.prg big.d64 || exit 2
cc1541 -q -n "turbo test" -i "tt 2a" -f big -w line.prg small.d64 || exit 2
printf '$MAX1541SPEED=1\n$NR1541DRIVES=1\n' > C64.CFG

# run_once DISK: wall seconds from the start of the program to the text, or
# "none" when it does not show within the limit.
cat > run_once.sh <<'EOF'
#!/usr/bin/env bash
disk=$1 decoder=$2 limit=$3
./vrn "$disk" > out.log 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; sleep 0.5; kill -9 $pid 2>/dev/null' EXIT
win=""
for n in $(seq 1 150); do
    win=$(xdotool search --onlyvisible --name "^Varno V3.2$" 2>/dev/null | head -1)
    [ -n "$win" ] && break
    sleep 0.2
done
[ -n "$win" ] || { echo none; exit 0; }
shows() { xwd -id "$win" -silent -out s.xwd 2>/dev/null && python3 "$decoder" s.xwd char.rom 2>/dev/null | grep -q "$1"; }
for n in $(seq 1 100); do shows "READY." && break; sleep 0.2; done
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 0.5
# The C64's keyboard by position: SHIFT+2 is the quote.
xdotool type --delay 100 "load"; xdotool key --delay 100 shift+2
xdotool type --delay 100 "big"; xdotool key --delay 100 shift+2
xdotool type --delay 100 ",8"; xdotool key --delay 100 Return
start=$(date +%s.%N)
loaded() { xwd -id "$win" -silent -out s.xwd 2>/dev/null &&
           python3 "$decoder" s.xwd char.rom 2>/dev/null | grep -A1 "^LOADING" | grep -q "^READY."; }
while :; do
    now=$(date +%s.%N)
    if awk -v a="$now" -v b="$start" -v l="$limit" 'BEGIN { exit !(a - b > l) }'; then echo none; exit 0; fi
    if loaded; then
        awk -v a="$now" -v b="$start" 'BEGIN { printf "%.1f\n", a - b }'
        exit 0
    fi
    sleep 0.1
done
EOF
chmod +x run_once.sh
big=$(xvfb-run -a -s "-screen 0 1280x1024x24" ./run_once.sh big.d64 "$decoder" "$limit")
small=$(xvfb-run -a -s "-screen 0 1280x1024x24" ./run_once.sh small.d64 "$decoder" "$limit")
if [ "$big" = none ] || [ "$small" = none ]; then
    echo "measure_drive_turbo: the LOAD never ended (150 blocks: $big, 1 block: $small)."
    echo "The program has to attach the D64 given on its command line to drive 8."
    exit 1
fi
echo "measure_drive_turbo: 150-block LOAD ended after $big s, 1-block LOAD after $small s"
echo "measure_drive_turbo: LOAD of 149 blocks more with MAX1541SPEED=1: $(awk -v a="$big" -v b="$small" 'BEGIN { printf "%.1f", a - b }') s"
