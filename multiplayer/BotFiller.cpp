#include "multiplayer/BotFiller.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>
#include <sstream>

#include "multiplayer/BotDino.h"
#include "multiplayer/PlayerDamage.h"
#include "multiplayer/PlayerNetworkController.h"
#include "multiplayer/Replication.h"
#include "multiplayer/RoomMultiplayerMenu.h"
#include "multiplayer/WhoKilledWho.h"
#include "platform/controls/Joystick.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/net/NetworkedObject.h"
#include "platform/physics/CharacterController.h"
#include "platform/store/PrefsStore.h"
#include "vocabulary/Roster.h"
#include "vocabulary/StoreKeys.h"

namespace stomp {

namespace {

const char* kTeamA = "TEAM A";
// The tag the controller gives a bot's dinosaur, so the town's camera, minimap and people
// keep following the local player's, while houses and cars still take its hits.
const char* kBotTag = "Bot";
const char* kTeamB = "TEAM B";

bool toInt(std::string_view s, int& out) {
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::vector<std::string_view> split(std::string_view s, char by) {
  std::vector<std::string_view> out;
  size_t from = 0;
  for (size_t i = 0; i <= s.size(); ++i)
    if (i == s.size() || s[i] == by) {
      out.push_back(s.substr(from, i - from));
      from = i + 1;
    }
  return out;
}

template <class T>
bool roomProp(const NetSession& n, const char* key, T& out) {
  auto it = n.roomProperties().find(key);
  if (it == n.roomProperties().end() || !std::holds_alternative<T>(it->second)) return false;
  out = std::get<T>(it->second);
  return true;
}

GameObject* taggedBelow(GameObject& o, std::string_view tag) {
  for (GameObject* c : o.children()) {
    if (c->tag() == tag) return c;
    if (GameObject* found = taggedBelow(*c, tag)) return found;
  }
  return nullptr;
}

// The spawn point farthest from every dinosaur in play, so a bot does not appear on top of a
// player who has just come back (the first of equals; any point when none plays).
GameObject* farthestPoint(Runtime& rt, const std::vector<ObjectRef>& points) {
  std::vector<Vec3> dinos;
  for (const char* tag : {"Player", "Remote", kBotTag})
    for (GameObject* o : rt.findAllWithTag(tag)) dinos.push_back(o->transform().position());
  GameObject* best = nullptr;
  float bestGap = -1.0f;
  for (const ObjectRef& r : points) {
    GameObject* p = r.get();
    if (!p) continue;
    float gap = 1e9f;
    for (const Vec3& d : dinos) gap = std::min(gap, glm::length(d - p->transform().position()));
    if (gap > bestGap) best = p, bestGap = gap;
  }
  return best;
}

}  // namespace

// [SECTION] the list and the plan

std::string encodeBots(const std::vector<BotEntry>& bots) {
  std::string out;
  for (const BotEntry& b : bots) {
    if (!out.empty()) out += ';';
    out += std::to_string(b.view) + ',' + b.name + ',' + std::to_string(b.kills) + ',' + std::to_string(b.deaths) + ',' +
           b.team + ',' + std::to_string(b.species);
  }
  return out;
}

bool decodeBots(const std::string& text, std::vector<BotEntry>& out) {
  out.clear();
  if (text.empty()) return true;
  std::vector<BotEntry> read;
  for (std::string_view item : split(text, ';')) {
    const std::vector<std::string_view> f = split(item, ',');
    BotEntry e;
    if (f.size() != 6 || !toInt(f[0], e.view) || !toInt(f[2], e.kills) || !toInt(f[3], e.deaths) ||
        !toInt(f[5], e.species) || f[1].empty() || e.view < 0 || e.species < 0 || e.species >= kRosterSize)
      return false;
    e.name = std::string(f[1]);
    e.team = std::string(f[4]);
    read.push_back(std::move(e));
  }
  out = std::move(read);
  return true;
}

BotPlan botsWanted(const std::string& gameMode, int fill, int humansA, int humansB, int maxPlayers) {
  BotPlan plan;
  const int humans = humansA + humansB;
  const int room = std::max(0, maxPlayers);
  if (gameMode != "TDM") {
    const int target = std::min(fill < 0 ? 4 : fill, room);
    plan.teamA = std::max(0, target - humans);
    return plan;
  }
  // Even teams: each as large as the larger one, and as half the fill when one is set.
  int side = std::max({humansA, humansB, 1});
  if (fill >= 0) side = std::max(side, (fill + 1) / 2);
  if (fill == 0) return plan;
  side = std::min(side, room / 2);
  plan.teamA = std::max(0, side - humansA);
  plan.teamB = std::max(0, side - humansB);
  return plan;
}

BotSkill botSkill(int difficulty) {
  switch (std::clamp(difficulty, 0, 2)) {
    case 0: return {0.7f, 22.0f, 4.0f, 0.15f, 40.0f, 40.0f};
    case 2: return {0.2f, 45.0f, 6.5f, 0.35f, 20.0f, 12.0f};
    default: return {0.4f, 32.0f, 5.0f, 0.25f, 30.0f, 20.0f};
  }
}

// [SECTION] lifecycle

void BotFiller::registerFields(FieldBuilder<BotFiller>& f) {
  f.add("botCount", &BotFiller::botCount)
      .add("leastWalked", &BotFiller::leastWalked)
      .add("respawnSeconds", &BotFiller::respawnSeconds);
}

NetSession& BotFiller::net() { return runtime().service<NetSession>(); }

void BotFiller::start() {
  if (runtime().prefs().GetInt(keys::single) != 0) return;
  live_ = true;
  room_ = gameObject().getComponent<RoomMultiplayerMenu>();
  net().addListener(this);
  listening_ = true;
}

void BotFiller::onDestroy() {
  if (listening_) net().removeListener(this);
  listening_ = false;
}

void BotFiller::onMasterChanged(const NetPlayer& newMaster) {
  if (newMaster.actor == net().localPlayer().actorNumber) Log::info("bots: this copy runs the bots now");
}

void BotFiller::onLeftRoom() {
  published_ = false;
  bots.clear();
  botCount = 0;
}

GameObject* BotFiller::objectOf(int view) const {
  if (view == 0) return nullptr;
  const auto& views = runtime().service<NetSession>().views();
  auto it = views.find(view);
  return it != views.end() && it->second.object ? &it->second.object->gameObject() : nullptr;
}

const BotEntry* BotFiller::botByName(const std::string& name) const {
  for (const BotEntry& b : bots)
    if (b.name == name) return &b;
  return nullptr;
}

const BotEntry* BotFiller::botOf(const GameObject& dinosaur) const {
  const auto* view = dinosaur.getComponent<NetworkedObject>();
  if (!view) return nullptr;
  for (const BotEntry& b : bots)
    if (b.view != 0 && b.view == view->viewId) return &b;
  return nullptr;
}

std::string BotFiller::teamOf(const GameObject& dinosaur) const {
  if (const BotEntry* b = botOf(dinosaur)) return b->team;
  const auto* view = dinosaur.getComponent<NetworkedObject>();
  return view ? playerString(runtime().service<NetSession>(), view->owner, "TeamName") : std::string();
}

bool BotFiller::mates(const GameObject& a, const GameObject& b) const {
  const RoomMultiplayerMenu* room = room_.get();
  if (!room || room->gameMode != "TDM") return false;
  const std::string ta = teamOf(a);
  return !ta.empty() && ta == teamOf(b);
}

bool BotFiller::listed(const NetSession& n, const std::string& name) {
  std::string text;
  std::vector<BotEntry> read;
  if (!roomProp(n, "Bots", text) || !decodeBots(text, read)) return false;
  return std::any_of(read.begin(), read.end(), [&](const BotEntry& e) { return e.name == name; });
}

bool BotFiller::roundOver() const {
  const RoomMultiplayerMenu* room = room_.get();
  return room && room->roundEnded;
}

// [SECTION] every frame

void BotFiller::update() {
  if (!live_) return;
  NetSession& n = net();
  if (!n.inRoom()) return;
  // Every copy: the master's list names the bots' copies; the master's own list is its truth.
  std::string listed;
  roomProp(n, "Bots", listed);
  if (!n.isMasterClient() && listed != heard_) {
    heard_ = listed;
    std::vector<BotEntry> read;
    if (decodeBots(listed, read)) bots = std::move(read);
    else Log::warning("bots: ignored a list that does not read: " + listed.substr(0, 80));
  }
  if (n.isMasterClient() && !published_ && bots.empty() && !listed.empty() && heard_ != listed) {
    // Master from the start of this copy's session (it joined an empty room that had bots,
    // or became master before this frame): the room's list is where it starts from.
    heard_ = listed;
    decodeBots(listed, bots);
  }
  leastWalked = bots.empty() ? 0.0f : 1e9f;
  for (const BotEntry& b : bots) {
    Seen& s = seen_[b.name];
    if (GameObject* o = objectOf(b.view)) {
      if (o->name() != b.name) o->setName(b.name);
      const Vec3 p = o->transform().position();
      // A new life (or the first sight) starts where it is; within one life it walks.
      if (s.view == b.view) s.walked += glm::length(Vec2(p.x - s.position.x, p.z - s.position.z));
      s.position = p, s.rotation = o->transform().rotation(), s.view = b.view;
    }
    leastWalked = std::min(leastWalked, s.walked);
  }
  botCount = static_cast<int>(bots.size());
  if (n.isMasterClient()) manage();
}

std::string BotFiller::nextName() const {
  for (int i = 1;; ++i) {
    const std::string name = kNamePrefix + std::to_string(i);
    if (!botByName(name)) return name;
  }
}

void BotFiller::manage() {
  NetSession& n = net();
  RoomMultiplayerMenu* room = room_.get();
  if (!room || !room->joined || room->roundEnded) return;
  Runtime& rt = runtime();
  const double now = rt.time().time;

  int humansA = 0, humansB = 0;
  for (const auto& [actor, p] : n.players()) (playerString(n, actor, "TeamName") == kTeamB ? humansB : humansA)++;
  // A room made without the setting (another client's) has no bots.
  int32_t fill = 0;
  roomProp(n, "BotFill", fill);
  const BotPlan plan = botsWanted(room->gameMode, fill, humansA, humansB, n.roomMaxPlayers());
  for (const char* team : {kTeamA, kTeamB}) {
    const int want = team == kTeamA ? plan.teamA : plan.teamB;
    int have = 0;
    for (const BotEntry& e : bots) have += e.team == team;
    // A bot leaves when a human takes its place: the newest of its team first.
    for (size_t i = bots.size(); have > want && i-- > 0;)
      if (bots[i].team == team) {
        remove(i);
        --have;
      }
    for (; have < want; ++have) {
      BotEntry e;
      e.name = nextName();
      e.team = team;
      e.species = rt.random().range(0, kRosterSize);
      bots.push_back(e);
      spawn(bots.back(), nullptr);
      Log::info("bots: " + e.name + " joins " + team);
      // The list first: every copy checks a bot's feed line against it.
      publish();
      if (auto* feed = gameObject().getComponent<WhoKilledWho>()) feed->BotJoined(e.name);
    }
  }

  for (BotEntry& e : bots) {
    if (e.view != 0 && objectOf(e.view)) continue;
    if (e.view != 0) {
      e.view = 0;
      dirty_ = true;
      // Gone without dying here: its master left, and it goes on where this copy last saw it.
      if (!died_.erase(e.name)) {
        auto at = seen_.find(e.name);
        if (at != seen_.end() && at->second.view == 0) at = seen_.end();  // listed, never seen here
        if (spawn(e, at != seen_.end() ? &at->second : nullptr)) {
          char where[64];
          const Vec3 p = at != seen_.end() ? at->second.position : Vec3(0.0f);
          std::snprintf(where, sizeof where, " at %.2f,%.2f,%.2f", p.x, p.y, p.z);
          Log::info("bots: " + e.name + " taken over as view " + std::to_string(e.view) + where);
          continue;
        }
      }
      deadSince_[e.name] = now;
    }
    // The dead come back after a while, as a player's ragdoll brings it back.
    auto since = deadSince_.find(e.name);
    if (since == deadSince_.end()) since = deadSince_.emplace(e.name, now).first;
    if (now - since->second >= respawnSeconds && spawn(e, nullptr)) {
      deadSince_.erase(e.name);
      Log::info("bots: " + e.name + " respawns as view " + std::to_string(e.view));
      dirty_ = true;
    }
  }
  if (dirty_) publish();
}

void BotFiller::remove(size_t i) {
  BotEntry e = bots[i];
  bots.erase(bots.begin() + static_cast<std::ptrdiff_t>(i));
  if (e.view != 0 && objectOf(e.view)) net().destroy(e.view);
  seen_.erase(e.name);
  deadSince_.erase(e.name);
  Log::info("bots: " + e.name + " leaves for a player");
  // Before the list without it: every copy checks a bot's feed line against the list.
  if (auto* feed = gameObject().getComponent<WhoKilledWho>()) feed->BotLeft(e.name);
  dirty_ = true;
}

void BotFiller::publish() {
  dirty_ = false;
  // From now on this copy's own list is the truth, even while the room still shows the old one.
  published_ = true;
  const std::string text = encodeBots(bots);
  heard_ = text;
  botCount = static_cast<int>(bots.size());
  NetSession& n = net();
  n.setRoomProperties({{"Bots", text}});
  n.setRoomProperties({{"BotCount", int32_t{botCount}}});
}

bool BotFiller::spawn(BotEntry& e, const Seen* at) {
  RoomMultiplayerMenu* room = room_.get();
  NetSession& n = net();
  if (!room) return false;
  Runtime& rt = runtime();
  const bool deathmatch = room->gameMode != "TDM";
  const std::string templ = deathmatch ? room->dinousi[static_cast<size_t>(std::clamp(e.species, 0, kRosterSize - 1))]
                                       : room->playerTemplate;
  Vec3 pos(0.0f);
  Quat rot = kIdentityRotation;
  if (at) {
    pos = at->position, rot = at->rotation;
  } else {
    const std::vector<ObjectRef> points = room->spawnPointsFor(deathmatch ? kTeamA : e.team);
    GameObject* point = farthestPoint(rt, points);
    if (point) {
      // A few metres off the point, on a side of the bot's own, as players stand apart.
      int index = 0;
      toInt(std::string_view(e.name).substr(std::char_traits<char>::length(kNamePrefix)), index);
      const float side = glm::radians(90.0f * static_cast<float>(index % 4) + 45.0f);
      pos = point->transform().position() + Vec3(4.0f * std::sin(side), 0.2f, 4.0f * std::cos(side));
      rot = eulerToQuat(Vec3(0, point->transform().localEulerAngles().y, 0));
    }
  }
  const int id = n.instantiate(templ, pos, rot);
  GameObject* made = objectOf(id);
  if (!made) {
    Log::error("bots: could not spawn " + templ + " for " + e.name);
    return false;
  }
  e.view = id;
  setUp(*made, e);
  return true;
}

// The template is a player's whole dinosaur; a bot keeps its controller, stick and attack but
// not the owner's interface, keys, camera or the town's player triggers.
void BotFiller::setUp(GameObject& dino, const BotEntry& e) {
  dino.setName(e.name);
  dino.setTag(kBotTag);
  if (Component* k = dino.getComponent("kozaskript")) k->call("asBot");
  Joystick* stick = nullptr;
  if (GameObject* ui = taggedBelow(dino, "EnableHelper")) {
    ui->setTag("Untagged");
    stick = ui->getComponentInChildren<Joystick>(true);
    for (GameObject* c : std::vector<GameObject*>(ui->children()))
      if (!stick || c != &stick->gameObject()) c->setActive(false);
  }
  if (stick) {
    stick->scriptOnly = true;
    stick->keyboard = false;
  }
  for (GameObject* c : dino.children())
    if (c->name() == "PlayerNinja") c->setActive(false);
  if (auto* pnc = dino.getComponent<PlayerNetworkController>()) pnc->botTeam = e.team;
  auto* brain = dino.addComponent<BotDino>();
  int32_t difficulty = 1;
  roomProp(net(), "Difficulty", difficulty);
  brain->skill = std::clamp(static_cast<int>(difficulty), 0, 2);
  brain->filler = this;
  brain->stick = stick;
}

// [SECTION] counters, on the master

void BotFiller::botDied(const std::string& name) {
  for (BotEntry& e : bots)
    if (e.name == name) {
      ++e.deaths;
      died_.insert(name);
      dirty_ = true;
    }
  if (dirty_) publish();
}

void BotFiller::botKilled(const std::string& name, const std::string& victim) {
  NetSession& n = net();
  BotEntry* bot = nullptr;
  for (BotEntry& e : bots)
    if (e.name == name) bot = &e;
  if (!bot) return;
  ++bot->kills;
  if (auto* feed = gameObject().getComponent<WhoKilledWho>()) feed->BotKilled(bot->name, victim, bot->team);
  // The room's counters take atomic adds, so a kill at the same moment elsewhere still counts.
  if (const RoomMultiplayerMenu* room = room_.get()) {
    if (bot->team == room->team_1.teamName) n.addRoomProperty("Team1Score", 1);
    else if (bot->team == room->team_2.teamName) n.addRoomProperty("Team2Score", 1);
  }
  publish();
}

void BotFiller::botBanked(const std::string& name, int score) {
  for (BotEntry& e : bots)
    if (e.name == name && e.kills != score) {
      e.kills = score;
      dirty_ = true;
    }
  if (dirty_) publish();
}

}  // namespace stomp
