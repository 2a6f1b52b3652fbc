#pragma once
// What a collision callback learns about the other side of a contact.
#include <vector>

#include "platform/core/Math.h"

namespace stomp {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
  Vec3 point{0.0f};
  // Points away from the other collider, towards the receiving one.
  Vec3 normal{0.0f};
  // Negative while the two overlap.
  float separation = 0.0f;
};

struct Collision {
  Collider* collider = nullptr;      // the other collider
  GameObject* gameObject = nullptr;  // its object
  Transform* transform = nullptr;
  Rigidbody* rigidbody = nullptr;    // its attached rigid body, null when it has none
  Collider* thisCollider = nullptr;  // the receiving side's collider
  // Velocity of the receiving side minus that of the other side.
  Vec3 relativeVelocity{0.0f};
  // Empty on exit.
  std::vector<ContactPoint> contacts;
};

}  // namespace stomp
