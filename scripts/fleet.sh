#!/bin/sh
# A machine's worth of room servers: a Redis of its own on loopback and N stomptown-servers
# behind it, one a core, sharing one lobby. Players (and net_load) connect to the first
# server's address; it answers the lobby for all and sends each create or join on to the
# server that holds the room.
#
#   scripts/fleet.sh N [-- SERVER OPTION...]
#
# Environment: FLEET_BIND (127.0.0.1) and FLEET_ADVERTISE (the bind address) for the servers,
# FLEET_PORT (27961, then +1 a server), FLEET_REDIS_PORT (6390), FLEET_CORES (the cores to pin
# the servers to, e.g. "2 3 4"; default 0 … N-1; "none" pins nothing), STOMPTOWN_SERVER
# (build/stomptown-server), STOMPTOWN_REDIS_PASSWORD (passed on to the servers).
# Prints "players connect to HOST:PORT", "pids: P1,P2,…" and where the logs are once every
# server listens and has read the whole fleet from the directory; runs until interrupted, then
# stops what it started and removes the logs.
set -eu

if [ $# -lt 1 ] || ! [ "$1" -ge 1 ] 2>/dev/null; then
  echo "usage: scripts/fleet.sh N [-- SERVER OPTION...]" >&2
  exit 2
fi
n=$1
shift
[ "${1:-}" = "--" ] && shift

here=$(cd "$(dirname "$0")/.." && pwd)
server=${STOMPTOWN_SERVER:-$here/build/stomptown-server}
bind=${FLEET_BIND:-127.0.0.1}
advertise=${FLEET_ADVERTISE:-$bind}
port=${FLEET_PORT:-27961}
redis_port=${FLEET_REDIS_PORT:-6390}
cores=${FLEET_CORES:-}
if [ -z "$cores" ]; then
  cores=$(seq 0 $((n - 1)) | tr '\n' ' ')
fi
[ -x "$server" ] || { echo "fleet: no server at $server (build it first)" >&2; exit 1; }
command -v redis-server >/dev/null || { echo "fleet: redis-server is not installed" >&2; exit 1; }

work=$(mktemp -d)
pids=""
stop() {
  trap - INT TERM EXIT
  for p in $pids; do kill "$p" 2>/dev/null || true; done
  for p in $pids; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT TERM

redis-server --port "$redis_port" --bind 127.0.0.1 --save '' --appendonly no --dir "$work" \
  >"$work/redis.log" 2>&1 &
pids="$!"
i=0
while ! redis-cli -p "$redis_port" ping >/dev/null 2>&1; do
  i=$((i + 1))
  [ $i -lt 100 ] || { echo "fleet: redis did not start on port $redis_port" >&2; exit 1; }
  sleep 0.05
done

server_pids=""
k=0
for core in $cores; do
  [ $k -lt "$n" ] || break
  p=$((port + k))
  pin=""
  if [ "$core" != "none" ] && command -v taskset >/dev/null; then pin="taskset -c $core"; fi
  $pin "$server" --bind "$bind" --port "$p" --directory "redis://127.0.0.1:$redis_port" \
    --advertise "$advertise:$p" --max-peers 4000 "$@" >"$work/server$k.log" 2>&1 &
  pids="$pids $!"
  server_pids="$server_pids${server_pids:+,}$!"
  k=$((k + 1))
done
[ $k -eq "$n" ] || { echo "fleet: $n servers but only $k cores in FLEET_CORES" >&2; exit 2; }

# wait_for_line PATTERN TRIES WHAT: every server's log shows a line matching PATTERN (an
# extended regular expression) within TRIES looks 0.05 s apart, or the fleet stops saying WHAT.
wait_for_line() {
  local k=0 i
  while [ $k -lt "$n" ]; do
    i=0
    until grep -Eq "$1" "$work/server$k.log" 2>/dev/null; do
      i=$((i + 1))
      if [ $i -ge "$2" ]; then
        echo "fleet: server $k $3:" >&2
        cat "$work/server$k.log" >&2
        exit 1
      fi
      sleep 0.05
    done
    k=$((k + 1))
  done
}

wait_for_line "^listening on" 100 "did not start"
# Ready when every server has read the whole fleet from the directory: until then a server
# would place every new room on itself.
wait_for_line "^directory: the fleet has $n servers?$" 200 "did not see the whole fleet"

echo "players connect to $advertise:$port"
echo "pids: $server_pids"
echo "logs in $work"
wait
