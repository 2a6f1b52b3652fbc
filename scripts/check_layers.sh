#!/bin/bash
# Fails when a source file includes across a layer it must not reach. The runtime's floors:
#   platform/        never includes the game (vocabulary shell rampage creatures ambient
#                    multiplayer promo content app)
#   platform/core/   includes only platform/core/
# The game's floors, bottom up:
#   vocabulary/      the store keys, roster, progression and settings every subsystem shares:
#                    platform/ and itself
#   rampage/ creatures/ ambient/ promo/ multiplayer/
#                    include platform/, vocabulary/ and their own folder, not one another
#                    (multiplayer/ reaches rampage/ through its operations and fields)
#   shell/           the menu and start-up, above promo/ and multiplayer/: platform/,
#                    vocabulary/, shell/, promo/, multiplayer/
#   content/         anything but app/;   app/  anything
# Every include is resolved the way the compiler would find it (beside the including file, then
# from the repository root), so a relative path or angle brackets cannot hide an edge; lines
# joined by a backslash are read as one, and an include through a macro is refused (write the path).
#   check_layers.sh [ROOT]
set -u
ROOT=$(cd "${1:-$(dirname "$0")/..}" && pwd)
GAME_DIRS="vocabulary shell rampage creatures ambient multiplayer promo content app"
TOP_DIRS="platform $GAME_DIRS"
status=0

# Prints the repository-relative path an include names, or nothing when it is not ours.
resolve() {
  local file=$1 inc=$2 dir cand top
  dir=$(dirname "$file")
  # A path starting with . or .. means the including file's folder even when nothing is there.
  case "$inc" in
    .*) cand="$dir/$inc" ;;
    *) if [ -e "$ROOT/$dir/$inc" ]; then cand="$dir/$inc"; else cand=$inc; fi ;;
  esac
  case "$cand" in */.*|.*) cand=$(realpath -m --relative-to="$ROOT" "$ROOT/$cand") ;; esac
  top=${cand%%/*}
  for t in $TOP_DIRS; do
    if [ "$top" = "$t" ]; then
      echo "$cand"
      return
    fi
  done
}

inList() {  # inList WORD LIST...
  local w=$1 x
  shift
  for x in "$@"; do [ "$w" = "$x" ] && return 0; done
  return 1
}

# Why `file` may not include `target`, or nothing when it may.
crossing() {
  local file=$1 target=$2 own=${1%%/*} to=${2%%/*}
  case "$file" in
    platform/core/*)
      case "$target" in platform/core/*) ;; *) echo "core includes only platform/core"; return ;; esac ;;
  esac
  case "$file" in
    platform/*)
      inList "$to" $GAME_DIRS && echo "platform never includes game code ($to/)"
      return ;;
    app/*) return ;;
  esac
  [ "$to" = app ] && { echo "the game never includes app/"; return; }
  [ "$to" = platform ] && return
  [ "$own" = content ] && return
  [ "$to" = content ] && { echo "only app/ sits above content/"; return; }
  case "$own" in
    vocabulary)
      [ "$to" = vocabulary ] || echo "the vocabulary includes only platform/ and itself" ;;
    rampage|creatures|ambient|promo|multiplayer)
      inList "$to" "$own" vocabulary || echo "$own/ includes only platform/, the vocabulary and itself" ;;
    shell)
      inList "$to" shell vocabulary promo multiplayer || echo "the menu and start-up sit above promo/ and multiplayer/ only" ;;
  esac
}

# "LINE:OPERAND" for every include of a file, lines joined at a trailing backslash.
includes() {
  awk '
    { line = (held == "") ? NR : start; text = held $0 }
    /\\$/ { if (held == "") start = NR; held = substr(text, 1, length(text) - 1); next }
    { held = "" }
    text ~ /^[ \t]*#[ \t]*include/ {
      sub(/^[ \t]*#[ \t]*include[ \t]*/, "", text)
      print line ":" text
    }' "$1"
}

while IFS= read -r file; do
  while IFS=: read -r line operand; do
    case "$operand" in
      \"*|\<*) inc=$(sed -E 's/^[<"]([^>"]*)[>"].*/\1/' <<<"$operand") ;;
      *)
        echo "$file:$line: includes through a macro ($operand), which cannot be checked: write the path"
        status=1
        continue ;;
    esac
    target=$(resolve "$file" "$inc")
    [ -n "$target" ] || continue
    why=$(crossing "$file" "$target")
    if [ -n "$why" ]; then
      echo "$file:$line: includes $target: $why"
      status=1
    fi
  done < <(includes "$ROOT/$file")
done < <(cd "$ROOT" && for d in $TOP_DIRS; do [ -d "$d" ] && echo "$d"; done | xargs -I{} find {} -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.inl' \) | sort)

if [ "$status" = 0 ]; then echo "layers: every include stays in its layer"; fi
exit "$status"
