// Bots in a room: the plan of how many, their list as the room carries it, their choices, and
// over a real server on loopback their spawning, their kills and deaths and the hand-over
// when the master leaves.
#include <gtest/gtest.h>

#include "content/Content.h"
#include "multiplayer/BotDino.h"
#include "multiplayer/BotFiller.h"
#include "multiplayer/PlayerDamage.h"
#include "multiplayer/RoomMultiplayerMenu.h"
#include "multiplayer/WhoKilledWho.h"
#include "multiplayer/skriptnaMP.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/store/PrefsStore.h"
#include "rampage/kozaskript.h"
#include "support/NetCopy.h"
#include "support/NetTestKit.h"
#include "support/RoomPeer.h"

using namespace stomp;
using namespace stomp::testing;

// [SECTION] the plan and the list

TEST(BotPlan, EachModeFillsItsOwnWay) {
  struct Case {
    const char* mode;
    int fill, a, b, max;
    int wantA, wantB;
  } cases[] = {
      {"DM", -1, 1, 0, 4, 3, 0},    // the default: four dinosaurs
      {"DM", -1, 2, 0, 4, 2, 0},
      {"DM", -1, 4, 0, 4, 0, 0},
      {"DM", -1, 5, 0, 8, 0, 0},    // never fewer than none
      {"DM", 0, 1, 0, 4, 0, 0},     // no bots
      {"DM", 8, 1, 0, 4, 3, 0},     // never past the room's size
      {"DM", 6, 1, 0, 8, 5, 0},
      {"TDM", -1, 1, 0, 4, 0, 1},   // even teams: one a side
      {"TDM", -1, 2, 1, 4, 0, 1},
      {"TDM", -1, 1, 1, 4, 0, 0},
      {"TDM", 4, 1, 0, 4, 1, 2},    // a fill is split evenly
      {"TDM", 0, 1, 0, 4, 0, 0},
      {"TDM", 16, 1, 1, 4, 1, 1},
  };
  for (const Case& c : cases) {
    const BotPlan p = botsWanted(c.mode, c.fill, c.a, c.b, c.max);
    EXPECT_EQ(p.teamA, c.wantA) << c.mode << " fill " << c.fill << " humans " << c.a << "/" << c.b;
    EXPECT_EQ(p.teamB, c.wantB) << c.mode << " fill " << c.fill << " humans " << c.a << "/" << c.b;
  }
}

TEST(BotList, ReadsBackWhatItWroteAndRefusesWhatIsNoList) {
  const std::vector<BotEntry> bots = {{1048577, "BOT 1", 12, 3, "TEAM A", 4}, {0, "BOT 2", 0, 0, "TEAM B", 31}};
  std::vector<BotEntry> read;
  ASSERT_TRUE(decodeBots(encodeBots(bots), read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].view, 1048577);
  EXPECT_EQ(read[0].name, "BOT 1");
  EXPECT_EQ(read[0].kills, 12);
  EXPECT_EQ(read[0].deaths, 3);
  EXPECT_EQ(read[1].team, "TEAM B");
  EXPECT_EQ(read[1].species, 31);
  EXPECT_TRUE(decodeBots("", read));
  EXPECT_TRUE(read.empty());
  for (const char* bad : {"1,BOT 1,0,0,TEAM A", "1,BOT 1,0,0,TEAM A,4,9", "x,BOT 1,0,0,TEAM A,4", "1,,0,0,TEAM A,4",
                          "1,BOT 1,0,0,TEAM A,32", "-5,BOT 1,0,0,TEAM A,1", "1,BOT 1,0,0,TEAM A,4;"}) {
    read = {BotEntry{}};
    EXPECT_FALSE(decodeBots(bad, read)) << bad;
    EXPECT_TRUE(read.empty()) << bad;
  }
}

TEST(BotChoice, BacksOffEatsChasesAndWrecksInThatOrder) {
  struct Case {
    BotView v;
    BotGoal want;
  } cases[] = {
      {{0.1f, false, 10.0f, 5.0f, 3.0f}, BotGoal::BackOff},
      {{0.1f, false, 30.0f, 5.0f, 3.0f}, BotGoal::Food},     // the enemy is far: it eats
      {{0.9f, false, 10.0f, 5.0f, 3.0f}, BotGoal::Food},     // hungry before the nearer fight
      {{0.9f, true, 10.0f, 5.0f, 3.0f}, BotGoal::Chase},     // with a bonus it leaves the food
      {{0.9f, false, 4.0f, 5.0f, 3.0f}, BotGoal::Chase},     // the enemy is nearer than the food
      {{0.9f, false, -1.0f, -1.0f, 3.0f}, BotGoal::Wreck},
      {{0.1f, false, -1.0f, -1.0f, 3.0f}, BotGoal::Wreck},   // nobody to back off from
      {{0.9f, false, -1.0f, -1.0f, -1.0f}, BotGoal::Roam},
  };
  for (const Case& c : cases) EXPECT_EQ(static_cast<int>(chooseBotGoal(c.v, 0.25f)), static_cast<int>(c.want));
}

TEST(BotStick, TurnsTowardTheGoalAndRamsOnlyWhenFacingIt) {
  EXPECT_FLOAT_EQ(botStick(0.0f, 20.0f, false).x, 0.0f);
  EXPECT_GT(botStick(0.0f, 20.0f, false).y, 0.6f);  // past the ramming threshold
  EXPECT_FLOAT_EQ(botStick(90.0f, 20.0f, false).x, 1.0f);
  EXPECT_FLOAT_EQ(botStick(-90.0f, 20.0f, false).x, -1.0f);
  EXPECT_LT(botStick(170.0f, 20.0f, true).y, 0.6f);  // behind it: turn, do not charge
  EXPECT_GT(botStick(10.0f, 1.0f, true).y, 0.6f);   // at a house: ram it
  EXPECT_LT(botStick(10.0f, 1.0f, false).y, 0.6f);  // at a point to walk to: ease in
  const Vec2Stick bad = botStick(std::nanf(""), 1.0f, true);
  EXPECT_EQ(bad.x, 0.0f);
  EXPECT_EQ(bad.y, 0.0f);
}

TEST(BotSkill, HarderBotsLookMoreOftenReachFartherAndHoldOnLonger) {
  const BotSkill easy = botSkill(0), medium = botSkill(1), hard = botSkill(2);
  EXPECT_GT(easy.thinkSeconds, medium.thinkSeconds);
  EXPECT_GT(medium.thinkSeconds, hard.thinkSeconds);
  EXPECT_LT(easy.chaseRange, hard.chaseRange);
  EXPECT_EQ(botSkill(7).thinkSeconds, hard.thinkSeconds);
  EXPECT_EQ(botSkill(-3).thinkSeconds, easy.thinkSeconds);
}

TEST(BotAttack, ABotsOwnAttackStateReachesHousesAndThePlayersStaysInTheStore) {
  Runtime rt;
  rt.prefs().SetInt("utok", 2);
  GameObject* bot = rt.createObject("BOT 1");
  bot->setTag(kBotTag);
  auto* k = bot->addComponent<kozaskript>();
  k->bot = true;
  k->utokBota = 1;
  GameObject* part = rt.createObject("Part", bot);
  part->setTag(kBotTag);
  GameObject* player = rt.createObject("carno");
  player->setTag("Player");
  GameObject* remote = rt.createObject("other");
  remote->setTag("Remote");
  EXPECT_EQ(attackStateOf(*bot, rt.prefs()), 1);
  EXPECT_EQ(attackStateOf(*part, rt.prefs()), 1);
  EXPECT_EQ(attackStateOf(*player, rt.prefs()), 2);
  EXPECT_EQ(attackStateOf(*remote, rt.prefs()), -1);
}

// [SECTION] bots in a room, over a real server

namespace {

// A room peer with the room's bots in view; spawn points further apart than the players' tests.
struct Peer : RoomPeer {
  using RoomPeer::RoomPeer;
  void buildTown() {
    RoomPeer::buildTown(20.0f);
    bots = room ? room->gameObject().getComponent<BotFiller>() : nullptr;
    if (bots) bots->respawnSeconds = 0.5f;
  }
  const BotEntry* bot(const char* name) const { return bots ? bots->botByName(name) : nullptr; }
  std::string lastLine() const {
    if (!feed || feed->whoKillWho.empty()) return {};
    const WhoKillWho& l = feed->whoKillWho.back();
    return l.killer + " " + l.middleText + (l.killed.empty() ? "" : " " + l.killed);
  }
  bool feedHas(const std::string& line, bool bot) const {
    if (!feed) return false;
    for (const WhoKillWho& l : feed->whoKillWho)
      if (l.killer + " " + l.middleText + (l.killed.empty() ? "" : " " + l.killed) == line && l.killerBot == bot) return true;
    return false;
  }
  BotFiller* bots = nullptr;
};

class Bots : public ::testing::Test {
 protected:
  Bots() : server(gameProtocol()) {}

  // Into the room "CITY  9", made by the first with the fill given, then into town.
  void enterRoom(Peer& p, bool create, int fill, std::vector<Copy*> others = {}) {
    others.push_back(&p.c);
    ASSERT_TRUE(p.c.s.connect(protocol::kGameVersion));
    ASSERT_TRUE(until(others, [&] { return p.c.s.clientState() == ClientState::ConnectedToServer; }, 10000));
    RoomOptions o;
    o.maxPlayers = 4;
    o.playerTtlMs = 300;
    o.customProperties = {{"MapName", std::string("Hra")},
                          {"RoundDuration", int32_t{300}},
                          {"GameMode", std::string("DM")},
                          {"BotFill", int32_t{fill}}};
    ASSERT_TRUE(create ? p.c.s.createRoom("CITY  9", o) : p.c.s.joinRoom("CITY  9"));
    ASSERT_TRUE(until(others, [&] { return p.c.s.inRoom(); }, 10000));
    p.buildTown();
  }
  bool settle(std::vector<Copy*> copies, const std::function<bool()>& done, int ms = 15000) {
    return until(copies, done, ms);
  }
  TestServer server;
};

}  // namespace

TEST_F(Bots, ALoneMastersRoomFillsAndAJoinerTakesABotsPlace) {
  Peer a(server.port(), "DINO 1"), b(server.port(), "DINO 2");
  ASSERT_NO_FATAL_FAILURE(enterRoom(a, true, 2));
  ASSERT_TRUE(settle({&a.c}, [&] { return a.bot("BOT 1") && a.copyOf(a.bot("BOT 1")->view) && a.playerView(); }));
  const int view = a.bot("BOT 1")->view;
  GameObject* made = a.copyOf(view);
  EXPECT_EQ(made->name(), "BOT 1");
  EXPECT_EQ(made->tag(), "Bot");
  EXPECT_NE(made->getComponent<BotDino>(), nullptr);
  EXPECT_EQ(a.bots->bots.size(), 1u);
  EXPECT_EQ(a.c.s.ownerOf(view), a.c.s.localPlayer().actorNumber);
  // The owner's interface of the template is not the bot's: the local player's controls and
  // the room's helper tag stay its own.
  EXPECT_EQ(a.c.rt.findAllWithTag("EnableHelper").size(), 1u);

  LogCapture log;
  ASSERT_NO_FATAL_FAILURE(enterRoom(b, false, 0, {&a.c}));
  ASSERT_TRUE(settle({&a.c, &b.c}, [&] { return a.bots->bots.empty() && !a.copyOf(view) && !b.copyOf(view); }));
  ASSERT_TRUE(settle({&a.c, &b.c}, [&] {
    auto it = b.c.s.roomProperties().find("BotCount");
    return it != b.c.s.roomProperties().end() && std::get<int32_t>(it->second) == 0 && b.playerView() &&
           a.copyOf(b.playerView());
  }));
  EXPECT_TRUE(b.bots->bots.empty());
  // The feed tells of both, the bot's name in the bots' grey, on the master and on the joiner.
  EXPECT_TRUE(a.feedHas("BOT 1 joined battle", true));
  ASSERT_TRUE(settle({&a.c, &b.c}, [&] { return a.feedHas("BOT 1 left", true) && b.feedHas("BOT 1 left", true); }));
  // Once: the master's own list without it stands, though the room showed the old one a while.
  until({&a.c, &b.c}, [] { return false; }, 300);
  EXPECT_EQ(log.count("bots: BOT 1 leaves for a player"), 1);
  EXPECT_EQ(log.count("feed: refused"), 0);
}

TEST_F(Bots, ABotsKillAndDeathAreCountedForTheBotThroughTheDamageCalls) {
  Peer a(server.port(), "DINO 1"), b(server.port(), "DINO 2");
  ASSERT_NO_FATAL_FAILURE(enterRoom(a, true, 3));
  ASSERT_NO_FATAL_FAILURE(enterRoom(b, false, 0, {&a.c}));
  std::vector<Copy*> both = {&a.c, &b.c};
  ASSERT_TRUE(settle(both, [&] {
    const BotEntry* e = b.bot("BOT 1");
    return a.bots->bots.size() == 1 && e && b.copyOf(e->view) && b.playerView() && a.copyOf(b.playerView());
  }));
  const int botView = a.bot("BOT 1")->view;
  GameObject* bot = a.copyOf(botView);
  {
    // A bot's leave is the master's to tell: from anyone else it is refused, the bot listed still.
    LogCapture log;
    b.c.s.rpc(WhoKilledWho::kViewId, "networkAddMessage", net::Target::All,
              {std::string("BOT 1"), std::string(), std::string("left"), std::string()});
    ASSERT_TRUE(settle(both, [&] { return log.count("feed: refused a line from player 2") >= 2; }));
    EXPECT_FALSE(a.feedHas("BOT 1 left", true));
  }
  // Its own play would strike at will; here the test strikes for it, through the same calls.
  bot->getComponent<BotDino>()->setEnabled(false);
  // The bot blasts B's dinosaur four times at its centre: 30 health each, the fourth kills.
  PlayerDamage* victim = a.copyOf(b.playerView())->getComponent<PlayerDamage>();
  for (int i = 0; i < 4; ++i) victim->TotalDamageBy(300.0f, bot->handle());
  ASSERT_TRUE(settle(both, [&] {
    const BotEntry* e = b.bot("BOT 1");
    return b.intProp(2, "Deaths") == 1 && e && e->kills == 1 && b.lastLine() == "BOT 1 killed DINO 2";
  }));
  EXPECT_EQ(a.intProp(1, "Kills"), 0) << "the bot's kill went to the master's player";
  EXPECT_EQ(a.lastLine(), "BOT 1 killed DINO 2");
  EXPECT_TRUE(a.feed->whoKillWho.back().killerBot);

  // B strikes the bot back: the kill is B's, the death the bot's, and it comes back.
  ASSERT_TRUE(settle(both, [&] { return b.playerView() && b.copyOf(botView) && a.copyOf(b.playerView()); }));
  PlayerDamage* target = b.copyOf(botView)->getComponent<PlayerDamage>();
  for (int i = 0; i < 4; ++i) target->TotalDamage(300.0f);
  ASSERT_TRUE(settle(both, [&] {
    const BotEntry* e = b.bot("BOT 1");
    return b.intProp(2, "Kills") == 1 && e && e->deaths == 1 && a.lastLine() == "DINO 2 killed BOT 1";
  }));
  EXPECT_EQ(a.intProp(1, "Deaths"), 0) << "the bot's death went to the master's player";
  ASSERT_TRUE(settle(both, [&] {
    const BotEntry* e = a.bot("BOT 1");
    return e && e->view != 0 && e->view != botView && b.copyOf(e->view);
  }));
  EXPECT_EQ(a.bot("BOT 1")->deaths, 1);
}

TEST_F(Bots, TheNextMasterTakesTheBotsOverWhereItLastSawThem) {
  Peer a(server.port(), "DINO 1"), b(server.port(), "DINO 2");
  ASSERT_NO_FATAL_FAILURE(enterRoom(a, true, 3));
  ASSERT_NO_FATAL_FAILURE(enterRoom(b, false, 0, {&a.c}));
  std::vector<Copy*> both = {&a.c, &b.c};
  ASSERT_TRUE(settle(both, [&] {
    const BotEntry* e = b.bot("BOT 1");
    return e && b.copyOf(e->view);
  }));
  // Let it walk a while, then the master goes.
  until(both, [] { return false; }, 1500);
  const int oldView = b.bot("BOT 1")->view;
  const Vec3 before = b.copyOf(oldView)->transform().position();
  a.c.s.disconnect();
  std::vector<Copy*> onlyB = {&b.c};
  ASSERT_TRUE(settle(onlyB, [&] {
    const BotEntry* e = b.bot("BOT 1");
    return b.c.s.isMasterClient() && e && e->view != oldView && b.copyOf(e->view);
  }, 30000));
  const BotEntry* e = b.bot("BOT 1");
  EXPECT_EQ(b.c.s.ownerOf(e->view), b.c.s.localPlayer().actorNumber);
  GameObject* now = b.copyOf(e->view);
  EXPECT_EQ(now->name(), "BOT 1");
  EXPECT_NE(now->getComponent<BotDino>(), nullptr);
  // Where B last showed it, give or take the few frames the hand-over took.
  EXPECT_LT(glm::length(now->transform().position() - before), 2.5f);
  // B is alone now: the room fills to three again.
  ASSERT_TRUE(settle(onlyB, [&] { return b.bots->bots.size() == 2; }, 20000));
}

// A master cut off without a goodbye: until the server drops it, the other copy shows its bot
// standing (not running on the spot), then runs the bot on from there.
TEST_F(Bots, ABotOfAMasterThatWentSilentStandsUntilTheNextMasterRunsIt) {
  Peer a(server.port(), "DINO 1"), b(server.port(), "DINO 2");
  ASSERT_NO_FATAL_FAILURE(enterRoom(a, true, 3));
  ASSERT_NO_FATAL_FAILURE(enterRoom(b, false, 0, {&a.c}));
  std::vector<Copy*> both = {&a.c, &b.c};
  skriptnaMP* seen = nullptr;
  ASSERT_TRUE(settle(both, [&] {
    const BotEntry* e = b.bot("BOT 1");
    GameObject* o = e ? b.copyOf(e->view) : nullptr;
    seen = o ? o->getComponent<skriptnaMP>() : nullptr;
    return seen && seen->animRun;
  }, 20000)) << "B never saw the bot run";
  const int oldView = b.bot("BOT 1")->view;
  a.c.s.vanish();
  const auto cut = Clock::now();
  std::vector<Copy*> onlyB = {&b.c};
  ASSERT_TRUE(settle(onlyB, [&] { return seen->stalled; }, 5000));
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - cut).count(), 2.0);
  EXPECT_FALSE(seen->animRun);
  EXPECT_FALSE(seen->animAttack);
  EXPECT_EQ(b.copyOf(oldView), &seen->gameObject()) << "the server dropped the master before the check";
  const Vec3 stood = seen->gameObject().transform().position();
  ASSERT_TRUE(settle(onlyB, [&] {
    const BotEntry* e = b.bot("BOT 1");
    return b.c.s.isMasterClient() && e && e->view != oldView && b.copyOf(e->view);
  }, 30000));
  GameObject* now = b.copyOf(b.bot("BOT 1")->view);
  EXPECT_NE(now->getComponent<BotDino>(), nullptr);
  EXPECT_LT(glm::length(now->transform().position() - stood), 2.5f);
}
