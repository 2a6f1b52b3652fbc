#pragma once
// An upright capsule moved by explicit displacements. It slides along static and kinematic
// geometry, climbs steps up to stepOffset and slopes up to slopeLimit, and is itself a
// collider: it gets trigger contacts from trigger volumes and collision contacts from solid
// colliders it touches, and it shoves dynamic bodies out of its way.
#include <cstdint>

#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"

namespace stomp {

/// Which sides of the controller the last move touched something on.
enum CollisionFlags : uint32_t {
  CollidedNone = 0,
  CollidedSides = 1u << 0,
  CollidedAbove = 1u << 1,
  CollidedBelow = 1u << 2,
};

/// An upright capsule moved by move() and simpleMove(): slides along walls, climbs steps, keeps to slopes.
class CharacterController : public Collider {
  STOMP_COMPONENT(CharacterController)
 public:
  CharacterController() = default;
  /// A capsule of radius `r` and height `h` centred `offset` from the object's origin.
  CharacterController(float r, float h, const Vec3& offset = Vec3(0.0f)) : radius(r), height(h) { center = offset; }

  /// Radius of the capsule.
  float radius = 0.5f;
  float height = 2.0f;       ///< end to end, caps included
  float slopeLimit = 45.0f;  ///< degrees; steeper surfaces act as walls
  /// Highest step climbed while moving on the ground.
  float stepOffset = 0.3f;
  float skinWidth = 0.02f;   ///< gap kept to other colliders
  /// Moves shorter than this are not made.
  float minMoveDistance = 0.0f;

  /// Moves by a world displacement with collisions; returns where it collided.
  uint32_t move(const Vec3& displacement);
  /// Moves with a velocity (units per second) over this frame's time; its y is ignored and
  /// gravity is applied instead. Returns isGrounded().
  bool simpleMove(const Vec3& velocity);
  /// The last move ended standing on something.
  bool isGrounded() const { return grounded_; }
  /// CollisionFlags of the last move.
  uint32_t collisionFlags() const { return flags_; }
  /// Actual displacement of the last move over that frame's time.
  Vec3 velocity() const { return velocity_; }
  /// Level outward normal of the wall the last move met at its side (zero when none).
  Vec3 wallNormal() const { return wallNormal_; }
  /// The object of that wall (null when none, or gone since).
  GameObject* wallObject() const { return wallObject_.get(); }

  ShapeDesc shapeDesc(const Vec3& scale) const override;

 private:
  bool grounded_ = false;
  uint32_t flags_ = CollidedNone;
  Vec3 velocity_{0.0f};
  Vec3 wallNormal_{0.0f};
  ObjectRef wallObject_;
  float fallSpeed_ = 0.0f;
};

}  // namespace stomp
