#!/bin/bash
# Both copies' round clocks at t = 26 s, 6 s after A's Escape, agree within 1 s.
set -u
WORK=$1
vals=()
for out in "$WORK"/*/output.txt; do
  v=$(sed -n 's/^RoomMultiplayerMenu.currentRoundTime = float //p' "$out" | head -n 1)
  [ -n "$v" ] || { echo "check: no round clock in $out"; exit 1; }
  vals+=("$v")
done
echo "round clocks at 26 s: ${vals[*]}"
printf '%s\n' "${vals[@]}" | sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { if (hi - lo > 1.0) { print "check: clocks differ by " hi - lo " s"; exit 1 } }'
