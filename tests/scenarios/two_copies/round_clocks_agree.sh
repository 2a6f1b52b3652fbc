#!/bin/bash
# Every copy's first dump of its round clock agrees with the others' within 1 s.
#   round_clocks_agree.sh WORKDIR WHEN   (WHEN names the moment of the dumps, for the message)
set -u
WORK=$1
WHEN=$2
vals=()
for out in "$WORK"/*/output.txt; do
  v=$(sed -n 's/^RoomMultiplayerMenu.currentRoundTime = float //p' "$out" | head -n 1)
  [ -n "$v" ] || { echo "check: no round clock in $out"; exit 1; }
  vals+=("$v")
done
echo "round clocks at $WHEN: ${vals[*]}"
printf '%s\n' "${vals[@]}" | sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { if (hi - lo > 1.0) { print "check: clocks differ by " hi - lo " s"; exit 1 } }'
