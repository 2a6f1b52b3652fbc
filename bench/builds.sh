# Sourced (bash) by the bench scripts that time whole builds side by side.
#   check_runs RUNS            exits 2 unless RUNS is a whole number above 0
#   take_builds USAGE ARGS...  the NAME=BINARY builds to time, checked, into the array BUILDS:
#                              this checkout's build/stomptown (as "game") when none are named
check_runs() {
  case $1 in ''|*[!0-9]*|0) echo "$0: -n wants a whole number of runs above 0, got \"$1\"" >&2; exit 2 ;; esac
}

take_builds() {
  local usage=$1
  shift
  BUILDS=("$@")
  if [ ${#BUILDS[@]} -eq 0 ]; then
    local game
    game="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/stomptown"
    [ -x "$game" ] || { echo "$0: no $game (build it with ./scripts/setup.sh, or name builds: NAME=BINARY ...)" >&2; exit 2; }
    BUILDS=("game=$game")
  fi
  local build
  for build in "${BUILDS[@]}"; do
    case $build in
      *=*) [ -x "${build#*=}" ] || { echo "$0: ${build#*=} is not a program" >&2; exit 2; } ;;
      *) echo "usage: $0 $usage" >&2; exit 2 ;;
    esac
  done
}
