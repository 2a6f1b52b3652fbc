/*
 * Drives the menu's banner panel on simulated time and checks which banner shows, when it moves on
 * and what is stored. The fixture loads the menu scene anew for each visit but keeps one store, so
 * the rotation passes from visit to visit through the stored keys. Tests set those keys before
 * visit() or read them after it. The last two tests build small scenes of their own to control the
 * panel's lists directly.
 */
#include "promo/Poutac.h"

#include <gtest/gtest.h>

#include "content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/store/PrefsStore.h"

using namespace stomp;

namespace {

// The real menu, visited again and again on one store.
class BannerPanel : public ::testing::Test {
 protected:
  // The scenes have to be registered before visit() can load number 1.
  BannerPanel() : rt(&store) { registerContent(rt); }

  void visit(double seconds = 2.0) {
    rt.loadScene(1);
    run(seconds);
  }
  void run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) {
      rt.input().beginFrame();
      rt.frame(1.0f / 60.0f);
    }
  }
  Poutac* panel() {
    for (Poutac* p : rt.findComponents<Poutac>()) return p;
    // Hidden panels are not found by the active lookup; reach them through their scene object.
    for (GameObject* o : rt.allObjects())
      if (auto* p = o->getComponent<Poutac>()) return p;
    return nullptr;
  }
  // The banner shown, or -1.
  int shownBanner() {
    Poutac* p = panel();
    // A hidden panel counts as showing nothing, whatever its banners' own flags say.
    if (!p || !p->gameObject().activeInHierarchy()) return -1;
    int shown = -1;
    // The loop goes on after a match so that a second active banner is noticed.
    for (size_t i = 0; i < p->poutac.size(); ++i)
      if (GameObject* b = p->poutac[i].get(); b && b->activeInHierarchy()) {
        EXPECT_EQ(shown, -1) << "two banners at once";
        shown = static_cast<int>(i);
      }
    return shown;
  }
  bool rewardShown() {
    Poutac* p = panel();
    GameObject* r = p ? p->rewardUI.get() : nullptr;
    return r && r->activeInHierarchy();
  }

  PrefsStore store;
  Runtime rt;
  LogCapture log;
};

}  // namespace

TEST_F(BannerPanel, FourMenuVisitsFromAFreshStoreShowBannersZeroOneNoneTwo) {
  // -1 marks the visit on which the panel stays hidden and the reward object shows in its place.
  const int want[] = {0, 1, -1, 2};
  for (int v = 0; v < 4; ++v) {
    // Shorter than the six-second step, so each visit is seen on its starting banner.
    visit(1.5);
    EXPECT_EQ(shownBanner(), want[v]) << "visit " << v + 1;
    EXPECT_EQ(rewardShown(), want[v] < 0) << "visit " << v + 1;
  }
  EXPECT_EQ(store.GetInt("indexNahoda"), 0);
  EXPECT_EQ(store.GetInt("poutac"), 1);
}

TEST_F(BannerPanel, EverySixSecondsAndOnTheBackKeyTheNextBannerShows) {
  visit(1.0);
  ASSERT_EQ(shownBanner(), 0);
  // Together with the visit this makes 6.5 s, just past the first step.
  run(5.5);
  EXPECT_EQ(shownBanner(), 1);
  // Press and release get a frame each, so the panel sees exactly one press.
  rt.input().beginFrame();
  rt.input().setKey("Escape", true);
  rt.frame(1.0f / 60.0f);
  rt.input().beginFrame();
  rt.input().setKey("Escape", false);
  rt.frame(1.0f / 60.0f);
  EXPECT_EQ(shownBanner(), 2);
  // The press at about 6.5 s puts the next step at 12.5 s. Had the old one, due at 12 s, run as
  // well, banner 1 would be showing by now.
  run(6.1);
  EXPECT_EQ(shownBanner(), 0) << "the earlier 6 s step was cancelled by the back key's";
}

TEST_F(BannerPanel, AClickOpensTheStorePageAndSwitchesThatBannerOffForGood) {
  visit(1.0);
  run(5.5);
  ASSERT_EQ(shownBanner(), 1);
  // Called directly in place of a tap. The switch-off is stored at once, while the panel stays up
  // until about a second later.
  panel()->Odkliknuto();
  EXPECT_TRUE(log.contains("open link: market://details?id=com.stomptown.kaijuharbour"));
  EXPECT_EQ(store.GetInt("vypnout1"), 1);
  run(0.9);
  EXPECT_EQ(shownBanner(), 1);
  run(0.2);
  EXPECT_EQ(shownBanner(), -1);
  EXPECT_TRUE(rewardShown());
  // Later visits pass banner 1 by: fresh visits go 2, hidden, 0, 2, hidden, 0 …
  for (int v = 0; v < 6; ++v) {
    visit(1.0);
    EXPECT_NE(shownBanner(), 1) << "visit " << v + 2;
    // Three steps are a full round of the three banners, so stepping is checked as well as the
    // starting choice.
    for (int step = 0; step < 3; ++step) {
      run(6.0);
      EXPECT_NE(shownBanner(), 1) << "visit " << v + 2 << " step " << step;
    }
  }
}

TEST_F(BannerPanel, WithEveryBannerSwitchedOffThePanelHidesAndSaysSo) {
  for (int i = 0; i < 3; ++i) store.SetInt("vypnout" + std::to_string(i), 1);
  visit(1.0);
  EXPECT_EQ(shownBanner(), -1);
  EXPECT_TRUE(rewardShown());
  EXPECT_TRUE(log.contains("vypnuto"));
}

TEST_F(BannerPanel, ANegativeOrStaleStoredIndexWrapsToTheFirstBanner) {
  for (int stored : {-7, 99}) {
    // All three keys are written again for each value, because the visit before has changed them.
    store.SetInt("poutac", 1);
    store.SetInt("indexNahoda", 0);
    store.SetInt("index", stored);
    visit(1.0);
    EXPECT_EQ(shownBanner(), 0) << stored;
    EXPECT_EQ(store.GetInt("index"), 0) << stored;
  }
}

TEST(BannerPanelAlone, BannersMissingFromTheSceneHideThePanelInsteadOfLoopingForever) {
  PrefsStore store;
  Runtime rt(&store);
  GameObject* reward = nullptr;
  // The builder runs inside loadScene() and fills the local pointer through the reference, so the
  // pointer is null until then.
  rt.registerScene(1, "menuNovy", [&reward](Runtime& r) {
    reward = r.createObject("Reward");
    // Starts hidden, so finding it active later proves that the panel switched it on.
    reward->setActive(false);
    auto* p = r.createObject("Poutac")->addComponent<Poutac>();
    // Three banners named in the panel whose objects are gone.
    p->poutac.resize(3);
    p->ID_hry = {"a", "b", "c"};
    p->rewardUI = reward;
  });
  rt.loadScene(1);
  // One frame is enough; a search for a banner that never gave up would not return from this call.
  rt.frame(1.0f / 60.0f);
  ASSERT_NE(reward, nullptr);
  EXPECT_TRUE(reward->activeSelf());
  // The lookup skips inactive objects, so null means that the panel is hidden.
  EXPECT_EQ(rt.findComponent<Poutac>(), nullptr);
}

TEST(BannerPanelAlone, TheAlternativeStoreFlavourLeavesTheStoreAlone) {
  PrefsStore store;
  Runtime rt(&store);
  rt.registerScene(1, "menuNovy", [](Runtime& r) {
    auto* p = r.createObject("Poutac")->addComponent<Poutac>();
    p->amazon = true;
    p->poutac.emplace_back(r.createObject("Banner"));
    p->ID_hry = {"a"};
  });
  rt.loadScene(1);
  for (int i = 0; i < 120; ++i) rt.frame(1.0f / 60.0f);
  // Tests for the key itself, since reading a default value could not tell an untouched store from
  // a stored zero.
  EXPECT_FALSE(store.HasKey("index"));
  EXPECT_FALSE(store.HasKey("poutac"));
}
