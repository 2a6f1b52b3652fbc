/*
 * Scales a box's size and offset for the physics world; a mirrored scale still gives positive
 * extents.
 */
#include "platform/physics/BoxCollider.h"

namespace stomp {

ShapeDesc BoxCollider::shapeDesc(const Vec3& scale) const {
  ShapeDesc d;
  d.type = ShapeDesc::Type::Box;
  d.center = center * scale;
  d.halfExtents = glm::abs(size * scale) * 0.5f;
  return d;
}

}  // namespace stomp
