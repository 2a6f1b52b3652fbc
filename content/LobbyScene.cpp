#include "content/Content.h"
#include "content/Widgets.h"
#include "multiplayer/WorkerMenu.h"

namespace stomp {

void buildLobby(Runtime& rt, GameObject* menuObject) {
  auto* lobby = menuObject->addComponent<WorkerMenu>();
  GameObject* loading = rt.createObject("LobbyLoading");
  addLabel(rt, loading, "LobbyLoadingText", "LOADING", Anchor::Bottom, Vec2(0, -40), Vec2(400, 40), 28.0f)->order = 5;
  loading->setActive(false);
  lobby->loadinglabel = loading;
}

}  // namespace stomp
