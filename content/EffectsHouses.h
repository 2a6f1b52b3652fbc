#pragma once
// The two effects of a collapsing house, built in code.
#include "platform/core/Runtime.h"

namespace stomp {

// A short fireball with sparks and a puff of smoke, all gone within half a second (the house
// destroys each small explosion 0.5 s after spawning it).
GameObject* buildHouseExplosion(Runtime& rt);
// Dust over a footprint of 1 x 1 units from ground level, meant to be scaled in x and z to
// the house's footprint. It loops until stopped; what it emitted settles within 1.2 s.
GameObject* buildBuildingDust(Runtime& rt);

}  // namespace stomp
