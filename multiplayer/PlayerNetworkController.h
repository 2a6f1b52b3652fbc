#pragma once
// The controller of the team template's player object: on the owner's copy it switches the
// remote-only parts off, on a remote copy the owner-only ones; a remote copy eases toward the
// streamed transform and look target, takes the owner's name, and in team deathmatch takes no
// damage and shows its name only to team-mates. It also forwards weapon events to the copies.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/net/NetSession.h"

namespace stomp {

class LegacyAnimation;
class DrawPlayerName;
class PlayerDamage;
class RoomMultiplayerMenu;

struct AnimationSpeed {
  float walkSpeed = 1.0f, runSpeed = 1.0f, crouchSpeed = 1.0f, proneSpeed = 1.0f;
};

// The hand-held weapons that take the one-handed melee clips.
bool isMeleeWeapon(const std::string& name);

class PlayerNetworkController : public Component, public NetStreamed {
  STOMP_COMPONENT(PlayerNetworkController)
 public:
  static void registerOperations(OperationBuilder<PlayerNetworkController>& ops);
  static void registerFields(FieldBuilder<PlayerNetworkController>& fields);

  std::string playerName;
  ObjectRef lookTarget;
  Ref<RoomMultiplayerMenu> rmm;
  ObjectRef currentActiveWeapon;
  ObjectRef thirdPersonWeapons;
  Ref<LegacyAnimation> nohy, ruce;
  AnimationSpeed animationSpeed;
  std::string currentWeaponName;
  int useThisMove = -1;
  std::string prevWeap;
  Ref<DrawPlayerName> drawPlayerName;
  Ref<PlayerDamage> playerDamage;
  std::vector<ObjectRef> remoteObjectsToDeactivate;
  std::vector<Component*> remoteScriptsToDeactivate;  // set by the builder, used once at start
  std::vector<ObjectRef> localObjectsToDeactivate;
  std::vector<Component*> localScriptsToDeactivate;
  bool strileni = false;
  bool playerIsOurs = false;
  Vec3 correctPlayerPos{0.0f, -100.0f, 0.0f};
  Quat correctPlayerRot = kIdentityRotation;
  std::string PlayerName;
  Vec3 lookTargetPos{0.0f};
  Quat lookTargetRot = kIdentityRotation;
  std::string playerTeam;
  // The team a bot (owned by the master, not playing for it) streams instead of the owner's.
  std::string botTeam;

  void start() override;
  void update() override;
  void onSerializeView(NetStream& stream) override;

  void ReDeactivatePlayerObjects();
  void SyncWeaponsRPC(std::string functionName, float value);
  void syncMachineGun(float errorAngle);
  void syncShotGun(int fractions);
  void syncGrenadeLauncher(float initialSpeed);
  void syncKnife();

 private:
  void deactivateOwnerSide();
  bool prevWeapShown_ = false;
};

}  // namespace stomp
