# Sourced (bash) by the scenario runners: every process a runner starts is its own and goes
# with it. On the runner's exit, however it comes (an error, SIGINT, SIGTERM, SIGHUP, or the
# ctest that started it going away), everything it started, and all they started, gets
# SIGTERM, a grace to exit, then SIGKILL, and is reaped. Only the runner's own descendants
# are ever signalled, found by their parent links in /proc at that moment; never a group, so
# never 0 nor a stranger.
#   own_start OUT CMD ARGS...   runs CMD in the background, output to OUT, input from
#                               /dev/null; its pid in OWN_PID
#   own_signal SIG PID          signals PID only while it is a child of this runner
# The runner's own traps for EXIT/INT/TERM/HUP are taken by this file.

OWN_SELF=$$
OWN_GRACE_S=${OWN_GRACE_S:-3}

# The pids of every live descendant of $1, children first; not this lookup itself.
own_descendants() {
  # One line a process; one that ends while this reads is skipped.
  cat /proc/[0-9]*/stat 2>/dev/null | awk -v root="$1" -v self="$BASHPID" '
    {
      # "pid (comm) state ppid ...": comm may hold spaces and parentheses.
      line = $0; pid = line + 0
      sub(/.*\) /, "", line); split(line, f, " ")
      if (f[1] != "Z") kids[f[2]] = kids[f[2]] " " pid
    }
    END {
      n = 0
      k = split(kids[root], first, " ")
      for (j = 1; j <= k; j++) if (first[j] != self) queue[++n] = first[j]
      for (i = 1; i <= n; i++) {
        print queue[i]
        m = split(kids[queue[i]], more, " ")
        for (j = 1; j <= m; j++) if (more[j] != self) queue[++n] = more[j]
      }
    }'
}

own_parent_of() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  set -- $stat
  echo "$2"
}

own_signal() {
  [ "$2" -gt 0 ] 2>/dev/null || return 1
  [ "$(own_parent_of "$2")" = "$OWN_SELF" ] || return 1
  kill "-$1" "$2" 2>/dev/null
}

own_start() {
  local out=$1
  shift
  "$@" >"$out" 2>&1 </dev/null &
  OWN_PID=$!
}

own_stop_all() {
  local pids left
  pids=$(own_descendants "$OWN_SELF")
  [ -n "$pids" ] || return 0
  # shellcheck disable=SC2086
  kill -TERM $pids 2>/dev/null
  for _ in $(seq 1 $((OWN_GRACE_S * 10))); do
    left=$(own_descendants "$OWN_SELF")
    [ -n "$left" ] || break
    sleep 0.1
  done
  left=$(own_descendants "$OWN_SELF")
  # shellcheck disable=SC2086
  [ -z "$left" ] || kill -KILL $left 2>/dev/null
  wait 2>/dev/null
  return 0
}

own_exit() {
  local status=$?
  trap - EXIT INT TERM HUP
  own_stop_all
  exit "$status"
}
trap own_exit EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# ctest may go without a word (killed itself): then so does this runner, and with it all it
# started. Not a child to wait for: it lives in a subshell of its own that the runner ignores.
OWN_PARENT=$(own_parent_of "$OWN_SELF")
(
  trap - EXIT INT TERM HUP
  me=$BASHPID
  while :; do
    # The runner gone itself (its pid may be anyone's now): nothing to do.
    [ "$(own_parent_of "$me")" = "$OWN_SELF" ] || exit 0
    [ "$(own_parent_of "$OWN_SELF")" = "$OWN_PARENT" ] || break
    sleep 1
  done
  kill -TERM "$OWN_SELF" 2>/dev/null
) </dev/null >/dev/null 2>&1 &
OWN_WATCHDOG=$!
