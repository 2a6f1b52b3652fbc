#pragma once
// The wire codec of online play. Every message is a type byte followed by its fields; values
// are tagged, little-endian. Decoding checks every read against the bytes left and refuses
// non-finite floats, over-long or invalid UTF-8 strings and unknown tags: a bad message is a
// false return with a reason, never an exception or a read past the end.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace stomp::net {

/// The version a hello carries; a server refuses any other.
constexpr uint16_t kProtocolVersion = 1;
constexpr size_t kMaxString = 256;         ///< bytes of UTF-8
constexpr size_t kMaxClientMessage = 4096;  ///< bytes; larger client messages are refused
constexpr size_t kMaxValues = 32;           ///< per call or stream update
constexpr size_t kMaxProps = 64;            ///< per property set
constexpr size_t kMaxListed = 256;          ///< rooms or players in one list

/// A networked object's view id: `actor << 20 | n` for objects a player made, 1 … 999 for
/// objects of the scene.
struct ViewRef {
  /// The view id.
  int32_t id = 0;
  friend bool operator==(const ViewRef&, const ViewRef&) = default;
};

/// The tag of a wire value.
enum class NetType : uint8_t { None = 0, Int, Float, Bool, String, Byte, Vector3, Quaternion, Player, View };
/// A value that rides on the wire: in properties, remote-call arguments and streams.
using NetValue = std::variant<std::monostate, int32_t, float, bool, std::string, uint8_t, Vec3, Quat, PlayerRef, ViewRef>;
/// A property set, by key.
using Props = std::map<std::string, NetValue>;

/// The tag a value carries.
NetType typeOf(const NetValue& v);
/// The tag's name as logs write it.
std::string_view typeName(NetType t);
/// The value as a log line shows it.
std::string toString(const NetValue& v);

/// Who a remote call reaches: everyone, everyone but the sender, or everyone and later joiners.
enum class Target : uint8_t { All = 0, Others = 1, AllBuffered = 2 };
/// The target's name as logs write it.
std::string_view toString(Target t);

/// What a message is; its fields follow the type byte.
enum class MsgType : uint8_t {
  // client to server
  Hello = 1, SetNick, ListRooms, CreateRoom, JoinRoom, JoinRandom, LeaveRoom, SetRoomProps,
  AddRoomProp, SetPlayerProps, Instantiate, Destroy, Rpc, Stream, LoadScene, Ping,
  // server to client
  Welcome = 64, RoomList, Error, Joined, PlayerJoined, PlayerLeft, MasterChanged, RoomPropsChanged,
  PlayerPropsChanged, Instantiated, Destroyed, RpcIn, StreamIn, SceneLoad, Pong, ReplayDone, LeftRoom,
  // A fleet's server sends a create or join on to the server that holds (or will hold) the room:
  // text the address HOST:PORT, text2 the room, byte 0 join or 1 create.
  Redirect,
};
/// A message a client may send (a server refuses the others from clients).
bool isClientMessage(MsgType t);
/// The type's name as logs write it.
std::string_view toString(MsgType t);

/// Why a player left, as "player left" carries it.
enum class LeaveReason : uint8_t { Left = 0, Timeout = 1, Dropped = 2 };

/// A player as the server describes them.
struct PlayerInfo {
  /// Actor number in the room.
  int32_t actor = 0;
  /// Nickname.
  std::string nick;
  /// Connected; false while their time-to-live runs.
  bool active = true;
  /// Player properties.
  Props props;
  friend bool operator==(const PlayerInfo&, const PlayerInfo&) = default;
};

/// A room as the lobby lists it.
struct RoomInfo {
  /// The room's name.
  std::string name;
  /// Players in it.
  uint8_t players = 0;
  /// Most players it takes.
  uint8_t maxPlayers = 0;
  Props props;  ///< the lobby-visible ones
  friend bool operator==(const RoomInfo&, const RoomInfo&) = default;
};

/// One message of either direction. Which fields a type carries is fixed in Wire.cpp
/// (layoutOf); the rest stay at their defaults.
struct Message {
  /// What the message is.
  MsgType type = MsgType::Ping;
  /// The protocol version of a hello.
  uint16_t protocol = 0;
  std::string text;   ///< version, room, template, method, scene, key or error message
  std::string text2;  ///< nick of a hello, scene of a joined room
  int32_t actor = 0;  ///< sender, owner, player, or the count of a welcome or replay
  /// The view a call, stream, instantiation or destruction is for.
  int32_t view = 0;
  int32_t code = 0;   ///< error code, master, delta, room count
  uint8_t byte = 0;   ///< max players, target, leave reason, error context
  /// Stream sequence number, so a stale stream is dropped.
  uint32_t seq = 0;
  /// A ping's send time and the server's time in the pong.
  double time1 = 0.0, time2 = 0.0;
  /// Position of an instantiation.
  Vec3 pos{0.0f};
  /// Rotation of an instantiation.
  Quat rot{1.0f, 0.0f, 0.0f, 0.0f};
  /// Properties set or changed.
  Props props;
  /// Arguments of a remote call or values of a stream.
  std::vector<NetValue> values;
  /// Lobby keys of a created room, or property keys.
  std::vector<std::string> keys;
  /// Players of a joined room.
  std::vector<PlayerInfo> players;
  /// Rooms of a room list.
  std::vector<RoomInfo> rooms;
  friend bool operator==(const Message&, const Message&) = default;
};

/// The message's bytes.
std::vector<uint8_t> encode(const Message& m);
/// False with a reason for anything that is not exactly one well-formed message.
bool decode(const uint8_t* data, size_t size, Message& out, std::string& why);

/// `s` is well-formed UTF-8.
bool validUtf8(std::string_view s);

}  // namespace stomp::net
