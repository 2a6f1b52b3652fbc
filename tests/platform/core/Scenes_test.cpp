/*
 * Checks tag searches, templates, scene loading, transforms, random draws and log lines, mostly
 * through a fresh runtime for each test. Scenes and templates are registered as builder functions
 * that create objects when the runtime calls them. The scene tests then look for each scene's
 * tagged object to learn which scenes stand, running frames where a load or unload is
 * asynchronous. Where an object may be destroyed along the way, a handle is kept and resolved
 * instead of following the pointer.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "tests/platform/core/TestComponents.h"

using namespace stomp;
using stomp::testing::Counter;

namespace {

// Each builder makes one object with a tag of its own, so finding the tag tells whether that scene
// is loaded. Registering builds nothing yet.
void registerTwoScenes(Runtime& rt) {
  rt.registerScene(0, "Start", [](Runtime& r) { r.createObject("startObj")->setTag("Boot"); });
  rt.registerScene(1, "menuNovy", [](Runtime& r) { r.createObject("menuObj")->setTag("Menu"); });
  rt.registerScene(2, "Hra", [](Runtime& r) { r.createObject("townObj")->setTag("Town"); });
}

}  // namespace

TEST(Tags, FirstActiveObjectWithATagAndAllWithIt) {
  Runtime rt;
  GameObject* a = rt.createObject("a");
  GameObject* b = rt.createObject("b");
  GameObject* c = rt.createObject("c");
  for (auto* o : {a, b, c}) o->setTag("Rigid");
  // The first object made is now inactive, so the search has to pass over it and give the second.
  a->setActive(false);
  EXPECT_EQ(rt.findWithTag("Rigid"), b);
  EXPECT_EQ(rt.findAllWithTag("Rigid"), (std::vector<GameObject*>{b, c}));
  EXPECT_EQ(rt.findWithTag("rigid"), nullptr);  // exact strings
}

TEST(Tags, SearchesKeepCreationOrderThroughRetagsAndDestroys) {
  Runtime rt;
  std::vector<GameObject*> o;
  for (int i = 0; i < 6; ++i) o.push_back(rt.createObject("o" + std::to_string(i)));
  // Tagged out of creation order, one twice, one tagged and untagged again.
  for (int i : {4, 1, 5, 2}) o[static_cast<size_t>(i)]->setTag("Rigid");
  // Given the same tag twice, the object must still be found only once.
  o[2]->setTag("Rigid");
  o[3]->setTag("Rigid");
  o[3]->setTag("Untagged");
  o[0]->setTag("auto");
  o[0]->setTag("Rigid");
  EXPECT_EQ(rt.findAllWithTag("Rigid"), (std::vector<GameObject*>{o[0], o[1], o[2], o[4], o[5]}));
  EXPECT_EQ(rt.findAllWithTag("auto"), std::vector<GameObject*>{});
  EXPECT_EQ(rt.findAllWithTag("Untagged"), (std::vector<GameObject*>{o[3]}));

  // One destroyed now is gone at once, before the end-of-frame sweep; a deferred one at the end.
  rt.destroy(o[0]);
  rt.destroyImmediate(o[4]);
  // The object with the deferred destruction is still listed here, because it lives until the
  // frame ends.
  EXPECT_EQ(rt.findAllWithTag("Rigid"), (std::vector<GameObject*>{o[0], o[1], o[2], o[5]}));
  rt.frame(0.02f);
  EXPECT_EQ(rt.findAllWithTag("Rigid"), (std::vector<GameObject*>{o[1], o[2], o[5]}));
  // A child made later sorts after everything made before it, whatever its parent.
  GameObject* late = rt.createObject("late", o[1]);
  late->setTag("Rigid");
  o[1]->setTag("Player");
  EXPECT_EQ(rt.findAllWithTag("Rigid"), (std::vector<GameObject*>{o[2], o[5], late}));
  EXPECT_EQ(rt.findWithTag("Player"), o[1]);
  o[1]->setActive(false);
  EXPECT_EQ(rt.findWithTag("Player"), nullptr);
  EXPECT_EQ(rt.findAllWithTag("Rigid"), (std::vector<GameObject*>{o[2], o[5]})) << "the child is inactive with it";
}

TEST(Templates, InstantiateBuildsAtAPoseAndAwakesAfterTheBuilder) {
  Runtime rt;
  rt.registerTemplate("Effects/ExplosionDefault_Prefab", [](Runtime& r) {
    GameObject* o = r.createObject("ExplosionDefault_Prefab");
    // Set inside the builder, before awake runs, and still there on the finished object.
    o->addComponent<Counter>()->total = 7;
    return o;
  });
  GameObject* o = rt.instantiate("Effects/ExplosionDefault_Prefab", Vec3(1, 2, 3), angleAxis(90, Vec3(0, 1, 0)));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->transform().position(), Vec3(1, 2, 3));
  // A yaw of 90 degrees turns forward from +Z to +X, so x is near 1.
  EXPECT_NEAR(o->transform().forward().x, 1.0f, 1e-5f);
  EXPECT_EQ(o->getComponent<Counter>()->total, 7);
  EXPECT_EQ(o->templateName(), "Effects/ExplosionDefault_Prefab");
  // A copy of a scene object goes through the template it names.
  GameObject* copy = rt.instantiate(*o, Vec3(0), kIdentityRotation);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, o);
}

TEST(Templates, UnknownNamesAndObjectsWithoutATemplateAreLoggedAndGiveNothing) {
  Runtime rt;
  LogCapture log;
  EXPECT_EQ(rt.instantiate("Effects/Nope"), nullptr);
  GameObject* plain = rt.createObject("plain");
  EXPECT_EQ(rt.instantiate(*plain, Vec3(0), kIdentityRotation), nullptr);
  // One error for the unknown name and one for the object that names no template.
  EXPECT_EQ(log.count("error"), 2);
}

TEST(Scenes, AsyncLoadReportsProgressOverSeveralFramesThenReplaces) {
  Runtime rt;
  registerTwoScenes(rt);
  rt.loadScene(0);
  ASSERT_EQ(rt.activeScene()->name, "Start");
  auto op = rt.loadSceneAsync("Hra");
  std::vector<float> progress;
  int frames = 0;
  // Limited to 20 frames, so a load that never finishes fails the check below and does not hang
  // the test.
  while (!op->isDone && frames < 20) {
    rt.frame(0.02f);
    progress.push_back(op->progress);
    ++frames;
  }
  ASSERT_TRUE(op->isDone);
  EXPECT_GE(frames, 3);
  // Progress may stand still between frames but must not go back.
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
  // The requesting scene still stands in the frame that sees the load done.
  EXPECT_NE(rt.findWithTag("Boot"), nullptr);
  rt.frame(0.02f);
  EXPECT_EQ(rt.findWithTag("Boot"), nullptr);
  EXPECT_NE(rt.findWithTag("Town"), nullptr);
  EXPECT_EQ(rt.activeScene()->name, "Hra");
  EXPECT_EQ(rt.activeScene()->buildIndex, 2);
}

TEST(Scenes, AdditiveLoadKeepsTheActiveSceneAndUnloadByIndexHandsItOver) {
  Runtime rt;
  registerTwoScenes(rt);
  rt.loadScene(0);
  auto op = rt.loadSceneAsync(1, LoadMode::Additive);
  for (int i = 0; i < 10 && !op->isDone; ++i) rt.frame(0.02f);
  ASSERT_TRUE(op->isDone);
  EXPECT_NE(rt.findWithTag("Menu"), nullptr);
  EXPECT_NE(rt.findWithTag("Boot"), nullptr);
  // An additive load adds its objects without taking over as the active scene; that happens only
  // when the active one is unloaded.
  EXPECT_EQ(rt.activeScene()->buildIndex, 0);
  auto un = rt.unloadSceneAsync(0);
  rt.frame(0.02f);
  EXPECT_TRUE(un->isDone);
  EXPECT_EQ(rt.findWithTag("Boot"), nullptr);
  EXPECT_EQ(rt.activeScene()->name, "menuNovy");
  EXPECT_FALSE(rt.isSceneLoaded(0));
}

TEST(Scenes, ObjectsKeptAcrossLoadsSurviveAReplacingLoad) {
  Runtime rt;
  registerTwoScenes(rt);
  rt.loadScene(0);
  GameObject* keep = rt.createObject("AdHolder");
  GameObject* child = rt.createObject("child", keep);
  GameObject* lose = rt.createObject("lose");
  // A replacing load destroys objects, so their pointers cannot be followed afterwards. The
  // handles are taken before it, and resolving one to null shows that its object is gone.
  const ObjectHandle hk = keep->handle(), hc = child->handle(), hl = lose->handle();
  // Only the parent is marked; the child survives because it belongs to it.
  rt.dontDestroyOnLoad(keep);
  rt.loadScene(2);
  EXPECT_NE(rt.resolve(hk), nullptr);
  EXPECT_NE(rt.resolve(hc), nullptr);
  EXPECT_EQ(rt.resolve(hl), nullptr);
}

TEST(Scenes, UnknownScenesAreLoggedAndTheOperationEndsFailed) {
  Runtime rt;
  LogCapture log;
  registerTwoScenes(rt);
  auto op = rt.loadSceneAsync("Hra 9");
  // An unknown scene ends the operation at once, without a frame. Done alone does not mean
  // success, so a caller has to look at failed too.
  EXPECT_TRUE(op->isDone);
  EXPECT_TRUE(op->failed);
  EXPECT_TRUE(log.contains("Hra 9"));
}

TEST(Transforms, WorldAndLocalPosesCompose) {
  Runtime rt;
  GameObject* p = rt.createObject("p");
  GameObject* c = rt.createObject("c", p);
  p->transform().setPosition(Vec3(10, 0, 0));
  p->transform().setRotation(angleAxis(90, Vec3(0, 1, 0)));
  c->transform().setLocalPosition(Vec3(0, 0, 2));
  // The parent's yaw turns the child's local (0, 0, 2) into world (2, 0, 0); added to the parent's
  // position this gives x = 12.
  const Vec3 w = c->transform().position();
  EXPECT_NEAR(w.x, 12.0f, 1e-4f);
  EXPECT_NEAR(w.z, 0.0f, 1e-4f);
  c->transform().setPosition(Vec3(10, 5, 0));
  // The new world position lies 5 straight above the parent, and a turn about the vertical axis
  // leaves height alone, so local y is 5.
  EXPECT_NEAR(c->transform().localPosition().y, 5.0f, 1e-4f);
  // Reparenting keeps the world pose.
  c->setParent(nullptr);
  EXPECT_NEAR(c->transform().position().y, 5.0f, 1e-4f);
  EXPECT_NEAR(c->transform().position().x, 10.0f, 1e-4f);
}

TEST(Transforms, ChildByPath) {
  Runtime rt;
  GameObject* root = rt.createObject("Carn");
  GameObject* r = rt.createObject("root", root);
  GameObject* spine = rt.createObject("spine0", r);
  // The path starts below the object asked, so its own name is not part of it.
  EXPECT_EQ(root->transform().find("root/spine0"), &spine->transform());
  EXPECT_EQ(root->transform().find("root/spine9"), nullptr);
  EXPECT_EQ(root->transform().find(""), &root->transform());
}

TEST(Transforms, EulerAnglesRoundTrip) {
  const std::vector<Vec3> cases = {{0, 0, 0}, {30, 0, 0}, {0, 90, 0}, {0, 0, 45}, {10, 200, 30}, {350, 45, 5}};
  for (const Vec3& e : cases) {
    const Quat q = eulerToQuat(e);
    const Quat back = eulerToQuat(quatToEuler(q));
    // Compares rotations, not angles, since different Euler angles can describe the same turn. The
    // absolute value is needed because q and -q are the same rotation, and their dot product is
    // then -1.
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-4f) << e.x << "," << e.y << "," << e.z;
  }
  // Yaw 90 turns forward (+Z) to +X.
  const Vec3 f = eulerToQuat(Vec3(0, 90, 0)) * Vec3(0, 0, 1);
  EXPECT_NEAR(f.x, 1.0f, 1e-5f);
}

TEST(Random, SeededDrawsRepeatAndRespectTheirBounds) {
  Random random;
  random.seed(42);
  std::vector<int> a;
  for (int i = 0; i < 50; ++i) a.push_back(random.range(5, 15));
  random.seed(42);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(random.range(5, 15), a[static_cast<size_t>(i)]);
  bool sawLow = false;
  for (int i = 0; i < 2000; ++i) {
    const int v = random.range(-1, 1);
    // The upper bound of an integer range is left out, so 1 never comes. The float range below
    // allows both of its ends.
    EXPECT_TRUE(v == -1 || v == 0);
    sawLow |= v == -1;
    const float f = random.range(0.2f, 0.6f);
    EXPECT_GE(f, 0.2f);
    EXPECT_LE(f, 0.6f);
  }
  EXPECT_TRUE(sawLow);
  // An empty integer range gives its lower bound.
  EXPECT_EQ(random.range(3, 3), 3);
}

TEST(Log, LinesCarryTheRuntimeClock) {
  Runtime rt;
  LogCapture log;
  for (int i = 0; i < 3; ++i) rt.frame(0.5f);
  Log::info("odpocet");
  ASSERT_EQ(log.lines().size(), 1u);
  // Three frames of 0.5 s would read 1.500 without the cap; capped, they add up to 1.000.
  EXPECT_EQ(log.lines()[0], "[t=1.000 f=3] odpocet");  // frame time is capped at 1/3 s
}
