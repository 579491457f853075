#!/bin/sh
# Two players of one game on loopback, each a whole headless session
# (multiplay-run). The host types keys and moves joystick 2; after 1,000
# frames both machines' RAM, VIC-II registers, processor registers and
# pictures must be the same, and the joystick must have reached the game.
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

"$tool" --roms "$roms" --file "$work/a/game.prg" --host $port --players 2 --seed 1 --script \
    --dump "$work/host.dump" > "$work/host.out" 2>&1 &
host=$!
sleep 1
"$tool" --roms "$roms" --file "$work/b/game.prg" --join $port --seed 99 \
    --dump "$work/join.dump" > "$work/join.out" 2>&1
joined=$?
wait $host
hosted=$?
cat "$work/host.out" "$work/join.out"
[ $hosted -eq 0 ] && [ $joined -eq 0 ] || { echo "FAIL: a player did not play 1000 frames"; exit 1; }
cmp "$work/host.dump" "$work/join.dump" || { echo "FAIL: the two machines differ after 1000 frames"; exit 1; }
grep -q "joystick frames: [1-9]" "$work/host.out" || { echo "FAIL: the joystick never reached the game"; exit 1; }
grep -q "typed: HIA" "$work/host.out" || { echo "FAIL: the typed keys never reached the game"; exit 1; }

# Same name, other bytes: the byte sum in the game's name differs.
cp "$work/a/game.prg" "$work/c/game.prg"
printf 'x' >> "$work/c/game.prg"
port=$((port + 1))
"$tool" --roms "$roms" --file "$work/a/game.prg" --host $port --players 2 --join-wait 4000 --frames 50 \
    --dump "$work/host2.dump" > "$work/host2.out" 2>&1 &
host=$!
sleep 1
"$tool" --roms "$roms" --file "$work/c/game.prg" --join $port --frames 50 \
    --dump "$work/join2.dump" > "$work/join2.out" 2>&1
joined=$?
wait $host
hosted=$?
cat "$work/host2.out" "$work/join2.out"
[ $joined -eq 3 ] && [ $hosted -eq 3 ] || { echo "FAIL: a game started with different files"; exit 1; }
grep -q "not in the game list" "$work/join2.out" || { echo "FAIL: the joiner was not told why"; exit 1; }
grep -q "refused the game" "$work/host2.out" || { echo "FAIL: the host was not told"; exit 1; }
echo "OK"
