#!/bin/bash
# Game copies on a fleet of three room servers (A, B, C) that share one lobby directory on a
# Redis of the run's own, all on loopback:
#   run.sh SERVER GAME CASE_DIR WORKDIR
# Starts redis-server on a free port (no save, no append-only file), then three
# "SERVER --port 0 --directory redis://127.0.0.1:R --advertise 127.0.0.1:0 [CASE_DIR/server.args]",
# then every CASE_DIR/*.script at once through run_scenario.sh with "@PORT_A@", "@PORT_B@" and
# "@PORT_C@" replaced by the servers' ports. CASE_DIR/actions may hold lines "SECONDS kill NAME
# SIGNAL" (NAME one of A B C), run at that many seconds after the copies start. Each copy's
# output is checked against its .expect, then CASE_DIR/check.sh WORKDIR (if any) compares them.
# Everything started here goes with the runner.
set -u
SERVER=$1
GAME=$2
CASE=$3
WORK=$4
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../support/owned.sh
. "$HERE/../../support/owned.sh"
rm -rf "$WORK"
mkdir -p "$WORK/cases"
declare -A PID PORT
REDIS_PID=""

for _ in 1 2 3 4 5; do
  RPORT=$((20000 + RANDOM % 40000))
  own_start "$WORK/redis.txt" /usr/bin/redis-server --port "$RPORT" --bind 127.0.0.1 --save '' --appendonly no
  REDIS_PID=$OWN_PID
  for _ in $(seq 1 50); do
    grep -q "Ready to accept connections" "$WORK/redis.txt" && break
    kill -0 "$REDIS_PID" 2>/dev/null || break
    sleep 0.1
  done
  grep -q "Ready to accept connections" "$WORK/redis.txt" && break
  own_signal TERM "$REDIS_PID"
  wait "$REDIS_PID" 2>/dev/null
  REDIS_PID=""
done
if [ -z "$REDIS_PID" ]; then
  echo "fleet: redis-server did not start"
  cat "$WORK/redis.txt"
  exit 1
fi

FLAGS=$(cat "$CASE/server.args" 2>/dev/null || true)
for n in A B C; do
  # shellcheck disable=SC2086
  own_start "$WORK/server_$n.txt" \
    "$SERVER" --bind 127.0.0.1 --port 0 --directory "redis://127.0.0.1:$RPORT" --advertise 127.0.0.1:0 $FLAGS
  PID[$n]=$OWN_PID
done
for n in A B C; do
  for _ in $(seq 1 100); do
    PORT[$n]=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$WORK/server_$n.txt" | head -n 1)
    [ -n "${PORT[$n]}" ] && grep -q "^directory: redis://" "$WORK/server_$n.txt" && break
    sleep 0.1
  done
  if [ -z "${PORT[$n]}" ]; then
    echo "fleet: server $n did not start"
    cat "$WORK/server_$n.txt"
    exit 1
  fi
done
echo "fleet: redis $RPORT, servers A ${PORT[A]} B ${PORT[B]} C ${PORT[C]}"

subst() { sed "s/@PORT_A@/${PORT[A]}/g; s/@PORT_B@/${PORT[B]}/g; s/@PORT_C@/${PORT[C]}/g" "$1"; }
pids=()
names=()
for script in "$CASE"/*.script; do
  name=$(basename "$script" .script)
  subst "$script" >"$WORK/cases/$name.script"
  subst "${script%.script}.expect" >"$WORK/cases/$name.expect"
  own_start "$WORK/$name.result" bash "$HERE/../run_scenario.sh" "$GAME" "$WORK/cases/$name.script" "$WORK/$name"
  pids+=("$OWN_PID")
  names+=("$name")
done
actions=()
if [ -f "$CASE/actions" ]; then
  while read -r at verb who sig; do
    [ "$verb" = kill ] || continue
    ( sleep "$at"; own_signal "$sig" "${PID[$who]}"; echo "fleet: $who sent SIG$sig at $at s" >>"$WORK/actions.txt" ) &
    actions+=($!)
  done <"$CASE/actions"
fi
status=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "fleet: copy ${names[$i]} failed:"
    cat "$WORK/${names[$i]}.result"
    status=1
  fi
done
for a in "${actions[@]}"; do wait "$a"; done
for n in A B C; do
  if [ -f "$CASE/server_$n.expect" ]; then
    awk -v f="$CASE/server_$n.expect" 'BEGIN { while ((getline l < f) > 0) if (l != "" && l !~ /^#/) pat[++n] = l; at = 1 }
      at <= n && $0 ~ pat[at] { at++ } END { if (at <= n) { print "fleet: server output has no line /" pat[at] "/"; exit 1 } }' \
      "$WORK/server_$n.txt" || { echo "fleet: server $n:"; tail -n 30 "$WORK/server_$n.txt"; status=1; }
  fi
done
if [ $status = 0 ] && [ -f "$CASE/check.sh" ]; then
  bash "$CASE/check.sh" "$WORK" || status=1
fi
exit $status
