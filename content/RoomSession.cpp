#include "content/Content.h"
#include "multiplayer/BotFiller.h"
#include "multiplayer/DinoBodies.h"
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
  holder->addComponent<BotFiller>();
  holder->addComponent<DinoBodies>();
  // The first half of the points is TEAM A's side, the rest TEAM B's; deathmatch uses both.
  const std::vector<GameObject*> points = foodPoints->children();
  for (size_t i = 0; i < points.size(); ++i) {
    room->bodyNaZradlo.emplace_back(points[i]);
    (i < (points.size() + 1) / 2 ? room->team_1 : room->team_2).spawnPoints.emplace_back(points[i]);
  }
  // Food reaches the session through the "Room" tag.
  GameObject* roomTag = rt.createObject("Room", holder);
  roomTag->setTag("Room");
  roomTag->addComponent<ZradloHolder>();
}

}  // namespace stomp
