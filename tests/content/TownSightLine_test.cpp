// Whatever stands tall in a town and can come between the chase camera and the dinosaur is
// marked to be thinned out on the camera's line of sight: houses, street trees and lamps,
// and the trees of the countryside round the streets.
#include <gtest/gtest.h>

#include <string>

#include "app/HeadlessGame.h"
#include "content/Content.h"
#include "platform/core/GameObject.h"
#include "platform/render/MeshRenderer.h"

using namespace stomp;

namespace {

class EveryTownsTrees : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(EveryTownsTrees, CountrysideTreesAreThinnedOutOnTheSightLine) {
  HeadlessGame t(1, 0);
  t.rt->loadScene(kFirstTownIndex + GetParam());
  t.rt->frame(1.0f / 30.0f);
  GameObject* trees = t.rt->find("Trees");
  ASSERT_TRUE(trees);
  int parts = 0;
  for (MeshRenderer* r : t.rt->findComponents<MeshRenderer>()) {
    const GameObject* tree = r->gameObject().transform().parent() ? &r->gameObject().transform().parent()->gameObject() : nullptr;
    const GameObject* group = tree && tree->transform().parent() ? &tree->transform().parent()->gameObject() : nullptr;
    if (group != trees) continue;
    ++parts;
    EXPECT_TRUE(r->fadeInSightLine) << tree->name() << "/" << r->gameObject().name();
  }
  EXPECT_GE(parts, 2 * 60) << "every countryside tree has a trunk and a crown";
}

INSTANTIATE_TEST_SUITE_P(Towns, EveryTownsTrees, ::testing::Range(0, 6));
