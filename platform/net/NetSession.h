#pragma once
// The client of online play. One per runtime (rt.service<NetSession>()), outliving every
// scene. Everything it hears is queued by poll() and handed to the listeners on the main
// thread, between frames, unless delivery is paused; property changes, remote calls and
// instantiations take effect here in the one order the server accepted them.
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/net/RoomServer.h"
#include "platform/net/Schema.h"
#include "platform/net/Wire.h"

struct _ENetHost;
struct _ENetPeer;

namespace stomp {

class Runtime;
class NetworkedObject;

enum class ConnectionState { Disconnected, Connecting, Connected, Disconnecting, Initialising };
/// Finer than ConnectionState: PeerCreated is a session that never connected.
enum class ClientState { PeerCreated, Connecting, ConnectedToServer, Joining, Joined, Leaving, Disconnecting, Disconnected };
std::string_view toString(ConnectionState s);
std::string_view toString(ClientState s);

struct RoomOptions {
  int maxPlayers = 4;
  int playerTtlMs = 0;
  net::Props customProperties;
  std::vector<std::string> lobbyProperties;
};

struct NetPlayer {
  int actor = -1;
  std::string nick;
  net::Props props;
  bool active = true;
  PlayerRef ref() const { return PlayerRef{actor}; }
};

/// The callbacks of the session; override the ones you need.
class NetListener {
 public:
  virtual ~NetListener() = default;
  virtual void onConnected() {}
  virtual void onJoinedLobby() {}
  virtual void onJoinedRoom() {}
  virtual void onCreatedRoom() {}
  virtual void onLeftRoom() {}
  virtual void onCreateRoomFailed(int code, const std::string& message) {}
  virtual void onJoinRoomFailed(int code, const std::string& message) {}
  virtual void onJoinRandomFailed(int code, const std::string& message) {}
  virtual void onConnectionLost() {}
  virtual void onConnectFailed(const std::string& cause) {}
  virtual void onDisconnected() {}
  virtual void onPlayerJoined(const NetPlayer& p) {}
  virtual void onPlayerLeft(const NetPlayer& p) {}
  virtual void onMasterChanged(const NetPlayer& newMaster) {}
  virtual void onRoomPropertiesChanged(const net::Props& changed) {}
  virtual void onPlayerPropertiesChanged(const NetPlayer& p, const net::Props& changed) {}
  virtual void onRoomListUpdated() {}
  /// A refusal or error the server sent that no callback above covers.
  virtual void onServerError(int code, const std::string& message) {}
};

/// A component whose state a networked object carries in its stream. The owner's copy writes,
/// the others read exactly what was written, in the same order.
class NetStream {
 public:
  bool writing() const { return writing_; }
  void write(net::NetValue v) { values_.push_back(std::move(v)); }
  /// False when the next value is missing or of another type; the value is left as it was.
  template <class T>
  bool read(T& out) {
    if (at_ >= values_.size() || !std::holds_alternative<T>(values_[at_])) return false;
    out = std::get<T>(values_[at_++]);
    return true;
  }
  std::vector<net::NetValue> values_;
  size_t at_ = 0;
  bool writing_ = true;
};
class NetStreamed {
 public:
  virtual ~NetStreamed() = default;
  virtual void onSerializeView(NetStream& stream) = 0;
};

struct NetView {
  int id = 0;
  int owner = 0;  ///< actor; 0 for a scene view
  std::string templateName;
  NetworkedObject* object = nullptr;
  uint32_t sendSeq = 0;
  uint32_t lastSeq = 0;
  bool haveSeq = false;
};

class NetSession {
 public:
  NetSession();
  ~NetSession();
  NetSession(const NetSession&) = delete;
  NetSession& operator=(const NetSession&) = delete;

  // [SECTION] set-up
  void setRuntime(Runtime* rt) { runtime_ = rt; }
  void setSchema(const net::Schema* s) { schema_ = s; }
  /// HOST:PORT; empty: the embedded server (started on the first connect).
  void setServerAddress(std::string hostPort) { server_ = std::move(hostPort); }
  /// Windowed copies share a fixed loopback port; headless ones bind port 0 each.
  void setEmbeddedFixedPort(uint16_t port) { embeddedPort_ = port; }
  void setTimeouts(int minimumMs, int maximumMs) { timeoutMin_ = minimumMs, timeoutMax_ = maximumMs; }
  /// A connect that hears nothing for this long fails (a closed port answers nothing at all).
  void setConnectTimeout(int ms) { connectTimeoutMs_ = ms; }
  void addListener(NetListener* l);
  void removeListener(NetListener* l);
  /// How the master's (and a followed) scene load is carried out; the game's scene loader.
  std::function<void(const std::string&)> sceneLoader;

  // [SECTION] connection
  bool connect(const std::string& gameVersion);
  void disconnect();
  ConnectionState connectionState() const;
  ClientState clientState() const { return state_; }
  bool connected() const;
  bool connecting() const;
  bool active() const { return host_ != nullptr && !vanished_; }
  /// Stops servicing the connection without a goodbye, as a crashed client would.
  void vanish();
  /// Reads the network and, unless delivery is paused, delivers what arrived. Once a frame,
  /// before the fixed steps.
  void poll();
  void setMessageQueueRunning(bool running) { paused_ = !running; }
  bool messageQueueRunning() const { return !paused_; }

  // [SECTION] identity and lobby
  const std::string& nick() const { return nick_; }
  void setNick(std::string nick);
  PlayerRef localPlayer() const { return PlayerRef{actor_}; }
  bool isMasterClient() const { return inRoom() && master_ == actor_; }
  PlayerRef masterClient() const { return PlayerRef{master_}; }
  const std::map<int, NetPlayer>& players() const { return players_; }
  const NetPlayer* player(int actor) const;
  const std::vector<net::RoomInfo>& roomList() const { return rooms_; }
  int playersOnline() const { return playersOnline_; }
  int roomsCount() const { return roomsCount_; }

  // [SECTION] rooms
  bool createRoom(const std::string& name, const RoomOptions& options);
  bool joinRoom(const std::string& name);
  bool joinRandomRoom();
  bool leaveRoom();
  bool inRoom() const { return state_ == ClientState::Joined; }
  const std::string& roomName() const { return roomName_; }
  int roomMaxPlayers() const { return roomMax_; }
  bool automaticallySyncScene = true;
  /// The master loads a town; everyone in the room (and every later joiner) follows.
  bool loadLevel(const std::string& scene);

  // [SECTION] time
  double serverTime() const;
  int roundTripMs() const { return static_cast<int>(rtt_ * 1000.0 + 0.5); }

  // [SECTION] properties
  const net::Props& roomProperties() const { return roomProps_; }
  bool setRoomProperties(const net::Props& props);
  /// Atomic on the server: two adds at once give both.
  bool addRoomProperty(const std::string& key, int delta);
  bool setLocalPlayerProperties(const net::Props& props);
  const net::Props* playerProperties(int actor) const;

  // [SECTION] objects
  /// Makes the template here at once (owned by this peer) and on every other peer of the room.
  /// Returns the view id, 0 when refused locally.
  int instantiate(const std::string& templateName, const Vec3& pos, const Quat& rot);
  bool destroy(int viewId);
  /// True only on the peer that owns the view: its owner, or the master for a scene view.
  bool isMine(int viewId) const;
  int ownerOf(int viewId) const;
  const std::map<int, NetView>& views() const { return views_; }
  /// The remote call of a view, sent to its target group; the sender's own copy changes only
  /// when the call comes back from the server.
  bool rpc(int viewId, const std::string& method, net::Target target, const Args& args = {});
  /// While a remote call runs on this peer: the actor the server stamped as its sender (a
  /// replayed buffered call keeps its first sender); 0 at any other time.
  int callSender() const { return callSender_; }
  double sendRate = 10.0;  ///< stream updates a second
  /// NetworkedObject components announce themselves; calls that arrived before them wait.
  void attach(NetworkedObject& obj);
  void detach(NetworkedObject& obj);

  // [SECTION] inspection
  /// Room, actor, master, properties, views and owners, one line each.
  std::string dump() const;
  size_t replayedEvents() const { return replayed_; }
  const std::string& serverAddress() const { return connectedTo_; }

 private:
  void send(const net::Message& m, bool stream = false);
  void handle(const net::Message& m);
  void deliverRpc(const net::Message& m);
  void applyStream(const net::Message& m);
  void sendStreams();
  void sendPing();
  void resetRoom();
  bool outsideRoom(const char* what);
  void lost(bool wasConnecting);
  bool dial(const std::string& hostName, uint16_t port);
  void followRedirect(const net::Message& m);
  void resetClock();
  bool ensureEmbeddedServer(std::string& host, uint16_t& port);
  template <class F>
  void each(F f) {
    for (NetListener* l : std::vector<NetListener*>(listeners_)) f(*l);
  }

  Runtime* runtime_ = nullptr;
  const net::Schema* schema_ = nullptr;
  std::string server_;
  uint16_t embeddedPort_ = 0;
  std::unique_ptr<net::RoomServer> embedded_;
  int timeoutMin_ = 5000, timeoutMax_ = 10000;
  int connectTimeoutMs_ = 3000;
  double dialedAt_ = 0.0;
  std::vector<NetListener*> listeners_;
  _ENetHost* host_ = nullptr;
  _ENetPeer* peer_ = nullptr;
  bool vanished_ = false;
  bool paused_ = false;
  bool creating_ = false;
  ClientState state_ = ClientState::PeerCreated;
  std::string gameVersion_;
  std::string nick_;
  std::string connectedTo_;
  int actor_ = -1, master_ = -1, roomMax_ = 0;
  std::string roomName_;
  std::map<int, NetPlayer> players_;
  net::Props roomProps_;
  std::vector<net::RoomInfo> rooms_;
  int playersOnline_ = 0, roomsCount_ = 0;
  std::map<int, NetView> views_;
  std::map<int, std::vector<net::Message>> waiting_;  // calls to views not yet attached
  std::set<int> goneSceneViews_;
  int nextView_ = 0;
  std::deque<net::Message> queue_;
  std::map<int, net::Message> latestStream_;  // newest per view while paused
  size_t replayed_ = 0;
  bool replaying_ = false;
  int callSender_ = 0;
  double clockBase_ = 0.0;  // local monotonic seconds at the session's start
  double offset_ = 0.0;     // server time - local time
  double bestRtt_ = 1e9;
  double rtt_ = 0.0;
  double lastPing_ = -1e9, lastStream_ = 0.0;
  int pingsSent_ = 0;
  std::vector<std::pair<double, double>> samples_;  // (rtt, offset) of recent pongs
  std::vector<double> sampleAt_;                    // local arrival time of each
  double offsetAt_ = 0.0;                           // arrival of the sample offset_ is from
  double rate_ = 1.0;
  bool warnedOutsideRoom_ = false;                               // server seconds per local second
  // A fleet's server may send a create or join on to another server: the session reconnects
  // there and repeats it, and the game sees only the one join.
  bool redirecting_ = false;
  int redirects_ = 0;  // of the request under way; a loop of redirects ends it
  std::string requestedRoom_;
  RoomOptions requestedOptions_;
};

/// Once a frame, before the fixed steps: the runtime's session, if one is in use.
void pollNetSession(Runtime& rt);

}  // namespace stomp
