/*
 * Puts a house and a dinosaur in a runtime, steps it frame by frame and reads the house
 * component's public fields and the stored points along the way from set-up through hits and
 * shaking to collapse, payout and the content errors. A test starts from standard(), or from
 * makeHouse() and makeDino() when it needs its own placing, and setUtok() then turns damage on or
 * off. A collapse destroys the house, so the tests that run one to its end take object handles
 * first and ask the runtime whether they still resolve. LogCapture has to exist before the house
 * is built, or an error logged during set-up would be missed.
 */
#include "rampage/Destrukce_domu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/Log.h"
#include "rampage/Destrukce_domu_fixture.h"

using namespace stomp;
using namespace stomp::testing;

namespace {

struct SetUpCase {
  float height;
  int sceneValue;
  int hitPoints;
};
// gtest finds this by argument-dependent lookup; without it a failing row would be shown as raw
// bytes.
void PrintTo(const SetUpCase& c, std::ostream* os) { *os << "height " << c.height << ", scene value " << c.sceneValue; }

class HouseSetUp : public HouseTest, public ::testing::WithParamInterface<SetUpCase> {};

}  // namespace

TEST_P(HouseSetUp, TakesPointsFromTheSceneValueAndHitPointsFromTheHeight) {
  const SetUpCase c = GetParam();
  standard(Vec3(5, c.height, 6), c.sceneValue);
  frames(1);
  EXPECT_EQ(houseComp->Skore, c.sceneValue);
  EXPECT_EQ(houseComp->points(), c.sceneValue * 4);
  EXPECT_EQ(houseComp->zivotnost, c.hitPoints);
  EXPECT_NEAR(houseComp->height, c.height, 1e-4f);
  // Extents are half sizes: the 5 wide, 6 deep house gives 2.5 and 3.0.
  EXPECT_NEAR(houseComp->bounds.extents.x, 2.5f, 1e-4f);
  EXPECT_NEAR(houseComp->bounds.extents.z, 3.0f, 1e-4f);
  EXPECT_EQ(houseComp->sourcePosition, house->transform().position());
  EXPECT_EQ(houseComp->state, State::INACTIVE);
  EXPECT_TRUE(houseComp->destructible());
  EXPECT_EQ(houseComp->zvuky.size(), 3u);
}

// The scene value forms the test name, so it must differ from row to row; gtest does not accept
// duplicate names.
INSTANTIATE_TEST_SUITE_P(Destrukce_domu, HouseSetUp,
                         ::testing::Values(SetUpCase{4.0f, 100, 100}, SetUpCase{7.9f, 250, 175},
                                           SetUpCase{14.0f, 180, 350}, SetUpCase{0.6f, 120, 0}),
                         [](const auto& info) { return "sceneValue" + std::to_string(info.param.sceneValue); });

TEST_F(HouseTest, PerFrameStepStaysOffUntilTheDinosaurTouchesTheHouse) {
  standard();
  GameObject* far = makeHouse(Vec3(5, 6, 5), 100, Vec3(40, 0, 40), 0.0f, "FarHouse");
  frames(3);
  EXPECT_TRUE(houseComp->enabled()) << "the dinosaur stands in this one's trigger volume";
  EXPECT_FALSE(far->getComponent<Destrukce_domu>()->enabled());
}

TEST_F(HouseTest, SlowContactDoesNoDamage) {
  standard();
  setUtok(0);
  // Far longer than the longest hit interval tested here (0.5 s), so a hit that was wrongly
  // counted would have time to show.
  seconds(5.0f);
  ASSERT_TRUE(houseComp->enabled()) << "the dinosaur must be in the trigger volume for this to mean anything";
  EXPECT_EQ(houseComp->zivotnost, 200);
  // cas holds the game time of the last counted hit, so it stays at zero while none has counted.
  EXPECT_EQ(houseComp->cas, 0.0f);
  EXPECT_EQ(houseComp->state, State::INACTIVE);
  EXPECT_EQ(house->transform().position(), houseComp->sourcePosition);
}

TEST_F(HouseTest, OnlyTheDinosaurCountsHits) {
  standard();
  // Changed after the set-up, so the same body is still in the trigger volume and the tag is the
  // only difference from a dinosaur that does damage.
  dino->setTag("wood");
  setUtok(2);
  seconds(2.0f);
  EXPECT_EQ(houseComp->zivotnost, 200);
}

namespace {

struct RateCase {
  int utok;
  float interval;
};
void PrintTo(const RateCase& c, std::ostream* os) { *os << "utok " << c.utok; }

class HouseHitRate : public HouseTest, public ::testing::WithParamInterface<RateCase> {};

}  // namespace

TEST_P(HouseHitRate, CountsHitsNoFasterThanTheAttackStateAllows) {
  const RateCase c = GetParam();
  // At the faster rate 2 s allow at most 2 / 0.25 = 8 hits of at most 39 points, 312 in all, so
  // 350 hit points cannot run out.
  standard(Vec3(6, 14, 6));  // 350 hit points: still standing after 2 s of attack
  setUtok(c.utok);
  std::vector<float> hits;
  int life = -1;
  for (int i = 0; i < 120; ++i) {
    rt.frame(kFrame);
    // life is still -1 in the first frame, which therefore only records a baseline; whatever
    // set-up does to the hit points is not taken for a hit.
    if (life >= 0 && houseComp->zivotnost != life) {
      const int taken = life - houseComp->zivotnost;
      EXPECT_GE(taken, 15);
      EXPECT_LE(taken, 39);
      hits.push_back(houseComp->cas);
    }
    life = houseComp->zivotnost;
  }
  ASSERT_GE(hits.size(), 2u);
  // At most one hit per interval, and no later than the next fixed step after it.
  for (size_t i = 1; i < hits.size(); ++i) {
    EXPECT_GT(hits[i] - hits[i - 1], c.interval) << i;
    // Two frames of slack are about 0.033 s, so at utok 1 the gap must lie above 0.5 s and within
    // about 0.533 s.
    EXPECT_LE(hits[i] - hits[i - 1], c.interval + 2 * kFrame + 1e-4f) << i;
  }
  EXPECT_LE(static_cast<float>(hits.size()), 2.0f / c.interval);
  EXPECT_FALSE(houseComp->dead);
}

INSTANTIATE_TEST_SUITE_P(Destrukce_domu, HouseHitRate,
                         ::testing::Values(RateCase{1, 0.5f}, RateCase{2, 0.25f}),
                         [](const auto& info) { return "utok" + std::to_string(info.param.utok); });

TEST_P(HouseHitRate, FirstHitNeedsGameTimePastTheInterval) {
  const RateCase c = GetParam();
  standard();
  setUtok(c.utok);
  ASSERT_TRUE(runUntil([&] { return houseComp->zivotnost < 200; }, 2.0f));
  // The wait applies to the first hit too: cas starts at zero, so contact at the very start of the
  // game does no damage until the clock has passed the interval.
  EXPECT_GT(houseComp->cas, c.interval);
  EXPECT_LE(houseComp->cas, c.interval + 2 * kFrame + 1e-4f);
  EXPECT_EQ(houseComp->cas, static_cast<float>(rt.time().time));
}

TEST_F(HouseTest, ACountedHitShakesTheHouseSidewaysAndPutsItBack) {
  standard();
  setUtok(1);
  ASSERT_TRUE(runUntil([&] { return houseComp->state == State::SHAKE; }, 2.0f));
  // Stops further hits, which could start the shake again and spoil the frame count below.
  setUtok(0);
  EXPECT_TRUE(house->getComponent<AudioSource>()->isPlaying()) << "a hit sound";
  // A shake of 0.15 to 0.2 that lasts 0.27 to 0.36 s fades by about 0.009 a frame, so 0.02 allows
  // for about two frames of fading before this reading.
  EXPECT_GE(houseComp->shakeIntensity, 0.15f - 0.02f);
  const Vec3 rest = houseComp->sourcePosition;
  float moved = 0.0f;
  int shakeFrames = 0;
  // The cap ends the loop if the state never leaves SHAKE; the upper bound on shakeFrames then
  // fails instead of the test hanging.
  while (houseComp->state == State::SHAKE && shakeFrames < 60) {
    rt.frame(kFrame);
    ++shakeFrames;
    const Vec3 p = house->transform().position();
    EXPECT_EQ(p.y, rest.y);
    const float off = glm::length(Vec3(p.x - rest.x, 0, p.z - rest.z));
    EXPECT_LE(off, 0.2f + 1e-5f);
    moved = std::max(moved, off);
  }
  EXPECT_GT(moved, 0.01f);
  // 0.27 … 0.36 s of shaking.
  EXPECT_GE(shakeFrames, 15);
  // At 60 frames a second the range is 16.2 to 21.6 frames, and both limits leave a little over
  // one frame of slack.
  EXPECT_LE(shakeFrames, 23);
  EXPECT_EQ(houseComp->state, State::ACTIVE);
  // ACTIVE lasts one more frame after the shake; the exact rest position is required only once the
  // house is INACTIVE again.
  frames(1);
  EXPECT_EQ(houseComp->state, State::INACTIVE);
  EXPECT_EQ(house->transform().position(), rest);
  EXPECT_EQ(houseComp->shakeIntensity, 0.0f);
}

TEST_F(HouseTest, AHouseNobodyWokeCountsHitsButDoesNotMove) {
  registerHouseEffects(rt);
  house = makeHouse(Vec3(6, 8, 6), 100);
  houseComp = house->getComponent<Destrukce_domu>();
  // Without the waker the per-frame step stays off. Contacts still take hit points and set
  // HIT_SHAKE, but nothing carries the state on to SHAKE, so the house does not move.
  dino = makeDino(*house, Vec3(6, 8, 6), /*wakes=*/false);
  setUtok(1);
  seconds(1.0f);
  EXPECT_LT(houseComp->zivotnost, 200);
  EXPECT_EQ(houseComp->state, State::HIT_SHAKE);
  EXPECT_EQ(house->transform().position(), houseComp->sourcePosition);
}

TEST_F(HouseTest, ADeadHouseIgnoresContactsAndSinksAtItsOwnPace) {
  standard(Vec3(6, 4, 6));  // 100 hit points
  setUtok(2);
  int hits = 0, life = 100;
  ASSERT_TRUE(runUntil(
      [&] {
        if (houseComp->zivotnost != life) ++hits;
        life = houseComp->zivotnost;
        return houseComp->dead;
      },
      5.0f));
  EXPECT_LE(houseComp->zivotnost, 0);
  // With 15 to 39 points a hit, 100 hit points last at least 3 hits (2 * 39 = 78) and at most 7 (6
  // * 15 = 90).
  EXPECT_GE(hits, 3);
  EXPECT_LE(hits, 7);
  EXPECT_EQ(houseComp->state, State::DESTROY);
  const int lifeAtDeath = houseComp->zivotnost;
  const float casAtDeath = houseComp->cas;
  const float y0 = house->transform().position().y;
  seconds(0.5f);  // still in the trigger volume, still attacking
  EXPECT_EQ(houseComp->zivotnost, lifeAtDeath);
  EXPECT_EQ(houseComp->cas, casAtDeath);
  EXPECT_EQ(houseComp->state, State::DESTROY);
  EXPECT_NEAR(y0 - house->transform().position().y, 2.5f * 0.5f, 0.05f);
  // The jitter is horizontal, 0.3 at the start and fading as the house goes down.
  const Vec3 p = house->transform().position();
  const float sunk = houseComp->sourcePosition.y - p.y;
  const float off = glm::length(Vec3(p.x, 0, p.z) - Vec3(houseComp->sourcePosition.x, 0, houseComp->sourcePosition.z));
  // After half a second the house has sunk about 1.25 of its 4 units, so the offset should be near
  // 0.3 * (1 - 0.3125) = 0.21.
  EXPECT_NEAR(off, 0.3f * (1.0f - sunk / 4.0f), 0.04f);
}

namespace {

// The stored points are four times the scene value: 100 pays 400 and 250 pays 1000.
struct PointsCase {
  int sceneValue;
  int skoreDomy;
};
void PrintTo(const PointsCase& c, std::ostream* os) { *os << "scene value " << c.sceneValue; }

class HousePoints : public HouseTest, public ::testing::WithParamInterface<PointsCase> {};

}  // namespace

TEST_P(HousePoints, CollapsedHouseHandsOverFourTimesItsSceneValue) {
  const PointsCase c = GetParam();
  standard(Vec3(6, 5, 6), c.sceneValue);
  const ObjectHandle h = house->handle();
  setUtok(2);
  ASSERT_TRUE(runUntil([&] { return houseComp->state == State::DESTROY; }, 5.0f));
  GameObject* emitter = houseComp->destructionEmitter.get();
  ASSERT_NE(emitter, nullptr);
  EXPECT_EQ(emitter->name(), "BuildingDestructionEmitter_Prefab");
  const ObjectHandle eh = emitter->handle();
  const ObjectHandle vh = houseComp->vybuch.get()->handle();
  EXPECT_EQ(rt.prefs().GetInt("SkoreDomy"), 0) << "no points before the house is down";
  const double began = rt.time().time;
  ASSERT_TRUE(runUntil([&] { return rt.resolve(h) == nullptr; }, 5.0f));
  // The house sinks its own height of 5 at 2.5 units a second, which takes 2 s.
  EXPECT_NEAR(rt.time().time - began, 5.0 / 2.5, 0.1);
  EXPECT_EQ(rt.prefs().GetInt("SkoreDomy"), c.skoreDomy);
  EXPECT_EQ(rt.resolve(vh), nullptr);
  // The dust stops and has 1.2 s to settle.
  ASSERT_NE(rt.resolve(eh), nullptr);
  for (auto* ps : rt.resolve(eh)->getComponentsInChildren<ParticleSystem>(true)) EXPECT_FALSE(ps->isEmitting());
  // The two waits add up to 1.1 and 1.25 s, one on each side of the 1.2 s the dust is given.
  seconds(1.1f);
  EXPECT_NE(rt.resolve(eh), nullptr);
  seconds(0.15f);
  EXPECT_EQ(rt.resolve(eh), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Destrukce_domu, HousePoints, ::testing::Values(PointsCase{100, 400}, PointsCase{250, 1000}),
                         [](const auto& info) { return "sceneValue" + std::to_string(info.param.sceneValue); });

TEST_F(HouseTest, SmallExplosionsGoOffEveryFifthFrameOnTheRingOutsideTheFootprint) {
  registerHouseEffects(rt);
  const Vec3 size(5, 9.5f, 7);
  houseSize = size;
  house = makeHouse(size, 100, Vec3(12, 0, -4), 90.0f);
  houseComp = house->getComponent<Destrukce_domu>();
  dino = makeDino(*house, size);
  setUtok(2);
  ASSERT_TRUE(runUntil([&] { return houseComp->state == State::DESTROY; }, 5.0f));

  const ObjectHandle h = house->handle();
  const Vec3 src = houseComp->sourcePosition;
  const Quat rot = house->transform().rotation();
  // Half the footprint plus a margin of 2.5 on each side: 5 across x and 6 across z, in the
  // house's own axes.
  const float ex = 2.5f + 2.5f, ez = 3.5f + 2.5f;
  struct Spawned {
    ObjectHandle handle;
    double at;
  };
  std::vector<Spawned> spawned;
  ObjectHandle last;
  int destroyFrames = 0, fifthFrames = 0;
  while (rt.resolve(h) && destroyFrames < 600) {
    rt.frame(kFrame);
    ++destroyFrames;
    const long long f = rt.time().frameCount;
    GameObject* alive = rt.resolve(h);
    if (alive && f % 5 == 0) ++fifthFrames;
    GameObject* b = houseComp && alive ? houseComp->bod2.get() : nullptr;
    // bod2 holds the latest explosion, so a handle that differs from the last one seen marks a new
    // spawn.
    if (!b || b->handle() == last) continue;
    last = b->handle();
    spawned.push_back({last, rt.time().time});
    EXPECT_EQ(f % 5, 0) << "frame " << f;
    EXPECT_EQ(b->name(), "ExplosionDefault_Prefab");
    // Where the house stood when it spawned this one (before this frame's move down).
    const Vec3 housePos = alive->transform().position() + Vec3(0, 2.5f * kFrame, 0);
    // The house is turned by 90 degrees, so the offset is rotated back into its own axes before it
    // is compared with the ring.
    const Vec3 local = glm::inverse(rot) * (b->transform().position() - housePos);
    const bool onXSide = std::fabs(std::fabs(local.x) - ex) < 1e-3f && std::fabs(local.z) <= ez + 1e-3f;
    const bool onZSide = std::fabs(std::fabs(local.z) - ez) < 1e-3f && std::fabs(local.x) <= ex + 1e-3f;
    EXPECT_TRUE(onXSide || onZSide) << local.x << " " << local.z;
    // A whole height above the house's base, from the depth sunk so far up to its height.
    const float aboveBase = local.y + size.y * 0.5f;
    const float sunk = src.y - housePos.y;
    EXPECT_NEAR(aboveBase, std::round(aboveBase), 1e-3f);
    EXPECT_GE(aboveBase, std::trunc(sunk) - 1e-3f);
    // The height of 9.5 truncates to 9, an upper bound that is itself left out: a house that has
    // sunk 3.9 spawns at 3 to 8 above its base. From 9 on the range is empty and the lower bound
    // is used.
    if (std::trunc(sunk) < 9.0f) {
      EXPECT_LT(aboveBase, 9.0f);
    } else {
      EXPECT_NEAR(aboveBase, std::trunc(sunk), 1e-3f) << "the lower bound once it reaches the height";
    }
    // Sunk by 3.9, the lowest choice is 3 above the base, which is 0.9 below the ground;
    // truncation never costs a whole unit.
    EXPECT_GT(b->transform().position().y, -1.0f) << "no deeper underground than the whole-number rounding";
    // The absolute value is needed because a quaternion and its negative are the same rotation.
    EXPECT_GT(std::fabs(glm::dot(b->transform().rotation(), rot)), 0.9999f);
    if (houseComp && !alive) houseComp = nullptr;
  }
  ASSERT_EQ(rt.resolve(h), nullptr);
  EXPECT_EQ(static_cast<int>(spawned.size()), fifthFrames);
  // Keeps the equality above from passing with no explosions at all.
  EXPECT_GE(spawned.size(), 10u);
  // Each lives half a second.
  seconds(0.6f);
  for (const Spawned& s : spawned) EXPECT_EQ(rt.resolve(s.handle), nullptr);
}

TEST_F(HouseTest, SmallExplosionsLastHalfASecond) {
  standard(Vec3(6, 8, 6));
  setUtok(2);
  ASSERT_TRUE(runUntil([&] { return houseComp->bod2.get() != nullptr; }, 8.0f));
  // Later explosions replace bod2, so this one is followed by its handle.
  const ObjectHandle b = houseComp->bod2.get()->handle();
  const double at = rt.time().time;
  ASSERT_TRUE(runUntil([&] { return rt.resolve(b) == nullptr; }, 2.0f));
  EXPECT_NEAR(rt.time().time - at, 0.5, kFrame + 1e-6);
}

// [SECTION] content errors

TEST_F(HouseTest, AHouseWithoutAMeshLogsOnceAndStaysStanding) {
  registerHouseEffects(rt);
  LogCapture log;
  house = rt.createObject("Shed");
  house->setTag("Rigid");
  house->transform().setPosition(Vec3(0, 3, 0));
  // Added by hand so that the dinosaur still touches the house; the missing mesh is then the only
  // reason it takes no damage.
  house->addComponent<BoxCollider>(Vec3(9, 8, 9))->isTrigger = true;
  addHouseComponent(rt, house, 100);
  houseComp = house->getComponent<Destrukce_domu>();
  dino = makeDino(*house, Vec3(6, 6, 6));
  setUtok(2);
  seconds(4.0f);
  EXPECT_EQ(log.count("has no mesh"), 1);
  EXPECT_FALSE(houseComp->destructible());
  EXPECT_FALSE(houseComp->dead);
  EXPECT_EQ(houseComp->state, State::INACTIVE);
  EXPECT_EQ(house->transform().position(), Vec3(0, 3, 0));
  EXPECT_EQ(rt.prefs().GetInt("SkoreDomy"), 0);
}

namespace {

class HouseMissingEffect : public HouseTest, public ::testing::WithParamInterface<const char*> {};

}  // namespace

TEST_P(HouseMissingEffect, LeavesTheHouseStandingWithOneLoggedError) {
  const std::string present = GetParam();
  // At most the one named effect is registered, and standard() is told to add none, so the house
  // lacks at least one of the two it needs.
  if (!present.empty()) rt.registerTemplate(present, [&](Runtime& r) { return r.createObject("Effect"); });
  LogCapture log;
  standard(Vec3(6, 4, 6), 100, 0.0f, /*effects=*/false);
  setUtok(2);
  // Seven hits at most, a little over 0.25 s apart, use up the 100 hit points in about 2 s, so the
  // failed collapse is well past by then.
  seconds(5.0f);
  EXPECT_EQ(log.count("missing effect resource"), 1);
  EXPECT_TRUE(houseComp->dead) << "no further hits";
  EXPECT_FALSE(houseComp->destructible());
  EXPECT_EQ(houseComp->state, State::INACTIVE);
  EXPECT_EQ(house->transform().position(), houseComp->sourcePosition);
  EXPECT_EQ(rt.prefs().GetInt("SkoreDomy"), 0);
  // Whichever effect did load is not left lying about.
  EXPECT_EQ(rt.find("ExplosionDefault_Prefab"), nullptr);
  EXPECT_EQ(rt.find("BuildingDestructionEmitter_Prefab"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Destrukce_domu, HouseMissingEffect,
                         ::testing::Values("", Destrukce_domu::kExplosionPath, Destrukce_domu::kEmitterPath));

TEST_F(HouseTest, ANonPositiveSceneValueIsLoggedAndTheDefaultKept) {
  LogCapture log;
  GameObject* h = makeHouse(Vec3(5, 5, 5), 0);
  frames(1);
  EXPECT_EQ(log.count("is not positive"), 1);
  // A scene value of 0 is refused, and Skore keeps 100 instead of making the house worth nothing.
  EXPECT_EQ(h->getComponent<Destrukce_domu>()->Skore, 100);
}
