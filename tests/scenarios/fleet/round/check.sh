#!/bin/bash
# The four copies' scoreboards agree: the same players with the same nick, kills, deaths and
# team in each copy's room dump at 24 s, and the same winner at the round's end.
set -u
WORK=$1
ref=""
for c in a_creator b_joiner c_joiner d_joiner; do
  out="$WORK/$c/output.txt"
  board=$(grep -E '^net: player [0-9]+ ("|Kills|Deaths|TeamName)' "$out" | sort)
  winner=$(grep -o 'room: DINO [0-9]* is Winner' "$out" | head -n 1)
  [ -n "$board" ] || { echo "check: no scoreboard in $c"; exit 1; }
  [ -n "$winner" ] || { echo "check: no winner in $c"; exit 1; }
  this="$board
$winner"
  if [ -z "$ref" ]; then
    ref=$this
    echo "check: scoreboard of a_creator:"
    echo "$ref"
  elif [ "$this" != "$ref" ]; then
    echo "check: $c's scoreboard differs from a_creator's:"
    diff <(echo "$ref") <(echo "$this")
    exit 1
  fi
done
echo "check: the four scoreboards agree"
