// Deaths, landings, walking pace and rearing, across the species they concern.
#include <gtest/gtest.h>

#include <algorithm>

#include "creatures/CreatureFixture.h"

using namespace stomp;
using stomp::test::animOf;
using stomp::test::CreatureWorld;
using stomp::test::current;

namespace {

// Steps frames until the creature has settled in the state, with no blend still running. The check
// comes before the step, so a creature already there costs no time. The limit counts frames, not
// seconds: 600 at 1/50 s is 12 s.
bool runUntil(CreatureWorld& w, Creature* c, const std::string& state, float dt, int limit = 600) {
  for (int i = 0; i < limit; ++i) {
    if (current(c) == state && !animOf(c).isInTransition()) return true;
    w.rt.frame(dt);
  }
  return false;
}

// How many sounds one pass of a death state makes, by the species' cue table.
int deathSounds(const species::Row& r, std::string_view death) {
  int n = 0;
  if (r.series == species::Series::PerFrame) {
    // Only cues marked untilDead whose state list holds this death count, each adding one sound
    // per frame entry that is not negative: entries 3, 9 and -1 would add 2.
    for (const species::FrameCue& c : r.frameCues)
      if (c.untilDead && species::listHas(c.states, death))
        n += static_cast<int>(std::count_if(c.frames.begin(), c.frames.end(), [](int8_t f) { return f >= 0; }));
    return n;
  }
  // Species of the other series keep their cues in groups, where each matching cue with dead equal
  // to 1 adds one sound.
  for (const auto& g : FixedStepCreature::groupsFor(r))
    for (const auto& cue : g.cues)
      n += cue.dead == 1 && species::listHas(cue.state, death);
  return n;
}

}  // namespace

TEST(CreatureStates, EveryDeathSoundsEachCueOnceLatchesAndGettingUpMakesItMortalAgain) {
  for (const species::Row& r : species::rows()) {
    CreatureWorld w;
    Creature* c = w.make(r.className, /*ai=*/true);
    const float dt = 1.0f / 50;
    w.frames(5, dt);
    // Idle at -1 sends the creature into a death and 0 gets it up again. Which death state follows
    // is not fixed here, so the loop below finds it and the expected count is worked out from it.
    animOf(c).setInteger("Idle", -1);
    std::string death;
    for (int i = 0; i < 100 && death.empty(); ++i) {
      w.rt.frame(dt);
      // Drops the species prefix and the bar after it: with prefix Carn, "Carn|Die1" becomes
      // "Die1", the form the cue table is searched with.
      const std::string s = current(c).substr(r.prefix.size() + 1);
      if (s == "Die" || s == "Die1" || s == "Die2") death = s;
    }
    ASSERT_FALSE(death.empty()) << r.className;
    const int want = deathSounds(r, death);
    // A count of 0 would let a silent death pass the comparison below.
    ASSERT_GT(want, 0) << r.className;
    // Lie there long enough for the state to have looped several times (it is 1.6 s long).
    c->played.clear();
    // 400 frames are 8 s, five passes of the state, so a cue that sounded again on each loop would
    // push the count above want.
    w.frames(400, dt);
    EXPECT_TRUE(c->isdead) << r.className << " in " << death;
    EXPECT_EQ(static_cast<int>(c->played.size()), want) << r.className << " in " << death;
    // Get up, and a second death sounds again.
    animOf(c).setInteger("Idle", 0);
    w.frames(250, dt);
    EXPECT_FALSE(c->isdead) << r.className << " after getting up (" << current(c) << ")";
    animOf(c).setInteger("Idle", -1);
    // Cleared before the first frame of the second death, so sounds made while getting up are left
    // out and the whole new death is counted.
    c->played.clear();
    w.frames(400, dt);
    EXPECT_EQ(static_cast<int>(c->played.size()), want) << r.className << " dying again";
  }
}

TEST(CreatureStates, TheFirstCueOfADeathSoundsThoughTheBlendIntoItHidesItsFrame) {
  // carn and kent cry on frame 1 of the 15-step counter, rex on frame 3 of the 30-step one;
  // the 0.2 s blend brings the counter out at 2 and 4.
  struct Case { const char* cls; const char* first; };
  // The second string joins the clips accepted as the first sound with bars, and the check looks
  // for the played clip inside it.
  for (auto [cls, first] : {Case{"carn_cs", "Carn3|Carn4"}, Case{"kent_cs", "Kent1|Kent2|Kent3"}, Case{"rex_cs", "Rex2"}}) {
    CreatureWorld w;
    Creature* c = w.make(cls, true);
    w.frames(5, 1.0f / 50);
    c->played.clear();
    animOf(c).setInteger("Idle", -1);
    w.frames(100, 1.0f / 50);
    ASSERT_FALSE(c->played.empty()) << cls;
    EXPECT_NE(std::string(first).find(c->played.front().clip), std::string::npos) << cls << " first sound "
                                                                                  << c->played.front().clip;
    EXPECT_EQ(c->played.size(), 2u) << cls;
  }
}

TEST(CreatureStates, AHeldWalkKeepsItsPaceOnceReached) {
  for (const char* cls : {"anky_cs", "steg_cs", "tric_cs", "para_cs", "dime_cs", "brach_cs", "rap_cs", "rex_cs"}) {
    CreatureWorld w;
    Creature* c = w.make(cls);
    const std::string walk = std::string(c->row().prefix) + "|Walk";
    const float target = c->row().speeds.walk.target;
    w.input().setKey("W", true);
    const float dt = 1.0f / 50;
    ASSERT_TRUE(runUntil(w, c, walk, dt)) << cls;
    bool reached = false;
    float low = 1e9f;
    for (int i = 0; i < 600; ++i) {
      w.rt.frame(dt);
      ASSERT_EQ(current(c), walk) << cls;
      // The tolerance lets a speed that ends a rounding error short of the target count as
      // reached. From that frame on the minimum is tracked, so the slow start does not count
      // against the pace.
      reached = reached || c->velZ >= target - 1e-5f;
      if (reached) low = std::min(low, c->velZ);
    }
    // If the target were never reached, low would still be 1e9 and the last check would pass
    // without having measured anything.
    ASSERT_TRUE(reached) << cls;
    EXPECT_GE(low, 0.9f * target) << cls;
  }
}

TEST(CreatureStates, AJumperLandsOnTheGroundAtEveryFrameRate) {
  for (const char* cls : {"rap_cs", "dilo_cs", "ovi_cs", "comp_cs", "troo_cs", "galli_cs"})
    for (float fps : {30.0f, 60.0f, 120.0f, 144.0f}) {
      CreatureWorld w;
      Creature* c = w.make(cls);
      const float dt = 1.0f / fps;
      const std::string pre = std::string(c->row().prefix) + "|";
      w.frames(3, dt);
      w.input().setKey("Space", true);
      float low = 0, top = 0;
      bool landed = false;
      // The loop is sized in seconds, 6 at each rate: 180 frames at 30 fps, 864 at 144.
      for (int i = 0; i < static_cast<int>(6 * fps); ++i) {
        w.rt.frame(dt);
        // Space is let go after about 0.2 s whatever the rate: after frame 6 at 30 fps, and after
        // frame 28 at 144, where 28.8 is cut down.
        if (i == static_cast<int>(0.2f * fps)) w.input().setKey("Space", false);
        low = std::min(low, c->transform().position().y);
        top = std::max(top, c->transform().position().y);
        // Latched, because the landing state is passed through and need not be the current one
        // when the loop ends.
        landed = landed || current(c) == pre + "StandJumpDown";
      }
      EXPECT_TRUE(landed) << cls << " at " << fps << " fps";
      EXPECT_GT(top, 0.1f) << cls << " at " << fps << " fps";
      // A dip of up to 0.03 below height 0 is accepted; a longer frame carries a falling body
      // further before its height can be corrected.
      EXPECT_GE(low, -0.03f) << cls << " at " << fps << " fps";
    }
}

TEST(CreatureStates, TheLeftButtonRearsTheOrnithopodsAndReleasingItBringsThemDown) {
  for (const char* cls : {"igua_cs", "oura_cs", "para_cs"}) {
    CreatureWorld w;
    Creature* c = w.make(cls);
    const std::string pre = std::string(c->row().prefix) + "|";
    const float dt = 1.0f / 50;
    w.frames(3, dt);
    w.input().setMouseButton(MouseButton::Left, true);
    EXPECT_TRUE(runUntil(w, c, pre + "Rise1", dt, 100)) << cls;
    // The flag must still be set while the button is held, after the rise has settled; the next
    // step waits for the standing pose it leads to.
    EXPECT_TRUE(animOf(c).getBool("Rise")) << cls;
    EXPECT_TRUE(runUntil(w, c, pre + "Rise1Stand", dt, 200)) << cls;
    w.input().setMouseButton(MouseButton::Left, false);
    EXPECT_TRUE(runUntil(w, c, pre + "Rise1-", dt, 100)) << cls;
    EXPECT_TRUE(runUntil(w, c, pre + "Stand1A", dt, 200)) << cls;
  }
}
