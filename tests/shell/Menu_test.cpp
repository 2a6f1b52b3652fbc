/*
 * Drives the menu scene's component through its public methods on a headless runtime and checks
 * what it leaves behind: stored keys, visible sections, label texts, log lines and the active
 * scene. Keys that shape the start are written to the store before openMenu, because the menu's
 * first frame already acts on them. Page changes take about two simulated seconds, so a press that
 * needs an accepted page comes after a wait of 2.1 s. The fixture is built anew for each test, so
 * no key or scene carries over.
 */
#include <gtest/gtest.h>

#include "platform/animation/LegacyAnimation.h"
#include "platform/core/SystemInfo.h"
#include "creatures/Creature.h"
#include "platform/render/Camera.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/rewards/RewardPanel.h"
#include "platform/web/Links.h"
#include "shell/MenuFixture.h"
#include "vocabulary/GameSettings.h"
#include "vocabulary/Roster.h"

using namespace stomp;
using stomp::testing::MenuGame;

namespace {

// Stand-ins for the advert components, found by their type names on the advert holder.
class InterstitialAd : public Component {
  STOMP_COMPONENT(InterstitialAd)
 public:
  // The menu cannot name this type, which is local to this file, so ShowAd has to be registered
  // under a string to be callable from there.
  static void registerOperations(OperationBuilder<InterstitialAd>& ops) { ops.add("ShowAd", &InterstitialAd::ShowAd); }
  void ShowAd() { ++shown; }
  int shown = 0;
};

class RewardedAdsButton : public Component {
  STOMP_COMPONENT(RewardedAdsButton)
 public:
  static void registerOperations(OperationBuilder<RewardedAdsButton>& ops) {
    ops.add("ShowAd", &RewardedAdsButton::ShowAd);
  }
  void ShowAd() { ++shown; }
  // Separate counters let a test tell which of the two adverts was asked for, and how often.
  int shown = 0;
};

}  // namespace

// Nothing is seeded, so the menu finds no "ad" key and takes its first-run path. Tests that want a
// later start write "ad" before openMenu.
TEST_F(MenuGame, AFreshInstallIsInitialisedByTheFirstMenuStart) {
  openMenu(4096);
  EXPECT_EQ(store.GetInt("ad"), 0);
  EXPECT_EQ(store.GetInt("skore"), 0);
  EXPECT_EQ(store.GetFloat("SetQualityLevel"), 1.0f);
  EXPECT_EQ(store.GetInt("level"), 3);
  EXPECT_EQ(store.GetFloat("xp"), 0.0f);
  EXPECT_EQ(store.GetInt("selectedDino"), 0);
  EXPECT_EQ(store.GetInt("amazon"), 0);
  EXPECT_EQ(store.GetInt("single"), 1);
  EXPECT_EQ(store.GetInt("language"), 0);
  // 4096 comes from the reader that openMenu installs before the first frame, so this value does
  // not depend on the machine running the test.
  EXPECT_EQ(store.GetInt("ram"), 4096);
  EXPECT_EQ(rt.quality().qualityLevel(), 4);
  EXPECT_EQ(rt.quality().masterTextureLimit(), 0);
  EXPECT_EQ(menu()->levelLabel->text, "LEVEL: 3");
  EXPECT_TRUE(shown(0));
  EXPECT_TRUE(shown(menu()->daily));
  for (int s = 1; s <= 6; ++s) EXPECT_FALSE(shown(s)) << s;

  // Walk the whole carousel: only indices 0 … 5 open the towns.
  toSpeciesPage();
  std::vector<int> unlocked;
  // next() runs before the check, so index 0 is reached only by the last step, when the carousel
  // wraps. That is why the expected list ends in 0 instead of starting with it.
  for (int i = 0; i < kRosterSize; ++i) {
    menu()->next();
    if (shown(5)) unlocked.push_back(menu()->indexDynosaura);
  }
  EXPECT_EQ(unlocked, (std::vector<int>{1, 2, 3, 4, 5, 0}));
}

TEST_F(MenuGame, TheAlternativeStoreSettingReachesTheMenuAndTheStore) {
  const std::string path = ::testing::TempDir() + "menu_alt_settings.json";
  {
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(R"({"alternativeStore": true})", f);
    std::fclose(f);
  }
  // The settings have to be in place before openMenu, since the menu takes the flag over during
  // its start and the checks follow after a single frame.
  ASSERT_TRUE(rt.settings().load(path));
  std::remove(path.c_str());
  store.SetInt("ad", 0);  // a later start: the first-run block does not clear the flag
  openMenu();
  EXPECT_TRUE(menu()->amazon);
  EXPECT_EQ(store.GetInt("amazon"), 1);
}

TEST_F(MenuGame, ASecondPlayWithinTwoSecondsOnlyWritesTheModeAndHidesTheWarning) {
  openMenu();
  auto* anim = Camera::main(rt)->gameObject().getComponent<LegacyAnimation>();
  ASSERT_NE(anim, nullptr);
  menu()->Play();
  EXPECT_FALSE(menu()->hra);
  EXPECT_TRUE(anim->isPlaying("MenuKamera"));
  EXPECT_FALSE(shown(0));
  runFor(0.5);
  // Both values differ from what an accepted press would leave, so a rewrite shows: "single" must
  // go back to 1 even on the ignored press, while 9 must survive in "selectedDino".
  store.SetInt("single", 0);
  store.SetInt("selectedDino", 9);
  menu()->pamet->setActive(true);
  runFor(0.5);
  // Sampled with no frame stepped before the second press, so the two clip times can differ only
  // if Play() itself touched the animation.
  const float clipTime = anim->time();
  menu()->Play();
  EXPECT_EQ(store.GetInt("single"), 1);
  EXPECT_EQ(store.GetInt("selectedDino"), 9);  // not rewritten by the ignored press
  EXPECT_FALSE(shown(menu()->pamet));
  EXPECT_NEAR(anim->time(), clipTime, 1e-4);  // the camera move was not restarted
  runFor(1.1);
  EXPECT_TRUE(menu()->hra);
  for (int s = 1; s <= 5; ++s) EXPECT_TRUE(shown(s)) << s;
  // Only one "play2" was scheduled: a second one would accept page buttons during the way back.
  menu()->back();
  // Timeline from the first press: the second comes at 1.0 s and back() at 2.1 s. A wrongly
  // scheduled second "play2" would land near 3.0 s and set hra before this check at 3.6 s; the one
  // from back() is due near 4.1 s, so hra is true at 4.2 s.
  runFor(1.5);
  EXPECT_FALSE(menu()->hra);
  runFor(0.6);
  EXPECT_TRUE(menu()->hra);
  EXPECT_TRUE(shown(0));
}

TEST_F(MenuGame, TheCameraMovesToTheSpeciesPageAndBack) {
  openMenu();
  Transform& cam = Camera::main(rt)->transform();
  const Vec3 mainView = cam.position();
  toSpeciesPage();
  const Vec3 speciesView = cam.position();
  // The distance shows that the view really changed; without it, the return check below would also
  // pass for a camera that never moved.
  EXPECT_GT(glm::length(speciesView - mainView), 10.0f);
  menu()->back();
  runFor(2.1);
  EXPECT_LT(glm::length(cam.position() - mainView), 1e-3f);
  for (int s = 1; s <= 6; ++s) EXPECT_FALSE(shown(s)) << s;
  EXPECT_TRUE(shown(menu()->daily));
}

TEST_F(MenuGame, TheCarouselWrapsAtBothEnds) {
  openMenu();
  toSpeciesPage();
  menuskript* m = menu();
  // From index 0 one step back must give the last entry, 31, and one step forward from there must
  // give 0 again.
  m->prev();
  EXPECT_EQ(m->indexDynosaura, 31);
  EXPECT_EQ(store.GetInt("selectedDino"), 31);
  EXPECT_EQ(m->nazevDino->text, "ARGENTINOSAURUS");
  EXPECT_TRUE(m->dinosauri[31]->activeSelf());
  EXPECT_FALSE(m->dinosauri[0]->activeSelf());
  m->next();
  EXPECT_EQ(m->indexDynosaura, 0);
  EXPECT_EQ(store.GetInt("selectedDino"), 0);
  EXPECT_EQ(m->nazevDino->text, "CARNOTAURUS");
  EXPECT_TRUE(m->dinosauri[0]->activeSelf());
  EXPECT_FALSE(m->dinosauri[31]->activeSelf());
  // Counts over all holders, because checking only 0 and 31 would miss a third model left active
  // by the wrap.
  int modelsShown = 0;
  for (const ObjectRef& d : m->dinosauri) modelsShown += d->activeSelf() ? 1 : 0;
  EXPECT_EQ(modelsShown, 1);
}

// Only the shown model is built at start-up; scrolling builds each species as it comes into
// view, and the one shown is that species' creature with a body to draw.
TEST_F(MenuGame, TheCarouselBuildsEachSpeciesWhenFirstShown) {
  openMenu();
  toSpeciesPage();
  menuskript* m = menu();
  const auto creatureOf = [&](int i) {
    return m->dinosauri[static_cast<size_t>(i)]->getComponentInChildren<Creature>(true);
  };
  ASSERT_NE(creatureOf(0), nullptr);
  for (int i = 1; i < kRosterSize; ++i) EXPECT_EQ(creatureOf(i), nullptr) << i;
  // Starts at 1 because species 0 is already shown. The modulo follows the wrap: with 31 as the
  // last index, step 32 gives 32 % 32 = 0, so the final pass checks the first species again.
  for (int step = 1; step <= kRosterSize; ++step) {
    m->next();
    const int i = step % kRosterSize;
    ASSERT_EQ(m->indexDynosaura, i);
    GameObject& holder = *m->dinosauri[static_cast<size_t>(i)].get();
    EXPECT_TRUE(holder.activeInHierarchy()) << i;
    Creature* c = creatureOf(i);
    ASSERT_NE(c, nullptr) << i;
    EXPECT_EQ(c->row().prefix, species::rowForRoster(i).prefix) << i;
    EXPECT_TRUE(c->gameObject().activeInHierarchy()) << i;
    EXPECT_NE(holder.getComponentInChildren<SkinnedMeshRenderer>(), nullptr) << i;
    // The next holder must still be empty, which shows that nothing is built ahead. The guard
    // stops at the last index: at step 31 the next holder would be number 32, which does not
    // exist.
    if (step + 1 < kRosterSize) {
      EXPECT_EQ(creatureOf(step + 1), nullptr) << step + 1;
    }
  }
  // Coming round again reuses the models built: one creature in each holder.
  m->prev();
  // Steps from 0 back to 31, which was built during the loop, so a rebuild on each showing would
  // give two creatures here.
  EXPECT_EQ(m->dinosauri[31]->getComponentsInChildren<Creature>(true).size(), 1u);
}

TEST_F(MenuGame, ALockedSpeciesIsStillSelectedButItsTownsAreHidden) {
  store.SetInt("ad", 0);
  store.SetInt("level", 3);
  store.SetInt("skore", 5000);  // section 6 would show if the species were open
  openMenu();
  toSpeciesPage();
  EXPECT_TRUE(shown(6));
  // Six steps from index 0 end on 6, the first species that level 3 does not open: it asks for
  // level 4. The choice is stored all the same, and only the town parts are hidden.
  for (int i = 0; i < 6; ++i) menu()->next();
  EXPECT_EQ(store.GetInt("selectedDino"), 6);
  EXPECT_TRUE(shown(menu()->levelReqq));
  EXPECT_EQ(firstLabelText(menu()->levelReqq), "LEVEL REQ: 4");
  EXPECT_FALSE(shown(5));
  EXPECT_FALSE(shown(6));
  menu()->prev();
  EXPECT_FALSE(shown(menu()->levelReqq));
  EXPECT_TRUE(shown(5));
  EXPECT_TRUE(shown(6));
}

TEST_F(MenuGame, SectionSixNeedsABestScore) {
  struct Case {
    int skore;
    bool section6;
    std::string label;
  };
  const std::vector<Case> cases = {{0, false, ""}, {1, true, "BEST SCORE: 1"}, {1234567, true, "BEST SCORE: 1,234,567"}};
  for (const auto& c : cases) {
    // All cases share one store and runtime, so the keys of the previous case are wiped before the
    // scene is loaded again. "ad" is then written back to avoid the first-run defaults.
    store.DeleteAll();
    store.SetInt("ad", 0);
    store.SetInt("level", 3);
    store.SetInt("skore", c.skore);
    openMenu();
    EXPECT_EQ(firstLabelText(menu()->bestskore), c.label) << c.skore;
    toSpeciesPage();
    EXPECT_EQ(shown(6), c.section6) << c.skore;
    // Repeats the check after a carousel step, since next() sets the sections again and must apply
    // the same score rule as opening the page does.
    menu()->next();  // Ankylosaurus, open at level 3
    EXPECT_EQ(shown(6), c.section6) << c.skore;
  }
}

// Needs no fixture, as bestScoreText is called without a menu object. The cases cover both sides
// of the first separator, 999 and 1,000, and the largest 32-bit int with three separators.
TEST(MenuText, BestScoreHasGroupSeparators) {
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "BEST SCORE: 0"},         {999, "BEST SCORE: 999"},           {1000, "BEST SCORE: 1,000"},
      {65536, "BEST SCORE: 65,536"}, {2147483647, "BEST SCORE: 2,147,483,647"}};
  for (const auto& [score, text] : cases) EXPECT_EQ(menuskript::bestScoreText(score), text);
}

TEST_F(MenuGame, TheLobbyTimerLeavesAfterThirtyEightTicks) {
  store.SetInt("ad", 0);
  store.SetInt("single", 0);
  openMenu();
  menu()->playMP();
  EXPECT_EQ(store.GetInt("single"), 0);
  runFor(2.1);
  menu()->nacistHru4();
  menuskript* m = menu();
  // The stored town is one less than the number in the method's name: nacistHru4 gives 3.
  EXPECT_EQ(m->lobbyTown, 3);
  EXPECT_TRUE(m->odpocet);
  EXPECT_TRUE(shown(m->MPObjekty[4]));
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(shown(m->MPObjekty[static_cast<size_t>(i)])) << i;
  EXPECT_FALSE(shown(5));  // the town buttons are covered by the lobby
  EXPECT_EQ(rt.activeScene()->name, "menuNovy");  // no town is loaded in multiplayer

  // Ticks come a little over one second apart; follow them until the panel closes.
  double closedAt = -1.0;
  const double enteredAt = rt.time().time;
  // Steps one frame at a time to catch the exact closing frame, and gives up after 45 simulated
  // seconds. closedAt then stays at -1 and the assertion below fails instead of the loop running
  // on.
  for (int f = 0; f < 60 * 45 && closedAt < 0.0; ++f) {
    step();
    if (!shown(m->MPObjekty[4])) closedAt = rt.time().time;
  }
  ASSERT_GT(closedAt, 0.0);
  // The window allows for ticks longer than a second: if each of the 38 took one frame more, the
  // lobby would close after 38 * 61 / 60, about 38.6 s.
  EXPECT_GT(closedAt - enteredAt, 37.0);
  EXPECT_LT(closedAt - enteredAt, 39.5);
  EXPECT_LE(m->cas2, 0.0f);
  EXPECT_FALSE(m->odpocet);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(shown(m->MPObjekty[static_cast<size_t>(i)])) << i;
  EXPECT_TRUE(shown(5));
}

TEST_F(MenuGame, LeavingTheLobbyByHandStopsItsTimer) {
  store.SetInt("ad", 0);
  store.SetInt("single", 0);
  openMenu();
  menu()->playMP();
  runFor(2.1);
  menu()->nacistHru();
  runFor(5.0);
  menu()->BackMP();
  EXPECT_FALSE(menu()->odpocet);
  EXPECT_FALSE(shown(menu()->MPObjekty[4]));
  menu()->back();
  // Together with the 5 s spent in the lobby this passes the whole countdown of under 39.5 s, so a
  // timer left running would have fired by now.
  runFor(40.0);
  // The old timer must not come back and reopen species-page parts over the main page.
  EXPECT_TRUE(shown(0));
  EXPECT_FALSE(shown(1));
}

TEST_F(MenuGame, EnteringTheLobbyAsksForAnInterstitialAndTheRewardButtonForARewardedAdvert) {
  std::string error;
  ASSERT_TRUE(Settings::parse(R"({"adverts": false})", rt.settings(), error));
  openMenu();
  // Without an advert holder both requests do nothing.
  menu()->reklamaReward();
  // With "single" at 0 a town button enters the lobby, where the interstitial is requested,
  // instead of loading the town.
  store.SetInt("single", 0);
  menu()->nacistHru2();
  EXPECT_FALSE(log.contains("error"));
  GameObject* holder = rt.createObject("Ads");
  holder->setTag(menuskript::kAdvertHolder);
  auto* inter = holder->addComponent<InterstitialAd>();
  auto* rewarded = holder->addComponent<RewardedAdsButton>();
  // The lobby is left and entered again so that a new request is made with the holder present. The
  // first entry found no holder, hence a count of 1 and not 2.
  menu()->BackMP();
  menu()->nacistHru2();
  EXPECT_EQ(inter->shown, 1);
  EXPECT_EQ(rewarded->shown, 0);
  menu()->reklamaReward();
  EXPECT_EQ(rewarded->shown, 1);
  EXPECT_EQ(inter->shown, 1);
}

TEST_F(MenuGame, TheHKeyClearsProgressAndRestartsTheMenuAsAFirstRun) {
  store.SetInt("ad", 0);
  store.SetInt("skore", 777);
  // The seeded values differ from the first-run ones, such as level 12 against 3, so each key
  // shows whether it was reset.
  store.SetInt("level", 12);
  store.SetInt("single", 0);
  store.SetInt("vypnout3", 1);
  openMenu(3000);
  const uint64_t before = menu()->id();
  tapKey("H");
  EXPECT_TRUE(log.contains("store cleared, level restarted"));
  runFor(0.3);
  ASSERT_NE(menu(), nullptr);
  EXPECT_NE(menu()->id(), before);  // a new menu scene
  EXPECT_EQ(rt.activeScene()->name, "menuNovy");
  EXPECT_FALSE(store.HasKey("vypnout3"));
  EXPECT_EQ(store.GetInt("skore"), 0);
  EXPECT_EQ(store.GetInt("level"), 3);
  EXPECT_EQ(store.GetInt("single"), 1);
  EXPECT_TRUE(store.HasKey("ad"));
  // The 3000 MB reader belonged to the old scene's component and went with it, so the new scene
  // reports the real machine.
  EXPECT_EQ(store.GetInt("ram"), SystemInfo::totalMemoryMB());  // measured again by the new menu scene
  EXPECT_EQ(menu()->levelLabel->text, "LEVEL: 3");
}

TEST_F(MenuGame, TheLevelRefreshRunsAtStartAndEveryHalfSecond) {
  struct Case {
    float xp;
    int level;
    float bar;
  };
  // Starting from level 3, an xp of 3.2 gives level 6 and leaves an empty bar, not 0.2. An xp of
  // 0.95 falls short of a level and stays as the bar.
  const std::vector<Case> cases = {{1.4f, 4, 0.0f}, {2.95f, 3, 0.0f}, {3.2f, 6, 0.0f}, {0.95f, 3, 0.95f}};
  for (const auto& c : cases) {
    store.DeleteAll();
    store.SetInt("ad", 0);
    store.SetInt("level", 3);
    store.SetFloat("xp", c.xp);
    openMenu();
    EXPECT_EQ(store.GetInt("level"), c.level) << c.xp;
    EXPECT_FLOAT_EQ(store.GetFloat("xp"), c.bar) << c.xp;
    EXPECT_FLOAT_EQ(menu()->slider->value(), c.bar) << c.xp;
    EXPECT_EQ(menu()->levelLabel->text, "LEVEL: " + std::to_string(c.level)) << c.xp;
  }
  // A grant while the menu is open shows within half a second.
  store.SetFloat("xp", 1.2f);
  // Rounds to 33 frames, three more than half a second, so one refresh falls inside the wait
  // wherever the last one was.
  runFor(0.55);
  EXPECT_EQ(store.GetInt("level"), 4);
  EXPECT_EQ(menu()->levelLabel->text, "LEVEL: 4");
  EXPECT_EQ(store.GetFloat("xp"), 0.0f);
}

TEST_F(MenuGame, RewardClaimsFromThePanelGrantExperience) {
  openMenu();
  auto* panel = menu()->daily->getComponent<RewardPanel>();
  ASSERT_NE(panel, nullptr);
  // A fixed clock keeps both daily claims at the same moment, so the second must be refused and
  // must leave xp unchanged.
  panel->clock = [] { return int64_t{1'700'000'000}; };
  ASSERT_TRUE(panel->claimDaily());
  EXPECT_FLOAT_EQ(store.GetFloat("xp"), panel->days[0].amount * 0.001f);
  EXPECT_FALSE(panel->claimDaily());
  EXPECT_FLOAT_EQ(store.GetFloat("xp"), panel->days[0].amount * 0.001f);
  // The timed gift refreshes the level at once: 0.95 + at least 0.030 makes a level.
  store.SetFloat("xp", 0.95f);
  // No frame is stepped between the claim and the checks, so the half-second refresh cannot be
  // what raised the level.
  ASSERT_TRUE(panel->claimTimed());
  EXPECT_EQ(store.GetInt("level"), 4);
  EXPECT_EQ(store.GetFloat("xp"), 0.0f);
  EXPECT_EQ(menu()->levelLabel->text, "LEVEL: 4");
}

TEST_F(MenuGame, TownButtonsLoadTheTownOnceInSinglePlayer) {
  openMenu();
  toSpeciesPage();
  menu()->nacistHru3();
  // Pressed before any frame has run. If it were accepted, the log would show a second "load done"
  // or the active scene would change during the extra wait.
  menu()->nacistHru5();  // a second press while loading
  EXPECT_TRUE(shown(menu()->loadingobject));
  runFor(0.3);
  EXPECT_EQ(rt.activeScene()->name, "Hra 3");
  EXPECT_EQ(log.count("load done"), 1);
  runFor(0.5);
  EXPECT_EQ(rt.activeScene()->name, "Hra 3");
}

TEST_F(MenuGame, LinksOpenTheConfiguredAddressesAndExitQuits) {
  // Reach the settings through a file, as the game does.
  const std::string path = ::testing::TempDir() + "menu_links_settings.json";
  {
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(R"({"facebookUrl": "https://example.org/fb", "alternativeStoreUrl": "https://example.org/alt"})", f);
    std::fclose(f);
  }
  ASSERT_TRUE(rt.settings().load(path));
  openMenu();
  // An ASSERT, so the test ends here and no link method is called if the service reports that it
  // launches links.
  ASSERT_FALSE(rt.service<Links>().launching());
  menu()->facebook();
  EXPECT_TRUE(log.contains("open link: https://example.org/fb"));
  menu()->moregames();
  EXPECT_TRUE(log.contains("open link: market://search?q=pub:Stomptown"));
  // The flag is read at the press, not only at start, so setting it on the running menu is enough
  // to switch the address.
  menu()->amazon = true;
  menu()->moregames();
  EXPECT_TRUE(log.contains("open link: https://example.org/alt"));
  menu()->google();
  // google() leaves a delayed call behind, so the pending "google2" is checked instead of a log
  // line.
  EXPECT_TRUE(menu()->isInvoking("google2"));
  menu()->youtube();
  EXPECT_TRUE(log.contains("open link: " + GameSettings::from(rt.settings()).youtubeUrl));
  // rate() is expected to do nothing visible, so the test compares the number of log lines before
  // and after it.
  const int before = static_cast<int>(log.lines().size());
  menu()->rate();
  EXPECT_EQ(static_cast<int>(log.lines().size()), before);
  EXPECT_FALSE(rt.quitRequested());
  menu()->exit();
  EXPECT_TRUE(rt.quitRequested());
  std::remove(path.c_str());
}
