#!/bin/bash
# Wall time of a whole headless game in the busiest town, pinned to one core: launch, the menu,
# "TOWN 5", a 216 s rampage running in a circle with an attack every 3 s, game over; 230 s of
# game. Builds given on the command line run interleaved (A B A B ...), so a busy machine slows
# them alike; prints every run and, per build, the median wall time, its speed in real time and
# each build's median ratio to the first build taken run by run.
#   bench/headless_game.sh [-n RUNS] [-c CPU] [NAME=BINARY ...]
# Without builds it times this checkout's build/stomptown (as "game"). A run that does not reach
# game over or exits non-zero fails the whole measurement (status 1).
set -u
RUNS=7
CPU=2
while getopts "n:c:" opt; do
  case $opt in
    n) RUNS=$OPTARG ;;
    c) CPU=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
# shellcheck source=builds.sh
. "$(dirname "$0")/builds.sh"
check_runs "$RUNS"
take_builds "[-n RUNS] [-c CPU] [NAME=BINARY ...]" "$@"
set -- "${BUILDS[@]}"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
GAME_SECONDS=230

# The stick turns a sixteenth of a circle every second; the attack every 3 s.
{
  echo 'at 5 click "SINGLE PLAYER"'
  echo 'at 7.5 click "TOWN 5"'
  awk 'BEGIN {
    for (t = 13; t < 229; t++) {
      a = (t - 13) * 3.14159265 / 8
      printf "at %d joystick %.3f %.3f\n", t, sin(a), cos(a)
      if ((t - 13) % 3 == 0) printf "at %d.5 call kozaskript.attack\n", t
    }
    print "at 229 joystick release"
    print "at 229.5 dump gui"
  }'
} >"$WORK/game.script"

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

first=${1%%=*}
for run in $(seq "$RUNS"); do
  for build in "$@"; do
    name=${build%%=*}
    bin=${build#*=}
    rm -rf "$WORK/data" && mkdir "$WORK/data"
    echo '{"advertLengthSeconds": 0, "advertLoadSeconds": 0}' >"$WORK/data/settings.json"
    start=$(date +%s.%N)
    SDL_AUDIODRIVER=dummy taskset -c "$CPU" "$bin" --headless --data-dir "$WORK/data" --seed 1 \
      --seconds "$GAME_SECONDS" --script "$WORK/game.script" >"$WORK/out.txt" 2>&1
    status=$?
    end=$(date +%s.%N)
    if [ "$status" != 0 ] || ! grep -q '^widget label .*text="GAME OVER"' "$WORK/out.txt"; then
      echo "run $run $name: exit status $status or no game over; last lines:" >&2
      tail -n 20 "$WORK/out.txt" >&2
      exit 1
    fi
    wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
    echo "run $run $name: $wall s wall"
    echo "$wall" >>"$WORK/$name.wall"
    echo "$run $wall" >>"$WORK/$name.runs"
  done
done

echo "medians of $RUNS runs, pinned to core $CPU:"
for build in "$@"; do
  name=${build%%=*}
  m=$(median <"$WORK/$name.wall")
  ratio=""
  if [ "$name" != "$first" ]; then
    r=$(join "$WORK/$name.runs" "$WORK/$first.runs" | awk '{ print $2 / $3 }' | median)
    ratio=", $r x $first run by run"
  fi
  echo "$name: $m s wall, $(awk -v m="$m" -v g="$GAME_SECONDS" 'BEGIN { printf "%.0f", g / m }')x real time$ratio"
done
