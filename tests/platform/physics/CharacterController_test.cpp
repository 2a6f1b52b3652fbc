/*
 * Moves a capsule character through small scenes and checks where it ends up, what it reports
 * touching and which contact events are raised. Each scene is built first; then frames alternate
 * with move or simpleMove calls, because the character only travels when told to. Expected
 * positions come from the geometry: a capsule of radius 0.5 and height 2 stops its own half size
 * plus a thin skin away from a surface.
 */
#include "platform/physics/CharacterController.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "tests/platform/physics/PhysicsFixture.h"

using namespace stomp;
using namespace stomp::testing;

namespace {

class CharacterControllerTest : public PhysicsTest {
 protected:
  // Tests with a floor mostly start at y = 1.02, just above the resting height of 1 plus the skin,
  // so there is hardly any fall before the walk begins.
  CharacterController* dino(const Vec3& pos) {
    GameObject* o = make("dino", pos);
    o->setTag("Player");
    return o->addComponent<CharacterController>();
  }
  // Moves like the player controller does: a step across plus a little gravity, per frame.
  void walk(CharacterController* cc, const Vec3& perFrame, int frames) {
    // perFrame is a displacement, not a speed: 0.1 over 60 frames asks for 6 units whatever the
    // frame time is.
    for (int i = 0; i < frames; ++i) {
      rt.frame(1.0f / 60.0f);
      cc->move(perFrame + Vec3(0, -0.05f, 0));
    }
  }
};

}  // namespace

TEST_F(CharacterControllerTest, FallsOntoAFloorAndIsGrounded) {
  floor();
  CharacterController* cc = dino(Vec3(0, 3, 0));
  rt.frame(1.0f / 60.0f);
  // No speed is passed in, yet the velocity turns downward: simpleMove adds gravity itself. The
  // capsule's bottom starts 2 units up, so one frame cannot reach the floor.
  cc->simpleMove(Vec3(0.0f));
  EXPECT_FALSE(cc->isGrounded());
  EXPECT_LT(cc->velocity().y, 0.0f);
  for (int i = 0; i < 120; ++i) {
    rt.frame(1.0f / 60.0f);
    cc->simpleMove(Vec3(0.0f));
  }
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_TRUE(cc->collisionFlags() & CollidedBelow);
  // Capsule of height 2 centred on the object: its bottom rests a skin above the floor.
  EXPECT_NEAR(cc->transform().position().y, 1.0f + cc->skinWidth, 0.01f);
  EXPECT_NEAR(cc->velocity().y, 0.0f, 0.05f);
}

TEST_F(CharacterControllerTest, IsNotGroundedInTheAir) {
  CharacterController* cc = dino(Vec3(0, 3, 0));
  for (int i = 0; i < 10; ++i) {
    rt.frame(1.0f / 60.0f);
    // simpleMove returns the grounded state and takes a speed per second, which is why the
    // velocity below reads 1 and not 1/60.
    EXPECT_FALSE(cc->simpleMove(Vec3(1, 0, 0)));
  }
  EXPECT_LT(cc->transform().position().y, 3.0f);
  EXPECT_NEAR(cc->velocity().x, 1.0f, 1e-3f);
}

TEST_F(CharacterControllerTest, SlidesAlongAWall) {
  floor();
  staticBox("wall", Vec3(0, 2, 3), Vec3(100, 4, 1));  // its face is at z = 2.5
  CharacterController* cc = dino(Vec3(0, 1.02f, 0));
  walk(cc, Vec3(0.1f, 0, 0.1f), 100);
  const Vec3 p = cc->transform().position();
  EXPECT_NEAR(p.x, 10.0f, 0.05f);  // the part along the wall is kept in full
  // The wall face at 2.5 less the radius of 0.5 gives 2.0 as the furthest centre; the skin holds
  // it slightly short of that.
  EXPECT_LE(p.z, 2.0f);
  EXPECT_GT(p.z, 1.9f);
  EXPECT_TRUE(cc->collisionFlags() & CollidedSides);
  EXPECT_TRUE(cc->isGrounded());
}

TEST_F(CharacterControllerTest, IsBlockedByABoxInItsWay) {
  floor();
  staticBox("house", Vec3(0, 1, 3), Vec3(1, 2, 1));
  CharacterController* cc = dino(Vec3(0, 1.02f, 0));
  walk(cc, Vec3(0, 0, 0.1f), 60);
  const Vec3 p = cc->transform().position();
  // The walk asks for 6 units but ends at the box: its centre at 3, less half its depth, less the
  // capsule radius, less the skin.
  EXPECT_NEAR(p.z, 3.0f - 0.5f - 0.5f - cc->skinWidth, 0.03f);
  EXPECT_NEAR(p.x, 0.0f, 0.01f);
  EXPECT_NEAR(p.y, 1.0f + cc->skinWidth, 0.02f);
}

TEST_F(CharacterControllerTest, ClimbsStepsUpToItsStepOffsetOnly) {
  struct Case {
    float height;
    bool climbs;
  };
  // Each height gets a Runtime of its own, so nothing carries over from one case to the next.
  for (const Case c : {Case{0.2f, true}, Case{0.6f, false}}) {
    Runtime local;
    auto* ps = local.addSystem<PhysicsSystem>();
    GameObject* f = local.createObject("floor");
    f->transform().setPosition(Vec3(0, -0.5f, 0));
    f->addComponent<BoxCollider>(Vec3(100, 1, 100));
    GameObject* step = local.createObject("step");
    step->transform().setPosition(Vec3(0, c.height / 2, 5));
    // The step reaches from z = 2 to z = 8. The walk of 6 units ends on top of it if it is
    // climbed; otherwise the capsule stops near 2 - 0.5 = 1.5.
    step->addComponent<BoxCollider>(Vec3(10, c.height, 6));
    GameObject* d = local.createObject("dino");
    d->transform().setPosition(Vec3(0, 1.02f, 0));
    auto* cc = d->addComponent<CharacterController>();
    for (int i = 0; i < 60; ++i) {
      local.frame(1.0f / 60.0f);
      cc->move(Vec3(0, -0.05f, 0.1f));
    }
    const Vec3 p = d->transform().position();
    if (c.climbs) {
      EXPECT_GT(p.z, 5.0f) << c.height;
      EXPECT_NEAR(p.y, 1.0f + c.height + cc->skinWidth, 0.03f) << c.height;
    } else {
      EXPECT_LT(p.z, 1.6f) << c.height;
      EXPECT_NEAR(p.y, 1.0f + cc->skinWidth, 0.03f) << c.height;
    }
    EXPECT_TRUE(cc->isGrounded()) << c.height;
    (void)ps;
  }
}

TEST_F(CharacterControllerTest, GetsTriggerContactsFromVolumesAndCollisionContactsFromProps) {
  floor();
  GameObject* food = staticBox("food", Vec3(0, 1, 3), Vec3(1, 1, 1), true);
  food->setTag("zradlo");
  GameObject* prop = staticBox("barrel", Vec3(0, 1, 8), Vec3(1, 2, 1));
  prop->setTag("wood");
  CharacterController* cc = dino(Vec3(0, 1.02f, 0));
  log(&cc->gameObject());
  log(prop);
  log(food);
  // 120 moves of 0.1 ask for 12 units, enough to pass through the food at z = 3 and still be
  // pushing on the barrel, whose near face is at 7.5, when the loop ends.
  for (int i = 0; i < 120; ++i) {
    rt.frame(0.02f);
    cc->move(Vec3(0, -0.05f, 0.1f));
  }
  // Journal lines name the receiver, the event and the other object, so one contact is expected
  // once from each side.
  EXPECT_EQ(journal.count("dino trigger-enter food"), 1);
  EXPECT_EQ(journal.count("food trigger-enter dino"), 1);
  // The capsule overlaps the food for about 2 units, its own width plus the box's depth, or some
  // 20 frames. More than 5 is a loose lower limit.
  EXPECT_GT(journal.count("dino trigger-stay food"), 5);
  EXPECT_EQ(journal.count("dino trigger-exit food"), 1);
  EXPECT_EQ(journal.count("dino collision-enter barrel"), 1);
  EXPECT_EQ(journal.count("barrel collision-enter dino"), 1);
  EXPECT_EQ(journal.count("dino collision-exit barrel"), 0);  // still pressing against it
  EXPECT_LT(journal.indexOf("dino trigger-enter food"), journal.indexOf("dino collision-enter barrel"));
  EXPECT_LT(cc->transform().position().z, 7.0f);
}

TEST_F(CharacterControllerTest, ShovesDynamicBodiesInsteadOfStoppingAtThem) {
  floor();
  GameObject* crate = make("crate", Vec3(0, 0.5f, 3));
  crate->addComponent<BoxCollider>(Vec3(1.0f));
  crate->addComponent<Rigidbody>();
  CharacterController* cc = dino(Vec3(0, 1.02f, 0));
  walk(cc, Vec3(0, 0, 0.05f), 90);
  // The crate's near face starts at z = 2.5, so a crate that held firm would stop the capsule near
  // 2. Getting past 3 means that it gave way.
  EXPECT_GT(cc->transform().position().z, 3.0f);
  EXPECT_GT(crate->transform().position().z, 3.4f);
}

TEST_F(CharacterControllerTest, MovingADisabledControllerLogsAndStaysPut) {
  CharacterController* cc = dino(Vec3(0, 1, 0));
  cc->setEnabled(false);
  LogCapture logs;
  EXPECT_EQ(cc->move(Vec3(1, 0, 0)), CollidedNone);
  EXPECT_TRUE(logs.contains("CharacterController on dino"));
  EXPECT_EQ(cc->transform().position(), Vec3(0, 1, 0));
}

TEST_F(CharacterControllerTest, PushesOutOfGeometryThatMovedIntoIt) {
  floor();
  CharacterController* cc = dino(Vec3(0, 1.02f, 0));
  GameObject* door = staticBox("door", Vec3(0.8f, 1, 0), Vec3(1, 2, 1));  // overlaps the capsule by 0.2
  (void)door;
  rt.frame(1.0f / 60.0f);
  // The move has no sideways part, so any change in x comes from being pushed out of the door. Its
  // near face is at 0.3, which puts the capsule's centre at -0.2 or less.
  cc->move(Vec3(0.0f, -0.01f, 0.0f));
  EXPECT_LE(cc->transform().position().x, 0.8f - 0.5f - 0.5f + 1e-3f);
}
