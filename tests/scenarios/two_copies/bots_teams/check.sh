#!/bin/bash
# The round ends with one scoreboard on both copies: the team scores and every row (name,
# team, kills, deaths), bots and players alike, in the same order.
set -u
WORK=$1
a=$(grep -o 'room: final .*' "$WORK/a_creator/output.txt")
b=$(grep -o 'room: final .*' "$WORK/b_joiner/output.txt")
echo "$a"
[ -n "$a" ] || { echo "check: no final scoreboard"; exit 1; }
[ "$(echo "$a" | grep -c '(bot)')" = 2 ] || { echo "check: the final scoreboard does not list the two bots"; exit 1; }
[ "$a" = "$b" ] || { echo "check: the copies end with different scoreboards:"; diff <(echo "$a") <(echo "$b"); exit 1; }
