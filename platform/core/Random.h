#pragma once
// A runtime's random generator (Runtime::random()), seeded by --seed. Whole numbers exclude the
// upper bound, floats include both bounds.
#include <cstdint>
#include <random>

namespace stomp {

/// The runtime's one random generator (64-bit Mersenne Twister), seeded by --seed.
class Random {
 public:
  /// Restarts the sequence from `seed`.
  void seed(uint64_t seed) { engine_.seed(seed); }
  /// lo <= n < hi; returns lo when hi <= lo.
  int range(int lo, int hi);
  /// lo <= x <= hi.
  float range(float lo, float hi);
  /// 0 <= x <= 1.
  float value() { return range(0.0f, 1.0f); }
  /// The engine itself, for the standard distributions.
  std::mt19937_64& engine() { return engine_; }

 private:
  std::mt19937_64 engine_{0x5eed};
};

}  // namespace stomp
