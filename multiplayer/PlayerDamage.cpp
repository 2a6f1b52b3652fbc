#include "multiplayer/PlayerDamage.h"

#include <algorithm>
#include <cmath>

#include "multiplayer/BotFiller.h"
#include "multiplayer/Protocol.h"
#include "multiplayer/Replication.h"
#include "multiplayer/RoomMultiplayerMenu.h"
#include "multiplayer/WhoKilledWho.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/gui/Widgets.h"
#include "platform/net/NetSession.h"
#include "platform/net/NetworkedObject.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"

namespace stomp {

// The fraction is cut before an integer division, so 25.9 becomes 25 and then 2, while 1010
// becomes 101. On false, out is left untouched.
bool networkDamageToHealth(float damage, float& out) {
  if (!std::isfinite(damage)) return false;
  const float held = std::clamp(damage, 0.0f, kMaxNetworkDamage);
  out = static_cast<float>(static_cast<int>(held) / 10);
  return true;
}

void PlayerDamage::registerOperations(OperationBuilder<PlayerDamage>& ops) {
  ops.add("TotalDamage", &PlayerDamage::TotalDamage)
      .add("TotalDamageBy", &PlayerDamage::TotalDamageBy)
      .add("ApplyFallDamage", &PlayerDamage::ApplyFallDamage)
      .addRemote("DoDamage", &PlayerDamage::DoDamage)
      .add("SwapTeams", &PlayerDamage::SwapTeams)
      .addRemote("DoSwapTeams", &PlayerDamage::DoSwapTeams)
      .add("odstranit", &PlayerDamage::odstranit);
}

void PlayerDamage::registerFields(FieldBuilder<PlayerDamage>& f) {
  f.add("hp", &PlayerDamage::hp)
      .add("ragdoll", &PlayerDamage::ragdoll)
      .add("currentHp", &PlayerDamage::currentHp)
      .add("disableDamage", &PlayerDamage::disableDamage)
      .add("weKilled", &PlayerDamage::weKilled)
      .add("fallFloor", &PlayerDamage::fallFloor);
}

bool PlayerDamage::owned() const { return ownedHere(gameObject()); }

void PlayerDamage::awake() { currentHp = hp; }

// Ownership is known once the session has numbered the copy, which is after awake.
void PlayerDamage::start() {
  if (owned()) {
    if (Camera* cam = Camera::main(runtime())) camDefaultRotation = cam->transform().localRotation();
    // A player cannot hit its own copy.
    for (HitBoxes& h : hitBoxes)
      if (Collider* c = h.box.get()) runtime().destroyComponent(c);
    // The colliders are being destroyed, so the list must not go on referring to them.
    hitBoxes.clear();
  } else {
    for (HitBoxes& h : hitBoxes)
      if (Collider* c = h.box.get()) c->isTrigger = false;
  }
  networkObject = runtime().findWithTag("Network");
  if (GameObject* o = networkObject.get()) rmm = o->getComponent<RoomMultiplayerMenu>();
}

void PlayerDamage::update() {
  Runtime& rt = runtime();
  // Before the first shake camRot is no rotation at all, and the camera keeps its own.
  if (glm::dot(camRot, camRot) > 0.0f)
    if (Camera* cam = Camera::main(rt)) {
      Transform& t = cam->transform();
      // At 60 frames a second the step is 15 / 60 = 0.25 of the remaining turn. The cap at 1 stops
      // slerp from overshooting when a frame lasts longer than 1/15 s.
      t.setLocalRotation(glm::slerp(t.localRotation(), camRot, std::min(1.0f, 15.0f * rt.time().deltaTime)));
    }
  // The object is still below the floor on the following frames, so without fell_ another fall
  // could be sent before weKilled is set. The 1010 sent takes 101 health, just enough to push a
  // full 100 below zero.
  if (!fell_ && !weKilled && transform().position().y < fallFloor && owned()) {
    fell_ = true;
    ApplyFallDamage(kFallDamage);
  }
}

// [SECTION] damage

BotFiller* PlayerDamage::bots() const {
  GameObject* o = networkObject.get();
  return o ? o->getComponent<BotFiller>() : nullptr;
}

bool PlayerDamage::isBotHere() const {
  const BotFiller* b = bots();
  return b && b->botOf(gameObject());
}

void PlayerDamage::TotalDamage(float damage) {
  // On the master a bot is its own, and the player strikes it as another's dinosaur, unless
  // the two play for one team.
  if (isBotHere() && rmm.get() && rmm->gameMode == "TDM") {
    NetSession& n = runtime().service<NetSession>();
    if (bots()->teamOf(gameObject()) == playerString(n, n.localPlayer().actorNumber, "TeamName")) return;
  }
  sendDamage(damage, "");
}

void PlayerDamage::TotalDamageBy(float damage, ObjectHandle attacker) {
  GameObject* by = runtime().resolve(attacker);
  if (!by) return;
  // disableDamage says whether the dinosaur is a mate of this peer's player; for a bot its
  // own team decides.
  if (const BotFiller* b = bots(); b && b->mates(*by, gameObject())) return;
  sendDamage(damage, by->name());
}

void PlayerDamage::sendDamage(float damage, const std::string& by) {
  // A dinosaur this copy has seen die takes no more hits while its owner removes it.
  if ((by.empty() && disableDamage) || weKilled) return;
  if (!std::isfinite(damage)) {
    Log::warning("PlayerDamage: a damage that is not a number was not sent");
    return;
  }
  // No blast does more to another's dinosaur; the server and every copy refuse more.
  damage = std::clamp(damage, 0.0f, protocol::kMaxBlastDamage);
  NetSession& n = runtime().service<NetSession>();
  if (const auto* view = gameObject().getComponent<NetworkedObject>())
    if (n.rpc(view->viewId, "DoDamage", net::Target::All, {damage, n.localPlayer()})) sentBy_.push_back(by);
}

void PlayerDamage::ApplyFallDamage(float damage) {
  if (!owned()) return;
  NetSession& n = runtime().service<NetSession>();
  if (const auto* view = gameObject().getComponent<NetworkedObject>())
    if (n.rpc(view->viewId, "DoDamage", net::Target::All, {damage, n.localPlayer()}))
      // A bot's fall is its own doing, as a player's is.
      sentBy_.push_back(isBotHere() ? gameObject().name() : std::string());
}

// An earlier shake is stopped first; otherwise its delayed reset would cut the new one short.
void PlayerDamage::startShake() {
  stopAllSequences();
  startSequence(shake());
}

// Only sets the target that update eases toward: a random tilt of up to 10 degrees on two axes,
// then the resting rotation after 0.1 s. camRot stays a real rotation afterwards, so update keeps
// drawing the camera back to rest.
Sequence PlayerDamage::shake() {
  Random& r = runtime().random();
  const float a = static_cast<float>(r.range(-10, 10)), b = static_cast<float>(r.range(-10, 10));
  camRot = eulerToQuat(Vec3(a, b, 0.0f));
  co_await wait(0.1);
  camRot = camDefaultRotation;
}

void PlayerDamage::showHp() {
  if (Label* l = zivoty.get()) l->text = std::to_string(static_cast<int>(currentHp));
}

// Returns null when no template is named or registered, so callers must check before sending the
// ragdoll a message.
GameObject* PlayerDamage::spawnRagdoll() {
  if (ragdoll.empty() || !runtime().hasTemplate(ragdoll)) return nullptr;
  return runtime().instantiate(ragdoll, transform().position(), transform().rotation());
}

void PlayerDamage::DoDamage(float damage, PlayerRef attacker) {
  // Which of this peer's dinosaurs sent it, when it is this peer's own call coming back.
  std::string sentBy;
  if (NetSession& n = runtime().service<NetSession>(); n.callSender() != 0 && n.callSender() == n.localPlayer().actorNumber &&
                                                       !sentBy_.empty()) {
    sentBy = std::move(sentBy_.front());
    sentBy_.pop_front();
  }
  float d = 0.0f;
  if (!networkDamageToHealth(damage, d)) {
    Log::warning("PlayerDamage: refused a damage that is not a number from player " +
                 std::to_string(attacker.actorNumber));
    return;
  }
  // From the network the attacker is the call's stamped sender, and another's damage is no
  // more than a blast's; only the owner's own (a fall) may be more.
  NetSession& session = runtime().service<NetSession>();
  if (const int sender = session.callSender(); sender != 0 && sender != attacker.actorNumber) {
    Log::warning("PlayerDamage: refused a damage naming player " + std::to_string(attacker.actorNumber) +
                 " sent by player " + std::to_string(sender));
    return;
  }
  const auto* view = gameObject().getComponent<NetworkedObject>();
  if (view && attacker.actorNumber != view->owner && damage > protocol::kMaxBlastDamage) {
    Log::warning("PlayerDamage: refused a damage of " + std::to_string(damage) + " from player " +
                 std::to_string(attacker.actorNumber) + ": over a blast's most");
    return;
  }
  Log::info("DMG2" + std::to_string(static_cast<int>(d)));
  if (!sentBy.empty() && sentBy != gameObject().name())
    Log::info("PlayerDamage: " + sentBy + " hits " + gameObject().name() + " for " + std::to_string(static_cast<int>(d)));
  if (weKilled) return;
  const bool mine = owned();
  if (currentHp > 0.0f && mine) startShake();
  currentHp -= d;
  showHp();
  if (currentHp >= 0.0f) return;

  Runtime& rt = runtime();
  NetSession& n = rt.service<NetSession>();
  const bool byUs = attacker.actorNumber == n.localPlayer().actorNumber;
  if (GameObject* o = networkObject.get())
    if (auto* feed = o->getComponent<WhoKilledWho>()) feed->sawKill(attacker.actorNumber);
  for (GameObject* child : std::vector<GameObject*>(gameObject().children())) child->setActive(false);
  GameObject* doll = spawnRagdoll();
  BotFiller* room = bots();
  const bool bot = room && room->botOf(gameObject());
  if (mine) {
    // A bot's ragdoll only lingers: no camera of this peer follows it and the room respawns it.
    if (doll) rt.sendMessage(*doll, bot ? "clearCamera" : "RespawnAfter", {}, MessageOptions::DontRequireReceiver);
    if (bot) room->botDied(gameObject().name());
    else raiseLocalCounter(n, "Deaths");
    invoke("odstranit", kRemoveDelay);
    if (byUs) {
      // By its own hand (a fall), or by another of this peer's dinosaurs.
      const bool fall = bot ? sentBy == gameObject().name() : sentBy.empty();
      if (fall) {
        if (GameObject* feed = networkObject.get())
          rt.sendMessage(*feed, "PlayerFellDown", {bot ? gameObject().name() : n.nick()}, MessageOptions::DontRequireReceiver);
      } else {
        credit(sentBy, rt, n);
      }
    }
  } else {
    if (doll) rt.sendMessage(*doll, "clearCamera", {}, MessageOptions::DontRequireReceiver);
    if (byUs) credit(sentBy, rt, n);
  }
  Log::info("PlayerDamage: " + gameObject().name() + " died" + (mine ? "" : " (remote copy)"));
  currentHp = 0.0f;
  weKilled = true;
}

// A kill this peer made: by its player (`killer` empty) or by one of its bots.
void PlayerDamage::credit(const std::string& killer, Runtime& rt, NetSession& n) {
  if (!killer.empty()) {
    if (BotFiller* room = bots()) room->botKilled(killer, gameObject().name());
    return;
  }
  if (GameObject* feed = networkObject.get())
    rt.sendMessage(*feed, "AddKillNotification", {gameObject().name()}, MessageOptions::DontRequireReceiver);
  raiseLocalCounter(n, "Kills");
  const std::string team = playerString(n, n.localPlayer().actorNumber, "TeamName");
  // The room's counters take atomic adds, so two killers at once both count.
  if (const RoomMultiplayerMenu* r = rmm.get()) {
    if (team == r->team_1.teamName) n.addRoomProperty("Team1Score", 1);
    else if (team == r->team_2.teamName) n.addRoomProperty("Team2Score", 1);
  }
}

// An object without a network view is destroyed locally. Otherwise the session removes it by view
// id, and a refusal is only logged.
void PlayerDamage::odstranit() {
  auto* view = gameObject().getComponent<NetworkedObject>();
  if (!view) {
    runtime().destroy(&gameObject());
    return;
  }
  if (!runtime().service<NetSession>().destroy(view->viewId))
    Log::warning("PlayerDamage: view " + std::to_string(view->viewId) + " could not be removed");
}

// A trigger death is the owner's alone: a remote copy that died on its own would ignore the
// attacker's "DoDamage" and the kill would never be credited. The owner's removal ends it.
void PlayerDamage::onTriggerEnter(Collider& other) {
  const std::string& tag = other.gameObject().tag();
  // These amounts are health points, not divided by ten as in DoDamage: from 100, one "raketa"
  // leaves 20 and a second kills. Any other tag gives 0 and is ignored.
  const float damage = tag == "raketa" ? 80.0f : tag == "bullet" ? 2.0f : tag == "DeadTrigger" ? 1000.0f : 0.0f;
  if (damage == 0.0f || weKilled || !owned()) return;
  if (currentHp > 0.0f) startShake();
  currentHp -= damage;
  showHp();
  if (currentHp >= 0.0f) return;
  invoke("odstranit", kRemoveDelay);
  Log::info("DEAD");
  currentHp = 0.0f;
  weKilled = true;
}

// [SECTION] team swap

void PlayerDamage::SwapTeams() {
  if (auto* view = gameObject().getComponent<NetworkedObject>()) view->rpc("DoSwapTeams", net::Target::All);
}

// Every copy leaves a ragdoll, but only the owner's gets "RespawnAfter" and only the owner removes
// the object. Health, "Deaths" and "Kills" are not touched, so a swap does not count as a death.
void PlayerDamage::DoSwapTeams() {
  GameObject* doll = spawnRagdoll();
  if (!owned()) {
    if (doll) runtime().sendMessage(*doll, "clearCamera", {}, MessageOptions::DontRequireReceiver);
    return;
  }
  if (doll) runtime().sendMessage(*doll, "RespawnAfter", {}, MessageOptions::DontRequireReceiver);
  startSequence(removeNextFrame());
}

Sequence PlayerDamage::removeNextFrame() {
  co_await wait(0.0);
  odstranit();
}

}  // namespace stomp
