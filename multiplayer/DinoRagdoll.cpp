/*
 * Decides how long a dead dinosaur's ragdoll stays and whether a new dinosaur follows it.
 * PlayerDamage spawns the ragdoll and calls one of its operations by name: RespawnAfter on the
 * owner's peer, clearCamera on the others. Only the first path leads to respawn, which asks the
 * room menu for a new player.
 */
#include "multiplayer/DinoRagdoll.h"

#include "multiplayer/Replication.h"
#include "multiplayer/RoomMultiplayerMenu.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/net/NetSession.h"

namespace stomp {

void DinoRagdoll::registerOperations(OperationBuilder<DinoRagdoll>& ops) {
  ops.add("RespawnAfter", &DinoRagdoll::RespawnAfter)
      .add("clearCamera", &DinoRagdoll::clearCamera)
      .add("respawn", &DinoRagdoll::respawn);
}

void DinoRagdoll::RespawnAfter() {
  // Both timers start together, and the respawn call belongs to the object being destroyed, so
  // kRespawnSeconds has to stay below kLingerSeconds (3 against 6).
  invoke("respawn", kRespawnSeconds);
  runtime().destroy(&gameObject(), kLingerSeconds);
}

void DinoRagdoll::clearCamera() { runtime().destroy(&gameObject(), kLingerSeconds); }

void DinoRagdoll::respawn() {
  Runtime& rt = runtime();
  GameObject* network = rt.findWithTag("Network");
  auto* room = network ? network->getComponent<RoomMultiplayerMenu>() : nullptr;
  NetSession& n = rt.service<NetSession>();
  // A player who has a dinosaur again, left the battle, or whose round is over stays as is.
  if (!room || room->roundEnded || room->Player.get() || !n.inRoom()) return;
  // The team is read now, not at death, so a change made during the wait decides where the player
  // returns.
  const std::string team = playerString(n, n.localPlayer().actorNumber, "TeamName");
  if (team.empty() || team == "Spectators") return;
  Log::info("respawn: " + n.nick() + " in " + team);
  room->SpawnPlayer(team);
}

}  // namespace stomp
