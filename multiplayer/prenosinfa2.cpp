/*
 * Carries a banked score through one remote call, so the copy that banks it and the copy that
 * stores it need not be the same. The call takes the sender along, and the receiving side compares
 * it with its own player before touching any property.
 */
#include "multiplayer/prenosinfa2.h"

#include "multiplayer/Replication.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/net/NetworkedObject.h"

namespace stomp {

void prenosinfa2::registerOperations(OperationBuilder<prenosinfa2>& ops) {
  ops.add("prenos", &prenosinfa2::prenos).addRemote("doSkore", &prenosinfa2::doSkore);
}

void prenosinfa2::prenos(int score) {
  NetSession& n = runtime().service<NetSession>();
  if (auto* view = gameObject().getComponent<NetworkedObject>())
    view->rpc("doSkore", net::Target::All, {score, n.localPlayer()});
}

void prenosinfa2::doSkore(int score, PlayerRef sender) {
  NetSession& n = runtime().service<NetSession>();
  // Every copy hears the call; only the owner's copy writes, and only its own player's score.
  if (!ownedHere(gameObject())) return;
  if (sender.actorNumber != n.localPlayer().actorNumber) {
    Log::info("doSkore: refused a score of " + std::to_string(score) + " from player " +
              std::to_string(sender.actorNumber) + " for a dinosaur it does not own");
    return;
  }
  // The read only tests that Kills exists. The new score replaces the stored value and is not
  // added to it: with Kills at 300, a score of 450 leaves 450.
  int32_t previous = 0;
  if (!playerInt(n, n.localPlayer().actorNumber, "Kills", previous)) {
    Log::warning("doSkore: the player has no Kills yet; the score waits for the next bank");
    return;
  }
  n.setLocalPlayerProperties({{"Kills", int32_t{score}}});
}

}  // namespace stomp
