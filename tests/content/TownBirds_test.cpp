// The town's gulls fly head first round their flocks' centres, and their wings move with the
// flock's glide, flap and dive variants.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/HeadlessGame.h"
#include "content/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

using namespace stomp;

namespace {

// A single-player town just loaded, its flocks spawned.
std::unique_ptr<HeadlessGame> town(int index) {
  auto g = std::make_unique<HeadlessGame>(1, 0);
  g->rt->loadScene(kFirstTownIndex + index);
  g->rt->frame(1.0f / 30.0f);
  return g;
}

// Takes only the direct children, so the wing bones nested under a bird's root are not counted as
// birds.
std::vector<Transform*> birdsOf(GameObject* swarm) {
  std::vector<Transform*> out;
  for (int i = 0; i < swarm->transform().childCount(); ++i) out.push_back(swarm->transform().child(i));
  return out;
}

}  // namespace

TEST(TownBirds, EveryFlockFliesHeadFirstWhicheverWayItTurns) {
  auto t = town(2);
  for (const char* name : {"Swarm0", "Swarm1"}) {
    GameObject* swarm = t->rt->find(name);
    ASSERT_TRUE(swarm) << name;
    const std::vector<Transform*> birds = birdsOf(swarm);
    ASSERT_FALSE(birds.empty()) << name;
    const Vec3 before = swarm->transform().position();
    t->rt->frame(1.0f / 30.0f);
    const Vec3 moved = swarm->transform().position() - before;
    const Vec3 flat(moved.x, 0.0f, moved.z);
    // Also guards the normalize below, which has no direction to give for a zero step. 0.05 in a
    // thirtieth of a second is 1.5 units a second.
    ASSERT_GT(glm::length(flat), 0.05f) << name << " does not circle";
    for (Transform* b : birds) {
      const Vec3 head = b->rotation() * Vec3(0, 0, 1);
      // A dot above 0.9 allows about 26 degrees between the bird's +Z axis and the flock's level
      // course. The head vector is not flattened, so pitch uses up part of that allowance.
      EXPECT_GT(glm::dot(glm::normalize(flat), head), 0.9f) << name << "/" << b->gameObject().name() << " flies tail first";
    }
  }
}

TEST(TownBirds, WingsBeatAndFoldOverTheFlight) {
  auto t = town(2);
  GameObject* swarm = t->rt->find("Swarm0");
  ASSERT_TRUE(swarm);
  Transform* bird = birdsOf(swarm).at(0);
  Transform* right = bird->find("root/right wing0");
  Transform* left = bird->find("root/left wing0");
  ASSERT_TRUE(right && left);
  // The reference is the pose after the one frame town() runs, so the angles below are measured
  // from there.
  const Quat rest = right->localRotation();
  float widest = 0.0f;
  for (int f = 0; f < 30 * 12; ++f) {
    t->rt->frame(1.0f / 30.0f);
    // The inverse of rest times the present rotation is the turn made since rest; its largest
    // value over the 360 frames is kept.
    widest = std::max(widest, glm::degrees(glm::angle(glm::inverse(rest) * right->localRotation())));
    // The two wings mirror each other: the right tip's height is the left tip's.
    const Vec3 r = right->rotation() * Vec3(1, 0, 0), l = left->rotation() * Vec3(-1, 0, 0);
    // Heights are taken along the bird's own up axis, so a banking bird does not seem to hold one
    // wing higher than the other.
    const Vec3 up = bird->rotation() * Vec3(0, 1, 0);
    ASSERT_NEAR(glm::dot(r, up), glm::dot(l, up), 1e-3f) << "frame " << f;
  }
  EXPECT_GT(widest, 20.0f) << "in twelve seconds the wings should beat or fold at least once";
}
