#pragma once
// The room server: one ENet host that keeps rooms, players, properties, owned objects and each
// room's ordered log, and checks every message against the vocabulary it was given. It knows
// nothing of the game. It runs on the main thread of stomptown-server, or on a thread of its
// own when the game embeds it (startThread).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/net/Fleet.h"
#include "platform/net/Schema.h"

struct _ENetHost;

namespace stomp::net {

/// The codes of an error message, for the session's failure callbacks.
enum ErrorCode : int32_t {
  kRefused = 1,
  kVersionMismatch = 2,
  kRoomExists = 3,
  kRoomNotFound = 4,
  kRoomFull = 5,
  kNoRoomAvailable = 6,
  kBadRoomOptions = 7,
  kTooManyRooms = 8,
  kNotInRoom = 9,
};

/// "player left" from a graceful disconnect carries this as the ENet disconnect data.
constexpr uint32_t kGoodbye = 1;
/// The server's disconnect data when it is stopping, and when it turns a connection away
/// (too many from one address, no free slot).
constexpr uint32_t kServerStopping = 2;
/// Disconnect data of a connection turned away.
constexpr uint32_t kTurnedAway = 3;
/// ENet channels: everything reliable and ordered on 0, streams unsequenced on 1.
constexpr uint8_t kReliableChannel = 0;
/// The ENet channel of streams.
constexpr uint8_t kStreamChannel = 1;
/// What a redirect asks the player to do on the other server (its byte).
enum RedirectOp : uint8_t { kRedirectJoin = 0, kRedirectCreate = 1 };

/// How a room server runs: what it accepts, where it listens and its limits.
struct ServerConfig {
  /// The rooms' vocabulary: properties, remote calls, templates, streams and scenes.
  Schema schema;
  /// Address to bind; loopback by default.
  std::string bindAddress = "127.0.0.1";
  uint16_t port = 0;  ///< 0: any free port
  /// Speed of the server clock (--clock-rate; tests run it fast).
  double clockRate = 1.0;
  /// Most rooms at once; a create past it is refused.
  int maxRooms = 256;
  /// Most connections that play or wait in the lobby.
  size_t maxPeers = 1024;
  /// Connections from one address (a household or a test machine behind one address).
  size_t maxPerAddress = 16;
  /// ENet slots beyond maxPeers: a newcomer past maxPeers takes the place of the lobby peer
  /// silent the longest, so a flood of idle connections cannot keep players out.
  size_t spareSlots = 32;
  /// A peer in the lobby that sends nothing for this long is dropped (players ping each second).
  int lobbyIdleMs = 30000;
  /// Logged events per room. Instantiations and a view's ending calls always fit (there are
  /// fewer views than this); past it the oldest other buffered call leaves the log.
  size_t logCap = 4096;
  size_t logPerView = 32;  ///< buffered calls kept per view, besides its ending call
  int maxBufferedPerSecond = 30;  ///< per peer
  /// A connection that sends no hello within this long is dropped.
  int helloTimeoutMs = 5000;
  int refusalsBeforeDrop = 50;  ///< in one minute
  /// A peer sending more than this many messages a second has the excess refused.
  int maxMessagesPerSecond = 500;
  /// ENet's time-out of a silent peer (enet_peer_timeout's minimum and maximum).
  int peerTimeoutMinMs = 5000;
  /// The longest a silent peer is waited for.
  int peerTimeoutMaxMs = 10000;
  /// Every log line of the server; empty: standard output.
  std::function<void(const std::string&)> log;
  /// The fleet's shared lobby (a Directory); null: this server alone, as before.
  std::shared_ptr<FleetLink> fleet;
};

/// What a server has done since it started.
struct ServerStats {
  /// Messages received.
  uint64_t received = 0;
  uint64_t relayed = 0;  ///< messages handed to ENet, one per receiving peer
  /// Messages refused (bad, unauthorised or over a limit).
  uint64_t refused = 0;
  uint64_t bytesIn = 0, bytesOut = 0;  ///< of messages, not of datagrams
  uint64_t turnedAway = 0;  ///< connections refused or evicted for their slot
  /// Rooms open now.
  size_t rooms = 0;
  /// Players in rooms now.
  size_t players = 0;
  size_t peers = 0;  ///< connections, in rooms or not
  size_t logged = 0;  ///< events in all rooms' logs
};

/// The room server: rooms, players, property and object bookkeeping, and relaying between peers.
class RoomServer {
 public:
  /// A server that has not started.
  explicit RoomServer(ServerConfig config);
  ~RoomServer();
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  /// Binds the host; false with a reason (e.g. the port is taken).
  bool start(std::string& why);
  /// The port it is bound to (the real one when asked for 0).
  uint16_t port() const { return port_; }
  /// The address it is bound to.
  const std::string& bindAddress() const { return config_.bindAddress; }
  /// One pass of the loop: waits up to timeoutMs for traffic, handles it, runs the timers.
  void service(int timeoutMs);
  /// Runs the loop on a thread of its own until stop() or destruction.
  void startThread();
  /// Stops the thread and closes the host.
  void stop();
  /// Tells every connection the server is stopping and waits up to ms for their goodbyes.
  void shutdown(int ms);
  /// Seconds since the start, times clockRate.
  double serverTime() const;
  /// Its counts so far.
  ServerStats stats() const;
  /// Handles one message from peer 0 … 7 of no connection, then runs the timers: the fuzz
  /// target's way in. Needs no start(); replies are dropped.
  void inject(int peer, const uint8_t* data, size_t size);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  ServerConfig config_;
  uint16_t port_ = 0;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::thread thread_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;  // guards the loop against stats() from another thread
};

/// ENet needs one process-wide start; every user calls this first.
void ensureEnet();
/// Caps how long ENet waits before resending a lost reliable command; called after each service
/// of a host, by the server and the session alike.
void boundResends(_ENetHost* host);

}  // namespace stomp::net
