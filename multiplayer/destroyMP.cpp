/*
 * Ends the object after its lifetime by invoking konec by its registered name; single play
 * destroys it at once, online the object tagged Room is asked to.
 */
#include "multiplayer/destroyMP.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/net/NetSession.h"
#include "platform/net/NetworkedObject.h"
#include "platform/store/PrefsStore.h"
#include "vocabulary/StoreKeys.h"

namespace stomp {

void destroyMP::registerOperations(OperationBuilder<destroyMP>& ops) { ops.add("konec", &destroyMP::konec); }

void destroyMP::start() { invoke("konec", kLifetime); }

void destroyMP::konec() {
  Runtime& rt = runtime();
  if (rt.prefs().GetInt(keys::single) == 1) {
    rt.destroy(&gameObject());
    return;
  }
  // An object with no NetworkedObject passes this check and still sends the message; a copy owned
  // elsewhere stops here.
  auto* n = gameObject().getComponent<NetworkedObject>();
  if (n && !n->isMine()) return;
  if (n) Log::info("food: " + gameObject().templateName() + " " + std::to_string(n->viewId) + " ends");
  if (GameObject* room = rt.findWithTag("Room"))
    rt.sendMessage(*room, "DestroyZradlo", {gameObject().handle()}, MessageOptions::DontRequireReceiver);
}

}  // namespace stomp
