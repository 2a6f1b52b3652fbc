#pragma once
// The room session inside a town: joins the battle 1 s after the scene starts, keeps the one
// round clock every peer derives from the master's "RefTime", ranks the players by "Kills"
// for the scoreboard and the leading player, spawns food through the session, publishes the
// ping, and ends the round with the winner line before everyone returns to "menuNovy".
// Sits on the town's object tagged "Network" (and "Room"); does nothing in single player.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "multiplayer/Protocol.h"
#include "platform/core/Ref.h"
#include "platform/net/NetSession.h"

namespace stomp {

struct AllTeams {
  std::string teamName;
  std::vector<ObjectRef> spawnPoints;
};

// The scoreboard's order: most "Kills" first, players without "Kills" last, ties in the room's
// actor order. A strict weak ordering on any ints a client sets (no subtraction).
bool killsBefore(const NetPlayer& a, const NetPlayer& b);
void sortPlayers(std::vector<NetPlayer>& players);
// A bot's row in those lists: its name and counters, an actor number below every player's.
struct BotEntry;
NetPlayer botRow(const BotEntry& bot, int index);
inline constexpr int kFirstBotRow = -100;
inline bool isBotRow(const NetPlayer& p) { return p.actor <= kFirstBotRow; }
// What a bot's row shows where a player's shows its ping.
inline constexpr const char* kBotMark = "BOT";
// "{0:00}:{1:00}" of the seconds left, rounded up: 59.2 s shows "01:00".
std::string roundClockText(float secondsLeft);

class RoomMultiplayerMenu : public Component, public NetListener {
  STOMP_COMPONENT(RoomMultiplayerMenu)
 public:
  static void registerOperations(OperationBuilder<RoomMultiplayerMenu>& ops);
  static void registerFields(FieldBuilder<RoomMultiplayerMenu>& fields);

  ObjectRef zradloObject;
  ObjectRef roomCamera;
  // The networked template of team-deathmatch spawns and of every spawn into the second team.
  std::string playerTemplate = protocol::kPlayerTemplate;
  std::array<std::string, 32> dinousi;
  AllTeams team_1, team_2;
  Vec4 team_1_Color{0, 1, 1, 1};
  Vec4 team_2_Color{1, 0.92156863f, 0.015686275f, 1};
  bool isPaused = true;
  bool playerList = true;
  ObjectRef Player;
  // The in-game controls (tagged "EnableHelper"): the own dinosaur's, shown exactly while the
  // pause window is closed.
  ObjectRef enableHelper;
  int fadeDir = 0;
  float fadeValue = 0.0f;
  float updateRate = 5.0f;
  float nextUpdateTime = 0.0f;
  bool joined = false;
  std::vector<NetPlayer> allPlayers;
  int roundDuration = 0;
  float referenceTime = 0.0f;
  float currentRoundTime = 0.0f;
  std::string gameMode;
  bool roundEnded = false;
  std::vector<ObjectRef> bodyNaZradlo;
  int team1Score = 0, team2Score = 0;
  std::string finalText;
  std::string leadingPlayer;
  bool delayAction = true;
  int foodPeriod = 0;

  RoomMultiplayerMenu();
  void start() override;
  void onDestroy() override;
  void update() override;
  void fixedUpdate() override;
  void onGUI() override;

  void Join();
  void SpawnPlayer(std::string teamName);
  void SwapTeams(std::string teamName);
  // What a spawn into `team` makes: the chosen dinosaur in deathmatch, `playerTemplate` for
  // team deathmatch and for the second team.
  std::string templateFor(const std::string& team) const;
  // Where it may appear: both teams' points in deathmatch, the team's own otherwise.
  std::vector<ObjectRef> spawnPointsFor(const std::string& team) const;
  // A team button of the pause window: off for the team the player is in, while its dinosaur
  // is gone but it is not a spectator, and once the round has ended.
  bool teamButtonEnabled(const std::string& team) const;
  static bool teamButtonOpen(const std::string& team, const std::string& localTeam, bool hasPlayer, bool roundEnded);
  void pickTeam(const std::string& team);
  void LeaveRoom();
  void zradlo();
  void DestroyZradlo(ObjectHandle food);
  void pausezovat() { isPaused = !isPaused; }

  // NetListener.
  void onLeftRoom() override;
  void onConnectionLost() override;
  void onDisconnected() override;
  void onRoomPropertiesChanged(const net::Props& changed) override;
  void onPlayerPropertiesChanged(const NetPlayer& p, const net::Props& changed) override;

 private:
  bool active() const { return live_; }
  Sequence startDelay();
  Sequence roundEnd();
  Sequence fadeAndLoad(std::string scene);
  void backToMenu(const char* why);
  void logFinalScoreboard();
  void pauseWindow();
  void teamList(const AllTeams& team, const Vec4& colour);
  std::string localTeam() const;
  NetSession& net();
  bool live_ = false;  // an online session runs in this town
  bool listening_ = false;
  bool leaving_ = false;
};

// Answers "DestroyZradlo" for the "Room" tag: a food item goes for everyone, whoever eats it.
class ZradloHolder : public Component {
  STOMP_COMPONENT(ZradloHolder)
 public:
  static void registerOperations(OperationBuilder<ZradloHolder>& ops);
  void DestroyZradlo(ObjectHandle food);
};

}  // namespace stomp
