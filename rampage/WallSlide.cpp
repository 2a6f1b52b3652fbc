#include "rampage/WallSlide.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/CharacterController.h"

namespace stomp {

void moveAlongWalls(CharacterController& cc, const Vec3& step, float maxTurn) {
  cc.move(step);
  const Vec3 n = cc.wallNormal();
  Vec3 dir(step.x, 0.0f, step.z);
  if (glm::length(n) < 0.5f || glm::length(dir) < 1e-6f) return;
  // Only the town's plain walls turn it: a house or a car in the way is there to be rammed.
  if (const GameObject* w = cc.wallObject(); !w || !w->compareTag("Untagged")) return;
  dir = glm::normalize(dir);
  // Grazing a wall already slides well; only a way into it turns.
  if (-glm::dot(dir, n) < 0.05f) return;
  const Vec3 up(0.0f, 1.0f, 0.0f);
  Vec3 along = dir - n * glm::dot(dir, n);
  if (glm::length(along) < 1e-3f) {
    // Head on: turn the way the body already leans, or to its right.
    Transform& t = cc.transform();
    const Vec3 side = glm::cross(up, n);
    along = glm::dot(t.right(), side) >= 0.0f ? side : -side;
  }
  along = glm::normalize(along);
  const float angle = glm::degrees(std::atan2(glm::dot(glm::cross(dir, along), up), glm::dot(dir, along)));
  const float turn = std::clamp(angle, -maxTurn, maxTurn);
  Transform& t = cc.transform();
  t.setRotation(angleAxis(turn, up) * t.rotation());
}

}  // namespace stomp
