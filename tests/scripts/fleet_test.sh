#!/bin/bash
# scripts/fleet.sh starts a machine's worth behind one address and stops all of it again:
#   fleet_test.sh FLEET_SH SERVER NET_LOAD WORKDIR
# Two servers (free ports, no pinning); net_load forms 8 rooms through the first one's address
# and plays a second; both servers must hold rooms, nothing may be refused or dropped; SIGTERM
# to fleet.sh must take its Redis and servers along and remove its logs.
set -u
FLEET=$1
SERVER=$2
LOAD=$3
WORK=$4
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/owned.sh
. "$HERE/../support/owned.sh"
rm -rf "$WORK"
mkdir -p "$WORK"
fail() {
  echo "fleet_test: $*"
  cat "$WORK/fleet.txt" 2>/dev/null
  exit 1
}

PORT=$((20000 + RANDOM % 30000))
FLEET_PORT=$PORT FLEET_REDIS_PORT=$((PORT + 7)) FLEET_CORES="none none" STOMPTOWN_SERVER=$SERVER \
  own_start "$WORK/fleet.txt" bash "$FLEET" 2 -- --max-per-address 64 --max-rooms 100
FLEET_PID=$OWN_PID
for _ in $(seq 1 100); do
  grep -q "^logs in " "$WORK/fleet.txt" && break
  kill -0 "$FLEET_PID" 2>/dev/null || fail "fleet.sh ended before its servers listened"
  sleep 0.1
done
grep -q "^players connect to 127.0.0.1:$PORT$" "$WORK/fleet.txt" || fail "no address for players"
PIDS=$(sed -n 's/^pids: //p' "$WORK/fleet.txt")
LOGS=$(sed -n 's/^logs in //p' "$WORK/fleet.txt")
[ -d "$LOGS" ] || fail "no log folder"

"$LOAD" --rooms 8 --threads 2 --seconds 1 --kind server --server "127.0.0.1:$PORT" --pids "$PIDS" >"$WORK/load.txt" 2>&1 ||
  { cat "$WORK/load.txt"; fail "net_load failed"; }
cat "$WORK/load.txt"
grep -q " 0 refused, 0 disconnects" "$WORK/load.txt" || fail "refusals or disconnects"
for k in 0 1; do
  n=$(grep -c " created by " "$LOGS/server$k.log")
  echo "server $k made $n rooms"
  [ "$n" -ge 1 ] || fail "server $k made no room: the fleet did not spread"
done

own_signal TERM "$FLEET_PID"
for _ in $(seq 1 100); do
  kill -0 "$FLEET_PID" 2>/dev/null || break
  sleep 0.1
done
wait "$FLEET_PID" 2>/dev/null
for p in ${PIDS//,/ }; do
  [ -e "/proc/$p" ] && grep -q "stomptown-server" "/proc/$p/cmdline" 2>/dev/null && fail "server $p outlived fleet.sh"
done
[ -d "$LOGS" ] && fail "the log folder is left behind"
redis-cli -p $((PORT + 7)) ping >/dev/null 2>&1 && fail "its Redis outlived fleet.sh"
echo "fleet_test: ok"
