/*
 * Converts between Euler angles and quaternions and offers small helpers for turning and moving
 * towards a target. Angles come in and go out in degrees; radians appear just around the glm and
 * trigonometric calls. quatToEuler undoes the Y * X * Z product of eulerToQuat, so the two must
 * change together.
 */
#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

namespace stomp {

namespace {
float wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  // A tiny negative angle such as -1e-8 plus 360 rounds to exactly 360, which this turns into 0.
  if (a >= 360.0f) a -= 360.0f;
  return a;
}
}  // namespace

Quat eulerToQuat(const Vec3& d) {
  const Quat qy = glm::angleAxis(glm::radians(d.y), Vec3(0, 1, 0));
  const Quat qx = glm::angleAxis(glm::radians(d.x), Vec3(1, 0, 0));
  const Quat qz = glm::angleAxis(glm::radians(d.z), Vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

Vec3 quatToEuler(const Quat& qin) {
  const Quat q = glm::normalize(qin);
  // Rotation matrix of Y * X * Z; read pitch from m[2][1] (row 1 of column 2).
  const glm::mat3 m = glm::mat3_cast(q);
  const float sinPitch = -m[2][1];
  float pitch, yaw, roll;
  // Beyond about 89.2 degrees of pitch, yaw and roll turn about nearly the same axis, so yaw takes
  // the whole turn and roll is 0.
  if (std::fabs(sinPitch) > 0.9999f) {
    pitch = std::copysign(glm::half_pi<float>(), sinPitch);
    yaw = std::atan2(-m[0][2], m[0][0]);
    roll = 0.0f;
  } else {
    pitch = std::asin(sinPitch);
    yaw = std::atan2(m[2][0], m[2][2]);
    roll = std::atan2(m[0][1], m[1][1]);
  }
  return Vec3(wrap360(glm::degrees(pitch)), wrap360(glm::degrees(yaw)), wrap360(glm::degrees(roll)));
}

Quat angleAxis(float degrees, const Vec3& axis) {
  return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
  if (glm::length(forward) < 1e-6f) return kIdentityRotation;
  const Vec3 f = glm::normalize(forward);
  Vec3 r = glm::cross(up, f);
  // Up is parallel to forward, so the X axis stands in to give a usable right vector.
  if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(1, 0, 0), f);
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + std::copysign(maxDelta, target - current);
}

float deltaAngle(float current, float target) {
  // From 350 to 10, fmod gives -340, which becomes +20, the short way round.
  float d = std::fmod(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}

float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * std::clamp(t, 0.0f, 1.0f); }

}  // namespace stomp
