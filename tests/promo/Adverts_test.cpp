// The advert components on the local advert service, on simulated time.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ads/LocalAdService.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/store/PrefsStore.h"
#include "promo/AdsInitializer.h"
#include "promo/AdsPlay.h"
#include "promo/InterstitialAd.h"
#include "promo/RewardedAdsButton.h"
#include "support/NetCopy.h"
#include "support/NetTestKit.h"
#include "vocabulary/Progression.h"

using namespace stomp;

namespace {

// Puts the advert components on a runtime with a local advert service and drives them frame by
// frame, so minutes of play pass without real waiting. Tests read results from the store, the
// service and the times in the log.
class Adverts : public ::testing::Test {
 protected:
  Adverts() : rt(&store) {
    // A fixed seed makes random draws, such as the size of a reward, repeat from run to run.
    rt.random().seed(11);
    LocalAdConfig& c = rt.service<LocalAdConfig>();
    // The times expected below rest on these two values: half a second to load, five seconds to
    // watch.
    c.loadSeconds = 0.5;
    c.lengthSeconds = 5.0;
  }
  GameObject* holder(const char* name = "Reklamy") {
    GameObject* h = rt.createObject(name);
    h->setTag("Reklamy");
    h->addComponent<AdsInitializer>();
    h->addComponent<InterstitialAd>();
    h->addComponent<RewardedAdsButton>();
    return h;
  }
  void run(double seconds) {
    // Adding a half rounds to the nearest frame, so a product just under a whole number does not
    // lose one: 1.1 s gives 66 frames.
    for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) rt.frame(1.0f / 60.0f);
  }
  InterstitialAd* inter() { return rt.findWithTag("Reklamy")->getComponent<InterstitialAd>(); }
  RewardedAdsButton* rewarded() { return rt.findWithTag("Reklamy")->getComponent<RewardedAdsButton>(); }
  LocalAdService& ads() { return LocalAdService::of(rt); }
  // Times (simulated seconds) of log lines starting with `text`.
  std::vector<double> at(const std::string& text) {
    std::vector<double> out;
    for (const auto& l : log.lines()) {
      // A log line looks like "[t=1.500 f=90] text". The message starts two characters after the
      // bracket, and the number is read from the fourth character up to the space, giving 1.5.
      const size_t body = l.find("] ");
      if (l.compare(body + 2, text.size(), text) == 0) out.push_back(std::stod(l.substr(3)));
    }
    return out;
  }

  // Declared before the runtime, which is given its address: the store is built first and
  // destroyed last.
  PrefsStore store;
  Runtime rt;
  LogCapture log;
};

}  // namespace

TEST_F(Adverts, InitialisationGivesConsentAndLoadsBothPlacements) {
  holder();
  run(1.0);
  ASSERT_NE(ads().metaData("gdpr"), nullptr);
  EXPECT_EQ(ads().metaData("gdpr")->at("consent"), "true");
  EXPECT_TRUE(ads().isInitialized());
  EXPECT_TRUE(log.contains(AdService::kInitCompleteMessage));
  EXPECT_TRUE(log.contains("Loading Ad: Interstitial_Android"));
  EXPECT_TRUE(log.contains("Loading Ad: Rewarded_Android"));
  EXPECT_TRUE(log.contains("Ad Loaded: Rewarded_Android"));
  EXPECT_TRUE(ads().loaded("Interstitial_Android"));
}

TEST_F(Adverts, AnInterstitialShowsAtMostOnceAMinute) {
  holder();
  run(1.0);
  inter()->ShowAd();
  EXPECT_TRUE(ads().showing());
  // The minute is the game's: the advert's own 5 s stand its clock still and do not count.
  run(30.0);
  inter()->ShowAd();  // 25 s of game time: ignored
  run(34.0);
  inter()->ShowAd();  // 59 s: still within the minute
  run(2.0);
  inter()->ShowAd();  // 61 s of game time after the first
  const auto shows = at("advert service: showing Interstitial_Android");
  ASSERT_EQ(shows.size(), 2u);
  // The log runs on game time, so the gap reads 61 s although 66 s of frames were run, five of
  // them under the advert.
  EXPECT_NEAR(shows[1] - shows[0], 61.0, 0.1);
  // Completed after its 5 s (during which the game's clock stood still), reloaded 5 s later.
  const auto loads = at("Loading Ad: Interstitial_Android");
  ASSERT_GE(loads.size(), 2u);
  EXPECT_NEAR(loads[1] - shows[0], 5.0, 0.1);
}

TEST_F(Adverts, TheMinuteStartsEvenWhenNoAdvertWasReady) {
  // No load can succeed from here on. It is set before the holder exists, so the first load
  // already fails.
  rt.service<LocalAdConfig>().fill = 0.0;
  holder();
  run(1.0);
  inter()->ShowAd();
  EXPECT_FALSE(ads().showing());
  // The flag is up while the cool-down runs; the request raised it although nothing was shown. It
  // is still up after 59 s and down after 60.1 s.
  EXPECT_TRUE(inter()->reklamaa);
  EXPECT_TRUE(log.contains("Error showing Ad Unit Interstitial_Android: NOT_READY"));
  run(59.0);
  EXPECT_TRUE(inter()->reklamaa);
  run(1.1);
  EXPECT_FALSE(inter()->reklamaa);
}

TEST_F(Adverts, AFailedLoadIsTriedAgainTenSecondsLater) {
  rt.service<LocalAdConfig>().fill = 0.0;
  holder();
  // Long enough for three attempts: loads at about 0, 10.5 and 21 s, each failing half a second
  // later.
  run(25.0);
  const auto fails = at("Error loading Ad Unit Rewarded_Android: NO_FILL");
  const auto loads = at("Loading Ad: Rewarded_Android");
  ASSERT_GE(fails.size(), 2u);
  ASSERT_GE(loads.size(), 3u);
  EXPECT_NEAR(loads[1] - fails[0], 10.0, 0.05);
  EXPECT_NEAR(fails[0] - loads[0], 0.5, 0.05);
  // The two components word the failure differently; equal counts show that both placements retry
  // at the same pace.
  EXPECT_EQ(at("Error loading Ad Unit: Interstitial_Android - NO_FILL").size(), fails.size());
}

TEST_F(Adverts, ARewardedAdvertWatchedToTheEndRaisesXpByAFifthToThreeFifthsAndALevelFollows) {
  holder();
  store.SetFloat("xp", 0.9f);
  store.SetInt("level", 3);
  run(1.0);
  rewarded()->ShowAd();
  EXPECT_TRUE(ads().showing());
  // Stops just short of the five-second end: no xp may be granted while the advert is still
  // running.
  run(4.9);
  EXPECT_FLOAT_EQ(store.GetFloat("xp"), 0.9f);
  run(0.2);
  EXPECT_FALSE(ads().showing());
  const float xp = store.GetFloat("xp");
  // A fifth to three fifths on top of 0.9 gives 1.1 to 1.5; the small margin absorbs float
  // rounding.
  EXPECT_GE(xp, 1.1f - 1e-5f);
  EXPECT_LE(xp, 1.5f + 1e-5f);
  EXPECT_TRUE(log.contains(AdService::kRewardedMessage));
  // Turning xp into a level is a separate step. Reaching 1 raises the level by one and sets xp to
  // zero, so the surplus is not carried over.
  levelRefresh(store);
  EXPECT_EQ(store.GetInt("level"), 4);
  EXPECT_FLOAT_EQ(store.GetFloat("xp"), 0.0f);
  run(1.1);
  const auto done = at("advert service: Rewarded_Android completed");
  const auto loads = at("Loading Ad: Rewarded_Android");
  ASSERT_EQ(done.size(), 1u);
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_NEAR(loads[1] - done[0], 1.0, 0.05);
}

TEST_F(Adverts, ASkippedRewardedAdvertGrantsNothingAndReloadsAfterASecond) {
  holder();
  store.SetFloat("xp", 0.4f);
  run(1.0);
  rewarded()->ShowAd();
  run(2.0);
  ASSERT_TRUE(ads().showing());
  ads().skip();
  EXPECT_FALSE(ads().showing());
  // Runs well past the one-second delay, so a late reward or a second reload would show up below.
  run(3.0);
  EXPECT_FLOAT_EQ(store.GetFloat("xp"), 0.4f);
  EXPECT_FALSE(log.contains(AdService::kRewardedMessage));
  const auto skipped = at("advert service: Rewarded_Android skipped");
  const auto loads = at("Loading Ad: Rewarded_Android");
  ASSERT_EQ(skipped.size(), 1u);
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_NEAR(loads[1] - skipped[0], 1.0, 0.05);
}

TEST_F(Adverts, TheAdvertScreenIsWidgetsWithASkipButtonOnlyOnTheRewardedOne) {
  holder();
  run(1.0);
  auto skipShown = [&] {
    // Looks through the whole runtime and asks for visibility, because a button that exists but is
    // hidden must not count.
    for (Button* b : rt.findComponents<Button>())
      if (b->text == "SKIP" && b->visible()) return true;
    return false;
  };
  inter()->ShowAd();
  EXPECT_FALSE(skipShown());
  bool countdown = false;
  // Read before another frame runs, so the countdown still shows the full five seconds.
  for (Label* l : rt.findComponents<Label>()) countdown |= l->visible() && l->text == "ADVERT 5";
  EXPECT_TRUE(countdown);
  // Lets the interstitial end first. Its cool-down is still running but does not hold back the
  // rewarded advert.
  run(5.5);
  rewarded()->ShowAd();
  EXPECT_TRUE(skipShown());
}

TEST_F(Adverts, ASecondHolderRemovesOnlyItselfAndTheFirstKeepsWorking) {
  GameObject* first = holder("First");
  run(1.0);
  GameObject* second = holder("Second");
  run(0.1);
  // Looked up by name, since the pointer to the second holder may no longer be valid once it has
  // removed itself.
  EXPECT_EQ(rt.find("Second"), nullptr);
  ASSERT_EQ(rt.find("First"), first);
  EXPECT_EQ(AdsInitializer::instance(rt), first->getComponent<AdsInitializer>());
  (void)second;
  inter()->ShowAd();
  EXPECT_TRUE(ads().showing());
}

TEST_F(Adverts, AdsPlayStartsTheServiceWithItsPrivacyRecords) {
  rt.createObject("Play")->addComponent<AdsPlay>();
  run(0.1);
  EXPECT_EQ(ads().metaData("privacy")->at("mode"), "mixed");
  EXPECT_EQ(ads().metaData("user")->at("nonbehavioral"), "true");
  EXPECT_TRUE(ads().isInitialized());
}

// Inside an online room the clock is the server's and cannot stop: no interstitial shows, and
// the refusal starts no cool-down, so the next request outside the room still shows one.
TEST(AdvertsOnline, NoInterstitialShowsInsideARoom) {
  stomp::testing::TestServer server(gameProtocol());
  ASSERT_TRUE(server.started);
  stomp::testing::Copy c(server.port(), "DINO 1");
  LogCapture log;
  GameObject* h = c.rt.createObject("Holder");
  h->setTag("Reklamy");
  h->addComponent<AdsInitializer>();
  auto* inter = h->addComponent<InterstitialAd>();
  h->addComponent<RewardedAdsButton>();
  // The advert must be ready before entering the room; otherwise the refusal below could simply
  // mean that nothing was loaded.
  ASSERT_TRUE(stomp::testing::until({&c}, [&] { return LocalAdService::of(c.rt).loaded("Interstitial_Android"); }));
  ASSERT_TRUE(stomp::testing::enter(c, "CITY  1", true));
  inter->ShowAd();
  EXPECT_FALSE(LocalAdService::of(c.rt).showing());
  EXPECT_FALSE(c.rt.suspended());
  // A raised flag here would block the request made after leaving, within the same minute.
  EXPECT_FALSE(inter->reklamaa);
  EXPECT_TRUE(log.contains("Advert held back: in an online room"));
  c.s.leaveRoom();
  // Leaving takes effect only as the copy is driven on, so the second request waits until the room
  // is really left.
  ASSERT_TRUE(stomp::testing::until({&c}, [&] { return !c.s.inRoom(); }));
  inter->ShowAd();
  EXPECT_TRUE(LocalAdService::of(c.rt).showing());
}
