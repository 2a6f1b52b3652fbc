#pragma once
// The feed at the upper right: "connected", "joined battle", "left", kills and falls, sent to
// every peer through the room object's remote call and shown for 30 s, the newest five.
#include <deque>
#include <map>
#include <set>
#include <string>

#include "platform/core/Component.h"
#include "platform/net/NetSession.h"

namespace stomp {

class RoomMultiplayerMenu;

struct WhoKillWho {
  std::string killer, killed, middleText;
  Vec4 killerColor{1.0f}, killedColor{1.0f};
  float timer = 30.0f;
  bool killerBot = false, killedBot = false;  // drawn in kBotColor
};

// The colour of a bot's name in the feed and on the scoreboard.
inline const Vec4 kBotColor{0.72f, 0.72f, 0.72f, 1.0f};

class WhoKilledWho : public Component, public NetListener {
  STOMP_COMPONENT(WhoKilledWho)
 public:
  static void registerOperations(OperationBuilder<WhoKilledWho>& ops);

  std::deque<WhoKillWho> whoKillWho;
  static constexpr size_t kMaxLines = 5;
  static constexpr float kLineSeconds = 30.0f;
  // The scene view the town gives its "Network" object, which carries the feed's remote call.
  static constexpr int kViewId = 999;

  void start() override;
  void onDestroy() override;
  void update() override;
  void onGUI() override;

  void AddKillNotification(std::string killed);
  void PlayerFellDown(std::string nick);
  void PlayerJoinedTeam(std::string team);
  void PlayerLeftRoom(std::string nick);
  void PlayerJoinedRoom();
  // A bot's kill, sent by the master that runs it.
  void BotKilled(const std::string& bot, const std::string& killed, const std::string& team);
  void BotJoined(const std::string& bot);
  void BotLeft(const std::string& bot);
  void networkAddMessage(std::string killer, std::string killed, std::string middleText, std::string team);

  void onPlayerLeft(const NetPlayer& p) override;
  void onLeftRoom() override;

  // A death this copy saw: a lethal "DoDamage" with its stamped sender. Each lets that player's
  // one "killed" or "fell down" line in.
  void sawKill(int attacker) { ++killsSeen_[attacker]; }
  // Why a line from the network is not one the session saw happen; empty when it is.
  std::string unseen(int sender, const std::string& killer, const std::string& killed, const std::string& middle);

 private:
  std::map<int, int> killsSeen_;
  std::set<std::string> leftSeen_;  // nicks of players seen leaving
  void send(const std::string& killer, const std::string& killed, const std::string& middle, const std::string& team);
  bool listening_ = false;
};

}  // namespace stomp
