/*
 * Tests the feeding cycle of a character and the kills it earns or loses. The Hunger tests run a
 * local scene frame by frame: food drains to zero, a meal locks the controls and refills it, then
 * hunger resumes. The FedPlayer tests put the same component on a networked object, where kills
 * are a player property and skate calls reach other peers. Those tests wait for a condition after
 * each change instead of reading the result at once.
 */
#include "multiplayer/prenosinfa.h"

#include <gtest/gtest.h>

#include "platform/controls/Joystick.h"
#include "platform/gui/Widgets.h"
#include "platform/physics/BoxCollider.h"
#include "platform/store/PrefsStore.h"
#include "support/NetCopy.h"
#include "support/NetTestKit.h"

using namespace stomp;
using namespace stomp::testing;

namespace {

// A fed character with its interface, the way a scene sets one up.
struct Kitten {
  // The language is stored before the component is added, so its texts can depend on it from the
  // first frame. The objects belong to rt, and the struct just keeps pointers to them.
  explicit Kitten(Runtime& rt, int language = 0) {
    rt.prefs().SetInt("language", language);
    place = rt.createObject("FeedingPlace");
    place->setTag("Respawn");
    // The meal moves the character here, which is why the hunger test expects z = 50 and x within
    // 2 of 50.
    place->transform().setPosition(Vec3(50, 0, 50));
    GameObject* o = rt.createObject("Kitten");
    canvas = rt.createObject("JoystickCanvas");
    stick = rt.createObject("Stick", canvas)->addComponent<Joystick>();
    panel = rt.createObject("Eating");
    panel->setActive(false);
    bowl = rt.createObject("Bowl");
    bowl->setActive(false);
    for (auto& l : labels) l = rt.createObject("Label")->addComponent<Label>();
    labels[2]->text = "FOOD";
    bar = rt.createObject("FoodBar")->addComponent<Slider>();
    p = o->addComponent<prenosinfa>();
    p->player = o;
    p->joystick = canvas;
    p->joystick2 = stick;
    p->GUIzrani = panel;
    p->miska = bowl;
    for (size_t i = 0; i < 3; ++i) p->casLabel[i] = labels[i];
    p->foodSlider = bar;
  }
  prenosinfa* p;
  GameObject *place, *canvas, *panel, *bowl;
  Joystick* stick;
  std::array<Label*, 3> labels{};
  Slider* bar;
};

// The small margin absorbs rounding in the summed float time, which could otherwise add a frame: 1
// s at 0.02 gives 50 frames.
void runFor(Runtime& rt, float seconds, float dt = 0.02f) {
  for (float t = 0.0f; t < seconds - 1e-4f; t += dt) rt.frame(dt);
}

}  // namespace

TEST(Hunger, FoodFallsByOneASecondAndAnEmptyBowlStartsTheTenSecondMeal) {
  Runtime rt;
  Kitten k(rt);
  rt.frame(0.02f);
  EXPECT_EQ(k.p->jidlo, 120.0f);
  EXPECT_EQ(k.p->Wait, "Wait:");
  EXPECT_EQ(k.labels[1]->text, "Your kitten is hungry. Wait until your kitten is fed.");
  EXPECT_EQ(k.labels[2]->text, "FOOD") << "English keeps the scene's caption";
  runFor(rt, 60.0f);
  // 120 less one per second for 60 s is about 60. The margin allows for the tick that may still be
  // due.
  EXPECT_NEAR(k.p->jidlo, 61.0f, 1.0f);
  EXPECT_NEAR(k.bar->value(), k.p->jidlo / 300.0f, 1e-6f);
  // One tick a second, each taken on the first frame past the second: empty at 120 … 123 s.
  float emptyAt = 0.0f;
  // 4000 frames are 80 s, so with the 60 s already run the loop gives up at about 140 s, well past
  // the expected end.
  for (int f = 0; f < 4000 && !k.p->konec; ++f) {
    rt.frame(0.02f);
    emptyAt = static_cast<float>(rt.time().time);
  }
  EXPECT_GE(emptyAt, 120.0f);
  EXPECT_LE(emptyAt, 123.0f);
  EXPECT_EQ(k.p->jidlo, 0.0f);
  // The empty bowl sets konec first and zere follows a moment later, so both states are checked
  // around the 0.32 s wait.
  EXPECT_FALSE(k.p->zere);
  runFor(rt, 0.32f);
  EXPECT_TRUE(k.p->zere);
  EXPECT_FALSE(k.canvas->activeSelf());
  EXPECT_EQ(k.stick->speedVertical, 0.0f);
  EXPECT_EQ(k.stick->speedHorizontal, 0.0f);
  EXPECT_TRUE(k.panel->activeSelf());
  EXPECT_TRUE(k.bowl->activeSelf());
  // The first colon belongs to the Wait text and the second to the countdown, hence the doubled
  // one.
  EXPECT_EQ(k.labels[0]->text, "Wait:: 0:10");
  const Vec3 at = k.p->player->transform().position();
  EXPECT_EQ(at.y, 0.0f);
  EXPECT_EQ(at.z, 50.0f);
  EXPECT_GE(at.x, 48.0f);
  EXPECT_LE(at.x, 52.0f);
  struct Step {
    float after;
    float food;
    // The meal adds 20 a second: after 1 + 1 + 5 + 2 = 9 s the food is 9 * 20 = 180 and the
    // countdown shows 1. The tenth second ends the meal and adds nothing.
    const char* label;
  } steps[] = {{1.0f, 20, "Wait:: 0:9"}, {1.0f, 40, "Wait:: 0:8"}, {5.0f, 140, "Wait:: 0:3"}, {2.0f, 180, "Wait:: 0:1"}};
  for (const Step& s : steps) {
    runFor(rt, s.after);
    EXPECT_EQ(k.p->jidlo, s.food) << s.label;
    EXPECT_EQ(k.labels[0]->text, s.label);
    EXPECT_TRUE(k.p->konec) << "no hunger tick while eating";
  }
  runFor(rt, 1.0f);
  EXPECT_FALSE(k.p->zere);
  EXPECT_FALSE(k.p->konec);
  EXPECT_TRUE(k.canvas->activeSelf());
  EXPECT_FALSE(k.panel->activeSelf());
  EXPECT_EQ(k.stick->speedVertical, 1.3f);
  EXPECT_EQ(k.stick->speedHorizontal, 90.0f);
  // Hunger goes on from 180; its last tick was before the meal, so the first comes at once.
  runFor(rt, 3.1f);
  // One tick at once and three more in 3.1 s take 4 from 180.
  EXPECT_EQ(k.p->jidlo, 176.0f);
}

TEST(Hunger, AFoodItemAddsSixtyUpToThreeHundred) {
  Runtime rt;
  Kitten k(rt);
  rt.frame(0.02f);
  GameObject* item = rt.createObject("Fish");
  item->setTag("multiItem");
  auto* c = item->addComponent<BoxCollider>(Vec3(1));
  // 280 + 60 would be 340 and is capped at 300. The handler is called directly and no frame runs
  // in between, so hunger cannot disturb the numbers.
  for (auto [before, after] : {std::pair{280.0f, 300.0f}, {200.0f, 260.0f}, {300.0f, 300.0f}}) {
    k.p->jidlo = before;
    k.p->onTriggerEnter(*c);
    EXPECT_EQ(k.p->jidlo, after) << before;
  }
}

TEST(Hunger, EachLanguageHasItsTextsAndRussianItsFont) {
  struct Case {
    int language;
    const char* wait;
    const char* caption;
  } cases[] = {{1, "Подождите:", "питание"}, {2, "Esperar:", "comida"}, {3, "Espere:", "comida"}, {7, "Wait", "FOOD"}};
  for (const Case& c : cases) {
    Runtime rt;
    Kitten k(rt, c.language);
    rt.frame(0.02f);
    EXPECT_EQ(k.p->Wait, c.wait) << c.language;
    EXPECT_EQ(k.labels[2]->text, c.caption) << c.language;
    // Comparing two booleans checks both directions: Russian has the font and the other languages
    // do not.
    EXPECT_EQ(k.labels[0]->font == "ruskyFont", c.language == 1) << c.language;
    if (c.language == 1) {
      EXPECT_EQ(k.labels[2]->fontSize, 25.0f);
    }
  }
  EXPECT_EQ(rewardSlotOf("Pisk1"), 2);
  EXPECT_EQ(rewardSlotOf("trigger_skluzavka4"), 7);
  EXPECT_EQ(rewardSlotOf("trampolina"), 8);
  // A name without a reward gives slot 0.
  EXPECT_EQ(rewardSlotOf("bench"), 0);
}

namespace {

// Stands for the character's skate handling.
class SkateRider : public Component {
  STOMP_COMPONENT(SkateRider)
 public:
  static void registerOperations(OperationBuilder<SkateRider>& ops) {
    ops.add("nasednoutNaSkate2", &SkateRider::on).add("sesednoutZeSkate2", &SkateRider::off);
  }
  void on() { notes.push_back("on"); }
  void off() { notes.push_back("off"); }
  std::vector<std::string> notes;
};

class FedPlayer : public ::testing::Test {
 protected:
  FedPlayer() : server(gameProtocol()), a(server.port(), "DINO 1") {
    // The template has to be registered before SetUp instantiates it by name.
    a.rt.registerTemplate("veloc", [](Runtime& r) {
      GameObject* o = r.createObject("veloc");
      o->addComponent<NetworkedObject>();
      o->addComponent<prenosinfa>()->player = o;
      o->addComponent<SkateRider>();
      return o;
    });
  }
  void SetUp() override {
    ASSERT_TRUE(enter(a, "CITY  3", true));
    a.s.setLocalPlayerProperties({{"Kills", int32_t{100}}});
    const int id = a.s.instantiate("veloc", Vec3(0), kIdentityRotation);
    p = a.s.views().at(id).object->gameObject().getComponent<prenosinfa>();
    // The tests measure changes against 100, so that value must be readable before they begin.
    ASSERT_TRUE(until({&a}, [&] { return kills() == 100; }));
  }
  // Returns -1 while the player or the property is unknown, which keeps that state apart from a
  // real 0. Player 1 is the fixture's own copy, the first to enter the room.
  int kills() const {
    const net::Props* props = a.s.playerProperties(1);
    return props && props->count("Kills") ? std::get<int32_t>(props->at("Kills")) : -1;
  }
  TestServer server;
  Copy a;
  prenosinfa* p = nullptr;
};

}  // namespace

TEST_F(FedPlayer, ARewardSlotPaysOnceInTenSeconds) {
  GameObject* slide = a.rt.createObject("Pisk1");
  auto* c = slide->addComponent<BoxCollider>(Vec3(1));
  p->onTriggerEnter(*c);
  p->onTriggerEnter(*c);
  ASSERT_TRUE(until({&a}, [&] { return kills() != 100; }));
  const int once = kills();
  // One payment is 25 to 74 kills, so 100 becomes 125 to 174.
  EXPECT_GE(once, 125);
  EXPECT_LT(once, 175);
  for (int i = 0; i < 60 * 9; ++i) a.step();  // 9 s: still cooling down
  p->onTriggerEnter(*c);
  // The condition cannot come true, so this runs to its limit and gives an unwanted payment time
  // to show up.
  until({&a}, [] { return false; }, 300);
  EXPECT_EQ(kills(), once);
  // At 60 steps a second, 540 + 70 steps make about 10.2 s, just past the ten-second pause.
  for (int i = 0; i < 70; ++i) a.step();
  p->onTriggerEnter(*c);
  ASSERT_TRUE(until({&a}, [&] { return kills() != once; }));
  EXPECT_GE(kills(), once + 25);
}

TEST_F(FedPlayer, AStarvingPlayerLosesFourHundredButNeverGoesBelowZero) {
  // Set by hand to avoid running two minutes of hunger first.
  p->konec = true;
  p->zrani();
  ASSERT_TRUE(until({&a}, [&] { return kills() == 0; }));
  p->konec = false;
  p->prenos(30);
  // 100 - 400 is stored as 0, not -300. Adding 30 shows this, since a hidden debt would leave the
  // total below 30.
  ASSERT_TRUE(until({&a}, [&] { return kills() == 30; }));
}

TEST_F(FedPlayer, APlayerWhoJoinsAfterAMountSeesTheSkate) {
  p->Skate();
  EXPECT_TRUE(p->naSkatu);
  Copy late(server.port(), "DINO 2");
  // The late copy needs its own template before it enters, because it has to build the object that
  // already exists in the room.
  late.rt.registerTemplate("veloc", [](Runtime& r) {
    GameObject* o = r.createObject("veloc");
    o->addComponent<NetworkedObject>();
    o->addComponent<prenosinfa>();
    o->addComponent<SkateRider>();
    return o;
  });
  // Gives the mount time to reach the server before the second player joins, so that player can
  // learn of it only from the buffered call.
  until({&a}, [] { return false; }, 200);
  ASSERT_TRUE(enter(late, "CITY  3", false));
  // The view id is the same on both copies, whereas the object pointers belong to one runtime
  // each.
  const int view = p->gameObject().getComponent<NetworkedObject>()->viewId;
  // Looks the object up again on each call and returns null until the late copy has built it.
  auto rider = [&]() -> SkateRider* {
    auto it = late.s.views().find(view);
    return it != late.s.views().end() && it->second.object ? it->second.object->gameObject().getComponent<SkateRider>() : nullptr;
  };
  ASSERT_TRUE(until({&a, &late}, [&] { return rider() && rider()->notes.size() == 1; }));
  EXPECT_EQ(rider()->notes, std::vector<std::string>{"on"});
  p->SkateZesednout();
  ASSERT_TRUE(until({&a, &late}, [&] { return rider()->notes.size() == 2; }));
  EXPECT_EQ(rider()->notes.back(), "off");
}
