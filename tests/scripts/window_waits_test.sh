#!/bin/bash
# A display that drops a connection once does not stop the game: under load an X server can
# refuse one connection while it answers the next. The game's start-up asks the display
# (two connections), then the window connects (the third): a stand-in display in front of a
# real one drops that third connection, and the window must still open.
#   window_waits_test.sh GAME WORKDIR
set -u
GAME=$1
WORK=$2
HERE=$(cd "$(dirname "$0")" && pwd)
command -v Xvfb >/dev/null || { echo "window waits: Xvfb is not on PATH; skipped"; exit 77; }
# shellcheck source=../support/owned.sh
. "$HERE/../support/owned.sh"
rm -rf "$WORK"
mkdir -p "$WORK/data"
free=()
for n in $(seq 300 399); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || free+=("$n")
  [ ${#free[@]} = 2 ] && break
done
[ ${#free[@]} = 2 ] || { echo "window waits: no two free display numbers"; exit 1; }
REAL=${free[0]}
FLAKY=${free[1]}
own_start "$WORK/xvfb.txt" Xvfb ":$REAL" -screen 0 640x480x24 -nolisten tcp
own_start "$WORK/flaky.txt" /usr/bin/python3 "$HERE/../support/flaky_display.py" "$FLAKY" "$REAL" 3
for _ in $(seq 1 200); do
  [ -e "/tmp/.X11-unix/X$REAL" ] && grep -q '^ready$' "$WORK/flaky.txt" && break
  sleep 0.05
done
grep -q '^ready$' "$WORK/flaky.txt" || { echo "window waits: the stand-in display did not start"; cat "$WORK/flaky.txt"; exit 1; }
echo 'at 0.5 quit' >"$WORK/quit.script"
env DISPLAY=":$FLAKY" LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=1 SDL_AUDIODRIVER=dummy \
  timeout 120 "$GAME" --data-dir "$WORK/data" --script "$WORK/quit.script" >"$WORK/game.txt" 2>&1
status=$?
fail() {
  echo "window waits: $*"
  cat "$WORK/game.txt" "$WORK/flaky.txt"
  exit 1
}
[ $status = 0 ] || fail "the game gave up after one dropped connection (status $status)"
grep -q 'window: the display did not answer' "$WORK/game.txt" || fail "no connection of the window was dropped: nothing was tested"
grep -q '\] window [0-9]*x[0-9]* on ' "$WORK/game.txt" || fail "no window opened"
echo "window waits: the window opened after a dropped connection"
