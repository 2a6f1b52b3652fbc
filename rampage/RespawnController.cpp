#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "rampage/RespawnController.h"

#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"

namespace stomp {

void RespawnController::Respawn() {
  Random& r = runtime().random();
  const float x = r.range(StartingRange.x, StartingRange.x + StartingRange.z);
  const float h = r.range(StartingMinHeight, StartingMaxHeight);
  const float z = r.range(StartingRange.y, StartingRange.y + StartingRange.w);
  transform().setPosition(Vec3(x, h, z));
}

void RespawnController::onCollisionEnter(Collision& c) {
  if (c.collider && RespawnCollider == c.collider) Respawn();
}

// A respawn volume is usually a trigger; it catches the object all the same.
void RespawnController::onTriggerEnter(Collider& other) {
  if (RespawnCollider == &other) Respawn();
}

}  // namespace stomp
