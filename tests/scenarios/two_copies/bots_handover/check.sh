#!/bin/bash
# On B the bots A ran go on from where B showed them: each one's place just after the
# hand-over is within a few metres of its place just before A left (a respawn would put it
# at a spawn point, tens of metres off).
set -u
WORK=$1
B="$WORK/b_joiner/output.txt"
for bot in "BOT 1" "BOT 2"; do
  before=$(sed -n "s/^  $bot \[Remote\] at //p" "$B" | tail -n 1)
  after=$(grep -o "bots: $bot taken over as view [0-9]* at .*" "$B" | sed 's/.* at //' | head -n 1)
  [ -n "$before" ] && [ -n "$after" ] || { echo "check: no place of $bot (before '$before', after '$after')"; exit 1; }
  echo "$bot before $before, taken over at $after"
  paste -d, <(echo "$before" | tr , '\n') <(echo "$after" | tr , '\n') |
    awk -F, 'NR != 2 { d = $1 - $2; s += d * d } END { if (s > 6 * 6) { print "check: it jumped " sqrt(s) " m"; exit 1 } }' || exit 1
done
