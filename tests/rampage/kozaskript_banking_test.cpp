// Banking a game end into a store file: all of it or nothing, against what is stored.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include "platform/core/Log.h"
#include "platform/store/PrefsStore.h"
#include "platform/store/StoreFiles.h"
#include "rampage/kozaskript.h"

using namespace stomp;
using Banking = stomp::testing::StoreFile;

TEST(GameEndBanking, ALevelAtTheTopStaysThere) {
  PrefsStore s;
  s.SetInt("level", INT_MAX);
  s.SetFloat("xp", 0.9f);
  bankGameEnd(s, 10, 0.2f);
  EXPECT_EQ(s.GetInt("level"), INT_MAX);
  EXPECT_NEAR(s.GetFloat("xp"), 0.1f, 1e-5f);
}

TEST_F(Banking, AKillAnywhereInAGameEndLosesNoLevel) {
  for (const char* killedAfter : {"skore", "xp", "level"}) {
    SCOPED_TRACE(killedAfter);
    fresh();
    {
      PrefsStore s(path);
      s.SetInt("skore", 50);
      s.SetInt("level", 3);
      s.SetFloat("xp", 0.75f);
    }
    stomp::testing::killedAfterWriteOf(path, killedAfter, [](PrefsStore& s) { bankGameEnd(s, 100, 0.5f); });
    PrefsStore s(path);
    // The game either banked whole or not at all.
    const bool banked = s.GetInt("level") == 4;
    EXPECT_EQ(s.GetInt("skore"), banked ? 100 : 50);
    EXPECT_EQ(s.GetFloat("xp"), banked ? 0.25f : 0.75f);
  }
}

TEST_F(Banking, TwoCopiesOnOneFileBankAgainstTheStoredValues) {
  {
    PrefsStore s(path);
    s.SetInt("skore", 100);
    s.SetInt("level", 3);
    s.SetFloat("xp", 0.25f);
  }
  PrefsStore first(path);
  PrefsStore second(path);
  EXPECT_EQ(bankGameEnd(second, 500, 0.5f), 500);
  // The first copy still holds the old values in its cache; banking must not go by them.
  EXPECT_EQ(bankGameEnd(first, 300, 0.5f), 500);
  EXPECT_EQ(first.GetInt("level"), 4);
  EXPECT_EQ(first.GetFloat("xp"), 0.25f);
  PrefsStore stored(path);
  EXPECT_EQ(stored.GetInt("skore"), 500);
  EXPECT_EQ(stored.GetInt("level"), 4);
  EXPECT_EQ(stored.GetFloat("xp"), 0.25f);
}

TEST_F(Banking, TwoProcessesBankingAtOnceLoseNoGame) {
  {
    PrefsStore s(path);
    s.SetInt("level", 3);
    s.SetFloat("xp", 0.0f);
  }
  constexpr int kGames = 100;  // each; a quarter level a game, exact in binary
  std::unique_ptr<stomp::testing::OwnedProcess> children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = stomp::testing::OwnedProcess::forked([&, c] {
      LogCapture log;
      PrefsStore s(path);
      for (int g = 0; g < kGames; ++g) {
        s.SetInt("utok", g % 3);  // the working writes of a game in between
        bankGameEnd(s, 1000 * (c + 1) + g, 0.25f);
      }
      return log.count("error:") == 0 ? 0 : 1;
    });
    ASSERT_TRUE(children[c]->started());
  }
  for (auto& child : children) {
    ASSERT_TRUE(child->wait(60 * 1000).has_value()) << "a copy did not finish its games in a minute";
    ASSERT_NE(child->exitCode(), -1) << "a copy did not exit";
    EXPECT_EQ(child->exitCode(), 0) << "a copy logged store errors";
  }
  PrefsStore s(path);
  EXPECT_EQ(s.GetInt("level"), 3 + 2 * kGames / 4);
  EXPECT_EQ(s.GetFloat("xp"), 0.0f);
  EXPECT_EQ(s.GetInt("skore"), 2000 + kGames - 1);
}
