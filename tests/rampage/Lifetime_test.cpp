// explozeDestroy, Time_destroy and Destroy: how long an effect or an object lives.
#include <gtest/gtest.h>

#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "rampage/Destroy.h"
#include "rampage/TownLife_fixture.h"
#include "rampage/Time_destroy.h"
#include "rampage/explozeDestroy.h"

using namespace stomp;
using namespace stomp::testing;

namespace {

// Counts its own per-frame steps, to see whether the object lived through a frame.
class FrameCounter : public Component {
  STOMP_COMPONENT(FrameCounter)
 public:
  void update() override { ++*frames; }
  int* frames = nullptr;
};

struct LifetimeCase {
  int cas;
  int framesAlive;  // at 60 frames a second
};
void PrintTo(const LifetimeCase& c, std::ostream* os) { *os << "cas " << c.cas; }
class TimeDestroy : public TownLifeTest, public ::testing::WithParamInterface<LifetimeCase> {};

}  // namespace

TEST_P(TimeDestroy, DestroysItsObjectAfterItsWholeSeconds) {
  GameObject* o = rt.createObject("Debris");
  o->setActive(false);  // set up as a scene would, before it first becomes active
  int stepped = 0;
  o->addComponent<FrameCounter>()->frames = &stepped;
  o->addComponent<Time_destroy>()->cas = GetParam().cas;
  const ObjectHandle h = o->handle();
  o->setActive(true);
  int alive = 0;
  while (rt.resolve(h) && alive < 1000) {
    rt.frame(kFrame);
    ++alive;
  }
  EXPECT_EQ(alive, GetParam().framesAlive);
  EXPECT_EQ(stepped, GetParam().framesAlive) << "it takes part in every frame it lives through";
}

// cas 0: gone at the end of the frame it appeared in, after that frame's steps.
INSTANTIATE_TEST_SUITE_P(Time_destroy, TimeDestroy,
                         ::testing::Values(LifetimeCase{0, 1}, LifetimeCase{1, 60}, LifetimeCase{2, 120}),
                         [](const auto& info) { return "cas" + std::to_string(info.param.cas); });

TEST_F(TownLifeTest, ExplozeDestroyHidesItsEffectAfter20Seconds) {
  GameObject* fx = rt.createObject("Smoke");
  fx->setActive(false);
  fx->addComponent<explozeDestroy>();
  seconds(25.0f);
  fx->setActive(true);  // the clock starts when it first becomes active
  seconds(19.9f);
  EXPECT_TRUE(fx->activeSelf());
  seconds(0.2f);
  EXPECT_FALSE(fx->activeSelf());
  EXPECT_NE(rt.resolve(fx->handle()), nullptr) << "hidden, not destroyed";
}

TEST_F(TownLifeTest, DestroyIsAKillVolumeForWhateverFallsIn) {
  GameObject* pit = rt.createObject("Pit");
  pit->transform().setPosition(Vec3(0, -5, 0));
  pit->addComponent<BoxCollider>(Vec3(10, 2, 10))->isTrigger = true;
  pit->addComponent<Destroy>();
  GameObject* rock = rt.createObject("Rock");
  rock->transform().setPosition(Vec3(20, 3, 0));
  rock->addComponent<SphereCollider>(0.5f);
  rock->addComponent<Rigidbody>();
  GameObject* ball = rt.createObject("Ball");
  ball->transform().setPosition(Vec3(0, -2, 0));
  ball->addComponent<SphereCollider>(0.5f);
  ball->addComponent<Rigidbody>()->setVelocity(Vec3(0, -5, 0));
  // Handles taken now: a destroyed object's memory is gone, so nothing is asked of it after.
  const ObjectHandle ballH = ball->handle(), rockH = rock->handle(), pitH = pit->handle();
  seconds(1.0f);
  EXPECT_EQ(rt.resolve(ballH), nullptr);
  EXPECT_NE(rt.resolve(rockH), nullptr) << "on the ground, outside the volume";
  EXPECT_NE(rt.resolve(pitH), nullptr);
}
