#!/bin/bash
# Two game windows under one private Xvfb meet in a room on a loopback server; each takes a
# screenshot showing the other's dinosaur with its name label; the two go side by side into
# docs/two_players_labels.png.
#   scripts/two_players_shot.sh [BUILD_DIR]
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
WORK=$(mktemp -d)
DISPLAY_NUM=57
Xvfb :$DISPLAY_NUM -screen 0 2600x800x24 >"$WORK/xvfb.txt" 2>&1 &
XVFB=$!
"$BUILD/stomptown-server" --bind 127.0.0.1 --port 0 >"$WORK/server.txt" 2>&1 &
SERVER=$!
trap 'kill $SERVER $XVFB 2>/dev/null; wait 2>/dev/null' EXIT
PORT=""
for _ in $(seq 1 100); do
  PORT=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$WORK/server.txt" | head -n 1)
  [ -n "$PORT" ] && break
  sleep 0.1
done
[ -n "$PORT" ] || { echo "no server"; exit 1; }
copies=()
for who in a b; do
  mkdir -p "$WORK/$who"
  (cd "$WORK/$who" && DISPLAY=:$DISPLAY_NUM LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy "$BUILD/stomptown" \
     --data-dir "$WORK/$who" --seed $([ $who = a ] && echo 41 || echo 42) --server 127.0.0.1:$PORT \
     --script "$ROOT/scripts/shots/two_players_$who.script" >"$WORK/$who/output.txt" 2>&1) &
  copies+=($!)
done
wait "${copies[@]}"
A=$(find "$WORK/a" -name two_players_a.png | head -n 1)
B=$(find "$WORK/b" -name two_players_b.png | head -n 1)
[ -n "$A" ] && [ -n "$B" ] || { echo "a shot is missing (see $WORK)"; exit 1; }
python3 "$ROOT/scripts/shots/side_by_side.py" "$A" "$B" "$ROOT/docs/two_players_labels.png" || exit 1
echo "docs/two_players_labels.png"
echo "outputs in $WORK"
