/*
 * A collider shaped as a sphere, with its own radius and the offset kept in the base class's
 * center.
 */
#pragma once
#include "platform/physics/Collider.h"

namespace stomp {

class SphereCollider : public Collider {
  STOMP_COMPONENT(SphereCollider)
 public:
  SphereCollider() = default;
  explicit SphereCollider(float r, const Vec3& offset = Vec3(0.0f)) : radius(r) { center = offset; }

  float radius = 0.5f;

  ShapeDesc shapeDesc(const Vec3& scale) const override;
};

}  // namespace stomp
