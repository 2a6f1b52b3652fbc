# Sourced (bash) by the tests of the source checks: a scratch folder $WORK that goes on exit,
# a $failures count, and
#   expect NAME WANT_STATUS [PATTERN]
# which runs "${CHECK_RUN[@]}" (set by the test) on the tree $WORK/NAME and counts a wrong exit
# status, or an output without PATTERN (an extended regular expression), as a failure.
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0

expect() {
  local out status
  out=$("${CHECK_RUN[@]}" "$WORK/$1" 2>&1)
  status=$?
  if [ "$status" != "$2" ]; then
    echo "FAIL $1: exit $status, wanted $2"; echo "$out"; failures=$((failures + 1)); return
  fi
  if [ -n "${3:-}" ] && ! grep -qE "$3" <<<"$out"; then
    echo "FAIL $1: output lacks /$3/"; echo "$out"; failures=$((failures + 1)); return
  fi
  echo "ok   $1"
}
