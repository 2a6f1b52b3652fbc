#pragma once
#include "platform/physics/Collider.h"

namespace stomp {

/// A sphere-shaped collider around `center`.
class SphereCollider : public Collider {
  STOMP_COMPONENT(SphereCollider)
 public:
  SphereCollider() = default;
  /// A sphere of radius `r` centred `offset` from the object's origin.
  explicit SphereCollider(float r, const Vec3& offset = Vec3(0.0f)) : radius(r) { center = offset; }

  /// Radius before the object's scale.
  float radius = 0.5f;

  ShapeDesc shapeDesc(const Vec3& scale) const override;
};

}  // namespace stomp
