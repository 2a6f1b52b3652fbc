/*
 * Runs whole sessions against a real room server inside the test process and checks what each copy
 * sees of lobby, rooms, remote calls, streams and departures. Calls on a session mostly just send;
 * their results show once the copies are stepped, so until() is given the copies that must send or
 * receive, together with the condition to wait for. An until() whose condition stays false is a
 * plain wait that keeps those copies running, used before checking that nothing more arrived.
 * Event logs and actor numbers are compared exactly, so the order in which copies enter a room
 * matters.
 */
#include "platform/net/NetSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "multiplayer/Protocol.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/net/NetworkedObject.h"
#include "support/NetCopy.h"
#include "support/NetTestKit.h"

using namespace stomp;
using namespace stomp::net;
using namespace stomp::testing;

namespace {

// Each test gets a fresh server, so rooms and actor numbers start anew. Copies are locals of the
// test body and are gone before this server is destroyed.
class Session : public ::testing::Test {
 protected:
  Session()
      : server(gameProtocol(), [](ServerConfig& c) {
          // Short bounds keep the vanished-client test quick. Its arithmetic uses the upper one,
          // and the graceful-leave test needs the lower one to stay well above 0.1 s.
          c.peerTimeoutMinMs = 400;
          c.peerTimeoutMaxMs = 800;
        }) {}
  TestServer server;
};

}  // namespace

// Copy b stays in the lobby at first, so it can check the list, fail one join and then enter by
// the random route, which has only a's room to find.
TEST_F(Session, ConnectsCreatesAndJoinsWithTheLobbyCounts) {
  Copy a(server.port(), "DINO 1"), b(server.port(), "DINO 2");
  EXPECT_EQ(a.s.clientState(), ClientState::PeerCreated);
  ASSERT_TRUE(enter(a, "CITY  1", true));
  EXPECT_EQ(a.ev.log, (std::vector<std::string>{"created", "joined"}));
  EXPECT_TRUE(a.s.isMasterClient());
  ASSERT_TRUE(b.s.connect("0.9"));
  ASSERT_TRUE(until({&a, &b}, [&] { return b.s.roomList().size() == 1; }));
  EXPECT_EQ(b.s.roomList()[0].name, "CITY  1");
  // The lobby entry carries MapName alone, although the room also has RoundDuration, which b reads
  // from roomProperties() once it is inside.
  EXPECT_EQ(b.s.roomList()[0].props, (Props{{"MapName", std::string("Hra")}}));
  EXPECT_EQ(b.s.roomsCount(), 1);
  // Counts a in its room as well as b in the lobby.
  EXPECT_EQ(b.s.playersOnline(), 2);
  // A refused join must leave b fit to try again: the random join below runs on the same
  // connection.
  b.s.joinRoom("NOWHERE");
  ASSERT_TRUE(until({&a, &b}, [&] { return b.ev.count("join failed " + std::to_string(kRoomNotFound)) == 1; }));
  b.s.joinRandomRoom();
  // The joiner's own entry and the news of it at a arrive separately, so both are awaited before
  // the checks.
  ASSERT_TRUE(until({&a, &b}, [&] { return b.s.inRoom() && a.ev.count("player joined 2") == 1; }));
  EXPECT_FALSE(b.s.isMasterClient());
  EXPECT_EQ(b.s.roomProperties().at("RoundDuration"), NetValue(int32_t{300}));
  EXPECT_EQ(b.s.player(1)->nick, "DINO 1");
}

// The first client in the lobby hears of every later one: its online count is never stale.
TEST_F(Session, TheFirstLobbyClientCountsThoseWhoComeLater) {
  Copy a(server.port(), "DINO 1"), b(server.port(), "DINO 2"), c(server.port(), "DINO 3");
  ASSERT_TRUE(a.s.connect("0.9"));
  // Waiting for a count of 1 before b dials makes the later 2 an update to a, not part of its
  // first news.
  ASSERT_TRUE(until({&a}, [&] { return a.s.connected() && a.s.playersOnline() == 1; }));
  ASSERT_TRUE(b.s.connect("0.9"));
  ASSERT_TRUE(until({&a, &b}, [&] { return b.s.playersOnline() == 2; }));
  EXPECT_TRUE(until({&a, &b}, [&] { return a.s.playersOnline() == 2; }, 2000)) << a.s.playersOnline();
  ASSERT_TRUE(c.s.connect("0.9"));
  EXPECT_TRUE(until({&a, &b, &c}, [&] { return a.s.playersOnline() == 3 && b.s.playersOnline() == 3; }, 2000));
}

// The lobby's list after the first whole one comes as changes: the session's list follows a
// room filling and a room closing, with the counts, as a newcomer's whole list has them.
TEST_F(Session, TheLobbyListFollowsRoomsFillingAndClosing) {
  // The watcher never enters a room, so its list is built from the lobby's messages throughout.
  Copy w(server.port(), "WATCHER"), a(server.port(), "DINO 1"), b(server.port(), "DINO 2"), c(server.port(), "DINO 3");
  std::vector<Copy*> all = {&w, &a, &b, &c};
  ASSERT_TRUE(w.s.connect("0.9"));
  ASSERT_TRUE(enter(a, "CITY  1", true, 4, {&w}));
  ASSERT_TRUE(enter(b, "CITY  2", true, 4, {&w, &a}));
  // Renders a room as its name, a space and its player count: "CITY  1 2" is room "CITY  1" with
  // two players. Comparing whole vectors checks the order of the list too.
  auto shown = [&](Copy& who) {
    std::vector<std::string> out;
    for (const RoomInfo& r : who.s.roomList()) out.push_back(r.name + " " + std::to_string(r.players));
    return out;
  };
  ASSERT_TRUE(until(all, [&] { return shown(w) == std::vector<std::string>{"CITY  1 1", "CITY  2 1"}; }));
  ASSERT_TRUE(enter(c, "CITY  1", false, 4, {&w, &a, &b}));
  ASSERT_TRUE(until(all, [&] { return shown(w) == std::vector<std::string>{"CITY  1 2", "CITY  2 1"}; }));
  // Both players of the first room go, and an empty room must drop off the list. They stay
  // connected, which is why five are online below: w, a, b, c and fresh.
  a.s.leaveRoom();
  c.s.leaveRoom();
  ASSERT_TRUE(until(all, [&] { return shown(w) == std::vector<std::string>{"CITY  2 1"}; }))
      << ::testing::PrintToString(shown(w));
  EXPECT_EQ(w.s.roomsCount(), 1);
  EXPECT_EQ(w.s.roomList()[0].props, (Props{{"MapName", std::string("Hra")}}));
  Copy fresh(server.port(), "FRESH");
  all.push_back(&fresh);
  ASSERT_TRUE(fresh.s.connect("0.9"));
  ASSERT_TRUE(until(all, [&] { return fresh.s.roomList().size() == 1 && fresh.s.playersOnline() == 5; }));
  // The newcomer's own arrival changes the watcher's count, so w has to catch up before the two
  // lists are compared.
  ASSERT_TRUE(until(all, [&] { return w.s.playersOnline() == 5; }));
  EXPECT_EQ(w.s.roomList(), fresh.s.roomList());
}

TEST_F(Session, AWrongGameVersionFailsTheConnection) {
  Copy a(server.port(), "DINO 1");
  // connect() returns true because the dial has begun; the refusal of the version comes later, as
  // an event.
  ASSERT_TRUE(a.s.connect("0.8"));
  ASSERT_TRUE(until({&a}, [&] { return a.ev.count("connect failed") == 1; }));
  EXPECT_FALSE(a.s.connected());
}

// Covers both guards on a call's name: the sender's session, and the server for a client that
// skips that session.
TEST_F(Session, RemoteCallsReachOnlyRemotelyCallableOperationsAndTheSendersCopyWaitsForTheEcho) {
  Copy a(server.port(), "DINO 1"), b(server.port(), "DINO 2");
  a.buildHouse();
  b.buildHouse();
  ASSERT_TRUE(enter(a, "R", true));
  ASSERT_TRUE(enter(b, "R", false));
  a.s.rpc(7, "Shake", Target::AllBuffered);
  // Checked before a is stepped again, so the echo cannot have been handled yet.
  EXPECT_TRUE(a.house->notes.empty()) << "nothing changes here before the call comes back";
  ASSERT_TRUE(until({&a, &b}, [&] { return a.house->notes.size() == 1 && b.house->notes.size() == 1; }));
  // A peer that calls a plain operation: refused locally, and a raw client is refused by the server.
  LogCapture log;
  EXPECT_FALSE(a.s.rpc(7, "tomenu", Target::All));
  RawClient rogue(server.port());
  // The third to enter the room, hence actor 3 in the server's line below.
  ASSERT_TRUE(rogue.hello("ROGUE") && rogue.join("R"));
  Message m;
  // The message is filled in by hand, so the local check that refused a's call does not apply and
  // the server has to decide.
  m.type = MsgType::Rpc, m.view = 7, m.text = "tomenu", m.byte = 0;
  rogue.send(m);
  EXPECT_TRUE(server.waitLine("refused actor 3", 2000, "outside the vocabulary"));
  // Gives a wrongly forwarded call time to reach b; without the wait the check below could pass
  // too early.
  until({&a, &b}, [] { return false; }, 100);
  EXPECT_EQ(b.house->notes, (std::vector<std::string>{"Shake"}));
}

TEST_F(Session, ALateJoinerReplaysTheHousesCallsInOrderAndEndsWithTheHouseGone) {
  Copy a(server.port(), "DINO 1"), late(server.port(), "DINO 2");
  a.buildHouse();
  ASSERT_TRUE(enter(a, "R", true));
  for (const char* call : {"Shake", "Shake", "HitDestroy", "KillMP"}) a.s.rpc(7, call, Target::AllBuffered);
  // The house falls here only when KillMP has come back from the server, so all four calls have
  // been handled before the late copy enters.
  ASSERT_TRUE(until({&a}, [&] { return a.rt.find("House") == nullptr; }));
  GameObject* house = late.buildHouse();
  // The replay destroys the house, so the test keeps a handle, which resolves to null afterwards,
  // and not the pointer.
  const ObjectHandle h = house->handle();
  std::vector<std::string> seen;
  // The component's own notes go with the house; this outside list survives to be compared.
  late.house->copyTo = &seen;
  ASSERT_TRUE(enter(late, "R", false));
  ASSERT_TRUE(until({&late}, [&] { return late.rt.resolve(h) == nullptr; }));
  // The shakes of a fallen house mean nothing to a joiner: the log keeps the rest.
  EXPECT_EQ(seen, (std::vector<std::string>{"HitDestroy", "KillMP"}));
  EXPECT_EQ(late.s.replayedEvents(), 2u);
}

TEST_F(Session, ADestroyDropsTheViewsLoggedCallsAndSceneCallsOutliveTheirSender) {
  Copy a(server.port(), "DINO 1"), b(server.port(), "DINO 2"), late(server.port(), "DINO 3");
  ASSERT_TRUE(enter(a, "R", true));
  ASSERT_TRUE(enter(b, "R", false));
  const int dino = b.s.instantiate("carno", Vec3(1, 0, 0), kIdentityRotation);
  ASSERT_NE(dino, 0);
  b.s.rpc(dino, "Shake", Target::AllBuffered);  // logged against b's view
  b.s.rpc(7, "Shake", Target::AllBuffered);     // against the scene's house
  // Seeing the dinosaur arrive first makes the later count of 0 mean that it was destroyed, not
  // that it never came.
  ASSERT_TRUE(until({&a, &b}, [&] { return a.s.views().count(dino) == 1; }));
  b.s.destroy(dino);
  ASSERT_TRUE(until({&a, &b}, [&] { return a.s.views().count(dino) == 0; }));
  b.s.disconnect();
  // The late copy enters only after b's departure is complete, so the call it replays has outlived
  // its sender.
  ASSERT_TRUE(until({&a, &b}, [&] { return a.ev.count("player left 2") == 1; }));
  late.buildHouse();
  ASSERT_TRUE(enter(late, "R", false));
  ASSERT_TRUE(until({&a, &late}, [&] { return late.house->notes.size() == 1; }));
  EXPECT_EQ(late.s.replayedEvents(), 1u) << "the dinosaur's instantiation and call are gone; the house's call stays";
  EXPECT_EQ(late.s.views().count(dino), 0u);
}

TEST_F(Session, WhenTheMasterLeavesTheNewMasterIsAnnouncedBeforeOneLeftEvent) {
  Copy a(server.port(), "DINO 1"), b(server.port(), "DINO 2"), c(server.port(), "DINO 3");
  ASSERT_TRUE(enter(a, "R", true));
  ASSERT_TRUE(enter(b, "R", false));
  ASSERT_TRUE(enter(c, "R", false));
  // Without this wait, the news of c's arrival could land in b's log after the clear and spoil the
  // exact comparison.
  ASSERT_TRUE(until({&a, &b, &c}, [&] { return b.ev.count("player joined 3") == 1; }));
  b.ev.log.clear(), c.ev.log.clear();
  a.s.leaveRoom();
  ASSERT_TRUE(until({&a, &b, &c}, [&] { return b.ev.count("player left 1") == 1 && c.ev.count("player left 1") == 1; }));
  // Leaves room for a second left event, which the whole-log comparisons below would catch.
  until({&a, &b, &c}, [] { return false; }, 100);
  EXPECT_EQ(b.ev.log, (std::vector<std::string>{"master 2", "player left 1"}));
  EXPECT_EQ(c.ev.log, (std::vector<std::string>{"master 2", "player left 1"}));
  EXPECT_TRUE(b.s.isMasterClient());
  EXPECT_EQ(a.ev.count("left room"), 1);
  EXPECT_EQ(server.count("master 1 -> 2"), 1);
}

TEST_F(Session, AGracefulLeaveIsSeenWithinAHundredMilliseconds) {
  Copy a(server.port(), "DINO 1"), b(server.port(), "DINO 2");
  ASSERT_TRUE(enter(a, "R", true));
  ASSERT_TRUE(enter(b, "R", false));
  ASSERT_TRUE(until({&a, &b}, [&] { return a.ev.count("player joined 2") == 1; }));
  const auto sent = Clock::now();
  // b is still stepped below, so its goodbye can go out. The 0.1 s limit lies under the 0.4 s
  // minimum time-out, so a leave noticed only through silence would fail.
  b.s.disconnect();
  ASSERT_TRUE(until({&a, &b}, [&] { return a.ev.count("player left 2") == 1; }));
  EXPECT_LT(std::chrono::duration<double>(a.ev.leftAt - sent).count(), 0.1);
}

TEST_F(Session, AVanishedClientIsSeenAsLeftWithinTheTimeOutPlusTheTimeToLive) {
  Copy a(server.port(), "DINO 1"), b(server.port(), "DINO 2");
  ASSERT_TRUE(enter(a, "R", true));
  ASSERT_TRUE(enter(b, "R", false));
  const int dino = b.s.instantiate("carno", Vec3(0.0f), kIdentityRotation);
  ASSERT_TRUE(until({&a, &b}, [&] { return a.s.views().count(dino) == 1; }));
  const auto gone = Clock::now();
  b.s.vanish();
  // Only a is stepped from here. The 5 s allowance is longer than the 2.1 s limit below, so a slow
  // departure fails on its measured time.
  ASSERT_TRUE(until({&a}, [&] { return a.ev.count("player left 2") == 1; }, 5000));
  const double took = std::chrono::duration<double>(a.ev.leftAt - gone).count();
  // ENet notices silence at its next ping (every 0.5 s), then waits out the time-out (0.8 s
  // here); the room then keeps the player for its time-to-live (0.3 s).
  EXPECT_LT(took, 0.5 + 0.8 + 0.3 + 0.5) << "ping interval, time-out, time-to-live, and slack";
  // The time-to-live alone takes 0.3 s, so a quicker departure would mean the room had not held
  // the player's place.
  EXPECT_GT(took, 0.3);
  EXPECT_EQ(a.s.views().count(dino), 0u) << "its views went with it";
  // The server's stated reason tells a time-out from an ordinary leave.
  EXPECT_TRUE(server.saw("2 left (timeout)"));
}

TEST_F(Session, AKilledServerIsSeenAsConnectionLost) {
  // A server of its own, because it must die in mid-test while the fixture's lives until the end.
  auto own = std::make_unique<TestServer>(gameProtocol());
  Copy a(own->port(), "DINO 1");
  // Set before connecting. These are the client's own bounds, apart from the server's, and keep
  // the loss well inside the 4 s wait.
  a.s.setTimeouts(300, 600);
  ASSERT_TRUE(enter(a, "R", true));
  own.reset();  // stops answering, as a killed process would
  ASSERT_TRUE(until({&a}, [&] { return a.ev.count("lost") == 1; }, 4000));
  EXPECT_FALSE(a.s.connected());
}

// The counters' atomic add, apart from the game's rule of one point per victim damaged: here
// the score takes a point from anyone.
TEST(SessionCounters, FourClientsAddingAThousandEachAtOnceGiveExactlyFourThousand) {
  // A changed copy of the schema goes to this server alone; the other tests keep the game's rule.
  Schema schema = gameProtocol();
  schema.roomProps.at("Team1Score").addsFromAnyone = true;
  TestServer server(schema);
  std::vector<std::unique_ptr<Copy>> copies;
  for (int i = 0; i < 4; ++i) copies.push_back(std::make_unique<Copy>(server.port(), "DINO " + std::to_string(i)));
  ASSERT_TRUE(enter(*copies[0], "R", true));
  for (int i = 1; i < 4; ++i) ASSERT_TRUE(enter(*copies[i], "R", false));
  copies[0]->s.setRoomProperties({{"Team1Score", int32_t{0}}});
  auto all = [&] { return std::vector<Copy*>{copies[0].get(), copies[1].get(), copies[2].get(), copies[3].get()}; };
  // Every copy must hold the property before the adds begin, since the at() in the final wait
  // throws on a missing key.
  ASSERT_TRUE(until(all(), [&] {
    for (auto& c : copies)
      if (!c->s.roomProperties().count("Team1Score")) return false;
    return true;
  }));
  // Interleaved, 10 adds per client every 25 ms: 400 a second, under the server's flood limit.
  for (int n = 0; n < 1000; n += 10) {
    for (auto& c : copies)
      for (int k = 0; k < 10; ++k) c->s.addRoomProperty("Team1Score", 1);
    until(all(), [] { return false; }, 25);
  }
  // Four copies times 100 rounds of 10 adds make 4000. If clients sent back a value they had read
  // plus one, simultaneous adds would overwrite each other and the total would fall short.
  ASSERT_TRUE(until(all(), [&] {
    for (auto& c : copies)
      if (c->s.roomProperties().at("Team1Score") != NetValue(int32_t{4000})) return false;
    return true;
  }, 10000));
}

TEST_F(Session, ServerTimeEstimatesOfFourClientsAgreeWithinFiveMilliseconds) {
  std::vector<std::unique_ptr<Copy>> copies;
  for (int i = 0; i < 4; ++i) {
    copies.push_back(std::make_unique<Copy>(server.port(), "DINO " + std::to_string(i)));
    ASSERT_TRUE(copies[i]->s.connect("0.9"));
  }
  auto all = [&] { return std::vector<Copy*>{copies[0].get(), copies[1].get(), copies[2].get(), copies[3].get()}; };
  until(all(), [] { return false; }, 1500);  // a few pings each
  std::vector<double> t;
  // The estimates are read one straight after another with no stepping between, so the time spent
  // reading is tiny against the 5 ms allowed.
  for (auto& c : copies) t.push_back(c->s.serverTime());
  const double truth = server.server.serverTime();
  for (double x : t) {
    EXPECT_NEAR(x, t[0], 0.005);
    EXPECT_NEAR(x, truth, 0.005);
  }
  // Zero is allowed, as a loopback trip can take less than a millisecond.
  EXPECT_GE(copies[0]->s.roundTripMs(), 0);
}

TEST_F(Session, StreamsCarryTheOwnersFieldsAndNeverGoBackwards) {
  Copy a(server.port(), "DINO 1"), b(server.port(), "DINO 2");
  ASSERT_TRUE(enter(a, "R", true));
  ASSERT_TRUE(enter(b, "R", false));
  const int id = a.s.instantiate("carno", Vec3(0.0f), kIdentityRotation);
  // The count comes first because at() throws for a view b has not heard of; the object is then
  // checked before it is used.
  ASSERT_TRUE(until({&a, &b}, [&] { return b.s.views().count(id) && b.s.views().at(id).object; }));
  GameObject* mine = &a.s.views().at(id).object->gameObject();
  // Moved after being created at the origin, so b can have this position only from the stream.
  mine->transform().setPosition(Vec3(5, 0, 2));
  Mover* theirs = b.s.views().at(id).object->gameObject().getComponent<Mover>();
  ASSERT_TRUE(until({&a, &b}, [&] { return theirs->received.size() >= 5; }));
  EXPECT_EQ(theirs->gameObject().transform().position(), Vec3(5, 0, 2));
  // The comparison is strict: an update that arrives late or twice must be dropped, not applied.
  for (size_t i = 1; i < theirs->received.size(); ++i) EXPECT_GT(theirs->received[i], theirs->received[i - 1]);
  EXPECT_TRUE(a.s.views().at(id).object->gameObject().getComponent<Mover>()->received.empty()) << "the owner only writes";
}

TEST_F(Session, PausedDeliveryQueuesEventsAndResumesInOrder) {
  Copy a(server.port(), "DINO 1"), b(server.port(), "DINO 2");
  b.buildHouse();
  ASSERT_TRUE(enter(a, "R", true));
  ASSERT_TRUE(enter(b, "R", false));
  b.s.setMessageQueueRunning(false);
  a.s.rpc(7, "Shake", Target::AllBuffered);
  a.s.rpc(7, "HitDestroy", Target::AllBuffered);
  // b is stepped while paused, so the calls have time to arrive and the empty notes show that they
  // are held back.
  until({&a, &b}, [] { return false; }, 200);
  EXPECT_TRUE(b.house->notes.empty());
  b.s.setMessageQueueRunning(true);
  ASSERT_TRUE(until({&a, &b}, [&] { return b.house->notes.size() == 2; }));
  EXPECT_EQ(b.house->notes, (std::vector<std::string>{"Shake", "HitDestroy"}));
}

// Two windowed copies on one machine: the first starts the embedded server on the fixed
// loopback port, the second finds it taken and joins that one.
TEST(EmbeddedServer, TheSecondCopyJoinsTheFirstCopysServer) {
  uint16_t port = 0;
  {
    // This server starts only to learn a free port. It is destroyed at the closing brace, so the
    // first copy can then take the same number.
    ServerConfig probe;
    probe.schema = gameProtocol();
    probe.log = [](const std::string&) {};
    RoomServer free(probe);
    std::string why;
    ASSERT_TRUE(free.start(why));
    port = free.port();
  }
  LogCapture log;
  Copy a(0, "DINO 1"), b(0, "DINO 2");
  // Both are given the same port before either connects. The order of the two enter() calls then
  // decides which one starts the server.
  for (Copy* c : {&a, &b}) {
    c->s.setServerAddress("");
    c->s.setEmbeddedFixedPort(port);
  }
  ASSERT_TRUE(enter(a, "CITY  1", true));
  ASSERT_TRUE(enter(b, "CITY  1", false));
  EXPECT_EQ(b.s.players().size(), 2u);
  // Exactly one line: b reports the port as taken, while a, which started the server, must not.
  EXPECT_EQ(log.count("room server: 127.0.0.1:" + std::to_string(port) + " in use, joining it"), 1);
  EXPECT_EQ(a.s.serverAddress(), b.s.serverAddress());
}

// In 2.5 real seconds this server's clock moves about 50 s. An estimate advancing one second per
// second would lose 19 s in each real one, so the 0.5 s tolerance passes only if the rate itself
// is followed.
TEST(ServerClock, AServerClockRunningTwentyTimesFasterIsFollowedNotLeftBehind) {
  TestServer fast(gameProtocol(), [](ServerConfig& c) { c.clockRate = 20.0; });
  Copy a(fast.port(), "DINO 1");
  ASSERT_TRUE(a.s.connect("0.9"));
  until({&a}, [] { return false; }, 2500);  // pings over more than the rate's half-second span
  // Before the rate was read, the estimate ran at one server second a second from the
  // quickest pong and fell seconds behind.
  EXPECT_NEAR(a.s.serverTime(), fast.server.serverTime(), 0.5);
}

TEST_F(Session, WritesAfterTheRoomIsGoneChangeNothingAndAreSaidOnce) {
  Copy a(server.port(), "DINO 1");
  ASSERT_TRUE(enter(a, "R", true));
  a.s.disconnect();
  ASSERT_TRUE(until({&a}, [&] { return !a.s.active() || a.s.clientState() == ClientState::Disconnected; }));
  // Capturing starts after the disconnect, so the count covers only the writes below.
  LogCapture log;
  // Three frames of three refused writes make nine failures but a single log line, so code that
  // writes every frame does not flood the log.
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_FALSE(a.s.setLocalPlayerProperties({{"Kills", int32_t{0}}}));
    EXPECT_FALSE(a.s.setRoomProperties({{"RefTime", 1.0f}}));
    EXPECT_FALSE(a.s.addRoomProperty("Team1Score", 1));
  }
  EXPECT_EQ(log.count("outside a room does nothing"), 1);
}

TEST_F(Session, ASceneViewIsOnlyTheMastersAndANonMastersDestroyOfItChangesNothing) {
  Copy a(server.port(), "DINO 1"), b(server.port(), "DINO 2");
  a.buildHouse();
  // A handle shows later whether this very object still exists in b's runtime.
  const ObjectHandle bHouse = b.buildHouse()->handle();
  ASSERT_TRUE(enter(a, "R", true));
  ASSERT_TRUE(enter(b, "R", false));
  const int dino = b.s.instantiate("carno", Vec3(1, 0, 0), kIdentityRotation);
  ASSERT_NE(dino, 0);
  ASSERT_TRUE(until({&a, &b}, [&] { return a.s.views().count(dino) == 1; }));
  // One row asks one session whether a view is its own; who labels the row when it fails.
  struct Case {
    const char* who;
    NetSession* s;
    int view;
    bool mine;
  };
  // Being master gives a the scene's view 7 but not b's dinosaur, and an unknown number such as
  // 4321 is simply not owned.
  for (const Case& c : {Case{"master, scene view", &a.s, 7, true}, Case{"other, scene view", &b.s, 7, false},
                        Case{"owner, its dinosaur", &b.s, dino, true}, Case{"master, another's dinosaur", &a.s, dino, false},
                        Case{"other, no such view", &b.s, 4321, false}})
    EXPECT_EQ(c.s->isMine(c.view), c.mine) << c.who;
  EXPECT_FALSE(b.s.destroy(7)) << "the server refuses it, so it is refused here too";
  // Time for a stray destroy to travel, so that the checks on both copies mean something.
  until({&a, &b}, [] { return false; }, 200);
  EXPECT_NE(b.rt.resolve(bHouse), nullptr) << "the copies would diverge";
  EXPECT_NE(a.rt.find("House"), nullptr);
  EXPECT_EQ(b.s.views().count(7), 1u);
}
