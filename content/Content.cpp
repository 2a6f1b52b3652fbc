/*
 * Enters each scene's builder with the runtime under a fixed build index, then has the templates,
 * networked dinosaurs and promo content registered.
 */
#include "content/Content.h"
#include "content/PromoContent.h"
#include "multiplayer/ConnectMenu.h"

#include "vocabulary/Roster.h"

namespace stomp {

void registerContent(Runtime& rt) {
  rt.registerScene(0, "Start", buildStartupScene);
  rt.registerScene(1, "menuNovy", buildMenuScene);
  // Town i lands on index 2 + i, so the six towns fill 2 to 7 and the creature scene follows at 8.
  for (int i = 0; i < static_cast<int>(kTownScenes.size()); ++i)
    rt.registerScene(kFirstTownIndex + i, kTownScenes[static_cast<size_t>(i)], [i](Runtime& r) { buildTownScene(r, i); });
  rt.registerScene(kCreatureSceneIndex, "Creatures", buildCreatureScene);
  rt.registerScene(kViewerSceneIndex, kViewerSceneName, buildViewerScene);
  rt.registerScene(kConnectMenuSceneIndex, ConnectMenu::kSceneName, buildConnectMenuScene);
  registerTemplates(rt);
  registerNetDinosaurs(rt);
  registerPromo(rt);
}

}  // namespace stomp
