#pragma once
// The fleet's lobby directory on Redis (hiredis). Every room server of a fleet registers itself
// and its rooms under keys with a time-to-live and refreshes them with a heartbeat, so a server
// that dies leaves the directory within the time-to-live. Room names are claimed atomically by
// a script, so two servers never hold the same name. All Redis I/O runs on the directory's own
// thread: the room server's loop only queues writes and reads the latest snapshot.
//
// Keys (PREFIX is "stomptown:" unless configured):
//   PREFIX room:NAME    hash: server (HOST:PORT), info (the encoded lobby entry), reserved
//                       (set while a claimed name waits for its creator); expires
//   PREFIX rooms        sorted set of room names, scored by their expiry (Redis time, ms)
//   PREFIX server:ADDR  hash: load (players in rooms), online (players connected); expires
//   PREFIX servers      sorted set of server addresses, scored by their expiry
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/Fleet.h"

struct redisContext;

namespace stomp::net {

/// How a server reaches its fleet's Redis directory.
struct DirectoryConfig {
  std::string url;        ///< redis://HOST:PORT
  std::string advertise;  ///< HOST:PORT players reach this server at; port 0: the bound port
  /// Prefix of every key this fleet writes.
  std::string prefix = "stomptown:";
  int heartbeatMs = 1000;  ///< refresh of this server's keys
  int ttlMs = 3000;        ///< a silent server's keys live this long
  int refreshMs = 500;     ///< reading of the fleet's rooms
  int retryMs = 500;       ///< reconnection while Redis is out of reach
  int holdMs = 10000;      ///< a name claimed for another server waits this long for its creator
  /// The longest one Redis command may take.
  int commandTimeoutMs = 1000;
  /// Sent with AUTH after each connect when not empty. Taken from the environment
  /// (STOMPTOWN_REDIS_PASSWORD) by the server, never from its command line, where any local
  /// user could read it.
  std::string password;
  /// Every log line; empty: standard output.
  std::function<void(const std::string&)> log;
};

/// "redis://HOST:PORT" (port 6379 when left out); false with a reason.
bool parseRedisUrl(const std::string& url, std::string& host, int& port, std::string& why);
/// "HOST:PORT" with a port 0 … 65535; false with a reason.
bool parseHostPort(const std::string& text, std::string& host, int& port, std::string& why);

/// The fleet link through Redis: publishes this server's rooms and load, reads the others', settles name claims.
class Directory : public FleetLink {
 public:
  /// Checks the configuration; the thread starts with started(). Null with a reason.
  static std::shared_ptr<Directory> create(DirectoryConfig config, std::string& why);
  /// A directory that has not started (create() checks the configuration first).
  explicit Directory(DirectoryConfig config);
  ~Directory() override;
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;

  void started(uint16_t boundPort) override;
  std::string self() const override;
  void publish(const RoomInfo& room) override;
  void withdraw(const std::string& name) override;
  void load(int playersInRooms, int online) override;
  void claim(uint64_t ticket, const std::string& name, const std::string& server) override;
  std::vector<Claim> takeClaims() override;
  std::shared_ptr<const FleetSnapshot> snapshot() const override;
  bool changed() override;

  /// Stops the thread; with `cleanly`, first removes this server and its rooms from Redis.
  void stop(bool cleanly = true);
  /// The directory's connection to Redis is up.
  bool connectedNow() const;
  /// How long the last reading of the fleet's rooms took, in ms (for the benchmarks).
  double lastRefreshMs() const;

 private:
  struct Record {
    std::string info;
    bool dirty = true;
    bool warnedHeld = false;
  };
  struct Pending {
    uint64_t ticket;
    std::string name, server;
  };
  void run();
  void step();
  bool connect();
  void down(const std::string& why);
  bool publishAll(bool everyRoom);
  bool heartbeat();
  bool refresh();
  void say(const std::string& line) const;

  DirectoryConfig cfg_;
  std::string host_;
  int port_ = 0;
  std::string self_;
  redisContext* ctx_ = nullptr;  // the thread's alone
  std::string sha_[5];
  std::string listVersion_;  // the list's version in Redis at the last full reading
  bool everConnected_ = false;
  bool saidDown_ = false;
  size_t saidServers_ = 0;  ///< the fleet's size as last said in the log

  mutable std::mutex m_;
  std::condition_variable cv_;
  bool wake_ = false, stop_ = false;
  std::map<std::string, Record> rooms_;
  std::vector<std::string> withdrawn_;
  std::vector<Pending> claims_;
  std::vector<Claim> answers_;
  int load_ = 0, online_ = 0;
  std::shared_ptr<const FleetSnapshot> snapshot_ = std::make_shared<FleetSnapshot>();
  // Read on every pass of the server's loop without the lock.
  std::atomic<bool> changed_{false};
  std::atomic<bool> answered_{false};
  bool connected_ = false;
  double lastRefreshMs_ = 0;
  std::thread thread_;
  double nextHeartbeat_ = 0, nextRefresh_ = 0, nextRetry_ = 0;
};

}  // namespace stomp::net
