/*
 * Places a group of spawned objects under this one and moves the whole group along a vertical
 * sine. start picks a random phase, stores the matching bob as the baseline and then spawns;
 * fixedUpdate works from that baseline on each fixed step. The birds are children, so shifting
 * this transform carries them along.
 */
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "ambient/Swarm.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Random.h"

namespace stomp {

namespace {
constexpr float kDegToRad = 0.0174533f;
}

void Swarm::registerFields(FieldBuilder<Swarm>& fields) {
  fields.add("birdsCount", &Swarm::birdsCount)
      .add("amplitude", &Swarm::amplitude)
      .add("speed", &Swarm::speed)
      .add("angle", &Swarm::angle)
      .add("lastPosition", &Swarm::lastPosition);
}

Vec3 Swarm::bob() const { return Vec3(0.0f, std::sin(angle * kDegToRad) * amplitude, 0.0f); }

void Swarm::start() {
  Random& r = runtime().random();
  angle = r.range(0.0f, 360.0f);
  lastPosition = bob();
  if (birdsCount <= 0) return;
  // The spacing divides the spawn cube: without one there is no cube to fill.
  if (!(birdsDistance > 0.0f)) {
    // NaN ends up here too, since it fails the comparison.
    Log::error("flock " + gameObject().name() + " has birdsDistance " + std::to_string(birdsDistance) +
               ": give it a spacing above 0; no birds spawned");
    return;
  }
  // With swarmRadius 10 and birdsDistance 2, q is 5: each axis draws from 0 to 5 and is scaled
  // back by 2, so offsets run from 0 to 10.
  const float q = swarmRadius / birdsDistance;
  const Vec3 origin = transform().position();
  const Quat rot = transform().rotation();
  for (int i = 0; i < birdsCount; ++i) {
    const float rx = r.range(0.0f, q);
    const float ry = r.range(0.0f, q);
    const float rz = r.range(0.0f, q);
    GameObject* b = runtime().instantiate(bird, origin + Vec3(rx, ry, rz) * birdsDistance, rot);
    if (!b) return;
    b->setParent(&gameObject(), true);
  }
}

void Swarm::fixedUpdate() {
  const Vec3 offset = bob();
  transform().setPosition(transform().position() + offset - lastPosition);
  lastPosition = offset;
  angle += std::fabs(speed) * runtime().time().fixedDeltaTime;
}

}  // namespace stomp
