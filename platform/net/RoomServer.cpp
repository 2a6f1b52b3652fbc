// The room server.
//
// [SECTION] state: peers, rooms, players, views and the log
// [SECTION] sending
// [SECTION] refusals and limits
// [SECTION] dispatch, one handler per client message
// [SECTION] leaving and time-outs
// [SECTION] the fleet: placement, redirects, the fleet's lobby
#include "platform/net/RoomServer.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/core/Log.h"

namespace stomp::net {

// ENet doubles a reliable command's resend time-out at each loss and never caps it: after a
// burst of losses or a scheduling pause (which inflates the measured round trip), one more
// lost datagram waits seconds for its resend, and every later message of the ordered channel
// waits behind it (a copy once got 4 of 60 calls in 18 s while connected). Resends come at
// least every kMaxResendMs; a command's limit comes down with it, so a dead peer still times
// out after the minimum time-out as before.
// The handshake is bounded too: a client counts itself connected once the server's verify
// arrives, but the server waits for the client's ack of it, and drops the client's messages
// until then. When that ack was lost, the server's next verify came after 0.5, 1.5, 3.5 s,
// while the client's first message, resent every 400 ms without an answer, timed out at 5 s:
// under 20 % loss about one connection in forty hung and failed.
void boundResends(_ENetHost* host) {
  constexpr enet_uint32 kMaxResendMs = 400;
  for (size_t i = 0; i < host->peerCount; ++i) {
    ENetPeer& peer = host->peers[i];
    if (peer.state == ENET_PEER_STATE_DISCONNECTED || peer.state == ENET_PEER_STATE_ZOMBIE) continue;
    for (ENetListIterator it = enet_list_begin(&peer.sentReliableCommands); it != enet_list_end(&peer.sentReliableCommands);
         it = enet_list_next(it)) {
      auto* c = reinterpret_cast<ENetOutgoingCommand*>(it);
      c->roundTripTimeout = std::min(c->roundTripTimeout, kMaxResendMs);
      c->roundTripTimeoutLimit = std::min(c->roundTripTimeoutLimit, kMaxResendMs);
    }
  }
}

// Must run before any other ENet call. The once flag lets several servers in one process, on
// different threads, call it freely; ENet is shut down once, at exit.
void ensureEnet() {
  static std::once_flag once;
  std::call_once(once, [] {
    enet_initialize();
    std::atexit(enet_deinitialize);
  });
}

namespace {
using Clock = std::chrono::steady_clock;
constexpr size_t kMaxRoomName = 64;
constexpr size_t kMaxNick = 32;

// Nicks longer than kMaxNick are cut, at a character boundary.
std::string cappedNick(std::string s) {
  // The cut backs up while the first byte dropped is a UTF-8 continuation byte. With 31 ASCII
  // bytes and a two-byte character, byte 32 is a continuation, so the nick is cut to 31 bytes, not
  // to half a character.
  if (s.size() <= kMaxNick) return s;
  size_t n = kMaxNick;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  s.resize(n);
  return s;
}
constexpr int kSceneViewLimit = 1000;  // scene views are 1 … 999
// A player's view id is its actor number shifted left by this many bits, plus a non-zero count.
// Actor 3 may use 3145729 to 4194303. As actors start at 1, these ids stay clear of the scene
// views.
constexpr int kViewBits = 20;
}  // namespace

// [SECTION] state: peers, rooms, players, views and the log
struct RoomServer::Impl {
  struct Room;
  struct Peer {
    ENetPeer* enet = nullptr;
    bool hello = false;
    std::string version;  // the game version of its hello
    std::string nick;
    Clock::time_point connectedAt;
    Clock::time_point lastHeard;  // its last message
    std::string address;          // HOST:PORT, for the log
    std::deque<Clock::time_point> refusals;
    Clock::time_point windowStart;
    int windowCount = 0;
    Clock::time_point bufferedWindowStart;
    int bufferedCount = 0;
    Room* room = nullptr;
    int actor = 0;
    uint64_t serial = 0;    // tells a later connection on the same ENet peer apart
    bool creating = false;  // a create waits for the fleet's name claim
  };
  struct Player {
    int actor = 0;
    // Copied from the peer on entering, so a SetNick sent from inside a room shows up only in the
    // next room entered.
    std::string nick;
    Props props;
    Peer* peer = nullptr;  // null while inactive
    Clock::time_point inactiveSince;
    // The number of entries in the room's views with this owner; onInstantiate() raises it and
    // onDestroy() lowers it, and the object limit is checked against it.
    int liveViews = 0;
  };
  struct View {
    int owner = 0;
    bool shared = false;  // any peer of the room may remove it
  };
  struct LogEntry {
    int view = 0;
    bool essential = false;  // an instantiation or a view's end: never pushed out
    bool passing = false;    // a passing call (a shake): the first to go
    std::vector<uint8_t> bytes;
  };
  struct Room {
    std::string name;
    std::string version;  // of its creator; only players of that version see or join it
    int maxPlayers = 4;
    int ttlMs = 0;
    Props props;
    std::vector<std::string> lobbyKeys;
    std::map<int, Player> players;
    int nextActor = 1;
    int master = 0;
    std::map<int, View> views;
    std::vector<LogEntry> log;
    std::set<int> ended;  // views whose ending call (or scene destroy) is logged
    bool warnedLogFull = false;
    std::string scene;
    // Per player, the views of others it sent the credit call to: each may give one point.
    std::map<int, std::deque<int>> credits;
  };

  RoomServer& owner;
  const ServerConfig& cfg;
  ENetHost* host = nullptr;
  Clock::time_point started = Clock::now();
  // Peers are held by pointer so that the Peer* kept in rooms and players stay valid while the
  // table grows.
  std::unordered_map<ENetPeer*, std::unique_ptr<Peer>> peers;
  std::map<std::string, std::unique_ptr<Room>> rooms;  // by roomKey(version, name)
  std::vector<Room*> roomOrder;  // creation order, for join random
  std::vector<std::unique_ptr<Peer>> unconnected;  // inject()'s peers
  // Set by whatever changes the room list or its counts; timers() gathers these changes into one
  // push.
  bool lobbyDirty = false;
  Clock::time_point lastLobbyPush;
  ServerStats stats;
  // The fleet (null when this server is alone) and the creates that wait for a name claim.
  FleetLink* fleet = nullptr;
  // Holds the peer's serial, not a pointer, because the peer may disconnect before the claim is
  // answered.
  struct PendingCreate {
    uint64_t peer = 0;
    Message m;
  };
  std::map<uint64_t, PendingCreate> pendingCreates;
  uint64_t nextSerial = 1, nextTicket = 1;
  Clock::time_point lastLoad;
  bool fleetStarted = false;

  Impl(RoomServer& o, const ServerConfig& c) : owner(o), cfg(c), fleet(c.fleet.get()) {}
  ~Impl() {
    if (host) enet_host_destroy(host);
  }

  void log(const std::string& line) {
    if (cfg.log) {
      cfg.log(line);
    } else {
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    }
  }
  double now() const { return owner.serverTime(); }
  // The same name under two versions gives two separate rooms: "1.0" and "1.1" can each have a
  // "den".
  static std::string roomKey(const std::string& version, const std::string& name) { return version + '\n' + name; }
  // Counts players in rooms as well as those in the lobby, but only after their hello; before it
  // their version is unknown.
  size_t onlinePlayers(const std::string& version) const {
    size_t n = 0;
    for (const auto& [e, p] : peers) n += p->hello && p->version == version ? 1 : 0;
    return n;
  }
  size_t roomCount(const std::string& version) const {
    size_t n = 0;
    for (const Room* r : roomOrder) n += r->version == version ? 1 : 0;
    return n;
  }
  bool servesVersion(const std::string& v) const { return v == cfg.schema.gameVersion || cfg.schema.otherVersions.count(v); }
  // The fleet's directory lists the rooms of the main game version; the rooms of another
  // version (the room browser's) stay on the server where they were made.
  bool inFleet(const std::string& version) const { return fleet && version == cfg.schema.gameVersion; }

  // [SECTION] sending
  void sendBytes(const std::vector<Peer*>& to, const std::vector<uint8_t>& bytes, bool stream = false) {
    if (to.empty()) return;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(),
                                            stream ? ENET_PACKET_FLAG_UNSEQUENCED : ENET_PACKET_FLAG_RELIABLE);
    for (Peer* p : to) {
      stats.bytesOut += bytes.size();
      if (!p->enet) ++stats.relayed;
      else if (enet_peer_send(p->enet, stream ? kStreamChannel : kReliableChannel, packet) == 0) ++stats.relayed;
    }
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
  }
  void send(Peer* to, const Message& m) { sendBytes({to}, encode(m)); }
  std::vector<Peer*> members(Room& r, const Peer* except = nullptr) {
    std::vector<Peer*> out;
    for (auto& [a, pl] : r.players)
      if (pl.peer && pl.peer != except) out.push_back(pl.peer);
    return out;
  }
  void broadcast(Room& r, const Message& m, const Peer* except = nullptr) { sendBytes(members(r, except), encode(m)); }
  void error(Peer* p, MsgType context, int32_t code, const std::string& text) {
    Message e;
    e.type = MsgType::Error;
    e.byte = static_cast<uint8_t>(context);
    e.code = code;
    e.text = text;
    send(p, e);
  }
  RoomInfo lobbyEntry(const Room& r) const {
    RoomInfo info;
    info.name = r.name;
    info.players = static_cast<uint8_t>(r.players.size());
    info.maxPlayers = static_cast<uint8_t>(r.maxPlayers);
    for (const std::string& k : r.lobbyKeys)
      if (auto it = r.props.find(k); it != r.props.end()) info.props.insert(*it);
    return info;
  }
  Message roomList(const std::string& version) const {
    if (inFleet(version)) {
      if (auto snap = fleet->snapshot(); snap->live) return fleetRoomList(*snap);
    }
    Message m;
    m.type = MsgType::RoomList;
    m.actor = static_cast<int32_t>(onlinePlayers(version));
    m.code = static_cast<int32_t>(roomCount(version));
    for (const Room* r : roomOrder) {
      if (m.rooms.size() == kMaxListed) break;
      if (r->version == version) m.rooms.push_back(lobbyEntry(*r));
    }
    return m;
  }
  void pushLobby() {
    std::map<std::string, std::vector<Peer*>> lobby;  // by version
    for (auto& [e, p] : peers)
      if (p->hello && !p->room) lobby[p->version].push_back(p.get());
    for (const auto& [version, to] : lobby) sendBytes(to, encode(roomList(version)));
  }

  // [SECTION] refusals and limits
  std::string who(const Peer* p) const {
    if (p->room) return "actor " + std::to_string(p->actor) + " in " + quotedForLog(p->room->name);
    return "peer " + std::to_string(p->enet ? p->enet->incomingPeerID : 0) + " in the lobby";
  }
  // Who, with the client's address: the refusal and drop lines.
  static std::string from(const Peer* p) { return p->address.empty() ? "" : " (from " + p->address + ")"; }
  void refuse(Peer* p, MsgType context, const std::string& reason) {
    ++stats.refused;
    log("refused " + who(p) + ": " + reason + from(p));
    error(p, context, kRefused, reason);
    const auto t = Clock::now();
    p->refusals.push_back(t);
    while (!p->refusals.empty() && t - p->refusals.front() > std::chrono::minutes(1)) p->refusals.pop_front();
    if (static_cast<int>(p->refusals.size()) >= cfg.refusalsBeforeDrop) {
      log("dropped " + who(p) + ": " + std::to_string(p->refusals.size()) + " refusals in a minute" + from(p));
      p->refusals.clear();
      if (p->room) leave(*p->room, p->actor, LeaveReason::Dropped);
      if (p->enet) enet_peer_disconnect_later(p->enet, 0);
    }
  }
  bool checkValue(const NetValue& v, NetType want, std::string& why) const {
    if (typeOf(v) != want) {
      why = "a " + std::string(typeName(typeOf(v))) + " where the vocabulary has " + std::string(typeName(want));
      return false;
    }
    return true;
  }

  // [SECTION] dispatch, one handler per client message
  void receive(Peer* p, const uint8_t* data, size_t size) {
    ++stats.received;
    stats.bytesIn += size;
    const auto t = Clock::now();
    p->lastHeard = t;
    if (t - p->windowStart >= std::chrono::seconds(1)) p->windowStart = t, p->windowCount = 0;
    Message m;
    std::string why;
    const bool ok = decode(data, size, m, why);
    const MsgType context = ok ? m.type : MsgType::Error;
    if (++p->windowCount > cfg.maxMessagesPerSecond)
      return refuse(p, context, "more than " + std::to_string(cfg.maxMessagesPerSecond) + " messages a second");
    if (size > kMaxClientMessage) return refuse(p, context, "a message over 4 KiB");
    if (!ok) return refuse(p, context, "a bad message: " + why);
    if (!isClientMessage(m.type)) return refuse(p, context, "a server message from a client");
    if (!p->hello && m.type != MsgType::Hello) return refuse(p, context, "a message before the hello");
    switch (m.type) {
      case MsgType::Hello: return onHello(p, m);
      case MsgType::SetNick: p->nick = cappedNick(m.text); return;
      case MsgType::ListRooms: return send(p, roomList(p->version));
      case MsgType::CreateRoom: return onCreate(p, m);
      case MsgType::JoinRoom: return onJoin(p, m, false);
      case MsgType::JoinRandom: return onJoin(p, m, true);
      case MsgType::LeaveRoom: return onLeaveRoom(p);
      case MsgType::SetRoomProps: return onRoomProps(p, m);
      case MsgType::AddRoomProp: return onAddRoomProp(p, m);
      case MsgType::SetPlayerProps: return onPlayerProps(p, m);
      case MsgType::Instantiate: return onInstantiate(p, m);
      case MsgType::Destroy: return onDestroy(p, m);
      case MsgType::Rpc: return onRpc(p, m);
      case MsgType::Stream: return onStream(p, m);
      case MsgType::LoadScene: return onLoadScene(p, m);
      case MsgType::Ping: {
        Message pong;
        pong.type = MsgType::Pong;
        pong.time1 = m.time1;
        pong.time2 = now();
        return send(p, pong);
      }
      default: return;
    }
  }

  void onHello(Peer* p, const Message& m) {
    if (p->hello) return refuse(p, m.type, "a second hello");
    if (m.protocol != kProtocolVersion || !servesVersion(m.text)) {
      log("refused " + who(p) + ": a hello with protocol " + std::to_string(m.protocol) + " and game version " +
          quotedForLog(m.text) + from(p));
      ++stats.refused;
      std::string versions = cfg.schema.gameVersion;
      for (const std::string& v : cfg.schema.otherVersions) versions += " or " + v;
      return error(p, m.type, kVersionMismatch,
                   "this server runs protocol " + std::to_string(kProtocolVersion) + " and game version " + versions);
    }
    p->hello = true;
    p->version = m.text;
    p->nick = cappedNick(m.text2);
    // The list's counts: this server's, or the fleet's when it has one.
    const Message list = roomList(p->version);
    Message w;
    w.type = MsgType::Welcome;
    w.actor = list.actor;
    w.code = list.code;
    w.time1 = now();
    send(p, w);
    send(p, list);
    // Everyone else in the lobby counts one more player online.
    lobbyDirty = true;
  }

  // Answers with a plain error, not a refusal, so a message already under way when the player was
  // removed from its room does not count towards the drop.
  bool inRoom(Peer* p, MsgType context) {
    if (p->room) return true;
    error(p, context, kNotInRoom, "not in a room");
    return false;
  }
  // Needs p to be in a room: call inRoom() first.
  Player& self(Peer* p) { return p->room->players.at(p->actor); }
  bool isMaster(const Peer* p) const { return p->room && p->room->master == p->actor; }

  void onCreate(Peer* p, const Message& m) {
    if (p->room) return refuse(p, m.type, "creating a room while in one");
    // While a claim waits the peer has no room yet. Without this flag it could start a second
    // create, or join a room that the settled create would then take it out of step with.
    if (p->creating) return refuse(p, m.type, "creating a room while a create is under way");
    if (m.text.empty() || m.text.size() > kMaxRoomName)
      return error(p, m.type, kBadRoomOptions, "a room name must be 1 to 64 bytes");
    // Looks only at this server; for a fleet version the name is also claimed in the directory
    // before the room opens.
    if (rooms.count(roomKey(p->version, m.text))) return error(p, m.type, kRoomExists, "a room of that name exists");
    if (m.byte < 1 || m.byte > 16) return error(p, m.type, kBadRoomOptions, "a room holds 1 to 16 players");
    if (m.code < 0 || m.code > 300000) return error(p, m.type, kBadRoomOptions, "a player time-to-live of 0 to 300000 ms");
    // A full server may still accept a create in a fleet, because placement() can send it
    // elsewhere.
    if (!inFleet(p->version) && static_cast<int>(rooms.size()) >= cfg.maxRooms)
      return error(p, m.type, kTooManyRooms, "the server holds no more rooms");
    // Creation is the only time a creator's setting can be given, so the writer is not checked
    // here, unlike in onRoomProps().
    for (const auto& [k, v] : m.props) {
      auto entry = cfg.schema.roomProps.find(k);
      std::string why;
      if (entry == cfg.schema.roomProps.end()) return refuse(p, m.type, "a room property outside the vocabulary: " + quotedForLog(k));
      if (!checkValue(v, entry->second.type, why)) return refuse(p, m.type, why + " for " + quotedForLog(k));
    }
    for (const std::string& k : m.keys)
      if (!cfg.schema.roomProps.count(k)) return refuse(p, m.type, "a lobby key outside the vocabulary: " + quotedForLog(k));
    if (inFleet(p->version)) return placeCreate(p, m);
    openRoom(p, m);
  }

  // Reached straight from onCreate() or later from settle(). The room limit is checked here
  // because other rooms may have opened while the claim waited.
  void openRoom(Peer* p, const Message& m) {
    if (static_cast<int>(rooms.size()) >= cfg.maxRooms)
      return error(p, m.type, kTooManyRooms, "the server holds no more rooms");
    auto room = std::make_unique<Room>();
    room->name = m.text;
    room->version = p->version;
    room->maxPlayers = m.byte;
    room->ttlMs = m.code;
    room->props = m.props;
    room->lobbyKeys = m.keys;
    // Taken before the room moves into the map, which leaves the unique_ptr empty. The object
    // itself does not move, so the pointer stays good until closeRoom().
    Room* r = room.get();
    rooms.emplace(roomKey(r->version, r->name), std::move(room));
    roomOrder.push_back(r);
    log("room " + quotedForLog(r->name) + " created by 1 " + quotedForLog(p->nick));
    // The creator goes through the same path as a joiner and becomes actor 1 and master.
    enter(p, *r);
  }

  // Both forms try this server first and ask the fleet only when nothing here fits. A random join
  // takes the oldest room with a place. Inactive players still hold their places, so a room of 4
  // with 3 connected and 1 inactive is full.
  void onJoin(Peer* p, const Message& m, bool random) {
    if (p->room) return refuse(p, m.type, "joining a room while in one");
    if (p->creating) return refuse(p, m.type, "joining a room while a create is under way");
    Room* r = nullptr;
    if (random) {
      for (Room* c : roomOrder)
        if (c->version == p->version && static_cast<int>(c->players.size()) < c->maxPlayers) {
          r = c;
          break;
        }
      if (!r && inFleet(p->version) && joinElsewhere(p, m, nullptr)) return;
      if (!r) return error(p, m.type, kNoRoomAvailable, "no room has a free place");
    } else {
      auto it = rooms.find(roomKey(p->version, m.text));
      // A true result means the peer has already been answered, with a redirect or with an error,
      // so nothing more may be sent for this request.
      if (it == rooms.end() && inFleet(p->version) && joinElsewhere(p, m, &m.text)) return;
      if (it == rooms.end()) return error(p, m.type, kRoomNotFound, "no room of that name");
      r = it->second.get();
      if (static_cast<int>(r->players.size()) >= r->maxPlayers) return error(p, m.type, kRoomFull, "the room is full");
    }
    enter(p, *r);
  }

  // A new player: its snapshot, the log, the end of the replay, and "player joined" to the others.
  void enter(Peer* p, Room& r) {
    // All of this runs in one go, before another message is handled, so no change can slip in
    // between the snapshot and the log and be missed or seen twice.
    const int actor = r.nextActor++;
    Player& pl = r.players[actor];
    pl.actor = actor;
    pl.nick = p->nick;
    pl.peer = p;
    p->room = &r;
    p->actor = actor;
    const int oldMaster = r.master;
    // The new player is already in the map, so an active one is certain to be found. This makes
    // the first player master, and replaces a master who is inactive: if 1 and 2 are both silent
    // and 3 enters, 3 becomes master.
    if (r.master == 0 || !r.players.at(r.master).peer) r.master = lowestActive(r);
    Message j;
    j.type = MsgType::Joined;
    j.text = r.name;
    j.text2 = r.scene;
    j.actor = actor;
    j.code = r.master;
    j.byte = static_cast<uint8_t>(r.maxPlayers);
    j.time1 = now();
    j.props = r.props;
    // The list includes the new player and the inactive ones, with a flag for who is connected.
    for (auto& [a, other] : r.players) j.players.push_back({a, other.nick, other.peer != nullptr, other.props});
    send(p, j);
    // Replayed in the order the server accepted the events, after the snapshot, so an object's
    // creation comes before the calls made on it.
    for (const LogEntry& e : r.log) sendBytes({p}, e.bytes);
    Message done;
    done.type = MsgType::ReplayDone;
    // Tells the joiner how many events were replayed.
    done.actor = static_cast<int32_t>(r.log.size());
    send(p, done);
    Message joined;
    joined.type = MsgType::PlayerJoined;
    joined.players.push_back({actor, pl.nick, true, {}});
    broadcast(r, joined, p);
    // Not sent for a new room, where the old master is 0. The joiner has already read the new
    // master in its snapshot and hears it again here with the others.
    if (oldMaster != r.master && oldMaster != 0) announceMaster(r, oldMaster);
    if (actor > 1) {
      log("room " + quotedForLog(r.name) + ": " + std::to_string(actor) + " " + quotedForLog(pl.nick) + " joined (" +
          std::to_string(r.players.size()) + "/" + std::to_string(r.maxPlayers) + ")");
    }
    lobbyDirty = true;
    // Sends the directory the new player count; leave() does the same when a player goes.
    if (inFleet(r.version)) fleet->publish(lobbyEntry(r));
  }

  void onLeaveRoom(Peer* p) {
    if (!inRoom(p, MsgType::LeaveRoom)) return;
    Room* r = p->room;
    // Room and actor are taken first because leave() clears them in the peer. LeftRoom is sent
    // before that, and the messages leave() broadcasts then go only to those who stay.
    const int actor = p->actor;
    Message left;
    left.type = MsgType::LeftRoom;
    send(p, left);
    leave(*r, actor, LeaveReason::Left);
  }

  // Every property is checked before the first is written, so a message with one bad entry changes
  // nothing. The broadcast includes the sender, which thus sees its own change in the same order
  // as everyone else.
  void onRoomProps(Peer* p, const Message& m) {
    if (!inRoom(p, m.type)) return;
    for (const auto& [k, v] : m.props) {
      auto entry = cfg.schema.roomProps.find(k);
      std::string why;
      if (entry == cfg.schema.roomProps.end()) return refuse(p, m.type, "a room property outside the vocabulary: " + quotedForLog(k));
      if (!checkValue(v, entry->second.type, why)) return refuse(p, m.type, why + " for " + quotedForLog(k));
      if (entry->second.writer == Writer::Creator)
        return refuse(p, m.type, "a write to the creator's room setting " + quotedForLog(k) + " after creation");
      if (entry->second.writer == Writer::Master && !isMaster(p))
        return refuse(p, m.type, "a write of " + quotedForLog(k) + " by a player who is not the master");
    }
    for (const auto& [k, v] : m.props) p->room->props[k] = v;
    Message out;
    out.type = MsgType::RoomPropsChanged;
    out.actor = p->actor;
    out.props = m.props;
    broadcast(*p->room, out);
  }

  void onAddRoomProp(Peer* p, const Message& m) {
    if (!inRoom(p, m.type)) return;
    auto entry = cfg.schema.roomProps.find(m.text);
    if (entry == cfg.schema.roomProps.end() || !entry->second.counter)
      return refuse(p, m.type, "an add to " + quotedForLog(m.text) + ", which is not a counter");
    // The only change a counter takes is a kill's point: from the master, or from a player
    // the kill credits (one who sent the credit call to a view of another).
    if (m.code != 1)
      return refuse(p, m.type, "an add of " + std::to_string(m.code) + " to " + quotedForLog(m.text) + ", not one point");
    if (!isMaster(p) && !entry->second.addsFromAnyone) {
      auto& owed = p->room->credits[p->actor];
      if (owed.empty())
        return refuse(p, m.type, "an add to " + quotedForLog(m.text) + " with no kill to credit it");
      owed.pop_front();
    }
    NetValue& v = p->room->props[m.text];
    const int64_t was = std::holds_alternative<int32_t>(v) ? std::get<int32_t>(v) : 0;
    const int64_t sum = was + m.code;
    if (sum > std::numeric_limits<int32_t>::max() || sum < std::numeric_limits<int32_t>::min())
      return refuse(p, m.type, "an add that overflows " + quotedForLog(m.text));
    v = static_cast<int32_t>(sum);
    Message out;
    out.type = MsgType::RoomPropsChanged;
    out.actor = p->actor;
    out.props[m.text] = v;
    broadcast(*p->room, out);
  }

  // A player can write only its own properties: the actor comes from the connection, not from the
  // message. As with room properties, all entries are checked before any is written.
  void onPlayerProps(Peer* p, const Message& m) {
    if (!inRoom(p, m.type)) return;
    for (const auto& [k, v] : m.props) {
      auto entry = cfg.schema.playerProps.find(k);
      std::string why;
      if (entry == cfg.schema.playerProps.end()) return refuse(p, m.type, "a player property outside the vocabulary: " + quotedForLog(k));
      if (!checkValue(v, entry->second, why)) return refuse(p, m.type, why + " for " + quotedForLog(k));
    }
    Player& pl = self(p);
    for (const auto& [k, v] : m.props) pl.props[k] = v;
    Message out;
    out.type = MsgType::PlayerPropsChanged;
    out.actor = p->actor;
    out.props = m.props;
    broadcast(*p->room, out);
  }

  // The log keeps what a joiner needs to rebuild each view: its instantiation, its last
  // logPerView buffered calls, and once it has ended (a collapse) only that. Past logCap the
  // oldest buffered call that is not an end leaves; ends and instantiations are fewer than
  // the cap, so nothing pushes them out.
  void appendLog(Room& r, int view, const Message& m, bool essential, bool passing = false) {
    if (r.ended.count(view)) return;  // relayed only: the view's end is what a joiner sees
    if (!essential) {
      size_t ofView = 0;
      for (const LogEntry& e : r.log) ofView += e.view == view && !e.essential ? 1 : 0;
      if (ofView >= cfg.logPerView &&
          !eraseFirst(r, [view](const LogEntry& e) { return e.view == view && e.passing; }))
        eraseFirst(r, [view](const LogEntry& e) { return e.view == view && !e.essential; });
    }
    if (r.log.size() >= cfg.logCap && !eraseFirst(r, [](const LogEntry& e) { return e.passing; }) &&
        !eraseFirst(r, [](const LogEntry& e) { return !e.essential; })) {
      if (!r.warnedLogFull)
        log("room " + quotedForLog(r.name) + ": the log holds " + std::to_string(cfg.logCap) +
            " events that are all needed; later ones are relayed but not kept for joiners");
      r.warnedLogFull = true;
      return;
    }
    r.log.push_back({view, essential, passing, encode(m)});
  }
  template <class F>
  static bool eraseFirst(Room& r, F match) {
    auto it = std::find_if(r.log.begin(), r.log.end(), match);
    if (it == r.log.end()) return false;
    r.log.erase(it);
    return true;
  }
  // A view's end: its earlier passing calls go; the rest (its instantiation, the call that
  // began a collapse, a car's knock-off) stay, for a joiner rebuilds the view from them.
  void endView(Room& r, int view, const Message& m) {
    if (r.ended.count(view)) return;
    std::erase_if(r.log, [view](const LogEntry& e) { return e.view == view && e.passing; });
    appendLog(r, view, m, true);
    r.ended.insert(view);
  }
  void dropLogOf(Room& r, int view) {
    std::erase_if(r.log, [view](const LogEntry& e) { return e.view == view; });
    r.ended.erase(view);
  }

  void onInstantiate(Peer* p, const Message& m) {
    if (!inRoom(p, m.type)) return;
    Room& r = *p->room;
    Player& pl = self(p);
    if (!cfg.schema.templates.count(m.text)) return refuse(p, m.type, "an unknown template " + quotedForLog(m.text));
    if ((m.view >> kViewBits) != p->actor || (m.view & ((1 << kViewBits) - 1)) == 0)
      return refuse(p, m.type, "a view id " + std::to_string(m.view) + " outside the sender's range");
    if (r.views.count(m.view)) return refuse(p, m.type, "a duplicate view id " + std::to_string(m.view));
    if (pl.liveViews >= cfg.schema.maxObjectsPerPlayer)
      return refuse(p, m.type, "more than " + std::to_string(cfg.schema.maxObjectsPerPlayer) + " live objects");
    r.views[m.view] = View{p->actor, cfg.schema.sharedTemplates.count(m.text) > 0};
    ++pl.liveViews;
    Message out = m;
    out.type = MsgType::Instantiated;
    out.actor = p->actor;
    appendLog(r, m.view, out, true);
    broadcast(r, out, p);
  }

  void onDestroy(Peer* p, const Message& m) {
    if (!inRoom(p, m.type)) return;
    Room& r = *p->room;
    const bool scene = m.view > 0 && m.view < kSceneViewLimit;
    auto it = r.views.find(m.view);
    if (!scene && it == r.views.end()) return refuse(p, m.type, "a destroy of no live view " + std::to_string(m.view));
    if (!isMaster(p) && (scene || (it->second.owner != p->actor && !it->second.shared)))
      return refuse(p, m.type, "a destroy of view " + std::to_string(m.view) + ", which the sender does not own");
    Message out;
    out.type = MsgType::Destroyed;
    out.actor = p->actor;
    out.view = m.view;
    dropLogOf(r, m.view);
    if (scene) {
      endView(r, m.view, out);  // a removed scene object stays removed for joiners
    } else {
      if (auto owner = r.players.find(it->second.owner); owner != r.players.end()) --owner->second.liveViews;
      r.views.erase(it);
    }
    broadcast(r, out, p);
  }

  bool viewExists(const Room& r, int view) const {
    return cfg.schema.sceneViewExists(view) || r.views.count(view);
  }

  void onRpc(Peer* p, const Message& m) {
    if (!inRoom(p, m.type)) return;
    Room& r = *p->room;
    if (m.byte > static_cast<uint8_t>(Target::AllBuffered)) return refuse(p, m.type, "an unknown target");
    if (!viewExists(r, m.view)) return refuse(p, m.type, "a remote call to no live view " + std::to_string(m.view));
    const Target target = static_cast<Target>(m.byte);
    const std::string why = checkCall(cfg.schema, m.text, target, m.values, p->actor);
    if (!why.empty()) return refuse(p, m.type, why + " (" + escapeForLog(m.text, 64) + ")");
    const RemoteCallEntry& entry = cfg.schema.calls.at(m.text);
    auto view = r.views.find(m.view);
    const bool toOther = view != r.views.end() && view->second.owner != p->actor;
    if (entry.boundedArg && toOther && std::get<float>(m.values[*entry.boundedArg]) > entry.maxToOthers)
      return refuse(p, m.type, "a " + m.text + " of " + std::to_string(std::get<float>(m.values[*entry.boundedArg])) +
                                   " to another's view, over its maximum " + std::to_string(entry.maxToOthers));
    if (target == Target::AllBuffered) {
      const auto t = Clock::now();
      if (t - p->bufferedWindowStart >= std::chrono::seconds(1)) p->bufferedWindowStart = t, p->bufferedCount = 0;
      if (++p->bufferedCount > cfg.maxBufferedPerSecond)
        return refuse(p, m.type, "more than " + std::to_string(cfg.maxBufferedPerSecond) + " buffered calls a second");
    }
    if (toOther && m.text == cfg.schema.creditCall) {
      auto& owed = r.credits[p->actor];
      if (std::find(owed.begin(), owed.end(), m.view) == owed.end()) owed.push_back(m.view);
      if (owed.size() > 64) owed.pop_front();
    }
    Message out = m;
    out.type = MsgType::RpcIn;
    out.actor = p->actor;
    if (target == Target::AllBuffered) {
      if (entry.ends) endView(r, m.view, out);
      else appendLog(r, m.view, out, false, entry.passing);
    }
    broadcast(r, out, target == Target::Others ? p : nullptr);
  }

  void onStream(Peer* p, const Message& m) {
    if (!inRoom(p, m.type)) return;
    Room& r = *p->room;
    const bool scene = m.view > 0 && m.view < kSceneViewLimit;
    auto it = r.views.find(m.view);
    // Streams travel apart from the reliable channel: one can beat its own view's
    // instantiation. That is dropped quietly; only another's view is refused.
    if (!scene && it == r.views.end() && (m.view >> kViewBits) == p->actor) return;
    const bool mine = scene ? isMaster(p) : (it != r.views.end() && it->second.owner == p->actor);
    if (!mine) return refuse(p, m.type, "a stream of view " + std::to_string(m.view) + ", which the sender does not own");
    if (const std::string why = cfg.schema.checkStreamFields(m.values); !why.empty())
      return refuse(p, m.type, why + " (view " + std::to_string(m.view) + ")");
    Message out = m;
    out.type = MsgType::StreamIn;
    out.actor = p->actor;
    sendBytes(members(r, p), encode(out), true);
  }

  void onLoadScene(Peer* p, const Message& m) {
    if (!inRoom(p, m.type)) return;
    if (!isMaster(p)) return refuse(p, m.type, "a scene load by a player who is not the master");
    if (!cfg.schema.scenes.count(m.text)) return refuse(p, m.type, "a scene load of " + quotedForLog(m.text) + ", which is not a town");
    // Kept so that a later joiner gets the current scene in its snapshot; those in the room get
    // the message below.
    p->room->scene = m.text;
    Message out;
    out.type = MsgType::SceneLoad;
    out.text = m.text;
    broadcast(*p->room, out, p);
  }

  // [SECTION] leaving and time-outs
  int lowestActive(const Room& r) const {
    // The map is ordered by actor number, so the first connected player is the lowest. 0 means
    // that nobody is connected.
    for (const auto& [a, pl] : r.players)
      if (pl.peer) return a;
    return 0;
  }
  void announceMaster(Room& r, int oldMaster) {
    Message m;
    m.type = MsgType::MasterChanged;
    m.actor = r.master;
    broadcast(r, m);
    log("room " + quotedForLog(r.name) + ": master " + std::to_string(oldMaster) + " -> " + std::to_string(r.master));
  }
  // Used when the master falls silent but keeps its place. If nobody is connected, the old master
  // stays until someone enters or it leaves.
  void electMaster(Room& r) {
    const int next = lowestActive(r);
    if (next == r.master || next == 0) return;
    const int old = r.master;
    r.master = next;
    announceMaster(r, old);
  }

  // Its views' destroys, the new master if it was the master, then "player left".
  void leave(Room& r, int actor, LeaveReason reason) {
    // May destroy r, when the last player goes, so a caller must not use the room afterwards. A
    // player already gone is ignored.
    auto it = r.players.find(actor);
    if (it == r.players.end()) return;
    // Cleared before the player is erased, so the peer is back in the lobby and can join again. An
    // inactive player has no peer to clear.
    if (it->second.peer) it->second.peer->room = nullptr, it->second.peer->actor = 0;
    r.players.erase(it);
    for (auto v = r.views.begin(); v != r.views.end();) {
      if (v->second.owner != actor) {
        ++v;
        continue;
      }
      // Views go before the "player left" message, so the others never hold an object whose owner
      // they have been told is gone.
      dropLogOf(r, v->first);
      Message d;
      d.type = MsgType::Destroyed;
      d.actor = actor;
      d.view = v->first;
      broadcast(r, d);
      v = r.views.erase(v);
    }
    if (r.players.empty()) {
      log("room " + quotedForLog(r.name) + ": " + std::to_string(actor) + " left (" + reasonText(reason) + ")");
      closeRoom(r);
      return;
    }
    // If 1 is master, 2 is inactive and 3 is connected, then 1 leaving makes 3 master. If only 2
    // is left, 2 becomes master although inactive, so that the master is always a player of the
    // room.
    if (r.master == actor || !r.players.count(r.master) || !r.players.at(r.master).peer) {
      const int old = r.master;
      r.master = lowestActive(r);
      if (r.master == 0) r.master = r.players.begin()->first;
      if (r.master != old) announceMaster(r, old);
    }
    Message left;
    left.type = MsgType::PlayerLeft;
    left.actor = actor;
    left.byte = static_cast<uint8_t>(reason);
    broadcast(r, left);
    log("room " + quotedForLog(r.name) + ": " + std::to_string(actor) + " left (" + reasonText(reason) + ")");
    lobbyDirty = true;
    if (inFleet(r.version)) fleet->publish(lobbyEntry(r));
  }
  static std::string reasonText(LeaveReason r) {
    return r == LeaveReason::Left ? "left" : r == LeaveReason::Timeout ? "timeout" : "dropped";
  }
  // The order matters: the directory, the order list and the map key all need r, and erasing the
  // map entry destroys it.
  void closeRoom(Room& r) {
    log("room " + quotedForLog(r.name) + " closed");
    if (inFleet(r.version)) fleet->withdraw(r.name);
    std::erase(roomOrder, &r);
    rooms.erase(roomKey(r.version, r.name));  // r dies here
    lobbyDirty = true;
  }

  // Tells a deliberate goodbye from a silent loss by the data sent with the disconnect. A goodbye,
  // or a room with no time-to-live, removes the player at once.
  void disconnected(ENetPeer* e, uint32_t data) {
    auto it = peers.find(e);
    if (it == peers.end()) return;
    Peer* p = it->second.get();
    if (p->room) {
      Room& r = *p->room;
      Player& pl = self(p);
      if (data == kGoodbye || r.ttlMs == 0) {
        leave(r, p->actor, data == kGoodbye ? LeaveReason::Left : LeaveReason::Timeout);
      } else {
        // Silent: the player stays inactive for the room's time-to-live, then leaves.
        pl.peer = nullptr;
        pl.inactiveSince = Clock::now();
        // Runs after the peer is cleared, or the silent player could be chosen again.
        if (r.master == pl.actor) electMaster(r);
      }
    }
    // Destroys the Peer, so no room may still point to it; both branches above have seen to that.
    peers.erase(it);
    lobbyDirty = true;
  }

  static std::string addressText(const ENetAddress& a) {
    char ip[64] = "?";
    enet_address_get_host_ip(&a, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(a.port);
  }

  // A new connection: turned away past maxPerAddress from its address; past maxPeers it takes
  // the slot of the lobby peer silent the longest, or is turned away when every peer plays.
  void connected(ENetPeer* e) {
    const std::string address = addressText(e->address);
    size_t fromThere = 0;
    for (const auto& [other, p] : peers) fromThere += other->address.host == e->address.host ? 1 : 0;
    if (fromThere >= cfg.maxPerAddress) {
      ++stats.turnedAway;
      log("turned away a connection from " + address + ": " + std::to_string(fromThere) +
          " connections from that address already");
      enet_peer_disconnect_now(e, kTurnedAway);
      return;
    }
    if (peers.size() >= cfg.maxPeers) {
      Peer* idlest = nullptr;
      for (auto& [other, p] : peers)
        if (!p->room && !p->creating && (!idlest || p->lastHeard < idlest->lastHeard)) idlest = p.get();
      ++stats.turnedAway;
      if (!idlest) {
        log("turned away a connection from " + address + ": all " + std::to_string(cfg.maxPeers) + " places are in rooms");
        enet_peer_disconnect_now(e, kTurnedAway);
        return;
      }
      log("dropped " + who(idlest) + ": its place went to a new connection" + from(idlest));
      ENetPeer* old = idlest->enet;
      peers.erase(old);
      enet_peer_disconnect_now(old, kTurnedAway);
      lobbyDirty = true;
    }
    auto p = std::make_unique<Peer>();
    p->enet = e;
    p->address = address;
    p->connectedAt = p->windowStart = p->lastHeard = Clock::now();
    p->serial = nextSerial++;
    enet_peer_timeout(e, 32, static_cast<enet_uint32>(cfg.peerTimeoutMinMs), static_cast<enet_uint32>(cfg.peerTimeoutMaxMs));
    // Streams must not be thinned by ENet's throttle when loss raises the round trip: a
    // receiver drops only older updates of a view, never a newer one.
    enet_peer_throttle_configure(e, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
    peers[e] = std::move(p);
  }

  void timers() {
    const auto t = Clock::now();
    for (auto& [e, p] : peers)
      if (!p->hello && t - p->connectedAt > std::chrono::milliseconds(cfg.helloTimeoutMs)) {
        log("dropped " + who(p.get()) + ": no hello within " + std::to_string(cfg.helloTimeoutMs) + " ms" + from(p.get()));
        enet_peer_disconnect(e, 0);
        p->connectedAt = t + std::chrono::hours(1);  // once
      } else if (p->hello && !p->room && !p->creating && t - p->lastHeard > std::chrono::milliseconds(cfg.lobbyIdleMs)) {
        log("dropped " + who(p.get()) + ": silent in the lobby for " + std::to_string(cfg.lobbyIdleMs) + " ms" + from(p.get()));
        enet_peer_disconnect(e, 0);
        p->lastHeard = t + std::chrono::hours(1);  // once
      }
    std::vector<std::pair<Room*, int>> expired;
    for (Room* r : roomOrder)
      for (auto& [a, pl] : r->players)
        if (!pl.peer && t - pl.inactiveSince > std::chrono::milliseconds(r->ttlMs)) expired.push_back({r, a});
    for (auto [r, a] : expired) leave(*r, a, LeaveReason::Timeout);
    if (fleet) fleetTimers(t);
    if (lobbyDirty && t - lastLobbyPush > std::chrono::milliseconds(250)) {
      lobbyDirty = false;
      lastLobbyPush = t;
      pushLobby();
    }
  }

  // [SECTION] the fleet: placement, redirects, the fleet's lobby
  int playersInRooms() const {
    // Counts inactive players too, since they still hold places.
    int n = 0;
    for (const Room* r : roomOrder) n += static_cast<int>(r->players.size());
    return n;
  }
  // Null when the connection has gone. Serials are not reused, so a new connection on the same
  // ENet peer is not mistaken for the old one.
  Peer* peerBySerial(uint64_t serial) {
    for (auto& [e, p] : peers)
      if (p->serial == serial) return p.get();
    for (auto& p : unconnected)
      if (p->serial == serial) return p.get();
    return nullptr;
  }
  // Only tells the client where to go and whether to create or join there; the client makes the
  // move itself.
  void redirect(Peer* p, const std::string& server, const std::string& room, RedirectOp op) {
    Message r;
    r.type = MsgType::Redirect;
    r.text = server;
    r.text2 = room;
    r.byte = op;
    send(p, r);
    log("redirected " + who(p) + " to " + server + " to " + (op == kRedirectCreate ? "create " : "join ") +
        quotedForLog(room));
  }

  // The fleet's lobby: this server's rooms as they are now, the others' as the directory last
  // read them, in name order; the counts are the whole fleet's.
  Message fleetRoomList(const FleetSnapshot& snap) const {
    const std::string me = fleet->self();
    std::vector<RoomInfo> all;
    const std::string& version = cfg.schema.gameVersion;
    for (const Room* r : roomOrder)
      if (r->version == version) all.push_back(lobbyEntry(*r));
    // The directory may lag behind this server, so its entries for this server are left out, and
    // so is any name that is open here. Without this a room could be listed twice.
    for (const FleetRoom& fr : snap.rooms)
      if (fr.server != me && !rooms.count(roomKey(version, fr.info.name))) all.push_back(fr.info);
    std::sort(all.begin(), all.end(), [](const RoomInfo& a, const RoomInfo& b) { return a.name < b.name; });
    size_t online = onlinePlayers(version);
    for (const FleetServer& s : snap.servers)
      if (s.address != me) online += static_cast<size_t>(std::max(0, s.online));
    Message m;
    m.type = MsgType::RoomList;
    m.actor = static_cast<int32_t>(online);
    // Counted before the list is cut to kMaxListed, so the client sees the true total.
    m.code = static_cast<int32_t>(all.size());
    if (all.size() > kMaxListed) all.resize(kMaxListed);
    m.rooms = std::move(all);
    return m;
  }

  // The least-loaded server of the fleet (players in rooms); a tie stays here. Empty: none
  // has room.
  std::string placement() const {
    const std::string me = fleet->self();
    auto snap = fleet->snapshot();
    // Creates still waiting for a claim count as rooms, so a burst of them cannot all be placed
    // here on the same last free place.
    const bool fullHere = static_cast<int>(rooms.size() + pendingCreates.size()) >= cfg.maxRooms;
    std::string best = fullHere ? "" : me;
    // A full server starts with no choice, so the first other server is taken and then only a
    // lower load replaces it. With 5 players here and others at 5 and 3, the one at 3 wins; with
    // only the one at 5, the room stays here.
    int bestLoad = fullHere ? std::numeric_limits<int>::max() : playersInRooms();
    if (!snap->live) return best;
    for (const FleetServer& s : snap->servers)
      if (s.address != me && (best.empty() || s.load < bestLoad)) best = s.address, bestLoad = s.load;
    return best;
  }

  void placeCreate(Peer* p, const Message& m) {
    if (rooms.count(roomKey(p->version, m.text))) return error(p, m.type, kRoomExists, "a room of that name exists");
    // Catches a second create of the same name on this server while the first still waits, when
    // the room is not yet in the table.
    for (const auto& [t, pc] : pendingCreates)
      if (pc.m.text == m.text) return error(p, m.type, kRoomExists, "a room of that name exists");
    const std::string target = placement();
    if (target.empty()) return error(p, m.type, kTooManyRooms, "the fleet holds no more rooms");
    const uint64_t ticket = nextTicket++;
    // Stored before the claim is made. The answer comes back through takeClaims() under the same
    // ticket, and settle() finishes the create with the saved message.
    pendingCreates[ticket] = {p->serial, m};
    p->creating = true;
    fleet->claim(ticket, m.text, target);
  }

  void settle(const Claim& c) {
    auto it = pendingCreates.find(c.ticket);
    // A ticket is settled once; an answer to one no longer held is ignored.
    if (it == pendingCreates.end()) return;
    PendingCreate pc = std::move(it->second);
    pendingCreates.erase(it);
    Peer* p = peerBySerial(pc.peer);
    if (!p) {
      // Without this the name would stay taken in the fleet with no room behind it.
      if (c.result == ClaimResult::Here) fleet->withdraw(pc.m.text);  // its creator went away
      return;
    }
    // Cleared before the outcome is acted on, so the peer can try again after an error.
    p->creating = false;
    switch (c.result) {
      case ClaimResult::Taken: return error(p, pc.m.type, kRoomExists, "a room of that name exists");
      case ClaimResult::There: return redirect(p, c.server, pc.m.text, kRedirectCreate);
      case ClaimResult::Here:
      // With no answer from the directory the room is opened here anyway, as on a server that
      // stands alone.
      case ClaimResult::Unavailable:
        if (rooms.count(roomKey(p->version, pc.m.text))) return error(p, pc.m.type, kRoomExists, "a room of that name exists");
        return openRoom(p, pc.m);
    }
  }

  // A room of another server: named, or (name null) any with a free place.
  bool joinElsewhere(Peer* p, const Message& m, const std::string* name) {
    auto snap = fleet->snapshot();
    // An out-of-date directory is not used; the caller then reports its own result.
    if (!snap->live) return false;
    const std::string me = fleet->self();
    for (const FleetRoom& fr : snap->rooms) {
      if (fr.server == me) continue;
      const bool free = fr.info.players < fr.info.maxPlayers;
      if (name && fr.info.name == *name) {
        // A full room that was asked for by name ends the search, for the name belongs to that
        // room; a random join just moves on to the next.
        if (!free) {
          error(p, m.type, kRoomFull, "the room is full");
          return true;
        }
        redirect(p, fr.server, fr.info.name, kRedirectJoin);
        return true;
      }
      if (!name && free) {
        redirect(p, fr.server, fr.info.name, kRedirectJoin);
        return true;
      }
    }
    return false;
  }

  void fleetTimers(Clock::time_point t) {
    // Claims are settled in timers() and not in a callback, so rooms change only on the thread
    // that runs the pass.
    for (const Claim& c : fleet->takeClaims()) settle(c);
    if (fleet->changed()) lobbyDirty = true;
    if (t - lastLoad > std::chrono::milliseconds(250)) {
      lastLoad = t;
      fleet->load(playersInRooms(), static_cast<int>(onlinePlayers(cfg.schema.gameVersion)));
    }
  }
};

RoomServer::RoomServer(ServerConfig config) : config_(std::move(config)) {}

// The thread uses impl_, so it must be joined before the members are destroyed.
RoomServer::~RoomServer() { stop(); }

bool RoomServer::start(std::string& why) {
  ensureEnet();
  ENetAddress address{};
  if (config_.bindAddress.find(':') != std::string::npos) {
    // ENet 1.3 (Debian 12's libenet7) keeps an address as 32 bits: IPv4 only.
    why = "cannot bind " + config_.bindAddress + ": this server's ENet (1.3) speaks IPv4 only";
    return false;
  }
  if (enet_address_set_host_ip(&address, config_.bindAddress.c_str()) != 0) {
    why = "not an address: " + config_.bindAddress;
    return false;
  }
  address.port = config_.port;
  impl_ = std::make_unique<Impl>(*this, config_);
  started_ = Clock::now();
  impl_->host = enet_host_create(&address, config_.maxPeers + config_.spareSlots, 2, 0, 0);
  if (!impl_->host) {
    why = config_.bindAddress + ":" + std::to_string(config_.port) + " is in use or cannot be bound";
    impl_.reset();
    return false;
  }
  // ENet would reassemble a message of up to 32 MB before the 4 KiB rule sees it: nothing
  // larger than a client message is ever put together, and little waits per peer.
  impl_->host->maximumPacketSize = kMaxClientMessage;
  impl_->host->maximumWaitingData = 16 * kMaxClientMessage;
  ENetAddress bound{};
  enet_socket_get_address(impl_->host->socket, &bound);
  port_ = bound.port;
  return true;
}

void RoomServer::service(int timeoutMs) {
  std::lock_guard lock(mutex_);
  if (!impl_) return;
  if (impl_->fleet && !impl_->fleetStarted) {
    // On the first pass, so a program's "listening on" line comes before the directory's.
    impl_->fleetStarted = true;
    impl_->fleet->started(port_);
  }
  ENetEvent ev;
  int r = enet_host_service(impl_->host, &ev, static_cast<enet_uint32>(timeoutMs));
  while (r > 0) {
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT: impl_->connected(ev.peer); break;
      case ENET_EVENT_TYPE_RECEIVE: {
        auto it = impl_->peers.find(ev.peer);
        if (it != impl_->peers.end()) impl_->receive(it->second.get(), ev.packet->data, ev.packet->dataLength);
        enet_packet_destroy(ev.packet);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: impl_->disconnected(ev.peer, ev.data); break;
      case ENET_EVENT_TYPE_NONE: break;
    }
    r = enet_host_check_events(impl_->host, &ev);
  }
  impl_->timers();
  boundResends(impl_->host);
  enet_host_flush(impl_->host);
}

// Runs a message through the same path as a network one, without a socket or start(). The number
// is cut to 0 to 7, so 9 means peer 1; peers up to that number are made as needed and kept between
// calls.
void RoomServer::inject(int peer, const uint8_t* data, size_t size) {
  std::lock_guard lock(mutex_);
  if (!impl_) impl_ = std::make_unique<Impl>(*this, config_);
  auto& list = impl_->unconnected;
  peer &= 7;
  while (static_cast<int>(list.size()) <= peer) {
    auto p = std::make_unique<Impl::Peer>();
    p->connectedAt = p->windowStart = Clock::now();
    p->serial = impl_->nextSerial++;
    list.push_back(std::move(p));
  }
  impl_->receive(list[static_cast<size_t>(peer)].get(), data, size);
  impl_->timers();
}

void RoomServer::shutdown(int ms) {
  std::lock_guard lock(mutex_);
  if (!impl_ || !impl_->host) return;
  size_t told = 0;
  for (auto& [e, p] : impl_->peers) enet_peer_disconnect(e, kServerStopping), ++told;
  impl_->log("stopping: told " + std::to_string(told) + " connections");
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  ENetEvent ev;
  while (!impl_->peers.empty() && Clock::now() < end) {
    if (enet_host_service(impl_->host, &ev, 10) <= 0) continue;
    if (ev.type == ENET_EVENT_TYPE_DISCONNECT) impl_->disconnected(ev.peer, ev.data);
    if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
  }
  enet_host_flush(impl_->host);
}

// Call after a successful start(). Each pass waits at most 2 ms for an event and then gives up the
// lock, so other threads get a turn and stop() is noticed soon.
void RoomServer::startThread() {
  stop_ = false;
  thread_ = std::thread([this] {
    while (!stop_) service(2);
  });
}

// May be called twice, or with no thread running. It ends the loop but keeps the rooms and the
// socket.
void RoomServer::stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

// Read without the loop's lock, so a caller on another thread never waits for a pass.
double RoomServer::serverTime() const {
  // Seconds since start(), scaled by the configured rate: after 10 seconds at a rate of 1.5 it
  // reads 15. It uses a steady clock, so a change of the system time does not move it.
  return std::chrono::duration<double>(Clock::now() - started_).count() * config_.clockRate;
}

ServerStats RoomServer::stats() const {
  std::lock_guard lock(mutex_);
  if (!impl_) return {};
  ServerStats s = impl_->stats;
  s.rooms = impl_->rooms.size();
  s.peers = impl_->peers.size();
  for (const auto& [n, r] : impl_->rooms) s.players += r->players.size(), s.logged += r->log.size();
  return s;
}

}  // namespace stomp::net
