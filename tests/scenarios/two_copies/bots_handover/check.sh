#!/bin/bash
# On B the bots A ran go on from where B showed them: each one taken over stands, just after
# the hand-over, within a few metres of its place just before A left (a respawn would put it
# at a spawn point, tens of metres off). A bot that happened to be dead then comes back later.
set -u
WORK=$1
B="$WORK/b_joiner/output.txt"
taken=$(grep -o 'bots: BOT [0-9]* taken over as view [0-9]* at .*' "$B")
[ -n "$taken" ] || { echo "check: no bot was taken over"; exit 1; }
while read -r line; do
  bot=$(echo "$line" | sed 's/^bots: \(BOT [0-9]*\) .*/\1/')
  after=${line##* at }
  before=$(sed -n "s/^  $bot \[Remote\] at //p" "$B" | tail -n 1)
  [ -n "$before" ] || { echo "check: B never showed $bot before the hand-over"; exit 1; }
  echo "$bot before $before, taken over at $after"
  paste -d, <(echo "$before" | tr , '\n') <(echo "$after" | tr , '\n') |
    awk -F, 'NR != 2 { d = $1 - $2; s += d * d } END { if (s > 6 * 6) { print "check: it jumped " sqrt(s) " m"; exit 1 } }' || exit 1
done <<<"$taken"
