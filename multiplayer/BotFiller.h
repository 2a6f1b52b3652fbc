#pragma once
// Fills a room that has fewer players than its setting with bot dinosaurs. The master copy
// owns them: it spawns the room's networked templates, drives each through a BotDino, counts
// their kills and deaths and publishes the list as the room properties "Bots" (the list) and
// "BotCount" (for the lobby). Every copy reads the list to name the bots' copies and to show
// them on the scoreboard; when the master leaves, the next one spawns them again where this
// copy last saw them. The server sees only the master's objects and calls.
// Sits on the town's object tagged "Network", beside the room session.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/net/NetSession.h"

namespace stomp {

class RoomMultiplayerMenu;

struct BotEntry {
  int view = 0;  // 0 while it waits to respawn
  std::string name;
  int kills = 0;  // as a player's "Kills": the banked score, one more a kill
  int deaths = 0;
  std::string team;
  int species = 0;  // roster index of its deathmatch dinosaur
};

// The "Bots" property: "view,name,kills,deaths,team,species" per bot, joined by ';'.
std::string encodeBots(const std::vector<BotEntry>& bots);
// False (and `out` left empty) when the text is no such list.
bool decodeBots(const std::string& text, std::vector<BotEntry>& out);

struct BotPlan {
  int teamA = 0, teamB = 0;
};
// How many bots each team needs. `fill` is the room's "BotFill" (absent: 0, no bots); < 0 is
// the mode's default: 4 dinosaurs in deathmatch
// (all of them team A), even teams in team deathmatch; a fill in team deathmatch is split so
// both teams end up even. Humans who are spectators count with team A.
BotPlan botsWanted(const std::string& gameMode, int fill, int humansA, int humansB, int maxPlayers);

// The bots' skill by the room's difficulty (0 easy, 1 medium, 2 hard).
struct BotSkill {
  float thinkSeconds;  // how often it looks round again
  float chaseRange;    // metres in which it goes for a player
  float attackRange;   // metres at which it strikes
  float backOffHealth; // share of health below which it backs off from a near enemy
  float aimDegrees;    // heading error it accepts before striking
  float huntSeconds;   // how long it wrecks with nobody in range before it goes looking
};
BotSkill botSkill(int difficulty);

class BotFiller : public Component, public NetListener {
  STOMP_COMPONENT(BotFiller)
 public:
  static void registerFields(FieldBuilder<BotFiller>& fields);

  std::vector<BotEntry> bots;  // as the room lists them (on the master: as it keeps them)
  float respawnSeconds = 4.0f;
  int botCount = 0;  // read back for inspection
  // The fewest metres any listed bot has walked on this copy, over all its lives.
  float leastWalked = 0.0f;
  static constexpr const char* kNamePrefix = "BOT ";

  void start() override;
  void onDestroy() override;
  void update() override;

  const BotEntry* botByName(const std::string& name) const;
  const BotEntry* botOf(const GameObject& dinosaur) const;
  bool isBot(const std::string& name) const { return botByName(name) != nullptr; }
  // Whether the room's list as it stands now names a bot so (before this copy read it).
  static bool listed(const NetSession& n, const std::string& name);
  // The team a dinosaur plays for: a bot's own, otherwise its owner's "TeamName".
  std::string teamOf(const GameObject& dinosaur) const;
  // Whether two dinosaurs are team-mates in team deathmatch (never in deathmatch).
  bool mates(const GameObject& a, const GameObject& b) const;
  bool roundOver() const;

  // On the master, from the damage component of the victim: the outcome of a death.
  void botDied(const std::string& name);
  void botKilled(const std::string& name, const std::string& victim);
  void botBanked(const std::string& name, int score);

  void onMasterChanged(const NetPlayer& newMaster) override;
  void onLeftRoom() override;

 private:
  struct Seen {
    Vec3 position{0.0f};
    Quat rotation = kIdentityRotation;
    int view = 0;
    float walked = 0.0f;
  };
  NetSession& net();
  void manage();
  bool spawn(BotEntry& e, const Seen* at);
  void setUp(GameObject& dino, const BotEntry& e);
  void remove(size_t i);
  void publish();
  GameObject* objectOf(int view) const;
  std::string nextName() const;
  Ref<RoomMultiplayerMenu> room_;
  std::string heard_;  // the last "Bots" read
  std::map<std::string, Seen> seen_;  // where each bot was last seen here
  std::map<std::string, double> deadSince_;
  std::set<std::string> died_;  // died on this copy, not yet back
  bool live_ = false, listening_ = false, dirty_ = false, published_ = false;
};

}  // namespace stomp
