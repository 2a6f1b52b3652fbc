// The room browser.
//
// [SECTION] names and the form's room
// [SECTION] scene start and frame
// [SECTION] GUI pass
// [SECTION] session callbacks and the town load
#include "multiplayer/ConnectMenu.h"

#include <algorithm>

#include "multiplayer/BotFillRow.h"
#include "multiplayer/Protocol.h"
#include "multiplayer/WorkerMenu.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/gui/Gui.h"
#include "platform/store/PrefsStore.h"
#include "platform/store/Settings.h"
#include "vocabulary/Roster.h"
#include "vocabulary/StoreKeys.h"

namespace stomp {

namespace {

// start reads the name back under this key; joining, creating and opening the form write it.
constexpr const char* kPlayerNameKey = "PlayerName";
const Vec4 kGreen(0, 1, 0, 1);

// Succeeds only when the property is present and holds exactly T. Otherwise out keeps the caller's
// value, so a room listed without a map shows an empty column.
template <class T>
bool lobbyProp(const net::RoomInfo& r, const char* key, T& out) {
  auto it = r.props.find(key);
  if (it == r.props.end() || !std::holds_alternative<T>(it->second)) return false;
  out = std::get<T>(it->second);
  return true;
}

// An exact match on the scene name, asked both before a room is created and after one is joined.
bool isTown(const std::string& scene) {
  return std::find(kTownScenes.begin(), kTownScenes.end(), scene) != kTownScenes.end();
}

}  // namespace

void ConnectMenu::registerOperations(OperationBuilder<ConnectMenu>& ops) {
  ops.add("JoinRoom", &ConnectMenu::JoinRoom).add("CreateFromForm", &ConnectMenu::CreateFromForm);
  ops.add("MainMenu", &ConnectMenu::MainMenu);
}

void ConnectMenu::registerFields(FieldBuilder<ConnectMenu>& f) {
  f.add("roundDuration", &ConnectMenu::roundDuration)
      .add("newRoomName", &ConnectMenu::newRoomName)
      .add("playerName", &ConnectMenu::playerName)
      .add("maxPlayers", &ConnectMenu::maxPlayers)
      .add("selectedMap", &ConnectMenu::selectedMap)
      .add("gameMode", &ConnectMenu::gameMode)
      .add("createRoom", &ConnectMenu::createRoom)
      .add("connectingToRoom", &ConnectMenu::connectingToRoom)
      .add("fadeDir", &ConnectMenu::fadeDir);
}

NetSession& ConnectMenu::net() { return runtime().service<NetSession>(); }

// [SECTION] names and the form's room

std::string ConnectMenu::cleanName(const std::string& name, const char* fallback, Random& r) {
  // Only an empty or all-space name is replaced: three spaces may become "Player 482", while "
  // Rex" comes back with its leading space.
  if (name.find_first_not_of(' ') != std::string::npos) return name;
  return fallback + std::to_string(r.range(111, 999));
}

// Cleans both names on every path, so a join may also fill in a blank room name that it does not
// use.
void ConnectMenu::cleanNames() {
  playerName = cleanName(playerName, "Player ", runtime().random());
  newRoomName = cleanName(newRoomName, "Room Name ", runtime().random());
}

// Collects the form's fields into what CreateFromForm sends. It changes nothing, and reads
// difficulty and bot fill from the store at the moment of the call.
RoomOptions ConnectMenu::formOptions() const {
  RoomOptions o;
  o.maxPlayers = maxPlayers;
  o.playerTtlMs = protocol::kPlayerTtlMs;
  // A selection past the list (a shorter list set later) takes the last town.
  std::string map;
  // An empty list must skip the clamp, whose upper bound would be -1, below its lower bound. The
  // map then stays empty and CreateFromForm checks it like any other name.
  if (!allMaps.empty())
    map = allMaps[static_cast<size_t>(std::clamp(selectedMap, 0, static_cast<int>(allMaps.size()) - 1))].mapName;
  // Readers such as lobbyProp test for the exact type held, so the numbers go in as int32_t and
  // must stay that type.
  o.customProperties = {{"MapName", map},
                        {"RoundDuration", int32_t{roundDuration}},
                        {"GameMode", gameMode},
                        {"Difficulty", int32_t{protocol::roomDifficulty(runtime().prefs())}}};
  o.customProperties["BotFill"] = int32_t{roomBotFill(runtime().prefs(), runtime().settings())};
  // The properties the room browser can read without joining. BotCount has no value yet here; the
  // bot filler sets it in the room when it publishes its list.
  o.lobbyProperties = {"MapName", "RoundDuration", "GameMode", "BotCount"};
  return o;
}

// [SECTION] scene start and frame

void ConnectMenu::start() {
  Runtime& rt = runtime();
  NetSession& n = net();
  n.addListener(this);
  listening_ = true;
  // Joining a room stops the queue for the town load, so the browser switches it on again for its
  // own session.
  n.setMessageQueueRunning(true);
  // Taking the list here means update logs rooms only once the list differs from what was there at
  // the start.
  allRooms = n.roomList();
  newRoomName = "ROOM NAME " + std::to_string(rt.random().range(111, 999));
  playerName = "PLAYER " + std::to_string(rt.random().range(111, 999));
  maxPlayersOptions = {4, 8, 12, 16};
  // Index 2 picks 12 players, so reordering or shortening the options changes the default.
  maxPlayers = maxPlayersOptions[2];
  selectedMap = 0;
  // A duration set on the component is kept; 0 counts as unset and becomes 600 seconds.
  if (roundDuration == 0) roundDuration = 600;
  gameMode = "TDM";
  // A stored name replaces the random one just made, even if it is blank; cleanNames deals with
  // that before the name is used.
  if (rt.prefs().HasKey(kPlayerNameKey)) playerName = rt.prefs().GetString(kPlayerNameKey);
  Log::info("browser: open as " + playerName);
}

void ConnectMenu::onDestroy() {
  // The flag keeps a component whose start never ran from removing a listener it did not add.
  if (listening_) net().removeListener(this);
  listening_ = false;
}

void ConnectMenu::update() {
  if (leaving_) return;  // on the way back to the menu, whose lobby makes its own connection
  NetSession& n = net();
  const double now = runtime().time().time;
  // While offline the last list is kept, so the browser still draws it, disabled, behind the
  // "Connecting..." box. nextTry_ carries the retry time from frame to frame.
  if (!n.connected()) {
    reconnectWhenDue(n, now, nextTry_, runtime().random(), protocol::kAltGameVersion);
    return;
  }
  // Compares the whole list each frame, so a change in any room refreshes the copy and the log
  // gets the list once per change, not once per frame.
  if (n.roomList() != allRooms) {
    allRooms = n.roomList();
    logRooms();
  }
}

void ConnectMenu::logRooms() const {
  for (const net::RoomInfo& r : allRooms) {
    std::string map, mode;
    int32_t duration = 0;
    lobbyProp(r, "MapName", map);
    lobbyProp(r, "GameMode", mode);
    // The flag separates a missing duration from a zero one: a room that says 0 logs "0 s", one
    // that says nothing logs an empty field.
    const bool hasDuration = lobbyProp(r, "RoundDuration", duration);
    Log::info("browser: room " + r.name + " | " + map + " | " + mode + " | " +
              (hasDuration ? std::to_string(duration) + " s" : std::string()) + " | " + protocol::headCount(r));
  }
  if (allRooms.empty()) Log::info("browser: no rooms");
}

// [SECTION] GUI pass

void ConnectMenu::onGUI() {
  Gui& gui = Gui::of(runtime());
  if (!gui.inPass()) return;  // no GUI system runs (a bare runtime)
  const Vec2 screen = gui.screenSize();
  const bool connected = net().connected();
  gui.color = Vec4(1);
  gui.depth = -2;
  // The window is drawn but takes no input while offline or joining, which keeps a second join or
  // create from being pressed on top of the first.
  gui.enabled = connected && !connectingToRoom;
  gui.beginArea(Rect{screen.x / 2 - 247, screen.y / 2 - 160, 490, 330}, "", "window");
  if (createRoom)
    drawForm(gui);
  else
    drawBrowser(gui);
  gui.endArea();
  gui.enabled = true;
  if (!connected) gui.box(Rect{screen.x / 2 - 75, screen.y / 2 - 15, 150, 30}, "Connecting...");
  if (connectingToRoom) {
    fadeDir = 1;
    // The rate of 15 a second makes the fade short: from 0, at 60 frames a second and one pass a
    // frame, each pass adds 0.25 and the screen is black after four.
    fadeValue = std::clamp(fadeValue + 15.0f * runtime().time().deltaTime, 0.0f, 1.0f);
    gui.color = Vec4(0, 0, 0, fadeValue);
    gui.box(Rect{0, 0, screen.x, screen.y});
    // The label follows the box so that it lies on top, and the colour goes back to white first or
    // the text would be drawn black.
    gui.color = Vec4(1);
    gui.label(Rect{screen.x / 2 - 75, screen.y / 2 - 15, 150, 30}, "Loading...");
  }
}

void ConnectMenu::drawBrowser(Gui& gui) {
  gui.space(10);
  gui.beginScrollView(Vec2(0), LayoutOpts{465, 225});
  if (allRooms.empty()) gui.label("NO ROOMS CREATED...");
  for (const net::RoomInfo& r : allRooms) {
    std::string map;
    lobbyProp(r, "MapName", map);
    gui.beginHorizontal("box");
    gui.label(r.name, LayoutOpts{150});
    gui.label(map, LayoutOpts{135});
    gui.label(protocol::headCount(r), LayoutOpts{110});
    gui.flexibleSpace();
    if (gui.button("JOIN ROOM", LayoutOpts{100})) JoinRoom(r.name);
    gui.endHorizontal();
  }
  gui.endScrollView();
  gui.space(5);
  gui.beginHorizontal();
  gui.label("PLAYER NAME: ");
  // Typing changes only this field; the name reaches the store when a room is joined or the form
  // is opened or sent.
  playerName = gui.textField(playerName, kMaxNameLength, LayoutOpts{-1, 25});
  gui.endHorizontal();
  gui.flexibleSpace();
  gui.beginHorizontal();
  if (gui.button("MAIN MENU", LayoutOpts{130, 25})) MainMenu();
  gui.flexibleSpace();
  // This opens the form and creates nothing yet. Cleaning the names first lets the form open with
  // a usable room name.
  if (gui.button("CREATE ROOM", LayoutOpts{130, 25})) {
    createRoom = true;
    cleanNames();
    runtime().prefs().SetString(kPlayerNameKey, playerName);
  }
  gui.endHorizontal();
}

// Most buttons write straight into the fields that formOptions reads, and no request is sent
// before CONTINUE. The bots row differs: its choice goes to the store at once and outlives a
// cancelled form.
void ConnectMenu::drawForm(Gui& gui) {
  gui.beginHorizontal();
  gui.label("ROOM NAME: ", LayoutOpts{130});
  newRoomName = gui.textField(newRoomName, kMaxNameLength, LayoutOpts{-1, 25});
  gui.endHorizontal();
  gui.space(5);
  gui.beginHorizontal();
  gui.label("MAX PLAYERS: ");
  for (int option : maxPlayersOptions) {
    // The tint is picked before the button is drawn, so a press shows green from the next pass on.
    gui.color = option == maxPlayers ? kGreen : Vec4(1);
    if (gui.button(std::to_string(option), LayoutOpts{27, 25})) maxPlayers = option;
  }
  // Without this reset the last option's tint would carry over to the rows below.
  gui.color = Vec4(1);
  gui.endHorizontal();
  gui.space(5);
  gui.beginHorizontal();
  gui.label("GAME MODE: ");
  gui.color = gameMode == "TDM" ? kGreen : Vec4(1);
  if (gui.button("TEAMDEATHMATCH", LayoutOpts{160, 25})) gameMode = "TDM";
  gui.color = gameMode == "DM" ? kGreen : Vec4(1);
  if (gui.button("DEATHMATCH", LayoutOpts{140, 25})) gameMode = "DM";
  gui.color = Vec4(1);
  gui.endHorizontal();
  gui.space(5);
  // The width of -1 leaves the label unfixed and drops the row's trailing flexible space, in line
  // with the rows above.
  drawBotFillRow(gui, runtime().prefs(), runtime().settings(), "BOTS: ", -1, 25);
  gui.space(5);
  gui.beginHorizontal();
  gui.beginScrollView(Vec2(0), LayoutOpts{240, 160});
  for (size_t i = 0; i < allMaps.size(); ++i) {
    gui.color = static_cast<int>(i) == selectedMap ? kGreen : Vec4(1);
    if (gui.button(allMaps[i].mapName, LayoutOpts{-1, 25})) selectedMap = static_cast<int>(i);
  }
  gui.color = Vec4(1);
  gui.endScrollView();
  // An index outside the list draws no preview, whereas formOptions clamps it to a town, so the
  // bounds test is needed before indexing here.
  if (selectedMap >= 0 && selectedMap < static_cast<int>(allMaps.size()) && allMaps[static_cast<size_t>(selectedMap)].mapPreview)
    gui.drawTexture(Rect{245, 0, 230, 160}, allMaps[static_cast<size_t>(selectedMap)].mapPreview);
  gui.endHorizontal();
  gui.flexibleSpace();
  gui.beginHorizontal();
  // Despite its label this only returns to the room list; the connection stays up.
  if (gui.button("MAIN MENU", LayoutOpts{130, 25})) createRoom = false;
  gui.flexibleSpace();
  if (gui.button("CONTINUE", LayoutOpts{130, 25})) CreateFromForm();
  gui.endHorizontal();
}

void ConnectMenu::JoinRoom(std::string name) {
  cleanNames();
  runtime().prefs().SetString(kPlayerNameKey, playerName);
  // The nick goes first, so the room hears the player under it.
  net().setNick(playerName);
  // On false the browser stays usable. Otherwise the GUI is locked until a callback clears the
  // flag: a failed join, leaving the room or a new connection.
  if (!net().joinRoom(name)) return;
  connectingToRoom = true;
}

void ConnectMenu::CreateFromForm() {
  cleanNames();
  runtime().prefs().SetString(kPlayerNameKey, playerName);
  net().setNick(playerName);
  const RoomOptions o = formOptions();
  // The map is checked before the request, because onJoinedRoom would leave a room whose map is
  // not a town. The lookup relies on formOptions always setting MapName as a string.
  if (!isTown(std::get<std::string>(o.customProperties.at("MapName")))) {
    Log::error("browser: the chosen map is not a town");
    return;
  }
  if (!net().createRoom(newRoomName, o)) return;
  connectingToRoom = true;
  Log::info("browser: creating " + newRoomName + " for " + std::to_string(maxPlayers) + " (" + gameMode + ")");
}

void ConnectMenu::MainMenu() {
  // The menu's lobby talks "0.9": this client's "v0.0.1" connection ends here, for good.
  if (leaving_) return;
  // Set before disconnecting, so that update does not see the lost connection and start a new one
  // while the menu loads.
  leaving_ = true;
  net().disconnect();
  runtime().loadSceneAsync(1);
}

// [SECTION] session callbacks and the town load

void ConnectMenu::onConnected() {
  Log::info("browser: connected");
  // The browser works from outside any room, so a session that comes back still inside one leaves
  // it. Clearing the flag also unlocks the GUI when the connection dropped in the middle of a
  // join.
  if (net().inRoom()) net().leaveRoom();
  connectingToRoom = false;
}

void ConnectMenu::onJoinedLobby() { Log::info("Joined master server"); }

// Created and joined rooms both continue here. The map is taken from the room's properties, not
// from the form, so both go through the same town check.
void ConnectMenu::onJoinedRoom() {
  Log::info("Joined room: " + net().roomName());
  std::string map;
  if (auto it = net().roomProperties().find("MapName");
      it != net().roomProperties().end() && std::holds_alternative<std::string>(it->second))
    map = std::get<std::string>(it->second);
  // A room's town comes from its creator: only the six towns are loaded.
  if (!isTown(map)) {
    Log::error("browser: the room's map " + quotedForLog(map) + " is not a town; leaving it");
    net().leaveRoom();
    connectingToRoom = false;
    return;
  }
  connectingToRoom = true;
  // What the room replays now belongs to the town; it waits until the town's session resumes.
  net().setMessageQueueRunning(false);
  // The town runs the online session only when the store says so.
  runtime().prefs().SetInt(keys::single, 0);
  // Guards against a repeated join callback starting a second load beside the first.
  if (!loading_) startSequence(loadMap(map));
}

void ConnectMenu::onLeftRoom() { connectingToRoom = false; }

// The form stays open with its values, so the player can change the name and press CONTINUE again.
void ConnectMenu::onCreateRoomFailed(int, const std::string&) {
  Log::info("Failed on creating room");
  connectingToRoom = false;
}

void ConnectMenu::onJoinRoomFailed(int, const std::string&) {
  Log::info("Failed on connecting to room");
  connectingToRoom = false;
}

void ConnectMenu::onPlayerJoined(const NetPlayer&) { Log::info("Player connected"); }

// Only logs: update notices the missing connection by itself and retries.
void ConnectMenu::onConnectionLost() { Log::info("browser: connection lost"); }

// The map is taken by value because the sequence outlives onJoinedRoom, whose local string is gone
// by the time the wait ends.
Sequence ConnectMenu::loadMap(std::string map) {
  loading_ = true;
  connectingToRoom = true;
  net().setMessageQueueRunning(false);
  fadeDir = 1;
  // A second is ample for the fade to reach full black before the load begins.
  co_await wait(1.0);
  Log::info("browser: loading " + map);
  // Held in the sequence's own frame, so the operation the wait below refers to stays alive
  // between frames.
  const std::shared_ptr<AsyncOperation> load = runtime().loadSceneAsync(map);
  // A replacing load is done one frame before the switch that ends this sequence.
  co_await until([&] { return load->isDone; });
  if (!load->failed) Log::info("Loading complete");
}

}  // namespace stomp
