#include "platform/net/RoomServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>
#include <fstream>
#include <thread>

#include "multiplayer/Protocol.h"
#include "support/NetTestKit.h"
#include "support/OwnedProcess.h"

using namespace stomp;
using namespace stomp::net;
using namespace stomp::testing;

namespace {

constexpr int kViewA = (1 << 20) | 1;
constexpr int kViewB = (2 << 20) | 1;

Message props(MsgType t, Props p) {
  Message m;
  m.type = t;
  m.props = std::move(p);
  return m;
}
Message withView(MsgType t, int view) {
  Message m;
  m.type = t;
  m.view = view;
  return m;
}
Message scene(const std::string& name) {
  Message m;
  m.type = MsgType::LoadScene;
  m.text = name;
  return m;
}

// A (actor 1, the master and creator) and B (actor 2) in one room, each owning one dinosaur.
class RoomRules : public ::testing::Test {
 protected:
  RoomRules() : server(gameProtocol()), a(server.port()), b(server.port()) {
    EXPECT_TRUE(server.started);
    EXPECT_TRUE(a.hello("DINO 1") && a.create("CITY  1", 4, {{"MapName", std::string("Hra")}}));
    EXPECT_TRUE(b.hello("DINO 2") && b.join("CITY  1"));
    a.send(instantiate("carno", kViewA));
    b.send(instantiate("ankylo", kViewB));
    EXPECT_TRUE(a.waitFor(MsgType::Instantiated));
    EXPECT_TRUE(b.waitFor(MsgType::Instantiated));
    a.clear(), b.clear();
  }
  // The sender gets an error, the log says why, and the other peer receives nothing before
  // the sender's next (valid) message.
  void expectRefused(RawClient& sender, RawClient& other, const std::string& reason) {
    Message e;
    ASSERT_TRUE(sender.waitFor(MsgType::Error, &e)) << reason;
    EXPECT_EQ(e.code, kRefused);
    EXPECT_TRUE(server.waitLine("refused actor " + std::to_string(sender.actor) + " in \"CITY  1\": ", 2000, reason))
        << reason << "\n" << (server.lines().empty() ? "" : server.lines().back());
    sender.marker();
    EXPECT_TRUE(sender.waitFor(MsgType::RpcIn));  // its own copy, so the next case starts clean
    Message got;
    ASSERT_TRUE(other.waitFor(MsgType::RpcIn, &got)) << reason;
    other.pump(30);  // streams travel on their own channel
    ASSERT_FALSE(other.inbox.empty());
    EXPECT_EQ(other.inbox.front().type, MsgType::RpcIn) << reason << ": relayed " << toString(other.inbox.front().type);
    EXPECT_EQ(other.inbox.front().actor, sender.actor);
    EXPECT_EQ(other.inbox.size(), 1u) << reason;
  }
  TestServer server;
  RawClient a, b;
};

std::vector<uint8_t> patched(const Message& m, const std::function<void(std::vector<uint8_t>&)>& f) {
  std::vector<uint8_t> bytes = encode(m);
  f(bytes);
  return bytes;
}

}  // namespace

TEST_F(RoomRules, EachRefusalRelaysNothing) {
  struct Case {
    const char* name;
    bool fromA;  // the master and creator sends it
    std::vector<uint8_t> bytes;
    bool stream;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"room key outside the vocabulary", false, encode(props(MsgType::SetRoomProps, {{"Bogus", int32_t{1}}})), false,
       "a room property outside the vocabulary"},
      {"player key outside the vocabulary", false, encode(props(MsgType::SetPlayerProps, {{"Gold", int32_t{1}}})), false,
       "a player property outside the vocabulary"},
      {"player key of the wrong type", false, encode(props(MsgType::SetPlayerProps, {{"Kills", std::string("9")}})), false,
       "a string where the vocabulary has int"},
      {"creator's setting after creation", true, encode(props(MsgType::SetRoomProps, {{"MapName", std::string("Hra 2")}})),
       false, "a write to the creator's room setting"},
      {"reference time by a non-master", false, encode(props(MsgType::SetRoomProps, {{"RefTime", 5.0f}})), false,
       "by a player who is not the master"},
      {"add to a key that is not a counter", false, [] {
         Message m;
         m.type = MsgType::AddRoomProp;
         m.text = "RoundDuration";
         m.code = 100;
         return encode(m);
       }(), false, "which is not a counter"},
      {"destroy of another's view", false, encode(withView(MsgType::Destroy, kViewA)), false, "which the sender does not own"},
      {"destroy of a scene view by a non-master", false, encode(withView(MsgType::Destroy, 12)), false,
       "which the sender does not own"},
      {"stream of another's view", false, encode(withView(MsgType::Stream, kViewA)), true, "which the sender does not own"},
      {"scene load by a non-master", false, encode(scene("Hra")), false, "not the master"},
      {"scene load of a non-town", true, encode(scene("menuNovy")), false, "which is not a town"},
      {"unknown template", false, encode(instantiate("Tank", (2 << 20) | 2)), false, "an unknown template"},
      {"id outside the sender's range", false, encode(instantiate("carno", (1 << 20) | 9)), false, "outside the sender's range"},
      {"id zero of the range", false, encode(instantiate("carno", 2 << 20)), false, "outside the sender's range"},
      {"duplicate id", false, encode(instantiate("carno", kViewB)), false, "a duplicate view id"},
      {"call outside the vocabulary", false, encode(rpc(7, "tomenu", Target::All)), false, "a remote call outside the vocabulary"},
      {"pause from the network", false, encode(rpc(7, "pauza", Target::All)), false, "a remote call outside the vocabulary"},
      {"wrong argument types", false, encode(rpc(kViewA, "DoDamage", Target::All, {int32_t{10}, PlayerRef{2}})), false,
       "the wrong argument types"},
      {"wrong argument count", false, encode(rpc(7, "Shake", Target::AllBuffered, {int32_t{1}})), false,
       "the wrong number of arguments"},
      {"wrong target", false, encode(rpc(7, "Shake", Target::All)), false, "the wrong target"},
      {"attacker who is not the sender", false, encode(rpc(kViewA, "DoDamage", Target::All, {50.0f, PlayerRef{1}})), false,
       "that is not the sender"},
      {"score sender who is not the sender", false, encode(rpc(kViewA, "doSkore", Target::All, {int32_t{400}, PlayerRef{1}})),
       false, "that is not the sender"},
      {"weapon call naming another function", false,
       encode(rpc(kViewB, "SyncWeaponsRPC", Target::Others, {std::string("tomenu"), 0.0f})), false,
       "does not accept"},
      {"call to no live view", false, encode(rpc((1 << 20) | 50, "Shake", Target::AllBuffered)), false, "to no live view"},
      {"NaN float", false, patched(rpc(kViewA, "DoDamage", Target::All, {1.0f, PlayerRef{2}}), [](std::vector<uint8_t>& b) {
         const float nan = std::numeric_limits<float>::quiet_NaN();
         std::memcpy(b.data() + b.size() - 9, &nan, 4);
       }), false, "not finite"},
      {"infinite position", false, encode([] {
         Message m = instantiate("carno", (2 << 20) | 3);
         m.pos.y = std::numeric_limits<float>::infinity();
         return m;
       }()), false, "not finite"},
      {"over-long string", false,
       encode(rpc(kViewB, "networkAddMessage", Target::All,
                  {std::string(300, 'a'), std::string(), std::string("killed"), std::string()})),
       false, "over 256 bytes"},
      {"invalid UTF-8", false,
       encode(rpc(kViewB, "networkAddMessage", Target::All,
                  {std::string("\xff\xfe"), std::string(), std::string("killed"), std::string()})),
       false, "not UTF-8"},
      {"a server message", false, encode(withView(MsgType::Destroyed, kViewA)), false, "a server message"},
      {"buffered call to a view no town has", false, encode(rpc(777, "Shake", Target::AllBuffered)), false,
       "to no live view 777"},
      {"damage to another over a blast's most", false,
       encode(rpc(kViewA, "DoDamage", Target::All, {1000.0f, PlayerRef{2}})), false, "over its maximum 300"},
      {"negative damage", false, encode(rpc(kViewA, "DoDamage", Target::All, {-5.0f, PlayerRef{2}})), false,
       "a negative DoDamage"},
      {"stream fields of no component", false, encode([] {
         Message m = withView(MsgType::Stream, kViewB);
         m.values = {int32_t{1}, std::string("x")};
         return m;
       }()), true, "fit no component's field order"},
      {"add of 1000 to a team score", true, [] {
         Message m;
         m.type = MsgType::AddRoomProp;
         m.text = "Team1Score";
         m.code = 1000;
         return encode(m);
       }(), false, "not one point"},
      {"point with no kill to credit it", false, [] {
         Message m;
         m.type = MsgType::AddRoomProp;
         m.text = "Team2Score";
         m.code = 1;
         return encode(m);
       }(), false, "with no kill to credit it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    a.clear(), b.clear();
    RawClient& sender = c.fromA ? a : b;
    RawClient& other = c.fromA ? b : a;
    sender.sendBytes(c.bytes, c.stream);
    expectRefused(sender, other, c.reason);
  }
}

// ENet is told the largest message there is: a larger one is never put together, so it takes
// no memory, and nothing of it is relayed.
TEST_F(RoomRules, AMessageOverFourKiBIsNeverPutTogether) {
  std::vector<uint8_t> big(kMaxClientMessage + 1, 0);
  big[0] = static_cast<uint8_t>(MsgType::Rpc);
  b.sendBytes(big, false);
  a.pump(500);
  EXPECT_TRUE(a.inbox.empty()) << "relayed " << toString(a.inbox.front().type);
  EXPECT_FALSE(server.saw("refused actor 2")) << "it never reached the rules";
  // Others play on.
  a.marker();
  EXPECT_TRUE(a.waitFor(MsgType::RpcIn));
}

TEST_F(RoomRules, AValidCallOfEachKindIsRelayedWithTheStampedSender) {
  b.send(rpc(kViewA, "DoDamage", Target::All, {50.0f, PlayerRef{2}}));
  Message got;
  ASSERT_TRUE(a.waitFor(MsgType::RpcIn, &got));
  EXPECT_EQ(got.actor, 2);
  EXPECT_EQ(got.text, "DoDamage");
  ASSERT_TRUE(b.waitFor(MsgType::RpcIn, &got));  // "all" comes back to the sender too
  b.clear(), a.clear();
  b.send(rpc(kViewB, "SyncWeaponsRPC", Target::Others, {std::string("syncKnife"), 0.0f}));
  ASSERT_TRUE(a.waitFor(MsgType::RpcIn, &got));
  EXPECT_EQ(got.values[0], NetValue(std::string("syncKnife")));
  EXPECT_FALSE(b.waitFor(MsgType::RpcIn, nullptr, 100)) << "others excludes the sender";
}

// A kill's point: once per victim the player damaged; the master's always.
TEST_F(RoomRules, ATeamScoreTakesOnePointPerVictimTheScorerDamaged) {
  Message point;
  point.type = MsgType::AddRoomProp;
  point.text = "Team2Score";
  point.code = 1;
  b.send(rpc(kViewA, "DoDamage", Target::All, {50.0f, PlayerRef{2}}));
  b.send(rpc(kViewA, "DoDamage", Target::All, {50.0f, PlayerRef{2}}));
  b.send(point);
  Message got;
  ASSERT_TRUE(a.waitFor(MsgType::RoomPropsChanged, &got));
  EXPECT_EQ(got.props.at("Team2Score"), NetValue(int32_t{1}));
  a.clear(), b.clear();
  b.send(point);  // the same victim twice is still one kill
  expectRefused(b, a, "with no kill to credit it");
  a.clear(), b.clear();
  a.send(point);
  ASSERT_TRUE(b.waitFor(MsgType::RoomPropsChanged, &got));
  EXPECT_EQ(got.props.at("Team2Score"), NetValue(int32_t{2}));
}

TEST(RoomServerLimits, BufferedCallsPerSecondAreLimitedPerPeer) {
  TestServer server(gameProtocol(), [](ServerConfig& c) { c.maxBufferedPerSecond = 5; });
  RawClient a(server.port());
  ASSERT_TRUE(a.hello("DINO 1") && a.create("R"));
  for (int i = 0; i < 8; ++i) a.send(rpc(7, "Shake", Target::AllBuffered));
  a.send(rpc(7, "DoSwapTeams", Target::All));  // unbuffered calls are not counted
  EXPECT_TRUE(server.waitLine("refused actor 1 in \"R\": more than 5 buffered calls a second"));
  a.pump(200);
  EXPECT_EQ(server.count("buffered calls a second"), 3);
  EXPECT_EQ(std::count_if(a.inbox.begin(), a.inbox.end(), [](const Message& m) { return m.type == MsgType::RpcIn; }), 6);
}

// The log keeps per view what a joiner needs: its instantiation, its last few calls, and once
// it has fallen only the fall, which no number of later calls pushes out.
TEST(RoomServerLog, AViewsEndOutlastsAnyNumberOfCalls) {
  TestServer server(gameProtocol(), [](ServerConfig& c) {
    c.logCap = 64;
    c.logPerView = 4;
    c.maxBufferedPerSecond = 100000;
    c.maxMessagesPerSecond = 100000;
  });
  RawClient a(server.port());
  ASSERT_TRUE(a.hello("DINO 1") && a.create("R"));
  a.send(instantiate("carno", kViewA));
  for (int i = 0; i < 40; ++i) a.send(rpc(7, "Shake", Target::AllBuffered));
  a.send(rpc(7, "KillMP", Target::AllBuffered));
  for (int i = 0; i < 500; ++i) a.send(rpc(1 + i % 96, "Shake", Target::AllBuffered));
  for (int i = 0; i < 10; ++i) a.send(rpc(7, "Shake", Target::AllBuffered));
  a.send(rpc(3, "SkateRPC", Target::AllBuffered));
  a.pump(300);
  RawClient late(server.port());
  ASSERT_TRUE(late.hello("DINO 2") && late.join("R"));
  std::map<int, std::vector<std::string>> byView;
  int made = 0, events = 0;
  for (const Message& m : late.inbox) {
    if (m.type == MsgType::RpcIn) byView[m.view].push_back(m.text), ++events;
    if (m.type == MsgType::Instantiated) made += m.view == kViewA, ++events;
  }
  EXPECT_EQ(made, 1);
  EXPECT_EQ(byView[7], std::vector<std::string>{"KillMP"});
  EXPECT_LE(events, 64);
  for (const auto& [v, calls] : byView) EXPECT_LE(calls.size(), 4u) << "view " << v;
  ASSERT_FALSE(byView[3].empty());
  EXPECT_EQ(byView[3].back(), "SkateRPC") << "the newest call of a view is kept";
}

TEST(RoomServerLobby, APeerSilentInTheLobbyIsDropped) {
  TestServer server(gameProtocol(), [](ServerConfig& c) { c.lobbyIdleMs = 300; });
  RawClient quiet(server.port()), playing(server.port());
  ASSERT_TRUE(quiet.hello("DINO 1") && playing.hello("DINO 2") && playing.create("R"));
  EXPECT_TRUE(server.waitLine("silent in the lobby for 300 ms"));
  quiet.pump(500);
  EXPECT_TRUE(quiet.disconnected);
  playing.pump(100);
  EXPECT_TRUE(playing.connected()) << "a player in a room is not idle in the lobby";
}

// The names in a lobby's list, in its order, with their counts ("X 1").
std::vector<std::string> listed(const Message& list) {
  std::vector<std::string> out;
  for (const RoomInfo& r : list.rooms) out.push_back(r.name + " " + std::to_string(r.players));
  return out;
}

// Services c until ok() holds, for at most 3 s.
template <class F>
bool pumpUntil(RawClient& c, F ok) {
  for (int i = 0; i < 60 && !ok(); ++i) c.pump(50);
  return ok();
}

// After its first whole list a lobby player hears only what changed: one room's count, not
// every room again, so a crowded lobby costs what changes.
TEST(RoomServerLobby, TheLobbyHearsOnlyWhatChangedAfterItsFirstList) {
  TestServer server(gameProtocol());
  RawClient watcher(server.port());
  ASSERT_TRUE(watcher.hello("WATCHER"));
  std::vector<std::unique_ptr<RawClient>> hosts;
  for (int i = 0; i < 12; ++i) {
    hosts.push_back(std::make_unique<RawClient>(server.port()));
    ASSERT_TRUE(hosts.back()->hello("DINO " + std::to_string(i)));
    ASSERT_TRUE(hosts.back()->create("CITY  " + std::to_string(i), 4, {{"MapName", std::string("Hra 2")}}));
  }
  ASSERT_TRUE(pumpUntil(watcher, [&] { return watcher.lobbyList().rooms.size() == 12; }));
  watcher.pump(600);  // whatever was still to come
  const size_t from = watcher.inbox.size();
  RawClient guest(server.port());
  ASSERT_TRUE(guest.hello("GUEST") && guest.join("CITY  7"));
  ASSERT_TRUE(pumpUntil(watcher, [&] {
    const Message l = watcher.lobbyList();
    return l.rooms.size() == 12 && l.rooms[7].players == 2 && l.actor == 14;
  }));
  size_t whole = 0, biggestChange = 0;
  for (size_t i = from; i < watcher.inbox.size(); ++i) {
    const Message& m = watcher.inbox[i];
    whole += m.type == MsgType::RoomList;
    if (m.type != MsgType::RoomListDelta) continue;
    biggestChange = std::max(biggestChange, encode(m).size());
    for (const RoomInfo& r : m.rooms) EXPECT_EQ(r.name, "CITY  7") << "only the room that changed";
  }
  EXPECT_EQ(whole, 0u) << "no whole list after the first";
  EXPECT_GT(biggestChange, 0u);
  EXPECT_LT(biggestChange * 4, encode(watcher.lobbyList()).size()) << "a change is a fraction of the list";
  RawClient fresh(server.port());
  ASSERT_TRUE(fresh.hello("FRESH"));
  Message truth;
  ASSERT_TRUE(fresh.waitFor(MsgType::RoomList, &truth));
  EXPECT_EQ(watcher.lobbyList().rooms, truth.rooms);
}

// A player back from a room missed the changes made meanwhile: it gets the whole list again,
// not a change to a list it no longer holds.
TEST(RoomServerLobby, APlayerBackFromARoomGetsTheWholeListAgain) {
  TestServer server(gameProtocol());
  RawClient watcher(server.port()), a(server.port()), x(server.port()), z(server.port()), y(server.port());
  ASSERT_TRUE(watcher.hello("W") && a.hello("A") && y.hello("Y"));
  ASSERT_TRUE(x.hello("X") && x.create("X") && z.hello("Z") && z.create("Z"));
  ASSERT_TRUE(pumpUntil(a, [&] { return listed(a.lobbyList()) == std::vector<std::string>{"X 1", "Z 1"}; }));
  a.pump(600);  // a holds the pushed list
  ASSERT_TRUE(a.join("X"));
  Message leave;
  leave.type = MsgType::LeaveRoom;
  z.send(leave);
  ASSERT_TRUE(y.create("Y"));
  ASSERT_TRUE(pumpUntil(watcher, [&] { return listed(watcher.lobbyList()) == std::vector<std::string>{"X 2", "Y 1"}; }));
  a.send(leave);
  ASSERT_TRUE(a.waitFor(MsgType::LeftRoom));
  EXPECT_TRUE(pumpUntil(a, [&] { return listed(a.lobbyList()) == std::vector<std::string>{"X 1", "Y 1"}; }))
      << "a holds " << ::testing::PrintToString(listed(a.lobbyList()));
}

// Two thousand players connecting at once, each saying hello as its connection comes up: the
// socket holds the burst (ENet's own 256 KiB buffer held about 300 datagrams, and every lost
// handshake waited out ENet's back-off, past the hello time-out), so all are welcomed.
// The kernel's count of datagrams dropped on the UDP socket bound to `port` (/proc/net/udp).
long udpDrops(uint16_t port) {
  std::ifstream f("/proc/net/udp");
  std::string line;
  std::getline(f, line);
  while (std::getline(f, line)) {
    std::istringstream in(line);
    std::string slot, local;
    in >> slot >> local;
    if (local.size() < 5 || std::stoul(local.substr(local.size() - 4), nullptr, 16) != port) continue;
    std::string last, field;
    while (in >> field) last = field;
    return std::stol(last);
  }
  return -1;
}

long rmemMax() {
  std::ifstream f("/proc/sys/net/core/rmem_max");
  long v = 0;
  f >> v;
  return v;
}

TEST(RoomServerLobby, ABurstOfTwoThousandConnectionsIsWelcomedWhole) {
  // The server asks for 8 MiB; the kernel gives at most rmem_max (Debian's default is 208 KiB).
  if (rmemMax() < (4 << 20)) GTEST_SKIP() << "net.core.rmem_max is under 4 MiB here; the server's buffer cannot grow";
  constexpr size_t kHosts = 4, kEach = 500;
  TestServer server(gameProtocol(), [](ServerConfig& c) {
    c.maxPeers = kHosts * kEach;
    c.maxPerAddress = kHosts * kEach;
  });
  ASSERT_TRUE(server.started);
  ENetAddress a{};
  enet_address_set_host_ip(&a, "127.0.0.1");
  a.port = server.port();
  std::vector<ENetHost*> hosts;
  for (size_t h = 0; h < kHosts; ++h) {
    hosts.push_back(enet_host_create(nullptr, kEach, 2, 0, 0));
    // The clients' side is not what is tested: room enough there.
    enet_socket_set_option(hosts.back()->socket, ENET_SOCKOPT_RCVBUF, 4 << 20);
    for (size_t i = 0; i < kEach; ++i) enet_host_connect(hosts.back(), &a, 2, 0);
  }
  Message hello;
  hello.type = MsgType::Hello, hello.protocol = kProtocolVersion, hello.text = "0.9", hello.text2 = "DINO";
  const std::vector<uint8_t> bytes = encode(hello);
  size_t welcomed = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (welcomed < kHosts * kEach && std::chrono::steady_clock::now() < end)
    for (ENetHost* h : hosts) {
      ENetEvent ev;
      for (int r = enet_host_service(h, &ev, 1); r > 0; r = enet_host_check_events(h, &ev)) {
        if (ev.type == ENET_EVENT_TYPE_CONNECT)
          enet_peer_send(ev.peer, kReliableChannel, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        if (ev.type != ENET_EVENT_TYPE_RECEIVE) continue;
        Message m;
        std::string why;
        if (decode(ev.packet->data, ev.packet->dataLength, m, why) && m.type == MsgType::Welcome) ++welcomed;
        enet_packet_destroy(ev.packet);
      }
      enet_host_flush(h);
    }
  EXPECT_EQ(welcomed, kHosts * kEach);
  EXPECT_EQ(server.count("no hello within"), 0);
  EXPECT_EQ(udpDrops(server.port()), 0) << "datagrams the server's socket had no room for";
  for (ENetHost* h : hosts) enet_host_destroy(h);
}

TEST(RoomServerLobby, ConnectionsPerAddressAreCapped) {
  TestServer server(gameProtocol(), [](ServerConfig& c) { c.maxPerAddress = 2; });
  RawClient one(server.port()), two(server.port()), three(server.port());
  three.pump(500);
  EXPECT_TRUE(three.disconnected);
  EXPECT_EQ(three.disconnectData, kTurnedAway);
  EXPECT_TRUE(server.saw("turned away a connection from 127.0.0.1:", "2 connections from that address already"));
  EXPECT_TRUE(one.hello("DINO 1") && two.hello("DINO 2"));
}

TEST(RoomServerProgram, AnIpv6AddressIsRefusedClearly) {
  ServerConfig c;
  c.schema = gameProtocol();
  c.bindAddress = "::1";
  RoomServer s(c);
  std::string why;
  EXPECT_FALSE(s.start(why));
  EXPECT_NE(why.find("IPv4 only"), std::string::npos) << why;
}

TEST_F(RoomRules, APlayerWritesOnlyItsOwnProperties) {
  b.send(props(MsgType::SetPlayerProps, {{"Kills", int32_t{9}}}));
  Message got;
  ASSERT_TRUE(a.waitFor(MsgType::PlayerPropsChanged, &got));
  EXPECT_EQ(got.actor, 2);  // the server names whose properties changed: always the sender's
  EXPECT_EQ(got.props.at("Kills"), NetValue(int32_t{9}));
}

TEST_F(RoomRules, MoreThanSixtyFourLiveObjectsAreRefused) {
  for (int i = 2; i <= 64; ++i) b.send(instantiate("CatMeal", (2 << 20) | i));
  b.marker();
  ASSERT_TRUE(a.waitFor(MsgType::RpcIn));
  ASSERT_TRUE(b.waitFor(MsgType::RpcIn));
  EXPECT_EQ(std::count_if(a.inbox.begin(), a.inbox.end(), [](const Message& m) { return m.type == MsgType::Instantiated; }), 63);
  a.clear(), b.clear();
  b.send(instantiate("CatMeal", (2 << 20) | 65));
  expectRefused(b, a, "more than 64 live objects");
}

TEST_F(RoomRules, APeerIsDroppedAfterFiftyRefusalsInAMinute) {
  for (int i = 0; i < 50; ++i) b.send(rpc(7, "tomenu", Target::All));
  EXPECT_TRUE(server.waitLine("dropped actor 2 in \"CITY  1\": 50 refusals in a minute"));
  Message left;
  EXPECT_TRUE(a.waitFor(MsgType::PlayerLeft, &left, 3000));
  EXPECT_EQ(left.actor, 2);
}

TEST(RoomServerLimits, MoreThanFiveHundredMessagesASecondAreRefused) {
  TestServer server(gameProtocol());
  RawClient a(server.port());
  ASSERT_TRUE(a.hello("DINO 1") && a.create("R"));
  Message ping;
  ping.type = MsgType::Ping;
  for (int i = 0; i < 520; ++i) a.send(ping);
  EXPECT_TRUE(server.waitLine("refused actor 1 in \"R\": more than 500 messages a second"));
  a.pump(200);
  // Only the excess of the second: the hello, the create and 520 pings make 522.
  EXPECT_LE(server.count("more than 500 messages a second"), 22);
  EXPECT_TRUE(a.connected()) << "a refusal keeps the connection";
}

TEST(RoomServerLobby, HelloAndRoomOptionsAreChecked) {
  TestServer server(gameProtocol(), [](ServerConfig& c) { c.maxRooms = 2; });
  RawClient early(server.port());
  early.send(withView(MsgType::Destroy, 5));
  Message e;
  ASSERT_TRUE(early.waitFor(MsgType::Error, &e));
  EXPECT_TRUE(server.waitLine("in the lobby: a message before the hello"));

  RawClient old(server.port());
  EXPECT_FALSE(old.hello("DINO 3", "0.8"));
  ASSERT_TRUE(old.waitFor(MsgType::Error, &e));
  EXPECT_EQ(e.code, kVersionMismatch);

  RawClient a(server.port());
  ASSERT_TRUE(a.hello("DINO 1"));
  struct Case {
    std::string name;
    int size;
    int code;
  };
  ASSERT_TRUE(a.create("TAKEN"));
  RawClient b(server.port());
  ASSERT_TRUE(b.hello("DINO 2"));
  for (const Case& c : std::vector<Case>{{"", 4, kBadRoomOptions},
                                         {std::string(65, 'R'), 4, kBadRoomOptions},
                                         {"ZERO", 0, kBadRoomOptions},
                                         {"SEVENTEEN", 17, kBadRoomOptions},
                                         {"TAKEN", 4, kRoomExists}}) {
    b.clear();
    EXPECT_FALSE(b.create(c.name, c.size)) << c.name;
    ASSERT_TRUE(b.waitFor(MsgType::Error, &e)) << c.name;
    EXPECT_EQ(e.code, c.code) << c.name;
    EXPECT_EQ(e.byte, static_cast<uint8_t>(MsgType::CreateRoom));
  }
  ASSERT_TRUE(b.create("SECOND", 1));
  RawClient c(server.port());
  ASSERT_TRUE(c.hello("DINO 3"));
  EXPECT_FALSE(c.create("THIRD"));
  ASSERT_TRUE(c.waitFor(MsgType::Error, &e));
  EXPECT_EQ(e.code, kTooManyRooms);
  c.clear();
  EXPECT_FALSE(c.join("SECOND"));
  ASSERT_TRUE(c.waitFor(MsgType::Error, &e));
  EXPECT_EQ(e.code, kRoomFull);
}

// The room browser's "v0.0.1" and the menu lobby's "0.9" share one server but never meet:
// each sees, counts and joins only its own version's rooms, and a name may be used in both.
TEST(RoomServerLobby, EachGameVersionKeepsItsOwnRooms) {
  TestServer server(gameProtocol());
  RawClient menu(server.port()), browser(server.port()), browser2(server.port());
  ASSERT_TRUE(menu.hello("DINO 1", "0.9"));
  ASSERT_TRUE(browser.hello("PLAYER 1", "v0.0.1"));
  ASSERT_TRUE(browser2.hello("PLAYER 2", "v0.0.1"));
  ASSERT_TRUE(menu.create("SAME", 4, {{"MapName", std::string("Hra")}}));
  browser.clear();
  EXPECT_FALSE(browser.join("SAME"));
  Message e;
  ASSERT_TRUE(browser.waitFor(MsgType::Error, &e));
  EXPECT_EQ(e.code, kRoomNotFound);
  browser.clear();
  Message random;
  random.type = MsgType::JoinRandom;
  browser.send(random);
  ASSERT_TRUE(browser.waitFor(MsgType::Error, &e));
  EXPECT_EQ(e.code, kNoRoomAvailable);
  browser.clear();
  ASSERT_TRUE(browser.create("SAME", 8, {{"MapName", std::string("Hra 2")}, {"GameMode", std::string("TDM")}}));
  // The newest list the lobby pushed, once it shows a room.
  auto newestList = [](RawClient& c) {
    Message list;
    for (int i = 0; i < 30 && list.rooms.empty(); ++i) {
      c.pump(100);
      list = c.lobbyList();
    }
    return list;
  };
  Message list = newestList(browser2);
  ASSERT_EQ(list.rooms.size(), 1u);
  EXPECT_EQ(list.rooms[0].maxPlayers, 8);
  EXPECT_EQ(list.code, 1);   // rooms of its version
  EXPECT_EQ(list.actor, 2);  // players of its version online: the two browsers, not the menu
  ASSERT_TRUE(browser2.join("SAME"));
  ASSERT_TRUE(browser2.waitFor(MsgType::Joined, &e));
  EXPECT_EQ(e.props.count("GameMode"), 1u);  // the browser's room, not the menu's
  RawClient menu2(server.port());
  ASSERT_TRUE(menu2.hello("DINO 2", "0.9"));
  list = newestList(menu2);
  ASSERT_EQ(list.rooms.size(), 1u);
  EXPECT_EQ(list.rooms[0].maxPlayers, 4);
  EXPECT_EQ(list.code, 1);
  ASSERT_TRUE(menu2.join("SAME"));
}

TEST(RoomServerLobby, NoHelloWithinTheLimitDropsThePeer) {
  TestServer server(gameProtocol(), [](ServerConfig& c) { c.helloTimeoutMs = 200; });
  RawClient quiet(server.port());
  EXPECT_TRUE(server.waitLine("no hello within 200 ms"));
  quiet.pump(500);
  EXPECT_TRUE(quiet.disconnected);
}

// Under loss a stream can overtake its own view's instantiation: quietly dropped, never a
// refusal (fifty of them would drop the player).
TEST_F(RoomRules, AStreamAheadOfItsOwnInstantiationIsDroppedWithoutARefusal) {
  b.send(withView(MsgType::Stream, (2 << 20) | 9), true);
  b.marker();
  ASSERT_TRUE(a.waitFor(MsgType::RpcIn));
  a.pump(30);
  EXPECT_EQ(a.inbox.size(), 1u) << "nothing relayed";
  EXPECT_FALSE(b.waitFor(MsgType::Error, nullptr, 50));
  EXPECT_FALSE(server.saw("refused actor 2"));
}

TEST(RoomServerClock, ServerTimeRunsAtTheClockRate) {
  TestServer server(gameProtocol(), [](ServerConfig& c) { c.clockRate = 10.0; });
  const double t0 = server.server.serverTime();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_NEAR(server.server.serverTime() - t0, 2.0, 0.5);
}

// The program: port 0 takes a free port, announced in its output; SIGTERM stops it.
TEST(RoomServerProgram, PrintsTheFreePortItListensOnAndStopsOnSigterm) {
  const std::string bin = std::filesystem::path(STOMPTOWN_BINARY).parent_path() / "stomptown-server";
  OwnedProcess server(bin, {"--port", "0", "--max-rooms", "3"});
  ASSERT_TRUE(server.started());
  const std::string port = server.waitMatch("^listening on 127\\.0\\.0\\.1:([0-9]+)$", 20000);
  ASSERT_FALSE(port.empty()) << server.output();
  ASSERT_GT(std::stoi(port), 0);
  RawClient c(static_cast<uint16_t>(std::stoi(port)));
  EXPECT_TRUE(c.hello("DINO 1"));
  ASSERT_TRUE(server.signal(SIGTERM));
  // The player hears of it at once, not at its time-out.
  const auto t0 = std::chrono::steady_clock::now();
  while (!c.disconnected && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(3)) c.pump(5);
  EXPECT_TRUE(c.disconnected);
  EXPECT_EQ(c.disconnectData, kServerStopping);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1500));
  const std::optional<int> status = server.wait(20000);
  ASSERT_TRUE(status.has_value()) << "still running after SIGTERM";
  EXPECT_EQ(server.exitCode(), 0);
  ASSERT_TRUE(server.waitOutputClosed(5000));
  EXPECT_EQ(server.waitMatch("^stopping: told 1 connections$", 0), "stopping: told 1 connections") << server.output();
  EXPECT_EQ(server.waitMatch("^stopped$", 0), "stopped") << server.output();
}

// A lobby key the master changes after creation (the room's bot count) reaches the lobby.
TEST(RoomServerLobby, ALobbyKeyChangedInTheRoomIsPushedToTheLobby) {
  TestServer server(gameProtocol());
  RawClient master(server.port()), lobby(server.port());
  ASSERT_TRUE(master.hello("DINO 1"));
  ASSERT_TRUE(lobby.hello("DINO 2"));
  Message make;
  make.type = MsgType::CreateRoom;
  make.text = "CITY  4";
  make.byte = 4;
  make.props = {{"MapName", std::string("Hra")}};
  make.keys = {"MapName", "BotCount"};
  master.send(make);
  ASSERT_TRUE(master.waitFor(MsgType::ReplayDone));
  // The lobby's list as the player holds it: a whole list, then the changes to it.
  auto botsListed = [](RawClient& c, int32_t want) {
    for (int i = 0; i < 30; ++i) {
      c.pump(100);
      std::vector<RoomInfo> rooms;
      for (const Message& m : c.inbox) {
        if (m.type == MsgType::RoomList) rooms = m.rooms;
        if (m.type == MsgType::RoomListDelta) {
          EXPECT_TRUE(applyRoomListDelta(rooms, m));
        }
      }
      if (rooms.size() == 1)
        if (auto it = rooms[0].props.find("BotCount"); it != rooms[0].props.end() && it->second == net::NetValue(want))
          return true;
    }
    return false;
  };
  Message set;
  set.type = MsgType::SetRoomProps;
  set.props = {{"BotCount", int32_t{3}}};
  master.send(set);
  EXPECT_TRUE(botsListed(lobby, 3));
  set.props = {{"BotCount", int32_t{1}}};
  master.send(set);
  EXPECT_TRUE(botsListed(lobby, 1));
}
