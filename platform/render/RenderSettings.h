#pragma once
// Scene-wide lighting and atmosphere: one sun, ambient light, exponential-squared fog and the
// sky colour cameras clear to. One per program; scene builders set it, tests call reset().
#include "platform/core/Math.h"

namespace stomp {

struct RenderSettings {
  // Direction the sunlight travels (from the sun towards the ground).
  Vec3 sunDirection = glm::normalize(Vec3(-0.4f, -1.0f, 0.5f));
  Vec3 sunColor{1.0f, 0.96f, 0.88f};
  Vec3 ambientColor{0.38f, 0.42f, 0.50f};
  bool fog = false;
  Vec3 fogColor{0.62f, 0.72f, 0.82f};
  float fogDensity = 0.01f;
  Vec4 skyColor{0.53f, 0.74f, 0.92f, 1.0f};

  static RenderSettings& get();
  static void reset() { get() = RenderSettings(); }
  // Fog factor at a distance: 1 clear, 0 fully fogged.
  float fogVisibility(float distance) const;
};

}  // namespace stomp
