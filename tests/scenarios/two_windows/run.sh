#!/bin/bash
# Two game windows under one Xvfb meet through a room server, all on loopback:
#   run.sh SERVER GAME WORKDIR [PICTURES_DIR]
# A creates a city in "Hra 3"; B takes a picture of its lobby with the city listed, joins and
# follows A into the town, where both stand face to face on the square and take a picture at
# about the same moment. Checks that both ended up in the one room in "Hra 3" with both
# players, then writes lobby_city.png and two_players_town.png (the two windows side by side) into PICTURES_DIR (default WORKDIR).
# Exits 77 (skipped) without Xvfb.
set -u
SERVER=$1
GAME=$2
WORK=$3
PICTURES=${4:-$3}
HERE=$(cd "$(dirname "$0")" && pwd)
# Everything started here goes with the runner.
# shellcheck source=../../support/owned.sh
. "$HERE/../../support/owned.sh"
command -v Xvfb >/dev/null || { echo "two windows: Xvfb is not on PATH; skipped"; exit 77; }
rm -rf "$WORK"
mkdir -p "$WORK/a" "$WORK/b" "$PICTURES"
# Xvfb picks a free display number itself and writes it to the descriptor we hand it, so
# other windowed tests running beside this one never share its display.
exec 9>"$WORK/display.txt"
own_start "$WORK/xvfb.txt" Xvfb -screen 0 1920x1080x24 -nolisten tcp -displayfd 9
exec 9>&-
DISPLAY_NUMBER=""
for _ in $(seq 1 100); do
  DISPLAY_NUMBER=$(tr -dc '0-9' <"$WORK/display.txt")
  [ -n "$DISPLAY_NUMBER" ] && break
  sleep 0.1
done
[ -n "$DISPLAY_NUMBER" ] || { echo "two windows: Xvfb did not start"; cat "$WORK/xvfb.txt"; exit 1; }
own_start "$WORK/server.txt" "$SERVER" --bind 127.0.0.1 --port 0
PORT=""
for _ in $(seq 1 100); do
  PORT=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$WORK/server.txt" | head -n 1)
  [ -n "$PORT" ] && [ -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ] && break
  sleep 0.1
done
[ -n "$PORT" ] || { echo "two windows: the server did not start"; cat "$WORK/server.txt"; exit 1; }
copies=()
for c in a_creator b_joiner; do
  sed "s|@OUT@|$WORK|g" "$HERE/$c.script" >"$WORK/$c.script"
  seed=$([ $c = a_creator ] && echo 41 || echo 42)
  # A "# settings:" line of the script is the copy's settings.json, as for other scenarios.
  sed -n 's/^# settings: *//p' "$HERE/$c.script" | head -n 1 >"$WORK/${c:0:1}/settings.json"
  [ -s "$WORK/${c:0:1}/settings.json" ] || rm -f "$WORK/${c:0:1}/settings.json"
  # Two threads of the software rasteriser each: the machine is shared.
  own_start "$WORK/$c.txt" env DISPLAY=":$DISPLAY_NUMBER" LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 SDL_AUDIODRIVER=dummy \
    timeout 300 "$GAME" --data-dir "$WORK/${c:0:1}" --seed "$seed" --script "$WORK/$c.script" \
    --server "127.0.0.1:$PORT"
  copies+=("$OWN_PID")
done
status=0
for p in "${copies[@]}"; do wait "$p" || status=1; done
[ $status = 0 ] || { echo "two windows: a copy failed"; tail -n 20 "$WORK"/*_*.txt; exit 1; }
fail() { echo "two windows: $*"; exit 1; }
grep -q 'net: joined "CITY  [0-9]*" as 1 (master 1)' "$WORK/a_creator.txt" || fail "A made no city"
grep -q 'net: joined "CITY  [0-9]*" as 2 (master 1)' "$WORK/b_joiner.txt" || fail "B did not join A's city"
for c in a_creator b_joiner; do
  grep -q '^net: room MapName = string Hra 3$' "$WORK/$c.txt" || fail "$c is not in Hra 3's room"
  grep -q '^net: player 2 TeamName = string TEAM A$' "$WORK/$c.txt" || fail "$c does not see B in the battle"
  grep -q '^net: player 1 TeamName = string TEAM A$' "$WORK/$c.txt" || fail "$c does not see A in the battle"
done
for f in lobby_city a_town b_town; do
  [ -s "$WORK/$f.png" ] || fail "no $f.png"
done
[ "$WORK" = "$PICTURES" ] || cp "$WORK/lobby_city.png" "$PICTURES/lobby_city.png"
python3 "$HERE/side_by_side.py" "$PICTURES/two_players_town.png" "$WORK/a_town.png" "$WORK/b_town.png" ||
  fail "the town pictures could not be put side by side"
echo "two windows: pictures in $PICTURES"
