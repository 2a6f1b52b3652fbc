#include "platform/core/Transform.h"

#include <gtest/gtest.h>

#include "platform/core/Runtime.h"

using namespace stomp;

namespace {

void expectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// root > mid > leaf, each one unit along x from its parent; every world pose read once, so
// the cached values are what a later read would return if nothing marked them stale.
struct Chain {
  Runtime rt;
  GameObject* root = rt.createObject("root");
  GameObject* mid = rt.createObject("mid", root);
  GameObject* leaf = rt.createObject("leaf", mid);
  Chain() {
    mid->transform().setLocalPosition(Vec3(1, 0, 0));
    leaf->transform().setLocalPosition(Vec3(1, 0, 0));
    for (GameObject* o : {root, mid, leaf}) (void)o->transform().localToWorld();
  }
};

}  // namespace

TEST(TransformCache, WorldPoseFollowsEveryWayOfMovingAnAncestor) {
  struct Case {
    const char* what;
    void (*move)(Transform& root);
    Vec3 leafPosition;
    Vec3 leafScale;
  };
  const Case cases[] = {
      {"local position", [](Transform& t) { t.setLocalPosition(Vec3(0, 5, 0)); }, {2, 5, 0}, {1, 1, 1}},
      {"world position", [](Transform& t) { t.setPosition(Vec3(0, 0, 3)); }, {2, 0, 3}, {1, 1, 1}},
      {"translate", [](Transform& t) { t.translate(Vec3(1, 1, 1)); }, {3, 1, 1}, {1, 1, 1}},
      {"local rotation", [](Transform& t) { t.setLocalRotation(eulerToQuat(Vec3(0, 90, 0))); }, {0, 0, -2}, {1, 1, 1}},
      {"euler angles", [](Transform& t) { t.setLocalEulerAngles(Vec3(0, 90, 0)); }, {0, 0, -2}, {1, 1, 1}},
      {"rotate", [](Transform& t) { t.rotate(Vec3(0, 90, 0)); }, {0, 0, -2}, {1, 1, 1}},
      {"look at", [](Transform& t) { t.lookAt(Vec3(0, 0, -10)); }, {-2, 0, 0}, {1, 1, 1}},
      {"scale", [](Transform& t) { t.setLocalScale(Vec3(2, 3, 4)); }, {4, 0, 0}, {2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chain ch;
    c.move(ch.root->transform());
    expectNear(ch.leaf->transform().position(), c.leafPosition);
    expectNear(ch.leaf->transform().lossyScale(), c.leafScale);
    expectNear(ch.leaf->transform().transformPoint(Vec3(0)), c.leafPosition);
    expectNear(ch.leaf->transform().inverseTransformPoint(c.leafPosition), Vec3(0));
  }
}

TEST(TransformCache, AChildFollowsItsParentAfterPartOfTheChainWasReadAgain) {
  Chain ch;
  ch.mid->transform().setLocalPosition(Vec3(0, 1, 0));
  // Only the middle is read: the leaf is still stale when the root moves next.
  expectNear(ch.mid->transform().position(), Vec3(0, 1, 0));
  ch.root->transform().setPosition(Vec3(10, 0, 0));
  expectNear(ch.leaf->transform().position(), Vec3(11, 1, 0));
  expectNear(ch.mid->transform().position(), Vec3(10, 1, 0));
}

TEST(TransformCache, ReparentingMovesTheCachedWorldPose) {
  Chain ch;
  GameObject* other = ch.rt.createObject("other");
  other->transform().setPosition(Vec3(0, 0, 7));
  other->transform().setLocalScale(Vec3(2.0f));
  (void)other->transform().position();

  // Keeping the local pose: the world pose is now relative to the new parent.
  ch.mid->setParent(other, false);
  expectNear(ch.mid->transform().position(), Vec3(2, 0, 7));
  expectNear(ch.leaf->transform().position(), Vec3(4, 0, 7));
  expectNear(ch.leaf->transform().lossyScale(), Vec3(2.0f));

  // Keeping the world pose: the same place, whatever the parent.
  ch.mid->setParent(ch.root, true);
  expectNear(ch.mid->transform().position(), Vec3(2, 0, 7));
  expectNear(ch.leaf->transform().position(), Vec3(4, 0, 7));
  // The root moves: the re-parented subtree follows it.
  ch.root->transform().setPosition(Vec3(0, 3, 0));
  expectNear(ch.leaf->transform().position(), Vec3(4, 3, 7));
}

TEST(TransformCache, WorldToLocalIsTheInverseAfterEachMove) {
  Chain ch;
  Transform& leaf = ch.leaf->transform();
  for (int i = 0; i < 3; ++i) {
    ch.root->transform().setLocalPosition(Vec3(static_cast<float>(i), 0, 0));
    ch.mid->transform().setLocalRotation(eulerToQuat(Vec3(0, 30.0f * static_cast<float>(i), 0)));
    const Mat4 id = leaf.localToWorld() * leaf.worldToLocal();
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(id[c][r], r == c ? 1.0f : 0.0f, 1e-5f);
  }
}
