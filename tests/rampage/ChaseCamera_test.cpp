// The chase camera: where it sits, how it pulls in before walls, its shake, and a walk along
// every street of the busiest town in which it never ends up inside a house.
#include "rampage/ChaseCamera.h"

#include <gtest/gtest.h>

#include "support/TownRuntime.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "content/Content.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/gui/Widgets.h"
#include "vocabulary/Roster.h"
#include "shell/typhry.h"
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

TEST_F(Chase, RisesOverAHouseBehindTheDinosaurInsteadOfGoingIntoIt) {
  // A 12 m tall house just behind the dinosaur, standing where the camera would be.
  wall(Vec3(0, 6, -11.5f), Vec3(10, 12, 13));
  rt.frame(1.0f / 60.0f);
  const BoxCollider* house = rt.findComponent<BoxCollider>();
  for (int i = 0; i < 240; ++i) {
    rt.frame(1.0f / 60.0f);
    ASSERT_FALSE(insideBox(*house, eye())) << "frame " << i << " at " << eye().x << "," << eye().y << "," << eye().z;
    ASSERT_TRUE(chase->framed()) << "frame " << i;
  }
  // Over the roof or in front of the house, with the dinosaur in plain sight: nothing of the
  // house between the camera and the top of the dinosaur.
  EXPECT_TRUE(eye().y > 12.0f + chase->wallMargin * 0.9f || eye().z > -5.0f + chase->wallMargin * 0.9f)
      << eye().y << " " << eye().z;
  EXPECT_GT(eye().y, 2.0f);
}

TEST_F(Chase, ABiggerDinosaurIsFramedFromFurtherBack) {
  runFor(3.0);
  const float small = glm::length(eye());
  // A long-necked animal: its body box reaches 9 m up and 7 m out in front.
  GameObject* neck = rt.createObject("neck", target);
  neck->transform().setLocalPosition(Vec3(0, 4.5f, 3.0f));
  neck->addComponent<MeshRenderer>(Mesh::box(Vec3(2.0f, 9.0f, 8.0f)), Material::make("neck", Vec4(1)));
  target->setActive(false);
  runFor(0.1);
  target->setActive(true);
  runFor(4.0);
  EXPECT_GT(chase->sizeScale, 1.0f);
  EXPECT_GT(glm::length(eye()), small * 1.2f);
  EXPECT_TRUE(chase->framed());
  // The top of the neck sits below the HUD's band.
  const Vec3 top = camera->worldToScreenPoint(Vec3(0, 9.0f, 7.0f), rt.screenSize());
  EXPECT_GT(top.z, 0.0f);
  EXPECT_GT(top.y, chase->hudBand);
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

// [SECTION] every species on every street of every town

namespace {

// The dinosaur's box as drawn now: every renderer of its model, in its pose of this frame.
Bounds drawnBounds(GameObject& dino) {
  Bounds out;
  bool any = false;
  for (Renderer* r : dino.getComponentsInChildren<Renderer>()) {
    if (!r->sharedMesh()) continue;
    if (!any) out = r->bounds();
    else out.encapsulate(r->bounds());
    any = true;
  }
  return out;
}

struct Placement {
  Vec3 at;
  float yaw;  // degrees about +y; 0 faces +z
  std::string what;
  bool backUp = false;  // reverses into what is behind it all the while
};

class TownWalk : public ::testing::TestWithParam<int> {
 protected:
  TownWalk() : rt(&store) {
    stomp::testing::prepareTownRuntime(rt, 3);
  }
  PrefsStore store;
  Runtime rt;
  LogCapture log;
};

}  // namespace

// Each of the 32 dinosaurs in turn walks every street of the town (mid-block, facing along and
// across it), backs into the town's boundary walls and corners and up against houses. In every
// frame the camera is outside every fixed collider and outside the dinosaur's drawn box, and
// that whole box is in front of the camera, on screen and below the HUD's top band.
TEST_P(TownWalk, EverySpeciesIsFramedOnEveryStreetAndAgainstWallsAndCorners) {
  const int town = GetParam();
  const std::string scene = town == 0 ? "Hra" : "Hra " + std::to_string(town + 1);
  store.SetInt("single", 1);
  store.SetInt("selectedDino", 0);
  rt.loadSceneAsync(scene);
  for (int i = 0; i < 10 && (!rt.activeScene() || rt.activeScene()->name != scene); ++i) rt.frame(1.0f / 60.0f);
  ASSERT_EQ(rt.activeScene()->name, scene);
  for (int i = 0; i < 60 * 3; ++i) rt.frame(1.0f / 60.0f);
  auto* mode = rt.findComponent<typhry>();
  ASSERT_NE(mode, nullptr);
  ASSERT_EQ(mode->dino.size(), static_cast<size_t>(kRosterSize));
  auto* chase = rt.findComponent<ChaseCamera>();
  ASSERT_NE(chase, nullptr);
  Camera* camera = chase->gameObject().getComponent<Camera>();
  ASSERT_NE(camera, nullptr);
  const Vec2 screen = rt.screenSize();

  // The HUD's top band: the lowest edge of the clock, the score and the pause button.
  float band = 0.0f;
  for (GameObject* o : rt.allObjects())
    if (o->name() == "Time" || o->name() == "Score" || o->name() == "PauseButton")
      for (Widget* w : o->getComponents<Widget>()) band = std::max(band, w->rect(screen).max().y);
  ASSERT_GT(band, 40.0f);

  std::vector<const BoxCollider*> fixed;
  for (BoxCollider* b : rt.findComponents<BoxCollider>()) {
    if (b->isTrigger) continue;
    if (const Rigidbody* rb = b->attachedRigidbody(); rb && !rb->isKinematic()) continue;
    fixed.push_back(b);
  }
  ASSERT_GT(fixed.size(), 20u);

  // Streets from the road objects, the boundary from the edge walls.
  std::vector<float> lines;
  for (GameObject* o : rt.allObjects())
    if (o->name().rfind("RoadX", 0) == 0) lines.push_back(o->transform().position().z);
  std::sort(lines.begin(), lines.end());
  ASSERT_GE(lines.size(), 4u);
  float edge = 0.0f;
  for (GameObject* o : rt.allObjects())
    if (o->name().rfind("Edge", 0) == 0) edge = std::max(edge, std::abs(o->transform().position().x));
  ASSERT_GT(edge, lines.back());
  const float inner = edge - 0.5f;  // the walls' inner faces

  int frames = 0, raised = 0;
  for (int species = 0; species < kRosterSize; ++species) {
    for (const ObjectRef& d : mode->dino)
      if (GameObject* o = d.get(); o && o->activeSelf()) o->setActive(false);
    GameObject* dino = mode->dino[static_cast<size_t>(species)].get();
    ASSERT_NE(dino, nullptr);
    dino->setActive(true);
    auto* cc = dino->getComponent<CharacterController>();
    ASSERT_NE(cc, nullptr);
    CharacterController* mover = cc;
    const float r = cc->radius * std::abs(dino->transform().lossyScale().x) + 0.4f;

    std::vector<Placement> spots;
    // Mid-block on every street both ways, turning through the four headings.
    for (size_t i = 0; i < lines.size(); ++i)
      for (size_t j = 0; j + 1 < lines.size(); ++j) {
        const float along = (lines[j] + lines[j + 1]) * 0.5f, c = lines[i];
        const float yaw = 90.0f * static_cast<float>((i + j + static_cast<size_t>(species)) % 4);
        spots.push_back({Vec3(along, 0.2f, c), yaw, "street x at z=" + std::to_string(c)});
        spots.push_back({Vec3(c, 0.2f, along), yaw + 90.0f, "street z at x=" + std::to_string(c)});
      }
    // Backed against each boundary wall, and into each corner, facing into town.
    for (int s = 0; s < 4; ++s) {
      const float sx = s % 2 ? 1.0f : -1.0f, sz = s < 2 ? 1.0f : -1.0f;
      const float yaw = glm::degrees(std::atan2(-sx, -sz));
      spots.push_back({Vec3(sx * (inner - r), 0.2f, sz * (inner - r)), yaw, "corner", true});
    }
    spots.push_back({Vec3(inner - r, 0.2f, 0), -90.0f, "wall +x", true});
    spots.push_back({Vec3(-inner + r, 0.2f, 0), 90.0f, "wall -x", true});
    spots.push_back({Vec3(0, 0.2f, inner - r), 180.0f, "wall +z", true});
    spots.push_back({Vec3(0, 0.2f, -inner + r), 0.0f, "wall -z", true});
    // Backed up against a house that still stands, facing away from it.
    int seen = 0, houses = 0;
    for (GameObject* h : rt.findAllWithTag("Rigid")) {
      if ((seen++ + species) % 7 != 0 || houses >= 5) continue;
      const BoxCollider* box = h->getComponent<BoxCollider>();
      if (!box || box->isTrigger) continue;
      const Vec3 c = h->transform().position();
      const float half = box->size.z * 0.5f * std::abs(h->transform().lossyScale().z);
      const Vec3 face = h->transform().rotation() * Vec3(0, 0, 1);
      spots.push_back({Vec3(c.x, 0.2f, c.z) + face * (half + r), glm::degrees(std::atan2(face.x, face.z)), "house " + h->name(), true});
      ++houses;
    }

    for (const Placement& p : spots) {
      dino->transform().setPosition(p.at);
      dino->transform().setRotation(angleAxis(p.yaw, Vec3(0, 1, 0)));
      for (int f = 0; f < 20; ++f) {
        // Backing up as the stick pulled back would, against whatever stops it.
        if (p.backUp) mover->move(-dino->transform().forward() * (8.5f / 60.0f));
        rt.frame(1.0f / 60.0f);
        ++frames;
        const Vec3 eye = chase->transform().position();
        const std::string where = std::string(kSinglePlayerObjects[static_cast<size_t>(species)]) + " at " + p.what +
                                  " (" + std::to_string(p.at.x) + "," + std::to_string(p.at.z) + ") frame " + std::to_string(f) +
                                  " eye " + std::to_string(eye.x) + "," + std::to_string(eye.y) + "," + std::to_string(eye.z) +
                                  " dino " + std::to_string(dino->transform().position().x) + "," +
                                  std::to_string(dino->transform().position().z) + (chase->framed() ? " framed" : " not framed");
        for (const BoxCollider* b : fixed)
          if (b->isActiveAndEnabled()) {
            ASSERT_FALSE(insideBox(*b, eye)) << "inside " << b->gameObject().name() << ": " << where;
          }
        const Bounds body = drawnBounds(*dino);
        ASSERT_GT(body.extents.y, 0.3f) << "no drawn body: " << where;
        ASSERT_FALSE(body.contains(eye)) << "inside the dinosaur: " << where;
        const Vec3 lo = body.min(), hi = body.max();
        for (int k = 0; k < 8; ++k) {
          const Vec3 corner(k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z);
          const Vec3 s = camera->worldToScreenPoint(corner, screen);
          ASSERT_GT(s.z, 0.0f) << "behind the camera: " << where;
          ASSERT_GE(s.x, 0.0f) << where;
          ASSERT_LE(s.x, screen.x) << where;
          ASSERT_LE(s.y, screen.y) << where;
          ASSERT_GE(s.y, band) << "in the HUD's top band: " << where;
        }
        if (eye.y > dino->transform().position().y + chase->height * chase->sizeScale + 1.0f) ++raised;
      }
    }
  }
  EXPECT_GT(frames, 32 * 20 * 20);
  // Walls and houses do stand behind the dinosaur now and then: the walk must have made the
  // camera rise over them.
  EXPECT_GT(raised, 20);
}

INSTANTIATE_TEST_SUITE_P(Towns, TownWalk, ::testing::Range(0, 6));
