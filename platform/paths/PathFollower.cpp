/*
 * Moves an object along straight segments by distance travelled. setPath stores running lengths,
 * pointAt searches them to turn a distance into a point and direction, and fixedUpdate advances
 * the distance by speed and places the object.
 */
#include "platform/paths/PathFollower.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"

namespace stomp {

void PathFollower::registerFields(FieldBuilder<PathFollower>& fields) {
  fields.add("speed", &PathFollower::speed).add("loop", &PathFollower::loop).add("travelled", &PathFollower::travelled_);
}

void PathFollower::setPath(std::vector<Vec3> points) {
  points_ = std::move(points);
  // Corners (0,0,0), (3,0,0), (3,0,4) give 0, 3, 7, 12: length 7 open, 12 looped.
  cumulative_.assign(points_.size() + 1, 0.0f);
  for (size_t i = 1; i <= points_.size(); ++i) {
    // The extra entry closes the loop back to the first point.
    const Vec3& a = points_[i - 1];
    const Vec3& b = points_[i % points_.size()];
    cumulative_[i] = cumulative_[i - 1] + glm::length(b - a);
  }
  travelled_ = 0.0f;
}

void PathFollower::clearPath() {
  points_.clear();
  cumulative_.clear();
  travelled_ = 0.0f;
}

float PathFollower::length() const {
  if (points_.size() < 2) return 0.0f;
  return loop ? cumulative_.back() : cumulative_[points_.size() - 1];
}

Vec3 PathFollower::pointAt(float distance, Vec3* direction) const {
  const float total = length();
  float d = distance;
  if (loop && total > 0.0f) {
    d = std::fmod(d, total);
    // fmod keeps the sign, so -2 on a loop of 12 becomes 10.
    if (d < 0.0f) d += total;
  } else {
    d = std::clamp(d, 0.0f, total);
  }
  const size_t segments = loop ? points_.size() : points_.size() - 1;
  // Finds the first running length beyond d. With d = 5 above that is 7, so segment 1 at t = 0.5.
  // The clamp keeps d at the very end on the last segment.
  size_t i = static_cast<size_t>(std::upper_bound(cumulative_.begin(), cumulative_.begin() + static_cast<long>(segments) + 1, d) -
                                 cumulative_.begin());
  i = std::clamp<size_t>(i, 1, segments) - 1;
  const Vec3& a = points_[i];
  const Vec3& b = points_[(i + 1) % points_.size()];
  const float span = cumulative_[i + 1] - cumulative_[i];
  const float t = span > 0.0f ? (d - cumulative_[i]) / span : 0.0f;
  if (direction) *direction = span > 0.0f ? (b - a) / span : Vec3(0.0f);
  return a + (b - a) * t;
}

void PathFollower::placeAt(float distance) {
  if (!hasPath()) return;
  travelled_ = distance;
  Vec3 dir;
  const Vec3 p = pointAt(travelled_, &dir);
  transform().setPosition(p);
  const Vec3 flat(dir.x, 0.0f, dir.z);
  // On a vertical or zero-length segment there is no heading, so the last rotation stays.
  if (glm::length(flat) > 1e-4f) transform().setRotation(lookRotation(glm::normalize(flat), Vec3(0, 1, 0)));
}

void PathFollower::fixedUpdate() {
  if (!hasPath()) return;
  if (!loop && travelled_ >= length()) return;
  placeAt(travelled_ + speed * runtime().time().fixedDeltaTime);
}

}  // namespace stomp
