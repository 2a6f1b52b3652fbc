#include "multiplayer/Protocol.h"

#include "vocabulary/Roster.h"

namespace stomp {

using net::NetType;
using net::Target;
using net::Writer;

namespace protocol {
std::string randomNick(Random& r) { return "DINO " + std::to_string(r.range(1, 9999)); }
std::string randomRoomName(Random& r) { return "CITY  " + std::to_string(r.range(0, 999)); }
}  // namespace protocol

namespace {

net::Schema build() {
  net::Schema s;
  s.gameVersion = protocol::kGameVersion;
  // The room browser's clients: the same vocabulary, a world of rooms of their own.
  s.otherVersions = {protocol::kAltGameVersion};
  s.roomProps = {
      {"MapName", {NetType::String, Writer::Creator, false, true}},
      {"RoundDuration", {NetType::Int, Writer::Creator, false, false}},
      {"GameMode", {NetType::String, Writer::Creator, false, false}},
      {"RefTime", {NetType::Float, Writer::Master, false, false}},
      {"Team1Score", {NetType::Int, Writer::Master, true, false}},
      {"Team2Score", {NetType::Int, Writer::Master, true, false}},
  };
  s.playerProps = {
      {"TeamName", NetType::String},
      {"Kills", NetType::Int},
      {"Deaths", NetType::Int},
      {"Ping", NetType::Int},
  };
  auto call = [&](const char* name, std::vector<NetType> args, Target t) -> net::RemoteCallEntry& {
    net::RemoteCallEntry& c = s.calls[name];
    c.args = std::move(args);
    c.target = t;
    return c;
  };
  auto& damage = call("DoDamage", {NetType::Float, NetType::Player}, Target::All);
  damage.senderArg = 1;
  // To another's dinosaur, no more than a blast does at its centre; a fall (to one's own) is free.
  damage.boundedArg = 0;
  damage.maxToOthers = protocol::kMaxBlastDamage;
  // A kill's point goes to the team of a player that damaged the victim.
  s.creditCall = "DoDamage";
  call("DoSwapTeams", {}, Target::All);
  call("networkAddMessage", {NetType::String, NetType::String, NetType::String, NetType::String}, Target::All);
  call("doSkore", {NetType::Int, NetType::Player}, Target::All).senderArg = 1;
  call("SkateRPC", {}, Target::AllBuffered);
  call("SkateRPCZesednout", {}, Target::AllBuffered);
  auto& weapons = call("SyncWeaponsRPC", {NetType::String, NetType::Float}, Target::Others);
  weapons.choiceArg = 0;
  weapons.choices = {"syncMachineGun", "syncShotGun", "syncGrenadeLauncher", "syncKnife"};
  call("networkDestroy", {NetType::View}, Target::AllBuffered);
  call("Shake", {}, Target::AllBuffered).passing = true;
  call("HitDestroy", {}, Target::AllBuffered);
  call("KillMP", {}, Target::AllBuffered).ends = true;  // houses and cars alike
  call("autoMP", {}, Target::AllBuffered);
  for (std::string_view t : kNetworkTemplates) s.templates.emplace(t);
  s.templates.emplace(protocol::kFoodTemplate);
  // Food is eaten by whoever reaches it, not only by the peer that put it down.
  s.sharedTemplates.emplace(protocol::kFoodTemplate);
  s.templates.emplace(protocol::kPlayerTemplate);
  for (const char* town : kTownScenes) s.scenes.emplace(town);
  // Scene views: the houses (at most four a block of the largest town, 5 × 5 blocks less its
  // square), the cars, the room's session object.
  s.sceneViews = {{1, 4 * (5 * 5 - 1)}, {900, 905}, {999, 999}};
  s.streams = {
      {"PlayerNetworkController",
       {NetType::Vector3, NetType::Quaternion, NetType::String, NetType::Vector3, NetType::Quaternion, NetType::String}},
      {"prenosinfa", {NetType::Int, NetType::Int, NetType::Vector3, NetType::Quaternion}},
      {"skriptnaMP", {NetType::Vector3, NetType::Quaternion, NetType::Bool, NetType::Bool}},
      {"prenosinfa2", {}},
  };
  return s;
}

}  // namespace

const net::Schema& gameProtocol() {
  // Built on the first call; the language guarantees a single initialization even if threads race,
  // and the reference stays valid until program exit.
  static const net::Schema s = build();
  return s;
}

}  // namespace stomp
