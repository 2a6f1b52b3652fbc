/*
 * Keeps a short feed of session events and draws it at the upper right. A local event goes through
 * send, which calls networkAddMessage on the peers through the room object's view. There unseen
 * checks the line against what this copy saw before it is coloured and queued. The shared state is
 * the queue, which update ages and onGUI draws, plus the records of seen deaths and leavers. A
 * death or a leave must be recorded here before its line arrives, or the line is refused.
 */
#include "multiplayer/WhoKilledWho.h"

#include "multiplayer/BotFiller.h"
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
  // Registered as a remote operation, unlike the others, under the same name that send passes to
  // rpc; the two strings must stay equal.
  ops.addRemote("networkAddMessage", &WhoKilledWho::networkAddMessage);
}

void WhoKilledWho::start() {
  NetSession& n = runtime().service<NetSession>();
  n.addListener(this);
  listening_ = true;
  if (n.inRoom()) PlayerJoinedRoom();
}

// The flag keeps this from removing a listener that start never added.
void WhoKilledWho::onDestroy() {
  if (listening_) runtime().service<NetSession>().removeListener(this);
  listening_ = false;
}

void WhoKilledWho::send(const std::string& killer, const std::string& killed, const std::string& middle,
                        const std::string& team) {
  runtime().service<NetSession>().rpc(kViewId, "networkAddMessage", net::Target::All, {killer, killed, middle, team});
}

// The killer is the local player. A missing "TeamName", or one that is not a string, leaves the
// team empty, which a "TDM" room shows with both names in white.
void WhoKilledWho::AddKillNotification(std::string killed) {
  NetSession& n = runtime().service<NetSession>();
  std::string team;
  if (const net::Props* p = n.playerProperties(n.localPlayer().actorNumber))
    if (auto it = p->find("TeamName"); it != p->end() && std::holds_alternative<std::string>(it->second))
      team = std::get<std::string>(it->second);
  send(n.nick(), killed, "killed", team);
}
void WhoKilledWho::BotKilled(const std::string& bot, const std::string& killed, const std::string& team) {
  send(bot, killed, "killed", team);
}
void WhoKilledWho::BotJoined(const std::string& bot) { send(bot, "", "joined battle", ""); }
void WhoKilledWho::BotLeft(const std::string& bot) { send(bot, "", "left", ""); }
void WhoKilledWho::PlayerFellDown(std::string nick) { send(nick, "", "fell down", ""); }
void WhoKilledWho::PlayerJoinedTeam(std::string team) {
  send(runtime().service<NetSession>().nick(), "", "joined " + team, "");
}
void WhoKilledWho::PlayerLeftRoom(std::string nick) { send(nick, "", "left", ""); }
void WhoKilledWho::PlayerJoinedRoom() { send(runtime().service<NetSession>().nick(), "", "connected", ""); }

// A feed line names its killer, who must be the call's stamped sender: "connected" and
// "joined …" are its own, "killed" and "fell down" follow a death this copy saw it cause, and
// "left" names a player this copy saw leave or, from the master, a bot still listed.
std::string WhoKilledWho::unseen(int sender, const std::string& killer, const std::string& killed,
                                 const std::string& middle) {
  if (sender == 0) return {};  // not from the network
  NetSession& n = runtime().service<NetSession>();
  // A bot's lines come from the master that runs it.
  const bool masterBot = sender == n.masterClient().actorNumber && BotFiller::listed(n, killer);
  if (middle == "left") {
    // The nick stays in the set after use, unlike a kill count, which each line spends.
    if (!leftSeen_.count(killer) && !masterBot) return "a leave of " + quotedForLog(killer) + ", who was not seen leaving";
    return {};
  }
  const NetPlayer* from = n.player(sender);
  if (!masterBot && (!from || from->nick != killer)) return "a line naming " + quotedForLog(killer) + " as its player";
  // rfind with position 0 tests for a prefix, so "joined battle" and "joined " plus a team name
  // both pass.
  if (middle == "connected" || middle.rfind("joined ", 0) == 0) return killed.empty() ? "" : "a join naming a victim";
  if (middle == "killed" || middle == "fell down") {
    // The count belongs to the sender, so the master's own lines and those of its bots draw on one
    // count. After two seen deaths two lines pass and a third is refused.
    auto it = killsSeen_.find(sender);
    if (it == killsSeen_.end() || it->second == 0) return "a death this copy did not see the sender cause";
    --it->second;
    return {};
  }
  return "a line of no kind the feed shows";
}

void WhoKilledWho::networkAddMessage(std::string killer, std::string killed, std::string middleText, std::string team) {
  const int sender = runtime().service<NetSession>().callSender();
  // Call unseen once for each line, since accepting a death line spends a count.
  if (const std::string why = unseen(sender, killer, killed, middleText); !why.empty()) {
    Log::warning("feed: refused a line from player " + std::to_string(sender) + ": " + why);
    return;
  }
  WhoKillWho e;
  const auto* rmm = gameObject().getComponent<RoomMultiplayerMenu>();
  const Vec4 c1 = rmm ? rmm->team_1_Color : Vec4(0, 1, 1, 1), c2 = rmm ? rmm->team_2_Color : Vec4(1);
  // The team sent is the killer's, and the victim takes the opposite colour: with team_1's name
  // the killer gets c1 and the victim c2. Outside "TDM" both names get c1.
  if (rmm && rmm->gameMode == "TDM") {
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
  const NetSession& n = runtime().service<NetSession>();
  // Looked up on arrival and before the names are moved out, so a line keeps its bot colour even
  // if the bot is no longer listed later.
  e.killerBot = BotFiller::listed(n, killer);
  e.killedBot = !killed.empty() && BotFiller::listed(n, killed);
  e.killer = std::move(killer);
  e.killed = std::move(killed);
  e.middleText = std::move(middleText);
  e.timer = kLineSeconds;
  Log::info("feed: " + e.killer + (e.killerBot ? " (bot)" : "") + " " + e.middleText +
            (e.killed.empty() ? "" : " " + e.killed + (e.killedBot ? " (bot)" : "")));
  whoKillWho.push_back(std::move(e));
  // One line is added at a time, so one removal is enough: a sixth line drops the oldest.
  if (whoKillWho.size() > kMaxLines) whoKillWho.pop_front();
}

// Each peer records the nick, master or not, because the master's "left" line is checked against
// this set.
void WhoKilledWho::onPlayerLeft(const NetPlayer& p) {
  leftSeen_.insert(p.nick);
  // The master alone announces a leaver, so the line comes once.
  if (runtime().service<NetSession>().isMasterClient()) PlayerLeftRoom(p.nick);
}

// Kill counts are keyed by the sender numbers of one room; kept, they could admit lines in the
// next.
void WhoKilledWho::onLeftRoom() {
  whoKillWho.clear();
  killsSeen_.clear();
  leftSeen_.clear();
}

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
  // The area takes the right 1/3.5 of the screen: at 1400 wide it starts at x = 1000 and is 400
  // wide.
  gui.beginArea(Rect{screen.x - screen.x / 3.5f, 85, screen.x / 3.5f, 400});
  for (const WhoKillWho& e : whoKillWho) {
    gui.beginHorizontal("box");
    gui.flexibleSpace();
    gui.contentColor = Vec4(Vec3(e.killerBot ? kBotColor : e.killerColor), 0.65f);
    gui.label(e.killer);
    gui.space(5);
    gui.contentColor = Vec4(1, 1, 1, 0.65f);
    gui.label(e.middleText);
    gui.space(5);
    gui.contentColor = Vec4(Vec3(e.killedBot ? kBotColor : e.killedColor), 0.65f);
    gui.label(e.killed);
    gui.space(10);
    gui.endHorizontal();
  }
  // The content colour stays set on the shared Gui, so it goes back to white for whatever draws
  // next.
  gui.contentColor = Vec4(1);
  gui.endArea();
}

}  // namespace stomp
