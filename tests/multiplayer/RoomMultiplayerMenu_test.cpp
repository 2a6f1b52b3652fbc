/*
 * Tests the rules of a multiplayer round: player ranking, the clock text, who may remove a shared
 * object, and how teams choose templates, spawn points and buttons. The ranking and clock tests
 * call plain functions with chosen values. The ownership tests connect three copies of the game to
 * a test server and step them together until a change has reached the others. The team tests build
 * a session in a local runtime and ask it for decisions without running a frame.
 */
#include "multiplayer/RoomMultiplayerMenu.h"

#include <gtest/gtest.h>

#include <climits>

#include "multiplayer/Protocol.h"
#include "platform/core/Runtime.h"
#include "platform/store/PrefsStore.h"
#include "support/NetCopy.h"
#include "support/NetTestKit.h"

using namespace stomp;
using namespace stomp::testing;

namespace {

// Passing no kills leaves the property out altogether, which the ranking treats differently from 0
// and even from INT_MIN.
NetPlayer withKills(int actor, std::optional<int32_t> kills) {
  NetPlayer p;
  p.actor = actor;
  p.nick = "DINO " + std::to_string(actor);
  if (kills) p.props["Kills"] = *kills;
  return p;
}

}  // namespace

// Actors 3 and 5 tie at INT_MAX and 2 and 6 both lack the value, so both ties fall back to the
// lower actor number. Actor 1 with INT_MIN still comes before the two without kills.
TEST(SortPlayers, MostKillsFirstMissingKillsLastTiesByActorEvenAtTheIntLimits) {
  std::vector<NetPlayer> players = {withKills(1, INT_MIN), withKills(2, std::nullopt), withKills(3, INT_MAX),
                                    withKills(4, 0),       withKills(5, INT_MAX),      withKills(6, std::nullopt),
                                    withKills(7, -1)};
  sortPlayers(players);
  std::vector<int> order;
  for (const NetPlayer& p : players) order.push_back(p.actor);
  // A subtraction of INT_MIN from INT_MAX overflows and would put 1 before 3.
  EXPECT_EQ(order, (std::vector<int>{3, 5, 4, 7, 1, 2, 6}));
}

// Sorting with a comparator that breaks these rules is undefined behaviour in the standard
// library. The five players include a tie, both int limits and a missing value, and the loops try
// all 125 triples, repeats included.
TEST(SortPlayers, TheOrderIsStrictAndTransitiveOverEveryTriple) {
  std::vector<NetPlayer> ps = {withKills(1, INT_MIN), withKills(2, std::nullopt), withKills(3, INT_MAX),
                               withKills(4, 0), withKills(5, INT_MAX)};
  for (const auto& a : ps) {
    EXPECT_FALSE(killsBefore(a, a));
    for (const auto& b : ps) {
      if (killsBefore(a, b)) {
        EXPECT_FALSE(killsBefore(b, a));
      }
      for (const auto& c : ps) {
        if (killsBefore(a, b) && killsBefore(b, c)) {
          EXPECT_TRUE(killsBefore(a, c));
        }
      }
    }
  }
}

TEST(RoundClock, SecondsLeftAreRoundedUpAndStopAtZero) {
  // 59.2 rounds up to 60 and so carries into the minutes as 01:00, while 61.0 is already whole and
  // stays 01:01. Negative time is clamped to zero.
  const std::pair<float, const char*> cases[] = {
      {59.2f, "01:00"}, {300.0f, "05:00"}, {0.4f, "00:01"}, {0.0f, "00:00"}, {-3.0f, "00:00"}, {61.0f, "01:01"}};
  for (const auto& [left, text] : cases) EXPECT_EQ(roundClockText(left), text) << left;
}

namespace {
// Googletest builds a new fixture for each test, so no room or view carries over. The copies are
// locals of the test body and are destroyed before the server they connect to.
class SharedFood : public ::testing::Test {
 protected:
  SharedFood() : server(gameProtocol()) {}
  TestServer server;
};
}  // namespace

TEST_F(SharedFood, ACatMealIsRemovedForEveryoneByAPeerThatDoesNotOwnIt) {
  Copy a(server.port(), "DINO 1"), b(server.port(), "DINO 2"), c(server.port(), "DINO 3");
  ASSERT_TRUE(enter(a, "R", true));
  ASSERT_TRUE(enter(b, "R", false));
  ASSERT_TRUE(enter(c, "R", false));
  const int food = c.s.instantiate(protocol::kFoodTemplate, Vec3(1, 0, 0), kIdentityRotation);
  ASSERT_NE(food, 0);
  // The view has to exist on b before b can ask for its removal, and on a so that its later
  // disappearance means something.
  ASSERT_TRUE(until({&a, &b, &c}, [&] { return a.s.views().count(food) == 1 && b.s.views().count(food) == 1; }));
  EXPECT_TRUE(b.s.destroy(food)) << "the eater is neither the owner nor the master";
  // Checks the two other peers, one of which is the owner c. The true returned to b alone would
  // not show that the removal reached them.
  ASSERT_TRUE(until({&a, &b, &c}, [&] { return a.s.views().count(food) == 0 && c.s.views().count(food) == 0; }));
  EXPECT_FALSE(server.saw("which the sender does not own"));
}

// Same set-up as the food test with another template, so the refusal comes from what was
// instantiated and not from who asks.
TEST_F(SharedFood, ADinosaurStillBelongsToItsOwnerAlone) {
  Copy a(server.port(), "DINO 1"), b(server.port(), "DINO 2"), c(server.port(), "DINO 3");
  ASSERT_TRUE(enter(a, "R", true));
  ASSERT_TRUE(enter(b, "R", false));
  ASSERT_TRUE(enter(c, "R", false));
  const int dino = c.s.instantiate("carno", Vec3(1, 0, 0), kIdentityRotation);
  ASSERT_TRUE(until({&a, &b, &c}, [&] { return b.s.views().count(dino) == 1; }));
  EXPECT_FALSE(b.s.destroy(dino));
}

namespace {
// A session component on a town object that never starts: what it decides, not what it runs.
struct TeamSession {
  // The preference is stored before the component exists, so it is in place whenever the component
  // reads it. Two points for team A and one for team B make the lists easy to tell apart.
  explicit TeamSession(int selectedDino) : rt(&store) {
    store.SetInt("selectedDino", selectedDino);
    rmm = rt.createObject("Network")->addComponent<RoomMultiplayerMenu>();
    rmm->team_1.teamName = "TEAM A";
    rmm->team_2.teamName = "TEAM B";
    for (const char* name : {"A1", "A2"}) rmm->team_1.spawnPoints.emplace_back(rt.createObject(name));
    rmm->team_2.spawnPoints.emplace_back(rt.createObject("B1"));
  }
  // rt is built with a pointer to store, so store must be declared first. Members are destroyed in
  // reverse order, which also keeps it alive until rt is gone.
  PrefsStore store;
  Runtime rt;
  RoomMultiplayerMenu* rmm = nullptr;
};
}  // namespace

TEST(TeamDeathmatch, TheSpawnTemplateIsTheChosenDinosaurOnlyForDeathmatchTeamA) {
  struct Case {
    const char* mode;
    const char* team;
    int dino;
    const char* want;
  };
  // 31 gives the last dinosaur and 40 is clamped to it. The choice counts just for DM with TEAM A;
  // the other three pairings give playerTemplate whatever was chosen.
  for (const Case& c : {Case{"DM", "TEAM A", 5, "tricera"}, Case{"DM", "TEAM A", 0, "carno"},
                        Case{"DM", "TEAM A", 31, "XArge"}, Case{"DM", "TEAM A", 40, "XArge"},
                        Case{"DM", "TEAM B", 5, "playerTemplate"}, Case{"TDM", "TEAM A", 5, "playerTemplate"},
                        Case{"TDM", "TEAM B", 5, "playerTemplate"}}) {
    TeamSession s(c.dino);
    s.rmm->gameMode = c.mode;
    EXPECT_EQ(s.rmm->templateFor(c.team), c.want) << c.mode << " " << c.team << " " << c.dino;
  }
}

TEST(TeamDeathmatch, ATeamSpawnsOnItsOwnSideAndDeathmatchUsesBothSides) {
  TeamSession s(0);
  // A space follows each name, the last one included, so the expected strings end in a space.
  auto names = [](const std::vector<ObjectRef>& points) {
    std::string out;
    for (const ObjectRef& p : points) out += p->name() + " ";
    return out;
  };
  s.rmm->gameMode = "DM";
  // The order is part of the check: team A's points come first, then team B's.
  EXPECT_EQ(names(s.rmm->spawnPointsFor("TEAM A")), "A1 A2 B1 ");
  s.rmm->gameMode = "TDM";
  EXPECT_EQ(names(s.rmm->spawnPointsFor("TEAM A")), "A1 A2 ");
  EXPECT_EQ(names(s.rmm->spawnPointsFor("TEAM B")), "B1 ");
}

TEST(TeamDeathmatch, TeamButtonsCloseForTheOwnTeamAfterADeathAndOnceTheRoundIsOver) {
  struct Case {
    const char* team;
    const char* mine;
    bool hasPlayer;
    bool roundEnded;
    bool open;
  };
  // Having no player closes the button for a team member but not for a spectator, so the same
  // false gives different answers depending on mine.
  for (const Case& c : {Case{"TEAM A", "Spectators", false, false, true},   // a spectator picks either
                        Case{"TEAM B", "Spectators", false, false, true},
                        Case{"TEAM A", "TEAM A", true, false, false},       // already there
                        Case{"TEAM B", "TEAM A", true, false, true},        // a swap
                        Case{"TEAM B", "TEAM A", false, false, false},      // dead, not a spectator
                        Case{"TEAM B", "Spectators", false, true, false}})  // the round is over
    EXPECT_EQ(RoomMultiplayerMenu::teamButtonOpen(c.team, c.mine, c.hasPlayer, c.roundEnded), c.open)
        << c.team << " / " << c.mine << " / " << c.hasPlayer << " / " << c.roundEnded;
}
