/*
 * ObjectFinder is checked in both of its modes: with a cache, filled only at the configured cache
 * point, and without one, searching live by tag. Frames are stepped after objects are created or
 * destroyed and before the results are counted.
 */
#include "platform/ai/ObjectFinder.h"

#include <gtest/gtest.h>

#include "platform/core/Runtime.h"

using namespace stomp;

TEST(ObjectFinder, CachesOnlyAtItsOwnCachePointAndDropsObjectsThatGo) {
  Runtime rt;
  GameObject* first = rt.createObject("P1");
  first->setTag("Player");
  ObjectFinder f;
  f.tags = {"Player"};
  f.cachePoint = CachePoint::OnStateChange;
  // A request for a different cache point than the configured one is ignored, so nothing is cached
  // yet.
  f.cacheTransforms(rt, CachePoint::OnCreation);
  EXPECT_FALSE(f.cached());
  f.cacheTransforms(rt, CachePoint::OnStateChange);
  ASSERT_TRUE(f.cached());
  GameObject* second = rt.createObject("P2");
  second->setTag("Player");
  rt.frame(0.02f);
  ASSERT_EQ(f.transforms(rt).size(), 1u) << "a cached finder does not see newcomers";
  EXPECT_EQ(&f.transforms(rt)[0]->gameObject(), first);
  // Caching again at the matching point rebuilds the list and picks up the newcomer.
  f.cacheTransforms(rt, CachePoint::OnStateChange);
  EXPECT_EQ(f.transforms(rt).size(), 2u);
  rt.destroy(first);
  rt.frame(0.02f);
  // No new caching happens here: the destroyed object drops out of the existing cache by itself.
  ASSERT_EQ(f.transforms(rt).size(), 1u);
  EXPECT_EQ(&f.transforms(rt)[0]->gameObject(), second);
}

TEST(ObjectFinder, WithoutACacheSearchesEveryTagLive) {
  Runtime rt;
  ObjectFinder f;
  f.tags = {"male", "female"};
  EXPECT_TRUE(f.transforms(rt).empty());
  rt.createObject("M")->setTag("male");
  rt.createObject("F")->setTag("female");
  rt.createObject("X")->setTag("Untagged");
  rt.frame(0.02f);
  EXPECT_EQ(f.transforms(rt).size(), 2u);
}
