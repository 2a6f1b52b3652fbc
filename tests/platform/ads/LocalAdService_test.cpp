/*
 * Takes the local advert service through initialize, load and show inside a runtime stepped by
 * hand, and counts the callbacks that reach a listener. The configuration is itself a runtime
 * service and is filled in before LocalAdService::of makes the advert service. After that the
 * order matters: initialize, a frame, load, a frame, then show. Further tests look at what a
 * running advert does to the rest of the game, namely to its clock, to presses on the widgets
 * behind it and to the SKIP object.
 */
#include "platform/ads/LocalAdService.h"

#include <gtest/gtest.h>

#include "platform/core/Runtime.h"
#include "platform/gui/GuiSystem.h"
#include "platform/input/Input.h"

using namespace stomp;

namespace {

// Being a component, the listener dies with its GameObject, which lets a test take it away while
// an advert is still showing.
class Listener : public Component, public AdLoadListener, public AdShowListener {
  STOMP_COMPONENT(Listener)
 public:
  int loaded = 0, noFill = 0, completed = 0, skipped = 0, failed = 0;
  void onAdLoaded(const std::string&) override { ++loaded; }
  // Counts NoFill alone; another load error would leave all the counters as they were.
  void onAdFailedToLoad(const std::string&, AdLoadError e, const std::string&) override { noFill += e == AdLoadError::NoFill; }
  void onShowComplete(const std::string&, AdCompletionState s) override {
    (s == AdCompletionState::Completed ? completed : skipped)++;
  }
  void onShowFailure(const std::string&, AdShowError, const std::string&) override { ++failed; }
};

class Counter : public Component {
  STOMP_COMPONENT(Counter)
 public:
  // Registers hit under a name, so that a button's WidgetBinding can reach it by the strings
  // "Counter" and "hit".
  static void registerOperations(OperationBuilder<Counter>& ops) { ops.add("hit", &Counter::hit); }
  int hits = 0;
  void hit() { ++hits; }
};

// A runtime with a placement loaded at once for a listener; `seconds` long when given.
struct Loaded {
  explicit Loaded(const char* placement, double seconds = 0.0) : ads(configured(rt, seconds)) {
    l = rt.createObject("L")->addComponent<Listener>();
    ads.initialize("g", true, nullptr);
    // Lets the initialisation finish before the load is asked for.
    rt.frame(1.0f / 60.0f);
    ads.load(placement, l);
    rt.frame(1.0f / 60.0f);
  }
  // The service takes its configuration when it is made.
  static LocalAdService& configured(Runtime& rt, double seconds) {
    rt.service<LocalAdConfig>().loadSeconds = 0.0;
    // Zero leaves the configured default length in place.
    if (seconds > 0.0) rt.service<LocalAdConfig>().lengthSeconds = seconds;
    return LocalAdService::of(rt);
  }
  // Must stay declared before ads: members are built in declaration order, and ads is bound
  // through configured(rt, seconds).
  Runtime rt;
  LocalAdService& ads;
  Listener* l = nullptr;
};

}  // namespace

// With a fill of 0.25, 40 loads must give exactly 10 adverts and 30 NoFill errors. Independent
// random draws would only come near that.
TEST(LocalAdService, FillIsAnExactShareOfLoads) {
  Runtime rt;
  rt.service<LocalAdConfig>().fill = 0.25;
  rt.service<LocalAdConfig>().loadSeconds = 0.0;
  LocalAdService& ads = LocalAdService::of(rt);
  auto* l = rt.createObject("L")->addComponent<Listener>();
  ads.initialize("g", true, nullptr);
  rt.frame(1.0f / 60.0f);
  for (int i = 0; i < 40; ++i) {
    ads.load("Interstitial_Android", l);
    // A frame after each load settles it before the same placement is asked for again.
    rt.frame(1.0f / 60.0f);
  }
  EXPECT_EQ(l->loaded, 10);
  EXPECT_EQ(l->noFill, 30);
}

TEST(LocalAdService, ShowingNeedsALoadedPlacementAndOneAdvertAtATime) {
  Runtime rt;
  rt.service<LocalAdConfig>().loadSeconds = 0.0;
  LocalAdService& ads = LocalAdService::of(rt);
  auto* l = rt.createObject("L")->addComponent<Listener>();
  ads.show("Rewarded_Android", l);  // not initialised
  ads.initialize("g", true, nullptr);
  rt.frame(1.0f / 60.0f);
  ads.show("Rewarded_Android", l);  // not loaded
  ads.load("Rewarded_Android", l);
  ads.load("Interstitial_Android", l);
  rt.frame(1.0f / 60.0f);
  ads.show("Rewarded_Android", l);
  ads.show("Interstitial_Android", l);  // one is showing already
  // One failure for each refused show: before initialisation, before loading, and while another
  // advert runs. It is read here because l dangles once its object is destroyed below.
  EXPECT_EQ(l->failed, 3);
  EXPECT_TRUE(ads.showing());
  rt.destroyImmediate(&l->gameObject());
  ads.skip();  // its listener is gone: nothing is called, nothing breaks
  EXPECT_FALSE(ads.showing());
}

TEST(LocalAdService, APressOnTheAdvertNeverReachesTheScreenBehindIt) {
  Runtime rt;
  rt.service<LocalAdConfig>().loadSeconds = 0.0;
  rt.addSystem<GuiSystem>();
  GameObject* target = rt.createObject("Target");
  auto* counter = target->addComponent<Counter>();
  auto* below = rt.createObject("Below")->addComponent<Button>();
  below->text = "PLAY";
  below->anchor = Anchor::TopLeft;
  below->offset = Vec2(100, 100);
  below->size = Vec2(200, 60);
  // The binding names its target by handle, component name and operation name, not by pointer to
  // the counter.
  below->onClick.push_back(WidgetBinding{target->handle(), "Counter", "hit", {}});
  LocalAdService& ads = LocalAdService::of(rt);
  ads.initialize("g", true, nullptr);
  rt.frame(1.0f / 60.0f);
  // A click takes two frames, button down and then up, with beginFrame ahead of each change. The
  // point (150, 120) lies inside the button, which covers x 100 to 300 and y 100 to 160.
  auto press = [&] {
    rt.input().beginFrame();
    rt.input().setMousePosition(Vec2(150, 120));
    rt.input().setMouseButton(MouseButton::Left, true);
    rt.frame(1.0f / 60.0f);
    rt.input().beginFrame();
    rt.input().setMouseButton(MouseButton::Left, false);
    rt.frame(1.0f / 60.0f);
  };
  press();
  // The control for the check at the end: without it, a press that missed the button would look
  // the same as one the advert had caught.
  ASSERT_EQ(counter->hits, 1) << "the press reaches the button while no advert shows";
  // Load and show work without a listener here, so null is accepted for both.
  ads.load("Interstitial_Android", nullptr);
  rt.frame(1.0f / 60.0f);
  ads.show("Interstitial_Android", nullptr);
  ASSERT_TRUE(ads.showing());
  press();
  EXPECT_EQ(counter->hits, 1);
}

// As a phone suspends a game under a full-screen advert: from its start to its end the runtime
// is suspended, and the game's clock stands still.
TEST(LocalAdService, AShownAdvertSuspendsTheGameUntilItEnds) {
  // Two seconds are 120 frames at 60 per second. The first 100 frames (1.67 s) leave the advert
  // running; 30 more (2.17 s in all) carry it past its end.
  Loaded loaded("Interstitial_Android", 2.0);
  Runtime& rt = loaded.rt;
  LocalAdService& ads = loaded.ads;
  Listener* l = loaded.l;
  EXPECT_FALSE(rt.suspended());
  ads.show("Interstitial_Android", l);
  EXPECT_TRUE(rt.suspended());
  const double gameTime = rt.time().time;
  for (int i = 0; i < 100; ++i) rt.frame(1.0f / 60.0f);
  EXPECT_TRUE(rt.suspended());
  // Exact equality is meant: frames still advance the advert, but add nothing to the game's time.
  EXPECT_EQ(rt.time().time, gameTime);
  for (int i = 0; i < 30; ++i) rt.frame(1.0f / 60.0f);
  EXPECT_EQ(l->completed, 1);
  EXPECT_FALSE(rt.suspended());
  // The clock is checked after one more frame, the first that starts with the advert already over.
  rt.frame(1.0f / 60.0f);
  EXPECT_GT(rt.time().time, gameTime);
}

TEST(LocalAdService, AnInterstitialOffersSkipAfterThreeSeconds) {
  // 30 s is far more than the 182 frames stepped below, so the advert cannot end by itself and
  // pass for a skip.
  Loaded loaded("Interstitial_Android", 30.0);
  Runtime& rt = loaded.rt;
  LocalAdService& ads = loaded.ads;
  Listener* l = loaded.l;
  ads.show("Interstitial_Android", l);
  GameObject* skip = rt.find("AdvertSkip");
  EXPECT_EQ(skip, nullptr) << "no SKIP at first";
  for (int i = 0; i < 170; ++i) rt.frame(1.0f / 60.0f);  // 2.83 s
  EXPECT_EQ(rt.find("AdvertSkip"), nullptr);
  ads.skip();
  EXPECT_TRUE(ads.showing()) << "a skip before 3 s does nothing";
  // 170 + 12 = 182 frames, or 3.03 s, just past the limit.
  for (int i = 0; i < 12; ++i) rt.frame(1.0f / 60.0f);
  ASSERT_NE(rt.find("AdvertSkip"), nullptr);
  ads.skip();
  EXPECT_FALSE(ads.showing());
  EXPECT_EQ(l->skipped, 1);
  EXPECT_FALSE(rt.suspended());
}

TEST(LocalAdService, ARewardedAdvertOffersSkipAtOnce) {
  Loaded loaded("Rewarded_Android");
  Runtime& rt = loaded.rt;
  LocalAdService& ads = loaded.ads;
  Listener* l = loaded.l;
  ads.show("Rewarded_Android", l);
  // No frame has run since show(), so the SKIP object must be made within that call.
  EXPECT_NE(rt.find("AdvertSkip"), nullptr);
  ads.skip();
  EXPECT_EQ(l->skipped, 1);
  EXPECT_FALSE(rt.suspended());
}
