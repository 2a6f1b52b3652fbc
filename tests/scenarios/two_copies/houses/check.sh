#!/bin/bash
# A's banked score holds House7's points; the collapse happened before B joined.
set -u
WORK=$1
points=$(sed -n 's/^\[t=[0-9.]* f=[0-9]*\] house House7 down: \([0-9]*\)$/\1/p' "$WORK/a_hitter/output.txt" | head -n 1)
banked=$(sed -n 's/^kozaskript.konecnySkore = int //p' "$WORK/a_hitter/output.txt" | head -n 1)
down=$(sed -n 's/^\[t=\([0-9.]*\) f=[0-9]*\] house House7 removed$/\1/p' "$WORK/a_hitter/output.txt" | head -n 1)
joined=$(sed -n 's/^\[t=\([0-9.]*\) f=[0-9]*\] net: joined .*$/\1/p' "$WORK/b_late/output.txt" | head -n 1)
finished=$(grep -c "house House7 down: its points are another player's" "$WORK/c_bystander/output.txt")
echo "House7: $points points to A, A banked $banked; removed at ${down}s, B joined at ${joined}s; C finished its copy: $finished"
[ -n "$points" ] && [ -n "$banked" ] && [ -n "$down" ] && [ -n "$joined" ] || { echo "check: a line is missing"; exit 1; }
[ "$banked" -ge "$points" ] || { echo "check: A banked less than the house's points"; exit 1; }
awk -v d="$down" -v j="$joined" 'BEGIN { if (!(j > d)) { print "check: B joined before the house was removed"; exit 1 } }'
