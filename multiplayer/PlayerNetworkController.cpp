/*
 * Splits a networked player object into two roles by who owns it. start() switches off or destroys
 * the parts its role does not use, onSerializeView() sends the owner's pose, name and team or
 * stores the received ones as targets, and update() moves a remote copy toward those targets frame
 * by frame. Because the stream only fills fields, motion stays smooth however unevenly packets
 * arrive. Weapon events go another way: the sync methods send one remote call carrying an
 * operation's name, and SyncWeaponsRPC passes it to the weapon that update() last made visible on
 * the receiving copy.
 */
#include "multiplayer/PlayerNetworkController.h"

#include <array>

#include "multiplayer/DrawPlayerName.h"
#include "multiplayer/PlayerDamage.h"
#include "multiplayer/Replication.h"
#include "multiplayer/RoomMultiplayerMenu.h"
#include "platform/animation/LegacyAnimation.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/net/NetworkedObject.h"

namespace stomp {

// The match is exact and case-sensitive, and compares characters, not pointers. An empty name is
// not melee, so it gets the "idlemp5" clip in update().
bool isMeleeWeapon(const std::string& name) {
  static constexpr std::array<const char*, 8> kMelee = {"baseball_bat", "aluminium_bat", "cleaver", "machete",
                                                        "crowbar",      "fireaxe",       "kitchenknife", "pipewrench"};
  for (const char* m : kMelee)
    if (name == m) return true;
  return false;
}

void PlayerNetworkController::registerOperations(OperationBuilder<PlayerNetworkController>& ops) {
  // SyncWeaponsRPC alone is added with addRemote. Its name here has to agree with the string given
  // to rpc() below and with the entry in the protocol's call table.
  ops.add("ReDeactivatePlayerObjects", &PlayerNetworkController::ReDeactivatePlayerObjects)
      .addRemote("SyncWeaponsRPC", &PlayerNetworkController::SyncWeaponsRPC)
      .add("syncMachineGun", &PlayerNetworkController::syncMachineGun)
      .add("syncShotGun", &PlayerNetworkController::syncShotGun)
      .add("syncGrenadeLauncher", &PlayerNetworkController::syncGrenadeLauncher)
      .add("syncKnife", &PlayerNetworkController::syncKnife);
}

void PlayerNetworkController::registerFields(FieldBuilder<PlayerNetworkController>& f) {
  f.add("playerIsOurs", &PlayerNetworkController::playerIsOurs)
      .add("correctPlayerPos", &PlayerNetworkController::correctPlayerPos)
      .add("correctPlayerRot", &PlayerNetworkController::correctPlayerRot)
      .add("PlayerName", &PlayerNetworkController::PlayerName)
      .add("playerTeam", &PlayerNetworkController::playerTeam)
      .add("currentWeaponName", &PlayerNetworkController::currentWeaponName)
      .add("prevWeap", &PlayerNetworkController::prevWeap)
      .add("strileni", &PlayerNetworkController::strileni);
}

// Only sets a state and skips references that resolve to nothing, so it can be repeated: start()
// runs it once and ReDeactivatePlayerObjects() again on request.
void PlayerNetworkController::deactivateOwnerSide() {
  for (ObjectRef& o : localObjectsToDeactivate)
    if (GameObject* g = o.get()) g->setActive(false);
}

// Added to the template before the components it may remove, so it starts first.
void PlayerNetworkController::start() {
  Runtime& rt = runtime();
  playerIsOurs = ownedHere(gameObject());
  if (playerIsOurs) {
    deactivateOwnerSide();
    for (Component* c : localScriptsToDeactivate) rt.destroyComponent(c);
  } else {
    for (ObjectRef& o : remoteObjectsToDeactivate)
      if (GameObject* g = o.get()) g->setActive(false);
    for (Component* c : remoteScriptsToDeactivate) rt.destroyComponent(c);
    gameObject().setTag("Remote");
    // update() moves the look target from the stream, so it has to be active even if the template
    // or the list above left it off.
    if (GameObject* t = lookTarget.get(); t && !t->activeSelf()) t->setActive(true);
  }
  // These are raw pointers, and the components of one list have just been given up for
  // destruction. Both lists are emptied so that no dangling pointer stays behind.
  localScriptsToDeactivate.clear();
  remoteScriptsToDeactivate.clear();
  if (GameObject* network = rt.findWithTag("Network")) rmm = network->getComponent<RoomMultiplayerMenu>();
}

void PlayerNetworkController::ReDeactivatePlayerObjects() {
  if (playerIsOurs) deactivateOwnerSide();
}

void PlayerNetworkController::update() {
  Runtime& rt = runtime();
  // Stands before the ownership return, so it runs on the owner's copy and on remote ones alike.
  if (isMeleeWeapon(currentWeaponName))
    if (LegacyAnimation* r = ruce.get()) r->play(strileni ? "axe_hit1" : "holdingmeele1h");
  // Asked again each frame: once ownership comes to this peer, the easing below stops and no
  // longer pulls the object back to old targets.
  playerIsOurs = ownedHere(gameObject());
  if (playerIsOurs) return;
  // At 60 frames a second t is about 0.13, so a copy covers some 13% of the remaining gap each
  // frame. From 0.125 s a frame on it reaches 1 and the copy arrives at once.
  const float t = rt.time().deltaTime * 8.0f;
  Transform& tr = transform();
  tr.setPosition(easePosition(tr.position(), correctPlayerPos, t));
  tr.setRotation(easeRotation(tr.rotation(), correctPlayerRot, t));
  if (GameObject* look = lookTarget.get()) {
    look->transform().setPosition(easePosition(look->transform().position(), lookTargetPos, t));
    look->transform().setRotation(lookTargetRot);
  }
  if (!PlayerName.empty() && gameObject().name() != PlayerName) gameObject().setName(PlayerName);
  const RoomMultiplayerMenu* room = rmm.get();
  DrawPlayerName* label = drawPlayerName.get();
  // The copy's team comes from the stream, the viewer's from the session's player properties. In
  // other modes the name label is hidden and disableDamage is left as it stands.
  if (room && room->gameMode == "TDM") {
    NetSession& n = rt.service<NetSession>();
    const bool mate = playerTeam == playerString(n, n.localPlayer().actorNumber, "TeamName");
    if (PlayerDamage* pd = playerDamage.get()) pd->disableDamage = mate;
    if (label) label->setEnabled(mate);
  } else if (label) {
    label->setEnabled(false);
  }
  // Both names start out empty and would compare equal, so the flag forces one first pass that
  // hides the weapons not held. After that the children are walked only when the name changes.
  if (!prevWeapShown_ || prevWeap != currentWeaponName) {
    if (GameObject* weapons = thirdPersonWeapons.get())
      for (GameObject* w : weapons->children()) {
        const bool shown = w->name() == currentWeaponName;
        w->setActive(shown);
        if (shown) currentActiveWeapon = w;
      }
    if (LegacyAnimation* r = ruce.get()) r->play(isMeleeWeapon(currentWeaponName) ? "holdingmeele1h" : "idlemp5");
    prevWeap = currentWeaponName;
    prevWeapShown_ = true;
  }
}

void PlayerNetworkController::onSerializeView(NetStream& s) {
  // The six values are written and read in the same order, which is also the order of the
  // "PlayerNetworkController" entry in the protocol's streams. A change to one needs the same
  // change in the others.
  if (s.writing()) {
    NetSession& n = runtime().service<NetSession>();
    const GameObject* look = lookTarget.get();
    s.write(transform().position());
    s.write(transform().rotation());
    s.write(gameObject().name());
    // Without a look target placeholders are still sent, so the number and types of the fields
    // stay the same.
    s.write(look ? look->transform().position() : Vec3(0.0f));
    s.write(look ? look->transform().rotation() : kIdentityRotation);
    s.write(botTeam.empty() ? playerString(n, n.localPlayer().actorNumber, "TeamName") : botTeam);
    return;
  }
  // Everything is read into locals first, so a stream that is short, mistyped or not finite leaves
  // all the old targets in place instead of half of them replaced.
  Vec3 pos, lookPos;
  Quat rot, lookRot;
  std::string name, team;
  if (!s.read(pos) || !s.read(rot) || !s.read(name) || !s.read(lookPos) || !s.read(lookRot) || !s.read(team)) return;
  // The dot product is the squared length, so 1e-6 stands for a length of 0.001. Normalising a
  // quaternion of zero length would divide by zero and put NaN into the transform.
  if (!finite(pos) || !finite(rot) || !finite(lookPos) || !finite(lookRot) || glm::dot(rot, rot) < 1e-6f ||
      glm::dot(lookRot, lookRot) < 1e-6f) {
    Log::warning("PlayerNetworkController: a stream with values that are not numbers was ignored");
    return;
  }
  correctPlayerPos = pos;
  correctPlayerRot = glm::normalize(rot);
  PlayerName = std::move(name);
  lookTargetPos = lookPos;
  lookTargetRot = glm::normalize(lookRot);
  playerTeam = std::move(team);
}

// [SECTION] weapon events

void PlayerNetworkController::SyncWeaponsRPC(std::string functionName, float value) {
  // With no visible weapon the event is dropped, and a weapon that has no such operation ignores
  // it. The protocol's choices list the four names that may be sent.
  if (GameObject* w = currentActiveWeapon.get())
    runtime().sendMessage(*w, functionName, {value}, MessageOptions::DontRequireReceiver);
}

void PlayerNetworkController::syncMachineGun(float errorAngle) {
  if (auto* v = gameObject().getComponent<NetworkedObject>())
    v->rpc("SyncWeaponsRPC", net::Target::Others, {std::string("syncMachineGun"), errorAngle});
}
// The remote call has a single float for all weapons, so the whole number travels as one.
void PlayerNetworkController::syncShotGun(int fractions) {
  if (auto* v = gameObject().getComponent<NetworkedObject>())
    v->rpc("SyncWeaponsRPC", net::Target::Others, {std::string("syncShotGun"), static_cast<float>(fractions)});
}
void PlayerNetworkController::syncGrenadeLauncher(float initialSpeed) {
  if (auto* v = gameObject().getComponent<NetworkedObject>())
    v->rpc("SyncWeaponsRPC", net::Target::Others, {std::string("syncGrenadeLauncher"), initialSpeed});
}
// A knife hit has no value to send; 0 fills the argument the call's signature requires.
void PlayerNetworkController::syncKnife() {
  if (auto* v = gameObject().getComponent<NetworkedObject>())
    v->rpc("SyncWeaponsRPC", net::Target::Others, {std::string("syncKnife"), 0.0f});
}

}  // namespace stomp
