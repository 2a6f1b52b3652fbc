#include "ambient/CarBrakes.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "platform/paths/PathFollower.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

namespace stomp {

namespace {
// The lane is probed a few times a second: often enough to stop in time at town speeds.
constexpr float kProbeEvery = 0.1f;
}  // namespace

void CarBrakes::registerFields(FieldBuilder<CarBrakes>& fields) {
  fields.add("cruiseSpeed", &CarBrakes::cruiseSpeed).add("blocked", &CarBrakes::blocked).add("waited", &CarBrakes::waited);
}

void CarBrakes::start() {
  if (auto* path = gameObject().getComponent<PathFollower>()) cruiseSpeed = path->speed;
}

bool CarBrakes::laneBlocked() {
  PhysicsSystem* physics = PhysicsSystem::of(runtime());
  if (!physics) return false;
  const Transform& t = transform();
  const Vec3 ahead = t.position() + t.forward() * (halfLength + lookAhead);
  physics->overlapSphere(ahead, probeRadius, ahead_, ~0u, TriggerQuery::Ignore);
  for (Collider* c : ahead_) {
    Rigidbody* rb = c->attachedRigidbody();
    // Only loose things stand in a lane: the ground, kerbs and houses have no body, other
    // cars on their own loops are not waited for (two cars at a crossing would wait for ever).
    if (!rb || &rb->gameObject() == &gameObject() || rb->isKinematic()) continue;
    const GameObject& other = rb->gameObject();
    if (other.compareTag("auto") || other.compareTag("Player") || c->gameObject().compareTag("Player")) continue;
    return true;
  }
  return false;
}

void CarBrakes::fixedUpdate() {
  auto* path = gameObject().getComponent<PathFollower>();
  if (!path || !path->enabled() || !path->hasPath()) return;
  const float dt = runtime().time().fixedDeltaTime;
  probeIn_ -= dt;
  if (probeIn_ <= 0.0f) {
    probeIn_ = kProbeEvery;
    blocked = laneBlocked();
  }
  waited = blocked ? waited + dt : 0.0f;
  const float target = !blocked ? cruiseSpeed : waited > creepAfter ? creepSpeed : 0.0f;
  const float step = braking * dt;
  path->speed = std::clamp(target, path->speed - step, path->speed + step);
}

}  // namespace stomp
