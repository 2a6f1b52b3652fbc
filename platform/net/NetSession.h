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

/// The session's connection in broad steps.
enum class ConnectionState { Disconnected, Connecting, Connected, Disconnecting, Initialising };
/// Finer than ConnectionState: PeerCreated is a session that never connected.
enum class ClientState { PeerCreated, Connecting, ConnectedToServer, Joining, Joined, Leaving, Disconnecting, Disconnected };
/// The state's name as logs write it.
std::string_view toString(ConnectionState s);
/// The state's name as logs write it.
std::string_view toString(ClientState s);

/// How a created room behaves.
struct RoomOptions {
  /// Most players it takes.
  int maxPlayers = 4;
  /// How long a player who drops silently stays in the room, inactive; 0 leaves at once.
  int playerTtlMs = 0;
  /// Room properties it starts with.
  net::Props customProperties;
  /// Room properties the lobby's room list shows.
  std::vector<std::string> lobbyProperties;
};

/// A player of the room as this peer knows them.
struct NetPlayer {
  /// Their actor number in the room.
  int actor = -1;
  /// Their nickname.
  std::string nick;
  /// Their player properties.
  net::Props props;
  /// Connected; false while a dropped player's time-to-live runs.
  bool active = true;
  /// The player as a value operations take.
  PlayerRef ref() const { return PlayerRef{actor}; }
};

/// The callbacks of the session; override the ones you need.
class NetListener {
 public:
  virtual ~NetListener() = default;
  /// Connected to the server.
  virtual void onConnected() {}
  /// In the lobby: the room list arrives.
  virtual void onJoinedLobby() {}
  /// Joined a room (also after creating it).
  virtual void onJoinedRoom() {}
  /// Created a room (onJoinedRoom follows).
  virtual void onCreatedRoom() {}
  /// Left the room.
  virtual void onLeftRoom() {}
  /// The server refused to create the room.
  virtual void onCreateRoomFailed(int code, const std::string& message) {}
  /// The server refused the join.
  virtual void onJoinRoomFailed(int code, const std::string& message) {}
  /// No room could be joined at random.
  virtual void onJoinRandomFailed(int code, const std::string& message) {}
  /// The connection dropped.
  virtual void onConnectionLost() {}
  /// The connect did not get through; `cause` says why.
  virtual void onConnectFailed(const std::string& cause) {}
  /// Disconnected on request.
  virtual void onDisconnected() {}
  /// Another player joined the room.
  virtual void onPlayerJoined(const NetPlayer& p) {}
  /// A player left the room.
  virtual void onPlayerLeft(const NetPlayer& p) {}
  /// Another peer became the master client.
  virtual void onMasterChanged(const NetPlayer& newMaster) {}
  /// Room properties changed (the changed keys only).
  virtual void onRoomPropertiesChanged(const net::Props& changed) {}
  /// A player's properties changed (the changed keys only).
  virtual void onPlayerPropertiesChanged(const NetPlayer& p, const net::Props& changed) {}
  /// The lobby's room list changed.
  virtual void onRoomListUpdated() {}
  /// A refusal or error the server sent that no callback above covers.
  virtual void onServerError(int code, const std::string& message) {}
};

/// A component whose state a networked object carries in its stream. The owner's copy writes,
/// the others read exactly what was written, in the same order.
class NetStream {
 public:
  /// The owner's copy is writing; the others read.
  bool writing() const { return writing_; }
  /// Appends a value (the owner's copy).
  void write(net::NetValue v) { values_.push_back(std::move(v)); }
  /// False when the next value is missing or of another type; the value is left as it was.
  template <class T>
  bool read(T& out) {
    if (at_ >= values_.size() || !std::holds_alternative<T>(values_[at_])) return false;
    out = std::get<T>(values_[at_++]);
    return true;
  }
  /// The values, in order.
  std::vector<net::NetValue> values_;
  /// The next value read.
  size_t at_ = 0;
  /// Writing (owner) or reading (others).
  bool writing_ = true;
};
/// A component whose state rides in its networked object's stream.
class NetStreamed {
 public:
  virtual ~NetStreamed() = default;
  /// Writes its state into `stream` (owner) or reads it back (others), in the same order.
  virtual void onSerializeView(NetStream& stream) = 0;
};

/// A networked object as the session tracks it.
struct NetView {
  /// The view id, unique in the room (scene views below 1000).
  int id = 0;
  int owner = 0;  ///< actor; 0 for a scene view
  /// The template it was instantiated from; empty for a scene view.
  std::string templateName;
  /// The object here; null until it attaches.
  NetworkedObject* object = nullptr;
  /// Sequence number of the last stream sent.
  uint32_t sendSeq = 0;
  /// Sequence number of the last stream applied, so older ones are dropped.
  uint32_t lastSeq = 0;
  /// A stream has been applied.
  bool haveSeq = false;
};

/// The client of online play: connection, lobby, rooms, properties, networked objects and remote calls.
class NetSession {
 public:
  /// A session that is not connected.
  NetSession();
  ~NetSession();
  NetSession(const NetSession&) = delete;
  NetSession& operator=(const NetSession&) = delete;

  // [SECTION] set-up
  /// The runtime whose objects it instantiates and destroys.
  void setRuntime(Runtime* rt) { runtime_ = rt; }
  /// The networked templates, streams and remote calls it accepts.
  void setSchema(const net::Schema* s) { schema_ = s; }
  /// HOST:PORT; empty: the embedded server (started on the first connect).
  void setServerAddress(std::string hostPort) { server_ = std::move(hostPort); }
  /// Windowed copies share a fixed loopback port; headless ones bind port 0 each.
  void setEmbeddedFixedPort(uint16_t port) { embeddedPort_ = port; }
  /// ENet's timeouts of a connection that stops answering.
  void setTimeouts(int minimumMs, int maximumMs) { timeoutMin_ = minimumMs, timeoutMax_ = maximumMs; }
  /// A connect that hears nothing for this long fails (a closed port answers nothing at all).
  void setConnectTimeout(int ms) { connectTimeoutMs_ = ms; }
  /// Adds a listener (a component that must remove itself when it goes).
  void addListener(NetListener* l);
  /// Removes a listener.
  void removeListener(NetListener* l);
  /// How the master's (and a followed) scene load is carried out; the game's scene loader.
  std::function<void(const std::string&)> sceneLoader;

  // [SECTION] connection
  /// Connects to the server (or the embedded one); the listeners hear how it went.
  bool connect(const std::string& gameVersion);
  /// Leaves any room and disconnects.
  void disconnect();
  /// The connection in broad steps.
  ConnectionState connectionState() const;
  /// The session's detailed state.
  ClientState clientState() const { return state_; }
  /// Connected to a server.
  bool connected() const;
  /// A connect is under way.
  bool connecting() const;
  /// Has a connection it services (not vanished).
  bool active() const { return host_ != nullptr && !vanished_; }
  /// Stops servicing the connection without a goodbye, as a crashed client would.
  void vanish();
  /// Reads the network and, unless delivery is paused, delivers what arrived. Once a frame,
  /// before the fixed steps.
  void poll();
  /// Pauses or resumes delivery (a scene load pauses it); what arrives meanwhile waits.
  void setMessageQueueRunning(bool running) { paused_ = !running; }
  /// Delivery is running.
  bool messageQueueRunning() const { return !paused_; }

  // [SECTION] identity and lobby
  /// The nickname the room shows.
  const std::string& nick() const { return nick_; }
  /// Sets the nickname (sent to the room when in one).
  void setNick(std::string nick);
  /// This peer's player.
  PlayerRef localPlayer() const { return PlayerRef{actor_}; }
  /// This peer is the room's master client.
  bool isMasterClient() const { return inRoom() && master_ == actor_; }
  /// The room's master client.
  PlayerRef masterClient() const { return PlayerRef{master_}; }
  /// The room's players by actor number.
  const std::map<int, NetPlayer>& players() const { return players_; }
  /// A player of the room; null when there is none with that actor.
  const NetPlayer* player(int actor) const;
  /// The lobby's room list.
  const std::vector<net::RoomInfo>& roomList() const { return rooms_; }
  /// Players on the server, as the lobby last said.
  int playersOnline() const { return playersOnline_; }
  /// Rooms on the server, as the lobby last said.
  int roomsCount() const { return roomsCount_; }

  // [SECTION] rooms
  /// Asks to create (and join) a room; false when refused locally.
  bool createRoom(const std::string& name, const RoomOptions& options);
  /// Asks to join a room by name; false when refused locally.
  bool joinRoom(const std::string& name);
  /// Asks to join any room with space; false when refused locally.
  bool joinRandomRoom();
  /// Asks to leave the room; false when not in one.
  bool leaveRoom();
  /// In a room.
  bool inRoom() const { return state_ == ClientState::Joined; }
  /// The room's name; empty outside one.
  const std::string& roomName() const { return roomName_; }
  /// Most players the room takes.
  int roomMaxPlayers() const { return roomMax_; }
  /// Follows the master's scene loads.
  bool automaticallySyncScene = true;
  /// The master loads a town; everyone in the room (and every later joiner) follows.
  bool loadLevel(const std::string& scene);

  // [SECTION] time
  /// The server's clock in seconds, estimated from pings; 0 before the first pong.
  double serverTime() const;
  /// The smoothed round-trip time of the pings, in milliseconds.
  int roundTripMs() const { return static_cast<int>(rtt_ * 1000.0 + 0.5); }

  // [SECTION] properties
  /// The room's properties.
  const net::Props& roomProperties() const { return roomProps_; }
  /// Sends room properties to the server, which applies them for everyone; false outside a room.
  bool setRoomProperties(const net::Props& props);
  /// Atomic on the server: two adds at once give both.
  bool addRoomProperty(const std::string& key, int delta);
  /// Sets this player's properties; false when not in a room.
  bool setLocalPlayerProperties(const net::Props& props);
  /// A player's properties; null when there is none with that actor.
  const net::Props* playerProperties(int actor) const;

  // [SECTION] objects
  /// Makes the template here at once (owned by this peer) and on every other peer of the room.
  /// Returns the view id, 0 when refused locally.
  int instantiate(const std::string& templateName, const Vec3& pos, const Quat& rot);
  /// Destroys a view here and on every peer; false when this peer may not.
  bool destroy(int viewId);
  /// True only on the peer that owns the view: its owner, or the master for a scene view.
  bool isMine(int viewId) const;
  /// The actor that owns a view: the master for a scene view, 0 when unknown.
  int ownerOf(int viewId) const;
  /// Every view known here.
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
  /// A NetworkedObject going away stops receiving.
  void detach(NetworkedObject& obj);

  // [SECTION] inspection
  /// Room, actor, master, properties, views and owners, one line each.
  std::string dump() const;
  /// Buffered calls replayed to this peer as it joined.
  size_t replayedEvents() const { return replayed_; }
  /// The HOST:PORT connected to.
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
