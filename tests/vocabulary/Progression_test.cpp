#include "vocabulary/Progression.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/core/Random.h"
#include "platform/store/StoreFiles.h"
#include "vocabulary/Roster.h"

using namespace stomp;

TEST(FirstRun, AFreshInstallGetsTheFirstValues) {
  PrefsStore s;
  firstRunInit(s, false);
  EXPECT_EQ(s.GetInt("ad"), 0);
  EXPECT_EQ(s.GetInt("skore"), 0);
  EXPECT_EQ(s.GetFloat("SetQualityLevel"), 1.0f);
  EXPECT_EQ(s.GetInt("level"), 3);
  EXPECT_EQ(s.GetFloat("xp"), 0.0f);
  EXPECT_EQ(s.GetInt("selectedDino"), 0);
  EXPECT_EQ(s.GetInt("amazon"), 0);
  EXPECT_EQ(s.GetInt("single"), 1);
  EXPECT_EQ(s.GetInt("language"), 0);
  EXPECT_TRUE(s.HasKey("showToast"));
  EXPECT_TRUE(s.HasKey("remindValue"));
  EXPECT_FALSE(s.HasKey("ram"));
  for (int i = 0; i < kRosterSize; ++i) EXPECT_EQ(isUnlocked(i, s.GetInt("level")), i <= 5) << i;
}

TEST(FirstRun, ALaterStartKeepsProgressAndModeButRewritesLanguage) {
  PrefsStore s;
  firstRunInit(s, false);
  s.SetInt("single", 0);
  s.SetInt("level", 9);
  s.SetInt("language", 2);
  firstRunInit(s, true);
  EXPECT_EQ(s.GetInt("single"), 0);
  EXPECT_EQ(s.GetInt("level"), 9);
  EXPECT_EQ(s.GetInt("language"), 0);
  EXPECT_EQ(s.GetInt("amazon"), 1);
}

TEST(FirstRun, TheAlternativeStoreFlagIsClearedByTheFirstRunBlock) {
  PrefsStore s;
  firstRunInit(s, true);
  EXPECT_EQ(s.GetInt("amazon"), 0);
}

TEST(LevelRefresh, ConvertsWholeLevelsOfExperience) {
  struct Case {
    float xp;
    int levelGain;
    float xpAfter;
  };
  const std::vector<Case> cases = {
      {0.95f, 0, 0.95f}, {0.0f, 0, 0.0f}, {1.0f, 1, 0.0f},  {1.4f, 1, 0.0f},  {1.9f, 0, 0.0f},
      {2.5f, 2, 0.0f},   {2.9f, 0, 0.0f}, {2.95f, 0, 0.0f}, {3.0f, 3, 0.0f},  {3.2f, 3, 0.0f},
      {7.5f, 3, 0.0f},
  };
  for (const auto& c : cases) {
    PrefsStore s;
    s.SetInt("level", 3);
    s.SetFloat("xp", c.xp);
    const LevelView v = levelRefresh(s);
    EXPECT_EQ(s.GetInt("level"), 3 + c.levelGain) << c.xp;
    EXPECT_FLOAT_EQ(s.GetFloat("xp"), c.xpAfter) << c.xp;
    EXPECT_FLOAT_EQ(v.xp, c.xpAfter) << c.xp;
    EXPECT_EQ(v.level, 3 + c.levelGain) << c.xp;
  }
}

TEST(Roster, RequirementsAreInclusiveMinimums) {
  EXPECT_TRUE(isUnlocked(30, 16));
  EXPECT_TRUE(isUnlocked(31, 16));
  EXPECT_FALSE(isUnlocked(31, 15));
  EXPECT_TRUE(isUnlocked(2, 2));
  EXPECT_FALSE(isUnlocked(32, 99));
  EXPECT_FALSE(isUnlocked(-1, 99));
  EXPECT_EQ(kLevelReq[32], 16);
  EXPECT_EQ(kSinglePlayerObjects[6], "tiranosaurus");
  EXPECT_EQ(kNetworkTemplates[9], "_Dilo");
  EXPECT_EQ(kMenuNames[16], "T-Rex");
}

TEST(Grants, TimedRewardDrawsThirtyToOneNinetyNineAndRefreshesAtOnce) {
  Random random;
  random.seed(5);
  for (int i = 0; i < 300; ++i) {
    PrefsStore s;
    s.SetInt("level", 3);
    s.SetFloat("xp", 0.9f);
    const int amount = grantTimedReward(s, random);
    ASSERT_GE(amount, 30);
    ASSERT_LE(amount, 199);
    const float total = 0.9f + static_cast<float>(amount) * 0.001f;
    if (total >= 1.0f) {
      EXPECT_EQ(s.GetInt("level"), 4);
      EXPECT_EQ(s.GetFloat("xp"), 0.0f);
    } else {
      EXPECT_EQ(s.GetInt("level"), 3);
      EXPECT_FLOAT_EQ(s.GetFloat("xp"), total);
    }
  }
}

TEST(Grants, DailyAndAdvertRewardsAddExperienceOnly) {
  PrefsStore s;
  s.SetFloat("xp", 0.5f);
  grantDailyReward(s, 250);
  EXPECT_FLOAT_EQ(s.GetFloat("xp"), 0.75f);
  Random random;
  const float g = grantAdvertReward(s, random);
  EXPECT_GE(g, 0.2f);
  EXPECT_LE(g, 0.6f);
  EXPECT_FLOAT_EQ(s.GetFloat("xp"), 0.75f + g);
  EXPECT_FALSE(s.HasKey("level"));
}

TEST(LevelRefresh, ALevelAtTheTopStaysThere) {
  for (const float xp : {1.5f, 2.5f, 3.5f}) {
    PrefsStore s;
    s.SetInt("level", INT_MAX - 1);
    s.SetFloat("xp", xp);
    EXPECT_EQ(levelRefresh(s).level, INT_MAX) << xp;
    EXPECT_EQ(s.GetInt("level"), INT_MAX) << xp;
    EXPECT_EQ(s.GetFloat("xp"), 0.0f) << xp;
  }
  for (int i = 0; i < kRosterSize; ++i) EXPECT_TRUE(isUnlocked(i, INT_MAX)) << i;
}

using ProgressFile = stomp::testing::StoreFile;

TEST_F(ProgressFile, AKillDuringALevelRefreshNeitherLosesNorRepeatsTheLevel) {
  for (const char* killedAfter : {"level", "xp"}) {
    SCOPED_TRACE(killedAfter);
    fresh();
    {
      PrefsStore s(path);
      s.SetInt("level", 3);
      s.SetFloat("xp", 1.5f);
    }
    stomp::testing::killedAfterWriteOf(path, killedAfter, [](PrefsStore& s) { levelRefresh(s); });
    PrefsStore s(path);
    const bool refreshed = s.GetInt("level") == 4;
    EXPECT_EQ(s.GetFloat("xp"), refreshed ? 0.0f : 1.5f);
  }
}

TEST_F(ProgressFile, TimedRewardsFromTwoCopiesBothCount) {
  PrefsStore first(path);
  first.SetFloat("xp", 0.5f);
  PrefsStore second(path);
  applyTimedReward(second, 100);
  applyTimedReward(first, 100);
  EXPECT_FLOAT_EQ(PrefsStore(path).GetFloat("xp"), 0.7f);
}
