/*
 * A box collider measured by its full edge lengths, of which the shape it reports carries scaled
 * halves.
 */
#pragma once
#include "platform/physics/Collider.h"

namespace stomp {

class BoxCollider : public Collider {
  STOMP_COMPONENT(BoxCollider)
 public:
  BoxCollider() = default;
  explicit BoxCollider(const Vec3& boxSize, const Vec3& offset = Vec3(0.0f)) : size(boxSize) { center = offset; }

  Vec3 size{1.0f};

  ShapeDesc shapeDesc(const Vec3& scale) const override;
};

}  // namespace stomp
