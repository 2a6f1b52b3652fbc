// The fleet under a steady load: 64 sessions in 16 rooms of four across three stomptown-server
// processes on one Redis, each player sending a numbered kill-feed call ten times a second and
// streaming a dinosaur, with one server restarted halfway. Every call must arrive exactly once
// and in order in every room on the servers that stayed up; the restarted server's players lose
// their rooms, come back through the lobby and play on. The servers' resident memory at the
// start and the end is printed.
//
// ./check runs it for 20 s; STOMPTOWN_SOAK_SECONDS=600 runs the long soak.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "multiplayer/Protocol.h"
#include "support/FleetKit.h"
#include "support/NetCopy.h"

#ifdef STOMPTOWN_SERVER_BINARY

using namespace stomp;
using namespace stomp::net;
using namespace stomp::testing;

namespace {

constexpr int kRooms = 16;
constexpr int kPerRoom = 4;

struct Player {
  std::unique_ptr<Copy> copy;
  int room = 0, seat = 0;  // seat 0 creates the room
  int entry = 0;           // the server it first asks
  int sent = 0;
  int lost = 0;
  Clock::time_point retryAt;
  // What arrived, checked as it comes: the next number due from each sender, and the misses.
  std::map<std::string, int> due;
  int outOfOrder = 0;
  long received = 0;
  void drain() {
    auto& feed = copy->house->feed;
    for (const auto& f : feed) {
      if (f.size() != 4 || f[2] != "soak") continue;
      const int n = std::atoi(f[1].c_str());
      int& d = due[f[0]];
      if (n != d) ++outOfOrder;
      d = n + 1;
      ++received;
    }
    feed.clear();
    copy->house->feedAtMs.clear();
  }
  std::string nick() const { return "DINO " + std::to_string(room * kPerRoom + seat + 1); }
  std::string roomName() const { return "SOAK " + std::to_string(room); }
};

RoomOptions soakOptions() {
  RoomOptions o;
  o.maxPlayers = kPerRoom;
  o.playerTtlMs = 0;
  o.customProperties = {{"MapName", std::string("Hra")}, {"RoundDuration", int32_t{300}}, {"GameMode", std::string("DM")}};
  o.lobbyProperties = {"MapName"};
  return o;
}

TEST(FleetSoak, SixtyFourPlayersInSixteenRoomsAcrossThreeServersWithOneRestartedMidway) {
  const char* env = std::getenv("STOMPTOWN_SOAK_SECONDS");
  const double seconds = env ? std::max(4.0, std::atof(env)) : 20.0;
  RedisProcess redis;
  ASSERT_TRUE(redis.up());
  std::vector<std::unique_ptr<ServerProcess>> servers;
  for (int i = 0; i < 3; ++i) {
    // All 64 players come from 127.0.0.1, more than one address's default share.
    servers.push_back(std::make_unique<ServerProcess>(redis.url(), 0, std::vector<std::string>{"--max-per-address", "64"}));
    ASSERT_NE(servers.back()->port, 0);
  }
  for (auto& s : servers) ASSERT_FALSE(s->child->waitMatch("^directory: redis://.*this server is").empty());

  std::vector<Player> players(kRooms * kPerRoom);
  std::vector<Copy*> copies;
  for (size_t i = 0; i < players.size(); ++i) {
    Player& p = players[i];
    p.room = static_cast<int>(i) / kPerRoom;
    p.seat = static_cast<int>(i) % kPerRoom;
    p.entry = static_cast<int>(i) % 3;
    p.copy = std::make_unique<Copy>(servers[p.entry]->port, p.nick());
    p.copy->s.setTimeouts(400, 800);
    p.copy->buildHouse();
    copies.push_back(p.copy.get());
  }
  for (Player& p : players) ASSERT_TRUE(p.copy->s.connect(protocol::kGameVersion));
  ASSERT_TRUE(until(copies, [&] {
    return std::all_of(players.begin(), players.end(), [](const Player& p) { return p.copy->s.clientState() == ClientState::ConnectedToServer; });
  }, 10000));

  // Creators first; the others join by name once the fleet lists the room (a join that comes
  // too early, or that finds the room gone, is tried again).
  for (Player& p : players)
    if (p.seat == 0) p.copy->s.createRoom(p.roomName(), soakOptions());
  auto enterAll = [&](int ms) {
    return until(copies, [&] {
      bool all = true;
      for (Player& p : players) {
        NetSession& s = p.copy->s;
        if (s.inRoom()) continue;
        all = false;
        if (s.clientState() == ClientState::Disconnected || s.clientState() == ClientState::PeerCreated) {
          s.connect(protocol::kGameVersion);
          continue;
        }
        if (s.clientState() != ClientState::ConnectedToServer || Clock::now() < p.retryAt) continue;
        p.retryAt = Clock::now() + std::chrono::milliseconds(300);
        if (p.seat == 0) s.createRoom(p.roomName(), soakOptions());
        else s.joinRoom(p.roomName());
      }
      return all;
    }, ms);
  };
  ASSERT_TRUE(enterAll(20000));
  for (Player& p : players) p.copy->s.instantiate("carno", Vec3(0.0f), Quat(1, 0, 0, 0));

  std::map<std::string, int> roomsOn;
  for (Player& p : players) roomsOn[p.copy->s.serverAddress()] += p.seat == 0;
  for (auto& [server, n] : roomsOn) std::printf("soak: %d rooms on %s\n", n, server.c_str());
  // The restarted one: the server that holds the most rooms.
  size_t victim = 0;
  for (size_t i = 0; i < servers.size(); ++i)
    if (roomsOn[servers[i]->address()] > roomsOn[servers[victim]->address()]) victim = i;
  const std::string victimAddress = servers[victim]->address();
  const int victimPort = servers[victim]->port;
  std::vector<long> rssStart;
  for (auto& s : servers) rssStart.push_back(rssKbOf(s->child->pid()));

  // Players of rooms on the surviving servers: their calls are checked end to end.
  std::vector<bool> checked(players.size());
  for (size_t i = 0; i < players.size(); ++i) checked[i] = players[i].copy->s.serverAddress() != victimAddress;

  const auto start = Clock::now();
  auto nextSend = start;
  bool restarted = false;
  long rssBeforeRestart = 0;
  while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
    const auto t = Clock::now();
    if (!restarted && t - start > std::chrono::duration<double>(seconds / 2)) {
      restarted = true;
      rssBeforeRestart = rssKbOf(servers[victim]->child->pid());
      servers[victim]->child->stop(SIGTERM);
      servers[victim].reset();
      servers[victim] = std::make_unique<ServerProcess>(redis.url(), victimPort, std::vector<std::string>{"--max-per-address", "64"});
      ASSERT_EQ(servers[victim]->port, victimPort) << "the restarted server gets its port back";
    }
    if (t >= nextSend) {
      nextSend += std::chrono::milliseconds(100);
      for (Player& p : players) {
        if (!p.copy->s.inRoom()) continue;
        if (p.copy->s.rpc(7, "networkAddMessage", Target::All,
                          {p.nick(), std::to_string(p.sent), std::string("soak"), std::string("")}))
          ++p.sent;
      }
    }
    for (Player& p : players) {
      p.copy->step();
      p.drain();
      if (p.copy->ev.count("lost") > p.lost) {
        p.lost = p.copy->ev.count("lost");
        p.retryAt = Clock::now() + std::chrono::milliseconds(200 * p.seat);
      }
    }
    // The restarted server's players come back through the lobby, as the game's would.
    bool anyOut = false;
    for (Player& p : players) anyOut |= !p.copy->s.inRoom();
    if (anyOut) enterAll(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  until(copies, [] { return false; }, 1500);  // the last calls arrive
  for (Player& p : players) p.drain();

  for (size_t i = 0; i < servers.size(); ++i) {
    const long end = rssKbOf(servers[i]->child->pid());
    if (i == victim) {
      std::printf("soak: server %s rss start %ld kB, before its restart %ld kB, end (restarted) %ld kB\n",
                  servers[i]->address().c_str(), rssStart[i], rssBeforeRestart, end);
    } else {
      std::printf("soak: server %s rss start %ld kB, end %ld kB\n", servers[i]->address().c_str(), rssStart[i], end);
    }
    if (i != victim) {
      EXPECT_LT(end, rssStart[i] * 3 / 2 + 4096) << "memory stays flat";
    }
  }

  // Exactly once and in order: every checked receiver got each room-mate's calls 0, 1, 2, …
  // with none missing, twice or out of order.
  long delivered = 0;
  for (size_t r = 0; r < players.size(); ++r) {
    if (!checked[r]) continue;
    Player& receiver = players[r];
    EXPECT_EQ(receiver.lost, 0) << receiver.nick();
    EXPECT_EQ(receiver.outOfOrder, 0) << receiver.nick();
    for (size_t s = 0; s < players.size(); ++s)
      if (players[s].room == receiver.room) {
        EXPECT_EQ(receiver.due[players[s].nick()], players[s].sent) << receiver.nick() << " from " << players[s].nick();
      }
    delivered += receiver.received;
  }
  int back = 0, lost = 0;
  for (size_t i = 0; i < players.size(); ++i) {
    if (checked[i]) continue;
    lost += players[i].lost > 0;
    back += players[i].copy->s.inRoom();
  }
  std::printf("soak: %.0f s, %ld calls checked in order, %d players lost their server and %d are back in a room\n", seconds,
              delivered, lost, back);
  EXPECT_GT(delivered, 0);
  EXPECT_EQ(back, static_cast<int>(std::count(checked.begin(), checked.end(), false))) << "the restarted server's players play again";
  EXPECT_EQ(lost, back);
}

}  // namespace

#endif
