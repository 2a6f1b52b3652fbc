/*
 * Runs one online match on this peer, from the start of the town scene to the way back to the
 * menu. start() resets the local player's properties, the master also publishes the round's
 * reference time and zeroed scores, and timers then join the player and put out food.
 * fixedUpdate() derives clock, standings and scores from session data that all peers share, and
 * onGUI() draws them. A round's end and the leave button both disconnect, and the session's
 * callbacks lead to backToMenu(), which acts once. Most entry points first check live_, which
 * start() sets for an online game only.
 */
#include "multiplayer/RoomMultiplayerMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "multiplayer/Protocol.h"
#include "multiplayer/WhoKilledWho.h"
#include "multiplayer/destroyMP.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/ScreenControls.h"
#include "platform/gui/Gui.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkedObject.h"
#include "platform/physics/CharacterController.h"
#include "platform/store/PrefsStore.h"
#include "vocabulary/StoreKeys.h"

namespace stomp {

namespace {

// The position in this table is the number stored as the selected dinosaur, so reordering or
// inserting names changes what a stored choice spawns. The constructor copies by index, so the
// table must be at least as long as dinousi.
constexpr std::array<const char*, 32> kDinousi = {
    "carno",  "ankylo", "veloc", "stego", "apato",  "tricera", "tirano",   "spino", "para",    "_Dilo",  "_Brach",
    "_Comp",  "_Dimo",  "_Ovi",  "_Para", "_Rap",   "_Rex",    "_Spino",   "_Steg", "_Tricera", "_Ankylo", "XTroo",
    "XStyra", "XProto", "XPachy", "XOura", "XKent", "XIgua",   "XGalli",   "XCarn", "XBary",   "XArge"};

const char* kSpectators = "Spectators";

// Leaves `out` untouched when the key is missing or holds another type, so callers set their
// default first. The type must match exactly: an int32_t is not read out of a stored float.
template <class T>
bool prop(const net::Props& props, const char* key, T& out) {
  auto it = props.find(key);
  if (it == props.end() || !std::holds_alternative<T>(it->second)) return false;
  out = std::get<T>(it->second);
  return true;
}

// A player without the property gives an empty string, which is not "Spectators": the deathmatch
// lists show that player and the spectator list does not.
std::string teamOf(const NetPlayer& p) {
  std::string t;
  prop(p.props, "TeamName", t);
  return t;
}

}  // namespace

// Players who have a "Kills" value come first, then more kills, then the lower actor number. With
// 5 kills each, actor 1 stands before actor 3; a player with 0 kills stands before one with no
// value yet. No two actors tie, so peers with the same data name the same leader.
bool killsBefore(const NetPlayer& a, const NetPlayer& b) {
  int32_t ka = 0, kb = 0;
  const bool ha = prop(a.props, "Kills", ka), hb = prop(b.props, "Kills", kb);
  if (ha != hb) return ha;
  if (ha && ka != kb) return ka > kb;
  return a.actor < b.actor;
}

void sortPlayers(std::vector<NetPlayer>& players) { std::stable_sort(players.begin(), players.end(), killsBefore); }

// Rounds up, so "00:00" shows only when the time is really over: 0.1 s gives "00:01" and 59.2 s
// gives "01:00". Negative time is held to 0, and the minutes wrap after 59.
std::string roundClockText(float secondsLeft) {
  const int s = static_cast<int>(std::ceil(std::max(0.0f, secondsLeft)));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", (s / 60) % 60, s % 60);
  return buf;
}

void RoomMultiplayerMenu::registerOperations(OperationBuilder<RoomMultiplayerMenu>& ops) {
  // "Join" and "zradlo" must be registered under these names, because start() schedules them by
  // name.
  ops.add("Join", &RoomMultiplayerMenu::Join).add("SpawnPlayer", &RoomMultiplayerMenu::SpawnPlayer);
  ops.add("LeaveRoom", &RoomMultiplayerMenu::LeaveRoom).add("zradlo", &RoomMultiplayerMenu::zradlo);
  ops.add("DestroyZradlo", &RoomMultiplayerMenu::DestroyZradlo).add("pausezovat", &RoomMultiplayerMenu::pausezovat);
  ops.add("SwapTeams", &RoomMultiplayerMenu::SwapTeams);
}


void RoomMultiplayerMenu::registerFields(FieldBuilder<RoomMultiplayerMenu>& f) {
  f.add("isPaused", &RoomMultiplayerMenu::isPaused)
      .add("joined", &RoomMultiplayerMenu::joined)
      .add("roundDuration", &RoomMultiplayerMenu::roundDuration)
      .add("referenceTime", &RoomMultiplayerMenu::referenceTime)
      .add("currentRoundTime", &RoomMultiplayerMenu::currentRoundTime)
      .add("gameMode", &RoomMultiplayerMenu::gameMode)
      .add("roundEnded", &RoomMultiplayerMenu::roundEnded)
      .add("team1Score", &RoomMultiplayerMenu::team1Score)
      .add("team2Score", &RoomMultiplayerMenu::team2Score)
      .add("finalText", &RoomMultiplayerMenu::finalText)
      .add("leadingPlayer", &RoomMultiplayerMenu::leadingPlayer)
      .add("delayAction", &RoomMultiplayerMenu::delayAction)
      .add("foodPeriod", &RoomMultiplayerMenu::foodPeriod)
      .add("Player", &RoomMultiplayerMenu::Player)
      .add("enableHelper", &RoomMultiplayerMenu::enableHelper)
      .add("playerTemplate", &RoomMultiplayerMenu::playerTemplate);
}

RoomMultiplayerMenu::RoomMultiplayerMenu() {
  for (size_t i = 0; i < dinousi.size(); ++i) dinousi[i] = kDinousi[i];
}

NetSession& RoomMultiplayerMenu::net() { return runtime().service<NetSession>(); }

namespace {

// Searches depth first and looks at a child before that child's own children. The object itself is
// not tested, and null means nothing below it has the tag.
GameObject* taggedBelow(GameObject& o, std::string_view tag) {
  for (GameObject* c : o.children()) {
    if (c->tag() == tag) return c;
    if (GameObject* found = taggedBelow(*c, tag)) return found;
  }
  return nullptr;
}

}  // namespace

// [SECTION] scene start

void RoomMultiplayerMenu::start() {
  Runtime& rt = runtime();
  // Any value but 0 ends the start here: no listener, no timers, and live_ is not set, so the
  // frame methods return at once.
  if (rt.prefs().GetInt(keys::single) != 0) return;
  live_ = true;
  NetSession& n = net();
  // The listener goes in before the queue runs, so the callbacks of the messages then handled find
  // it. fadeAndLoad() is where the queue was stopped on the way out of an earlier session.
  n.addListener(this);
  listening_ = true;
  n.setMessageQueueRunning(true);
  isPaused = true;
  playerList = true;
  team_1.teamName = "TEAM A";
  team_2.teamName = "TEAM B";
  // Read through an int32_t because prop() wants the exact stored type. A missing property leaves
  // a duration of 0.
  int32_t duration = 0;
  prop(n.roomProperties(), "RoundDuration", duration);
  roundDuration = duration;
  prop(n.roomProperties(), "GameMode", gameMode);
  // The player counts as a spectator until Join() runs a second later, and the counters of an
  // earlier match do not carry over.
  n.setLocalPlayerProperties({{"TeamName", std::string(kSpectators)}});
  n.setLocalPlayerProperties({{"Kills", int32_t{0}}});
  n.setLocalPlayerProperties({{"Deaths", int32_t{0}}});
  // The protocol lets only the master write these three properties. The other peers take the
  // reference time from the room, so all count down from the same moment of the server's clock.
  if (n.isMasterClient()) {
    referenceTime = static_cast<float>(n.serverTime());
    n.setRoomProperties({{"RefTime", referenceTime}});
    n.setRoomProperties({{"Team1Score", int32_t{0}}});
    n.setRoomProperties({{"Team2Score", int32_t{0}}});
  } else {
    prop(n.roomProperties(), "RefTime", referenceTime);
  }
  startSequence(startDelay());
  // range() leaves out its upper bound, so the period is 15 to 69 seconds, drawn once for the
  // session. The first food comes without delay, and each peer runs a timer of its own.
  foodPeriod = rt.random().range(15, 70);
  invokeRepeating("zradlo", 0.0f, static_cast<float>(foodPeriod));
  invoke("Join", 1.0f);
  Log::info("room: session in " + n.roomName() + (n.isMasterClient() ? " (master)" : ""));
}

void RoomMultiplayerMenu::onDestroy() {
  // The session holds a plain pointer to this component, which must be taken back before the
  // component goes. listening_ covers the case where start() returned early and added none.
  if (listening_) net().removeListener(this);
  listening_ = false;
}

Sequence RoomMultiplayerMenu::startDelay() {
  // For these three seconds fixedUpdate() leaves the clock alone and onGUI() draws nothing. That
  // gives the master's reference time a chance to arrive; with a reference of 0 the remaining time
  // would come out negative and the round would end at once.
  delayAction = true;
  co_await wait(3.0);
  delayAction = false;
}

// [SECTION] joining and spawning

void RoomMultiplayerMenu::Join() {
  if (!live_) return;
  joined = true;
  SpawnPlayer(team_1.teamName);
  isPaused = false;
  if (auto* feed = gameObject().getComponent<WhoKilledWho>()) feed->PlayerJoinedTeam("battle");
}

void RoomMultiplayerMenu::SpawnPlayer(std::string teamName) {
  NetSession& n = net();
  if (!n.inRoom()) return;  // outside a room nothing spawns
  // The old dinosaur is removed through the session, so it goes on every peer. Player is cleared
  // right after, so a spawn that fails below leaves no reference to it.
  if (GameObject* old = Player.get())
    if (auto* view = old->getComponent<NetworkedObject>()) n.destroy(view->viewId);
  Player = ObjectRef();
  n.setLocalPlayerProperties({{"TeamName", teamName}});
  // Deathmatch: the player's own dinosaur at any spawn point; team deathmatch and the second
  // team: the team template at one of the team's points.
  const bool deathmatch = teamName == team_1.teamName && gameMode != "TDM";
  const std::vector<ObjectRef> points = spawnPointsFor(teamName);
  GameObject* point = nullptr;
  // The upper bound of range() is excluded, so size() is a valid limit and the index stays inside
  // the list. An empty list leaves point null, and the spawn then falls back to the origin.
  if (!points.empty()) point = points[static_cast<size_t>(runtime().random().range(0, static_cast<int>(points.size())))].get();
  const std::string templ = templateFor(teamName);
  Log::info("room: spawning \"" + templ + "\" into " + teamName);
  // In deathmatch the object itself is made at the origin; its body part is carried to the spawn
  // point further down.
  const Vec3 at = deathmatch || !point ? Vec3(0.0f) : point->transform().position();
  const Quat rot = deathmatch || !point ? kIdentityRotation : point->transform().rotation();
  const int id = n.instantiate(templ, at, rot);
  // A failed spawn shows as an id with no entry, or no object, among the session's views.
  // Returning here keeps the room camera on, since it is switched off only at the end.
  auto v = n.views().find(id);
  if (v == n.views().end() || !v->second.object) {
    Log::error("room: could not spawn " + templ);
    return;
  }
  GameObject& made = v->second.object->gameObject();
  // The name also reaches the other peers where the template streams through
  // PlayerNetworkController, which sends the object's name.
  made.setName(n.nick());
  enableHelper = ObjectRef(taggedBelow(made, "EnableHelper"));
  if (GameObject* controls = enableHelper.get()) controls->setActive(true);
  if (deathmatch && point) {
    // The part that carries the character controller stands by the point, facing its way:
    // each player a few metres off it on a side of its own, so two who draw one point do not
    // spawn inside each other or both on the food that appears there.
    auto* body = made.getComponentInChildren<CharacterController>(true);
    Transform& kocka = body ? body->gameObject().transform() : made.transform();
    // The actor number picks one of four sides, 3 units out: actor 1 gets 90° and the offset (3,
    // 0.2, 0), actor 2 (0, 0.2, -3), actor 3 (-3, 0.2, 0), actor 4 (0, 0.2, 3). Numbers four apart
    // share a side.
    const float side = glm::radians(90.0f * static_cast<float>(n.localPlayer().actorNumber % 4));
    kocka.setPosition(point->transform().position() + Vec3(3.0f * std::sin(side), 0.2f, 3.0f * std::cos(side)));
    // Only the turn about the vertical axis is taken over, so a tilted spawn point does not tilt
    // the body.
    kocka.setLocalEulerAngles(Vec3(0, point->transform().localEulerAngles().y, 0));
  }
  Player = &made;
  Log::info("room: " + n.nick() + " plays " + templ + " as view " + std::to_string(id));
  if (GameObject* c = roomCamera.get()) c->setActive(false);
}

std::string RoomMultiplayerMenu::templateFor(const std::string& team) const {
  // The same test as in SpawnPlayer() and spawnPointsFor(). The three must agree, or the template,
  // the points and the placement would belong to different modes.
  if (team == team_1.teamName && gameMode != "TDM") {
    const int i = runtime().prefs().GetInt(keys::selectedDino);
    // The stored number may lie outside the table, so it is held to the first and last entry: -1
    // gives entry 0.
    return dinousi[static_cast<size_t>(std::clamp(i, 0, static_cast<int>(dinousi.size()) - 1))];
  }
  return playerTemplate;
}

std::vector<ObjectRef> RoomMultiplayerMenu::spawnPointsFor(const std::string& team) const {
  if (team == team_1.teamName && gameMode != "TDM") {
    // Deathmatch has no sides, so the points of both teams are joined into one list. In the other
    // cases a name that is not the second team's gets the first team's points.
    std::vector<ObjectRef> all = team_1.spawnPoints;
    all.insert(all.end(), team_2.spawnPoints.begin(), team_2.spawnPoints.end());
    return all;
  }
  return team == team_2.teamName ? team_2.spawnPoints : team_1.spawnPoints;
}

void RoomMultiplayerMenu::SwapTeams(std::string teamName) {
  if (!net().inRoom()) return;
  // The new team is published before the dinosaur is touched, so it is already set whichever of
  // the two ways below is taken.
  net().setLocalPlayerProperties({{"TeamName", teamName}});
  GameObject* p = Player.get();
  // The dinosaur's damage component turns it into a ragdoll and removes it; a dinosaur
  // without one is moved over to the new team's side instead.
  if (p && runtime().sendMessage(*p, "SwapTeams", {}, MessageOptions::DontRequireReceiver) > 0) return;
  SpawnPlayer(teamName);
}

std::string RoomMultiplayerMenu::localTeam() const {
  const NetSession& n = runtime().service<NetSession>();
  // Empty when the session has no record of the local player. teamButtonOpen() then closes both
  // team buttons unless a dinosaur exists.
  const NetPlayer* self = n.player(n.localPlayer().actorNumber);
  return self ? teamOf(*self) : std::string();
}

bool RoomMultiplayerMenu::teamButtonOpen(const std::string& team, const std::string& localTeam, bool hasPlayer,
                                         bool roundEnded) {
  // A player on TEAM A with a dinosaur can pick TEAM B but not TEAM A again, and a spectator can
  // pick either. Someone on a team whose dinosaur is gone can pick neither, and after the round's
  // end both are closed.
  if (localTeam == team || roundEnded) return false;
  return hasPlayer || localTeam == kSpectators;
}

bool RoomMultiplayerMenu::teamButtonEnabled(const std::string& team) const {
  return teamButtonOpen(team, localTeam(), Player.get() != nullptr, roundEnded);
}

void RoomMultiplayerMenu::pickTeam(const std::string& team) {
  joined = true;
  // SwapTeams() needs a dinosaur to send its message to; without one the player is spawned
  // straight into the team.
  if (Player.get())
    SwapTeams(team);
  else
    SpawnPlayer(team);
  isPaused = false;
  if (auto* feed = gameObject().getComponent<WhoKilledWho>()) feed->PlayerJoinedTeam(team);
}

void RoomMultiplayerMenu::LeaveRoom() {
  if (!net().connected()) return;
  // The team is given up while the session still stands. The menu is not loaded here: that follows
  // from the session's callback after the disconnect.
  net().setLocalPlayerProperties({{"TeamName", std::string(kSpectators)}});
  net().disconnect();
}

// [SECTION] food

void RoomMultiplayerMenu::zradlo() {
  if (!live_ || bodyNaZradlo.empty() || !net().inRoom()) return;
  Random& r = runtime().random();
  GameObject* point = bodyNaZradlo[static_cast<size_t>(r.range(0, static_cast<int>(bodyNaZradlo.size())))].get();
  if (!point) return;
  // One draw a statement (last one first, as before): argument order is the compiler's.
  const float dz = static_cast<float>(r.range(-1, 1));
  // With the upper bound excluded, dx and dz are each -1 or 0. A point at (10, 0, 10) puts the
  // food at a height of 1.5, with x and z each 9 or 10.
  const float dx = static_cast<float>(r.range(-1, 1));
  const Vec3 at = point->transform().position() + Vec3(dx, 1.5f, dz);
  const int id = net().instantiate(protocol::kFoodTemplate, at, kIdentityRotation);
  auto v = net().views().find(id);
  if (v == net().views().end() || !v->second.object) return;
  GameObject& food = v->second.object->gameObject();
  food.addComponent<destroyMP>();  // the owner's copy ends it for everyone
  zradloObject = &food;
}

void RoomMultiplayerMenu::DestroyZradlo(ObjectHandle food) {
  // The food may already be gone when the message arrives; the handle then resolves to null and
  // nothing is done.
  GameObject* o = runtime().resolve(food);
  if (!o) return;
  auto* n = o->getComponent<NetworkedObject>();
  // An object without a network part exists on this peer only and is destroyed locally. A
  // networked one goes through the session so that it vanishes everywhere; the protocol shares the
  // food template, so a peer that did not place it may ask for that too.
  if (!n) {
    runtime().destroy(o);
    return;
  }
  if (!net().destroy(n->viewId)) Log::warning("room: food view " + std::to_string(n->viewId) + " could not be removed");
}

void ZradloHolder::registerOperations(OperationBuilder<ZradloHolder>& ops) {
  ops.add("DestroyZradlo", &ZradloHolder::DestroyZradlo);
}

void ZradloHolder::DestroyZradlo(ObjectHandle food) {
  // Passes the call on to the menu component of the parent object. Without a parent, or without
  // that component on it, the call has no effect.
  if (GameObject* holder = gameObject().transform().parent() ? &gameObject().transform().parent()->gameObject() : nullptr)
    if (auto* rmm = holder->getComponent<RoomMultiplayerMenu>()) rmm->DestroyZradlo(food);
}

// [SECTION] frame

void RoomMultiplayerMenu::update() {
  if (!live_) return;
  Runtime& rt = runtime();
  // Escape is the back key: in a room it opens the pause window like Tab and the PAUSE button.
  if (rt.input().getKeyDown("Tab") || rt.input().getKeyDown("Escape")) isPaused = !isPaused;
  if (rt.input().getKeyDown("P")) {
    Log::info("room: full screen switched");
    rt.service<ScreenControls>().toggleFullscreen();
  }
  // Set anew every frame, so the on-screen controls follow isPaused whichever key, button or
  // method changed it.
  if (GameObject* controls = enableHelper.get()) controls->setActive(!isPaused);
  const float now = static_cast<float>(rt.time().time);
  // After a long gap the next send time is pulled up to one frame ago, so the loop sends about one
  // ping instead of one for each missed period. updateRate must be above 0, or the loop would not
  // end.
  if (now - nextUpdateTime > updateRate) nextUpdateTime = now - rt.time().deltaTime;
  while (nextUpdateTime < now) {
    net().setLocalPlayerProperties({{"Ping", int32_t{net().roundTripMs()}}});
    nextUpdateTime += updateRate;
  }
}

void RoomMultiplayerMenu::fixedUpdate() {
  if (!live_) return;
  NetSession& n = net();
  // The pause window and the "DM" display read allPlayers, so it is rebuilt only while one of them
  // needs it. The session's players are copied and sorted apart, and an empty session keeps the
  // last standings.
  if (isPaused || gameMode == "DM") {
    std::vector<NetPlayer> players;
    for (const auto& [actor, p] : n.players()) players.push_back(p);
    if (!players.empty()) {
      sortPlayers(players);
      allPlayers = std::move(players);
      leadingPlayer = allPlayers.front().nick;
    }
  }
  if (!delayAction) {
    // Time left is reference plus duration minus server time: with a reference of 1000, a duration
    // of 300 and the server at 1100, 200 seconds remain.
    const float t = (referenceTime - static_cast<float>(n.serverTime())) + static_cast<float>(roundDuration);
    if (t > 0.0f) {
      currentRoundTime = t;
    } else {
      currentRoundTime = 0.0f;
      // The time stays at 0 on every later step as well, so the flag keeps roundEnd() from being
      // started again.
      if (!roundEnded) {
        startSequence(roundEnd());
        isPaused = false;
        roundEnded = true;
      }
    }
  }
  if (n.inRoom()) {
    // The room's properties hold the real scores and these fields are only copies for display and
    // for roundEnd(). A property not yet set leaves the field as it was.
    prop(n.roomProperties(), "Team1Score", team1Score);
    prop(n.roomProperties(), "Team2Score", team2Score);
  }
}

void RoomMultiplayerMenu::onRoomPropertiesChanged(const net::Props& changed) {
  // A joiner that started before the master's clock arrived takes it when it comes.
  if (referenceTime == 0.0f) prop(changed, "RefTime", referenceTime);
}

void RoomMultiplayerMenu::onPlayerPropertiesChanged(const NetPlayer& p, const net::Props& changed) {
  std::string team;
  if (prop(changed, "TeamName", team)) Log::info("room: " + p.nick + " is now " + team);
}

Sequence RoomMultiplayerMenu::roundEnd() {
  prop(net().roomProperties(), "GameMode", gameMode);
  if (gameMode == "TDM") {
    finalText = team1Score == team2Score ? "Draw... Restarting"
                : team1Score > team2Score ? team_1.teamName + " Won... Restarting"
                                          : team_2.teamName + " Won... Restarting";
  } else {
    finalText = leadingPlayer + " is Winner... Restarting";
  }
  Log::info("room: " + finalText);
  // During these five seconds onGUI() shows finalText, because roundEnded is set.
  co_await wait(5.0);
  // The restart leaves the room, and leaving brings every peer back to the menu; a round
  // restarted after the goodbye would only write to a session that is gone.
  net().disconnect();
}

// [SECTION] leaving

void RoomMultiplayerMenu::onLeftRoom() { backToMenu("room left"); }
void RoomMultiplayerMenu::onDisconnected() { backToMenu("disconnected"); }
void RoomMultiplayerMenu::onConnectionLost() { backToMenu("connection lost"); }

void RoomMultiplayerMenu::backToMenu(const char* why) {
  // One exit can raise more than one of the three callbacks above. The flag lets the first
  // through, so the fade and the scene load start once.
  if (leaving_) return;
  leaving_ = true;
  Log::info(std::string("room: ") + why + ", back to the menu");
  if (GameObject* p = Player.get()) p->setActive(false);
  Player = ObjectRef();
  isPaused = false;
  // The spawn switched this camera off; with the dinosaur hidden it has to come back on.
  if (GameObject* c = roomCamera.get()) c->setActive(true);
  startSequence(fadeAndLoad("menuNovy"));
}

Sequence RoomMultiplayerMenu::fadeAndLoad(std::string scene) {
  // Messages that arrive from here on are not handled in a town about to be replaced. The next
  // online start() lets the queue run again.
  net().setMessageQueueRunning(false);
  // Tells onGUI() to draw the black cover; the wait below leaves it time to become opaque before
  // loading starts.
  fadeDir = 1;
  co_await wait(1.0);
  // The pointer lives in the suspended sequence, which is what keeps it valid for the lambda below
  // that captures it by reference.
  const std::shared_ptr<AsyncOperation> load = runtime().loadSceneAsync(scene);
  Log::info("room: loading " + scene);
  // A replacing load is done one frame before the switch that ends this town and this sequence.
  co_await until([&] { return load->isDone; });
  if (!load->failed) Log::info("Loading complete");
}

// [SECTION] GUI pass

void RoomMultiplayerMenu::onGUI() {
  if (!live_ || delayAction) return;
  Gui& gui = Gui::of(runtime());
  if (!gui.inPass()) return;  // no GUI system runs (a bare runtime)
  const Vec2 screen = gui.screenSize();
  const int self = net().localPlayer().actorNumber;
  gui.beginArea(Rect{5, 0, 300, 500});
  const bool tdm = gameMode == "TDM";
  for (const NetPlayer& p : allPlayers) {
    // Spectators are left out of the running score, and a player whose "Kills" is not set gets a
    // name without a score.
    if (teamOf(p) == kSpectators) continue;
    gui.color = p.actor == self ? Vec4(1, 0.92f, 0.016f, 1) : Vec4(1);
    // In team deathmatch a name wears its team's colour.
    if (tdm) gui.contentColor = teamOf(p) == team_2.teamName ? team_2_Color : team_1_Color;
    gui.beginHorizontal("box");
    gui.label(p.nick, LayoutOpts{150});
    int32_t kills = 0;
    if (prop(p.props, "Kills", kills)) gui.label("SCORE: " + std::to_string(kills), LayoutOpts{115});
    gui.endHorizontal();
  }
  // Colours stay set from one call to the next, so both go back to white or the last row's colour
  // would tint what follows.
  gui.color = gui.contentColor = Vec4(1);
  gui.endArea();
  gui.color = Vec4(1, 1, 1, 0.7f);
  if (isPaused)
    gui.window(0, Rect{screen.x / 2 - 300, screen.y / 2 - 210, 600, 500}, [this](int) { pauseWindow(); }, "");
  gui.color = Vec4(1);
  gui.box(Rect{screen.x / 2 - 15, 5, 100, 30}, roundClockText(currentRoundTime));
  gui.color = Vec4(1, 1, 1, 0.7f);
  if (tdm) {
    // Whole pixels: a width of 1000 gives 333, so the areas start at 233 and 567. Each is 200
    // wide, which centres them at about one third and two thirds of the screen.
    const float third = static_cast<float>(static_cast<int>(screen.x) / 3);
    auto score = [&](float x, const AllTeams& team, const Vec4& colour, int points) {
      gui.beginArea(Rect{x, 45, 200, 30});
      gui.beginHorizontal("box");
      gui.contentColor = colour;
      gui.label(team.teamName + ":");
      gui.space(5);
      gui.contentColor = Vec4(1);
      gui.label(std::to_string(points));
      gui.endHorizontal();
      gui.endArea();
    };
    score(third - 100, team_1, team_1_Color, team1Score);
    score(screen.x - third - 100, team_2, team_2_Color, team2Score);
  } else {
    gui.box(Rect{screen.x / 2 - 90, 35, 270, 30}, "LEADING PLAYER:" + leadingPlayer);
  }
  if (gui.button(Rect{screen.x - 170, 5, 150, 35}, "PAUSE")) isPaused = !isPaused;
  if (roundEnded) gui.box(Rect{screen.x / 2 - 200, screen.y / 2 - 100, 400, 30}, finalText);
  if (fadeDir == 1) {
    // At 60 frames a second each pass adds 0.25, so the screen is black after four passes, well
    // within the second that fadeAndLoad() waits. Drawn last, the box covers everything before it.
    fadeValue = std::clamp(fadeValue + 15.0f * runtime().time().deltaTime, 0.0f, 1.0f);
    gui.color = Vec4(0, 0, 0, fadeValue);
    gui.box(Rect{0, 0, screen.x, screen.y});
    gui.color = Vec4(1);
    gui.label(Rect{screen.x / 2 - 75, screen.y / 2 - 15, 150, 30}, "Loading...");
  }
}

void RoomMultiplayerMenu::pauseWindow() {
  Gui& gui = Gui::of(runtime());
  gui.space(10);
  gui.beginHorizontal();
  gui.space(205);
  gui.beginVertical();
  if (gameMode == "TDM") {
    for (const AllTeams* team : {&team_1, &team_2}) {
      // `enabled` holds for the controls that follow, so it is set back to true after each team
      // button or the rest of the window would be disabled too.
      gui.enabled = teamButtonEnabled(team->teamName);
      if (gui.button(team->teamName, LayoutOpts{250, 25})) pickTeam(team->teamName);
      gui.enabled = true;
    }
  } else if (gui.button("JOIN", LayoutOpts{200, 35})) {
    // The same steps as Join(). It also serves someone already playing: SpawnPlayer() removes the
    // current dinosaur before it makes the new one.
    joined = true;
    SpawnPlayer(team_1.teamName);
    isPaused = false;
    if (auto* feed = gameObject().getComponent<WhoKilledWho>()) feed->PlayerJoinedTeam("battle");
  }
  // Offered only while a dinosaur exists, as there is nothing to go back to without one.
  if (Player.get() && gui.button("RESUME", LayoutOpts{200, 35})) isPaused = false;
  if (gui.button("LEAVE ROOM", LayoutOpts{200, 35})) LeaveRoom();
  gui.color = Vec4(0.5f, 1, 0.5f, 0.7f);
  if (gui.button("PLAYER LIST", LayoutOpts{200, 35})) playerList = true;
  gui.color = Vec4(1, 1, 1, 0.7f);
  gui.endVertical();
  gui.endHorizontal();
  gui.space(10);
  // Both layout groups are closed by now. A return placed further up would leave them open for the
  // rest of the pass.
  if (!playerList) return;
  gui.beginScrollView(Vec2(0), LayoutOpts{580, 300});
  // An unset ping gives an empty text, so it is not mistaken for a ping of 0.
  auto ping = [](const NetPlayer& p) {
    int32_t v = 0;
    return prop(p.props, "Ping", v) ? "PING: " + std::to_string(v) : std::string();
  };
  if (gameMode == "TDM") {
    teamList(team_1, team_1_Color);
    teamList(team_2, team_2_Color);
  } else {
    gui.contentColor = Vec4(0, 1, 0, 1);
    gui.label("ALL PLAYERS");
    gui.contentColor = Vec4(1);
    for (const NetPlayer& p : allPlayers) {
      if (teamOf(p) == kSpectators) continue;
      // A player without the property is listed here with a score of 0.
      int32_t kills = 0;
      prop(p.props, "Kills", kills);
      gui.beginHorizontal("box");
      gui.label(p.nick, LayoutOpts{150});
      gui.label("SCORE: " + std::to_string(kills), LayoutOpts{115});
      gui.flexibleSpace();
      gui.label(ping(p));
      gui.endHorizontal();
    }
  }
  gui.contentColor = Vec4(0, 1, 0, 1);
  gui.label("- SPECTATORS -");
  gui.contentColor = Vec4(1);
  for (const NetPlayer& p : allPlayers) {
    if (teamOf(p) != kSpectators) continue;
    gui.beginHorizontal("box");
    gui.label(p.nick);
    gui.flexibleSpace();
    gui.label(ping(p));
    gui.endHorizontal();
  }
  gui.endScrollView();
}

// One team's part of the pause window's list: its name in its colour, then its players.
void RoomMultiplayerMenu::teamList(const AllTeams& team, const Vec4& colour) {
  Gui& gui = Gui::of(runtime());
  const int self = net().localPlayer().actorNumber;
  gui.contentColor = colour;
  gui.label(team.teamName);
  gui.contentColor = Vec4(1);
  for (const NetPlayer& p : allPlayers) {
    // Keeps the order fixedUpdate() sorted the players into, so within a team the most kills stand
    // first.
    if (teamOf(p) != team.teamName) continue;
    int32_t kills = 0, deaths = 0, ping = 0;
    prop(p.props, "Kills", kills);
    prop(p.props, "Deaths", deaths);
    // Unset kills and deaths show as 0, but an unset ping stays blank, hence the separate flag.
    const bool hasPing = prop(p.props, "Ping", ping);
    // The local player's own row is drawn in yellow, the others in white.
    gui.color = p.actor == self ? Vec4(1, 0.92f, 0.016f, 0.8f) : Vec4(1, 1, 1, 0.8f);
    gui.beginHorizontal("box");
    gui.label(p.nick, LayoutOpts{150});
    gui.label("KILLS: " + std::to_string(kills), LayoutOpts{115});
    gui.label("DEATHS: " + std::to_string(deaths), LayoutOpts{115});
    gui.flexibleSpace();
    gui.label(hasPing ? "PING: " + std::to_string(ping) : std::string());
    gui.endHorizontal();
    gui.color = Vec4(1, 1, 1, 0.8f);
  }
}

}  // namespace stomp
