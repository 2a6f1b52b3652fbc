/*
 * Adds the lobby component and its loading label to the menu, and builds the room browser's scene:
 * camera, ground, title and a ConnectMenu component that is given the town names as its maps.
 */
#include "content/Content.h"
#include "content/Widgets.h"
#include "multiplayer/ConnectMenu.h"
#include "multiplayer/WorkerMenu.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "vocabulary/Roster.h"

namespace stomp {

void buildLobby(Runtime& rt, GameObject* menuObject) {
  // The component sits on the menu's own object, so the menu's ROOM BROWSER button can address
  // WorkerMenu through the same handle.
  auto* lobby = menuObject->addComponent<WorkerMenu>();
  GameObject* loading = rt.createObject("LobbyLoading");
  addLabel(rt, loading, "LobbyLoadingText", "LOADING", Anchor::Bottom, Vec2(0, -40), Vec2(400, 40), 28.0f)->order = 5;
  loading->setActive(false);
  // The lobby gets the parent object, not the label, so switching that object takes the text
  // along.
  lobby->loadinglabel = loading;
}

// The room browser's scene: a field under the sky behind the panel, which is drawn in the GUI
// pass, and the six towns to choose from.
void buildConnectMenuScene(Runtime& rt) {
  GameObject* camObj = rt.createObject("Main Camera");
  camObj->setTag("MainCamera");
  camObj->transform().setLocalPosition(Vec3(0.0f, 5.0f, -18.0f));
  camObj->transform().setLocalEulerAngles(Vec3(10.0f, 0.0f, 0.0f));
  camObj->addComponent<Camera>()->farClipPlane = 300.0f;
  GameObject* ground = rt.createObject("Ground");
  ground->addComponent<MeshRenderer>(Mesh::plane(Vec2(200.0f), 4), Material::make("grass", Vec4(0.36f, 0.62f, 0.27f, 1)));
  GameObject* canvas = rt.createObject("BrowserCanvas");
  addLabel(rt, canvas, "BrowserTitle", "ONLINE ROOMS", Anchor::Top, Vec2(0, 30), Vec2(600, 60), 44.0f);
  auto* browser = rt.createObject("ConnectMenu")->addComponent<ConnectMenu>();
  // The maps keep the order of kTownScenes.
  for (const char* town : kTownScenes) browser->allMaps.push_back(AllMaps{town, nullptr});
}

}  // namespace stomp
