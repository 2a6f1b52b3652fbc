#pragma once
#include "platform/core/Runtime.h"

namespace stomp {

// Registers every scene (0 start-up, 1 "menuNovy", 2 … 7 the towns "Hra" … "Hra 6") and
// template of the game with the runtime.
void registerContent(Runtime& rt);

// Scene builders, one per scene kind.
void buildStartupScene(Runtime& rt);
void buildMenuScene(Runtime& rt);
// The lobby panel on the menu's controller object (LobbyScene.cpp).
void buildLobby(Runtime& rt, GameObject* menuObject);
void buildTownScene(Runtime& rt, int town);  // town 0 … 5
// The online room session on the town's holder (RoomSession.cpp).
void buildRoomSession(Runtime& rt, GameObject* holder, GameObject* foodPoints);
void registerTemplates(Runtime& rt);
// The room browser ("ConnectMenu"), reached from the menu lobby (LobbyScene.cpp).
void buildConnectMenuScene(Runtime& rt);
constexpr int kConnectMenuSceneIndex = 10;
// The creature test ground ("Creatures"), reached only by loading it by name or index.
void buildCreatureScene(Runtime& rt);
constexpr int kCreatureSceneIndex = 8;
// The creature viewer ("Viewer"): every species with the viewer camera and its debug panel.
void buildViewerScene(Runtime& rt);
constexpr int kViewerSceneIndex = 9;
inline constexpr const char* kViewerSceneName = "Viewer";
// The terrain of a town with its quality component, vegetation and detail objects.
void buildTownQuality(Runtime& rt, int town);
// Scene views: the networked objects every peer of a room builds alike, numbered in build
// order (1 … 999). Houses take kFirstHouseView + n, cars kFirstCarView + n; 999 is the room
// session's.
inline constexpr int kFirstHouseView = 1;
inline constexpr int kFirstCarView = 900;
// Gives a town house (tagged "Rigid", with its mesh, solid collider, larger trigger volume and
// audio source) its destruction component; `sceneValue` sets its points. With a `viewId` the
// house also gets its networked object, through which it shares its collapse online.
void addHouseComponent(Runtime& rt, GameObject* house, int sceneValue, int viewId = 0);
// The networked player templates: the 32 dinosaurs of `dinousi`, "playerTemplate" and the
// ragdoll a dinosaur leaves where it dies (NetDinosaurs.cpp).
void registerNetDinosaurs(Runtime& rt);
// Registers the effect templates collapsing houses load by path.
void registerHouseEffects(Runtime& rt);

// Build index of town 0 … 5.
constexpr int kFirstTownIndex = 2;

}  // namespace stomp
