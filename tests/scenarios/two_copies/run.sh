#!/bin/bash
# Two (or more) game copies meet through one room server they share, all on loopback:
#   run.sh SERVER GAME CASE_DIR WORKDIR
# Starts "SERVER --port 0 [flags of CASE_DIR/server.args]", then every CASE_DIR/*.script at once
# through run_scenario.sh, each with "@PORT@" replaced by the server's port; each copy's output
# is checked against its own .expect, then CASE_DIR/check.sh WORKDIR (if any) compares the
# copies. Fails when any copy or the check fails. Everything started here goes with the runner.
set -u
SERVER=$1
GAME=$2
CASE=$3
WORK=$4
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../support/owned.sh
. "$HERE/../../support/owned.sh"
rm -rf "$WORK"
mkdir -p "$WORK"
FLAGS=$(cat "$CASE/server.args" 2>/dev/null || true)
# shellcheck disable=SC2086
own_start "$WORK/server.txt" "$SERVER" --bind 127.0.0.1 --port 0 $FLAGS
PORT=""
for _ in $(seq 1 100); do
  PORT=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$WORK/server.txt" | head -n 1)
  [ -n "$PORT" ] && break
  sleep 0.1
done
if [ -z "$PORT" ]; then
  echo "two copies: the server did not start"
  cat "$WORK/server.txt"
  exit 1
fi
pids=()
names=()
for script in "$CASE"/*.script; do
  name=$(basename "$script" .script)
  mkdir -p "$WORK/cases"
  sed "s/@PORT@/$PORT/g" "$script" >"$WORK/cases/$name.script"
  sed "s/@PORT@/$PORT/g" "${script%.script}.expect" >"$WORK/cases/$name.expect"
  own_start "$WORK/$name.result" bash "$HERE/../run_scenario.sh" "$GAME" "$WORK/cases/$name.script" "$WORK/$name"
  pids+=("$OWN_PID")
  names+=("$name")
done
status=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "two copies: copy ${names[$i]} failed:"
    cat "$WORK/${names[$i]}.result"
    status=1
  fi
done
# Checks across the copies' outputs (a shared clock, say) live in the case's check.sh.
if [ $status = 0 ] && [ -f "$CASE/check.sh" ]; then
  bash "$CASE/check.sh" "$WORK" || status=1
fi
exit $status
