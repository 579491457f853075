#!/bin/sh
# Two players of one game on loopback, each a whole headless session
# (multiplay-run). The host types keys and moves joystick 2; after 1,000
# frames both machines' RAM, VIC-II registers, processor registers and
# pictures must be the same, the joystick must have reached the game, and no
# disk may be written back while it runs.
# Then a joiner whose file of the same name holds other bytes is refused
# before any game starts.
#   lockstep_test.sh MULTIPLAY_RUN [ROM_FOLDER]
set -u
tool=$1
roms=${2:-${VRN_ROMS:-$(dirname "$0")/../../../shared/roms}}
command -v 64tass >/dev/null 2>&1 || { echo "64tass missing: skipped"; exit 77; }
[ -f "$roms/kernal.rom" ] || { echo "ROMs missing in $roms: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/a" "$work/b" "$work/c"
64tass -q -o "$work/a/game.prg" "$(dirname "$0")/lockstep_game.asm" || exit 1
cp "$work/a/game.prg" "$work/b/game.prg"
port=$((20000 + $$ % 20000))

# play NAME HOST_FILE JOIN_FILE [HOST_OPTION...]: a host and a joiner on the
# next port; their outputs in NAME-host.out and NAME-join.out, their exit
# codes in $hosted and $joined.
play() {
    name=$1 hostFile=$2 joinFile=$3
    shift 3
    port=$((port + 1))
    "$tool" --roms "$roms" --file "$hostFile" --host $port --players 2 --seed 1 --dump "$work/$name-host.dump" \
        "$@" > "$work/$name-host.out" 2>&1 &
    host=$!
    sleep 1
    "$tool" --roms "$roms" --file "$joinFile" --join $port --seed 99 --dump "$work/$name-join.dump" \
        $frames > "$work/$name-join.out" 2>&1
    joined=$?
    wait $host
    hosted=$?
    cat "$work/$name-host.out" "$work/$name-join.out"
}

frames=""
play same "$work/a/game.prg" "$work/b/game.prg" --script
[ $hosted -eq 0 ] && [ $joined -eq 0 ] || { echo "FAIL: a player did not play 1000 frames"; exit 1; }
cmp "$work/same-host.dump" "$work/same-join.dump" || { echo "FAIL: the two machines differ after 1000 frames"; exit 1; }
grep -q "joystick frames: [1-9]" "$work/same-host.out" || { echo "FAIL: the joystick never reached the game"; exit 1; }
grep -q "typed: HIA" "$work/same-host.out" || { echo "FAIL: the typed keys never reached the game"; exit 1; }
# DISKSAVEMODE 2 would write changed disks back every 50 frames: not while a game runs.
grep -q "disk save mode during the game: 0, after it: 2" "$work/same-host.out" ||
    { echo "FAIL: disks could be written back during the game"; exit 1; }

# Same name, other bytes: the byte sum in the game's name differs.
cp "$work/a/game.prg" "$work/c/game.prg"
printf 'x' >> "$work/c/game.prg"
frames="--frames 50"
play other "$work/a/game.prg" "$work/c/game.prg" --join-wait 4000 --frames 50
[ $joined -eq 3 ] && [ $hosted -eq 3 ] || { echo "FAIL: a game started with different files"; exit 1; }
grep -q "not in the game list" "$work/other-join.out" || { echo "FAIL: the joiner was not told why"; exit 1; }
grep -q "refused the game" "$work/other-host.out" || { echo "FAIL: the host was not told"; exit 1; }
echo "OK"
