/*
 * Describes the sphere under a given scale; the largest axis scale sets the radius, so it stays
 * round.
 */
#include "platform/physics/SphereCollider.h"

namespace stomp {

ShapeDesc SphereCollider::shapeDesc(const Vec3& scale) const {
  ShapeDesc d;
  d.type = ShapeDesc::Type::Sphere;
  d.center = center * scale;
  const Vec3 s = glm::abs(scale);
  // Radius 0.5 at scale (1, -3, 2) gives 1.5.
  d.radius = std::abs(radius) * std::max(s.x, std::max(s.y, s.z));
  return d;
}

}  // namespace stomp
