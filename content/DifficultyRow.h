#pragma once
#include "platform/core/Runtime.h"
#include "platform/gui/GuiTypes.h"

namespace stomp {

// Three toggles, EASY, MEDIUM and HARD, of which one is on (MEDIUM at first); each calls
// SelectDifficulty with the row when it changes.
void buildDifficultyRow(Runtime& rt, GameObject* parent, Anchor anchor, Vec2 offset);

}  // namespace stomp
