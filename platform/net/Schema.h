#pragma once
// The vocabulary a room accepts, as the game hands it to the server and the session: the
// game version, room and player property keys with their types and writers, remote calls
// with argument types and target, template names, scene names, stream field orders. The
// server checks every message against it; it knows nothing else of the game.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/net/Wire.h"

namespace stomp::net {

enum class Writer { Creator, Master, Anyone };

struct RoomPropertyEntry {
  NetType type = NetType::Int;
  Writer writer = Writer::Creator;
  bool counter = false;  // an int that takes atomic adds from anyone
  bool lobbyVisible = false;
};

struct RemoteCallEntry {
  std::vector<NetType> args;
  Target target = Target::All;
  // Index of a player argument that must be the sender itself (attacker, sender).
  std::optional<size_t> senderArg;
  // For a string argument that names a function: the only names it may carry.
  std::optional<size_t> choiceArg;
  std::set<std::string> choices;
};

struct Schema {
  std::string gameVersion;
  // Further game versions served with the same vocabulary. Each version is a world of its
  // own: its players see, count and join only the rooms made under it.
  std::set<std::string> otherVersions;
  std::map<std::string, RoomPropertyEntry> roomProps;
  std::map<std::string, NetType> playerProps;
  std::map<std::string, RemoteCallEntry> calls;
  std::set<std::string> templates;
  std::set<std::string> sharedTemplates;  // made objects any peer of the room may remove
  std::set<std::string> scenes;  // what the master may load
  std::map<std::string, std::vector<NetType>> streams;  // component: fields in write order
  int maxObjectsPerPlayer = 64;
};

// Why a remote call does not fit its entry; empty when it fits. `sender` is the stamped
// sender's actor number.
std::string checkCall(const Schema& s, const std::string& method, Target target,
                      const std::vector<NetValue>& args, int sender);

}  // namespace stomp::net
