#pragma once
// Moves its object along a path of points at a steady speed, facing the way it goes, once or
// round a closed loop. Cars drive on it with a kinematic rigid body, which the physics step
// carries along with the transform. Disabling it stops the object where it is; clearing the
// path stops it for good until a new path is given.
#include <vector>

#include "platform/core/Component.h"

namespace stomp {

/// Moves its object along a polyline of points at a steady speed, in the fixed step (the cars).
class PathFollower : public Component {
  STOMP_COMPONENT(PathFollower)
 public:
  /// Lists speed, loop and the distance travelled for scripts and dumps.
  static void registerFields(FieldBuilder<PathFollower>& fields);

  float speed = 8.0f;  ///< units per second
  bool loop = true;    ///< after the last point, on to the first

  /// Follows `points` from the first, from the start.
  void setPath(std::vector<Vec3> points);
  /// Forgets the path; the object stays where it is.
  void clearPath();
  /// The points it follows.
  const std::vector<Vec3>& path() const { return points_; }
  /// At least two points to follow.
  bool hasPath() const { return points_.size() >= 2; }
  /// Distance travelled along the path since it was set.
  float travelled() const { return travelled_; }
  /// Puts the object `distance` units along the path (wrapped on a loop, clamped otherwise).
  void placeAt(float distance);
  /// The path's length (with the closing leg on a loop).
  float length() const;

  void fixedUpdate() override;

 private:
  Vec3 pointAt(float distance, Vec3* direction) const;

  std::vector<Vec3> points_;
  std::vector<float> cumulative_;  // distance from the first point to each point
  float travelled_ = 0.0f;
};

}  // namespace stomp
