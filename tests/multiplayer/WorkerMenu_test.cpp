/*
 * Checks the menu's text and town selection, the reconnection delay and how a joiner picks up the
 * round's clock, by calling the functions directly with no server or runtime.
 */
#include "multiplayer/WorkerMenu.h"

#include <gtest/gtest.h>

#include "multiplayer/RoomMultiplayerMenu.h"
#include "platform/core/Random.h"

using namespace stomp;

TEST(WorkerMenu, TheOnlineLineFollowsTheLanguageAndIsEmptyOutsideTheFour) {
  EXPECT_EQ(WorkerMenu::onlineLine(0, 1, 0), "1 users are online in 0 cities.");
  EXPECT_EQ(WorkerMenu::onlineLine(2, 3, 2), "3 los jugadores estan en linea en 2 casas.");
  // 4 and -1 lie just outside the valid languages 0 to 3.
  EXPECT_EQ(WorkerMenu::onlineLine(4, 1, 0), "");
  EXPECT_EQ(WorkerMenu::onlineLine(-1, 1, 0), "");
}

TEST(WorkerMenu, SelectorsSevenAndEightCreateTheLastTownInsteadOfReadingPastTheTable) {
  WorkerMenu w;
  const std::pair<void (WorkerMenu::*)(), const char*> cases[] = {
      {&WorkerMenu::a1, "Hra"}, {&WorkerMenu::a3, "Hra 3"}, {&WorkerMenu::a6, "Hra 6"},
      {&WorkerMenu::a7, "Hra 6"}, {&WorkerMenu::a8, "Hra 6"}};
  for (const auto& [select, town] : cases) {
    (w.*select)();
    EXPECT_EQ(w.chosenTown(), town);
  }
  // The town was "Hra 6" before this call, so "Hra" shows that a negative index is clamped to the
  // first town.
  w.setIndexCheckboxu(-3);
  EXPECT_EQ(w.chosenTown(), "Hra");
}

TEST(WorkerMenu, ReconnectionWaitsOneToThreeSeconds) {
  Random r;
  r.seed(7);
  for (int i = 0; i < 500; ++i) {
    const double d = nextReconnectDelay(r);
    ASSERT_GE(d, 1.0);
    ASSERT_LE(d, 3.0);
  }
}

TEST(RoomSession, AJoinerWithoutAClockTakesTheMastersRefTimeWhenItArrives) {
  RoomMultiplayerMenu joiner;
  joiner.onRoomPropertiesChanged({{"Team1Score", int32_t{0}}});
  EXPECT_EQ(joiner.referenceTime, 0.0f);
  // The earlier update had no RefTime and left the clock at 0. 812.5 is exact in a float, so plain
  // equality works.
  joiner.onRoomPropertiesChanged({{"RefTime", 812.5f}});
  EXPECT_EQ(joiner.referenceTime, 812.5f);
}
