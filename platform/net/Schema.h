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

/// Who may set a room property: the room's creator, the master client, or any player.
enum class Writer { Creator, Master, Anyone };

/// A room property the server accepts.
struct RoomPropertyEntry {
  /// Its value's type.
  NetType type = NetType::Int;
  /// Who may set it.
  Writer writer = Writer::Creator;
  bool counter = false;  ///< an int that takes atomic adds of one point
  /// A counter's point from a player who is not the master needs a credit (see creditCall),
  /// unless this is set.
  bool addsFromAnyone = false;
  /// The lobby's room list shows it.
  bool lobbyVisible = false;
};

/// A remote call the server relays.
struct RemoteCallEntry {
  /// Its arguments' types, in order.
  std::vector<NetType> args;
  /// Who it reaches.
  Target target = Target::All;
  /// Index of a player argument that must be the sender itself (attacker, sender).
  std::optional<size_t> senderArg;
  /// For a string argument that names a function: the only names it may carry.
  std::optional<size_t> choiceArg;
  /// The names a choiceArg may carry.
  std::set<std::string> choices;
  /// A float argument held to a maximum when the call goes to a view another player owns
  /// (a blast's damage); to the sender's own view it is free (a fall).
  std::optional<size_t> boundedArg;
  /// The most a boundedArg may be to a view another player owns.
  float maxToOthers = 0.0f;
  /// A buffered call that ends its view for a joiner (a house's collapse): the view's earlier
  /// passing calls leave the log, and later calls to it are relayed but not kept.
  bool ends = false;
  /// A buffered call whose effect passes (a shake): a view keeps only its newest ones, they go
  /// first when the log is full, and not at all once the view has ended.
  bool passing = false;
  // An add to a counter this call may credit (a kill's point): see Schema::creditCall.
};

/// What the rooms of one game accept; the server refuses everything else.
struct Schema {
  /// The game version a hello must carry.
  std::string gameVersion;
  /// Further game versions served with the same vocabulary. Each version is a world of its
  /// own: its players see, count and join only the rooms made under it.
  std::set<std::string> otherVersions;
  /// Room properties by key.
  std::map<std::string, RoomPropertyEntry> roomProps;
  /// Player properties by key and type.
  std::map<std::string, NetType> playerProps;
  /// Remote calls by method name.
  std::map<std::string, RemoteCallEntry> calls;
  /// Templates players may instantiate.
  std::set<std::string> templates;
  std::set<std::string> sharedTemplates;  ///< made objects any peer of the room may remove
  std::set<std::string> scenes;  ///< what the master may load
  std::map<std::string, std::vector<NetType>> streams;  ///< component: fields in write order
  /// Objects one player may have at once.
  int maxObjectsPerPlayer = 64;
  /// The scene views a town may have, as inclusive ranges of ids; empty: all of 1 … 999.
  std::vector<std::pair<int, int>> sceneViews;
  /// The remote call whose sender may add one point to a counter afterwards, once per view it
  /// was sent to (a damage call credits its sender with at most one kill per victim); empty:
  /// counters take adds from the master only.
  std::string creditCall;
  /// `view` is a scene view this game's towns have.
  bool sceneViewExists(int view) const;
  /// Why a stream update's fields fit no sequence of the vocabulary's stream field orders;
  /// empty when they fit.
  std::string checkStreamFields(const std::vector<NetValue>& values) const;
};

/// Why a remote call does not fit its entry; empty when it fits. `sender` is the stamped
/// sender's actor number.
std::string checkCall(const Schema& s, const std::string& method, Target target,
                      const std::vector<NetValue>& args, int sender);

}  // namespace stomp::net
