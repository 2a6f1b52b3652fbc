#!/bin/bash
# A's banked score holds House7's points; the collapse happened before B joined, and B's
# house went by the room's replay (whether the calls reached it before or after the replay's
# end line depends on when its town was built).
set -u
WORK=$1
points=$(sed -n 's/^\[t=[0-9.]* f=[0-9]*\] house House7 down: \([0-9]*\)$/\1/p' "$WORK/a_hitter/output.txt" | head -n 1)
banked=$(sed -n 's/^kozaskript.konecnySkore = int //p' "$WORK/a_hitter/output.txt" | head -n 1)
down=$(sed -n 's/^\[t=\([0-9.]*\) f=[0-9]*\] house House7 removed$/\1/p' "$WORK/a_hitter/output.txt" | head -n 1)
joined=$(sed -n 's/^\[t=\([0-9.]*\) f=[0-9]*\] net: joined .*$/\1/p' "$WORK/b_late/output.txt" | head -n 1)
replayed=$(sed -n 's/^\[t=[0-9.]* f=[0-9]*\] net: replayed \([0-9]*\) events$/\1/p' "$WORK/b_late/output.txt" | head -n 1)
finished=$(grep -c "house House7 down: its points are another player's" "$WORK/c_bystander/output.txt")
echo "House7: $points points to A, A banked $banked; removed at ${down}s, B joined at ${joined}s and replayed ${replayed:-no} events; C finished its copy: $finished"
[ -n "$points" ] && [ -n "$banked" ] && [ -n "$down" ] && [ -n "$joined" ] && [ -n "$replayed" ] || { echo "check: a line is missing"; exit 1; }
[ "$replayed" -ge 3 ] || { echo "check: B replayed too little"; exit 1; }
[ "$banked" -ge "$points" ] || { echo "check: A banked less than the house's points"; exit 1; }
awk -v d="$down" -v j="$joined" 'BEGIN { if (!(j > d)) { print "check: B joined before the house was removed"; exit 1 } }'
