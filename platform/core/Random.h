#pragma once
// The one random generator of the program, seeded by --seed. Whole numbers exclude the
// upper bound, floats include both bounds.
#include <cstdint>
#include <random>

namespace stomp {

class Random {
 public:
  static void seed(uint64_t seed);
  // lo <= n < hi; returns lo when hi <= lo.
  static int range(int lo, int hi);
  // lo <= x <= hi.
  static float range(float lo, float hi);
  static float value() { return range(0.0f, 1.0f); }
  static std::mt19937_64& engine();
};

}  // namespace stomp
