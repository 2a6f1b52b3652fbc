#!/bin/bash
# Fails when a source file includes across a layer it must not reach:
#   platform/        never includes the game (shell rampage creatures ambient multiplayer
#                    promo content app)
#   platform/core/   includes only platform/core/
#   the game         never includes app/ (the programs sit on top of it)
# Every include is resolved the way the compiler would find it (beside the including file, then
# from the repository root), so a relative path or angle brackets cannot hide an edge.
#   check_layers.sh [ROOT]
set -u
ROOT=$(cd "${1:-$(dirname "$0")/..}" && pwd)
GAME_DIRS="shell rampage creatures ambient multiplayer promo content app"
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

while IFS= read -r file; do
  while IFS=: read -r line inc; do
    target=$(resolve "$file" "$inc")
    [ -n "$target" ] || continue
    why=""
    case "$file" in
      platform/core/*)
        case "$target" in platform/core/*) ;; *) why="core includes only platform/core" ;; esac ;;
    esac
    case "$file" in
      platform/*)
        for g in $GAME_DIRS; do
          case "$target" in "$g"/*) why="platform never includes game code ($g/)" ;; esac
        done ;;
      app/*) ;;
      *)
        case "$target" in app/*) why="the game never includes app/" ;; esac ;;
    esac
    if [ -n "$why" ]; then
      echo "$file:$line: includes $target: $why"
      status=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$ROOT/$file" |
           sed -E 's/^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*)[>"].*/\1:\2/')
done < <(cd "$ROOT" && for d in $TOP_DIRS; do [ -d "$d" ] && echo "$d"; done | xargs -I{} find {} -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.inl' \) | sort)

if [ "$status" = 0 ]; then echo "layers: every include stays in its layer"; fi
exit "$status"
