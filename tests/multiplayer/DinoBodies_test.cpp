// Two dinosaurs seen from above: how far and which way the first must go to stand clear.
#include <gtest/gtest.h>

#include "multiplayer/DinoBodies.h"

using namespace stomp;

TEST(DinoFootprints, TheFirstGoesOutTheShortWayByItsOverlap) {
  const Vec3 north(0, 0, 1), east(1, 0, 0);
  struct Case {
    const char* what;
    Vec3 a, aHeading, b, bHeading;
    Vec2 out;
  } cases[] = {
      // Radius 1: each body runs 2 ahead and 2 behind its middle, 1 to each side.
      {"side by side, 1.5 apart", {1.5f, 0, 0}, north, {0, 0, 0}, north, {0.5f, 0}},
      {"head to head, 3 apart", {0, 0, 3}, -north, {0, 0, 0}, north, {0, 1}},
      {"a head into b's flank", {-2.5f, 0, 0}, east, {0, 0, 0}, north, {-0.5f, 0}},
      {"just touching", {0, 0, 4}, north, {0, 0, 0}, north, {0, 0}},
      {"apart", {5, 0, 5}, east, {0, 0, 0}, north, {0, 0}},
      {"crossed at the middles", {0, 0, 0}, east, {0, 0, 0}, north, {2, 0}},
  };
  for (const Case& c : cases) {
    const Vec2 out = separation(footprintOf(c.a, c.aHeading, 1.0f), footprintOf(c.b, c.bHeading, 1.0f));
    EXPECT_NEAR(out.x, c.out.x, 1e-4f) << c.what;
    EXPECT_NEAR(out.y, c.out.y, 1e-4f) << c.what;
  }
}
