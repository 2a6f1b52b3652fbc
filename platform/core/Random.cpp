#include "platform/core/Random.h"

namespace stomp {

int Random::range(int lo, int hi) {
  if (hi <= lo) return lo;
  std::uniform_int_distribution<int> d(lo, hi - 1);
  return d(engine_);
}

float Random::range(float lo, float hi) {
  if (hi <= lo) return lo;
  // Draw on a closed interval: a 24-bit fraction in [0, 1].
  const uint64_t bits = engine_() >> 40;
  const float u = static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
  return lo + (hi - lo) * u;
}

}  // namespace stomp
