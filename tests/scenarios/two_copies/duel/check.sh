#!/bin/bash
# Across the copies: A's dinosaur stands where A has it on B's screen too (within 0.1, a
# second after it stopped); A's banked score shows as "SCORE: N" on every copy; B shows none of
# A's owner-only interface; A's screen labels another player's dinosaur, never its own.
set -u
WORK=$1
own=$(sed -n 's/^  DINO 681 \[Player\] at //p' "$WORK/a_victim/output.txt" | head -n 1)
seen=$(sed -n 's/^  DINO 681 \[Remote\] at //p' "$WORK/b_killer/output.txt" | head -n 1)
[ -n "$own" ] && [ -n "$seen" ] || { echo "check: no position of A (own '$own', on B '$seen')"; exit 1; }
echo "A at $own on A, at $seen on B"
paste -d, <(echo "$own" | tr , '\n') <(echo "$seen" | tr , '\n') |
  awk -F, '{ d = $1 - $2; if (d < 0) d = -d; if (d > 0.1) bad = 1 } END { if (bad) { print "check: A differs on B by more than 0.1"; exit 1 } }' || exit 1
n=$(sed -n 's/^kozaskript.konecnySkore = int //p' "$WORK/a_victim/output.txt" | head -n 1)
[ -n "$n" ] && [ "$n" -gt 0 ] || { echo "check: A banked nothing"; exit 1; }
for copy in a_victim b_killer c_forger; do
  grep -q "text=\"SCORE: $n\"" "$WORK/$copy/output.txt" || { echo "check: $copy shows no SCORE: $n"; exit 1; }
done
echo "SCORE: $n on every copy"
if grep -q '^  DINO 681/ui' "$WORK/b_killer/output.txt"; then echo "check: B shows A's interface"; exit 1; fi
grep -q '^  DINO 681/ui/Joystick' "$WORK/a_victim/output.txt" || { echo "check: A shows no joystick of its own"; exit 1; }
# Another player's dinosaur in A's view carries its nick, in the name label's 200 x 30 box.
grep -Eq '^label rect=\([-0-9.]+,[-0-9.]+,200,30\) text="DINO (6822|2885)"' "$WORK/a_victim/output.txt" ||
  { echo "check: A shows no name label over another player's dinosaur"; exit 1; }
grep -Eq '^label rect=\([-0-9.]+,[-0-9.]+,200,30\) text="DINO 681"' "$WORK/a_victim/output.txt" &&
  { echo "check: A labels its own dinosaur"; exit 1; }
echo "name labels: others' only"
