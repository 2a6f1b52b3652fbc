#!/bin/bash
# Runs headless scenarios with two builds of the game (./check: g++ and clang) and compares
# their whole logs: the same seed and script must give the same run, whatever the compiler.
#   compare_compilers.sh GAME_A GAME_B WORK_DIR [SCENARIO...]
# Without names, every scenario whose run is fixed by its seed: it passes --seed and meets no
# room server (an online run logs the port the system handed out).
set -u
A=$(realpath "$1")
B=$(realpath "$2")
WORK=$(realpath -m "$3")
shift 3
for bin in "$A" "$B"; do [ -x "$bin" ] || { echo "compare: $bin is not a program"; exit 1; }; done
ROOT=$(cd "$(dirname "$0")/.." && pwd)
NAMES=("$@")
if [ ${#NAMES[@]} -eq 0 ]; then
  for f in "$ROOT"/tests/scenarios/*.script; do
    args=$(sed -n 's/^# args: *//p' "$f" | head -n 1)
    case " $args " in *" --seed "*) ;; *) continue ;; esac
    case " $args " in *" --server "*|*" --realtime "*) continue ;; esac
    grep -qE '^at .* (net |click "MULTIPLAYER")' "$f" && continue
    NAMES+=("$(basename "$f" .script)")
  done
fi
export SDL_AUDIODRIVER=dummy
# One scenario with one build, as tests/scenarios/run_scenario.sh runs it.
run() {
  local bin=$1 script=$2 dir=$3
  rm -rf "$dir"
  mkdir -p "$dir/data"
  sed -n 's/^# settings: *//p' "$script" | head -n 1 >"$dir/data/settings.json"
  [ -s "$dir/data/settings.json" ] || rm -f "$dir/data/settings.json"
  local args
  args=$(sed -n 's/^# args: *//p' "$script" | head -n 1)
  # shellcheck disable=SC2086
  (cd "$dir" && timeout 600 "$bin" --headless --data-dir "$dir/data" --script "$script" $args) >"$dir/log.txt" 2>&1 </dev/null
  echo $? >>"$dir/log.txt"
}
FAIL=0
# Both builds of four scenarios at a time.
running=0
for name in "${NAMES[@]}"; do
  script="$ROOT/tests/scenarios/$name.script"
  [ -f "$script" ] || { echo "compare: no scenario $name"; FAIL=1; continue; }
  run "$A" "$script" "$WORK/$name/a" &
  run "$B" "$script" "$WORK/$name/b" &
  running=$((running + 1))
  if [ $running -ge 4 ]; then wait; running=0; fi
done
wait
for name in "${NAMES[@]}"; do
  [ -f "$WORK/$name/a/log.txt" ] || continue
  if diff -q "$WORK/$name/a/log.txt" "$WORK/$name/b/log.txt" >/dev/null; then
    echo "compare: $name: the same $(wc -l <"$WORK/$name/a/log.txt") lines from both builds"
  else
    echo "compare: $name: the builds' logs differ ($A against $B):"
    diff "$WORK/$name/a/log.txt" "$WORK/$name/b/log.txt" | head -n 20
    FAIL=1
  fi
done
exit $FAIL
