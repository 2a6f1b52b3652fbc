#!/bin/bash
# The scenario runners' process ownership (tests/support/owned.sh): whatever way a runner
# ends, what it started ends with it, and it signals nothing that is not its own child.
#   owned_test.sh OWNED_SH
set -u
OWNED=$1
WORK=$(mktemp -d /tmp/stomptown-owned-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
fail=0

# A runner: a sleeper, a child that ignores SIGTERM, then $1 ("exit" or "wait").
cat >"$WORK/runner.sh" <<EOF
#!/bin/bash
set -u
OWN_GRACE_S=1
. "$OWNED"
own_start "\$1.a" sleep 300
echo "\$OWN_PID" >"\$1.pids"
own_start "\$1.b" bash -c 'trap "" TERM; sleep 301'
echo "\$OWN_PID" >>"\$1.pids"
own_signal TERM 1 && echo "init" >"\$1.signalled"
own_signal TERM "\$PPID" && echo "parent" >>"\$1.signalled"
echo ready >"\$1.ready"
[ "\$2" = exit ] && exit 3
sleep 300 &
wait \$!
EOF

# Until every pid in $1 is gone (or a zombie), at most $2 tenths of a second.
all_gone() {
  local p stat
  for _ in $(seq 1 "$2"); do
    local alive=0
    for p in $(cat "$1"); do
      stat=$(cat "/proc/$p/stat" 2>/dev/null) || continue
      stat=${stat##*) }
      [ "${stat%% *}" = Z ] || alive=1
    done
    [ $alive = 0 ] && return 0
    sleep 0.1
  done
  return 1
}
ready() { for _ in $(seq 1 100); do [ -f "$1.ready" ] && return 0; sleep 0.1; done; return 1; }
check() { if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; fail=1; fi; }

# It exits of itself: its status stands, and its children go.
bash "$WORK/runner.sh" "$WORK/x" exit
check "an exiting runner keeps its status" test $? = 3
check "an exiting runner takes its children along" all_gone "$WORK/x.pids" 50
check "it signalled neither init nor its own parent" test ! -e "$WORK/x.signalled"

# SIGTERM while it waits.
bash "$WORK/runner.sh" "$WORK/t" wait &
runner=$!
ready "$WORK/t"
kill -TERM "$runner"
wait "$runner"
check "a runner stopped by SIGTERM says so" test $? = 143
check "a runner stopped by SIGTERM takes its children along" all_gone "$WORK/t.pids" 50

# Its parent (ctest, say) killed outright: the runner notices and goes, children and all.
bash -c "bash '$WORK/runner.sh' '$WORK/k' wait & echo \$! >'$WORK/k.runner'; exec sleep 300" &
parent=$!
ready "$WORK/k"
kill -KILL "$parent"
wait "$parent" 2>/dev/null
cat "$WORK/k.runner" >>"$WORK/k.pids"
check "a runner whose parent was killed goes, and its children too" all_gone "$WORK/k.pids" 100

exit $fail
