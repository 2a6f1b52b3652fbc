#pragma once
// An axis-aligned box in world space, as colliders report their bounds.
#include "platform/core/Math.h"

namespace stomp {

struct Aabb {
  Vec3 min{0.0f};
  Vec3 max{0.0f};

  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
  Vec3 extents() const { return (max - min) * 0.5f; }
  bool contains(const Vec3& p) const { return glm::all(glm::greaterThanEqual(p, min)) && glm::all(glm::lessThanEqual(p, max)); }
  /// The point of the box nearest to p; p itself when inside.
  Vec3 closestPoint(const Vec3& p) const { return glm::clamp(p, min, max); }
  bool intersects(const Aabb& o) const {
    return glm::all(glm::lessThanEqual(min, o.max)) && glm::all(glm::lessThanEqual(o.min, max));
  }
  void encapsulate(const Vec3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
};

}  // namespace stomp
