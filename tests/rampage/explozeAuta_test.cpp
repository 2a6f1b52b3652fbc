#include "rampage/explozeAuta.h"

#include <gtest/gtest.h>

#include "platform/paths/PathFollower.h"
#include "platform/render/ParticleSystem.h"
#include "platform/physics/Rigidbody.h"
#include "rampage/TownLife_fixture.h"

using namespace stomp;
using namespace stomp::testing;

namespace {

class CarTest : public TownLifeTest {
 protected:
  void standard(int hitPoints = 100) {
    car = makeCar();
    k = car->getComponent<explozeAuta>();
    k->zivotnost = hitPoints;
    rb = car->getComponent<Rigidbody>();
    path = car->getComponent<PathFollower>();
    path->setPath({Vec3(0, 0.95f, 0), Vec3(0, 0.95f, 100)});
    path->speed = 0.0f;  // stands still, so the dinosaur stays at it
    path->loop = false;
    frames(5);  // settled: a kinematic body's first move from the origin reads as speed
  }
  // The dinosaur steps into the car's trigger volume, just off its back bumper.
  void dinoArrives() {
    dino = makeDino(car->transform().position() - Vec3(0, 0.95f, 2.7f));
  }
  GameObject* car = nullptr;
  GameObject* dino = nullptr;
  explozeAuta* k = nullptr;
  Rigidbody* rb = nullptr;
  PathFollower* path = nullptr;
};

struct IntervalCase {
  int utok;
  float interval;
};
void PrintTo(const IntervalCase& c, std::ostream* os) { *os << "utok " << c.utok; }
class CarHitInterval : public CarTest, public ::testing::WithParamInterface<IntervalCase> {};

}  // namespace

TEST_P(CarHitInterval, CountsAHitAtMostOncePerInterval) {
  EXPECT_FLOAT_EQ(explozeAuta::hitInterval(GetParam().utok), GetParam().interval);
  standard(100000);
  dinoArrives();
  setUtok(GetParam().utok);
  std::vector<float> hits;
  float last = k->cas;
  for (int i = 0; i < 120; ++i) {
    frames(1);
    if (k->cas != last) hits.push_back(last = k->cas);
  }
  ASSERT_GE(hits.size(), 3u);
  for (size_t i = 1; i < hits.size(); ++i) {
    // The next counted hit comes at the first physics step past the interval (the clock
    // read in a step moves by whole frames).
    EXPECT_GT(hits[i] - hits[i - 1], GetParam().interval);
    EXPECT_LE(hits[i] - hits[i - 1], GetParam().interval + 0.04f);
  }
}

INSTANTIATE_TEST_SUITE_P(explozeAuta, CarHitInterval, ::testing::Values(IntervalCase{1, 0.25f}, IntervalCase{2, 0.1f}),
                         [](const auto& info) { return "utok" + std::to_string(info.param.utok); });

TEST_F(CarTest, ATouchKnocksItOffItsPathOnceAndThrowsItUp) {
  standard();
  path->speed = 5.0f;
  ASSERT_TRUE(rb->isKinematic());
  dinoArrives();
  frames(3);
  EXPECT_EQ(car->tag(), "Untagged");
  EXPECT_FALSE(rb->isKinematic());
  EXPECT_FALSE(path->enabled());
  EXPECT_FALSE(path->hasPath());
  EXPECT_GT(rb->velocity().y, 0.5f) << "the force of 550 up throws the light car";
  EXPECT_EQ(k->zivotnost, 100) << "no attack, so no hit";
}

struct ExplodeCase {
  int sceneValue;
  int points;
};
void PrintTo(const ExplodeCase& c, std::ostream* os) { *os << "scene value " << c.sceneValue; }
class CarExplodes : public CarTest, public ::testing::WithParamInterface<ExplodeCase> {};

TEST_P(CarExplodes, AfterEnoughHitsStoresTwiceItsValueAndShowsItsExplosion) {
  standard(GetParam().sceneValue);
  dinoArrives();
  setUtok(2);
  int hits = 0;
  float last = k->cas;
  for (int i = 0; i < 600 && !k->dead; ++i) {
    frames(1);
    if (k->cas != last) {
      ++hits;
      last = k->cas;
    }
  }
  ASSERT_TRUE(k->dead);
  // 15 … 39 a hit: 100 points last 3 to 7 hits, 50 points 2 to 4.
  EXPECT_GE(hits, (GetParam().sceneValue + 38) / 39);
  EXPECT_LE(hits, (GetParam().sceneValue + 14) / 15);
  EXPECT_EQ(rt.prefs().GetInt("SkoreDomy"), GetParam().points);
  GameObject* boom = k->exploze.get();
  ASSERT_NE(boom, nullptr);
  EXPECT_TRUE(boom->activeSelf());
  // Further contacts change nothing.
  const int after = k->zivotnost;
  rt.prefs().SetInt("SkoreDomy", 0);
  seconds(1.0f);
  EXPECT_EQ(k->zivotnost, after);
  EXPECT_EQ(rt.prefs().GetInt("SkoreDomy"), 0);
  // The effect is gone 0.5 s + 2 s after it went off; the wreck stays.
  const ObjectHandle h = boom->handle();
  seconds(1.7f);
  EXPECT_EQ(rt.resolve(h), nullptr);
  EXPECT_NE(rt.resolve(car->handle()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(explozeAuta, CarExplodes, ::testing::Values(ExplodeCase{100, 200}, ExplodeCase{50, 100}),
                         [](const auto& info) { return "sceneValue" + std::to_string(info.param.sceneValue); });

TEST_F(CarTest, OnlineTheKnockOffAndTheExplosionAreEachSentOnceWhileTheRoomIsSlow) {
  rt.prefs().SetInt("single", 0);
  standard(60);
  auto handle = std::make_shared<RecordingHandle>();
  k->networkedObject = handle;
  dinoArrives();
  setUtok(2);
  seconds(3.0f);
  // The calls never came back: the car is still "auto" and not dead, and the contacts keep
  // arriving every step.
  EXPECT_EQ(car->tag(), "auto");
  EXPECT_FALSE(k->dead);
  EXPECT_LE(k->zivotnost, 0);
  EXPECT_EQ(handle->count("autoMP"), 1);
  EXPECT_EQ(handle->count("KillMP"), 1);
  EXPECT_EQ(handle->sent.size(), 2u);
  EXPECT_EQ(rt.prefs().GetInt("SkoreDomy"), 0) << "cars store no points online";
  // The room delivers: every copy acts.
  EXPECT_EQ(k->call("autoMP"), CallStatus::Ok);
  EXPECT_EQ(k->call("KillMP"), CallStatus::Ok);
  EXPECT_EQ(car->tag(), "Untagged");
  EXPECT_TRUE(k->dead);
  EXPECT_TRUE(k->exploze.get()->activeSelf());
}

TEST_F(CarTest, ASwipedCarCountsAsWoodAndADinosaursTouchOnlyLoosensIt) {
  standard();
  car->setTag("wood");  // what the tail does
  dinoArrives();
  frames(3);
  EXPECT_FALSE(rb->isKinematic());
  EXPECT_EQ(car->tag(), "wood");
  EXPECT_TRUE(path->enabled()) << "only a car still tagged \"auto\" is knocked off its path";
}

// The car's hits show: no smoke while unhurt, then smoke that thickens with every counted hit.
TEST_F(CarTest, ItsHitsShowAsSmokeThatThickens) {
  EXPECT_FLOAT_EQ(explozeAuta::smokeRate(100), 0.0f);
  EXPECT_LT(explozeAuta::smokeRate(80), explozeAuta::smokeRate(40));
  EXPECT_FLOAT_EQ(explozeAuta::smokeRate(-20), explozeAuta::smokeRate(0));
  standard(100000);
  ParticleSystem* smoke = k->dym.get();
  ASSERT_NE(smoke, nullptr) << "a town car carries its smoke";
  k->zivotnost = 100;
  frames(30);
  EXPECT_FALSE(smoke->isPlaying());
  dinoArrives();
  setUtok(1);
  std::vector<float> rates;
  for (int i = 0; i < 90 && k->zivotnost > 0; ++i) {
    const int before = k->zivotnost;
    frames(1);
    if (k->zivotnost != before) rates.push_back(smoke->settings().rateOverTime);
  }
  ASSERT_GE(rates.size(), 2u);
  EXPECT_TRUE(smoke->isPlaying());
  for (size_t i = 1; i < rates.size(); ++i) EXPECT_GT(rates[i], rates[i - 1]);
  frames(30);
  EXPECT_GT(smoke->particleCount(), 0);
}
