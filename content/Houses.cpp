#include "content/Content.h"

namespace stomp {

// Gives a town house its destruction component; `sceneValue` sets its points.
// Not built yet: houses stand and cannot be destroyed.
void addHouseComponent(Runtime& rt, GameObject* house, int sceneValue) {}

// The effect templates a collapsing house spawns ("Effects/…").
void registerHouseEffects(Runtime& rt) {}

}  // namespace stomp
