#include "platform/core/Random.h"

namespace stomp {

std::mt19937_64& Random::engine() {
  static std::mt19937_64 gen(0x5eed);
  return gen;
}

void Random::seed(uint64_t s) { engine().seed(s); }

int Random::range(int lo, int hi) {
  if (hi <= lo) return lo;
  std::uniform_int_distribution<int> d(lo, hi - 1);
  return d(engine());
}

float Random::range(float lo, float hi) {
  if (hi <= lo) return lo;
  // Draw on a closed interval: a 24-bit fraction in [0, 1].
  const uint64_t bits = engine()() >> 40;
  const float u = static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
  return lo + (hi - lo) * u;
}

}  // namespace stomp
