#pragma once
// What a room server of a fleet needs from the fleet's shared lobby directory. The server calls
// these from its own loop, so none of them may wait on the network: writes are queued, answers
// come back through takeClaims(), and the fleet's rooms are read from the latest snapshot.
// Directory.h has the implementation on Redis.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/Wire.h"

namespace stomp::net {

struct FleetRoom {
  RoomInfo info;
  std::string server;  ///< the address its players connect to, HOST:PORT
};

struct FleetServer {
  std::string address;
  int load = 0;    ///< players in rooms
  int online = 0;  ///< players connected, in rooms or the lobby
};

/// The whole fleet as the directory last read it.
struct FleetSnapshot {
  bool live = false;  ///< false while the directory is out of reach: only local rooms count
  std::vector<FleetRoom> rooms;
  std::vector<FleetServer> servers;
};

enum class ClaimResult : uint8_t {
  Here,         // the name is ours: create the room on this server
  There,        // the name is held for another server (server): send the player there
  Taken,        // another room has that name
  Unavailable,  // the directory is out of reach: create here; it is registered on return
};

struct Claim {
  uint64_t ticket = 0;
  ClaimResult result = ClaimResult::Unavailable;
  std::string server;
};

class FleetLink {
 public:
  virtual ~FleetLink() = default;
  /// Once the server is bound: an advertised port of 0 becomes the bound one.
  virtual void started(uint16_t boundPort) = 0;
  /// This server's address as players reach it.
  virtual std::string self() const = 0;
  /// A room opened or its count changed (rooms are registered and kept alive by the directory).
  virtual void publish(const RoomInfo& room) = 0;
  virtual void withdraw(const std::string& name) = 0;
  virtual void load(int playersInRooms, int online) = 0;
  /// Asks for a room name on `server` (this one or another); the answer comes from takeClaims().
  virtual void claim(uint64_t ticket, const std::string& name, const std::string& server) = 0;
  virtual std::vector<Claim> takeClaims() = 0;
  /// The latest snapshot (never null), and whether it changed since the last call of changed().
  virtual std::shared_ptr<const FleetSnapshot> snapshot() const = 0;
  virtual bool changed() = 0;
};

}  // namespace stomp::net
