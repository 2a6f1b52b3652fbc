/*
 * Keeps a short list of event lines and draws it at the right of the screen. The announcing
 * methods put one event into four strings and send it as a remote call; networkAddMessage() turns
 * each call into a coloured line with a timer, update() removes the lines that have run out and
 * onGUI() draws the rest. Colours and mode come from the RoomMultiplayerMenu on the same object,
 * with default colours when there is none.
 */
#include "multiplayer/WhoKilledWho.h"

#include "multiplayer/RoomMultiplayerMenu.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/gui/Gui.h"

namespace stomp {

void WhoKilledWho::registerOperations(OperationBuilder<WhoKilledWho>& ops) {
  ops.add("AddKillNotification", &WhoKilledWho::AddKillNotification);
  ops.add("PlayerFellDown", &WhoKilledWho::PlayerFellDown).add("PlayerJoinedTeam", &WhoKilledWho::PlayerJoinedTeam);
  ops.add("PlayerLeftRoom", &WhoKilledWho::PlayerLeftRoom).add("PlayerJoinedRoom", &WhoKilledWho::PlayerJoinedRoom);
  ops.addRemote("networkAddMessage", &WhoKilledWho::networkAddMessage);
}

void WhoKilledWho::start() {
  NetSession& n = runtime().service<NetSession>();
  n.addListener(this);
  listening_ = true;
  // If the room was joined before this component started, the player's own arrival is announced
  // here.
  if (n.inRoom()) PlayerJoinedRoom();
}

void WhoKilledWho::onDestroy() {
  if (listening_) runtime().service<NetSession>().removeListener(this);
  listening_ = false;
}

void WhoKilledWho::send(const std::string& killer, const std::string& killed, const std::string& middle,
                        const std::string& team) {
  // Nothing is added to whoKillWho here; the list grows in networkAddMessage() alone, whose
  // parameters take these four strings in this order.
  runtime().service<NetSession>().rpc(kViewId, "networkAddMessage", net::Target::All, {killer, killed, middle, team});
}

void WhoKilledWho::AddKillNotification(std::string killed) {
  NetSession& n = runtime().service<NetSession>();
  std::string team;
  if (const net::Props* p = n.playerProperties(n.localPlayer().actorNumber))
    if (auto it = p->find("TeamName"); it != p->end() && std::holds_alternative<std::string>(it->second))
      team = std::get<std::string>(it->second);
  // Has to run on the killer's own peer, because the local nick and team are sent as the killer's.
  send(n.nick(), killed, "killed", team);
}
void WhoKilledWho::PlayerFellDown(std::string nick) { send(nick, "", "fell down", ""); }
void WhoKilledWho::PlayerJoinedTeam(std::string team) {
  send(runtime().service<NetSession>().nick(), "", "joined " + team, "");
}
void WhoKilledWho::PlayerLeftRoom(std::string nick) { send(nick, "", "left", ""); }
void WhoKilledWho::PlayerJoinedRoom() { send(runtime().service<NetSession>().nick(), "", "connected", ""); }

void WhoKilledWho::networkAddMessage(std::string killer, std::string killed, std::string middleText, std::string team) {
  WhoKillWho e;
  const auto* rmm = gameObject().getComponent<RoomMultiplayerMenu>();
  const Vec4 c1 = rmm ? rmm->team_1_Color : Vec4(0, 1, 1, 1), c2 = rmm ? rmm->team_2_Color : Vec4(1);
  if (rmm && rmm->gameMode == "TDM") {
    // An empty team marks a line that is not a kill, or a killer whose team is unset, and both
    // names stay white. A kill by "TEAM B" gives the killer c2 and the victim c1.
    if (team.empty()) {
      e.killerColor = e.killedColor = Vec4(1);
    } else if (team == rmm->team_1.teamName) {
      e.killerColor = c1, e.killedColor = c2;
    } else {
      e.killerColor = c2, e.killedColor = c1;
    }
  } else {
    e.killerColor = e.killedColor = c1;
  }
  e.killer = std::move(killer);
  e.killed = std::move(killed);
  e.middleText = std::move(middleText);
  e.timer = kLineSeconds;
  Log::info("feed: " + e.killer + " " + e.middleText + (e.killed.empty() ? "" : " " + e.killed));
  whoKillWho.push_back(std::move(e));
  // The oldest line is dropped first, so a burst of events cannot grow the list past kMaxLines.
  if (whoKillWho.size() > kMaxLines) whoKillWho.pop_front();
}

void WhoKilledWho::onPlayerLeft(const NetPlayer& p) {
  // The master alone announces a leaver, so the line comes once.
  if (runtime().service<NetSession>().isMasterClient()) PlayerLeftRoom(p.nick);
}

void WhoKilledWho::onLeftRoom() { whoKillWho.clear(); }

void WhoKilledWho::update() {
  const float dt = runtime().time().deltaTime;
  for (WhoKillWho& e : whoKillWho) e.timer -= dt;
  std::erase_if(whoKillWho, [](const WhoKillWho& e) { return e.timer <= 0.0f; });
}

void WhoKilledWho::onGUI() {
  if (whoKillWho.empty()) return;
  Gui& gui = Gui::of(runtime());
  if (!gui.inPass()) return;  // no GUI system runs (a bare runtime)
  const Vec2 screen = gui.screenSize();
  gui.beginArea(Rect{screen.x - screen.x / 3.5f, 85, screen.x / 3.5f, 400});
  for (const WhoKillWho& e : whoKillWho) {
    gui.beginHorizontal("box");
    gui.flexibleSpace();
    // Only red, green and blue come from the stored colour; the alpha is 0.65 across the whole
    // line.
    gui.contentColor = Vec4(Vec3(e.killerColor), 0.65f);
    gui.label(e.killer);
    gui.space(5);
    gui.contentColor = Vec4(1, 1, 1, 0.65f);
    gui.label(e.middleText);
    gui.space(5);
    gui.contentColor = Vec4(Vec3(e.killedColor), 0.65f);
    gui.label(e.killed);
    gui.space(10);
    gui.endHorizontal();
  }
  gui.contentColor = Vec4(1);
  gui.endArea();
}

}  // namespace stomp
