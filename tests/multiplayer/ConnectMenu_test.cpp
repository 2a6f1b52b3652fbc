#include "multiplayer/ConnectMenu.h"

#include <gtest/gtest.h>

#include <regex>

#include "multiplayer/Protocol.h"
#include "platform/core/Runtime.h"
#include "platform/store/PrefsStore.h"
#include "platform/store/Settings.h"
#include "vocabulary/StoreKeys.h"
#include "support/NetCopy.h"
#include "support/NetTestKit.h"

using namespace stomp;

TEST(ConnectMenu, ABlankNameGetsANumberedFallbackAndAnyOtherNameIsKept) {
  Random r;
  // A fixed seed makes the draws, and so the names, the same on each run.
  r.seed(3);
  const std::regex fallback("Player (1[1-9][1-9]|[2-9][0-9][0-9])");
  for (const char* blank : {"", " ", "     "}) {
    const std::string n = ConnectMenu::cleanName(blank, "Player ", r);
    EXPECT_TRUE(std::regex_match(n, fallback)) << "\"" << blank << "\" became " << n;
  }
  // Only a name made of nothing but spaces counts as blank. " Rex " comes back with its outer
  // spaces, so cleanName does not trim.
  for (const char* kept : {"Rex", " Rex ", "ROOM NAME 12"}) EXPECT_EQ(ConnectMenu::cleanName(kept, "Player ", r), kept);
  for (int i = 0; i < 300; ++i) {
    // An empty prefix leaves the bare number, which stoi can read. Both bounds are inclusive, and
    // 300 draws give the edges of the range a fair chance to show.
    const int n = std::stoi(ConnectMenu::cleanName("", "", r));
    ASSERT_GE(n, 111);
    ASSERT_LE(n, 998);
  }
}

namespace {
// The browser on its own object, never connected (the server address is closed).
struct Browser {
  Browser() : rt(&store) {
    rt.service<NetSession>().setSchema(&gameProtocol());
    rt.service<NetSession>().setServerAddress("127.0.0.1:1");
    menu = rt.createObject("ConnectMenu")->addComponent<ConnectMenu>();
    // The index into this list is what selectedMap holds, so 2 picks "Hra 3". The second field
    // stays null because these tests don't draw the maps.
    for (const char* town : {"Hra", "Hra 2", "Hra 3"}) menu->allMaps.push_back(AllMaps{town, nullptr});
  }
  // The body runs before the members are destroyed, so the session is closed while the runtime and
  // the store still exist.
  ~Browser() { rt.service<NetSession>().disconnect(); }
  // Declared ahead of rt, which takes its address: members are destroyed in reverse order, so the
  // store outlives the runtime that uses it.
  PrefsStore store;
  Runtime rt;
  ConnectMenu* menu = nullptr;
};
}  // namespace

TEST(ConnectMenu, StartsWithTwelvePlayersTeamDeathmatchTenMinutesAndTheStoredPlayerName) {
  Browser b;
  // The name has to be stored before the first frame, since the menu picks it up when it starts.
  // The duration is zeroed for the same reason: the 600 found later must come from that start and
  // not from the field's initial value.
  b.store.SetString("PlayerName", "Trex Tina");
  b.menu->roundDuration = 0;
  b.rt.frame(1.0f / 60.0f);
  EXPECT_EQ(b.menu->playerName, "Trex Tina");
  EXPECT_TRUE(std::regex_match(b.menu->newRoomName, std::regex("ROOM NAME [0-9]{3}"))) << b.menu->newRoomName;
  EXPECT_EQ(b.menu->maxPlayersOptions, (std::vector<int>{4, 8, 12, 16}));
  EXPECT_EQ(b.menu->maxPlayers, 12);
  EXPECT_EQ(b.menu->gameMode, "TDM");
  EXPECT_EQ(b.menu->roundDuration, 600);
  EXPECT_EQ(b.menu->selectedMap, 0);
}

// The BOTS row's choice, kept in the store, is what a room asks for; until a player chooses,
// the settings file's fill stands, and FILL keeps a count the file gives.
TEST(ConnectMenu, TheFormsBotFillIsTheBotsRowsChoiceOverTheSettingsFile) {
  struct Case {
    const char* file;
    int stored;  // -2: never chosen
    int fill;
  } cases[] = {{"{}", -2, -1}, {R"({"roomBots": 2})", -2, 2}, {R"({"roomBots": 0})", -2, 0}, {R"({"roomBots": 2})", 0, 0},
               {R"({"roomBots": 2})", -1, 2}, {R"({"roomBots": 0})", -1, -1}, {"{}", 0, 0}};
  for (const Case& c : cases) {
    Browser b;
    b.rt.frame(1.0f / 60.0f);
    Settings& settings = b.rt.settings();
    settings.reset();
    std::string error;
    ASSERT_TRUE(Settings::parse(c.file, settings, error)) << error;
    if (c.stored == -2) b.rt.prefs().DeleteKey(keys::roomBots);
    else b.rt.prefs().SetInt(keys::roomBots, c.stored);
    EXPECT_EQ(b.menu->formOptions().customProperties.at("BotFill"), net::NetValue(int32_t{c.fill}))
        << c.file << " stored " << c.stored;
  }
}

TEST(ConnectMenu, TheFormsRoomCarriesItsTownModeAndDurationAsLobbyProperties) {
  Browser b;
  b.rt.frame(1.0f / 60.0f);
  EXPECT_TRUE(std::regex_match(b.menu->playerName, std::regex("PLAYER [0-9]{3}"))) << b.menu->playerName;
  b.menu->maxPlayers = 8;
  b.menu->selectedMap = 2;
  b.menu->gameMode = "DM";
  b.menu->roundDuration = 420;
  RoomOptions o = b.menu->formOptions();
  EXPECT_EQ(o.maxPlayers, 8);
  EXPECT_EQ(o.customProperties.at("MapName"), net::NetValue(std::string("Hra 3")));
  EXPECT_EQ(o.customProperties.at("GameMode"), net::NetValue(std::string("DM")));
  EXPECT_EQ(o.customProperties.at("RoundDuration"), net::NetValue(int32_t{420}));
  // The lobby also counts the room's bots apart from its players.
  EXPECT_EQ(o.lobbyProperties, (std::vector<std::string>{"MapName", "RoundDuration", "GameMode", "BotCount"}));
  // Bots by the mode's own fill unless the settings say otherwise, at the creator's difficulty.
  EXPECT_EQ(o.customProperties.at("BotFill"), net::NetValue(int32_t{-1}));
  EXPECT_EQ(o.customProperties.at("Difficulty"), net::NetValue(int32_t{1}));
  // Every key the form sends is one the server's vocabulary knows.
  for (const auto& [key, value] : o.customProperties) EXPECT_EQ(gameProtocol().roomProps.count(key), 1u) << key;
  b.menu->selectedMap = 9;  // past a shorter list
  o = b.menu->formOptions();
  EXPECT_EQ(o.customProperties.at("MapName"), net::NetValue(std::string("Hra 3")));
}

// A room's "MapName" is whatever its creator sent; the browser loads only the six towns.
TEST(ConnectMenu, ARoomWhoseMapIsNoTownIsLeftInsteadOfLoaded) {
  stomp::testing::TestServer server(gameProtocol());
  ASSERT_TRUE(server.started);
  stomp::testing::RawClient maker(server.port());
  ASSERT_TRUE(maker.hello("PLAYER 1", protocol::kAltGameVersion));
  ASSERT_TRUE(maker.create("ODD", 8, {{"MapName", std::string("../Hra")}, {"GameMode", std::string("TDM")}}));
  stomp::testing::Copy c(server.port(), "PLAYER 2");
  // A marker that choosing a town would overwrite; finding 1 again at the end shows that the load
  // was not begun.
  c.rt.prefs().SetInt("single", 1);
  auto* menu = c.rt.createObject("ConnectMenu")->addComponent<ConnectMenu>();
  // The raw client has no frame loop of its own, so each wait pumps it from inside its condition
  // and keeps it served while the copy runs.
  auto step = [&] { maker.pump(1); };
  ASSERT_TRUE(stomp::testing::until({&c}, [&] { step(); return c.s.clientState() == ClientState::ConnectedToServer; }, 10000));
  menu->JoinRoom("ODD");
  ASSERT_TRUE(stomp::testing::until({&c}, [&] { step(); return c.ev.count("left room") == 1; }, 5000));
  // The join itself succeeds. The menu can judge the map only once it is in the room, so the right
  // outcome is one join followed by one leave.
  EXPECT_EQ(c.ev.count("joined"), 1);
  EXPECT_FALSE(menu->connectingToRoom);
  EXPECT_TRUE(c.s.messageQueueRunning()) << "the browser stays live for the next room";
  EXPECT_EQ(c.rt.prefs().GetInt("single"), 1) << "no town was chosen, so the mode stays";
}
