// The towns' life as a player meets it, through the real scenes: pedestrians run from the
// dinosaur at their running pace, knocked cars and blasted props fly, traffic waits for what
// stands in its lane.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "app/HeadlessGame.h"
#include "ambient/CarBrakes.h"
#include "content/TownLife.h"
#include "platform/ai/AIStateMachine.h"
#include "platform/ai/FleeState.h"
#include "platform/ai/NavAgent.h"
#include "platform/paths/PathFollower.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Collider.h"
#include "rampage/Blast.h"
#include "rampage/kozaskript.h"

using namespace stomp;

namespace {

constexpr float kDt = 1.0f / 50.0f;

struct Town : HeadlessGame {
  explicit Town(int buildIndex) : HeadlessGame(1, 0) { rt->loadScene(buildIndex); }
  ~Town() {
    services.reset();
    rt.reset();
  }
  void run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) rt->frame(kDt);
  }
  kozaskript* dino() const { return rt->findComponent<kozaskript>(); }
  GameObject* firstNamed(const std::string& prefix) const {
    for (GameObject* o : rt->allObjects())
      if (o->name().rfind(prefix, 0) == 0) return o;
    return nullptr;
  }
  GameObject* named(const std::string& name) const {
    for (GameObject* o : rt->allObjects())
      if (o->name() == name) return o;
    return nullptr;
  }
};

float flat(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

}  // namespace

TEST(TownPedestrians, AFleeingPedestrianRunsAtItsFleeingPace) {
  Town town(4);  // "Hra 3"
  town.run(6.0f);
  kozaskript* dino = town.dino();
  ASSERT_TRUE(dino);
  // A calm pedestrian well away from the dinosaur's square, with nothing solid near it.
  PhysicsSystem* physics = PhysicsSystem::of(*town.rt);
  ASSERT_TRUE(physics);
  auto clear = [&](GameObject* p) {
    for (Collider* c : physics->overlapSphere(p->transform().position(), 4.0f, ~0u, TriggerQuery::Ignore))
      if (&c->gameObject() != p && c->gameObject().name() != "Ground") return false;
    return true;
  };
  GameObject* ped = nullptr;
  for (AIStateMachine* m : town.rt->findComponents<AIStateMachine>()) {
    GameObject* p = &m->gameObject();
    if ((p->tag() == "male" || p->tag() == "female") && glm::length(p->transform().position()) > 25.0f && clear(p)) {
      ped = p;
      break;
    }
  }
  ASSERT_TRUE(ped);
  auto* agent = ped->getComponent<NavAgent>();
  const float stroll = agent->speed;
  // The dinosaur steps into its way, so it runs back the way it came.
  Transform& d = dino->transform();
  const Vec3 at = ped->transform().position() + ped->transform().forward() * 5.0f;
  d.setPosition(Vec3(at.x, d.position().y, at.z));
  auto* flee = ped->getComponentInChildren<FleeState>(true);
  ASSERT_TRUE(flee);
  bool fleeing = false;
  for (int i = 0; i < 200 && !fleeing; ++i) {
    town.run(kDt);
    fleeing = agent->speed == flee->speed;
  }
  ASSERT_TRUE(fleeing) << "it never fled";
  town.run(0.5f);  // it turns and gets going
  const Vec3 from = ped->transform().position();
  town.run(1.0f);
  const float pace = flat(ped->transform().position(), from);
  EXPECT_GT(pace, 2.0f * stroll) << ped->name() << " strolls at " << stroll << ", fled " << pace << " in a second";
  EXPECT_GT(glm::length(agent->velocity()), 0.8f * flee->speed);
}

TEST(TownTraffic, AKnockedCarIsThrownUpAndABlastPushesAProp) {
  Town town(2);  // "Hra"
  town.run(8.0f);
  kozaskript* dino = town.dino();
  GameObject* car = town.named("Car1");
  ASSERT_TRUE(dino && car);
  const float y0 = car->transform().position().y;
  // The dinosaur runs into the car's side.
  Transform& d = dino->transform();
  float top = y0;
  for (int i = 0; i < 75; ++i) {
    if (i < 10) {
      const Vec3 side = car->transform().position() + car->transform().right() * 2.2f;
      d.setPosition(Vec3(side.x, d.position().y, side.z));
    }
    town.run(kDt);
    top = std::max(top, car->transform().position().y);
  }
  EXPECT_NE(car->tag(), "auto") << "the car was never knocked";
  EXPECT_GT(top - y0, 1.0f) << "a knocked car hops " << top - y0;
  std::cout << "knocked car rose " << top - y0 << " m\n";

  // A crate in the attack's blast, a metre and a half from its centre.
  GameObject* crate = town.firstNamed("Crate");
  ASSERT_TRUE(crate);
  auto* rb = crate->getComponent<Rigidbody>();
  const Vec3 c0 = crate->transform().position();
  const Vec3 centre = c0 + Vec3(-1.5f, 0.0f, 0.0f);
  blast(*town.rt, centre, BlastSettings{3.0f, dino->explosionPower, 0.0f});
  float fastest = 0.0f;
  for (int i = 0; i < 25; ++i) {
    town.run(kDt);
    fastest = std::max(fastest, glm::length(rb->velocity()));
  }
  EXPECT_GT(fastest, 3.0f) << "the blast barely moved the crate";
  std::cout << "blasted crate flew off at " << fastest << " m/s, " << flat(crate->transform().position(), c0) << " m in 0.5 s\n";
  EXPECT_GT(flat(crate->transform().position(), c0), 0.5f);
}

class EveryTownTraffic : public ::testing::TestWithParam<int> {};

// Cars drive on the lane 2 units inside a road's centre line and are 2 wide: a prop stands
// clear of the traffic when it is more than 3.8 from every centre line it is beside.
TEST_P(EveryTownTraffic, PropsStandOffTheRoadsCarsDrive) {
  Town town(GetParam());
  town.run(0.1f);
  std::vector<Vec2> lanes;  // (x or z of a road's centre, axis: 0 x, 1 z) read from the cars' paths
  int props = 0;
  for (GameObject* o : town.rt->allObjects()) {
    const std::string& n = o->name();
    if (n.rfind("Crate", 0) != 0 && n.rfind("Hydrant", 0) != 0 && n.rfind("GasTank", 0) != 0) continue;
    ++props;
    for (PathFollower* p : town.rt->findComponents<PathFollower>()) {
      const auto& pts = p->path();
      for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const Vec3 a = pts[i], b = pts[i + 1];
        // Only the straight stretches; the corners are short.
        const Vec3 at = o->transform().position();
        const Vec3 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        if (len2 < 1.0f) continue;
        const float t = std::clamp(glm::dot(at - a, ab) / len2, 0.0f, 1.0f);
        const Vec3 q = a + ab * t;
        EXPECT_GT(flat(q, at), 2.4f) << n << " stands in the lane of " << p->gameObject().name() << " at " << at.x << ","
                                     << at.z;
      }
    }
  }
  EXPECT_GT(props, 5);
}

INSTANTIATE_TEST_SUITE_P(Towns, EveryTownTraffic, ::testing::Values(2, 3, 4, 5, 6, 7));

TEST(TownTraffic, ACarWaitsForACrateInItsLaneAndDrivesOnWhenItIsGone) {
  Town town(2);
  town.run(8.0f);
  GameObject* car = town.named("Car0");
  GameObject* crate = town.firstNamed("Crate");
  ASSERT_TRUE(car && crate);
  auto* brakes = car->getComponent<CarBrakes>();
  auto* path = car->getComponent<PathFollower>();
  ASSERT_TRUE(brakes && path);
  // The crate set down in the lane, 9 units ahead of the car.
  const Vec3 ahead = car->transform().position() + car->transform().forward() * 9.0f;
  crate->transform().setPosition(Vec3(ahead.x, 0.7f, ahead.z));
  crate->getComponent<Rigidbody>()->setVelocity(Vec3(0.0f));
  town.run(2.0f);
  const Vec3 crateAt = crate->transform().position();
  const float travelled = path->travelled();
  town.run(2.0f);
  EXPECT_TRUE(brakes->blocked);
  EXPECT_LT(path->travelled() - travelled, 0.2f) << "the car did not stop";
  EXPECT_LT(flat(crate->transform().position(), crateAt), 0.2f) << "the car shoved the crate";
  // Taken away: the car gets going again.
  crate->transform().setPosition(Vec3(0.0f, 0.7f, 0.0f));
  town.run(2.0f);
  EXPECT_FALSE(brakes->blocked);
  EXPECT_GT(path->travelled() - travelled, 4.0f);
}

// The switches belong to a runtime: a town built with its life off leaves the next runtime's
// town living (they were one set for the whole process).
TEST(TownLifeSwitchesTest, BelongToTheRuntimeTheyWereSetOn) {
  HeadlessGame bare(1, 0);
  townLifeSwitches(*bare.rt) = TownLifeSwitches{false, false};
  bare.rt->loadScene(2);
  HeadlessGame living(1, 0);
  living.rt->loadScene(2);
  EXPECT_EQ(bare.rt->find("Traffic"), nullptr);
  EXPECT_EQ(bare.rt->find("StaticBatch"), nullptr);
  EXPECT_NE(living.rt->find("Traffic"), nullptr);
  EXPECT_NE(living.rt->find("StaticBatch"), nullptr);
  living.services.reset();
  living.rt.reset();
  bare.services.reset();
  bare.rt.reset();
}

// The TREAT button and its treat are the single player's: an online town has neither (the
// button stood under the scoreboard, and the treat would have been one copy's own).
TEST(TownBonusTreat, OnlyASinglePlayerTownHasTheTreatAndItsButton) {
  for (int single : {1, 0}) {
    HeadlessGame game(single, 0);
    game.rt->loadScene(2);
    game.rt->frame(kDt);
    bool button = false, treat = false;
    for (GameObject* o : game.rt->allObjects()) {
      button = button || o->name() == "TreatButton";
      treat = treat || o->name() == "BonusTreat";
    }
    EXPECT_EQ(button, single == 1) << "single " << single;
    EXPECT_EQ(treat, single == 1) << "single " << single;
    game.services.reset();
    game.rt.reset();
  }
}
