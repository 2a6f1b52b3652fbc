#pragma once
// An axis-aligned box in world space, as colliders report their bounds.
#include "platform/core/Math.h"

namespace stomp {

/// An axis-aligned box in world space.
struct Aabb {
  /// The corner with the smallest coordinates.
  Vec3 min{0.0f};
  /// The corner with the largest coordinates.
  Vec3 max{0.0f};

  /// The middle of the box.
  Vec3 center() const { return (min + max) * 0.5f; }
  /// Its size on each axis.
  Vec3 size() const { return max - min; }
  /// Half its size on each axis.
  Vec3 extents() const { return (max - min) * 0.5f; }
  /// p lies inside or on the box.
  bool contains(const Vec3& p) const { return glm::all(glm::greaterThanEqual(p, min)) && glm::all(glm::lessThanEqual(p, max)); }
  /// The point of the box nearest to p; p itself when inside.
  Vec3 closestPoint(const Vec3& p) const { return glm::clamp(p, min, max); }
  /// The boxes overlap or touch.
  bool intersects(const Aabb& o) const {
    return glm::all(glm::lessThanEqual(min, o.max)) && glm::all(glm::lessThanEqual(o.min, max));
  }
  /// Grows the box to hold p.
  void encapsulate(const Vec3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
};

}  // namespace stomp
