/*
 * Checks what the dinosaur's tail does to the things it touches, through real contacts and not by
 * calling a handler. The fixture puts a dinosaur with its colliders at the origin; each test
 * places a pedestrian or a car where the tail can reach it, runs frames, and reads tags, colliders
 * and positions. The last test checks the collider by which other characters find the player.
 */
#include "rampage/ocas.h"

#include <gtest/gtest.h>

#include "platform/paths/PathFollower.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "rampage/TownLife_fixture.h"
#include "rampage/vypniPostavu.h"

using namespace stomp;
using namespace stomp::testing;

namespace {

class TailTest : public TownLifeTest {
 protected:
  TailTest() {
    dino = makeDino(Vec3(0.0f));
    addDinosaurColliders(rt, dino, 1.0f);
  }
  // A pedestrian as the towns build them: a home, and under it the walker with its body.
  GameObject* pedestrian(const Vec3& home, const Vec3& standing) {
    // The home and the standing place are separate, so a test can tell a pedestrian sent home from
    // one that never moved. The component gets the body as its child and switches the objects
    // below it, Torso and Head, which the tests read as children 0 and 1.
    GameObject* h = rt.createObject("PedestrianHome");
    h->transform().setPosition(home);
    GameObject* p = rt.createObject("Man", h);
    p->setTag("male");
    p->transform().setPosition(standing);
    p->addComponent<CapsuleCollider>(0.35f, 1.8f);
    p->addComponent<Rigidbody>()->setFreezeRotation(true);
    GameObject* body = rt.createObject("Body", p);
    rt.createObject("Torso", body)->addComponent<MeshRenderer>(Mesh::box(Vec3(0.5f)), nullptr);
    rt.createObject("Head", body)->addComponent<MeshRenderer>(Mesh::sphere(0.2f), nullptr);
    p->addComponent<vypniPostavu>()->child = body;
    return p;
  }
  int ragdolls() const {
    int n = 0;
    // Only objects without a parent count, so a part of the same name inside a ragdoll would not
    // be taken for another one.
    for (GameObject* o : rt.allObjects()) n += o->name() == "RagdollMale" && !o->parent();
    return n;
  }
  GameObject* dino = nullptr;
};

}  // namespace

TEST_F(TailTest, ASwipedPedestrianFallsAsARagdollAndIsBackAtHome10SecondsLater) {
  const Vec3 home(6, 0.9f, -2.6f);
  GameObject* man = pedestrian(home, Vec3(0, 0.9f, -2.8f));  // where the tail is
  GameObject* body = man->children()[0];
  frames(3);
  EXPECT_EQ(ragdolls(), 1);
  EXPECT_FALSE(body->children()[0]->activeSelf());
  EXPECT_FALSE(man->getComponent<CapsuleCollider>()->enabled()) << "further swipes pass through it";
  // The pedestrian is moved home at the swipe itself, while still hidden, not when the ten seconds
  // are over.
  EXPECT_NEAR(glm::length(man->transform().position() - home), 0.0f, 0.01f);
  seconds(4.5f);
  EXPECT_EQ(ragdolls(), 0) << "the ragdoll goes after 4 s";
  // Three frames, 4.5 s and 5.0 s make about 9.55 s, just short of the return; the 0.6 s below
  // passes the 10 s mark.
  seconds(5.0f);
  EXPECT_FALSE(body->children()[0]->activeSelf());
  seconds(0.6f);
  EXPECT_TRUE(body->children()[0]->activeSelf());
  EXPECT_TRUE(body->children()[1]->activeSelf());
  EXPECT_TRUE(man->getComponent<CapsuleCollider>()->enabled());
  EXPECT_LT(glm::length(man->transform().position() - home), 0.5f);
}

TEST_F(TailTest, ADrivingCarSwipedLosesItsPathAndCountsAsWood) {
  GameObject* car = makeCar(Vec3(-20, 0, -3.5f));
  auto* path = car->getComponent<PathFollower>();
  path->setPath({Vec3(-20, 0.95f, -3.5f), Vec3(20, 0.95f, -3.5f)});
  // Without looping the car makes a single pass by the tail: 40 units at 8 per second, about 5 s.
  path->loop = false;
  path->speed = 8.0f;
  // Stops at the first frame on which the tag has changed. The limit of 400 frames makes a missed
  // swipe fail below instead of hanging.
  for (int i = 0; i < 400 && car->compareTag("auto"); ++i) frames(1);
  EXPECT_EQ(car->tag(), "wood");
  EXPECT_FALSE(path->hasPath());
  EXPECT_TRUE(path->enabled()) << "the tail clears the path only";
  EXPECT_LT(car->transform().position().x, 4.0f) << "it stopped where the tail met it";
  EXPECT_EQ(rt.prefs().GetInt("SkoreDomy"), 0) << "the tail scores nothing";
}

TEST_F(TailTest, ThePlayerNinjaColliderFollowsTheDinosaur) {
  GameObject* ninja = rt.findWithTag("PlayerNinja");
  ASSERT_NE(ninja, nullptr);
  EXPECT_EQ(ninja->parent(), dino);
  dino->transform().setPosition(Vec3(30, 1, 10));
  // Read without running a frame, so the collider has to move as a child of the dinosaur and not
  // by an update of its own.
  EXPECT_NEAR(ninja->transform().position().x, 30.0f, 1e-4f);
  EXPECT_NEAR(ninja->transform().position().z, 10.0f, 1e-4f);
}
