#!/bin/bash
# Runs one headless scenario and checks its output.
#   run_scenario.sh BINARY SCRIPT WORKDIR
# The script's "# args:" line gives extra command-line flags, its "# settings:" line the JSON of
# the run's settings.json. SCRIPT's twin NAME.expect holds
# extended regular expressions that must match output lines in this order; a line starting
# with "!" must not match between its neighbours, one with "!!" nowhere. "# status: N" sets the exit status
# the run must end with (default 0).
set -u
# shellcheck source=../support/owned.sh
. "$(dirname "$0")/../support/owned.sh"
BIN=$1
SCRIPT=$2
WORK=$3
EXPECT="${SCRIPT%.script}.expect"
rm -rf "$WORK"
mkdir -p "$WORK/data"
# A "# settings:" line is written as the run's settings.json.
sed -n 's/^# settings: *//p' "$SCRIPT" | head -n 1 >"$WORK/data/settings.json"
[ -s "$WORK/data/settings.json" ] || rm -f "$WORK/data/settings.json"
ARGS=$(sed -n 's/^# args: *//p' "$SCRIPT" | head -n 1)
WANT_STATUS=$(sed -n 's/^# status: *//p' "$SCRIPT" | head -n 1)
WANT_STATUS=${WANT_STATUS:-0}
OUT="$WORK/output.txt"
# In the background and waited for, so that a signal to this runner stops the game at once.
# shellcheck disable=SC2086
own_start "$OUT" env -C "$WORK" timeout 600 "$BIN" --headless --data-dir "$WORK/data" --script "$SCRIPT" $ARGS
wait "$OWN_PID"
STATUS=$?
if [ "$STATUS" != "$WANT_STATUS" ]; then
  echo "scenario: exit status $STATUS, wanted $WANT_STATUS"
  tail -n 40 "$OUT"
  exit 1
fi
# Expectations are taken in order. A "!" line forbids its pattern from the previous positive
# match up to the next one (or to the end of the output when no positive line follows); a
# "!!" line forbids it anywhere in the output.
awk -v expectFile="$EXPECT" '
  BEGIN {
    n = 0
    while ((getline line < expectFile) > 0) {
      if (line == "" || line ~ /^#/) continue
      if (substr(line, 1, 2) == "!!") { sub(/^!! */, "", line); global[++ng] = line; continue }
      n++
      if (substr(line, 1, 1) == "!") { neg[n] = 1; sub(/^! */, "", line) } else neg[n] = 0
      pat[n] = line
    }
    at = 1  # first entry of the current window
  }
  {
    for (g = 1; g <= ng; g++) if ($0 ~ global[g]) { bad = bad "\n  forbidden anywhere /" global[g] "/ matched: " $0 }
    next_ = 0
    for (k = at; k <= n; k++) if (!neg[k]) { next_ = k; break }
    if (next_ && $0 ~ pat[next_]) { at = next_ + 1; next }
    for (k = at; k <= n && neg[k]; k++)
      if ($0 ~ pat[k]) { bad = bad "\n  forbidden /" pat[k] "/ matched: " $0 }
  }
  END {
    fail = 0
    for (k = at; k <= n; k++) if (!neg[k]) { print "scenario: no output line matched /" pat[k] "/ (in order)"; fail = 1; break }
    if (bad != "") { print "scenario:" bad; fail = 1 }
    exit fail
  }' "$OUT"
RESULT=$?
if [ $RESULT != 0 ]; then
  echo "---- output (last 60 lines) ----"
  tail -n 60 "$OUT"
fi
exit $RESULT
