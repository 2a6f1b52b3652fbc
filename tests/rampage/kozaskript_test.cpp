/*
 * Checks one game of the dinosaur, from the countdown to the banked result. Plain functions for
 * the time text, attack timing, banking and game-over lines are tried with tables of inputs and
 * wanted outputs. What happens over time runs on the Dino fixture, a small scene with a HUD that
 * is stepped at 60 frames a second. Its tests call the component's handlers or set its fields, let
 * frames pass, then read its fields, the labels and the store. A test that needs the running game
 * first goes 3.2 s in, since the clock and the controls only start after the 3 s countdown.
 */
#include "rampage/kozaskript.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/controls/Joystick.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/gui/Widgets.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/SphereCollider.h"
#include "platform/store/PrefsStore.h"

using namespace stomp;

TEST(TimeText, ShowsMinutesAndTwoDigitSeconds) {
  // Fractions of a second are cut off, not rounded: 9.99 shows 0:09 and 119.9 shows 1:59, so the
  // text never promises more time than is left.
  const std::vector<std::pair<float, std::string>> cases = {
      {210.0f, "3:30"}, {65.5f, "1:05"}, {9.99f, "0:09"}, {60.0f, "1:00"}, {0.5f, "0:00"}, {119.9f, "1:59"}};
  for (const auto& [t, text] : cases) EXPECT_EQ(timeText(t), text) << t;
}

TEST(AttackTable, PicksTimingByExactObjectName) {
  struct Case {
    const char* name;
    float duration;
    float lunge;
  };
  // A name missing from the table, the empty one included, falls back to 1 s and a lunge of 15.
  // The lunge passed in (10 here) is used for tiranosaurus alone.
  const std::vector<Case> cases = {
      {"carnotaurus", 1.0f, 8.0f}, {"tiranosaurus", 0.6f, 10.0f},  // keeps the scene's lunge speed
      {"Triceratops2", 0.5f, 27.0f}, {"Proto", 0.4f, 20.0f},       {"Arge", 0.8f, 20.0f},
      {"Carnotaurus", 1.0f, 15.0f},  // names are case-sensitive
      {"Quetzal", 1.0f, 15.0f},      {"", 1.0f, 15.0f},
  };
  for (const auto& c : cases) {
    const AttackTiming t = attackTimingFor(c.name, 10.0f);
    EXPECT_FLOAT_EQ(t.dobaUtoku, c.duration) << c.name;
    EXPECT_FLOAT_EQ(t.rychlostUtoku, c.lunge) << c.name;
  }
  // In the table above the scene's lunge is 10 for each row, so a fixed 10 would pass too; a
  // second value shows that it is really passed through.
  EXPECT_FLOAT_EQ(attackTimingFor("tiranosaurus", 33.0f).rychlostUtoku, 33.0f);
}

TEST(GameEndBanking, KeepsTheBestScoreAndTakesAtMostOneLevel) {
  struct Case {
    int stored, score;
    float xp, gain;
    int wantSkore, wantLevel;
    float wantXp;
  };
  // Columns are the stored best, this game's score, the stored experience and its gain, then the
  // wanted best, level and experience. The level starts at 3. In the last row 1.7 + 0.499 = 2.199
  // would pay for two levels, but one is taken and 1.199 stays stored for later games.
  const std::vector<Case> cases = {
      {500, 400, 0.0f, 0.1f, 500, 3, 0.1f},  {500, 500, 0.0f, 0.1f, 500, 3, 0.1f},
      {500, 501, 0.0f, 0.1f, 501, 3, 0.1f},  {0, 0, 0.8f, 0.3f, 0, 4, 0.1f},
      {0, 0, 0.2f, 0.3f, 0, 3, 0.5f},        {0, 10, 1.7f, 0.499f, 10, 4, 1.199f},  // one level at most
  };
  for (const auto& c : cases) {
    PrefsStore s;
    s.SetInt("skore", c.stored);
    s.SetInt("level", 3);
    s.SetFloat("xp", c.xp);
    // The return value is the best score after banking, not the score of this game: 400 against a
    // stored 500 gives 500.
    EXPECT_EQ(bankGameEnd(s, c.score, c.gain), c.wantSkore);
    EXPECT_EQ(s.GetInt("skore"), c.wantSkore);
    EXPECT_EQ(s.GetInt("level"), c.wantLevel);
    EXPECT_NEAR(s.GetFloat("xp"), c.wantXp, 1e-5f);
  }
}

namespace {

// A dinosaur on a floor with its joystick and labels, the way a town sets one up.
class Dino : public ::testing::Test {
 protected:
  Dino() : rt(&store) {
    // Set before the component exists, so that it is single-player from its creation on; eaten
    // food, for one, is destroyed directly in this mode.
    store.SetInt("single", 1);
    rt.addSystem<PhysicsSystem>();
    rt.beginBuild();
    GameObject* floor = rt.createObject("Ground");
    floor->setLayer(8);
    floor->addComponent<BoxCollider>(Vec3(200, 1, 200), Vec3(0, -0.5f, 0));
    // The object's name selects the attack timing and is case-sensitive: in lower case it gives 1
    // s and a lunge of 8, which the attack tests count on.
    dino = rt.createObject("carnotaurus");
    dino->setTag("Player");
    dino->addComponent<CharacterController>(0.9f, 3.2f, Vec3(0, 1.6f, 0));
    GameObject* ui = rt.createObject("ui");
    stick = rt.createObject("stick", ui)->addComponent<Joystick>();
    attackButton = rt.createObject("attackButton", ui);
    combo = rt.createObject("combo", ui)->addComponent<Label>();
    total = rt.createObject("total", ui)->addComponent<Label>();
    time = rt.createObject("time", ui)->addComponent<Label>();
    countdown = rt.createObject("countdown", ui)->addComponent<Label>();
    countdown->text = "3";
    pausePanel = rt.createObject("pause", ui);
    // The panels a game brings up later (pause, game over, bonus, hints) start hidden, so a test
    // that finds one active knows the component showed it.
    pausePanel->setActive(false);
    hud1 = rt.createObject("hud1", ui);
    hud2 = rt.createObject("hud2", ui);
    over = rt.createObject("over", ui);
    over->setActive(false);
    overLabel = rt.createObject("overLabel", over)->addComponent<Label>();
    for (int i = 0; i < 4; ++i) lines.push_back(rt.createObject("line", over)->addComponent<Label>());
    bonus = rt.createObject("bonus", ui)->addComponent<Label>();
    bonus->gameObject().setActive(false);
    hint = rt.createObject("hint", ui);
    rt.createObject("hintText", hint)->addComponent<Label>();
    hint->setActive(false);
    // The references are filled in after the component is added but before the build ends, so they
    // are all in place when the first frame runs.
    k = dino->addComponent<kozaskript>();
    k->joystick = stick;
    k->ovladani = {ObjectRef(&stick->gameObject()), ObjectRef(attackButton)};
    // The order matters: the first entry is the panel shown during a pause, the ones after it are
    // the HUD parts hidden meanwhile.
    k->pauseObj = {ObjectRef(pausePanel), ObjectRef(hud1), ObjectRef(hud2)};
    k->labely = {Ref<Label>(combo), Ref<Label>(total)};
    k->odpocetCasuLabel = time;
    k->odpocetLabel = countdown;
    k->konecHry = {ObjectRef(over), ObjectRef(&overLabel->gameObject())};
    for (Label* l : lines) k->konecRadky.push_back(l);
    k->bonusLabel = bonus;
    k->napoveda = hint;
    rt.endBuild();
  }
  // Rounds to whole frames: 0.26 s is 15.6 and becomes 16 frames, one more than a quarter second,
  // which is enough for the four-per-second loop to run once.
  void runFor(double s) {
    const int n = static_cast<int>(s * 60.0 + 0.5);
    for (int i = 0; i < n; ++i) rt.frame(1.0f / 60.0f);
  }
  // Makes a meal that tests hand to onTriggerEnter themselves. It lies far from the dinosaur at
  // the origin, so physics does not deliver a contact of its own and eat it early.
  Collider& food(const char* name) {
    GameObject* f = rt.createObject(name);
    f->setTag("zradlo");
    f->transform().setPosition(Vec3(50, 0, 50));
    auto* c = f->addComponent<SphereCollider>(1.0f);
    c->isTrigger = true;
    return *c;
  }
  // The runtime holds a pointer to the store, so the store is declared first: it is built before
  // the runtime and destroyed after it.
  PrefsStore store;
  Runtime rt;
  // Declared as a member so that it already listens while the constructor body builds the scene.
  LogCapture log;
  GameObject* dino;
  Joystick* stick;
  GameObject* attackButton;
  Label *combo, *total, *time, *countdown, *overLabel, *bonus;
  std::vector<Label*> lines;
  GameObject* hint;
  GameObject *pausePanel, *hud1, *hud2, *over;
  kozaskript* k;
};

}  // namespace

TEST_F(Dino, CreationResetsTheChannelsAndTakesTheSpeciesTiming) {
  EXPECT_EQ(store.GetInt("utok"), 0);
  EXPECT_EQ(store.GetInt("SkoreDomy"), 0);
  EXPECT_EQ(k->nameDino, "carnotaurus");
  EXPECT_FLOAT_EQ(k->dobaUtoku, 1.0f);
  EXPECT_FLOAT_EQ(k->rychlostUtoku, 8.0f);
}

TEST_F(Dino, TheCountdownHidesTheControlsForThreeSecondsThenStartsTheClock) {
  rt.frame(1.0f / 60.0f);
  EXPECT_TRUE(log.contains("odpocet"));
  EXPECT_FALSE(stick->gameObject().activeSelf());
  EXPECT_FALSE(hud1->activeSelf());
  runFor(1.0);
  EXPECT_EQ(countdown->text, "2");
  runFor(1.0);
  EXPECT_EQ(countdown->text, "1");
  EXPECT_FALSE(k->timerr);
  // With the single frame and the two seconds before it this makes 184 frames, about 3.07 s, just
  // past the end of the countdown.
  runFor(1.05);
  EXPECT_TRUE(k->timerr);
  EXPECT_FALSE(countdown->gameObject().activeSelf());
  EXPECT_TRUE(stick->gameObject().activeSelf());
  EXPECT_TRUE(attackButton->activeSelf());
  EXPECT_TRUE(hud2->activeSelf());
  rt.frame(1.0f / 60.0f);
  EXPECT_EQ(time->text, "3:29");
}

TEST_F(Dino, AnAttackIgnoresRepeatsAndEndsAfterItsDuration) {
  runFor(3.2);
  k->attack();
  EXPECT_EQ(store.GetInt("utok"), 2);
  EXPECT_TRUE(k->attackk);
  EXPECT_FLOAT_EQ(stick->speedVertical, 13.0f);
  k->attack();  // ignored while attacking: still one end pending
  // The attack lasts 1 s for this species. At 0.55 s skokk has already dropped while the attack
  // itself goes on; the next 0.5 s carry it past its end.
  runFor(0.55);
  EXPECT_FALSE(k->skokk);
  EXPECT_TRUE(k->attackk);
  runFor(0.5);
  EXPECT_FALSE(k->attackk);
  EXPECT_FLOAT_EQ(stick->speedVertical, 8.5f);
  // An end left over from the ignored second call would cut the next attack short, so none may be
  // pending.
  EXPECT_FALSE(k->isInvoking("attack2"));
  k->attack();  // possible again right away
  EXPECT_TRUE(k->attackk);
}

TEST_F(Dino, TheFourPerSecondLoopPublishesChargingAndCollectsHousePoints) {
  runFor(3.2);
  stick->scriptInput(Vec2(0, 1));
  runFor(0.3);
  EXPECT_EQ(store.GetInt("utok"), 1);
  store.SetInt("SkoreDomy", 400);
  runFor(0.26);
  EXPECT_EQ(store.GetInt("SkoreDomy"), 0);
  // Collecting house points raises the multiplier from 1 to 2 and adds 10 to 99 points to the
  // stored 400, hence the range 410 to 499.
  EXPECT_EQ(k->nasobek, 2);
  EXPECT_GE(k->aktualniSkore, 410);
  EXPECT_LE(k->aktualniSkore, 499);
  EXPECT_EQ(combo->text, "2X" + std::to_string(k->aktualniSkore));
  stick->scriptRelease();
  runFor(0.3);
  EXPECT_EQ(store.GetInt("utok"), 0);
  // The combo closes 2 s after the last rise and banks 1 s later.
  const int points = k->aktualniSkore;
  // The rise came at some point in the 0.26 s run, so this lands about 2.3 to 2.6 s after it: the
  // combo has closed at 2 s but is not banked until 3 s.
  runFor(2.0);
  EXPECT_TRUE(k->posun);
  runFor(1.1);
  EXPECT_FALSE(k->posun);
  EXPECT_EQ(k->konecnySkore, 2 * points);
  EXPECT_EQ(total->text, std::to_string(2 * points));
  EXPECT_EQ(k->nasobek, 1);
}

TEST_F(Dino, FoodBonusEndsAtTheEarliestScheduledEnd) {
  runFor(3.2);
  k->onTriggerEnter(food("meal1"));
  ASSERT_TRUE(k->Bonus);
  const float first = k->bonusNasobek;
  EXPECT_GE(first, 2.0f);
  EXPECT_LE(first, 3.5f);
  EXPECT_FLOAT_EQ(stick->speedVertical, first * 8.5f);
  runFor(10.0);
  k->onTriggerEnter(food("meal2"));
  ASSERT_TRUE(k->Bonus);
  int frames = 0;
  // The limit is 70 s of game time, longer than a meal's bonus lasts, so a bonus that never ends
  // fails the check below instead of hanging the test.
  while (k->Bonus && frames < 60 * 70) {
    rt.frame(1.0f / 60.0f);
    ++frames;
  }
  ASSERT_FALSE(k->Bonus);
  // The later food's end is still pending: it did not replace the first one's.
  EXPECT_TRUE(k->isInvoking("DoselBonus"));
  EXPECT_FLOAT_EQ(stick->speedVertical, 8.5f);
  EXPECT_TRUE(rt.findAllWithTag("zradlo").empty());  // eaten food is destroyed in single-player
}

TEST_F(Dino, TheGameEndsOnceAndPauseAfterwardsDoesNothing) {
  store.SetInt("skore", 500);
  store.SetInt("level", 3);
  store.SetFloat("xp", 0.0f);
  runFor(3.2);
  k->konecnySkore = 400;
  k->timer = 1.0f;
  runFor(1.1);
  EXPECT_TRUE(k->konec);
  EXPECT_FALSE(k->timerr);
  EXPECT_TRUE(over->activeSelf());
  // The panel's headline is the best score, so the stored 500 shows and not this game's 400.
  EXPECT_EQ(overLabel->text, "SCORE 500");
  const float xp = store.GetFloat("xp");
  EXPECT_GE(xp, 0.1f - 1e-6f);
  EXPECT_LE(xp, 0.499f + 1e-6f);
  EXPECT_FALSE(stick->gameObject().activeSelf());
  // Once the game is over, pausing does nothing: no pause panel over the game-over panel.
  k->pauza();
  EXPECT_EQ(rt.time().timeScale, 1.0f);
  EXPECT_FALSE(pausePanel->activeSelf());
  EXPECT_FALSE(stick->gameObject().activeSelf());
  EXPECT_TRUE(over->activeSelf());
  // A second banking would add at least 0.1 experience, so an unchanged value after two more
  // seconds shows the end ran once.
  runFor(2.0);
  EXPECT_FLOAT_EQ(store.GetFloat("xp"), xp);
  EXPECT_EQ(store.GetInt("skore"), 500);
  EXPECT_FALSE(k->timerr);
}

TEST_F(Dino, PauseFreezesTheClockAndDelayedCalls) {
  runFor(4.0);
  k->attack();
  k->pauza();
  EXPECT_TRUE(pausePanel->activeSelf());
  EXPECT_FALSE(hud1->activeSelf());
  const float t = k->timer;
  // Frames still run here, but game time stands still: neither the clock nor the 1 s attack moves
  // on in these five seconds.
  runFor(5.0);
  EXPECT_FLOAT_EQ(k->timer, t);
  EXPECT_TRUE(k->attackk);  // its end is a delayed call, frozen too
  k->pauza();
  EXPECT_FALSE(pausePanel->activeSelf());
  runFor(1.2);
  EXPECT_FALSE(k->attackk);
  EXPECT_LT(k->timer, t);
}

// Resuming a pause taken during the countdown leaves the joystick, ATTACK and the HUD hidden
// until the countdown ends, as they are without the pause.
TEST_F(Dino, ResumingDuringTheCountdownKeepsTheControlsHiddenUntilItEnds) {
  runFor(1.0);
  // The first call pauses and the second resumes, with no frame between them, so the countdown
  // loses no time: the controls are still hidden at 2.5 s and back by 3.2 s.
  k->pauza();
  k->pauza();
  EXPECT_FALSE(stick->gameObject().activeSelf());
  EXPECT_FALSE(attackButton->activeSelf());
  EXPECT_FALSE(hud1->activeSelf());
  EXPECT_FALSE(k->timerr);
  runFor(1.5);
  EXPECT_FALSE(stick->gameObject().activeSelf());
  runFor(0.7);
  EXPECT_TRUE(k->timerr);
  EXPECT_TRUE(stick->gameObject().activeSelf());
  EXPECT_TRUE(attackButton->activeSelf());
  EXPECT_TRUE(hud1->activeSelf());
}

TEST_F(Dino, PausingAndResumingOnceTheClockRunsShowsTheControlsAgain) {
  runFor(3.2);
  k->pauza();
  EXPECT_FALSE(stick->gameObject().activeSelf());
  k->pauza();
  EXPECT_TRUE(stick->gameObject().activeSelf());
  EXPECT_TRUE(hud2->activeSelf());
}

TEST_F(Dino, TheSpeedBonusShowsItsFactorAndSecondsLeftUntilItEnds) {
  runFor(3.2);
  EXPECT_FALSE(bonus->gameObject().activeSelf());
  k->onTriggerEnter(food("Meat1"));
  rt.frame(1.0f / 60.0f);
  ASSERT_TRUE(bonus->gameObject().activeSelf());
  const std::string first = bonus->text;
  int lasts = 0;
  // The factor is read but not stored (%*f), so one converted value, the seconds, means success.
  // Comparing with bonusText afterwards checks the whole text, factor included.
  ASSERT_EQ(std::sscanf(first.c_str(), "SPEED BONUS x%*f %d s", &lasts), 1) << first;
  EXPECT_GE(lasts, 30);
  EXPECT_LE(lasts, 59);
  EXPECT_EQ(first, bonusText(k->bonusNasobek, lasts));
  runFor(10.0);
  EXPECT_EQ(bonus->text, bonusText(k->bonusNasobek, lasts - 10));
  // The shown seconds must be true: a label that starts at 30 reads 20 after ten seconds, and the
  // bonus is gone 20.1 s later.
  runFor(static_cast<double>(lasts - 10) + 0.1);
  EXPECT_FALSE(k->Bonus);
  EXPECT_FALSE(bonus->gameObject().activeSelf());
}

TEST_F(Dino, TwoMealsShowTheEarlierEndWhichEndsTheBonus) {
  runFor(3.2);
  k->onTriggerEnter(food("Meat1"));
  runFor(10.0);
  k->onTriggerEnter(food("Meat2"));
  rt.frame(1.0f / 60.0f);
  int left = 0;
  ASSERT_EQ(std::sscanf(bonus->text.c_str(), "SPEED BONUS x%*f %d s", &left), 1);
  // The first meal's end is the earlier one at most 49 s away; the bonus ends with it.
  EXPECT_LE(left, 50);
  // Works whichever meal ends first. If the first lasts 59 s and the second 30 s, the label must
  // show about 30 and not 49, or the bonus would end before its text says.
  runFor(static_cast<double>(left) + 0.1);
  EXPECT_FALSE(k->Bonus);
  EXPECT_FALSE(bonus->gameObject().activeSelf());
}

TEST(GameOverLines, SayWhatTheGameScoredEarnedAndUnlocked) {
  struct Case {
    GameEnd end;
    std::vector<std::string> want;
  };
  // Each end lists this game's score, the best after it, whether that is new, the experience
  // gained, the experience now held, and the level before and after. Percentages are rounded to
  // the nearest: 0.219 reads 22% and 0.499 reads 50%. When the level rises, the last line names
  // the new level in place of the progress.
  const std::vector<Case> cases = {
      {{700, 700, true, 0.31f, 0.51f, 3, 3},
       {"THIS GAME: 700", "NEW BEST SCORE!", "EXPERIENCE +31% OF A LEVEL", "LEVEL 3: 51% OF THE WAY TO LEVEL 4"}},
      {{400, 500, false, 0.1f, 0.1f, 3, 3},
       {"THIS GAME: 400", "BEST SCORE 500 STANDS", "EXPERIENCE +10% OF A LEVEL", "LEVEL 3: 10% OF THE WAY TO LEVEL 4"}},
      // A level that unlocks two dinosaurs names them both.
      {{0, 500, false, 0.219f, 0.019f, 3, 4},
       {"THIS GAME: 0", "BEST SCORE 500 STANDS", "EXPERIENCE +22% OF A LEVEL",
        "LEVEL 4 REACHED: TYRANNOSAURUS AND SPINOSAURUS UNLOCKED"}},
      // Past the roster's last requirement a level unlocks nothing more.
      {{90, 90, true, 0.499f, 0.2f, 20, 21},
       {"THIS GAME: 90", "NEW BEST SCORE!", "EXPERIENCE +50% OF A LEVEL", "LEVEL 21 REACHED"}},
  };
  for (const auto& c : cases) EXPECT_EQ(gameOverLines(c.end), c.want);
}

TEST(GameOverLines, FollowTheBanking) {
  PrefsStore s;
  s.SetInt("skore", 500);
  s.SetInt("level", 4);
  s.SetFloat("xp", 0.9f);
  // 0.9 + 0.2 passes a full level, so the level goes from 4 to 5 and about 0.1 is left. The second
  // game below banks on top of that, reaches only 0.3 and stays at 5.
  const GameEnd tie = bankGame(s, 500, 0.2f);
  EXPECT_FALSE(tie.newBest);  // a tie keeps the stored best and is no new best
  EXPECT_EQ(tie.best, 500);
  EXPECT_EQ(tie.levelBefore, 4);
  EXPECT_EQ(tie.levelAfter, 5);
  EXPECT_EQ(gameOverLines(tie).back(), "LEVEL 5 REACHED: PARASAUROLOPHUS AND DILOPHOSAURUS UNLOCKED");
  const GameEnd better = bankGame(s, 501, 0.2f);
  EXPECT_TRUE(better.newBest);
  EXPECT_EQ(better.best, 501);
  EXPECT_EQ(better.levelAfter, 5);
}

TEST_F(Dino, TheGameOverPanelShowsItsLinesUnderTheBestScore) {
  store.SetInt("skore", 500);
  runFor(3.2);
  k->konecnySkore = 120;
  // Less than one frame (about 0.017 s), so the clock runs out on the next one.
  k->timer = 0.01f;
  runFor(0.1);
  ASSERT_TRUE(k->konec);
  EXPECT_EQ(overLabel->text, "SCORE 500");
  EXPECT_EQ(lines[0]->text, "THIS GAME: 120");
  EXPECT_EQ(lines[1]->text, "BEST SCORE 500 STANDS");
  // The experience gained differs from game to game, so only the start of the line is compared.
  EXPECT_EQ(lines[2]->text.rfind("EXPERIENCE +", 0), 0u);
  // This store has not recorded the hints as seen, so one was on show when the clock ran out; the
  // end of the game has to take it away.
  EXPECT_FALSE(hint->activeSelf());
}

TEST_F(Dino, AFirstGameShowsItsHintsOnceAndNotAgain) {
  runFor(3.2);
  Label* text = hint->getComponentInChildren<Label>(true);
  ASSERT_NE(text, nullptr);
  // Each step is one hint's length, so every check falls at the same point within its hint, and
  // the last step runs past the final one.
  for (const char* h : kHints) {
    EXPECT_TRUE(hint->activeSelf());
    EXPECT_EQ(text->text, h);
    runFor(kHintSeconds);
  }
  EXPECT_FALSE(hint->activeSelf());
  EXPECT_EQ(store.GetInt("napovedy"), 1);
}

TEST_F(Dino, ALaterGameShowsNoHints) {
  store.SetInt("napovedy", 1);
  runFor(4.0);
  EXPECT_FALSE(hint->activeSelf());
}

TEST_F(Dino, TheFirstRamOfAGameShowsMultiplierTwoAndTheSameObjectRaisesItOnce) {
  runFor(3.2);
  GameObject* crate = rt.createObject("Crate7");
  crate->setTag("wood");
  GameObject* other = rt.createObject("Crate7");  // an equal name counts as the same object
  other->setTag("wood");
  Collision hit;
  hit.gameObject = crate;
  Collision slow = hit;
  k->onCollisionEnter(slow);  // the stick at rest: a slow contact does nothing
  EXPECT_EQ(k->aktualniSkore, 0);
  stick->scriptInput(Vec2(0, 1));
  rt.frame(1.0f / 60.0f);
  k->onCollisionEnter(hit);
  EXPECT_EQ(k->nasobek, 2);
  const int first = k->aktualniSkore;
  EXPECT_GE(first, 2);
  EXPECT_LE(first, 19);
  EXPECT_EQ(combo->text, "2X" + std::to_string(first));
  Collision again;
  again.gameObject = other;
  k->onCollisionEnter(again);
  // An equal name stops the multiplier from rising again, but the points of the second contact
  // still count.
  EXPECT_EQ(k->nasobek, 2);
  EXPECT_GT(k->aktualniSkore, first);
}

TEST_F(Dino, RammingAWaterBarrelSpawnsItsEffectOnceAndRetagsIt) {
  int splashes = 0;
  rt.registerTemplate("Splash", [&splashes](Runtime& r) {
    ++splashes;
    return r.createObject("Splash");
  });
  // Only Splash is counted, so the count also shows that the barrel picks this entry of the list
  // and not Boom.
  k->Partikly = {"Splash", "Boom"};
  runFor(3.2);
  stick->scriptInput(Vec2(0, 1));
  rt.frame(1.0f / 60.0f);
  GameObject* barrel = rt.createObject("Hydrant1");
  barrel->setTag("voda");
  Collision hit;
  hit.gameObject = barrel;
  k->onCollisionEnter(hit);
  EXPECT_EQ(splashes, 1);
  // The new tag is what makes the effect a one-off: on the next contact the barrel is handled as
  // wood.
  EXPECT_EQ(barrel->tag(), "wood");
  k->onCollisionEnter(hit);
  EXPECT_EQ(splashes, 1);
}

TEST_F(Dino, AHugeStoredHouseScoreSaturatesTheScoreAndItsBankingInsteadOfWrapping) {
  runFor(3.2);
  // Collecting adds points of its own to the stored ones, so a sum starting at the largest int
  // would wrap to a negative score if it were not capped. Banking then multiplies by 3 and needs
  // the same cap.
  store.SetInt("SkoreDomy", INT32_MAX);
  runFor(0.26);
  EXPECT_EQ(store.GetInt("SkoreDomy"), 0);
  EXPECT_EQ(k->aktualniSkore, INT32_MAX);
  store.SetInt("SkoreDomy", INT32_MAX);  // a second one on top
  runFor(0.26);
  EXPECT_EQ(k->aktualniSkore, INT32_MAX);
  EXPECT_EQ(k->nasobek, 3);
  runFor(3.2);  // the combo closes and banks nasobek × score
  EXPECT_EQ(k->konecnySkore, INT32_MAX);
  EXPECT_EQ(total->text, std::to_string(INT32_MAX));
}

TEST(GameEndBanking, ALevelStoredOutOfRangeIsBroughtBackInsteadOfKept) {
  struct Case {
    int stored, want;
  };
  // The experience passes a full level in each case (0.9 + 0.2), yet -5 ends at 1 and not at 2:
  // the gained level is not added on top of a level already raised to 1. The largest int has no
  // level above it and stays.
  for (const Case& c : {Case{-5, 1}, Case{INT32_MIN, 1}, Case{-1, 1}, Case{0, 1}, Case{INT32_MAX, INT32_MAX}}) {
    PrefsStore s;
    s.SetInt("level", c.stored);
    s.SetFloat("xp", 0.9f);
    bankGameEnd(s, 0, 0.2f);
    EXPECT_EQ(s.GetInt("level"), c.want) << c.stored;
  }
}
