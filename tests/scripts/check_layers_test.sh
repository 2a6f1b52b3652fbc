#!/bin/bash
# The layering check on small trees: a clean one passes, and each way of reaching across a
# layer is caught.
#   check_layers_test.sh CHECK_SCRIPT
set -u
CHECK=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0

# tree NAME: a minimal clean tree in $WORK/NAME.
tree() {
  local t="$WORK/$1"
  mkdir -p "$t/platform/core" "$t/platform/input" "$t/platform/render" "$t/shell" "$t/content" "$t/app"
  printf '#pragma once\n#include <vector>\n' >"$t/platform/core/Time.h"
  printf '#include "platform/core/Time.h"\n#include "Time.h"\n' >"$t/platform/core/Runtime.cpp"
  printf '#pragma once\n#include "platform/core/Time.h"\n' >"$t/platform/input/Input.h"
  printf '#include "platform/input/Input.h"\n' >"$t/platform/render/Mesh.cpp"
  printf '#pragma once\n#include "platform/render/Mesh.h"\n' >"$t/shell/Menu.h"
  printf '#include "shell/Menu.h"\n' >"$t/content/Scene.cpp"
  printf '#include "content/Scene.h"\n#include "platform/core/Time.h"\n' >"$t/app/Game.cpp"
  echo "$t"
}

# expect NAME WANT_STATUS [PATTERN]: runs the check on tree NAME.
expect() {
  local out status
  out=$("$CHECK" "$WORK/$1" 2>&1)
  status=$?
  if [ "$status" != "$2" ]; then
    echo "FAIL $1: exit $status, wanted $2"; echo "$out"; failures=$((failures + 1)); return
  fi
  if [ -n "${3:-}" ] && ! grep -qE "$3" <<<"$out"; then
    echo "FAIL $1: output lacks /$3/"; echo "$out"; failures=$((failures + 1)); return
  fi
  echo "ok   $1"
}

tree clean >/dev/null
expect clean 0

t=$(tree platform_to_game)
echo '#include "shell/Menu.h"' >>"$t/platform/render/Mesh.cpp"
expect platform_to_game 1 'platform/render/Mesh.cpp:2: includes shell/Menu.h'

t=$(tree relative_path)
echo '#include "../../content/Scene.h"' >>"$t/platform/render/Mesh.cpp"
expect relative_path 1 'includes content/Scene.h'

t=$(tree angle_brackets)
echo '#include <app/Game.h>' >>"$t/platform/input/Input.h"
expect angle_brackets 1 'platform/input/Input.h:3: includes app/Game.h'

t=$(tree core_to_input)
echo '#include "platform/input/Input.h"' >>"$t/platform/core/Runtime.cpp"
expect core_to_input 1 'core includes only platform/core'

t=$(tree game_to_app)
echo '#include "app/Game.h"' >>"$t/shell/Menu.h"
expect game_to_app 1 'shell/Menu.h:3: includes app/Game.h: the game never includes app/'

t=$(tree core_beside_itself)
printf '#include "../core/Time.h"\n' >>"$t/platform/core/Runtime.cpp"
expect core_beside_itself 0

[ "$failures" = 0 ]
