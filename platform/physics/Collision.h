#pragma once
// What a collision callback learns about the other side of a contact.
#include <cstddef>

#include "platform/core/Math.h"

namespace stomp {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

/// One point of a contact.
struct ContactPoint {
  /// Where the two touch, in world space.
  Vec3 point{0.0f};
  /// Points away from the other collider, towards the receiving one.
  Vec3 normal{0.0f};
  /// Negative while the two overlap.
  float separation = 0.0f;
};

/// Up to four points per contact, as the physics keeps them; held inline so that delivering a
/// collision allocates nothing.
class ContactPoints {
 public:
  /// Most points one contact holds.
  static constexpr size_t kCapacity = 4;
  /// Points held.
  size_t size() const { return count_; }
  /// No points held.
  bool empty() const { return count_ == 0; }
  /// Point `i` (0 … size() - 1).
  const ContactPoint& operator[](size_t i) const { return points_[i]; }
  /// Start of the points, for range for.
  const ContactPoint* begin() const { return points_; }
  /// End of the points.
  const ContactPoint* end() const { return points_ + count_; }
  /// Points beyond the capacity are dropped.
  void push_back(const ContactPoint& p) {
    if (count_ < kCapacity) points_[count_++] = p;
  }

 private:
  ContactPoint points_[kCapacity];
  size_t count_ = 0;
};

/// A contact as the receiving side's collision callbacks see it.
struct Collision {
  Collider* collider = nullptr;      ///< the other collider
  GameObject* gameObject = nullptr;  ///< its object
  /// Its transform.
  Transform* transform = nullptr;
  Rigidbody* rigidbody = nullptr;    ///< its attached rigid body, null when it has none
  Collider* thisCollider = nullptr;  ///< the receiving side's collider
  /// Velocity of the receiving side minus that of the other side.
  Vec3 relativeVelocity{0.0f};
  /// Empty on exit.
  ContactPoints contacts;
};

}  // namespace stomp
