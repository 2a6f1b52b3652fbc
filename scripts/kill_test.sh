#!/bin/bash
# Kills a store writer with SIGKILL at random moments of a write burst, then checks that no
# write it had acknowledged is missing from the file. Slow (about a second a kill), so it is not
# part of ./check.
#   scripts/kill_test.sh [BUILD_DIR] [KILLS]      (defaults: build, 25)
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
KILLS=${2:-25}
BIN=$BUILD/stomptown_tests
if [ ! -x "$BIN" ]; then
  echo "kill_test: $BIN is missing; build first" >&2
  exit 2
fi
WORK=$(mktemp -d /tmp/stomptown-kill-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
export STOMPTOWN_KILL_DIR=$WORK
run() { exec "$BIN" --gtest_also_run_disabled_tests --gtest_filter="StoreKill.DISABLED_$1"; }

lost=0
bad=0
acked=0
for i in $(seq 1 "$KILLS"); do
  before=$acked
  (run WriterRunsUntilKilled >/dev/null 2>&1) &
  pid=$!
  # 100 … 599 ms after the start: past the start-up of the test binary, inside the burst.
  sleep "0.$(printf '%03d' $((RANDOM % 500 + 100)))"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null
  out=$(run CheckAfterKill 2>&1)
  line=$(grep '^kill check:' <<<"$out")
  if [ -z "$line" ]; then
    echo "kill $i: the check did not run"
    echo "$out" | tail -n 20
    bad=$((bad + 1))
    continue
  fi
  acked=$(sed 's/.*acked \([0-9]*\).*/\1/' <<<"$line")
  n=$(sed 's/.*lost \([0-9]*\).*/\1/' <<<"$line")
  lost=$((lost + n))
  if grep -q '\[  FAILED  \]' <<<"$out"; then bad=$((bad + 1)); fi
  echo "kill $i: $((acked - before)) writes acknowledged this run; $line"
done
echo "kill_test: $KILLS kills, $acked acknowledged write groups, $lost lost, $bad failed checks"
[ "$lost" -eq 0 ] && [ "$bad" -eq 0 ]
