// The town's map in the HUD: what it counts and where it puts things.
#include "rampage/Minimap.h"

#include <gtest/gtest.h>

#include "support/TownRuntime.h"

#include "content/Content.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/gui/GuiSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/store/PrefsStore.h"
#include "rampage/Destrukce_domu.h"

using namespace stomp;

namespace {

// Loads the whole town scene for each test and runs it until the map can be found. The store is
// declared before the runtime because the runtime is given its address: it must be built first and
// destroyed last.
class Map : public ::testing::Test {
 protected:
  Map() : rt(&store) {
    gui = stomp::testing::prepareTownRuntime(rt, 4, true);
    // These settings go in before the scene is loaded, so that its set-up can read them.
    store.SetInt("single", 1);
    store.SetInt("selectedDino", 0);
    rt.loadSceneAsync("Hra 2");
    runFor(6.0);
    map = rt.findComponent<Minimap>();
  }
  void runFor(double seconds) {
    // Adding 0.5 rounds to the nearest frame, so a product that falls just short of a whole number
    // does not lose one.
    for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) rt.frame(1.0f / 60.0f);
  }
  int tagged(const char* tag) { return static_cast<int>(rt.findAllWithTag(tag).size()); }

  PrefsStore store;
  Runtime rt;
  GuiSystem* gui = nullptr;
  Minimap* map = nullptr;
  // As a member it is built before the constructor's body runs, so it also captures what the scene
  // logs while loading.
  LogCapture log;
};

}  // namespace

TEST_F(Map, ShowsInTheLowerRightCornerAndCountsWhatTheTownHolds) {
  ASSERT_NE(map, nullptr);
  ASSERT_TRUE(map->visible());
  const Vec2 screen = rt.screenSize();
  const Rect r = map->rect(screen);
  EXPECT_GT(r.x, screen.x * 0.6f);
  // Screen y grows downwards, so the lower part of the screen has the larger values.
  EXPECT_GT(r.y, screen.y * 0.5f);
  EXPECT_LE(r.max().x, screen.x);
  EXPECT_LE(r.max().y, screen.y);
  EXPECT_EQ(map->housesStanding(), tagged("Rigid"));
  // Without this the comparison with the tag count would also hold for an empty town.
  EXPECT_GT(map->housesStanding(), 10);
  EXPECT_EQ(map->housesFallen(), 0);
  EXPECT_EQ(map->cars(), tagged("auto"));
  EXPECT_GT(map->cars(), 0);
  EXPECT_EQ(map->food(), tagged("zradlo"));
  EXPECT_EQ(map->otherPlayers(), 0) << "alone in town";
  ASSERT_TRUE(map->hasPlayer());
  // The dump shows the same counts.
  EXPECT_NE(gui->dump().find("widget minimap"), std::string::npos);
}

TEST_F(Map, AFallenHouseStaysOnTheMapAsRubble) {
  ASSERT_NE(map, nullptr);
  // Read before the houses fall, since both must leave this count and appear in the fallen one.
  const int before = map->housesStanding();
  std::vector<GameObject*> houses = rt.findAllWithTag("Rigid");
  ASSERT_GE(houses.size(), 2u);
  houses[0]->getComponent<Destrukce_domu>()->Kill();
  houses[1]->getComponent<Destrukce_domu>()->Kill();
  runFor(0.3);
  EXPECT_EQ(map->housesStanding(), before - 2);
  EXPECT_EQ(map->housesFallen(), 2);
}

TEST_F(Map, ThePlayersDotFollowsTheDinosaurNorthUp) {
  ASSERT_NE(map, nullptr);
  GameObject* dino = rt.findWithTag("Player");
  ASSERT_NE(dino, nullptr);
  const Rect r = map->rect(rt.screenSize());
  // The world's origin must land on the centre of the map's rectangle, within 2 pixels.
  dino->transform().setPosition(Vec3(0, 0.2f, 0));
  runFor(0.2);
  const Vec2 middle = map->toMap(map->playerPosition(), r);
  EXPECT_NEAR(middle.x, r.center().x, 2.0f);
  EXPECT_NEAR(middle.y, r.center().y, 2.0f);
  // Thirty metres north (+z) and east (+x): up and to the right on the map.
  dino->transform().setPosition(Vec3(30, 0.2f, 30));
  runFor(0.2);
  const Vec2 moved = map->toMap(map->playerPosition(), r);
  EXPECT_GT(moved.x, middle.x + 5.0f);
  // North is a smaller y on the screen, so moving towards +z must lower the value.
  EXPECT_LT(moved.y, middle.y - 5.0f);
  EXPECT_TRUE(r.contains(moved));
}

TEST_F(Map, OtherPlayersShowApartFromTheOwnDinosaur) {
  ASSERT_NE(map, nullptr);
  // Another player's copy, as the room retags it, and one still tagged like ours but with no
  // controller running.
  GameObject* other = rt.createObject("OtherPlayer");
  other->setTag("Remote");
  other->transform().setPosition(Vec3(-20, 0.2f, 10));
  GameObject* second = rt.createObject("SecondPlayer");
  second->setTag("Player");
  second->transform().setPosition(Vec3(20, 0.2f, -10));
  runFor(0.2);
  // Both objects count, whatever their tag: sharing the "Player" tag is not enough to be taken for
  // the own dinosaur.
  EXPECT_EQ(map->otherPlayers(), 2);
  EXPECT_TRUE(map->hasPlayer());
  // The own position must not have jumped to the other player's copy.
  EXPECT_GT(glm::length(map->playerPosition() - other->transform().position()), 1.0f);
}
