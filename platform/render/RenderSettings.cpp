#include "platform/render/RenderSettings.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Runtime.h"

namespace stomp {

RenderSettings& RenderSettings::of(Runtime& rt) { return rt.service<RenderSettings>(); }

float RenderSettings::fogVisibility(float distance) const {
  if (!fog) return 1.0f;
  const float d = fogDensity * std::max(distance - fogStart, 0.0f);
  return std::clamp(std::exp(-d * d), 0.0f, 1.0f);
}

}  // namespace stomp

namespace stomp {

void RenderSettings::fogFor(float farPlane, float& start, float& density) const {
  if (!fogToFarPlane) {
    start = fogStart;
    density = fogDensity;
    return;
  }
  // exp(-(1.4)^2) leaves a seventh of the colour at the far plane.
  start = farPlane * 0.5f;
  density = 1.4f / std::max(farPlane - start, 1.0f);
}

Vec3 RenderSettings::ambientFor(const Vec3& normal) const {
  if (!hemisphericAmbient) return ambientColor;
  return glm::mix(groundAmbientColor, ambientColor, std::clamp(normal.y * 0.5f + 0.5f, 0.0f, 1.0f));
}

Vec3 RenderSettings::skyFor(const Vec3& direction) const {
  if (!skyGradient) return Vec3(skyColor);
  // The square root keeps the pale band low, near the horizon, as a real sky does.
  const float up = std::sqrt(std::clamp(direction.y, 0.0f, 1.0f));
  return glm::mix(Vec3(skyHorizonColor), Vec3(skyColor), up);
}

}  // namespace stomp
