// The scene activation helpers placed in the towns: distance-switched detail, reveal
// triggers and particles, respawning, the difficulty row and screenshots.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/gui/Widgets.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/ParticleSystem.h"
#include "rampage/RespawnController.h"
#include "rampage/SelectDifficulty.h"
#include "rampage/TownLife_fixture.h"
#include "rampage/screenshots.h"
#include "rampage/zapniParticle.h"
#include "rampage/zapniPrefab.h"
#include "rampage/zapniPrefab_trigger.h"

using namespace stomp;
using namespace stomp::testing;

namespace {

// One detail group at the origin and a dinosaur that can be moved along z, so that the dinosaur's
// z is the distance being tested.
class DetailTest : public TownLifeTest {
 protected:
  // A detail group whose far object stands at the origin, and an inactive dinosaur, as the
  // towns have them until the mode component activates one.
  DetailTest() {
    nearObj = rt.createObject("Near");
    farObj = rt.createObject("Far");
    GameObject* holder = rt.createObject("DetailGroup");
    z = holder->addComponent<zapniPrefab>();
    z->BlizkyObjekt = nearObj;
    z->VzdalenyObjekt = farObj;
    // Starts beyond both switching distances, so activating it does not by itself reveal anything.
    dino = makeDino(Vec3(0, 0, 100));
    dino->setActive(false);
  }
  GameObject* nearObj = nullptr;
  GameObject* farObj = nullptr;
  GameObject* dino = nullptr;
  zapniPrefab* z = nullptr;
};

}  // namespace

TEST_F(DetailTest, NearAndFarDetailSwitchAt40And70OnceTheDinosaurAppearsLate) {
  // With no active dinosaur there is no distance to judge by, and both objects stay hidden.
  seconds(0.3f);
  EXPECT_FALSE(nearObj->activeSelf());
  EXPECT_FALSE(farObj->activeSelf());
  seconds(1.8f);  // the dinosaur is activated 2 s into the scene
  dino->setActive(true);
  struct Step {
    float z;
    bool nearShown, farShown;
  };
  // The limits belong to the shown side: at 40 the near object is still on and at 70 the far one.
  // The far object stays on while the near one shows, and the steps run both outwards and inwards.
  const Step steps[] = {{100, false, false}, {60, false, true}, {39, true, true}, {40, true, true},
                        {55, false, true},   {70, false, true}, {71, false, false}, {20, true, true}};
  for (const Step& s : steps) {
    dino->transform().setPosition(Vec3(0, 0, s.z));
    // A little over a second, so that the group has had time to measure again after the move.
    seconds(1.05f);
    EXPECT_EQ(nearObj->activeSelf(), s.nearShown) << "at " << s.z;
    EXPECT_EQ(farObj->activeSelf(), s.farShown) << "at " << s.z;
    EXPECT_NEAR(z->distance, s.z, 1.1f);
  }
}

TEST_F(DetailTest, OnlineNothingSwitchesUntilTheLocalDinosaurExists) {
  // Zero selects online play. The fixture's own group was created before this was set, so a second
  // group is added for the test.
  rt.prefs().SetInt("single", 0);
  GameObject* other = rt.createObject("Holder");
  auto* z2 = other->addComponent<zapniPrefab>();
  z2->BlizkyObjekt = rt.createObject("Near2");
  z2->VzdalenyObjekt = rt.createObject("Far2");
  dino->setActive(true);
  // At 10 both objects would show in the offline test above, so distance cannot be what holds them
  // back.
  dino->transform().setPosition(Vec3(0, 0, 10));
  seconds(3.0f);
  EXPECT_FALSE(z2->zaply);
  EXPECT_EQ(z2->hrac.get(), nullptr) << "the tagged Player is not the room's local dinosaur";
}

TEST_F(TownLifeTest, ARevealTriggerShowsItsObjectsWhileTheDinosaurStandsInIt) {
  // Starts well outside both zones, which reach 5 units from the origin along x and z.
  GameObject* dino = makeDino(Vec3(0, 0, -30));
  addDinosaurColliders(rt, dino, 1.0f);
  GameObject* zone = rt.createObject("BalloonSpot");
  // Kept inactive while it is put together, so that the component first runs with its collider and
  // object list in place. The confetti object is built in the same way.
  zone->setActive(false);
  zone->transform().setPosition(Vec3(0, 2, 0));
  zone->addComponent<BoxCollider>(Vec3(10, 4, 10))->isTrigger = true;
  auto* reveal = zone->addComponent<zapniPrefab_trigger>();
  GameObject* balloon = rt.createObject("Balloon");
  reveal->Hideobjects.emplace_back(balloon);
  ParticleSettings ps;
  ps.rateOverTime = 30.0f;
  GameObject* popper = rt.createObject("Confetti");
  popper->setActive(false);
  popper->transform().setPosition(Vec3(0, 2, 0));
  popper->addComponent<BoxCollider>(Vec3(10, 4, 10))->isTrigger = true;
  auto* particles = popper->addComponent<ParticleSystem>(ps);
  popper->addComponent<zapniParticle>();
  // Both start from here. The balloon was created active, so the trigger has to hide it first.
  zone->setActive(true);
  popper->setActive(true);
  frames(3);
  EXPECT_FALSE(balloon->activeSelf());
  EXPECT_FALSE(particles->isPlaying());
  // A pedestrian walking in reveals nothing: only the dinosaur's collider does.
  GameObject* walker = rt.createObject("Walker");
  // Inside both boxes, with a collider and a body of its own, so it is left out for what it is and
  // not for where it stands.
  walker->transform().setPosition(Vec3(2, 1, 0));
  walker->addComponent<SphereCollider>(0.4f);
  walker->addComponent<Rigidbody>();
  frames(5);
  EXPECT_FALSE(balloon->activeSelf());
  // Moved in one jump; the following frames let physics report the contact.
  dino->transform().setPosition(Vec3(0, 1, 0));
  frames(3);
  EXPECT_TRUE(balloon->activeSelf());
  EXPECT_TRUE(particles->isPlaying());
  EXPECT_TRUE(particles->emissionEnabled());
  seconds(1.0f);
  EXPECT_TRUE(balloon->activeSelf()) << "still inside";
  // Beyond the zones on the other side, so both triggers have to notice that the dinosaur left.
  dino->transform().setPosition(Vec3(0, 1, 30));
  frames(3);
  EXPECT_FALSE(balloon->activeSelf());
  EXPECT_FALSE(particles->isPlaying());
}

TEST_F(TownLifeTest, ATriggerNamedShopHidesItsObjectsOnlyAfterASecond) {
  // The object's name selects the delayed hiding. No collider is added, so nothing can enter and
  // the hiding comes from the start alone.
  GameObject* shop = rt.createObject("Shop");
  shop->setActive(false);
  auto* reveal = shop->addComponent<zapniPrefab_trigger>();
  GameObject* goods = rt.createObject("Goods");
  reveal->Hideobjects.emplace_back(goods);
  shop->setActive(true);
  // The goods are still there at 0.9 s and gone at 1.1 s, which brackets the one-second delay.
  seconds(0.9f);
  EXPECT_TRUE(goods->activeSelf());
  seconds(0.2f);
  EXPECT_FALSE(goods->activeSelf());
}

TEST_F(TownLifeTest, RespawnDropsTheObjectOverItsRangeAtStartAndWhenItHitsTheCatchVolume) {
  GameObject* catcher = rt.createObject("Catch");
  catcher->transform().setPosition(Vec3(0, -20, 0));
  // Four units high around y -20, so its top lies at -18.
  auto* box = catcher->addComponent<BoxCollider>(Vec3(100, 4, 100));
  box->isTrigger = true;
  GameObject* barrel = rt.createObject("Barrel");
  // Inactive until the range and the catch volume are set, because the first drop happens as soon
  // as it starts.
  barrel->setActive(false);
  barrel->addComponent<SphereCollider>(0.5f);
  barrel->addComponent<Rigidbody>();
  auto* r = barrel->addComponent<RespawnController>();
  r->StartingRange = Vec4(10, 20, 4, 2);  // x 10 … 14, z 20 … 22
  r->RespawnCollider = box;
  barrel->setActive(true);
  frames(1);
  // The lower height limit is passed in. Right after the start the barrel has hardly fallen, so 19
  // will do; after the respawn it may have been falling for up to half a second, so 10 is allowed.
  auto inRange = [&](const Vec3& p, float minY) {
    return p.x >= 10 && p.x <= 14 && p.z >= 20 && p.z <= 22 && p.y >= minY && p.y <= 40;
  };
  EXPECT_TRUE(inRange(barrel->transform().position(), 19.0f));
  // Pushed off the ground's edge it falls into the catch volume and comes back.
  barrel->transform().setPosition(Vec3(40, -17.5f, 0));
  frames(30);
  EXPECT_TRUE(inRange(barrel->transform().position(), 10.0f)) << barrel->transform().position().y;
}

TEST_F(TownLifeTest, SelectDifficultyTurnsTheNamedToggleOnAndTheOthersOff) {
  GameObject* row[3];
  Toggle* t[3];
  for (int i = 0; i < 3; ++i) {
    row[i] = rt.createObject("Difficulty" + std::to_string(i));
    t[i] = row[i]->addComponent<Toggle>();
  }
  auto* d = rt.createObject("Row")->addComponent<SelectDifficulty>();
  // The same three handles, in the order easy, medium, hard, go to every operation; only the
  // operation's name decides which toggle ends up on.
  const Args args{row[0]->handle(), row[1]->handle(), row[2]->handle()};
  const char* ops[3] = {"SelectEasy", "SelectMed", "SelectHard"};
  for (int which = 0; which < 3; ++which) {
    ASSERT_EQ(d->call(ops[which], args), CallStatus::Ok);
    // All three are checked after each call, so the toggle left on by the previous one must have
    // been turned off.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t[i]->isOn(), i == which) << ops[which];
  }
}

TEST(screenshots, NumbersOnFromTheShotsAlreadyInTheDirectory) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "stomptown_shots_test";
  // Files left behind by an interrupted run would change the numbers.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  EXPECT_EQ(screenshots::lastShotIn(dir.string()), 0);
  // The highest number counts, not the last name in text order, where screen7.png comes after
  // screen12.png. screenX.png has no number to offer.
  for (const char* name : {"screen1.png", "screen7.png", "screen12.png", "screenX.png", "screen3.jpg", "other9.png"})
    std::ofstream(dir / name) << "x";
  EXPECT_EQ(screenshots::lastShotIn(dir.string()), 12);
  // A missing directory gives 0, just as an empty one does.
  EXPECT_EQ(screenshots::lastShotIn((dir / "missing").string()), 0);
  std::filesystem::remove_all(dir);
}

TEST(screenshots, TheKeyNumbersOnInTheDataDirectoryAndSpaceLogsOncePerPress) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "stomptown_shots_key_test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "screen4.png") << "x";  // from an earlier scene
  std::vector<std::string> lines;
  {
    // The store's file lies in the test directory, which makes that the data directory for the
    // screenshots. The inner block ends the runtime and the store before the directory is removed.
    PrefsStore store((dir / PrefsStore::kFileName).string());
    Runtime rt(&store);
    auto* shots = rt.createObject("Screenshots")->addComponent<screenshots>();
    Log::setSink([&](LogLevel, const std::string& line) { lines.push_back(line); });
    // With a null key only time passes and keys keep their state, which is how a held key is made.
    auto frame = [&](const char* key, bool down) {
      rt.input().beginFrame();
      if (key) rt.input().setKey(key, down);
      rt.frame(1.0f / 60.0f);
    };
    // The component needs this first frame to start and read the directory.
    frame(nullptr, false);
    EXPECT_EQ(shots->counter, 4) << "numbering goes on from the shots already there";
    frame("Space", true);
    for (int i = 0; i < 10; ++i) frame(nullptr, false);  // held
    frame("Space", false);
    // One press takes the counter from 4 to 5, the number expected in the logged path.
    frame("G", true);
    frame("G", false);
    // The sink refers to locals of this test, so it is taken out before they go.
    Log::setSink({});
    EXPECT_EQ(shots->counter, 5);
  }
  int spaces = 0, shotsLogged = 0;
  for (const std::string& l : lines) {
    // Adds 1 for each match. Ending in "] space" means that the message is that word and nothing
    // else.
    spaces += l.ends_with("] space");
    shotsLogged += l.find((dir / "screen5.png").string()) != std::string::npos;
  }
  EXPECT_EQ(spaces, 1);
  EXPECT_EQ(shotsLogged, 1) << "the next number, in the data directory (headless: not taken, and said so)";
  std::filesystem::remove_all(dir);
}
