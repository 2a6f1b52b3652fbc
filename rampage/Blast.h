#pragma once
// The area blast shared by explosion effects (ExplosionDamage) and the dinosaur's attack:
// damage falling off with distance, sent as "ApplyDamage" to everything in range and its
// parents, then an explosion force on every rigid body in range.
#include "platform/core/Math.h"

namespace stomp {

class Runtime;

struct BlastSettings {
  float radius = 5.0f;
  float power = 10.0f;
  float damage = 100.0f;
  bool isRemote = false;  // forces only: a remote copy's blast sends no damage
};

// Share of the full damage at `distance` from the centre: 1 at the centre, 0 at the radius
// and beyond. A radius of 0 or less reaches nothing, so it gives 0 instead of dividing by it.
float blastFalloff(float distance, float radius);

// Returns the number of colliders the damage went to (0 for a radius of 0 or less, which
// is logged as a content error and does nothing).
int blast(Runtime& rt, const Vec3& centre, const BlastSettings& s);

}  // namespace stomp
