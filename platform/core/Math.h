#pragma once
// Vector and rotation types of the runtime. Left-handed, Y up, Z forward, angles in degrees
// at the interface (Euler helpers) and radians inside glm.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace stomp {

/// 2-vector (screen positions and sizes).
using Vec2 = glm::vec2;
/// 3-vector (positions, directions, Euler angles).
using Vec3 = glm::vec3;
/// 4-vector (colours with alpha, viewports).
using Vec4 = glm::vec4;
/// Rotation quaternion (w, x, y, z).
using Quat = glm::quat;
/// 4 x 4 matrix (transforms, projections).
using Mat4 = glm::mat4;

/// No rotation.
inline const Quat kIdentityRotation{1.0f, 0.0f, 0.0f, 0.0f};

/// Rotation from Euler angles in degrees, applied Z, then X, then Y (roll, pitch, yaw).
Quat eulerToQuat(const Vec3& degrees);
/// Euler angles in degrees (each in [0, 360)) of a rotation, inverse of eulerToQuat.
Vec3 quatToEuler(const Quat& q);
/// Rotation of `degrees` about `axis` (normalised here).
Quat angleAxis(float degrees, const Vec3& axis);
/// Rotation that turns +Z towards forward with +Y as close to up as possible.
Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));

/// `current` moved towards `target` by at most `maxDelta`, never past it.
float moveTowards(float current, float target, float maxDelta);
/// Interpolates between angles in degrees the short way round.
float lerpAngle(float a, float b, float t);
/// The shortest signed turn in degrees from `current` to `target` (-180 … 180).
float deltaAngle(float current, float target);

}  // namespace stomp
