#pragma once
// Vector and rotation types of the runtime. Left-handed, Y up, Z forward, angles in degrees
// at the interface (Euler helpers) and radians inside glm.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace stomp {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline const Quat kIdentityRotation{1.0f, 0.0f, 0.0f, 0.0f};

/// Rotation from Euler angles in degrees, applied Z, then X, then Y (roll, pitch, yaw).
Quat eulerToQuat(const Vec3& degrees);
/// Euler angles in degrees (each in [0, 360)) of a rotation, inverse of eulerToQuat.
Vec3 quatToEuler(const Quat& q);
Quat angleAxis(float degrees, const Vec3& axis);
/// Rotation that turns +Z towards forward with +Y as close to up as possible.
Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));

float moveTowards(float current, float target, float maxDelta);
float lerpAngle(float a, float b, float t);
float deltaAngle(float current, float target);

}  // namespace stomp
