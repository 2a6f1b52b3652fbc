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

/// A room somewhere in the fleet.
struct FleetRoom {
  /// Its name, counts and lobby-visible properties.
  RoomInfo info;
  std::string server;  ///< the address its players connect to, HOST:PORT
};

/// A server of the fleet.
struct FleetServer {
  /// HOST:PORT its players connect to.
  std::string address;
  int load = 0;    ///< players in rooms
  int online = 0;  ///< players connected, in rooms or the lobby
};

/// The whole fleet as the directory last read it.
struct FleetSnapshot {
  bool live = false;  ///< false while the directory is out of reach: only local rooms count
  /// Every room of the fleet.
  std::vector<FleetRoom> rooms;
  /// Every live server of the fleet.
  std::vector<FleetServer> servers;
};

/// The answer to a claim of a room name.
enum class ClaimResult : uint8_t {
  Here,         ///< the name is ours: create the room on this server
  There,        ///< the name is held for another server (server): send the player there
  Taken,        ///< another room has that name
  Unavailable,  ///< the directory is out of reach: create here; it is registered on return
};

/// A claim's answer.
struct Claim {
  /// The ticket the claim was made with.
  uint64_t ticket = 0;
  /// What the directory said.
  ClaimResult result = ClaimResult::Unavailable;
  /// With There: the server that holds the name.
  std::string server;
};

/// A room server's link to the rest of its fleet; the Directory is the real one.
class FleetLink {
 public:
  virtual ~FleetLink() = default;
  /// Once the server is bound: an advertised port of 0 becomes the bound one.
  virtual void started(uint16_t boundPort) = 0;
  /// This server's address as players reach it.
  virtual std::string self() const = 0;
  /// A room opened or its count changed (rooms are registered and kept alive by the directory).
  virtual void publish(const RoomInfo& room) = 0;
  /// A room closed.
  virtual void withdraw(const std::string& name) = 0;
  /// This server's player counts, for the fleet's load balance.
  virtual void load(int playersInRooms, int online) = 0;
  /// Asks for a room name on `server` (this one or another); the answer comes from takeClaims().
  virtual void claim(uint64_t ticket, const std::string& name, const std::string& server) = 0;
  /// The claims answered since the last call.
  virtual std::vector<Claim> takeClaims() = 0;
  /// The latest snapshot (never null), and whether it changed since the last call of changed().
  virtual std::shared_ptr<const FleetSnapshot> snapshot() const = 0;
  /// The snapshot changed since the last call.
  virtual bool changed() = 0;
};

}  // namespace stomp::net
