/*
 * Holds the multiplayer contract in place: generated names, the schema of remote calls, streams
 * and room properties, the check of a single call against that schema, and two lobby helpers that
 * read room properties and stored preferences. The schema tests read what gameProtocol() returns
 * and compare it with values written out here, so a change to a call's arguments or target must be
 * made in the expected rows too. One test differs in kind: it starts the game binary as a child
 * process, feeds it a script that creates a room, and parses the text it prints.
 */
#include "multiplayer/Protocol.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/store/PrefsStore.h"
#include "vocabulary/StoreKeys.h"
#include "support/OwnedProcess.h"

using namespace stomp;
using net::NetType;
using net::Target;

TEST(Protocol, NamesFollowTheirSchemes) {
  Random r;
  r.seed(5);
  // The room scheme has two spaces after CITY. regex_match has to match the whole string, so a
  // stray prefix or suffix fails as well.
  const std::regex nick("DINO ([0-9]+)"), room("CITY  ([0-9]+)");
  for (int i = 0; i < 200; ++i) {
    std::smatch m;
    // std::smatch keeps iterators into the string it matched, so both names live in locals for as
    // long as m is read.
    const std::string n = protocol::randomNick(r), c = protocol::randomRoomName(r);
    // ASSERT rather than EXPECT: without a match m[1] is empty and std::stoi would throw.
    ASSERT_TRUE(std::regex_match(n, m, nick)) << n;
    EXPECT_GE(std::stoi(m[1]), 1);
    EXPECT_LE(std::stoi(m[1]), 9998);
    ASSERT_TRUE(std::regex_match(c, m, room)) << c;
    EXPECT_LE(std::stoi(m[1]), 998);
  }
}

TEST(Protocol, EveryRemoteCallHasItsArgumentsTargetAndSenderCheck) {
  const net::Schema& s = gameProtocol();
  EXPECT_EQ(s.gameVersion, "0.9");
  struct Row {
    const char* name;
    std::vector<NetType> args;
    Target target;
    // Zero-based index of the argument that has to name the sender: in DoDamage, 1 is the Player
    // after the Float.
    int senderArg;  // -1: none
  };
  const std::vector<Row> rows = {
      {"DoDamage", {NetType::Float, NetType::Player}, Target::All, 1},
      {"DoSwapTeams", {}, Target::All, -1},
      {"networkAddMessage", {NetType::String, NetType::String, NetType::String, NetType::String}, Target::All, -1},
      {"doSkore", {NetType::Int, NetType::Player}, Target::All, 1},
      {"SkateRPC", {}, Target::AllBuffered, -1},
      {"SkateRPCZesednout", {}, Target::AllBuffered, -1},
      {"SyncWeaponsRPC", {NetType::String, NetType::Float}, Target::Others, -1},
      {"networkDestroy", {NetType::View}, Target::AllBuffered, -1},
      {"Shake", {}, Target::AllBuffered, -1},
      {"HitDestroy", {}, Target::AllBuffered, -1},
      {"KillMP", {}, Target::AllBuffered, -1},
      {"autoMP", {}, Target::AllBuffered, -1},
  };
  // Equal sizes plus a lookup of each row's name leave no room for a call in the schema that has
  // no row here.
  EXPECT_EQ(s.calls.size(), rows.size());
  for (const Row& r : rows) {
    // Stops before at(), which throws for a missing key.
    ASSERT_TRUE(s.calls.count(r.name)) << r.name;
    const net::RemoteCallEntry& c = s.calls.at(r.name);
    EXPECT_EQ(c.args, r.args) << r.name;
    EXPECT_EQ(c.target, r.target) << r.name;
    // Flattens the optional to an int, with -1 for empty, so that index 0 would still differ from
    // no sender check.
    EXPECT_EQ(c.senderArg ? static_cast<int>(*c.senderArg) : -1, r.senderArg) << r.name;
  }
  EXPECT_EQ(s.calls.at("SyncWeaponsRPC").choices,
            (std::set<std::string>{"syncMachineGun", "syncShotGun", "syncGrenadeLauncher", "syncKnife"}));
  EXPECT_EQ(s.templates.size(), 34u) << "32 dinosaurs, the food and the team template";
  EXPECT_TRUE(s.templates.count("carno") && s.templates.count("XArge") && s.templates.count("CatMeal"));
  EXPECT_EQ(s.streams.at("skriptnaMP"),
            (std::vector<NetType>{NetType::Vector3, NetType::Quaternion, NetType::Bool, NetType::Bool}));
  EXPECT_TRUE(s.roomProps.at("Team1Score").counter);
  EXPECT_EQ(s.roomProps.at("RefTime").writer, net::Writer::Master);
  EXPECT_EQ(s.roomProps.at("MapName").writer, net::Writer::Creator);
}

TEST(Protocol, ACheckedCallNamesTheFirstMismatch) {
  const net::Schema& s = gameProtocol();
  // An empty string means the call is accepted. Argument 1 names player 2, and the sender is
  // player 2.
  EXPECT_EQ(net::checkCall(s, "doSkore", Target::All, {int32_t{5}, PlayerRef{2}}, 2), "");
  // The same call from sender 2, but naming player 3: the types fit and the sender check alone
  // turns it down.
  EXPECT_NE(net::checkCall(s, "doSkore", Target::All, {int32_t{5}, PlayerRef{3}}, 2), "");
  EXPECT_EQ(net::checkCall(s, "SyncWeaponsRPC", Target::Others, {std::string("syncShotGun"), 3.0f}, 1), "");
  // "Kill" has the right type but is not among the choices listed for SyncWeaponsRPC.
  EXPECT_NE(net::checkCall(s, "SyncWeaponsRPC", Target::Others, {std::string("Kill"), 3.0f}, 1), "");
}

// A headless online run paces itself to the wall clock: 10 s of game take 10 s.
TEST(NetworkedRun, TenSecondsOfAnOnlineHeadlessRunTakeTenSecondsOfWallTime) {
  // The process id keeps two runs of this test at the same time out of each other's directory.
  const std::string dir = ::testing::TempDir() + "/net_run_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  {
    // The inner block closes the stream, so the script is fully on disk before the child process
    // opens it.
    std::ofstream script(dir + "/run.script");
    script << "at 0 net connect\nat 0.3 net create \"CITY  7\"\n";
  }
  // Taken before the launch, so this span includes start-up and must come out no shorter than the
  // run's own figure.
  const auto start = std::chrono::steady_clock::now();
  stomp::testing::OwnedProcess game(STOMPTOWN_BINARY, {"--headless", "--seconds", "10", "--seed", "3", "--dump-net", "--stats", "--data-dir", dir,
                                       "--script", dir + "/run.script"});
  ASSERT_TRUE(game.wait(120 * 1000).has_value()) << "10 s of game did not end in two minutes";
  const double process = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(game.exitCode(), 0);
  // The exit of the process and the end of its output are waited for separately, so the text is
  // complete when it is searched.
  ASSERT_TRUE(game.waitOutputClosed(5000));
  const std::string text = game.output();
  // The frames' wall time, as the run measures it: start-up (sound synthesis, scene
  // registration) comes before the first frame and is not game time.
  const auto at = text.find("stats: wall_s=");
  ASSERT_NE(at, std::string::npos) << text;
  // 14 is the length of "stats: wall_s=". std::stod stops at the first character that is not part
  // of the number.
  const double wall = std::stod(text.substr(at + 14));
  // The margin works both ways: a run that did not wait for the clock would end far below 9.5.
  EXPECT_NEAR(wall, 10.0, 0.5);
  EXPECT_GE(process, wall);
  EXPECT_NE(text.find("net: state joined"), std::string::npos) << text;
  std::filesystem::remove_all(dir);
}

// The suffix needs an integer BotCount above zero. A missing, zero, negative or string value
// leaves the plain players/maximum form, so one player of four with three bots gives "1/4 +3
// BOTS", not "4/4".
TEST(LobbyHeadCount, BotsAreCountedApartFromPlayers) {
  struct Case {
    net::Props props;
    const char* want;
  } cases[] = {
      {{}, "1/4"},
      {{{"BotCount", int32_t{0}}}, "1/4"},
      {{{"BotCount", int32_t{3}}}, "1/4 +3 BOTS"},
      {{{"BotCount", std::string("3")}}, "1/4"},  // not a count
      {{{"BotCount", int32_t{-2}}}, "1/4"},
  };
  for (const Case& c : cases) {
    net::RoomInfo r;
    r.name = "CITY  1";
    r.players = 1;
    r.maxPlayers = 4;
    r.props = c.props;
    EXPECT_EQ(protocol::headCount(r), c.want);
  }
}

TEST(RoomDifficulty, TheCreatorsStoredDifficultyAndMediumWhenThereIsNone) {
  PrefsStore store;
  // Nothing is stored yet, so this is the fallback.
  EXPECT_EQ(protocol::roomDifficulty(store), 1);
  // Zero is included because a stored 0 must come back as 0 and not be taken for a missing value.
  for (int d : {0, 1, 2}) {
    store.SetInt(keys::obtiznost, d);
    EXPECT_EQ(protocol::roomDifficulty(store), d);
  }
  // 7 lies outside 0 to 2 and gives the same result as an empty store.
  store.SetInt(keys::obtiznost, 7);
  EXPECT_EQ(protocol::roomDifficulty(store), 1);
}
