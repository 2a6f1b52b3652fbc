// Pedestrians of every town walk the navigation surface: a minute of each town, positions
// read every half second.
#include "content/TownNavigation.h"

#include <gtest/gtest.h>

#include "app/HeadlessGame.h"
#include "platform/ai/AIStateMachine.h"
#include "platform/ai/NavCrowd.h"
#include "platform/physics/BoxCollider.h"
#include "platform/store/PrefsStore.h"
#include "platform/ai/PatrolState.h"
#include "rampage/kozaskript.h"
#include "rampage/zapniEnemy.h"

using namespace stomp;

namespace {

constexpr float kDt = 1.0f / 30.0f;

// A headless game with one town loaded. The tests advance it in fixed steps of kDt, so no real
// time has to pass.
struct Town : HeadlessGame {
  explicit Town(int buildIndex) : HeadlessGame(1, 0) {
    rt->loadScene(buildIndex);
  }
  ~Town() {
    // Fixes the order of teardown: services go before the runtime, whatever order the base class
    // would use.
    services.reset();
    rt.reset();
  }
  void run(float seconds) {
    // Adding 0.5 rounds to the nearest frame count: 0.5 s is 15 frames even if the division gives
    // slightly less than 15.
    for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) rt->frame(kDt);
  }
  // Everyone the AI walks: pedestrians and the patrolling workers.
  std::vector<GameObject*> characters() const {
    std::vector<GameObject*> out;
    for (AIStateMachine* m : rt->findComponents<AIStateMachine>()) out.push_back(&m->gameObject());
    return out;
  }
  std::vector<GameObject*> pedestrians() const {
    std::vector<GameObject*> out;
    for (GameObject* c : characters())
      if (c->tag() == "male" || c->tag() == "female") out.push_back(c);
    return out;
  }
};

// A house's box seen from above. The point is taken into the house's local space, so a rotated
// house needs no special case, and height is ignored.
struct Footprint {
  const Transform* t;
  Vec3 half;
  bool contains(const Vec3& p) const {
    const Vec3 local = t->inverseTransformPoint(p);
    return std::abs(local.x) < half.x && std::abs(local.z) < half.z;
  }
};

// Triggers are skipped because they do not block anyone. The result points at the houses'
// transforms, so it must not outlive the town.
std::vector<Footprint> houseFootprints(Runtime& rt) {
  std::vector<Footprint> out;
  for (GameObject* h : rt.findAllWithTag("Rigid"))
    for (BoxCollider* b : h->getComponents<BoxCollider>())
      if (!b->isTrigger) out.push_back({&h->transform(), b->size * 0.5f});
  return out;
}

}  // namespace

class EveryTown : public ::testing::TestWithParam<int> {};

// Samples every walker each half second, 120 times, which makes the minute. Faults are counted as
// well as reported, so the loop can stop early.
TEST_P(EveryTown, PedestriansStayOnTheSurfaceAndOutOfHousesForAMinute) {
  Town town(GetParam());
  town.run(0.2f);
  auto* crowd = town.rt->findComponent<NavCrowd>();
  ASSERT_TRUE(crowd && crowd->mesh()) << "the town has no navigation surface";
  const NavMesh& mesh = *crowd->mesh();
  const auto houses = houseFootprints(*town.rt);
  ASSERT_FALSE(houses.empty());
  const auto peds = town.characters();
  ASSERT_GE(peds.size(), 20u);
  // Each walker has one agent in the crowd; a difference means some are not steered by it.
  EXPECT_EQ(crowd->agentCount(), static_cast<int>(peds.size()));
  std::vector<Vec3> start;
  for (GameObject* p : peds) start.push_back(p->transform().position());
  int samples = 0, onPavement = 0, offSurface = 0, inHouse = 0;
  for (int step = 0; step < 120; ++step) {
    town.run(0.5f);
    for (GameObject* p : peds) {
      const Vec3 at = p->transform().position();
      ++samples;
      for (const Footprint& f : houses)
        if (f.contains(at)) {
          ++inHouse;
          ADD_FAILURE() << p->name() << " inside a house at " << at.x << "," << at.z;
        }
      // The body may lean into the agent's clearance when jostled, never farther.
      if (!mesh.contains(at, 0.5f)) {
        ++offSurface;
        ADD_FAILURE() << p->name() << " off the surface at " << at.x << "," << at.z;
      }
      if (mesh.areaAt(at) == kNavAreaGround) ++onPavement;
    }
    // Past five faults the rest would only flood the log.
    if (inHouse + offSurface > 5) break;
  }
  float travelled = 0.0f;
  // Straight distance from start to end, so someone who walks a loop adds little; the average over
  // all walkers evens this out.
  for (size_t i = 0; i < peds.size(); ++i) travelled += glm::distance(start[i], peds[i]->transform().position());
  EXPECT_GT(travelled / static_cast<float>(peds.size()), 15.0f) << "the pedestrians hardly moved";
  // They stroll between pavement points and only cross roads.
  EXPECT_GT(static_cast<float>(onPavement) / static_cast<float>(samples), 0.6f);
}

TEST_P(EveryTown, SwitchedOnWorkersWalkTheirRoundsOnThePavement) {
  Town town(GetParam());
  town.run(0.2f);
  const NavMesh& mesh = *town.rt->findComponent<NavCrowd>()->mesh();
  const auto houses = houseFootprints(*town.rt);
  std::vector<GameObject*> workers;
  for (zapniEnemy* z : town.rt->findComponents<zapniEnemy>()) {
    z->vypni2();  // no dinosaur comes by: they are switched on for good
    z->zapni();
    workers.push_back(&z->gameObject());
  }
  ASSERT_GE(workers.size(), 2u);
  int samples = 0, onPavement = 0, faults = 0;
  for (int step = 0; step < 80 && faults < 5; ++step) {
    town.run(0.5f);
    for (GameObject* w : workers) {
      const Vec3 at = w->transform().position();
      ++samples;
      for (const Footprint& f : houses)
        if (f.contains(at)) {
          ++faults;
          ADD_FAILURE() << w->name() << " inside a house at " << at.x << "," << at.z;
        }
      if (!mesh.contains(at, 0.5f)) {
        ++faults;
        ADD_FAILURE() << w->name() << " off the surface at " << at.x << "," << at.z;
      }
      if (mesh.areaAt(at) == kNavAreaGround) ++onPavement;
    }
  }
  // Their points are on the pavement; where a house stands close to the kerb the way between
  // two points runs along the road's edge for a stretch.
  EXPECT_GT(static_cast<float>(onPavement) / static_cast<float>(samples), 0.75f) << onPavement << "/" << samples;
  // 40 s at 1.4 units a second is well past the second corner of a block.
  for (GameObject* w : workers) {
    auto* patrol = w->getComponentInChildren<PatrolState>(true);
    ASSERT_TRUE(patrol);
    // Four corners; the third worker also has two points it cannot walk to, after its first.
    std::vector<Vec3> corners = patrol->points;
    if (w->name() == "Worker2") {
      ASSERT_EQ(corners.size(), 6u);
      for (int k : {1, 2})
        EXPECT_NE(mesh.areaAt(corners[static_cast<size_t>(k)]), kNavAreaGround) << "point " << k << " is walkable";
      corners.erase(corners.begin() + 1, corners.begin() + 3);
    }
    EXPECT_EQ(corners.size(), 4u);
    for (const Vec3& p : corners)
      EXPECT_EQ(mesh.areaAt(p), kNavAreaGround) << w->name() << " has a point off the pavement at " << p.x << "," << p.z;
    EXPECT_GE(patrol->current, 2) << w->name() << " did not get round its block";
  }
}

// Both tests above run once for each of these build indices, which GetParam passes to the Town.
INSTANTIATE_TEST_SUITE_P(Towns, EveryTown, ::testing::Values(2, 3, 4, 5, 6, 7));

TEST(TownPedestrians, TheNearestPedestrianRunsFromADinosaurFiveUnitsAway) {
  Town town(2);
  town.run(6.0f);  // past set-up and countdown
  auto* dino = town.rt->findComponent<kozaskript>();
  ASSERT_TRUE(dino);
  const auto peds = town.pedestrians();
  ASSERT_FALSE(peds.empty());
  // A pedestrian away from the dinosaur's square, so it starts calm.
  GameObject* ped = nullptr;
  // Keeps the last pedestrian more than 25 units from the origin, not the nearest; any of them
  // will do.
  for (GameObject* p : peds)
    if (glm::length(p->transform().position()) > 25.0f) ped = p;
  ASSERT_TRUE(ped);
  const Vec3 at = ped->transform().position();
  Transform& d = dino->transform();
  // The dinosaur is moved rather than the pedestrian, five units along x and at its own height.
  d.setPosition(Vec3(at.x + 5.0f, d.position().y, at.z));
  auto flat = [](const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); };
  float nearest = 1e9f;
  for (GameObject* p : peds) nearest = std::min(nearest, flat(p->transform().position(), d.position()));
  // The chosen pedestrian is 5 units away, so the minimum cannot be larger; a much smaller one
  // would mean somebody else stands closer and the test's premise fails.
  ASSERT_NEAR(nearest, 5.0f, 0.5f);
  town.run(2.0f);
  // From 5 units to over 7 in two seconds, measured on the ground plane, needs a move away from
  // the dinosaur.
  EXPECT_GT(flat(ped->transform().position(), d.position()), 7.0f) << "it did not run";
}
