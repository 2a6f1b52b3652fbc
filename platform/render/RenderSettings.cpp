#include "platform/render/RenderSettings.h"

#include <algorithm>
#include <cmath>

namespace stomp {

RenderSettings& RenderSettings::get() {
  static RenderSettings s;
  return s;
}

float RenderSettings::fogVisibility(float distance) const {
  if (!fog) return 1.0f;
  const float d = fogDensity * std::max(distance, 0.0f);
  return std::clamp(std::exp(-d * d), 0.0f, 1.0f);
}

}  // namespace stomp
