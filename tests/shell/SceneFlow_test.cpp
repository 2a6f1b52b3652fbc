/*
 * Drives the real scenes frame by frame and follows the player's path: start scene to menu, menu
 * to town, town to the next town or back. The store is filled before a scene loads, because the
 * start scene and the towns read their choices from it. Progress is then judged by the log, the
 * active scene and which objects are active at given times. Several checks come in pairs just
 * before and just after a delay, so changing a delay in the shell means changing the run lengths
 * here.
 */
#include <gtest/gtest.h>

#include "platform/ads/LocalAdService.h"

#include "content/Content.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/store/PrefsStore.h"
#include "shell/PoutacStart.h"
#include "shell/typhry.h"
#include "vocabulary/Roster.h"

using namespace stomp;

namespace {

// A runtime with the full content registered and an empty store, new for each test, so stored
// values do not leak from one test to the next.
class Game : public ::testing::Test {
 protected:
  Game() : rt(&store) { registerContent(rt); }
  void runFor(double seconds) {
    // Rounds to the nearest frame, since a product such as 3.9 * 60 may land just under 234 and
    // would otherwise lose a frame.
    const int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i) rt.frame(1.0f / 60.0f);
  }
  // Runs only as many frames as the load needs, ten at most, so that the delays tested afterwards
  // start close to the scene's own start.
  void openTown(const char* name) {
    rt.loadSceneAsync(name);
    for (int i = 0; i < 10 && (!rt.activeScene() || rt.activeScene()->name != name); ++i) rt.frame(1.0f / 60.0f);
    ASSERT_EQ(rt.activeScene()->name, name);
  }
  typhry* mode() { return rt.findComponent<typhry>(); }
  // Declared before the runtime, which holds its address: the store is built first and destroyed
  // last.
  PrefsStore store;
  Runtime rt;
  LogCapture log;
};

}  // namespace

TEST_F(Game, LaunchWithoutNetworkLoadsTheMenuOnceAfterFourSeconds) {
  rt.loadScene(0);
  EXPECT_TRUE(log.contains("awakeStart"));
  EXPECT_EQ(store.GetInt("index"), -1);
  // Just short of the four seconds; the next run ends at 4.4 s, so the fallback must fire between
  // the two checks.
  runFor(3.9);
  EXPECT_FALSE(log.contains("nonNet"));
  runFor(0.5);
  EXPECT_EQ(log.count("nonNet"), 1);
  EXPECT_EQ(log.count("load done"), 1);
  EXPECT_FALSE(rt.isSceneLoaded(0));
  EXPECT_EQ(rt.activeScene()->name, "menuNovy");
}

TEST_F(Game, ACatalogueArrivingFirstCancelsTheFallbackAndLoadsOnce) {
  rt.loadScene(0);
  runFor(3.0);
  auto* start = rt.findComponent<PoutacStart>();
  ASSERT_NE(start, nullptr);
  start->NacteniLevelu();  // what the catalogue's arrival does
  start->NacteniLevelu();  // a second trigger after the load has begun
  EXPECT_FALSE(start->isInvoking("nonNet"));
  // Reaches 5 s in total, past the moment the fallback would have fired had it not been cancelled.
  runFor(2.0);
  EXPECT_FALSE(log.contains("nonNet"));
  EXPECT_EQ(log.count("load done"), 1);
  EXPECT_EQ(rt.activeScene()->name, "menuNovy");
}

TEST_F(Game, StartUpStillReachesTheMenuWhenEveryCachedBannerIsSwitchedOff) {
  store.SetInt("CounterPoutacu", 2);
  // The flag's name ends in the banner's index, so a count of 2 needs vypnout0 and vypnout1 to
  // switch every banner off.
  store.SetInt("vypnout0", 1);
  store.SetInt("vypnout1", 1);
  rt.loadScene(0);
  EXPECT_TRUE(log.contains("vypnuto1"));
  // One second is well short of the four-second fallback, so the menu must have been reached by
  // another route.
  runFor(1.0);
  EXPECT_EQ(rt.activeScene()->name, "menuNovy");
  EXPECT_FALSE(log.contains("nonNet"));
}

TEST_F(Game, AnExistingBannerIndexIsKept) {
  // With nothing stored the start scene writes -1, as the first test shows; a value already there
  // must survive.
  store.SetInt("index", 4);
  rt.loadScene(0);
  EXPECT_EQ(store.GetInt("index"), 4);
}

TEST_F(Game, NextTownCyclesThroughTheSixTownsOnly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Hra", "Hra 2"}, {"Hra 5", "Hra 6"}, {"Hra 6", "Hra"}, {"menuNovy", ""}, {"Start", ""}, {"hra", ""}};
  // The last town wraps to the first, and a name that is not a town gives an empty string. The
  // match is case-sensitive, so "hra" counts as no town.
  for (const auto& [from, to] : cases) EXPECT_EQ(typhry::nextTown(from), to) << from;
  store.SetInt("single", 1);
  openTown("Hra 6");
  mode()->dalsiLevel();
  runFor(0.2);
  EXPECT_EQ(rt.activeScene()->name, "Hra");
}

TEST_F(Game, SinglePlayerTownActivatesTheSelectedSpeciesAfterTwoSeconds) {
  store.SetInt("single", 1);
  store.SetInt("selectedDino", 16);
  openTown("Hra 2");
  typhry* m = mode();
  GameObject* loadingScreen = m->loading[0].get();
  EXPECT_TRUE(loadingScreen->activeInHierarchy());
  EXPECT_FALSE(m->gameObject().getComponent<AudioSource>()->enabled());
  // Stops just before the two-second mark; the 0.2 s that follow cross it, and the species, its
  // interface and the sound must all switch on in that gap.
  runFor(1.9);
  EXPECT_FALSE(m->dino[16]->activeSelf());
  runFor(0.2);
  EXPECT_TRUE(log.contains("] sp"));
  EXPECT_TRUE(m->dino[16]->activeSelf());
  EXPECT_TRUE(m->gameObject().getComponent<AudioSource>()->enabled());
  EXPECT_EQ(m->dino[16]->name(), "Rex2");
  EXPECT_TRUE(m->ui[16]->activeSelf());
  EXPECT_FALSE(loadingScreen->activeInHierarchy());
  EXPECT_TRUE(m->loading[1]->activeSelf());
  EXPECT_FALSE(m->MPObjekty[0]->activeSelf());
  // Exactly one species may be active, so every other roster slot is checked too.
  for (int i = 0; i < kRosterSize; ++i) {
    if (i != 16) {
      EXPECT_FALSE(m->dino[static_cast<size_t>(i)]->activeSelf()) << i;
    }
  }
}

TEST_F(Game, MultiplayerTownShowsItsObjectsAndNoSpecies) {
  store.SetInt("single", 0);
  openTown("Hra 4");
  runFor(2.5);
  typhry* m = mode();
  EXPECT_TRUE(log.contains("] mp"));
  EXPECT_FALSE(m->gameObject().getComponent<AudioSource>()->enabled());
  EXPECT_TRUE(m->MPObjekty[0]->activeSelf());
  EXPECT_FALSE(m->MPObjekty[1]->activeSelf());
  for (auto& d : m->dino) EXPECT_FALSE(d->activeSelf());
  EXPECT_TRUE(rt.findAllWithTag("zradlo").empty());  // no food in multiplayer
  // Longer than the largest food period of 69 s plus the first second, so even the slowest timer
  // would have produced food by now.
  runFor(80);
  EXPECT_TRUE(rt.findAllWithTag("zradlo").empty());
}

TEST_F(Game, AnOutOfRangeSelectionIsLoggedAndActivatesNothing) {
  store.SetInt("single", 1);
  // An index past the roster's end must be reported with its value and leave the town without an
  // active species, not reach into the array.
  store.SetInt("selectedDino", 40);
  openTown("Hra");
  runFor(2.5);
  EXPECT_TRUE(log.contains("selectedDino 40"));
  for (auto& d : mode()->dino) EXPECT_FALSE(d->activeSelf());
}

TEST_F(Game, FoodAppearsOneSecondAfterTheSceneStartsNextToASpawnPointThenPeriodically) {
  // A fixed seed makes the food period and the chosen spawn point the same on every run.
  rt.random().seed(11);
  rt.service<LocalAdConfig>().lengthSeconds = 0.0;  // the start advert would stand the food's clock still
  store.SetInt("single", 1);
  openTown("Hra 3");
  typhry* m = mode();
  runFor(0.9);
  EXPECT_TRUE(rt.findAllWithTag("zradlo").empty());
  runFor(0.2);
  auto food = rt.findAllWithTag("zradlo");
  ASSERT_EQ(food.size(), 1u);
  ASSERT_EQ(m->bodyNaZradlo.size(), m->GrandChild->children().size());
  // The period sets how long the test runs further down, so a value out of range stops the test
  // here.
  ASSERT_GE(m->foodPeriod, 15);
  ASSERT_LE(m->foodPeriod, 69);
  const Vec3 p = food[0]->transform().position();
  bool nearPoint = false;
  for (auto& point : m->bodyNaZradlo) {
    const Vec3 d = p - point->transform().position();
    // Food lands on a spawn point or one unit lower in x, in z or in both, and 1.5 above it: a
    // point at (10, 0, 20) allows x of 9 or 10, z of 19 or 20, and y of 1.5.
    const bool dxOk = std::abs(d.x) < 1e-4f || std::abs(d.x + 1.0f) < 1e-4f;
    const bool dzOk = std::abs(d.z) < 1e-4f || std::abs(d.z + 1.0f) < 1e-4f;
    nearPoint |= dxOk && dzOk && std::abs(d.y - 1.5f) < 1e-4f;
  }
  EXPECT_TRUE(nearPoint) << p.x << "," << p.y << "," << p.z;
  // The second piece is due one period after the first and the third a period later still. With a
  // period of 15 the run ends near 16.1 s, after the piece at 16 and before the one at 31.
  runFor(m->foodPeriod);
  EXPECT_EQ(rt.findAllWithTag("zradlo").size(), 2u);
}

TEST_F(Game, MenuButtonShowsTheLoadingScreenAndReturnsToTheMenu) {
  store.SetInt("single", 1);
  openTown("Hra 5");
  runFor(2.5);
  rt.time().timeScale = 0.0f;  // left while paused
  // The way back must not depend on scaled time, which stands still here; the menu has to load all
  // the same and the scale be back at 1 shortly after.
  mode()->menu();
  EXPECT_TRUE(mode()->loading[0]->activeSelf());
  runFor(0.3);
  EXPECT_EQ(rt.activeScene()->name, "menuNovy");
  runFor(0.1);
  EXPECT_EQ(rt.time().timeScale, 1.0f);
}
