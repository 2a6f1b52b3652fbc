#!/bin/bash
# Frame times of the busiest town ("Hra 5") windowed at 1280 x 720 under its own Xvfb, llvmpipe
# on two cores, read from --stats. Builds given on the command line are run interleaved, so a
# busy machine slows them alike. Each run opens the menu (which sets the quality level from the
# stored slider), enters the town at 1 s and counts the 13.5 s from 3 s on (past the loading
# screen), idle behind the dinosaur; the interstitial advert is switched off, so the frames
# counted are the town's.
#   bench/town_fps.sh [-n RUNS] [-q "4 0"] [NAME=BINARY ...]
# Without builds it times this checkout's build/stomptown (as "game"). Prints every run's stats
# line and, per build and quality, the medians of p50 and p99; a run that gives no stats line
# fails the whole measurement (status 1), so a figure is never a median of fewer runs.
set -u
RUNS=3
QUALITIES="4 0"
while getopts "n:q:" opt; do
  case $opt in
    n) RUNS=$OPTARG ;;
    q) QUALITIES=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
# shellcheck source=builds.sh
. "$(dirname "$0")/builds.sh"
check_runs "$RUNS"
take_builds "[-n RUNS] [-q LEVELS] [NAME=BINARY ...]" "$@"
set -- "${BUILDS[@]}"

WORK=$(mktemp -d)
trap 'kill "$XPID" 2>/dev/null; wait "$XPID" 2>/dev/null; rm -rf "$WORK"' EXIT
mkfifo "$WORK/displayfd"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$WORK/displayfd" >/dev/null 2>&1 &
XPID=$!
read -r DISPLAYNUM <"$WORK/displayfd"
export DISPLAY=":$DISPLAYNUM" LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 SDL_AUDIODRIVER=dummy

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for q in $QUALITIES; do
  # The slider's five positions are 0, 0.25 … 1 for levels 0 … 4.
  v=$(awk -v q="$q" 'BEGIN { print q / 4 }')
  cat >"$WORK/q$q.script" <<EOF
at 0 store ad = int 0
at 0 store single = int 1
at 0 store selectedDino = int 16
at 0 store SetQualityLevel = float $v
at 0 load "menuNovy"
at 1 load "Hra 5"
at 16.5 quit
EOF
done

for run in $(seq "$RUNS"); do
  for q in $QUALITIES; do
    for build in "$@"; do
      name=${build%%=*}
      bin=${build#*=}
      rm -rf "$WORK/data" && mkdir "$WORK/data"
      echo '{"advertLengthSeconds": 0, "advertLoadSeconds": 0}' >"$WORK/data/settings.json"
      line=$(taskset -c 0,1 "$bin" --data-dir "$WORK/data" --seed 1 --script "$WORK/q$q.script" --stats-from 3 2>/dev/null |
             grep '^stats: frames')
      if [ -z "$line" ]; then
        echo "run $run quality $q $name: no stats line: the run did not measure the town" >&2
        exit 1
      fi
      echo "run $run quality $q $name: $line"
      echo "$line" | sed -n 's/.*p50=\([0-9.]*\) p99=\([0-9.]*\).*/\1 \2/p' >>"$WORK/$name.q$q"
    done
  done
done

echo "medians of $RUNS runs (ms):"
for q in $QUALITIES; do
  for build in "$@"; do
    name=${build%%=*}
    p50=$(cut -d' ' -f1 "$WORK/$name.q$q" | median)
    p99=$(cut -d' ' -f2 "$WORK/$name.q$q" | median)
    echo "quality $q $name: p50 $p50 p99 $p99 ($(awk -v m="$p50" 'BEGIN { printf "%.0f", 1000 / m }') fps at the median)"
  done
done
