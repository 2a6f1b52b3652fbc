// The client session.
//
// [SECTION] connection and polling
// [SECTION] rooms, properties, objects (the sending side)
// [SECTION] handling what the server sent, in its order
// [SECTION] remote calls and streams in
// [SECTION] time, dump
#include "platform/net/NetSession.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/net/NetworkedObject.h"

namespace stomp {

using net::Message;
using net::MsgType;

namespace {

// Read from the steady clock, so a change of the wall clock cannot move it. Its zero point means
// nothing by itself, so the session works with differences from clockBase_.
double monotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A made view's id is the actor number shifted up by these bits, plus a counter below them. That
// leaves 1,048,575 ids per actor, and actor 1's first id, 1048577, is already far above the scene
// ids under 1000.
constexpr int kViewBits = 20;

// False means the value cannot travel: an object that no longer resolves, has no NetworkedObject,
// or whose view is not in the table. Without a runtime every object argument fails that way.
bool toNet(const Value& v, net::NetValue& out, const std::map<int, NetView>& views, Runtime* rt) {
  switch (typeOf(v)) {
    case ValueType::None: out = std::monostate{}; return true;
    case ValueType::Int: out = static_cast<int32_t>(std::get<int>(v)); return true;
    case ValueType::Float: out = std::get<float>(v); return true;
    case ValueType::Bool: out = std::get<bool>(v); return true;
    case ValueType::String: out = std::get<std::string>(v); return true;
    case ValueType::Vector3: out = std::get<Vec3>(v); return true;
    case ValueType::Quaternion: out = std::get<Quat>(v); return true;
    case ValueType::Player: out = std::get<PlayerRef>(v); return true;
    case ValueType::Object: {
      // A scene object travels as the view id of its networked object.
      GameObject* obj = rt ? rt->resolve(std::get<ObjectHandle>(v)) : nullptr;
      auto* n = obj ? obj->getComponent<NetworkedObject>() : nullptr;
      if (!n || !views.count(n->viewId)) return false;
      out = net::ViewRef{n->viewId};
      return true;
    }
  }
  return false;
}

// The reverse of toNet, except that it cannot fail. A byte widens to int, and a view that has no
// entry or no object here becomes an empty handle, so the receiver must be ready for one.
Value fromNet(const net::NetValue& v, const std::map<int, NetView>& views) {
  switch (net::typeOf(v)) {
    case net::NetType::Int: return static_cast<int>(std::get<int32_t>(v));
    case net::NetType::Float: return std::get<float>(v);
    case net::NetType::Bool: return std::get<bool>(v);
    case net::NetType::String: return std::get<std::string>(v);
    case net::NetType::Byte: return static_cast<int>(std::get<uint8_t>(v));
    case net::NetType::Vector3: return std::get<Vec3>(v);
    case net::NetType::Quaternion: return std::get<Quat>(v);
    case net::NetType::Player: return std::get<PlayerRef>(v);
    case net::NetType::View: {
      auto it = views.find(std::get<net::ViewRef>(v).id);
      if (it != views.end() && it->second.object) return it->second.object->gameObject().handle();
      return ObjectHandle{};
    }
    case net::NetType::None: break;
  }
  return std::monostate{};
}

}  // namespace

std::string_view toString(ConnectionState s) {
  switch (s) {
    case ConnectionState::Disconnected: return "disconnected";
    case ConnectionState::Connecting: return "connecting";
    case ConnectionState::Connected: return "connected";
    case ConnectionState::Disconnecting: return "disconnecting";
    case ConnectionState::Initialising: return "initialising";
  }
  return "?";
}

std::string_view toString(ClientState s) {
  switch (s) {
    case ClientState::PeerCreated: return "peer created";
    case ClientState::Connecting: return "connecting";
    case ClientState::ConnectedToServer: return "in lobby";
    case ClientState::Joining: return "joining";
    case ClientState::Joined: return "joined";
    case ClientState::Leaving: return "leaving";
    case ClientState::Disconnecting: return "disconnecting";
    case ClientState::Disconnected: return "disconnected";
  }
  return "?";
}

// Local times are counted from here, so the times put into pings are seconds since the session was
// made.
NetSession::NetSession() : clockBase_(monotonicSeconds()) {}

// The goodbye goes out at once and raises no event, so no listener is called from here. A vanished
// session skips it, as the server must not hear from it again.
NetSession::~NetSession() {
  if (host_) {
    if (peer_ && !vanished_) {
      enet_peer_disconnect_now(peer_, net::kGoodbye);
    }
    enet_host_destroy(host_);
  }
  // Stopped last, so that the embedded server is still running when this client's goodbye is sent.
  if (embedded_) embedded_->stop();
}

// A listener already in the list is not added again, or it would hear each event twice.
void NetSession::addListener(NetListener* l) {
  if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}
void NetSession::removeListener(NetListener* l) { std::erase(listeners_, l); }

// [SECTION] connection and polling
bool NetSession::ensureEmbeddedServer(std::string& host, uint16_t& port) {
  // The server is started by the first connect() that needs it and kept for later ones. On success
  // host and port say where to dial.
  host = "127.0.0.1";
  if (embedded_) {
    port = embedded_->port();
    return true;
  }
  if (!schema_) {
    Log::error("net: no vocabulary for the embedded room server");
    return false;
  }
  net::ServerConfig cfg;
  cfg.schema = *schema_;
  cfg.port = embeddedPort_;
  cfg.log = [](const std::string& line) { std::printf("room server: %s\n", line.c_str()), std::fflush(stdout); };
  auto server = std::make_unique<net::RoomServer>(cfg);
  std::string why;
  if (!server->start(why)) {
    // With a fixed port, a failed start is taken to mean that a server already listens there, and
    // this client joins it. With port 0 there is no known port to fall back to, so the failure is
    // final.
    if (embeddedPort_ != 0) {
      Log::info("room server: 127.0.0.1:" + std::to_string(embeddedPort_) + " in use, joining it");
      port = embeddedPort_;
      return true;
    }
    Log::error("net: the embedded room server did not start: " + why);
    return false;
  }
  // Asked of the server after its start, because the configured port may be 0 and the real one is
  // known only once it is bound.
  port = server->port();
  Log::info("room server: listening on 127.0.0.1:" + std::to_string(port));
  server->startThread();
  embedded_ = std::move(server);
  return true;
}

// True means only that dialing has begun; the outcome reaches the listeners through poll(). A live
// host refuses a second connect, while a vanished one is replaced inside dial().
bool NetSession::connect(const std::string& gameVersion) {
  if (host_ && !vanished_) return false;
  net::ensureEnet();
  std::string hostName;
  uint16_t port = 0;
  if (server_.empty()) {
    if (!ensureEmbeddedServer(hostName, port)) return false;
  } else {
    // The last colon splits host from port, so "localhost:7000" gives "localhost" and 7000. An
    // empty or non-numeric port reads as 0, which the range check below turns down.
    const size_t colon = server_.rfind(':');
    const std::string portText = colon == std::string::npos ? "" : server_.substr(colon + 1);
    const long p = std::strtol(portText.c_str(), nullptr, 10);
    if (colon == std::string::npos || p <= 0 || p > 65535) {
      Log::error("net: the server address " + quotedForLog(server_) + " is not HOST:PORT");
      return false;
    }
    hostName = server_.substr(0, colon);
    port = static_cast<uint16_t>(p);
  }
  // A flag left from an earlier redirect would make the next Welcome repeat an old room request
  // instead of reporting the connection.
  redirecting_ = false;
  gameVersion_ = gameVersion;
  return dial(hostName, port);
}

// Shared by connect() and followRedirect(). The name is resolved before the old host is touched,
// so an unknown name leaves that host as it was.
bool NetSession::dial(const std::string& hostName, uint16_t port) {
  ENetAddress address{};
  if (enet_address_set_host(&address, hostName.c_str()) != 0) {
    Log::error("net: unknown host " + quotedForLog(hostName));
    return false;
  }
  address.port = port;
  if (host_) enet_host_destroy(host_);
  // A client-only host: no bound address, one peer, two channels (reliable messages and streams)
  // and no bandwidth limits.
  host_ = enet_host_create(nullptr, 1, 2, 0, 0);
  if (!host_) return false;
  peer_ = enet_host_connect(host_, &address, 2, 0);
  if (!peer_) return false;
  // The time-outs belong to the peer, and every dial makes a new one, so they are set again each
  // time.
  enet_peer_timeout(peer_, 32, static_cast<enet_uint32>(timeoutMin_), static_cast<enet_uint32>(timeoutMax_));
  // ENet resends the handshake after its default round trip of 500 ms, doubling: a guess of
  // 150 ms gives it four tries within the connect time-out instead of two.
  peer_->roundTripTime = 150;
  peer_->roundTripTimeVariance = 25;
  dialedAt_ = monotonicSeconds();
  vanished_ = false;
  connectedTo_ = hostName + ":" + std::to_string(port);
  state_ = ClientState::Connecting;
  return true;
}

// Only asks for the end. The host and the room's data stay until poll() sees the disconnect event
// and lost() clears them, so polling must go on after this call.
void NetSession::disconnect() {
  if (!peer_ || vanished_) return;
  if (state_ == ClientState::Disconnecting || state_ == ClientState::Disconnected) return;
  // Queued writes go out first.
  enet_peer_disconnect_later(peer_, net::kGoodbye);
  state_ = ClientState::Disconnecting;
}

// Sends nothing and frees nothing: the flag makes poll() and send() return early, so the server is
// left to notice the silence itself. The host is freed by the next dial() or by the destructor.
void NetSession::vanish() {
  if (!host_) return;
  Log::info("net: vanished without a goodbye");
  vanished_ = true;
}

// ClientState::Connecting covers two phases: the ENet handshake, and the wait for the server's
// Welcome once the transport is up. The peer's own state tells them apart. Joining, Joined and
// Leaving all count as connected.
ConnectionState NetSession::connectionState() const {
  switch (state_) {
    case ClientState::PeerCreated:
    case ClientState::Disconnected: return ConnectionState::Disconnected;
    case ClientState::Connecting: return peer_ && peer_->state == ENET_PEER_STATE_CONNECTED ? ConnectionState::Initialising
                                                                                           : ConnectionState::Connecting;
    case ClientState::Disconnecting: return ConnectionState::Disconnecting;
    default: return ConnectionState::Connected;
  }
}
bool NetSession::connected() const { return connectionState() == ConnectionState::Connected; }
bool NetSession::connecting() const {
  const ConnectionState s = connectionState();
  return s == ConnectionState::Connecting || s == ConnectionState::Initialising;
}

// A message is dropped silently unless the peer is fully connected, which also covers the time
// after disconnect(). Streams go unsequenced, so they can be lost or arrive out of order;
// applyStream() sorts that out by sequence number.
void NetSession::send(const Message& m, bool stream) {
  if (!peer_ || vanished_ || peer_->state != ENET_PEER_STATE_CONNECTED) return;
  const std::vector<uint8_t> bytes = net::encode(m);
  ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), stream ? ENET_PACKET_FLAG_UNSEQUENCED : ENET_PACKET_FLAG_RELIABLE);
  // ENet owns the packet once it is queued; when queueing fails it is still ours to destroy.
  if (enet_peer_send(peer_, stream ? net::kStreamChannel : net::kReliableChannel, p) != 0) enet_packet_destroy(p);
}

// The one place that clears up after a connection ends. Everything is reset before the listeners
// are called, so a listener may call connect() right away: host_ is already null.
void NetSession::lost(bool wasConnecting) {
  // Both flags are read before state_ is overwritten below, since they decide which callbacks run.
  const bool wasLeaving = state_ == ClientState::Disconnecting;
  const bool wasInRoom = inRoom();
  enet_host_destroy(host_);
  host_ = nullptr;
  peer_ = nullptr;
  state_ = ClientState::Disconnected;
  queue_.clear();
  latestStream_.clear();
  resetRoom();
  // Tested before wasConnecting: the game believes it is in a lobby waiting for a room, so it
  // hears that the create or join failed, then that it is disconnected, and not that a connect
  // failed.
  if (redirecting_) {
    // The room's server did not answer: the request fails as a refusal would.
    redirecting_ = false;
    const std::string why = "the room's server " + connectedTo_ + " did not answer";
    Log::info("net: " + why);
    if (creating_) each([&](NetListener& l) { l.onCreateRoomFailed(net::kRoomNotFound, why); });
    else each([&](NetListener& l) { l.onJoinRoomFailed(net::kRoomNotFound, why); });
    creating_ = false;
    each([](NetListener& l) { l.onDisconnected(); });
  } else if (wasConnecting) {
    Log::info("net: connecting to " + connectedTo_ + " failed");
    each([&](NetListener& l) { l.onConnectFailed("no answer from " + connectedTo_); });
  } else if (wasLeaving) {
    Log::info("net: disconnected");
    if (wasInRoom) each([](NetListener& l) { l.onLeftRoom(); });
    each([](NetListener& l) { l.onDisconnected(); });
  } else {
    Log::info("net: connection lost");
    each([](NetListener& l) { l.onConnectionLost(); });
  }
}

// One pass: take in the network's events, check the connect time-out, handle the queued messages,
// apply held streams, then ping, stream and flush. Apart from pongs, messages are handled only
// after the event loop, and not while paused.
void NetSession::poll() {
  if (!host_ || vanished_) return;
  ENetEvent ev;
  while (host_ && enet_host_service(host_, &ev, 0) > 0) {
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        Log::info("net: connected " + connectedTo_);
        // A deceleration of 0 keeps ENet from lowering its throttle when the round trip grows.
        // Otherwise it would start to drop a share of the unreliable packets, which here are the
        // streams.
        enet_peer_throttle_configure(peer_, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
        // Hello is the first message on a new connection. The state stays Connecting until the
        // server answers it with Welcome or an error.
        Message hello;
        hello.type = MsgType::Hello;
        hello.protocol = net::kProtocolVersion;
        hello.text = gameVersion_;
        hello.text2 = nick_;
        send(hello);
        sendPing();
        break;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        Message m;
        std::string why;
        if (!net::decode(ev.packet->data, ev.packet->dataLength, m, why)) {
          Log::error("net: a bad message from the server: " + why);
        } else if (m.type == MsgType::Pong) {
          handle(m);  // time is read at arrival, paused or not
        } else if (m.type == MsgType::StreamIn && paused_) {
          // While paused only the last stream to arrive for each view is kept, so a long pause
          // does not pile up movement that is already out of date.
          latestStream_[m.view] = std::move(m);
        } else {
          // Other messages are kept in full and in order, because later ones build on earlier
          // ones: a call needs the view that an earlier message made.
          queue_.push_back(std::move(m));
        }
        enet_packet_destroy(ev.packet);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT:
        if (ev.data == net::kServerStopping) Log::info("net: the server " + connectedTo_ + " is stopping");
        if (ev.data == net::kTurnedAway) Log::info("net: the server " + connectedTo_ + " turned the connection away");
        // ENet has reset the peer by the time this event arrives, so any end before the Welcome
        // counts as a failed connect, even when the handshake itself had succeeded.
        lost(state_ == ClientState::Connecting && connectionState() == ConnectionState::Connecting);
        return;
      case ENET_EVENT_TYPE_NONE: break;
    }
  }
  // This limit covers the handshake only; once the transport is up, the peer's own time-outs
  // decide.
  if (state_ == ClientState::Connecting && connectionState() == ConnectionState::Connecting &&
      (monotonicSeconds() - dialedAt_) * 1000.0 > connectTimeoutMs_) {
    Log::info("net: no answer from " + connectedTo_ + " within " + std::to_string(connectTimeoutMs_) + " ms");
    // A reset tells the server nothing and raises no event, so lost() has to be called by hand.
    enet_peer_reset(peer_);
    lost(true);
    return;
  }
  if (!paused_) {
    // paused_ is tested before each message because handling one can pause the session, for
    // example when it starts a scene load. The rest then wait in order for a later poll.
    while (!queue_.empty() && !paused_) {
      // Taken out of the queue before it is handled, since a redirect clears queue_ and would
      // destroy the message while it is being read.
      Message m = std::move(queue_.front());
      queue_.pop_front();
      handle(m);
      // A redirect whose new server cannot be dialed leaves no host, and the code below needs one.
      if (!host_) return;
    }
    if (!paused_) {
      // Applied after the queue, so that views made by queued messages exist before their held
      // streams arrive.
      for (auto& [v, m] : latestStream_) applyStream(m);
      latestStream_.clear();
    }
  }
  const double t = monotonicSeconds() - clockBase_;
  // Pings go 0.2 s apart until five have been sent, so the clock estimate settles quickly, then
  // once a second.
  if (connected() && t - lastPing_ >= (pingsSent_ < 5 ? 0.2 : 1.0)) sendPing();
  // A sendRate of 20 streams every 0.05 s; zero or less turns streams off. The time is set to now
  // rather than moved on by one interval, so a stall is not followed by a burst.
  if (inRoom() && sendRate > 0 && t - lastStream_ >= 1.0 / sendRate) {
    lastStream_ = t;
    sendStreams();
  }
  if (host_) {
    net::boundResends(host_);
    enet_host_flush(host_);
  }
}

void pollNetSession(Runtime& rt) {
  rt.service<NetSession>().poll();
}

// [SECTION] rooms, properties, objects (the sending side)
void NetSession::setNick(std::string nick) {
  // Before the connection the name is only stored, and Hello carries it. In a room the local
  // player's own entry is changed here without waiting for the server.
  nick_ = std::move(nick);
  if (connected()) {
    Message m;
    m.type = MsgType::SetNick;
    m.text = nick_;
    send(m);
  }
  if (auto it = players_.find(actor_); it != players_.end()) it->second.nick = nick_;
}

const NetPlayer* NetSession::player(int actor) const {
  auto it = players_.find(actor);
  return it == players_.end() ? nullptr : &it->second;
}

// Works only from the lobby. True means the request was sent; the answer comes later as Joined,
// Error or Redirect.
bool NetSession::createRoom(const std::string& name, const RoomOptions& o) {
  if (state_ != ClientState::ConnectedToServer) return false;
  Message m;
  m.type = MsgType::CreateRoom;
  m.text = name;
  // The count travels in one byte: 300 is sent as 255, where a bare cast would wrap it to 44.
  m.byte = static_cast<uint8_t>(std::clamp(o.maxPlayers, 0, 255));
  m.code = o.playerTtlMs;
  m.props = o.customProperties;
  m.keys = o.lobbyProperties;
  send(m);
  // Name and options are kept because a redirect repeats the whole request on another server.
  requestedRoom_ = name;
  requestedOptions_ = o;
  redirects_ = 0;
  creating_ = true;
  state_ = ClientState::Joining;
  return true;
}

bool NetSession::joinRoom(const std::string& name) {
  if (state_ != ClientState::ConnectedToServer) return false;
  Message m;
  m.type = MsgType::JoinRoom;
  m.text = name;
  send(m);
  requestedRoom_ = name;
  redirects_ = 0;
  creating_ = false;
  state_ = ClientState::Joining;
  return true;
}

// No room name is stored, as none is known yet; if the answer is a redirect, it brings the name.
bool NetSession::joinRandomRoom() {
  if (state_ != ClientState::ConnectedToServer) return false;
  Message m;
  m.type = MsgType::JoinRandom;
  send(m);
  redirects_ = 0;
  creating_ = false;
  state_ = ClientState::Joining;
  return true;
}

// The room's data stays readable while the state is Leaving; it is cleared when LeftRoom arrives.
bool NetSession::leaveRoom() {
  if (!inRoom()) return false;
  Message m;
  m.type = MsgType::LeaveRoom;
  send(m);
  state_ = ClientState::Leaving;
  return true;
}

bool NetSession::loadLevel(const std::string& scene) {
  // Only the master may change the scene. It loads at once, whatever automaticallySyncScene says;
  // that flag governs scene loads that come from the server.
  if (!isMasterClient()) return false;
  Message m;
  m.type = MsgType::LoadScene;
  m.text = scene;
  send(m);
  if (sceneLoader) sceneLoader(scene);
  return true;
}

// A write after the room is gone (a round's restart after its goodbye) changes nothing; it
// is said once, not once a frame.
bool NetSession::outsideRoom(const char* what) {
  if (!warnedOutsideRoom_) Log::info(std::string("net: ") + what + " outside a room does nothing (said once)");
  warnedOutsideRoom_ = true;
  return false;
}

bool NetSession::setRoomProperties(const net::Props& props) {
  if (!inRoom()) return outsideRoom("setRoomProperties");
  // roomProps_ is not touched here: the local copy changes when the server's RoomPropsChanged
  // comes back, so a read right after this call still gives the old value.
  Message m;
  m.type = MsgType::SetRoomProps;
  m.props = props;
  send(m);
  return true;
}

bool NetSession::addRoomProperty(const std::string& key, int delta) {
  if (!inRoom()) return outsideRoom("addRoomProperty");
  // Sends the change rather than a new total, so the caller does not depend on its local copy
  // being up to date.
  Message m;
  m.type = MsgType::AddRoomProp;
  m.text = key;
  m.code = delta;
  send(m);
  return true;
}

bool NetSession::setLocalPlayerProperties(const net::Props& props) {
  if (!inRoom()) return outsideRoom("setLocalPlayerProperties");
  Message m;
  m.type = MsgType::SetPlayerProps;
  m.props = props;
  send(m);
  return true;
}

// The pointer leads into the player table and goes stale when that player leaves or the room is
// reset, so it should not be kept.
const net::Props* NetSession::playerProperties(int actor) const {
  const NetPlayer* p = player(actor);
  return p ? &p->props : nullptr;
}

// Returns the new view's id, or 0 when nothing was made. The maker does not wait for the server:
// its view and object exist when this returns.
int NetSession::instantiate(const std::string& templateName, const Vec3& pos, const Quat& rot) {
  if (!inRoom()) return 0;
  if (schema_ && !schema_->templates.count(templateName)) {
    Log::error("net: " + quotedForLog(templateName) + " is not a networked template");
    return 0;
  }
  // For actor 3 the first id is 3 * 1048576 + 1 = 3145729. Peers need no agreement on ids, because
  // the actor number keeps their ranges apart, and receivers check those upper bits against the
  // sender.
  const int id = (actor_ << kViewBits) | ++nextView_;
  // Entered before the object is built, because attach() takes the owner from this entry.
  NetView& v = views_[id];
  v.id = id;
  v.owner = actor_;
  v.templateName = templateName;
  Message m;
  m.type = MsgType::Instantiate;
  m.text = templateName;
  m.view = id;
  m.pos = pos;
  m.rot = rot;
  send(m);
  // Without a runtime or the template the view still exists and its id is returned; it just has no
  // object, and calls to it wait.
  if (runtime_ && runtime_->hasTemplate(templateName)) {
    if (GameObject* obj = runtime_->instantiate(templateName, pos, rot)) {
      auto* n = obj->getComponent<NetworkedObject>();
      if (!n) n = obj->addComponent<NetworkedObject>();
      n->viewId = id;
      n->owner = actor_;
      attach(*n);
    }
  }
  return id;
}

bool NetSession::destroy(int viewId) {
  // An unknown id is refused only for made views. A scene view can lack an entry simply because
  // its object has not attached here.
  auto it = views_.find(viewId);
  if (!inRoom() || (it == views_.end() && viewId >= 1000)) return false;
  const bool shared = it != views_.end() && schema_ && schema_->sharedTemplates.count(it->second.templateName);
  // A view may be removed by its owner, by the master, or by anyone when its template is listed as
  // shared.
  if (it != views_.end() && !isMine(viewId) && !isMasterClient() && !shared) return false;
  Message m;
  m.type = MsgType::Destroy;
  m.view = viewId;
  send(m);
  if (it != views_.end()) {
    if (it->second.object && runtime_) runtime_->destroy(&it->second.object->gameObject());
    views_.erase(it);
  }
  // Calls still waiting for this view go with it, so they cannot reach an object that attaches
  // under the same id later.
  waiting_.erase(viewId);
  return true;
}

// Scene views are the master's: on any other peer they are not ours to write or destroy.
bool NetSession::isMine(int viewId) const { return inRoom() && ownerOf(viewId) == actor_; }

// Ids 1 to 999 are scene views and follow master_, so a change of master moves them all without
// touching an entry. 0 means the view is unknown.
int NetSession::ownerOf(int viewId) const {
  if (viewId > 0 && viewId < 1000) return master_;  // scene views belong to the master
  auto it = views_.find(viewId);
  return it == views_.end() ? 0 : it->second.owner;
}

// Only sends; nothing runs locally in this method. One argument that cannot be carried cancels the
// whole call, so receivers never see a shortened list.
bool NetSession::rpc(int viewId, const std::string& method, net::Target target, const Args& args) {
  if (!inRoom()) return false;
  Message m;
  m.type = MsgType::Rpc;
  m.view = viewId;
  m.text = method;
  m.byte = static_cast<uint8_t>(target);
  for (const Value& a : args) {
    if (!toNet(a, m.values.emplace_back(), views_, runtime_)) {
      Log::error("net: remote call " + quotedForLog(method) + " has an argument the network cannot carry");
      return false;
    }
  }
  if (schema_) {
    // The same check as deliverRpc() makes on arrival, so a call that a peer with this vocabulary
    // would drop is reported here, where it was made.
    const std::string why = net::checkCall(*schema_, method, target, m.values, actor_);
    if (!why.empty()) {
      Log::error("net: remote call not sent: " + why);
      return false;
    }
  }
  send(m);
  return true;
}

void NetSession::attach(NetworkedObject& obj) {
  if (goneSceneViews_.count(obj.viewId)) {
    // The master removed this scene object before we built it.
    if (runtime_) runtime_->destroy(&obj.gameObject());
    return;
  }
  // The entry may already exist, made by instantiate() or by an Instantiated message; then its
  // owner wins over the one in the object. Otherwise a made view takes the object's owner, and a
  // scene view keeps 0, since ownerOf() answers for it.
  NetView& v = views_[obj.viewId];
  v.id = obj.viewId;
  if (v.owner == 0 && obj.viewId >= 1000) v.owner = obj.owner;
  obj.owner = v.owner;
  v.object = &obj;
  auto w = waiting_.find(obj.viewId);
  if (w == waiting_.end()) return;
  // The calls are moved out and their entry erased before any is delivered, because a receiver can
  // attach another object or queue more calls and so change waiting_. v.object is set by then, or
  // deliverRpc() would only queue them again.
  std::vector<Message> calls = std::move(w->second);
  waiting_.erase(w);
  for (const Message& m : calls) deliverRpc(m);
}

void NetSession::detach(NetworkedObject& obj) {
  auto it = views_.find(obj.viewId);
  // The pointer is compared because another object may have taken over this view id; the old one
  // must not remove its successor's entry.
  if (it != views_.end() && it->second.object == &obj) {
    // A scene view keeps its entry (its buffered calls still count); a made one goes.
    if (obj.viewId < 1000) it->second.object = nullptr;
    else views_.erase(it);
  }
}

void NetSession::resetRoom() {
  // No actor has number -1, so lookups of the local player find nothing outside a room.
  actor_ = master_ = -1;
  roomName_.clear();
  players_.clear();
  roomProps_.clear();
  waiting_.clear();
  goneSceneViews_.clear();
  nextView_ = 0;
  // Only made objects are destroyed; scene objects belong to the loaded scene and stay.
  for (auto& [id, v] : views_)
    if (v.object && runtime_ && id >= 1000) runtime_->destroy(&v.object->gameObject());
  views_.clear();
}

// [SECTION] handling what the server sent, in its order
void NetSession::handle(const Message& m) {
  switch (m.type) {
    case MsgType::Welcome:
      state_ = ClientState::ConnectedToServer;
      playersOnline_ = m.actor;
      roomsCount_ = m.code;
      if (redirecting_) {
        // Already in the lobby as far as the game knows: repeat the request here.
        redirecting_ = false;
        // createRoom() and joinRoom() set the redirect count to 0. Without putting it back, each
        // hop would look like the first and the limit in followRedirect() would never be reached.
        const int hops = redirects_;
        if (creating_) createRoom(requestedRoom_, requestedOptions_);
        else joinRoom(requestedRoom_);
        redirects_ = hops;
        return;
      }
      each([](NetListener& l) { l.onConnected(); });
      each([](NetListener& l) { l.onJoinedLobby(); });
      return;
    case MsgType::RoomList:
      playersOnline_ = m.actor;
      roomsCount_ = m.code;
      rooms_ = m.rooms;
      each([](NetListener& l) { l.onRoomListUpdated(); });
      return;
    case MsgType::RoomListDelta:
      // A change that does not fit leaves the counts alone as well and tells no listener, so the
      // list and its counts stay in step.
      if (!net::applyRoomListDelta(rooms_, m)) {
        Log::warning("net: a room list change that does not fit the list held; kept the list as it was");
        return;
      }
      playersOnline_ = m.actor;
      roomsCount_ = m.code;
      each([](NetListener& l) { l.onRoomListUpdated(); });
      return;
    case MsgType::Error: {
      const auto context = static_cast<MsgType>(m.byte);
      Log::info("net: server error " + std::to_string(m.code) + " on " + std::string(net::toString(context)) + ": " +
                escapeForLog(m.text));
      // Remembered before the state goes back to the lobby. The state is restored before the
      // callbacks so that a listener can send its next request at once; an error with no request
      // pending goes to onServerError instead.
      const bool joinFailed = state_ == ClientState::Joining;
      if (joinFailed) state_ = ClientState::ConnectedToServer;
      if (context == MsgType::Hello) {
        each([&](NetListener& l) { l.onConnectFailed(m.text); });
        disconnect();
      } else if (context == MsgType::CreateRoom && joinFailed) {
        each([&](NetListener& l) { l.onCreateRoomFailed(m.code, m.text); });
      } else if (context == MsgType::JoinRoom && joinFailed) {
        each([&](NetListener& l) { l.onJoinRoomFailed(m.code, m.text); });
      } else if (context == MsgType::JoinRandom && joinFailed) {
        each([&](NetListener& l) { l.onJoinRandomFailed(m.code, m.text); });
      } else {
        each([&](NetListener& l) { l.onServerError(m.code, m.text); });
      }
      return;
    }
    case MsgType::Joined: {
      state_ = ClientState::Joined;
      roomName_ = m.text;
      actor_ = m.actor;
      master_ = m.code;
      roomMax_ = m.byte;
      roomProps_ = m.props;
      // The message carries the full list of players, so the old one is replaced, not merged.
      players_.clear();
      for (const net::PlayerInfo& p : m.players) players_[p.actor] = NetPlayer{p.actor, p.nick, p.props, p.active};
      // Stays set until ReplayDone: what comes in between is the room's past being sent again.
      replaying_ = true;
      Log::info("net: joined " + quotedForLog(roomName_) + " as " + std::to_string(actor_) + " (master " +
                std::to_string(master_) + ")");
      if (creating_) each([](NetListener& l) { l.onCreatedRoom(); });
      creating_ = false;
      each([](NetListener& l) { l.onJoinedRoom(); });
      // Runs after the listeners. If the loader pauses the session, the replayed messages wait in
      // the queue until the scene is there.
      if (!m.text2.empty() && automaticallySyncScene && sceneLoader) sceneLoader(m.text2);
      return;
    }
    case MsgType::ReplayDone:
      replaying_ = false;
      // A negative count would turn into a huge number when cast to size_t.
      replayed_ = static_cast<size_t>(std::max(0, m.actor));
      Log::info("net: replayed " + std::to_string(m.actor) + " events");
      return;
    case MsgType::PlayerJoined:
      for (const net::PlayerInfo& p : m.players) {
        NetPlayer& np = players_[p.actor];
        // Also covers an actor that was listed as inactive: its entry is overwritten and marked
        // active.
        np = NetPlayer{p.actor, p.nick, p.props, true};
        each([&](NetListener& l) { l.onPlayerJoined(np); });
      }
      return;
    case MsgType::PlayerLeft: {
      auto it = players_.find(m.actor);
      if (it == players_.end()) return;
      // Copied before the erase, so listeners get the player's data while the table no longer
      // lists that player.
      const NetPlayer gone = it->second;
      players_.erase(it);
      each([&](NetListener& l) { l.onPlayerLeft(gone); });
      return;
    }
    case MsgType::MasterChanged: {
      master_ = m.actor;
      // The new master may not be in the table; listeners then get an entry with only the actor
      // number filled in.
      NetPlayer p = players_.count(m.actor) ? players_.at(m.actor) : NetPlayer{m.actor, "", {}, true};
      each([&](NetListener& l) { l.onMasterChanged(p); });
      return;
    }
    case MsgType::RoomPropsChanged:
      // Merged key by key: keys not in the message keep their values. Listeners are called
      // afterwards with just the changed ones.
      for (const auto& [k, v] : m.props) roomProps_[k] = v;
      each([&](NetListener& l) { l.onRoomPropertiesChanged(m.props); });
      return;
    case MsgType::PlayerPropsChanged: {
      auto it = players_.find(m.actor);
      if (it == players_.end()) return;
      for (const auto& [k, v] : m.props) it->second.props[k] = v;
      each([&](NetListener& l) { l.onPlayerPropertiesChanged(it->second, m.props); });
      return;
    }
    case MsgType::Instantiated: {
      // The upper bits of the id must name the sender: 3145729 >> 20 is 3, so only actor 3 may
      // make that view. Otherwise one player's message could replace another's view.
      if (m.view >> kViewBits != m.actor) return;
      NetView& v = views_[m.view];
      v.id = m.view;
      v.owner = m.actor;
      v.templateName = m.text;
      if (runtime_ && runtime_->hasTemplate(m.text)) {
        if (GameObject* obj = runtime_->instantiate(m.text, m.pos, m.rot)) {
          auto* n = obj->getComponent<NetworkedObject>();
          if (!n) n = obj->addComponent<NetworkedObject>();
          n->viewId = m.view;
          n->owner = m.actor;
          attach(*n);
        }
      }
      return;
    }
    case MsgType::Destroyed: {
      waiting_.erase(m.view);
      auto it = views_.find(m.view);
      if (it != views_.end()) {
        if (it->second.object && runtime_) runtime_->destroy(&it->second.object->gameObject());
        views_.erase(it);
      }
      // The scene may not have been built yet when this arrives. attach() looks here and destroys
      // the object as soon as it appears.
      if (m.view < 1000) goneSceneViews_.insert(m.view);
      return;
    }
    case MsgType::RpcIn: return deliverRpc(m);
    case MsgType::StreamIn: return applyStream(m);
    case MsgType::SceneLoad:
      if (automaticallySyncScene && sceneLoader) sceneLoader(m.text);
      return;
    case MsgType::Redirect: return followRedirect(m);
    case MsgType::LeftRoom:
      // The state and the room are reset before the callback, so a listener can create or join
      // another room from inside it.
      state_ = ClientState::ConnectedToServer;
      resetRoom();
      each([](NetListener& l) { l.onLeftRoom(); });
      return;
    case MsgType::Pong: {
      // time1 is our own clock as sent in the ping, time2 the server's. A ping sent at 10.0 and
      // answered at 10.1 with server time 50.0 gives a round trip of 0.1 and an offset of 50.0 +
      // 0.05 - 10.1 = 39.95.
      const double local = monotonicSeconds() - clockBase_;
      const double rtt = std::max(0.0, local - m.time1);
      // Smoothed so one slow pong does not jump the figure: 0.10 followed by 0.20 gives 0.12. A
      // value of 0 means there is no sample yet.
      rtt_ = rtt_ == 0.0 ? rtt : rtt_ * 0.8 + rtt * 0.2;
      // The offset from the quickest of the recent pongs: its half-trip guess errs least.
      samples_.push_back({rtt, m.time2 + rtt / 2.0 - local});
      sampleAt_.push_back(local);
      // The two lists share their indexes, so the oldest entry leaves both together; at most 16
      // are kept.
      if (samples_.size() > 16) {
        samples_.erase(samples_.begin());
        sampleAt_.erase(sampleAt_.begin());
      }
      auto best = std::min_element(samples_.begin(), samples_.end());
      offset_ = best->second;
      bestRtt_ = best->first;
      offsetAt_ = sampleAt_[static_cast<size_t>(best - samples_.begin())];
      // A server whose clock runs at another rate (a sped-up test server) drifts away from
      // the quickest sample; its rate is read from the oldest and newest samples.
      rate_ = 1.0;
      // With a server running at double speed the offset grows by 4 s over a span of 4 s, giving 1
      // + 4 / 4 = 2. Spans up to 0.5 s are not used, as jitter would weigh too much, and a
      // difference of 1 percent or less counts as the same rate.
      const double span = sampleAt_.back() - sampleAt_.front();
      if (span > 0.5) {
        const double r = 1.0 + (samples_.back().second - samples_.front().second) / span;
        if (std::abs(r - 1.0) > 0.01) rate_ = std::clamp(r, 0.01, 1000.0);
      }
      return;
    }
    default: return;
  }
}

void NetSession::followRedirect(const Message& m) {
  // Outside Joining there is no request to carry over, and following the redirect would pull the
  // player off the current server.
  if (state_ != ClientState::Joining) {
    Log::error("net: a redirect outside a create or join, ignored");
    return;
  }
  const bool create = m.byte == net::kRedirectCreate;
  const size_t colon = m.text.rfind(':');
  const long port = colon == std::string::npos ? 0 : std::strtol(m.text.c_str() + colon + 1, nullptr, 10);
  std::string why;
  if (colon == std::string::npos || colon == 0 || port <= 0 || port > 65535) why = "to no address " + quotedForLog(m.text);
  else if (++redirects_ > 3) why = "more than 3 times for one request";
  else if (create && m.text2 != requestedRoom_) why = "for another room than the one asked for";
  // A refused redirect keeps the present connection: the player is back in the lobby and the
  // request fails like any other.
  if (!why.empty()) {
    Log::error("net: redirected " + why);
    state_ = ClientState::ConnectedToServer;
    if (create) each([&](NetListener& l) { l.onCreateRoomFailed(net::kRoomNotFound, "redirected " + why); });
    else each([&](NetListener& l) { l.onJoinRoomFailed(net::kRoomNotFound, "redirected " + why); });
    creating_ = false;
    return;
  }
  // Stored from the message, since a random join had no name until now. After a redirect the
  // request is always a create or a join by name.
  requestedRoom_ = m.text2;
  creating_ = create;
  Log::info("net: redirected to " + m.text + " to " + (create ? "create " : "join ") + quotedForLog(m.text2));
  // Leave this server quietly; nothing the game holds belongs to it yet.
  if (peer_) enet_peer_disconnect_now(peer_, net::kGoodbye);
  // Destroying the host here yields no disconnect event, so lost() does not run and the listeners
  // do not hear of the move.
  enet_host_destroy(host_);
  host_ = nullptr;
  peer_ = nullptr;
  queue_.clear();
  latestStream_.clear();
  resetClock();
  // By now the old server is already left, so a failed dial cannot return to its lobby: the
  // request fails and the session ends up disconnected.
  if (!dial(m.text.substr(0, colon), static_cast<uint16_t>(port))) {
    if (host_) enet_host_destroy(host_);
    host_ = nullptr;
    peer_ = nullptr;
    state_ = ClientState::Disconnected;
    const std::string fail = "the room's server " + m.text + " cannot be reached";
    if (create) each([&](NetListener& l) { l.onCreateRoomFailed(net::kRoomNotFound, fail); });
    else each([&](NetListener& l) { l.onJoinRoomFailed(net::kRoomNotFound, fail); });
    creating_ = false;
    each([](NetListener& l) { l.onDisconnected(); });
    return;
  }
  // Set only once the dial has begun. From here either Welcome repeats the request on the new
  // server, or lost() reports it as failed.
  redirecting_ = true;
}

// Each server keeps its own clock: samples of another say nothing of this one.
void NetSession::resetClock() {
  samples_.clear();
  sampleAt_.clear();
  offset_ = offsetAt_ = 0.0;
  bestRtt_ = 1e9;
  rtt_ = 0.0;
  rate_ = 1.0;
  pingsSent_ = 0;
  // So far in the past that the next poll() on a connected session pings at once, and with
  // pingsSent_ at 0 the quick first pings run again for the new server.
  lastPing_ = -1e9;
}

// [SECTION] remote calls and streams in
void NetSession::deliverRpc(const Message& m) {
  if (schema_) {
    // The server checks too; a call is never looked up by a name outside the vocabulary.
    const std::string why = net::checkCall(*schema_, m.text, static_cast<net::Target>(m.byte), m.values, m.actor);
    if (!why.empty()) {
      Log::error("net: dropped a remote call from " + std::to_string(m.actor) + ": " + why);
      return;
    }
  }
  // A call can arrive before its object is built, for instance while the scene loads. It is stored
  // in order of arrival, and attach() passes it through here again.
  auto it = views_.find(m.view);
  if (it == views_.end() || !it->second.object) {
    waiting_[m.view].push_back(m);
    return;
  }
  Args args;
  // Converted only at delivery, so a view argument is looked up as things stand when the call
  // runs, not when it arrived.
  for (const net::NetValue& v : m.values) args.push_back(fromNet(v, views_));
  GameObject& obj = it->second.object->gameObject();
  bool ran = false;
  // A call can cause another delivery (an attach in a receiver); each restores its caller's.
  const int outer = callSender_;
  callSender_ = m.actor;
  // Every component is offered the call, so several can run it. The warning below appears only if
  // none did.
  for (const auto& c : obj.components()) {
    const CallStatus s = c->operations().callRemote(*c, m.text, args);
    if (s == CallStatus::Ok) ran = true;
    else if (s == CallStatus::NotRemotelyCallable)
      Log::error("net: " + std::string(c->typeName()) + "." + escapeForLog(m.text, 64) + " is not remotely callable");
  }
  callSender_ = outer;
  if (!ran) Log::warning("net: no receiver for remote call " + quotedForLog(m.text) + " on view " + std::to_string(m.view));
}

// Drops updates for views not known here and, for made views, those from anyone but the owner.
void NetSession::applyStream(const Message& m) {
  auto it = views_.find(m.view);
  if (it == views_.end() || (m.view >= 1000 && it->second.owner != m.actor)) return;
  NetView& v = it->second;
  // Only an older update of the same view is dropped.
  if (v.haveSeq && static_cast<int32_t>(m.seq - v.lastSeq) <= 0) return;
  // Noted even when no object is there yet, so a late, older update cannot be applied once one
  // attaches. With 5 as the last number, 7 gives 2 and is taken, while 4 gives -1 and is dropped.
  v.haveSeq = true;
  v.lastSeq = m.seq;
  if (!v.object) return;
  if (schema_) {
    // Each streamed component's fields, in its vocabulary's order and count; a component the
    // vocabulary does not name (a test's) leaves the rest unchecked.
    const std::vector<NetStreamed*> parts = v.object->streamed();
    // Counts through the message's values across all components: parts of 3 and 2 fields need
    // exactly 5 values of the right types. The whole message is checked before any component reads
    // it, so a bad one is never half applied.
    size_t at = 0;
    bool known = true;
    for (NetStreamed* c : parts) {
      const auto* comp = dynamic_cast<const Component*>(c);
      auto entry = comp ? schema_->streams.find(std::string(comp->typeName())) : schema_->streams.end();
      if (entry == schema_->streams.end()) {
        known = false;
        break;
      }
      for (net::NetType t : entry->second) {
        if (at >= m.values.size() || net::typeOf(m.values[at]) != t) {
          Log::error("net: dropped a stream of view " + std::to_string(m.view) + " from " + std::to_string(m.actor) +
                     ": its fields do not fit " + std::string(comp->typeName()));
          return;
        }
        ++at;
      }
    }
    if (known && at != m.values.size()) {
      Log::error("net: dropped a stream of view " + std::to_string(m.view) + " from " + std::to_string(m.actor) + ": " +
                 std::to_string(m.values.size()) + " fields where its components stream " + std::to_string(at));
      return;
    }
  }
  // One stream serves all the components in turn, in the order of streamed(), as in sendStreams().
  // Each must therefore read exactly the fields it wrote, or the next one reads the wrong values.
  NetStream s;
  s.writing_ = false;
  s.values_ = m.values;
  for (NetStreamed* c : v.object->streamed()) c->onSerializeView(s);
}

void NetSession::sendStreams() {
  for (auto& [id, v] : views_) {
    // Each peer streams just the views it owns; for scene views that is the master, through
    // ownerOf().
    if (!v.object || !isMine(id)) continue;
    const std::vector<NetStreamed*> parts = v.object->streamed();
    if (parts.empty()) continue;
    NetStream s;
    for (NetStreamed* c : parts) c->onSerializeView(s);
    Message m;
    m.type = MsgType::Stream;
    m.view = id;
    // Numbered per view, so the receiver can tell an old update from a new one. A lost update is
    // not sent again; the next one replaces it.
    m.seq = ++v.sendSeq;
    m.values = std::move(s.values_);
    send(m, true);
  }
}

// [SECTION] time, dump
void NetSession::sendPing() {
  Message m;
  m.type = MsgType::Ping;
  // The local send time travels with the ping, and the Pong handler subtracts it on return, so no
  // list of open pings is needed.
  m.time1 = monotonicSeconds() - clockBase_;
  lastPing_ = m.time1;
  ++pingsSent_;
  send(m);
}

// Counts on from the best sample at the measured rate. With an offset of 39.95 taken at local
// 10.1, local 12.1 gives 52.05 at rate 1 and 54.05 at rate 2. It is 0 until the first pong.
double NetSession::serverTime() const {
  if (samples_.empty()) return 0.0;
  const double local = monotonicSeconds() - clockBase_;
  return offsetAt_ + offset_ + (local - offsetAt_) * rate_;
}

std::string NetSession::dump() const {
  // Outside a room the text ends after the state line. For views the owner comes from ownerOf(),
  // so scene views show the current master rather than the 0 in their entry.
  std::string out = "net: state " + std::string(toString(state_));
  if (connected()) out += ", " + std::to_string(roomsCount_) + " rooms, " + std::to_string(playersOnline_) + " players online";
  if (!inRoom()) return out + "\n";
  out += " room " + quotedForLog(roomName_) + " actor " + std::to_string(actor_) + " master " + std::to_string(master_) + "\n";
  for (const auto& [k, v] : roomProps_) out += "net: room " + k + " = " + net::toString(v) + "\n";
  for (const auto& [a, p] : players_) {
    out += "net: player " + std::to_string(a) + " " + quotedForLog(p.nick) + (p.active ? "" : " inactive") + "\n";
    for (const auto& [k, v] : p.props) out += "net: player " + std::to_string(a) + " " + k + " = " + net::toString(v) + "\n";
  }
  for (const auto& [id, v] : views_)
    out += "net: view " + std::to_string(id) + " owner " + std::to_string(ownerOf(id)) +
           (v.templateName.empty() ? "" : " " + quotedForLog(v.templateName)) + (v.object ? "" : " (no object)") + "\n";
  return out;
}

}  // namespace stomp
