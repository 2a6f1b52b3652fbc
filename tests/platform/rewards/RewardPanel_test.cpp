/*
 * Moves a RewardPanel through time with a settable clock and checks what it pays out, what it
 * writes to its store and what its labels say. The fixture wires a store, a runtime on that store
 * and a panel together, and the panel's callbacks append the paid amounts to two vectors. A test
 * sets the time, claims, and compares those vectors. A claim takes effect at once, but label texts
 * and button visibility are read after a frame has run. The final test works on a store file
 * instead and cuts the claim off after a chosen write.
 */
#include "platform/rewards/RewardPanel.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/store/PrefsStore.h"
#include "platform/store/StoreFiles.h"

using namespace stomp;

namespace {

// Noon UTC of day d after 2024-01-01: the same local calendar day in every time zone within
// twelve hours of UTC.
int64_t noonOfDay(int d) { return 1704110400 + int64_t{86400} * d; }

// The tests reach the panel's time through now and its payments through claimed and timed, so no
// test waits for real time to pass.
class Rewards : public ::testing::Test {
 protected:
  Rewards() : rt(&store) {
    // A fixed seed makes the drawn gift amounts the same on every run, so the checks on their
    // spread cannot pass one time and fail the next.
    rt.random().seed(3);
    panel = RewardPanel::build(rt, nullptr, Anchor::Right, Vec2(-20, 0));
    panel->clock = [this] { return now; };
    panel->onDailyClaim = [this](const DailyReward& r) { claimed.push_back(r.amount); };
    panel->onTimedClaim = [this](int a) { timed.push_back(a); };
    rt.frame(1.0f / 60.0f);
  }
  // Must stay declared before rt, which is given its address: members are built in this order and
  // destroyed in reverse, so the store outlives the runtime.
  PrefsStore store;
  Runtime rt;
  RewardPanel* panel = nullptr;
  // Seconds since the epoch. The clock lambda reads it on each call, so an assignment here moves
  // the panel's time at once.
  int64_t now = noonOfDay(0);
  std::vector<int> claimed;
  std::vector<int> timed;
};

}  // namespace

TEST_F(Rewards, OneDailyClaimPerDayThroughTheCycle) {
  ASSERT_TRUE(panel->dailyAvailable());
  EXPECT_TRUE(panel->claimDaily());
  EXPECT_FALSE(panel->claimDaily());
  now += 3600 * 5;  // later the same day
  EXPECT_FALSE(panel->claimDaily());
  // With day 0 claimed above, days 1 to 8 bring the total to nine claims, two more than the cycle
  // has steps, so the list must end with the first two amounts again.
  for (int d = 1; d < 9; ++d) {
    now = noonOfDay(d);
    EXPECT_TRUE(panel->claimDaily()) << d;
  }
  // Seven days, then the cycle starts again.
  EXPECT_EQ(claimed, (std::vector<int>{100, 150, 200, 250, 300, 400, 500, 100, 150}));
  EXPECT_TRUE(store.HasKey(RewardPanel::kLastDayKey));
  EXPECT_TRUE(store.HasKey(RewardPanel::kNextKey));
}

TEST_F(Rewards, AMissedDayStartsTheCycleAgain) {
  panel->claimDaily();
  now = noonOfDay(1);
  panel->claimDaily();
  now = noonOfDay(3);
  // Day 2 went unclaimed. The next step in order would have been index 2, but the last claim was
  // on day 1, so the index falls back to 0.
  EXPECT_EQ(panel->nextDailyIndex(), 0);
  panel->claimDaily();
  EXPECT_EQ(claimed, (std::vector<int>{100, 150, 100}));
}

TEST_F(Rewards, AClockSetBackDoesNotPayTheDayAgain) {
  now = noonOfDay(5);
  panel->claimDaily();
  now = noonOfDay(2);
  // A day is due only when it is later than the last claimed one, not merely different: day 2
  // after a claim on day 5 pays nothing.
  EXPECT_FALSE(panel->dailyAvailable());
  EXPECT_FALSE(panel->claimDaily());
  EXPECT_EQ(claimed.size(), 1u);
}

TEST_F(Rewards, TheTimedGiftComesBackAfterItsPeriodWithADrawnAmount) {
  EXPECT_TRUE(panel->claimTimed());
  EXPECT_FALSE(panel->claimTimed());
  EXPECT_EQ(panel->timedSecondsLeft(), 1800);
  // One second short of the 1800 the claim is refused, and one more second makes it due, so the
  // end of the wait is inclusive.
  now += 1799;
  EXPECT_FALSE(panel->claimTimed());
  now += 1;
  EXPECT_TRUE(panel->claimTimed());
  // Each step is exactly one period. These 300 claims and the two above give the 302 amounts whose
  // range is checked below.
  for (int i = 0; i < 300; ++i) {
    now += 1800;
    ASSERT_TRUE(panel->claimTimed());
  }
  ASSERT_EQ(timed.size(), 302u);
  for (int a : timed) {
    EXPECT_GE(a, 30);
    EXPECT_LE(a, 199);
  }
  // The bounds alone would also accept a constant amount. Among 302 draws from 30 to 199, one
  // below 60 and one above 170 show that the range is really used.
  EXPECT_EQ(*std::min_element(timed.begin(), timed.end()) < 60, true);
  EXPECT_EQ(*std::max_element(timed.begin(), timed.end()) > 170, true);
}

TEST_F(Rewards, ABrokenOrFarAwayDueTimeIsHandledSafely) {
  // Text that does not read as a time counts as already due, so a damaged entry cannot withhold
  // the gift.
  store.SetString(RewardPanel::kTimedKey, "not a time");
  EXPECT_TRUE(panel->timedAvailable());
  // A clock that went back a year would otherwise lock the gift for a year.
  store.SetString(RewardPanel::kTimedKey, std::to_string(now + 365 * 86400));
  EXPECT_EQ(panel->timedSecondsLeft(), 1800);
  // The wait then runs down like any other and the gift comes back one period later.
  rt.frame(1.0f / 60.0f);
  // The shortened wait is counted from when it was first seen, not from the stored time: 1800 -
  // 600 leaves 1200 seconds, shown as 20:00.
  now += 600;
  rt.frame(1.0f / 60.0f);
  EXPECT_EQ(panel->timedSecondsLeft(), 1200);
  EXPECT_EQ(panel->timedLabel->text, "NEXT GIFT IN 20:00");
  now += 1200;
  EXPECT_TRUE(panel->claimTimed());
  EXPECT_EQ(timed.size(), 1u);
}

TEST_F(Rewards, AFarAwayDueTimeIsClaimableOnePeriodLaterWithoutAFrameBetween) {
  store.SetString(RewardPanel::kTimedKey, std::to_string(now + 365 * 86400));
  // The refused claim has to start the one-period wait itself, because no frame runs here that
  // could do it.
  EXPECT_FALSE(panel->claimTimed());
  now += 1800;
  EXPECT_TRUE(panel->claimTimed());
}

TEST_F(Rewards, ThePanelShowsWhatCanBeClaimed) {
  rt.frame(1.0f / 60.0f);
  EXPECT_EQ(panel->dailyLabel->text, "DAILY REWARD DAY 1: 100 XP");
  EXPECT_TRUE(panel->dailyButton->gameObject().activeSelf());
  EXPECT_EQ(panel->timedLabel->text, "FREE GIFT READY");
  panel->dailyButton->press();
  panel->timedButton->press();
  rt.frame(1.0f / 60.0f);
  EXPECT_EQ(claimed.size(), 1u);
  EXPECT_EQ(timed.size(), 1u);
  EXPECT_EQ(panel->dailyLabel->text, "DAILY REWARD CLAIMED, COME BACK TOMORROW");
  EXPECT_FALSE(panel->dailyButton->gameObject().activeSelf());
  EXPECT_EQ(panel->timedLabel->text, "NEXT GIFT IN 30:00");
  // 1800 - 61 is 1739 seconds, which is 28 minutes and 59 seconds.
  now += 61;
  rt.frame(1.0f / 60.0f);
  EXPECT_EQ(panel->timedLabel->text, "NEXT GIFT IN 28:59");
  now = noonOfDay(1);
  rt.frame(1.0f / 60.0f);
  EXPECT_EQ(panel->dailyLabel->text, "DAILY REWARD DAY 2: 150 XP");
  EXPECT_TRUE(panel->dailyButton->gameObject().activeSelf());
}

// Every text the panel shows, through the whole cycle, claimed or not, fits inside its label
// (the labels lie inside the panel's backdrop).
TEST_F(Rewards, EveryTextFitsItsLabel) {
  // Runs a frame first, since the labels take their new text there. The font floor stops a text
  // from passing merely by being shrunk until it fits.
  auto fits = [&](const char* when) {
    rt.frame(1.0f / 60.0f);
    for (Label* l : {panel->dailyLabel.get(), panel->timedLabel.get()}) {
      ASSERT_NE(l, nullptr);
      EXPECT_LE(measureText(l->text, l->fontSize).x, l->size.x) << when << ": " << l->text;
      EXPECT_GE(l->fontSize, 12.0f) << when << ": " << l->text;  // still readable
    }
  };
  // Eight days cover all seven amounts and the return to the first. A day is far longer than the
  // gift's period, so the gift is ready again at each first check.
  for (int d = 0; d < 8; ++d) {
    now = noonOfDay(d);
    fits("before the claim");
    panel->claimDaily();
    fits("claimed");
    panel->claimTimed();
    fits("gift taken");
  }
}

TEST(RewardDays, LocalDaysAreConsecutive) {
  const int64_t d0 = RewardPanel::localDay(noonOfDay(0));
  EXPECT_EQ(RewardPanel::localDay(noonOfDay(1)), d0 + 1);
  EXPECT_EQ(RewardPanel::localDay(noonOfDay(366)), d0 + 366);  // across a leap year
}

using RewardFile = stomp::testing::StoreFile;

TEST_F(RewardFile, AKillBetweenTheClaimAndItsGrantPaysTheDayLater) {
  // The cut comes after each of the panel's own two keys and after the payment, which are the
  // points where claim and grant could come apart.
  for (const char* killedAfter : {RewardPanel::kLastDayKey, RewardPanel::kNextKey, "xp"}) {
    SCOPED_TRACE(killedAfter);
    fresh();
    stomp::testing::killedAfterWriteOf(path, killedAfter, [](PrefsStore& s) {
      Runtime rt(&s);
      RewardPanel* panel = RewardPanel::build(rt, nullptr, Anchor::Right, Vec2(0));
      panel->clock = [] { return noonOfDay(0); };
      // The grant is written to the same store from inside the callback, so it can be stored
      // together with the claim's own keys.
      panel->onDailyClaim = [&s](const DailyReward& r) { s.SetFloat("xp", s.GetFloat("xp") + r.amount * 0.001f); };
      panel->claimDaily();
    });
    PrefsStore s(path);
    Runtime rt(&s);
    RewardPanel* panel = RewardPanel::build(rt, nullptr, Anchor::Right, Vec2(0));
    panel->clock = [] { return noonOfDay(0); };
    // Either the day is still there to claim, or it was claimed and paid.
    EXPECT_EQ(panel->dailyAvailable(), !s.HasKey("xp"));
  }
}
