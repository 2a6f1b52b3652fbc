#pragma once
#include "platform/physics/Collider.h"

namespace stomp {

/// A capsule-shaped collider along one local axis.
class CapsuleCollider : public Collider {
  STOMP_COMPONENT(CapsuleCollider)
 public:
  CapsuleCollider() = default;
  /// A capsule of radius `r` and length `h` along axis `dir` (0 x, 1 y, 2 z).
  CapsuleCollider(float r, float h, int dir = 1) : radius(r), height(h), direction(dir) {}

  /// Radius of the caps and the shaft.
  float radius = 0.5f;
  float height = 2.0f;  ///< end to end, caps included
  int direction = 1;    ///< axis of the capsule: 0 x, 1 y, 2 z

  ShapeDesc shapeDesc(const Vec3& scale) const override;
};

}  // namespace stomp
