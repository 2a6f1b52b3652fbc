/*
 * Drives a car round a rectangular path with fixed frames and compares its position with distances
 * worked out by hand. Distance is measured from the first point along the sides, so placing the
 * car and letting it drive can be checked on the same scale.
 */
#include "platform/paths/PathFollower.h"

#include <gtest/gtest.h>

#include "platform/core/Runtime.h"

using namespace stomp;

namespace {

class PathTest : public ::testing::Test {
 protected:
  PathTest() {
    car = rt.createObject("Car");
    path = car->addComponent<PathFollower>();
    path->speed = 10.0f;
    // A 20 × 10 rectangle: 60 units round.
    path->setPath({Vec3(0, 0, 0), Vec3(20, 0, 0), Vec3(20, 0, 10), Vec3(0, 0, 10)});
  }
  // At speed 10 a frame of 0.02 s covers 0.2 units, so 50 steps make 10 units.
  void steps(int n) {
    for (int i = 0; i < n; ++i) rt.frame(0.02f);
  }
  Vec3 at() const { return car->transform().position(); }
  Runtime rt;
  GameObject* car = nullptr;
  PathFollower* path = nullptr;
};

}  // namespace

TEST_F(PathTest, DrivesAtItsSpeedAlongTheSegmentsFacingTheWayItGoes) {
  EXPECT_FLOAT_EQ(path->length(), 60.0f);
  steps(50);  // 1 s: 10 units along the first side
  EXPECT_NEAR(at().x, 10.0f, 1e-3f);
  EXPECT_NEAR(at().z, 0.0f, 1e-3f);
  EXPECT_NEAR(glm::dot(car->transform().forward(), Vec3(1, 0, 0)), 1.0f, 1e-4f);
  steps(75);  // 2.5 s: round the corner, 5 units up the second side
  EXPECT_NEAR(at().x, 20.0f, 1e-3f);
  EXPECT_NEAR(at().z, 5.0f, 1e-3f);
  EXPECT_NEAR(glm::dot(car->transform().forward(), Vec3(0, 0, 1)), 1.0f, 1e-4f);
}

TEST_F(PathTest, ALoopClosesBackToTheFirstPointAndAnOpenPathStopsAtItsEnd) {
  steps(300);  // 60 units: once round
  EXPECT_NEAR(glm::length(at()), 0.0f, 1e-2f);
  path->loop = false;
  path->placeAt(0.0f);
  // 80 units of driving, well past the 50 that the three open sides measure.
  steps(400);
  EXPECT_NEAR(at().x, 0.0f, 1e-3f);
  EXPECT_NEAR(at().z, 10.0f, 1e-3f) << "the last point; the closing side is not driven";
}

TEST_F(PathTest, DisablingStopsItWhereItIsAndClearingThePathStopsItForGood) {
  steps(25);
  path->setEnabled(false);
  const Vec3 stopped = at();
  steps(25);
  EXPECT_EQ(at(), stopped);
  path->setEnabled(true);
  // The follower is enabled again first, so the standstill that follows comes from the missing
  // path.
  path->clearPath();
  steps(25);
  EXPECT_EQ(at(), stopped);
  EXPECT_FALSE(path->hasPath());
}

TEST_F(PathTest, PlacingWrapsRoundALoop) {
  path->placeAt(65.0f);
  EXPECT_NEAR(at().x, 5.0f, 1e-3f);
  // -5 wraps to 55: 50 units reach the last point, and 5 more lead down the closing side from z =
  // 10 to z = 5.
  path->placeAt(-5.0f);
  EXPECT_NEAR(at().x, 0.0f, 1e-3f);
  EXPECT_NEAR(at().z, 5.0f, 1e-3f);
}
