/*
 * Scales a capsule along and across its axis.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/core/Log.h"

namespace stomp {

ShapeDesc CapsuleCollider::shapeDesc(const Vec3& scale) const {
  ShapeDesc d;
  d.type = ShapeDesc::Type::Capsule;
  d.center = center * scale;
  const Vec3 s = glm::abs(scale);
  d.axis = direction >= 0 && direction <= 2 ? direction : 1;
  // The wider cross scale wins: scale (1, 2, 3) with default fields gives radius 1.5, height 4.
  const float across = std::max(s[(d.axis + 1) % 3], s[(d.axis + 2) % 3]);
  d.radius = std::abs(radius) * across;
  d.height = std::max(std::abs(height) * s[d.axis], 2.0f * d.radius);
  return d;
}

}  // namespace stomp
