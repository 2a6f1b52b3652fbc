/*
 * Exercises the Redis-backed directory through which several room servers share one list of rooms.
 * Two tests drive the directory's settings and login directly; the rest run three servers on one
 * Redis, connect game clients to chosen servers and watch what reaches the others. A room made on
 * one server travels through Redis to the lobbies of its neighbours, and a client that asks the
 * wrong server is redirected to the right one. The fleet tests first wait for Redis and for the
 * servers' directory lines, then step the clients by hand while waiting for a result or a time
 * limit.
 */
#include "platform/net/Directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "multiplayer/Protocol.h"
#include "support/FleetKit.h"
#include "support/NetCopy.h"
#include "support/NetTestKit.h"

using namespace stomp;
using namespace stomp::net;
using namespace stomp::testing;

namespace {

// A missing port becomes 6379, while port 0, ports above 65535, other schemes, credentials, a
// database path and an empty host are refused. A refusal must also fill in the reason.
TEST(Directory, ReadsOnlyRedisAddressesAndAdvertisedAddresses) {
  struct Case {
    std::string url;
    bool ok;
    std::string host;
    int port;
  };
  for (const Case& c : std::vector<Case>{{"redis://127.0.0.1:6380", true, "127.0.0.1", 6380},
                                         {"redis://cache.local", true, "cache.local", 6379},
                                         {"redis://127.0.0.1:0", false, "", 0},
                                         {"redis://127.0.0.1:70000", false, "", 0},
                                         {"http://127.0.0.1:6379", false, "", 0},
                                         {"redis://user:pw@127.0.0.1:6379", false, "", 0},
                                         {"redis://127.0.0.1:6379/2", false, "", 0},
                                         {"redis://", false, "", 0}}) {
    std::string host, why;
    int port = 0;
    EXPECT_EQ(parseRedisUrl(c.url, host, port, why), c.ok) << c.url;
    // The parsed host and port are compared only on success; after a refusal they carry no
    // promise.
    if (c.ok) EXPECT_EQ(host + ":" + std::to_string(port), c.host + ":" + std::to_string(c.port)) << c.url;
    else EXPECT_FALSE(why.empty()) << c.url;
  }
  std::string why;
  DirectoryConfig cfg;
  cfg.url = "redis://127.0.0.1:1";
  cfg.advertise = "127.0.0.1";
  EXPECT_EQ(Directory::create(cfg, why), nullptr) << "an advertised address needs its port";
  // Port 0 is an acceptable advertised address, as the fixture below relies on, so this refusal
  // has to come from the time-to-live being equal to the heartbeat.
  cfg.advertise = "127.0.0.1:0";
  cfg.ttlMs = cfg.heartbeatMs;
  EXPECT_EQ(Directory::create(cfg, why), nullptr) << "keys must outlive a heartbeat";
}

TEST(Directory, SendsItsPasswordAndSaysOnceWhenRedisRefusesIt) {
  RedisProcess redis({"--requirepass", "s3cret"});
  ASSERT_TRUE(redis.up());
  // Runs one directory with the given password and returns two numbers: how many log lines
  // contained the wanted text, and how many rooms its snapshot held at the end.
  auto run = [&](const std::string& password, const std::string& wanted) {
    // The callback keeps its own share of the lines and their mutex, since the directory may log
    // from another thread while this one counts.
    auto lines = std::make_shared<std::pair<std::mutex, std::vector<std::string>>>();
    DirectoryConfig d;
    d.url = redis.url();
    d.advertise = "127.0.0.1:7000";
    d.password = password;
    d.retryMs = 50;
    d.log = [lines](const std::string& l) {
      std::lock_guard g(lines->first);
      lines->second.push_back(l);
    };
    std::string why;
    auto dir = Directory::create(d, why);
    dir->started(0);
    RoomInfo room;
    room.name = "LOCKED";
    room.maxPlayers = 4;
    dir->publish(room);
    const auto end = Clock::now() + std::chrono::seconds(3);
    int saidWanted = 0;
    while (Clock::now() < end) {
      {
        std::lock_guard g(lines->first);
        saidWanted = static_cast<int>(std::count_if(lines->second.begin(), lines->second.end(),
                                                    [&](const std::string& l) { return l.find(wanted) != std::string::npos; }));
      }
      // With the right password the log line alone isn't enough: the published room must also come
      // back in the snapshot. A refused login never gets that far, so there the line ends the
      // wait.
      if (saidWanted && (password != "s3cret" || dir->snapshot()->rooms.size() == 1)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // At a retry every 50 ms this leaves room for about six more attempts, enough for a repeated
    // message to show up in the final count.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // several retries
    // Declared after `dir`, so the lock is released before the directory is torn down and a line
    // logged during teardown can't block on it.
    std::lock_guard g(lines->first);
    return std::make_pair(static_cast<int>(std::count_if(lines->second.begin(), lines->second.end(), [&](const std::string& l) {
                            return l.find(wanted) != std::string::npos;
                          })),
                          dir->snapshot()->rooms.size());
  };
  EXPECT_EQ(run("s3cret", "this server is 127.0.0.1:7000"), std::make_pair(1, size_t{1}));
  EXPECT_EQ(run("wrong", "refused the password"), std::make_pair(1, size_t{0})) << "said once, not once a retry";
  // No password at all: Redis answers NOAUTH to every command, said once too.
  EXPECT_EQ(run("", "wants a password (STOMPTOWN_REDIS_PASSWORD): NOAUTH"), std::make_pair(1, size_t{0}))
      << "said once, not once a retry";
}

// Three room servers on one Redis, with a quick heartbeat so the tests are short.
class Fleet : public ::testing::Test {
 protected:
  // The members are built before this body runs, so Redis already exists when start() asks for its
  // address.
  Fleet() {
    for (int i = 0; i < 3; ++i) servers.push_back(start());
  }
  std::unique_ptr<TestServer> start() {
    return std::make_unique<TestServer>(gameProtocol(), [this](ServerConfig& c) {
      // Short peer timeouts, so a vanished connection is noticed within a test's waiting time.
      c.peerTimeoutMinMs = 400;
      c.peerTimeoutMaxMs = 800;
      DirectoryConfig d;
      d.url = redis.url();
      // Port 0 is replaced by the port the server really listens on: redirected clients end up at
      // an address with that port.
      d.advertise = "127.0.0.1:0";
      // The keys live for five heartbeats, so one late heartbeat doesn't drop a server from the
      // list. The time-to-live must stay above the heartbeat or create() refuses the settings.
      d.heartbeatMs = 200;
      d.ttlMs = 1000;
      d.refreshMs = 100;
      d.retryMs = 200;
      // Directory messages go to the server's own log, which is what saw() and count() search in
      // these tests.
      d.log = c.log;
      std::string why;
      c.fleet = Directory::create(d, why);
    });
  }
  // Steps the copies until every server has read the whole fleet (three servers).
  bool fleetUp(std::vector<Copy*> copies = {}) {
    // The sign looked for is one log line from each server. Tests that depend on the servers
    // knowing each other's load wait a further 600 ms.
    return until(copies, [&] {
      for (auto& s : servers)
        if (!s->saw("directory: redis://")) return false;
      return true;
    }, 5000);
  }
  static RoomOptions options() {
    RoomOptions o;
    o.maxPlayers = 4;
    o.playerTtlMs = 300;
    // The number is an explicit int32_t because a property is read back by its exact type, as
    // std::get<int32_t> does further down.
    o.customProperties = {{"MapName", std::string("Hra 3")}, {"RoundDuration", int32_t{300}}, {"GameMode", std::string("DM")}};
    o.lobbyProperties = {"MapName"};
    return o;
  }
  // Connects with the game version whose rooms the directory lists. Only this copy is stepped
  // while it waits, for up to 5 s.
  static bool lobby(Copy& c) {
    return c.s.connect(protocol::kGameVersion) &&
           until({&c}, [&] { return c.s.clientState() == ClientState::ConnectedToServer; }, 5000);
  }
  // Keeps the order of the client's list. Tests compare the result with a whole vector, so an
  // extra, missing or misplaced room fails them.
  static std::vector<std::string> names(const Copy& c) {
    std::vector<std::string> out;
    for (const RoomInfo& r : c.s.roomList()) out.push_back(r.name);
    return out;
  }
  RedisProcess redis;
  std::vector<std::unique_ptr<TestServer>> servers;
};

TEST_F(Fleet, ACityCreatedThroughOneServerIsListedOnAnotherAndJoinedThereThroughARedirect) {
  // The three copies sit on three different servers, so whatever b and c learn about a's room has
  // to cross the directory.
  ASSERT_TRUE(redis.up());
  ASSERT_TRUE(fleetUp());
  Copy a(servers[0]->port(), "DINO 1"), b(servers[1]->port(), "DINO 2"), c(servers[2]->port(), "DINO 3");
  // Only a and c enter the room and take part in its calls, so b needs no house.
  a.buildHouse();
  c.buildHouse();
  ASSERT_TRUE(enter(a, "CITY  7", true));
  EXPECT_TRUE(servers[0]->saw("room \"CITY  7\" created")) << "an empty fleet keeps the room where it was asked for";
  ASSERT_TRUE(lobby(b) && lobby(c));
  // The fleet's list and counts reach the lobbies of the other servers.
  ASSERT_TRUE(until({&a, &b, &c}, [&] { return names(c) == std::vector<std::string>{"CITY  7"}; }, 3000));
  // Of the room's properties, the list carries only the map name.
  EXPECT_EQ(c.s.roomList()[0].props, (Props{{"MapName", std::string("Hra")}}));
  EXPECT_EQ(c.s.roomList()[0].players, 1);
  // Server 1 holds one connection and no room of its own, so three players and one room can only
  // be totals for the fleet.
  ASSERT_TRUE(until({&a, &b, &c}, [&] { return b.s.playersOnline() == 3 && b.s.roomsCount() == 1; }, 3000))
      << b.s.playersOnline() << " online, " << b.s.roomsCount() << " rooms";

  // Cleared so that the exact comparison below covers the join alone and not the earlier connect.
  c.ev.log.clear();
  ASSERT_TRUE(c.s.joinRoom("CITY  7"));
  // Waits for both ends: c is in, and a has been told about player 2. Waiting for c alone could
  // let the checks run before a knows of it.
  ASSERT_TRUE(until({&a, &b, &c}, [&] { return c.s.inRoom() && a.ev.count("player joined 2") == 1; }));
  EXPECT_EQ(c.ev.log, (std::vector<std::string>{"joined"})) << "the game sees one join and no second connect";
  EXPECT_EQ(c.s.serverAddress(), "127.0.0.1:" + std::to_string(servers[0]->port()));
  EXPECT_TRUE(servers[2]->saw("redirected", "to join \"CITY  7\""));
  EXPECT_EQ(c.s.roomName(), "CITY  7");
  EXPECT_EQ(c.s.player(1)->nick, "DINO 1");

  // A round's traffic: a buffered call both see once, and the scoreboard's properties agree.
  a.s.rpc(7, "Shake", Target::AllBuffered);
  a.s.setLocalPlayerProperties({{"Kills", int32_t{3}}});
  c.s.setLocalPlayerProperties({{"Kills", int32_t{5}}});
  // Gives -1 until the property has arrived, which keeps the wait below going. The default
  // iterator is never compared, because `p` is tested first.
  auto kills = [](const Copy& x, int actor) {
    const Props* p = x.s.playerProperties(actor);
    auto it = p ? p->find("Kills") : Props::const_iterator{};
    return p && it != p->end() ? std::get<int32_t>(it->second) : -1;
  };
  // Each side waits for the other's score, since a player's own value says nothing about delivery.
  ASSERT_TRUE(until({&a, &b, &c}, [&] {
    return a.house->notes.size() == 1 && c.house->notes.size() == 1 && kills(a, 2) == 5 && kills(c, 1) == 3;
  }));
  EXPECT_EQ(kills(a, 1), kills(c, 1));
  EXPECT_EQ(kills(a, 2), kills(c, 2));
  // Both read the room's one clock, the server's where the room lives.
  EXPECT_NEAR(a.s.serverTime(), c.s.serverTime(), 0.05);
  // The list on B shows the count as the room's server has it.
  ASSERT_TRUE(until({&a, &b, &c}, [&] { return !b.s.roomList().empty() && b.s.roomList()[0].players == 2; }, 3000));
}

TEST_F(Fleet, JoiningAFullOrUnknownRoomOfTheFleetFailsWithoutARedirect) {
  ASSERT_TRUE(redis.up());
  ASSERT_TRUE(fleetUp());
  Copy a(servers[0]->port(), "DINO 1"), c(servers[2]->port(), "DINO 3");
  // The last argument limits the room to one player, so its creator already fills it.
  ASSERT_TRUE(enter(a, "SOLO", true, 1));
  ASSERT_TRUE(lobby(c));
  ASSERT_TRUE(until({&a, &c}, [&] { return names(c) == std::vector<std::string>{"SOLO"}; }, 3000));
  c.s.joinRoom("SOLO");
  ASSERT_TRUE(until({&a, &c}, [&] { return c.ev.count("join failed " + std::to_string(kRoomFull)) == 1; }));
  c.s.joinRoom("NOWHERE");
  ASSERT_TRUE(until({&a, &c}, [&] { return c.ev.count("join failed " + std::to_string(kRoomNotFound)) == 1; }));
  // The only listed room is full, so a random join has nowhere to go and gets an error code of its
  // own.
  c.s.joinRandomRoom();
  ASSERT_TRUE(until({&a, &c}, [&] { return c.ev.count("random failed " + std::to_string(kNoRoomAvailable)) == 1; }));
  EXPECT_FALSE(servers[2]->saw("redirected"));
  EXPECT_EQ(c.s.serverAddress(), "127.0.0.1:" + std::to_string(servers[2]->port()));
}

// The directory lists the lobby's game version; the room browser's rooms ("v0.0.1") stay on
// the server where they are made, beside the fleet's.
TEST_F(Fleet, TheRoomBrowsersRoomsStayOnTheirServerOutsideTheFleetsList) {
  ASSERT_TRUE(redis.up());
  ASSERT_TRUE(fleetUp());
  // a and b share a server and should see each other's rooms; c sits on another one and should
  // not.
  Copy a(servers[0]->port(), "DINO 1"), b(servers[0]->port(), "DINO 2"), c(servers[2]->port(), "DINO 3");
  // Does what lobby() does, but with the other game version, which leads to a separate list.
  auto browser = [](Copy& x) {
    return x.s.connect(protocol::kAltGameVersion) &&
           until({&x}, [&] { return x.s.clientState() == ClientState::ConnectedToServer; }, 5000);
  };
  ASSERT_TRUE(browser(a));
  ASSERT_TRUE(a.s.createRoom("DUEL", options()));
  ASSERT_TRUE(until({&a}, [&] { return a.s.inRoom(); }));
  EXPECT_TRUE(servers[0]->saw("room \"DUEL\" created"));
  ASSERT_TRUE(browser(b));
  ASSERT_TRUE(until({&a, &b}, [&] { return names(b) == std::vector<std::string>{"DUEL"}; }, 3000));
  // The lobby's version on another server sees no such room, and may take the name itself.
  ASSERT_TRUE(lobby(c));
  // Nothing should happen here, so the full second is waited out, ten times the 100 ms refresh.
  // The message after << is evaluated only on failure, when the list has an entry for front() to
  // return.
  EXPECT_FALSE(until({&a, &b, &c}, [&] { return !names(c).empty(); }, 1000)) << "listed: " << names(c).front();
  ASSERT_TRUE(c.s.createRoom("DUEL", options()));
  ASSERT_TRUE(until({&a, &b, &c}, [&] { return c.s.inRoom(); }));
  EXPECT_EQ(c.s.serverAddress(), "127.0.0.1:" + std::to_string(servers[2]->port()));
  EXPECT_FALSE(servers[0]->saw("redirected"));
  EXPECT_EQ(names(b), std::vector<std::string>{"DUEL"}) << "the browser's list holds its own room only";
}

TEST_F(Fleet, OneNameCreatedAtOnceThroughTwoServersSucceedsExactlyOnce) {
  ASSERT_TRUE(redis.up());
  ASSERT_TRUE(fleetUp());
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    // Each round has new clients and a new name (CITY  100 to CITY  104), so a claim left from the
    // round before can't decide the next.
    Copy a(servers[0]->port(), "DINO 1"), b(servers[1]->port(), "DINO 2");
    ASSERT_TRUE(lobby(a) && lobby(b));
    const std::string name = "CITY  " + std::to_string(100 + round);
    // Sent in one step, so both claims reach Redis at the same moment.
    ASSERT_TRUE(a.s.createRoom(name, options()));
    ASSERT_TRUE(b.s.createRoom(name, options()));
    const std::string taken = "create failed " + std::to_string(kRoomExists);
    // Counts successes and refusals together, so the wait ends with two answers whichever server
    // wins.
    ASSERT_TRUE(until({&a, &b}, [&] { return a.ev.count("created") + a.ev.count(taken) + b.ev.count("created") + b.ev.count(taken) == 2; }));
    // Another 200 ms of stepping lets a late extra answer arrive, which the exact counts below
    // would then catch.
    until({&a, &b}, [] { return false; }, 200);
    EXPECT_EQ(a.ev.count("created") + b.ev.count("created"), 1);
    EXPECT_EQ(a.ev.count(taken) + b.ev.count(taken), 1);
    EXPECT_EQ(a.s.inRoom() + b.s.inRoom(), 1);
  }
}

TEST_F(Fleet, ANewRoomGoesToTheLeastLoadedServerAndItsCreatorFollows) {
  ASSERT_TRUE(redis.up());
  ASSERT_TRUE(fleetUp());
  // All three clients use server 0, which makes it the busiest and gives it a reason to send the
  // new room elsewhere.
  Copy a(servers[0]->port(), "DINO 1"), a2(servers[0]->port(), "DINO 2"), n(servers[0]->port(), "DINO 3");
  ASSERT_TRUE(enter(a, "BUSY", true));
  ASSERT_TRUE(enter(a2, "BUSY", false));
  // Wait until the others see A's load.
  ASSERT_TRUE(lobby(n));
  ASSERT_TRUE(until({&a, &a2, &n}, [&] { return n.s.roomList().size() == 1 && n.s.roomList()[0].players == 2; }, 3000));
  // n reads the list from server 0 itself, so seeing two players there doesn't prove the others
  // know. Three heartbeats of 200 ms give the loads time to spread.
  until({&a, &a2, &n}, [] { return false; }, 600);
  ASSERT_TRUE(n.s.createRoom("NEW", options()));
  ASSERT_TRUE(until({&a, &a2, &n}, [&] { return n.s.inRoom(); }, 5000)) << n.ev.log.size();
  // The redirect stays hidden from the game, which sees one creation and one join.
  EXPECT_EQ(n.ev.log, (std::vector<std::string>{"created", "joined"}));
  EXPECT_TRUE(servers[0]->saw("redirected", "to create \"NEW\""));
  EXPECT_FALSE(servers[0]->saw("room \"NEW\" created"));
  // The other two servers are both idle, so either is a right choice.
  EXPECT_TRUE(servers[1]->saw("room \"NEW\" created") || servers[2]->saw("room \"NEW\" created"));
  EXPECT_NE(n.s.serverAddress(), "127.0.0.1:" + std::to_string(servers[0]->port()));
  // The name is held: nobody else takes it, wherever they ask.
  Copy late(servers[0]->port(), "DINO 4");
  ASSERT_TRUE(lobby(late));
  // Server 0 doesn't host NEW, so it can refuse the name only by way of the directory.
  late.s.createRoom("NEW", options());
  ASSERT_TRUE(until({&a, &a2, &n, &late}, [&] { return late.ev.count("create failed " + std::to_string(kRoomExists)) == 1; }));
}

// The directory shows a server's load late: a burst of creates through one server must still
// spread over the fleet rather than all go to the server that looked idlest.
TEST_F(Fleet, ABurstOfCreatesThroughOneServerSpreadsOverTheFleet) {
  ASSERT_TRUE(redis.up());
  ASSERT_TRUE(fleetUp());
  until({}, [] { return false; }, 600);  // every server has read the other two
  // Twelve, under the server's cap of sixteen connections from one address.
  std::vector<std::unique_ptr<RawClient>> players;
  // Raw clients don't follow a redirect by themselves, so the first answer shows where the server
  // wanted each room.
  for (int i = 0; i < 12; ++i) {
    players.push_back(std::make_unique<RawClient>(servers[0]->port()));
    ASSERT_TRUE(players.back()->hello("DINO " + std::to_string(i)));
  }
  // All twelve requests go out before any answer is read; waiting between them would give the
  // directory time to catch up and hide the problem tested here.
  for (int i = 0; i < 12; ++i) {
    Message create;
    create.type = MsgType::CreateRoom, create.text = "BURST " + std::to_string(i), create.byte = 4;
    players[static_cast<size_t>(i)]->send(create);
  }
  std::map<std::string, int> where;  // "here", or the address a player was sent to
  for (auto& p : players) {
    Message m;
    // Pumps at most 100 times and stops once a Joined or Redirect has been found; other messages
    // are passed over.
    for (int i = 0; i < 100 && m.type != MsgType::Joined && m.type != MsgType::Redirect; ++i) {
      p->pump(20);
      for (const Message& in : p->inbox)
        if (in.type == MsgType::Joined || in.type == MsgType::Redirect) m = in;
    }
    ASSERT_TRUE(m.type == MsgType::Joined || m.type == MsgType::Redirect);
    ++where[m.type == MsgType::Joined ? "here" : m.text];
  }
  // Three keys mean that "here" and the addresses of both other servers were used.
  EXPECT_EQ(where.size(), 3u) << ::testing::PrintToString(where);
  // An even split is four each. Up to six is allowed, so the spread needn't be perfect, but no
  // server may take more than half.
  for (const auto& [server, rooms] : where) EXPECT_LE(rooms, 6) << server << " got too many of 12";
}

TEST_F(Fleet, RoomsKeepPlayingWhileRedisIsDownAndTheListIsWholeSoonAfterItReturns) {
  ASSERT_TRUE(redis.up());
  ASSERT_TRUE(fleetUp());
  // The watcher enters no room; it stays in the lobby of server 2 and judges the list from there.
  Copy a(servers[0]->port(), "DINO 1"), a2(servers[0]->port(), "DINO 2"), b(servers[1]->port(), "DINO 3"),
      watcher(servers[2]->port(), "DINO 4");
  a.buildHouse();
  a2.buildHouse();
  ASSERT_TRUE(enter(a, "KEEP", true));
  ASSERT_TRUE(enter(a2, "KEEP", false));
  ASSERT_TRUE(enter(b, "OTHER", true));
  ASSERT_TRUE(lobby(watcher));
  std::vector<Copy*> all = {&a, &a2, &b, &watcher};
  ASSERT_TRUE(until(all, [&] { return names(watcher) == std::vector<std::string>{"KEEP", "OTHER"}; }, 3000));

  redis.stop();
  ASSERT_TRUE(until(all, [&] { return servers[0]->saw("directory: lost"); }, 3000));
  a.s.rpc(7, "Shake", Target::AllBuffered);
  // One second of outage covers about five retries at 200 ms, so a loss reported on every retry
  // would fail the count below. It also puts the second call well inside the outage.
  until(all, [] { return false; }, 1000);
  a.s.rpc(7, "HitDestroy", Target::AllBuffered);
  // The exact vector checks that both calls arrived, once each and in the order sent.
  ASSERT_TRUE(until(all, [&] { return a2.house->notes == std::vector<std::string>{"Shake", "HitDestroy"}; }))
      << "the room plays on without its directory";
  EXPECT_TRUE(a.s.inRoom() && a2.s.inRoom() && b.s.inRoom());
  for (auto& s : servers) EXPECT_EQ(s->count("directory: lost"), 1) << "said once per outage";
  // Without a directory a server lists only its own rooms.
  ASSERT_TRUE(until(all, [&] { return watcher.s.roomList().empty(); }, 3000));

  ASSERT_TRUE(redis.restart());
  const auto back = Clock::now();
  // The wait allows 5 s although the limit is 3 s, so a slow recovery is reported with its
  // measured time instead of as a bare timeout.
  ASSERT_TRUE(until(all, [&] { return names(watcher) == std::vector<std::string>{"KEEP", "OTHER"}; }, 5000));
  const double seconds = std::chrono::duration<double>(Clock::now() - back).count();
  std::printf("fleet: the list was whole again %.2f s after Redis returned\n", seconds);
  EXPECT_LT(seconds, 3.0);
  // Server 0 hosts KEEP alone, hence one room; the servers put their rooms back into the directory
  // themselves.
  EXPECT_TRUE(servers[0]->saw("directory: redis://", "is back; registering 1 rooms again"));
  EXPECT_EQ(watcher.s.roomList()[0].players, 2);
  // And names are claimed again: the returned room's name is not free.
  Copy late(servers[2]->port(), "DINO 5");
  ASSERT_TRUE(lobby(late));
  late.s.createRoom("KEEP", options());
  // late has to join the stepped copies, or its refusal would never be received.
  all.push_back(&late);
  ASSERT_TRUE(until(all, [&] { return late.ev.count("create failed " + std::to_string(kRoomExists)) == 1; }));
}

TEST_F(Fleet, AServerStoppedInOrderLeavesTheListAtOnce) {
  ASSERT_TRUE(redis.up());
  ASSERT_TRUE(fleetUp());
  {
    Copy x(servers[1]->port(), "DINO 1");
    ASSERT_TRUE(enter(x, "GOING", true));
    Copy w(servers[0]->port(), "DINO 2");
    ASSERT_TRUE(lobby(w));
    ASSERT_TRUE(until({&x, &w}, [&] { return names(w) == std::vector<std::string>{"GOING"}; }, 3000));
    // Destroying the server is the orderly stop. The slot is null from here on, so nothing may use
    // servers[1] again, fleetUp() included.
    servers[1].reset();
    const auto gone = Clock::now();
    // x is left out because its server is gone; only the watcher's view matters.
    ASSERT_TRUE(until({&w}, [&] { return w.s.roomList().empty(); }, 3000));
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - gone).count(), 0.9) << "before its keys would expire";
  }
}

#ifdef STOMPTOWN_SERVER_BINARY
// The fleet as deployed: stomptown-server processes with the program's own heartbeat (1 s) and
// time-to-live (3 s).
TEST(FleetOfProcesses, AServerKilledOutrightLeavesTheListWithinItsTimeToLiveAndOnlyItsPlayersAreLost) {
  RedisProcess redis;
  ASSERT_TRUE(redis.up());
  ServerProcess a(redis.url()), b(redis.url()), c(redis.url());
  ASSERT_TRUE(a.port && b.port && c.port);
  // Each process must report its directory connection before any client connects, as fleetUp()
  // ensures for servers inside the test.
  for (ServerProcess* s : {&a, &b, &c}) ASSERT_FALSE(s->child->waitMatch("^directory: redis://.*this server is").empty());
  Copy x(a.port, "DINO 1"), y(b.port, "DINO 2"), y2(b.port, "DINO 3"), w(c.port, "DINO 4");
  // A killed server says no goodbye, so its client learns of the loss only through these timeouts.
  for (Copy* k : {&x, &y, &y2, &w}) k->s.setTimeouts(400, 800);
  y.buildHouse();
  y2.buildHouse();
  ASSERT_TRUE(enter(x, "CITY  A", true));
  ASSERT_TRUE(enter(y, "CITY  B", true));
  ASSERT_TRUE(enter(y2, "CITY  B", false));
  ASSERT_TRUE(c.child->waitMatch("^directory:").size());
  // Doesn't wait for the connection here; the wait for both city names below steps w through it.
  ASSERT_TRUE(w.s.connect(protocol::kGameVersion));
  std::vector<Copy*> all = {&x, &y, &y2, &w};
  auto names = [&] {
    std::vector<std::string> out;
    for (const RoomInfo& r : w.s.roomList()) out.push_back(r.name);
    return out;
  };
  ASSERT_TRUE(until(all, [&] { return names() == std::vector<std::string>{"CITY  A", "CITY  B"}; }, 5000));
  EXPECT_FALSE(b.child->count("redirected")) << "B was the least loaded, so CITY  B stayed there";

  // SIGKILL gives the process no chance to remove its entries, so they can leave only by expiring.
  a.child->stop(SIGKILL);
  const auto killed = Clock::now();
  ASSERT_TRUE(until(all, [&] { return names() == std::vector<std::string>{"CITY  B"}; }, 6000));
  const double gone = std::chrono::duration<double>(Clock::now() - killed).count();
  std::printf("fleet: the killed server's city left the list after %.2f s\n", gone);
  EXPECT_LT(gone, 4.0) << "the time-to-live (3 s) and one reading of the list";
  // Exactly one loss is expected for x, while the sum further down requires none among the other
  // three.
  ASSERT_TRUE(until(all, [&] { return x.ev.count("lost") == 1; }, 3000)) << "its player's connection is lost";
  EXPECT_FALSE(x.s.inRoom());
  // The other server's room plays on.
  y.s.rpc(7, "Shake", Target::AllBuffered);
  // A call that reaches y2 shows the room still carries traffic, which being in the room alone
  // wouldn't prove.
  ASSERT_TRUE(until(all, [&] { return y2.house->notes.size() == 1; }));
  EXPECT_TRUE(y.s.inRoom() && y2.s.inRoom());
  EXPECT_EQ(y.ev.count("lost") + y2.ev.count("lost") + w.ev.count("lost"), 0);
  EXPECT_EQ(b.child->count("left"), 0);
  EXPECT_EQ(w.s.roomList()[0].players, 2);
}
#endif

}  // namespace
