#pragma once
// A networked player's health. Damage travels as "DoDamage" to every copy; each copy keeps its
// own health. At death the object gives way to a ragdoll, its owner removes it for everyone,
// the victim's peer counts the death and the killer's peer the kill and its team's point.
// Also the team swap, the owner's camera shake, a fall out of the town and trigger volumes
// tagged "raketa", "bullet" and "DeadTrigger".
#include <deque>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Value.h"

namespace stomp {

class Collider;
class BotFiller;
class Label;
class NetSession;
class Runtime;
class RoomMultiplayerMenu;

struct HitBoxes {
  Ref<Collider> box;
  float damage = 0.0f;
};

// The health a "DoDamage" of `damage` takes: the whole tens of it (25 → 2, 9 → 0). A value
// that is not a number gives nothing (false); the rest is held to 0 … kMaxNetworkDamage first,
// so the whole-number conversion is always defined and no forged call heals.
bool networkDamageToHealth(float damage, float& out);
inline constexpr float kMaxNetworkDamage = 1.0e6f;

class PlayerDamage : public Component {
  STOMP_COMPONENT(PlayerDamage)
 public:
  static void registerOperations(OperationBuilder<PlayerDamage>& ops);
  static void registerFields(FieldBuilder<PlayerDamage>& fields);

  float hp = 100.0f;
  std::string ragdoll;  // template that replaces the object at death
  Ref<Label> zivoty;
  std::vector<HitBoxes> hitBoxes;
  float currentHp = 100.0f;
  Quat camRot{0.0f, 0.0f, 0.0f, 0.0f};
  Quat camDefaultRotation = kIdentityRotation;
  bool disableDamage = false;
  bool weKilled = false;
  Ref<RoomMultiplayerMenu> rmm;
  ObjectRef networkObject;
  // Below this height the owner's dinosaur has fallen out of the town: a fall of kFallDamage.
  float fallFloor = -25.0f;
  static constexpr float kFallDamage = 1010.0f;
  static constexpr float kRemoveDelay = 0.2f;

  void awake() override;
  void start() override;
  void update() override;
  void onTriggerEnter(Collider& other) override;

  void TotalDamage(float damage);
  // The same from a dinosaur of this peer that is not its player's (a bot the master runs).
  void TotalDamageBy(float damage, ObjectHandle attacker);
  void ApplyFallDamage(float damage);
  void DoDamage(float damage, PlayerRef attacker);
  void SwapTeams();
  void DoSwapTeams();
  void odstranit();  // the owner removes the object for everyone

 private:
  Sequence shake();
  Sequence removeNextFrame();
  void startShake();
  void showHp();
  GameObject* spawnRagdoll();
  bool owned() const;
  void sendDamage(float damage, const std::string& by);
  BotFiller* bots() const;
  bool isBotHere() const;
  void credit(const std::string& killer, Runtime& rt, NetSession& n);
  bool fell_ = false;
  // Which of this peer's dinosaurs sent each damage still to come back from the server: a
  // bot's name, or empty for the local player's own. The server returns them in order.
  std::deque<std::string> sentBy_;
};

}  // namespace stomp
