// stomptown-hostile: a hostile client of the room server, on ENet and the game's own codec,
// for the tests that attack a server process. Loopback only.
//   stomptown-hostile PORT big N BYTES [SECONDS]   N connections, each sends one message of BYTES
//   stomptown-hostile PORT slots N FROM [SECONDS]  N connections from address FROM that say
//                                                   hello and then say nothing
//   stomptown-hostile PORT flood ROOM N            joins ROOM, sends N buffered "Shake" calls to
//                                                   the houses as fast as it can, joining again
//                                                   whenever it is dropped
//   stomptown-hostile PORT forge ROOM KIND         one forgery: team-add (+1000), team-sub (-5),
//                                                   team-one (+1, no kill), feed (a kill line
//                                                   for "FAKEKILLER"), damage (1000 to another's
//                                                   dinosaur, naming itself)
// Each prints what the server answered: "refused: REASON" per error, then a summary line.
#include <enet/enet.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "multiplayer/Protocol.h"
#include "platform/net/RoomServer.h"
#include "platform/net/Wire.h"

using namespace stomp;
using namespace stomp::net;
using Clock = std::chrono::steady_clock;

namespace {

uint16_t gPort = 0;

struct Conn {
  ENetPeer* peer = nullptr;
  bool up = false, gone = false;
  std::vector<Message> inbox;
};

// One ENet host bound to `from` with room for n connections to the server.
struct Host {
  explicit Host(size_t n, const char* from = "127.0.0.1") {
    ENetAddress local{};
    enet_address_set_host_ip(&local, from);
    local.port = 0;
    host = enet_host_create(&local, n, 2, 0, 0);
    if (!host) {
      std::fprintf(stderr, "stomptown-hostile: cannot bind %s\n", from);
      std::exit(1);
    }
    conns.resize(n);
    ENetAddress server{};
    enet_address_set_host_ip(&server, "127.0.0.1");
    server.port = gPort;
    for (Conn& c : conns) {
      c.peer = enet_host_connect(host, &server, 2, 0);
      if (c.peer) c.peer->data = &c;
    }
  }
  ~Host() { enet_host_destroy(host); }
  void service(int ms) {
    ENetEvent ev;
    int r = enet_host_service(host, &ev, static_cast<enet_uint32>(ms));
    while (r > 0) {
      auto* c = static_cast<Conn*>(ev.peer->data);
      if (ev.type == ENET_EVENT_TYPE_CONNECT && c) c->up = true;
      if (ev.type == ENET_EVENT_TYPE_DISCONNECT && c) c->gone = true, c->up = false;
      if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
        Message m;
        std::string why;
        if (c && decode(ev.packet->data, ev.packet->dataLength, m, why)) {
          if (m.type == MsgType::Error) std::printf("refused: %s\n", m.text.c_str());
          c->inbox.push_back(std::move(m));
        }
        enet_packet_destroy(ev.packet);
      }
      r = enet_host_check_events(host, &ev);
    }
  }
  void serviceFor(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) service(5);
  }
  bool waitUp(Conn& c, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!c.up && !c.gone && Clock::now() < end) service(5);
    return c.up;
  }
  bool waitFor(Conn& c, MsgType t, Message* out, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    size_t seen = 0;
    do {
      for (; seen < c.inbox.size(); ++seen)
        if (c.inbox[seen].type == t) {
          if (out) *out = c.inbox[seen];
          return true;
        }
      service(5);
    } while (Clock::now() < end && !c.gone);
    return false;
  }
  ENetHost* host = nullptr;
  std::vector<Conn> conns;
};

void send(ENetPeer* p, const Message& m, bool stream = false) {
  const std::vector<uint8_t> b = encode(m);
  ENetPacket* packet = enet_packet_create(b.data(), b.size(), stream ? ENET_PACKET_FLAG_UNSEQUENCED : ENET_PACKET_FLAG_RELIABLE);
  if (enet_peer_send(p, stream ? kStreamChannel : kReliableChannel, packet) != 0) enet_packet_destroy(packet);
}

Message hello(const std::string& nick) {
  Message m;
  m.type = MsgType::Hello;
  m.protocol = kProtocolVersion;
  m.text = protocol::kGameVersion;
  m.text2 = nick;
  return m;
}

Message rpc(int view, const std::string& method, Target t, std::vector<NetValue> args = {}) {
  Message m;
  m.type = MsgType::Rpc;
  m.view = view;
  m.text = method;
  m.byte = static_cast<uint8_t>(t);
  m.values = std::move(args);
  return m;
}

// Connects, says hello and joins the room; the Joined message in `joined`.
bool enter(Host& h, Conn& c, const std::string& room, const std::string& nick, Message* joined = nullptr) {
  if (!h.waitUp(c, 3000)) return false;
  send(c.peer, hello(nick));
  if (!h.waitFor(c, MsgType::Welcome, nullptr, 3000)) return false;
  Message join;
  join.type = MsgType::JoinRoom;
  join.text = room;
  send(c.peer, join);
  return h.waitFor(c, MsgType::Joined, joined, 3000) && h.waitFor(c, MsgType::ReplayDone, nullptr, 5000);
}

// From 127.0.0.2 on, sixteen connections an address (the server's default share of one).
int big(int n, size_t bytes, int seconds) {
  std::vector<std::unique_ptr<Host>> hosts;
  for (int left = n, a = 2; left > 0; left -= 16, ++a)
    hosts.push_back(std::make_unique<Host>(static_cast<size_t>(std::min(left, 16)), ("127.0.0." + std::to_string(a)).c_str()));
  auto all = [&](auto f) {
    for (auto& h : hosts)
      for (Conn& c : h->conns) f(*h, c);
  };
  all([](Host& h, Conn& c) { h.waitUp(c, 3000); });
  std::vector<uint8_t> junk(bytes, 0x41);
  junk[0] = static_cast<uint8_t>(MsgType::Rpc);
  // One packet shared by every connection: the attacker's own memory stays one message.
  ENetPacket* packet = enet_packet_create(junk.data(), junk.size(), ENET_PACKET_FLAG_RELIABLE);
  int sent = 0;
  all([&](Host&, Conn& c) { sent += c.up && enet_peer_send(c.peer, kReliableChannel, packet) == 0 ? 1 : 0; });
  if (packet->referenceCount == 0) enet_packet_destroy(packet);
  std::printf("big: sent %d messages of %zu bytes\n", sent, bytes);
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < end)
    for (auto& h : hosts) h->service(1);
  int up = 0;
  all([&](Host&, Conn& c) { up += c.up ? 1 : 0; });
  std::printf("big: done, %d still connected\n", up);
  return 0;
}

int slots(int n, const char* from, int seconds) {
  Host h(static_cast<size_t>(n), from);
  const auto end = Clock::now() + std::chrono::milliseconds(5000);
  auto settled = [&] {
    for (Conn& c : h.conns)
      if (!c.up && !c.gone) return false;
    return true;
  };
  while (!settled() && Clock::now() < end) h.service(5);
  for (Conn& c : h.conns)
    if (c.up) send(c.peer, hello("SQUATTER"));
  h.serviceFor(500);
  int up = 0, away = 0;
  for (Conn& c : h.conns) c.up ? ++up : ++away;
  std::printf("slots: %d connected, %d turned away\n", up, away);
  std::fflush(stdout);
  h.serviceFor(seconds * 1000);
  up = 0;
  for (Conn& c : h.conns) up += c.up ? 1 : 0;
  std::printf("slots: done, %d still connected\n", up);
  return 0;
}

int flood(const std::string& room, int n) {
  int sent = 0, accepted = 0, joins = 0;
  const auto end = Clock::now() + std::chrono::seconds(60);
  while (sent < n && Clock::now() < end) {
    Host h(1);
    Conn& c = h.conns[0];
    Message joined;
    if (!enter(h, c, room, "FLOOD", &joined)) {
      h.serviceFor(100);
      continue;
    }
    ++joins;
    const int me = joined.actor;
    // Just under the server's 500 messages a second, as valid calls that the rules let in.
    const auto start = Clock::now();
    int sentHere = 0;
    while (sent < n && !c.gone) {
      const auto due = start + std::chrono::microseconds(sentHere * 1000000LL / 450);
      if (Clock::now() < due) {
        h.service(1);
        continue;
      }
      // Every house of every town, round and round.
      const int house = 1 + sent % (4 * (5 * 5 - 1));
      send(c.peer, rpc(house, "Shake", Target::AllBuffered));
      ++sent, ++sentHere;
      h.service(0);
    }
    // Each call comes back (it goes to all) or is refused.
    auto answered = [&] {
      int n = 0;
      for (const Message& m : c.inbox) n += (m.type == MsgType::RpcIn && m.actor == me) || m.type == MsgType::Error;
      return n;
    };
    const auto end2 = Clock::now() + std::chrono::seconds(10);
    while (answered() < sentHere && !c.gone && Clock::now() < end2) h.service(5);
    for (const Message& m : c.inbox) accepted += m.type == MsgType::RpcIn && m.actor == me ? 1 : 0;
  }
  std::printf("flood: %d sent, %d accepted, %d joins\n", sent, accepted, joins);
  return 0;
}

int forge(const std::string& room, const std::string& kind) {
  Host h(1);
  Conn& c = h.conns[0];
  Message joined;
  if (!enter(h, c, room, "FORGER", &joined)) {
    std::printf("forge: could not join\n");
    return 1;
  }
  const int me = joined.actor;
  auto add = [&](int delta) {
    Message m;
    m.type = MsgType::AddRoomProp;
    m.text = "Team1Score";
    m.code = delta;
    send(c.peer, m);
  };
  if (kind == "team-add") add(1000);
  else if (kind == "team-sub") add(-5);
  else if (kind == "team-one") add(1);
  else if (kind == "feed")
    send(c.peer, rpc(999, "networkAddMessage", Target::All,
                     {std::string("FAKEKILLER"), std::string("DINO 1"), std::string("killed"), std::string()}));
  else if (kind == "damage") {
    int victim = 0;
    for (const Message& m : c.inbox)
      if (m.type == MsgType::Instantiated && m.actor != me) victim = m.view;
    if (!victim) {
      std::printf("forge: no dinosaur of another to damage\n");
      return 1;
    }
    send(c.peer, rpc(victim, "DoDamage", Target::All, {1000.0f, PlayerRef{me}}));
  } else {
    std::fprintf(stderr, "stomptown-hostile: no forgery %s\n", kind.c_str());
    return 2;
  }
  const size_t before = c.inbox.size();
  h.serviceFor(1000);
  bool refused = false, relayed = false;
  for (size_t i = before; i < c.inbox.size(); ++i) {
    refused |= c.inbox[i].type == MsgType::Error;
    relayed |= c.inbox[i].type == MsgType::RpcIn || c.inbox[i].type == MsgType::RoomPropsChanged;
  }
  std::printf("forge %s: %s\n", kind.c_str(), refused ? "refused" : relayed ? "relayed" : "no answer");
  // A clean goodbye, so the room sees a leave at once.
  enet_peer_disconnect_later(c.peer, kGoodbye);
  h.serviceFor(300);
  return 0;
}

int usage() {
  std::fputs("usage: stomptown-hostile PORT big N BYTES [SECONDS] | slots N FROM [SECONDS] | flood ROOM N |"
             " forge ROOM team-add|team-sub|team-one|feed|damage\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  gPort = static_cast<uint16_t>(std::atoi(argv[1]));
  ensureEnet();
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const std::string attack = argv[2];
  auto arg = [&](int i, int fallback) { return i < argc ? std::atoi(argv[i]) : fallback; };
  if (attack == "big" && argc >= 5) return big(arg(3, 1), static_cast<size_t>(std::atol(argv[4])), arg(5, 5));
  if (attack == "slots" && argc >= 5) return slots(arg(3, 1), argv[4], arg(5, 5));
  if (attack == "flood" && argc >= 5) return flood(argv[3], arg(4, 1));
  if (attack == "forge" && argc >= 5) return forge(argv[3], argv[4]);
  return usage();
}
