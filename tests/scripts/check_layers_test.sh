#!/bin/bash
# The layering check on small trees: a clean one passes, and each way of reaching across a
# layer is caught.
#   check_layers_test.sh CHECK_SCRIPT
set -u
CHECK_RUN=("$1")
# shellcheck source=check_cases.sh
. "$(dirname "$0")/check_cases.sh"

# tree NAME: a minimal clean tree in $WORK/NAME.
tree() {
  local t="$WORK/$1"
  mkdir -p "$t/platform/core" "$t/platform/input" "$t/platform/render" "$t/shell" "$t/content" "$t/app" \
    "$t/vocabulary" "$t/rampage" "$t/creatures" "$t/ambient" "$t/multiplayer" "$t/promo"
  printf '#pragma once\n#include <vector>\n' >"$t/platform/core/Time.h"
  printf '#include "platform/core/Time.h"\n#include "Time.h"\n' >"$t/platform/core/Runtime.cpp"
  printf '#pragma once\n#include "platform/core/Time.h"\n' >"$t/platform/input/Input.h"
  printf '#include "platform/input/Input.h"\n' >"$t/platform/render/Mesh.cpp"
  printf '#pragma once\n#include "platform/render/Mesh.h"\n' >"$t/shell/Menu.h"
  printf '#include "shell/Menu.h"\n' >"$t/content/Scene.cpp"
  printf '#include "content/Scene.h"\n#include "platform/core/Time.h"\n' >"$t/app/Game.cpp"
  printf '#pragma once\n#include "platform/core/Time.h"\n' >"$t/vocabulary/StoreKeys.h"
  printf '#include "vocabulary/StoreKeys.h"\n' >"$t/vocabulary/Roster.cpp"
  printf '#pragma once\n#include "vocabulary/StoreKeys.h"\n#include "platform/input/Input.h"\n' >"$t/rampage/Dino.h"
  printf '#include "rampage/Dino.h"\n' >"$t/rampage/Dino.cpp"
  printf '#include "vocabulary/StoreKeys.h"\n' >"$t/creatures/Legs.cpp"
  printf '#include "vocabulary/StoreKeys.h"\n#include "Birds.h"\n' >"$t/ambient/Birds.cpp"
  printf '#include "vocabulary/StoreKeys.h"\n' >"$t/promo/Ads.cpp"
  printf '#include "vocabulary/StoreKeys.h"\n#include "multiplayer/Room.h"\n' >"$t/multiplayer/Room.cpp"
  printf '#include "vocabulary/Roster.h"\n#include "promo/Ads.h"\n#include "multiplayer/Room.h"\n#include "shell/Menu.h"\n' >"$t/shell/menuskript.cpp"
  printf '#include "rampage/Dino.h"\n#include "creatures/Legs.h"\n#include "shell/menuskript.h"\n' >"$t/content/Town.cpp"
  echo "$t"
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

# The game's own floors.
t=$(tree vocabulary_to_menu)
echo '#include "shell/Menu.h"' >>"$t/vocabulary/StoreKeys.h"
expect vocabulary_to_menu 1 'vocabulary/StoreKeys.h:3: includes shell/Menu.h: the vocabulary includes only platform/ and itself'

t=$(tree vocabulary_to_rampage)
echo '#include "../rampage/Dino.h"' >>"$t/vocabulary/Roster.cpp"
expect vocabulary_to_rampage 1 'vocabulary/Roster.cpp:2: includes rampage/Dino.h: the vocabulary includes only'

t=$(tree rampage_to_creatures)
echo '#include "creatures/Legs.h"' >>"$t/rampage/Dino.cpp"
expect rampage_to_creatures 1 'rampage/Dino.cpp:2: includes creatures/Legs.h: rampage/ includes only'

t=$(tree promo_to_menu)
echo '#include "shell/Menu.h"' >>"$t/promo/Ads.cpp"
expect promo_to_menu 1 'promo/Ads.cpp:2: includes shell/Menu.h: promo/ includes only'

t=$(tree multiplayer_to_rampage)
echo '#include "rampage/Dino.h"' >>"$t/multiplayer/Room.cpp"
expect multiplayer_to_rampage 1 'multiplayer/Room.cpp:3: includes rampage/Dino.h: multiplayer/ includes only'

t=$(tree multiplayer_controller)
printf '#include "rampage/kozaskript.h"\n' >"$t/multiplayer/skriptnaMP.cpp"
expect multiplayer_controller 1 'multiplayer/skriptnaMP.cpp:1: includes rampage/kozaskript.h: multiplayer/ includes only'

t=$(tree ambient_to_creatures)
echo '#include <creatures/Legs.h>' >>"$t/ambient/Birds.cpp"
expect ambient_to_creatures 1 'ambient/Birds.cpp:3: includes creatures/Legs.h: ambient/ includes only'

t=$(tree creatures_to_promo)
echo '#include "promo/Ads.h"' >>"$t/creatures/Legs.cpp"
expect creatures_to_promo 1 'creatures/Legs.cpp:2: includes promo/Ads.h: creatures/ includes only'

t=$(tree promo_to_multiplayer)
echo '#include "multiplayer/Room.h"' >>"$t/promo/Ads.cpp"
expect promo_to_multiplayer 1 'promo/Ads.cpp:2: includes multiplayer/Room.h: promo/ includes only'

t=$(tree multiplayer_to_menu)
echo '#include "shell/Menu.h"' >>"$t/multiplayer/Room.cpp"
expect multiplayer_to_menu 1 'multiplayer/Room.cpp:3: includes shell/Menu.h: multiplayer/ includes only'

t=$(tree menu_to_rampage)
echo '#include "rampage/Dino.h"' >>"$t/shell/menuskript.cpp"
expect menu_to_rampage 1 'shell/menuskript.cpp:5: includes rampage/Dino.h: the menu and start-up'

t=$(tree game_to_content)
echo '#include "content/Town.h"' >>"$t/multiplayer/Room.cpp"
expect game_to_content 1 'includes content/Town.h: only app/ sits above content/'

# Includes the old line-by-line reading could not see.
t=$(tree through_a_macro)
printf '#define TOP "app/Game.h"\n#include TOP\n' >>"$t/platform/render/Mesh.cpp"
expect through_a_macro 1 'platform/render/Mesh.cpp:3: includes through a macro \(TOP\)'

t=$(tree continued_path)
printf '#include \\\n  "app/Game.h"\n' >>"$t/platform/input/Input.h"
expect continued_path 1 'platform/input/Input.h:3: includes app/Game.h'

t=$(tree continued_directive)
printf '# \\\ninclude "shell/Menu.h"\n' >>"$t/rampage/Dino.cpp"
expect continued_directive 1 'rampage/Dino.cpp:2: includes shell/Menu.h'

t=$(tree continued_comment_line)
printf '// a comment that goes on \\\n#include "app/Game.h"\n' >>"$t/vocabulary/Roster.cpp"
expect continued_comment_line 0

[ "$failures" = 0 ]
