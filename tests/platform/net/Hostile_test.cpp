// Attacks on a stomptown-server process by stomptown-hostile, one test each: the server's
// memory under huge messages, honest players during a slot flood, a late joiner after a flood
// of buffered calls, and forgeries refused with a reason.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <regex>

#include "multiplayer/WhoKilledWho.h"
#include "platform/core/Log.h"
#include "support/NetCopy.h"
#include "support/NetTestKit.h"
#include "support/OwnedProcess.h"

using namespace stomp;
using namespace stomp::net;
using namespace stomp::testing;

namespace {

// A stomptown-server process on a free port.
struct ServerProcess {
  explicit ServerProcess(std::vector<std::string> flags = {}) : proc(STOMPTOWN_SERVER_BINARY, [&] {
    std::vector<std::string> a{"--port", "0"};
    a.insert(a.end(), flags.begin(), flags.end());
    return a;
  }()) {
    port = static_cast<uint16_t>(std::atoi(proc.waitMatch("listening on 127\\.0\\.0\\.1:(\\d+)").c_str()));
  }
  OwnedProcess proc;
  uint16_t port = 0;
};


std::vector<std::string> hostileArgs(uint16_t port, std::vector<std::string> args) {
  std::vector<std::string> a{std::to_string(port)};
  a.insert(a.end(), args.begin(), args.end());
  return a;
}
// Waits for an attack to end while the room's player keeps its connection serviced.
bool finish(OwnedProcess& attack, RawClient& player, int ms = 60000) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (!attack.wait(0) && Clock::now() < end) player.pump(5);
  return attack.wait(0).has_value();
}

OwnedProcess hostile(uint16_t port, std::vector<std::string> args) {
  return OwnedProcess(STOMPTOWN_HOSTILE_BINARY, hostileArgs(port, std::move(args)));
}

}  // namespace

TEST(Hostile, ThirtyMegabyteMessagesAreNeverPutTogether) {
  ServerProcess server;
  ASSERT_GT(server.port, 0);
  const long before = rssKbOf(server.proc.pid());
  OwnedProcess attack = hostile(server.port, {"big", "20", "30000000", "4"});
  long most = before;
  const auto end = Clock::now() + std::chrono::seconds(8);
  while (Clock::now() < end && attack.count("big: done") == 0) {
    most = std::max(most, rssKbOf(server.proc.pid()));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(attack.count("big: sent 20 messages"), 1) << "the attack ran";
  EXPECT_LT(most, 64 * 1024) << "server resident memory, KB (from " << before << ")";
  // It still serves.
  RawClient c(server.port);
  EXPECT_TRUE(c.hello("DINO 1") && c.create("AFTER"));
}

TEST(Hostile, HonestPlayersConnectAndPlayDuringASlotFlood) {
  ServerProcess server({"--max-peers", "64"});
  ASSERT_GT(server.port, 0);
  // One address takes no more than its share; four more fill every place of the server.
  OwnedProcess one = hostile(server.port, {"slots", "200", "127.0.0.2", "30"});
  EXPECT_EQ(one.waitMatch("slots: (\\d+) connected", 15000), "16");
  std::vector<std::unique_ptr<OwnedProcess>> many;
  for (const char* from : {"127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"})
    many.push_back(std::make_unique<OwnedProcess>(STOMPTOWN_HOSTILE_BINARY, hostileArgs(server.port, {"slots", "16", from, "30"})));
  for (auto& p : many) EXPECT_EQ(p->waitMatch("slots: (\\d+) connected", 15000), "16");
  EXPECT_NE(server.proc.waitMatch("turned away a connection from 127\\.0\\.0\\.2:\\d+: 16 connections from that address"), "");

  // Two copies: connect, make and join a room, and a call goes from one to the other.
  Copy a(server.port, "DINO 1"), b(server.port, "DINO 2");
  a.buildHouse(), b.buildHouse();
  ASSERT_TRUE(enter(a, "DUEL", true));
  ASSERT_TRUE(enter(b, "DUEL", false));
  a.s.rpc(7, "Shake", Target::AllBuffered);
  EXPECT_TRUE(until({&a, &b}, [&] { return !b.house->notes.empty(); }, 5000));
  EXPECT_NE(server.proc.waitMatch("dropped peer \\d+ in the lobby: its place went to a new connection \\(from 127\\.0\\.0\\.[2-6]"),
            "");
}

TEST(Hostile, ALateJoinerSeesTheHouseFallAfterAFloodOfBufferedCalls) {
  // No rate limit to speak of, so every call reaches the log.
  ServerProcess server({"--buffered-per-second", "1000000"});
  ASSERT_GT(server.port, 0);
  RawClient master(server.port);
  ASSERT_TRUE(master.hello("DINO 1") && master.create("R"));
  {
    OwnedProcess flood = hostile(server.port, {"flood", "R", "5000"});
    ASSERT_TRUE(finish(flood, master));
    EXPECT_EQ(flood.waitMatch("flood: 5000 sent, (\\d+) accepted", 100), "5000") << "each call went through";
  }
  master.clear();
  master.send(rpc(7, "KillMP", Target::AllBuffered));
  ASSERT_TRUE(master.waitFor(MsgType::RpcIn));
  EXPECT_EQ(master.inbox.back().text, "KillMP");
  {
    // Calls to it after its fall are relayed, and push nothing out.
    OwnedProcess flood = hostile(server.port, {"flood", "R", "1000"});
    ASSERT_TRUE(finish(flood, master));
    EXPECT_EQ(flood.waitMatch("flood: 1000 sent, (\\d+) accepted", 100), "1000") << "each call went through";
  }
  RawClient late(server.port);
  ASSERT_TRUE(late.hello("DINO 3") && late.join("R"));
  int kills = 0, shakes = 0, calls = 0;
  for (const Message& m : late.inbox) {
    if (m.type != MsgType::RpcIn) continue;
    ++calls;
    if (m.view == 7) (m.text == "KillMP" ? kills : shakes) += 1;
  }
  EXPECT_EQ(kills, 1) << "the collapse is replayed";
  EXPECT_EQ(shakes, 0) << "a fallen house's shakes mean nothing to a joiner";
  EXPECT_LE(calls, 4096);
}

TEST(Hostile, ForgeriesAreRefusedWithAReason) {
  ServerProcess server;
  ASSERT_GT(server.port, 0);
  RawClient master(server.port);
  ASSERT_TRUE(master.hello("DINO 1") && master.create("R"));
  master.send(instantiate(protocol::kPlayerTemplate, (1 << 20) | 1));
  // An honest copy with the kill feed on the room's session object.
  Copy honest(server.port, "DINO 2");
  GameObject* session = honest.rt.createObject("Network");
  auto* feed = session->addComponent<WhoKilledWho>();
  session->addComponent<NetworkedObject>()->viewId = WhoKilledWho::kViewId;
  ASSERT_TRUE(enter(honest, "R", false));
  LogCapture log;

  struct Case {
    const char* kind;
    const char* reason;  // in the forger's refusal and the server's line; empty: refused by the copies
  };
  for (const Case& c : std::vector<Case>{{"team-add", "an add of 1000 to \"Team1Score\", not one point"},
                                         {"team-sub", "an add of -5 to \"Team1Score\", not one point"},
                                         {"team-one", "an add to \"Team1Score\" with no kill to credit it"},
                                         {"damage", "a DoDamage of 1000.000000 to another's view, over its maximum 300"},
                                         {"feed", ""}}) {
    SCOPED_TRACE(c.kind);
    OwnedProcess forger = hostile(server.port, {"forge", "R", c.kind});
    bool done = false;
    until({&honest}, [&] { return done = forger.wait(0).has_value(); }, 10000);
    ASSERT_TRUE(done);
    if (*c.reason) {
      EXPECT_EQ(forger.count("forge " + std::string(c.kind) + ": refused"), 1);
      EXPECT_EQ(forger.count(std::string("refused: ") + c.reason), 1);
      EXPECT_NE(server.proc.waitMatch("refused actor \\d+ in \"R\": " + std::regex_replace(c.reason, std::regex("[.()\"+]"), "\\$&") +
                                      ".*\\(from 127\\.0\\.0\\.1:\\d+\\)"),
                "");
    } else {
      EXPECT_EQ(forger.count("forge feed: relayed"), 1) << "the server leaves feed lines to the copies";
      until({&honest}, [&] { return log.contains("feed: refused a line from player"); }, 3000);
      EXPECT_TRUE(log.contains(": a line naming \"FAKEKILLER\" as its player"));
      for (const auto& line : feed->whoKillWho) EXPECT_NE(line.killer, "FAKEKILLER");
    }
  }
  // The counters never moved.
  for (const Message& m : master.inbox) EXPECT_NE(m.type, MsgType::RoomPropsChanged);
}

TEST(Hostile, AConnectionToAClosedPortFailsWithinThreeSeconds) {
  uint16_t closed = 0;
  {
    ServerProcess gone;
    closed = gone.port;
  }  // its port is free again, and nothing answers there
  ASSERT_GT(closed, 0);
  Runtime rt;
  NetSession& s = rt.service<NetSession>();
  s.setRuntime(&rt);
  s.setSchema(&gameProtocol());
  s.setServerAddress("127.0.0.1:" + std::to_string(closed));
  Events ev;
  s.addListener(&ev);
  ASSERT_TRUE(s.connect(protocol::kGameVersion));
  const auto t0 = Clock::now();
  while (ev.count("connect failed") == 0 && Clock::now() - t0 < std::chrono::seconds(6)) {
    s.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(ev.count("connect failed"), 1);
  EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(3500));
}

TEST(Hostile, StatsEverySecondsShowTheLoad) {
  ServerProcess server({"--stats-every", "0.2"});
  ASSERT_GT(server.port, 0);
  RawClient a(server.port);
  ASSERT_TRUE(a.hello("DINO 1") && a.create("R"));
  for (int i = 0; i < 20; ++i) a.send(rpc(7, "Shake", Target::All));  // a wrong target: refused
  const std::string rooms = server.proc.waitMatch(
      "stats: (1) rooms, 1 players, 1 connections, \\d+ messages in/s, \\d+ out/s, [0-9.]+ KB in/s, [0-9.]+ KB out/s, "
      "20 refused, 0 turned away, 0 logged, [0-9.]+ MB resident",
      5000);
  EXPECT_EQ(rooms, "1") << (server.proc.lines().empty() ? "" : server.proc.lines().back());
}
