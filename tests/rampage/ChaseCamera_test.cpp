// The chase camera: where it sits, how it pulls in before walls, its shake, and a walk along
// every street of the busiest town in which it never ends up inside a house.
#include "rampage/ChaseCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "content/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/store/PrefsStore.h"

using namespace stomp;

namespace {

// A bare world: a target tagged Player and the camera, nothing else.
class Chase : public ::testing::Test {
 protected:
  Chase() {
    rt.addSystem<PhysicsSystem>();
    target = rt.createObject("dino");
    target->setTag("Player");
    GameObject* cam = rt.createObject("Main Camera");
    cam->transform().setPosition(Vec3(0, 10, -16));
    camera = cam->addComponent<Camera>();
    chase = cam->addComponent<ChaseCamera>();
  }
  void runFor(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) rt.frame(1.0f / 60.0f);
  }
  GameObject* wall(const Vec3& at, const Vec3& size) {
    GameObject* w = rt.createObject("wall");
    w->transform().setPosition(at);
    w->addComponent<BoxCollider>(size);
    return w;
  }
  Vec3 eye() const { return chase->transform().position(); }

  Runtime rt;
  GameObject* target = nullptr;
  Camera* camera = nullptr;
  ChaseCamera* chase = nullptr;
};

bool insideBox(const BoxCollider& box, const Vec3& p) {
  const Vec3 local = Vec3(glm::inverse(box.transform().localToWorld()) * Vec4(p, 1.0f)) - box.center;
  const Vec3 h = box.size * 0.5f;
  return std::abs(local.x) < h.x && std::abs(local.y) < h.y && std::abs(local.z) < h.z;
}

}  // namespace

TEST_F(Chase, SettlesAboveAndBehindLookingDownAtTheStreetAhead) {
  target->transform().setRotation(angleAxis(90.0f, Vec3(0, 1, 0)));  // facing +X
  runFor(4.0);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 45.0f);
  EXPECT_NEAR(eye().x, -chase->distance, 0.05f);
  EXPECT_NEAR(eye().y, chase->height, 0.05f);
  EXPECT_NEAR(eye().z, 0.0f, 0.05f);
  const Vec3 look = chase->transform().forward();
  EXPECT_LT(look.y, -0.3f) << "looks down";
  // The point looked at lies ahead of the dinosaur, so the dinosaur sits low in the picture.
  const Vec3 onGround = eye() + look * (eye().y / -look.y);
  EXPECT_GT(onGround.x, 1.0f);
}

TEST_F(Chase, LagsBehindAMoveThenCatchesUp) {
  runFor(3.0);
  const Vec3 before = eye();
  target->transform().setPosition(Vec3(0, 0, 10));
  runFor(1.0 / 60.0);
  // One frame later it has moved only a little of the way...
  EXPECT_GT(eye().z - before.z, 0.1f);
  EXPECT_LT(eye().z - before.z, 2.0f);
  runFor(3.0);
  EXPECT_NEAR(eye().z, 10.0f - chase->distance, 0.1f);
}

TEST_F(Chase, PullsInFrontOfAHouseBetweenItAndTheDinosaur) {
  // A 12 m tall house just behind the dinosaur, standing where the camera would be.
  wall(Vec3(0, 6, -11.5f), Vec3(10, 12, 13));
  rt.frame(1.0f / 60.0f);
  const BoxCollider* house = rt.findComponent<BoxCollider>();
  for (int i = 0; i < 240; ++i) {
    rt.frame(1.0f / 60.0f);
    ASSERT_FALSE(insideBox(*house, eye())) << "frame " << i << " at " << eye().x << "," << eye().y << "," << eye().z;
  }
  // It waits between the house and the dinosaur, the wall margin off the house's face.
  EXPECT_GT(eye().z, -5.0f + chase->wallMargin * 0.9f);
  EXPECT_LT(eye().z, 0.0f);
}

TEST_F(Chase, LoosePropsAndTriggersDoNotPullItIn) {
  GameObject* crate = wall(Vec3(0, 6, -8), Vec3(10, 12, 6));
  crate->addComponent<Rigidbody>()->setUseGravity(false);
  wall(Vec3(0, 6, -12), Vec3(10, 12, 3))->getComponent<BoxCollider>()->isTrigger = true;
  runFor(4.0);
  EXPECT_NEAR(eye().z, -chase->distance, 0.1f);
}

TEST_F(Chase, ShakeMovesItThenDiesAwayWithoutTouchingTheGameRandom) {
  runFor(3.0);
  const Vec3 rest = eye();
  Random copy = rt.random();
  chase->shake(0.3f);
  float most = 0.0f;
  for (int i = 0; i < 10; ++i) {
    rt.frame(1.0f / 60.0f);
    most = std::max(most, glm::length(eye() - rest));
  }
  EXPECT_GT(most, 0.05f);
  EXPECT_LE(most, 0.3f * std::sqrt(3.0f) + 1e-3f);
  runFor(ChaseCamera::kShakeTime);
  EXPECT_EQ(chase->shakeLeft, 0.0f);
  rt.frame(1.0f / 60.0f);
  EXPECT_LT(glm::length(eye() - rest), 1e-3f);
  EXPECT_EQ(copy.range(0, 1000000), rt.random().range(0, 1000000));
}

TEST_F(Chase, AWeakerShakeDoesNotCutAStrongOneShort) {
  chase->shake(0.3f);
  chase->shake(0.1f);
  EXPECT_FLOAT_EQ(chase->shakeLeft, 0.3f);
  ChaseCamera::shakeActive(rt, 0.5f);
  EXPECT_FLOAT_EQ(chase->shakeLeft, 0.5f);
}

// [SECTION] the walk through a town

namespace {

class TownWalk : public ::testing::Test {
 protected:
  TownWalk() : rt(&store) {
    rt.random().seed(3);
    registerContent(rt);
  }
  PrefsStore store;
  Runtime rt;
  LogCapture log;
};

}  // namespace

// The busiest town: five blocks a side, houses up to 14 m tall on every block. The dinosaur
// walks each street both ways and, every few metres, turns to face each side in turn, so the
// camera swings round over the houses beside the street.
TEST_F(TownWalk, CameraNeverEndsInsideAHouseAlongEveryStreet) {
  store.SetInt("single", 1);
  store.SetInt("selectedDino", 0);
  rt.loadSceneAsync("Hra 5");
  for (int i = 0; i < 10 && (!rt.activeScene() || rt.activeScene()->name != "Hra 5"); ++i) rt.frame(1.0f / 60.0f);
  ASSERT_EQ(rt.activeScene()->name, "Hra 5");
  for (int i = 0; i < 60 * 5; ++i) rt.frame(1.0f / 60.0f);
  GameObject* dino = rt.findWithTag("Player");
  ASSERT_NE(dino, nullptr);
  auto* chase = rt.findComponent<ChaseCamera>();
  ASSERT_NE(chase, nullptr);

  std::vector<const BoxCollider*> houses;
  for (GameObject* o : rt.findAllWithTag("Rigid"))
    for (BoxCollider* b : o->getComponents<BoxCollider>())
      if (!b->isTrigger) houses.push_back(b);
  ASSERT_GT(houses.size(), 50u);

  // Streets of "Hra 5": 6 lines each way, 28 m apart, the town 140 m across.
  const int lines = 6;
  const float block = 28.0f, half = 70.0f;
  int frames = 0, pulledIn = 0;
  for (int line = 0; line < lines; ++line)
    for (int axis = 0; axis < 2; ++axis)
      for (float along = -half + 2.0f; along <= half - 2.0f; along += 7.0f) {
        const float c = -half + block * static_cast<float>(line);
        const Vec3 at = axis == 0 ? Vec3(along, 0.2f, c) : Vec3(c, 0.2f, along);
        for (int turn = 0; turn < 4; ++turn) {
          dino->transform().setPosition(at);
          dino->transform().setRotation(angleAxis(90.0f * static_cast<float>(turn), Vec3(0, 1, 0)));
          for (int f = 0; f < 10; ++f) {
            rt.frame(1.0f / 60.0f);
            ++frames;
            ASSERT_TRUE(dino->activeInHierarchy()) << "the rampage ended before the walk did";
            const Vec3 eye = chase->transform().position();
            for (const BoxCollider* h : houses)
              ASSERT_FALSE(insideBox(*h, eye)) << "inside " << h->gameObject().name() << " with the dinosaur at "
                                               << at.x << "," << at.z << " turned " << turn * 90;
            if (glm::distance(eye, dino->transform().position()) < 15.0f) ++pulledIn;
          }
        }
      }
  EXPECT_GT(frames, 5000);
  // Houses do stand in the way now and then: the walk must have made the camera pull in.
  EXPECT_GT(pulledIn, 100);
}
