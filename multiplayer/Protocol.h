#pragma once
// The game's online vocabulary in one table: version, name schemes, room options, room and
// player properties with their types and writers, remote calls with argument types and
// target, networked template names and stream field orders. The session and the server are
// both handed this table; the server checks every message against it.
#include <string>
#include <string_view>

#include "platform/core/Random.h"
#include "platform/net/Schema.h"

namespace stomp {

class PrefsStore;

namespace protocol {
inline constexpr const char* kGameVersion = "0.9";
inline constexpr const char* kAltGameVersion = "v0.0.1";  // the alternative lobby's
inline constexpr int kMaxPlayers = 4;
inline constexpr int kPlayerTtlMs = 5000;
inline constexpr int kRoundDuration = 300;
// The scene-set team template's name; the town builds it under this name.
inline constexpr const char* kPlayerTemplate = "playerTemplate";
inline constexpr const char* kFoodTemplate = "CatMeal";
// The most a blast does to another's dinosaur (a dinosaur's explosion at its centre).
inline constexpr float kMaxBlastDamage = 300.0f;

// "DINO " + 1 … 9998, and the room name "CITY " + one more space + 0 … 998.
std::string randomNick(Random& r);
std::string randomRoomName(Random& r);
// A lobby row's head count: "2/4", and its bots apart when it has any: "1/4 +3 BOTS".
std::string headCount(const net::RoomInfo& r);
// The room's difficulty for its bots: the creator's stored one (0 … 2, medium when unset).
int roomDifficulty(PrefsStore& store);
}  // namespace protocol

// The vocabulary with game version "0.9"; the server also serves it to the room browser's
// "v0.0.1", whose players and rooms it keeps apart from the "0.9" ones.
const net::Schema& gameProtocol();

}  // namespace stomp
