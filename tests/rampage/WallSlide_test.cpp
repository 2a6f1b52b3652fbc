// The player's dinosaur against the town's walls: pushed at a slant into the boundary or a
// house, it keeps going along the wall instead of sticking to it.
#include <gtest/gtest.h>

#include "support/TownRuntime.h"

#include <cmath>
#include <string>

#include "content/Content.h"
#include "platform/controls/Joystick.h"
#include "platform/physics/BoxCollider.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/core/Log.h"
#include "platform/physics/CharacterController.h"
#include "platform/store/PrefsStore.h"
#include "vocabulary/Roster.h"

using namespace stomp;

namespace {

class WallSlide : public ::testing::TestWithParam<int> {
 protected:
  WallSlide() : rt(&store) {
    stomp::testing::prepareTownRuntime(rt, 5);
  }
  void runFor(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) rt.frame(1.0f / 60.0f);
  }
  // The first town with the roster's dinosaur `dino`, past the loading screen and countdown.
  GameObject* start(int dino) {
    store.SetInt("single", 1);
    store.SetInt("selectedDino", dino);
    rt.loadSceneAsync("Hra");
    runFor(6.0);
    return rt.findWithTag("Player");
  }
  PrefsStore store;
  Runtime rt;
  LogCapture log;
};

}  // namespace

struct Push {
  int dino;      // roster index
  float toWall;  // degrees the heading is turned from along the wall towards it (90: head on)
};

// The boundary wall at +x of the first town; the dinosaur stands a stride from it, its heading
// turned towards it, and the stick is held straight forward for three seconds.
TEST_P(WallSlide, ADinosaurDrivenIntoTheBoundaryKeepsMovingAlongIt) {
  static constexpr Push kCases[] = {{0, 45.0f}, {0, 90.0f}, {0, 20.0f}, {4, 45.0f}, {4, 90.0f}, {11, 60.0f}};
  const Push c = kCases[GetParam()];
  GameObject* dino = start(c.dino);
  ASSERT_NE(dino, nullptr);
  GameObject* edge = rt.find("Edge3");
  ASSERT_NE(edge, nullptr);
  const float wallX = edge->transform().position().x - 0.5f;  // its inner face
  const auto* cc = dino->getComponent<CharacterController>();
  ASSERT_NE(cc, nullptr);
  dino->transform().setPosition(Vec3(wallX - cc->radius * 2.0f - 2.0f, 0.2f, 0.0f));
  // 0 faces +z, along the wall; a little short of the full angle, so head on leans one way.
  dino->transform().setRotation(angleAxis(c.toWall, Vec3(0, 1, 0)));
  runFor(0.2);
  auto* stick = rt.findComponent<Joystick>();
  ASSERT_NE(stick, nullptr);
  stick->scriptInput(Vec2(0.0f, 1.0f));
  const Vec3 p0 = dino->transform().position();
  Vec3 last = p0;
  int stalled = 0;
  for (int i = 0; i < 180; ++i) {
    rt.frame(1.0f / 60.0f);
    const Vec3 p = dino->transform().position();
    if (i > 60 && glm::length(Vec3(p.x - last.x, 0, p.z - last.z)) < 0.02f) ++stalled;
    last = p;
  }
  stick->scriptRelease();
  const float along = std::abs(last.z - p0.z);
  const float full = stick->speedVertical * 3.0f;
  // Sliding alone would keep only the part of the speed along the wall (none head on);
  // turned along it, the dinosaur makes most of its full pace.
  EXPECT_GT(along, 0.75f * full) << "moved " << along << " m along the wall of " << full;
  EXPECT_LT(stalled, 5) << "frames without headway";
  EXPECT_LT(last.x, wallX) << "went through the wall";
}

INSTANTIATE_TEST_SUITE_P(Cases, WallSlide, ::testing::Range(0, 6));

// Pushing into a house is how it is rammed: a house in the way never turns the dinosaur.
TEST_F(WallSlide, AHouseInTheWayIsPushedIntoNotTurnedFrom) {
  GameObject* dino = start(0);
  ASSERT_NE(dino, nullptr);
  std::vector<GameObject*> houses = rt.findAllWithTag("Rigid");
  ASSERT_FALSE(houses.empty());
  const Vec3 h = houses[0]->transform().position();
  const BoxCollider* box = houses[0]->getComponent<BoxCollider>();
  ASSERT_NE(box, nullptr);
  // In front of the house's +z face (in its own frame), facing it square on.
  const Vec3 face = houses[0]->transform().rotation() * Vec3(0, 0, 1);
  const float half = box->size.z * 0.5f;
  dino->transform().setPosition(Vec3(h.x, 0.2f, h.z) + face * (half + 5.0f));
  dino->transform().setRotation(angleAxis(glm::degrees(std::atan2(-face.x, -face.z)), Vec3(0, 1, 0)));
  runFor(0.1);
  const Vec3 heading = dino->transform().forward();
  auto* stick = rt.findComponent<Joystick>();
  ASSERT_NE(stick, nullptr);
  stick->scriptInput(Vec2(0.0f, 1.0f));
  runFor(1.5);
  stick->scriptRelease();
  EXPECT_GT(glm::dot(heading, dino->transform().forward()), 0.999f) << "turned away from the house";
  const Vec3 p = dino->transform().position();
  EXPECT_LT(glm::length(Vec3(p.x - h.x, 0, p.z - h.z)), half + 5.0f - 2.0f) << "did not reach the house";
}
