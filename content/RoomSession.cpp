#include "content/Content.h"
#include "multiplayer/RoomMultiplayerMenu.h"
#include "multiplayer/WhoKilledWho.h"
#include "platform/net/NetworkedObject.h"

namespace stomp {

void buildRoomSession(Runtime& rt, GameObject* holder, GameObject* foodPoints) {
  holder->setTag("Network");
  auto* view = holder->addComponent<NetworkedObject>();
  view->viewId = WhoKilledWho::kViewId;
  auto* room = holder->addComponent<RoomMultiplayerMenu>();
  holder->addComponent<WhoKilledWho>();
  for (GameObject* p : foodPoints->children()) {
    room->bodyNaZradlo.emplace_back(p);
    room->team_1.spawnPoints.emplace_back(p);
  }
  // Food reaches the session through the "Room" tag.
  GameObject* roomTag = rt.createObject("Room", holder);
  roomTag->setTag("Room");
  roomTag->addComponent<ZradloHolder>();
}

}  // namespace stomp
