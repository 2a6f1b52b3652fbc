// Every town gives its houses and cars scene views numbered in build order, the same on every
// peer that builds the same town, so their remote calls reach the same object everywhere.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "app/HeadlessGame.h"
#include "content/Content.h"
#include "multiplayer/WhoKilledWho.h"
#include "platform/net/NetSession.h"
#include "platform/net/NetworkedObject.h"
#include "platform/store/PrefsStore.h"
#include "rampage/Destrukce_domu.h"
#include "rampage/explozeAuta.h"

using namespace stomp;

namespace {

struct Town : HeadlessGame {
  explicit Town(int town) : HeadlessGame(0, 0) {
    rt->loadScene(kFirstTownIndex + town);
    for (int i = 0; i < 6; ++i) rt->frame(1.0f / 30.0f);
  }
  ~Town() {
    services.reset();
    rt.reset();
  }
};

// Object name -> view id, for every component of type C; each must carry a handle on the
// networked object of its own scene object.
template <class C>
std::map<std::string, int> viewsOf(Runtime& rt) {
  std::map<std::string, int> out;
  for (C* c : rt.findComponents<C>()) {
    auto* view = c->gameObject().template getComponent<NetworkedObject>();
    EXPECT_TRUE(view) << c->gameObject().name() << " has no networked object";
    EXPECT_TRUE(c->networkedObject) << c->gameObject().name() << " has no handle";
    if (view) out[c->gameObject().name()] = view->viewId;
  }
  return out;
}

class EveryTownsViews : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(EveryTownsViews, HousesAndCarsAreSceneViewsNumberedInBuildOrderAlikeOnEveryBuild) {
  Town a(GetParam());
  const auto houses = viewsOf<Destrukce_domu>(*a.rt);
  const auto cars = viewsOf<explozeAuta>(*a.rt);
  ASSERT_GE(houses.size(), 10u);
  ASSERT_GE(cars.size(), 4u);
  std::set<int> ids;
  for (const auto& [name, id] : houses) {
    ASSERT_EQ(name.rfind("House", 0), 0u) << name;
    EXPECT_EQ(id, kFirstHouseView + std::stoi(name.substr(5))) << name;
    EXPECT_LT(id, kFirstCarView) << name;
    EXPECT_TRUE(ids.insert(id).second) << "view " << id << " twice";
  }
  for (const auto& [name, id] : cars) {
    ASSERT_EQ(name.rfind("Car", 0), 0u) << name;
    EXPECT_EQ(id, kFirstCarView + std::stoi(name.substr(3))) << name;
    EXPECT_TRUE(ids.insert(id).second) << "view " << id << " twice";
  }
  EXPECT_FALSE(ids.count(WhoKilledWho::kViewId)) << "the room session's view is taken";
  EXPECT_LT(*ids.rbegin(), WhoKilledWho::kViewId);
  // The session knows each of them by its id, so a call that arrives finds its object.
  const auto& views = a.rt->service<NetSession>().views();
  for (int id : ids) {
    auto v = views.find(id);
    ASSERT_NE(v, views.end()) << "view " << id << " is not attached";
    EXPECT_NE(v->second.object, nullptr) << "view " << id;
  }

  Town b(GetParam());
  EXPECT_EQ(viewsOf<Destrukce_domu>(*b.rt), houses);
  EXPECT_EQ(viewsOf<explozeAuta>(*b.rt), cars);
}

INSTANTIATE_TEST_SUITE_P(TownViews, EveryTownsViews, ::testing::Range(0, 6));
