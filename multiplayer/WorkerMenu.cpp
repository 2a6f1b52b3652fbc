/*
 * Runs the multiplayer lobby: it keeps the session connected, lists the rooms, and creates or
 * joins one. While play2 is on, update reconnects when due or copies the room list; while show is
 * on, onGUI draws either the connection warning or the lobby from that copy. A button only sends a
 * request, and the session callbacks finish it by loading the town or by hiding the loading label
 * and setting the error text. Entering a room clears the single-player key in the store.
 */
#include "multiplayer/WorkerMenu.h"

#include <algorithm>
#include <cstdio>

#include "multiplayer/BotFillRow.h"
#include "multiplayer/ConnectMenu.h"
#include "multiplayer/Protocol.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/store/PrefsStore.h"
#include "platform/store/Settings.h"
#include "vocabulary/StoreKeys.h"

namespace stomp {

namespace {

struct Texts {
  const char* create;
  const char* joinRandom;
  const char* nick;
  const char* city;
  const char* join;
  const char* online1;
  const char* online2;
};
// Rows are indexed by the stored language number, and row 1 is the one onGUI pairs with
// "ruskyFont". The spaces around online1 and before online2 matter, because onlineLine joins the
// parts as they are.
constexpr std::array<Texts, 4> kTexts = {{
    {"CREATE CITY", "JOIN RANDOM", "PLAYER NAME", "CITY NAME", "JOIN", " users are online in ", " cities."},
    {"СОЗДАТЬ ДОМ", "идти случайным", "ИМЯ ИГРОКА", "НАЗВАНИЕ ДОМА", "идти",
     " пользователи находятся в оперативном режиме ", " номера."},
    {"CREAR CASA", "UNIRSE AZAR", "JOGADOR", "CASA", "UNIRSE", " los jugadores estan en linea en ", " casas."},
    {"CRIAR CASA", "JUNTAR ACASO", "JOGADOR", "CASA", "UNIR", " jogadores estao online em ", " casas."},
}};

// A language number outside 0 to 3 falls back to the English row, so the index stays inside the
// table.
const Texts& texts(int language) { return kTexts[language >= 0 && language < 4 ? static_cast<size_t>(language) : 0]; }

// Limits the length in bytes without splitting a UTF-8 character. s[n] is the first byte to be
// cut; while it is a continuation byte (10xxxxxx) the cut moves back. With a limit of 5, "abcdи"
// has 6 bytes and s[5] is the second byte of "и", so the cut moves to 4 and leaves "abcd".
std::string capped(std::string s) {
  size_t n = static_cast<size_t>(WorkerMenu::kMaxNameLength);
  if (s.size() <= n) return s;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;  // a character boundary
  s.resize(n);
  return s;
}

// Returns an empty string when the room has no "MapName" or holds another type there, so its row
// shows a blank town.
std::string mapOf(const net::RoomInfo& r) {
  auto it = r.props.find("MapName");
  if (it == r.props.end() || !std::holds_alternative<std::string>(it->second)) return {};
  return std::get<std::string>(it->second);
}

// A float in its default text form: 38 shows as "38", 37.5 as "37.5".
std::string floatText(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

}  // namespace

// Seconds to wait, random between 1 and 3, so that clients cut off together do not all retry at
// the same moment.
double nextReconnectDelay(Random& r) { return static_cast<double>(r.range(1.0f, 3.0f)); }

// Starts at most one attempt per delay and none while the session is between states. nextTry moves
// before connect is called, so an attempt that fails at once still waits: at now = 10 with a delay
// of 2.2 the next try is due at 12.2. The caller must check that the session is not already
// connected, as that state is not excluded here.
void reconnectWhenDue(NetSession& n, double now, double& nextTry, Random& r, const char* version) {
  const ConnectionState s = n.connectionState();
  if (now < nextTry || s == ConnectionState::Connecting || s == ConnectionState::Initialising ||
      s == ConnectionState::Disconnecting)
    return;
  nextTry = now + nextReconnectDelay(r);
  n.connect(version);
}

void WorkerMenu::registerOperations(OperationBuilder<WorkerMenu>& ops) {
  ops.add("setShow", &WorkerMenu::setShow).add("setPlay2", &WorkerMenu::setPlay2);
  ops.add("setIndexCheckboxu", &WorkerMenu::setIndexCheckboxu).add("setCas2", &WorkerMenu::setCas2);
  ops.add("refreshRooms", &WorkerMenu::refreshRooms).add("openRoomBrowser", &WorkerMenu::openRoomBrowser);
  ops.add("a1", &WorkerMenu::a1).add("a2", &WorkerMenu::a2).add("a3", &WorkerMenu::a3).add("a4", &WorkerMenu::a4);
  ops.add("a5", &WorkerMenu::a5).add("a6", &WorkerMenu::a6).add("a7", &WorkerMenu::a7).add("a8", &WorkerMenu::a8);
}

void WorkerMenu::registerFields(FieldBuilder<WorkerMenu>& fields) {
  fields.add("roomName", &WorkerMenu::roomName)
      .add("connectFailed", &WorkerMenu::connectFailed)
      .add("errorDialog", &WorkerMenu::errorDialog)
      .add("indexCheckboxu", &WorkerMenu::indexCheckboxu)
      .add("play2", &WorkerMenu::play2)
      .add("show", &WorkerMenu::show);
}

NetSession& WorkerMenu::net() { return runtime().service<NetSession>(); }

void WorkerMenu::awake() {
  warning_ = skin_.style("label");
  warning_.font = "CartoonFont";
  warning_.bold = true;
  warning_.fontSize = 20.0f;
  warning_.textColor = Vec4(1, 0, 0, 1);
  net().addListener(this);
  listening_ = true;
}

void WorkerMenu::setPlay2(bool on) {
  play2 = on;
  // Drawn when the lobby first opens, so a single-player game's random numbers stay its own.
  if (on && !named_) roomName = protocol::randomRoomName(runtime().random());
  // Once set it stays set, so closing and reopening the lobby keeps the name the player typed.
  named_ = named_ || on;
}

void WorkerMenu::onDestroy() {
  if (listening_) net().removeListener(this);
  listening_ = false;
}

// Setting a text starts its display time; an empty text clears the message and leaves the deadline
// alone. drawLobby does the timed clearing.
void WorkerMenu::setErrorDialog(std::string text) {
  errorDialog = std::move(text);
  if (!errorDialog.empty()) timeToClearDialog = runtime().time().time + kErrorSeconds;
}

// An index out of range is clamped rather than refused: -1 gives the first town, one past the end
// gives the last.
const std::string& WorkerMenu::chosenTown() const {
  return poleNAzvuLevelu[static_cast<size_t>(std::clamp(indexCheckboxu, 0, static_cast<int>(poleNAzvuLevelu.size()) - 1))];
}

// With language 0, 12 players and 3 rooms this gives "12 users are online in 3 cities." Unlike
// texts, an unknown language gives an empty line here.
std::string WorkerMenu::onlineLine(int language, int players, int rooms) {
  if (language < 0 || language > 3) return {};
  const Texts& t = texts(language);
  return std::to_string(players) + t.online1 + std::to_string(rooms) + t.online2;
}

// play2 goes off before the disconnect, since update would otherwise reconnect the session just
// closed. opening_ makes a second press do nothing while the scene loads.
void WorkerMenu::openRoomBrowser() {
  if (opening_) return;
  opening_ = true;
  play2 = false;
  show = false;
  net().disconnect();
  Log::info("lobby: opening the room browser");
  runtime().loadSceneAsync(ConnectMenu::kSceneName);
}

void WorkerMenu::loading(bool on) {
  if (GameObject* l = loadinglabel.get()) l->setActive(on);
}

// [SECTION] frame

void WorkerMenu::update() {
  if (!play2) return;
  NetSession& n = net();
  const double now = runtime().time().time;
  if (!n.connected()) {
    reconnectWhenDue(n, now, nextTry_, runtime().random(), protocol::kGameVersion);
    return;
  }
  // Copied only when it differs, so an unchanged list costs a comparison and no copy.
  if (n.roomList() != allRooms) allRooms = n.roomList();
}

// [SECTION] GUI pass

void WorkerMenu::onGUI() {
  if (!show) return;
  Gui& gui = Gui::of(runtime());
  if (!gui.inPass()) return;  // no GUI system runs (a bare runtime)
  // The language is read on each pass, so a change in the store shows without reopening the menu.
  skin_.setFont(runtime().prefs().GetInt(keys::language) == 1 ? "ruskyFont" : "CartoonFont");
  gui.setSkin(&skin_);
  if (!net().connected())
    drawNotConnected(gui);
  else
    drawLobby(gui);
}

void WorkerMenu::drawNotConnected(Gui& gui) {
  const Vec2 screen = gui.screenSize();
  gui.beginArea(Rect{0, 0, screen.x, screen.y});
  gui.space(150);
  const char* line = "   Not connected. Please connect to WIFI";
  if (!net().connecting()) gui.label(line, warning_);
  if (connectFailed) {
    gui.label(line, warning_);
    gui.space(30);
    if (gui.button("Try Again", LayoutOpts{125, -1, 0, -1})) {
      connectFailed = false;
      // Moves the automatic retry 1 to 3 s ahead, so update does not start another attempt right
      // beside the one made here.
      nextTry_ = runtime().time().time + nextReconnectDelay(runtime().random());
      net().connect(protocol::kGameVersion);
    }
  }
  gui.endArea();
}

void WorkerMenu::drawLobby(Gui& gui) {
  Runtime& rt = runtime();
  NetSession& n = net();
  PrefsStore& store = rt.prefs();
  const int language = store.GetInt(keys::language);
  const Texts& t = texts(language);
  const Vec2 screen = gui.screenSize();
  // Centred, then 50 lower: on a 1280 by 720 screen the panel starts at x = 340, y = 210.
  const Rect panel{(screen.x - 600.0f) / 2.0f, (screen.y - 400.0f) / 2.0f + 50.0f, 600.0f, 400.0f};
  gui.box(panel);
  gui.beginArea(panel);
  gui.space(40);

  gui.beginHorizontal();
  gui.label(t.nick, LayoutOpts{150});
  const std::string nick = capped(gui.textField(n.nick(), kMaxNameLength));
  // The text field returns its text on each pass; comparing first limits the session and store
  // writes to real edits.
  if (nick != n.nick()) {
    n.setNick(nick);
    store.SetString("playerName", nick);
  }
  gui.space(158);
  gui.endHorizontal();

  gui.space(15);
  gui.beginHorizontal();
  gui.label(t.city, LayoutOpts{150});
  roomName = capped(gui.textField(roomName, kMaxNameLength));
  gui.color = Vec4(1, 0.92f, 0.016f, 1);
  if (gui.button(t.joinRandom, LayoutOpts{150, 30})) {
    store.SetInt(keys::single, 0);
    // Shown before the answer is known; onJoinedRoom keeps the label up and onJoinRandomFailed
    // takes it down.
    loading(true);
    n.joinRandomRoom();
  }
  // The tint holds until it is changed, so it goes back to white before the next widgets are
  // drawn.
  gui.color = Vec4(1);
  gui.endHorizontal();

  gui.space(15);
  drawBotFillRow(gui, store, rt.settings(), "BOTS", 150, 30);
  if (!errorDialog.empty()) {
    gui.label(errorDialog);
    // The expired text has already been drawn in this pass and is gone from the next one. The
    // check runs only while the lobby is drawn, so a message can outlast its time behind the
    // not-connected screen.
    if (timeToClearDialog < rt.time().time) {
      timeToClearDialog = 0.0;
      setErrorDialog("");
    }
  }
  gui.label("TIME TO CHOOSE ROOM: " + floatText(cas2));

  gui.beginHorizontal();
  gui.label(onlineLine(language, n.playersOnline(), n.roomsCount()));
  gui.flexibleSpace();
  // Above the room limit the button is not drawn at all, because the count is tested first.
  if (n.roomsCount() <= kMaxRoomsForCreate && gui.button(t.create, LayoutOpts{150, 30})) {
    RoomOptions o;
    o.maxPlayers = protocol::kMaxPlayers;
    o.playerTtlMs = protocol::kPlayerTtlMs;
    // The explicit int32_t and std::string fix the type each property is stored as; a reader such
    // as mapOf accepts only the exact type.
    o.customProperties = {{"MapName", chosenTown()},
                          {"RoundDuration", int32_t{protocol::kRoundDuration}},
                          {"GameMode", std::string("DM")},
                          {"Difficulty", int32_t{protocol::roomDifficulty(store)}}};
    o.customProperties["BotFill"] = int32_t{roomBotFill(store, rt.settings())};
    o.lobbyProperties = {"MapName", "BotCount"};
    n.createRoom(roomName, o);
  }
  gui.endHorizontal();

  gui.space(15);
  gui.beginScrollView(Vec2(0));
  if (allRooms.empty()) gui.label("NO CITIES CREATED...");
  for (const net::RoomInfo& r : allRooms) {
    gui.beginHorizontal("box");
    gui.label(r.name, LayoutOpts{150});
    gui.label(mapOf(r), LayoutOpts{135});
    gui.label(protocol::headCount(r), LayoutOpts{110});
    gui.flexibleSpace();
    gui.color = Vec4(0, 1, 0, 1);
    if (gui.button(t.join, LayoutOpts{150})) {
      store.SetInt(keys::single, 0);
      loading(true);
      // Joins by the listed name; if the room has filled or closed since the list was copied,
      // onJoinRoomFailed reports it.
      n.joinRoom(r.name);
    }
    gui.color = Vec4(1);
    gui.endHorizontal();
  }
  gui.endScrollView();
  gui.endArea();
}

// [SECTION] session callbacks

void WorkerMenu::onCreatedRoom() {
  loading(true);
  Log::info("lobby: created room " + net().roomName());
  runtime().prefs().SetInt(keys::single, 0);
  net().loadLevel(chosenTown());
}

void WorkerMenu::onJoinedRoom() {
  loading(true);
  // What the room replays belongs to the town that loads now, not to this menu: it waits
  // until the town's room session resumes delivery.
  net().setMessageQueueRunning(false);
  runtime().prefs().SetInt(keys::single, 0);
  Log::info("lobby: joined room " + net().roomName());
}

void WorkerMenu::onCreateRoomFailed(int, const std::string&) {
  loading(false);
  setErrorDialog("Error: Can't create room (room name maybe already used).");
  Log::info("lobby: creating the room failed; a room of that name may already exist");
}

// Takes down the loading label that the join button put up, so the lobby can be used again, and
// adds the session's own message to the text.
void WorkerMenu::onJoinRoomFailed(int, const std::string& message) {
  loading(false);
  setErrorDialog("Error: Can't join room (full or unknown room name). " + message);
  Log::info("lobby: joining the room failed; it may not exist or be full or closed");
}

void WorkerMenu::onJoinRandomFailed(int, const std::string&) {
  loading(false);
  setErrorDialog("Error: Can't join random room (none found).");
  Log::info("lobby: joining a random room failed; no room was available");
}

// Needs no reconnect of its own: update finds the session not connected and retries while play2 is
// on.
void WorkerMenu::onConnectionLost() { Log::info("lobby: connection lost"); }

// The flag makes drawNotConnected offer "Try Again", which clears it.
void WorkerMenu::onConnectFailed(const std::string& cause) {
  connectFailed = true;
  Log::info("lobby: connecting failed (" + cause + ") to " + net().serverAddress());
}

}  // namespace stomp
