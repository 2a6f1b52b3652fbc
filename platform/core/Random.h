#pragma once
// A runtime's random generator (Runtime::random()), seeded by --seed. Whole numbers exclude the
// upper bound, floats include both bounds.
#include <cstdint>
#include <random>

namespace stomp {

class Random {
 public:
  void seed(uint64_t seed) { engine_.seed(seed); }
  /// lo <= n < hi; returns lo when hi <= lo.
  int range(int lo, int hi);
  /// lo <= x <= hi.
  float range(float lo, float hi);
  float value() { return range(0.0f, 1.0f); }
  std::mt19937_64& engine() { return engine_; }

 private:
  std::mt19937_64 engine_{0x5eed};
};

}  // namespace stomp
