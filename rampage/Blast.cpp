/*
 * Hits what lies within a sphere in two passes: damage messages scaled by blastFalloff go out
 * first, then a fresh query pushes the attached rigid bodies.
 */
#include "rampage/Blast.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

namespace stomp {

float blastFalloff(float distance, float radius) {
  // The negated test also catches a NaN radius.
  if (!(radius > 0.0f)) return 0.0f;
  return 1.0f - std::clamp(distance / radius, 0.0f, 1.0f);
}

int blast(Runtime& rt, const Vec3& p, const BlastSettings& s) {
  if (!(s.radius > 0.0f)) {
    Log::error("blast with radius " + std::to_string(s.radius) + " reaches nothing: give it a radius above 0");
    return 0;
  }
  PhysicsSystem* physics = PhysicsSystem::of(rt);
  if (!physics) return 0;
  int damaged = 0;
  for (Collider* c : physics->overlapSphere(p, s.radius)) {
    // Measured to the collider's nearest point, so a wide object is hurt by its near side: 2 away
    // with radius 5 gives 0.6, or 60 of 100 damage.
    const float d = glm::length(c->closestPoint(p) - p);
    if (!s.isRemote) {
      rt.sendMessageUpwards(c->gameObject(), "ApplyDamage", {blastFalloff(d, s.radius) * s.damage},
                            MessageOptions::DontRequireReceiver);
      // Counts messages sent, whether or not anything receives them; a remote blast returns 0.
      ++damaged;
    }
  }
  // A second query: damage handlers may have moved or removed what the first one found.
  for (Collider* c : physics->overlapSphere(p, s.radius))
    if (Rigidbody* rb = c->attachedRigidbody()) rb->addExplosionForce(s.power, p, s.radius, 3.0f);
  return damaged;
}

}  // namespace stomp
