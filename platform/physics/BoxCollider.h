#pragma once
#include "platform/physics/Collider.h"

namespace stomp {

/// A box-shaped collider around `center`.
class BoxCollider : public Collider {
  STOMP_COMPONENT(BoxCollider)
 public:
  BoxCollider() = default;
  /// A box of `boxSize` centred `offset` from the object's origin.
  explicit BoxCollider(const Vec3& boxSize, const Vec3& offset = Vec3(0.0f)) : size(boxSize) { center = offset; }

  /// Edge lengths before the object's scale.
  Vec3 size{1.0f};

  ShapeDesc shapeDesc(const Vec3& scale) const override;
};

}  // namespace stomp
