/*
 * Runs a time-sorted list of script commands against the live runtime. Each call to apply first
 * lifts the keys tapped on the previous call, then passes every command now due to run, which
 * drives input, components, stored preferences, scenes or the net session. Commands aimed at the
 * world go through resolve, and those aimed at a component through carrierOf. A command that
 * cannot be carried out is logged with its script line and the script goes on. Dumps go to stdout,
 * errors to the log.
 */
#include "app/ScriptPlayer.h"

#include <cstdio>
#include <limits>

#include "multiplayer/Protocol.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/net/NetSession.h"
#include "platform/store/PrefsStore.h"

namespace stomp {

ScriptPlayer::ScriptPlayer(Runtime& rt, std::vector<ScriptCommand> commands, ScriptHooks hooks)
    : rt_(rt), commands_(std::move(commands)), hooks_(std::move(hooks)) {
  // next_ only moves forward, so the list must be in time order. The sort is stable so that
  // commands with equal times keep the order they were given in: times 2, 1, 1 become the first 1,
  // the second 1, then 2.
  std::stable_sort(commands_.begin(), commands_.end(),
                   [](const ScriptCommand& a, const ScriptCommand& b) { return a.at < b.at; });
}

// The headless loop asks this to decide whether to drop its 10 s default limit, so it looks
// through the whole list, including commands already run.
bool ScriptPlayer::hasQuit() const {
  for (auto& c : commands_)
    if (c.kind == ScriptCommand::Kind::Quit) return true;
  return false;
}

// Only logs; nothing is thrown and no state changes, so callers must leave the command themselves.
void ScriptPlayer::fail(const ScriptCommand& c, const std::string& why) {
  Log::error("script line " + std::to_string(c.line) + ": " + why);
}

// The 1e-9 slack absorbs rounding in the caller's running sum of frame times: ten steps of 0.1 add
// up to 0.9999999999999999, and a command at 1.0 still runs on that frame.
void ScriptPlayer::apply(double now) {
  // Releases come before new commands, so a tap stays down for exactly one frame and the same key
  // can be tapped again in this call.
  for (auto& k : pendingUps_) rt_.input().setKey(k, false);
  pendingUps_.clear();
  while (next_ < commands_.size() && commands_[next_].at <= now + 1e-9) run(commands_[next_++]);
}

// Writes point only on success. A Point target succeeds with a null object, so a caller that needs
// an object must test both ok and the returned pointer.
GameObject* ScriptPlayer::resolve(const ScriptTarget& t, bool& ok, Vec3& point) {
  ok = true;
  switch (t.kind) {
    case ScriptTarget::Kind::Point: point = t.point; return nullptr;
    case ScriptTarget::Kind::Tag: {
      GameObject* o = rt_.findWithTag(t.text);
      if (o) point = o->transform().position();
      ok = o != nullptr;
      return o;
    }
    case ScriptTarget::Kind::Name: {
      GameObject* o = rt_.find(t.text);
      if (o) point = o->transform().position();
      ok = o != nullptr;
      return o;
    }
    case ScriptTarget::Kind::Nearest: {
      // Distances are measured from the object tagged Player, or from the world origin when there
      // is none.
      GameObject* player = rt_.findWithTag("Player");
      const Vec3 from = player ? player->transform().position() : Vec3(0.0f);
      GameObject* best = nullptr;
      float bestD = std::numeric_limits<float>::max();
      for (GameObject* o : rt_.findAllWithTag(t.text)) {
        // The player would otherwise win at distance 0 whenever it carries the tag searched for.
        if (o == player) continue;
        const float d = glm::length(o->transform().position() - from);
        // The strict comparison keeps the first of equally near objects: distances 7, 4, 4 pick
        // the second object.
        if (d < bestD) {
          bestD = d;
          best = o;
        }
      }
      if (best) point = best->transform().position();
      ok = best != nullptr;
      return best;
    }
  }
  ok = false;
  return nullptr;
}

// A null result has already been logged, so callers just stop. The carrier is set only together
// with a component.
Component* ScriptPlayer::carrierOf(const ScriptCommand& c, GameObject*& carrier) {
  carrier = nullptr;
  if (c.hasWho) {
    bool ok = false;
    Vec3 unused;
    GameObject* who = resolve(c.who, ok, unused);
    if (!ok || !who) {
      fail(c, "no object for " + escapeForLog(c.who.text));
      return nullptr;
    }
    Component* comp = who->getComponent(c.name);
    if (!comp) {
      fail(c, who->name() + " carries no " + escapeForLog(c.name));
      return nullptr;
    }
    carrier = who;
    return comp;
  }
  for (GameObject* o : rt_.allObjects()) {
    // Only this search skips inactive objects; a carrier named by the command is taken as resolve
    // finds it.
    if (!o->activeInHierarchy()) continue;
    if (Component* found = o->getComponent(c.name)) {
      carrier = o;
      return found;
    }
  }
  fail(c, "no active object carries " + escapeForLog(c.name));
  return nullptr;
}

void ScriptPlayer::run(const ScriptCommand& c) {
  using K = ScriptCommand::Kind;
  Input& in = rt_.input();
  switch (c.kind) {
    case K::Key:
      if (c.action == "down") in.setKey(c.name, true);
      else if (c.action == "up") in.setKey(c.name, false);
      else {
        // An action other than down or up is a tap. The queued release also keeps finished() false
        // until the next apply.
        in.setKey(c.name, true);
        pendingUps_.push_back(c.name);
      }
      break;
    case K::Mouse: {
      // A name other than left or right means the middle button, and an action other than down
      // releases it.
      const MouseButton b = c.name == "left" ? MouseButton::Left : c.name == "right" ? MouseButton::Right : MouseButton::Middle;
      in.setMouseButton(b, c.action == "down");
      break;
    }
    case K::MouseMove: in.setMousePosition(c.xy); break;
    case K::Axis: in.setAxis(c.name, c.value); break;
    case K::Joystick:
      // An empty hook is tested first because calling an empty std::function throws. A missing
      // hook and a hook that returns false give the same message.
      if (!hooks_.joystick || !hooks_.joystick(c.xy)) fail(c, "no on-screen joystick is active");
      break;
    case K::JoystickRelease:
      if (!hooks_.joystickRelease || !hooks_.joystickRelease()) fail(c, "no on-screen joystick is active");
      break;
    case K::Call: {
      GameObject* target = nullptr;
      Component* comp = carrierOf(c, target);
      if (!comp) break;
      const CallStatus st = comp->call(c.action, c.args);
      if (st != CallStatus::Ok) fail(c, escapeForLog(c.name) + "." + escapeForLog(c.action) + " on " + target->name() + ": " + std::string(toString(st)));
      break;
    }
    case K::DumpFields: {
      GameObject* target = nullptr;
      if (Component* comp = carrierOf(c, target)) std::fputs(dumpFields(*comp).c_str(), stdout);
      break;
    }
    case K::Click:
      if (!hooks_.click || !hooks_.click(c.name)) fail(c, "nothing showing \"" + escapeForLog(c.name) + "\" to click");
      break;
    case K::Type:
      if (!hooks_.type || !hooks_.type(c.name)) fail(c, "no text field to type into");
      break;
    case K::StoreSet: {
      PrefsStore& s = rt_.prefs();
      // The type held in the variant picks the setter, so an int is stored as an int and is not
      // widened to a float.
      if (auto* i = std::get_if<int>(&c.stored)) s.SetInt(c.name, *i);
      else if (auto* f = std::get_if<float>(&c.stored)) s.SetFloat(c.name, *f);
      else if (auto* str = std::get_if<std::string>(&c.stored)) s.SetString(c.name, *str);
      break;
    }
    case K::StoreDelete: rt_.prefs().DeleteKey(c.name); break;
    case K::LoadIndex: rt_.loadSceneAsync(c.index, LoadMode::Replace); break;
    case K::LoadName: rt_.loadSceneAsync(c.name, LoadMode::Replace); break;
    case K::Place: {
      bool ok = false;
      Vec3 unused;
      GameObject* who = resolve(c.who, ok, unused);
      // A plain point resolves with ok true but has no object to move, hence the second test.
      if (!ok || !who) {
        fail(c, "nothing to place for " + escapeForLog(c.who.text));
        break;
      }
      Vec3 where;
      // The returned object is ignored because the destination may be a bare point; only ok and
      // the position matter.
      resolve(c.where, ok, where);
      if (!ok) {
        fail(c, "no place named " + escapeForLog(c.where.text));
        break;
      }
      if (c.offset) {
        // The object lands beside the target and turns to face it. With the target at 10,0,0 and
        // an offset of 0,2,-5 it stands at 10,2,-5 and faces along 0,0,5.
        who->transform().setPosition(where + *c.offset);
        Vec3 face = where - who->transform().position();
        // Dropping the height keeps the object upright. An offset straight up leaves no direction
        // at all, so the length test below keeps the old rotation.
        face.y = 0.0f;
        if (glm::length(face) > 1e-4f) who->transform().setRotation(lookRotation(face));
      } else {
        who->transform().setPosition(where);
      }
      break;
    }
    case K::DumpStore: std::fputs(rt_.prefs().dump().c_str(), stdout); break;
    case K::DumpGui:
      if (hooks_.dumpGui) std::fputs(hooks_.dumpGui().c_str(), stdout);
      else fail(c, "no GUI to dump");
      break;
    case K::DumpScene: std::fputs(dumpScene(rt_).c_str(), stdout); break;
    case K::DumpNet: std::fputs(rt_.service<NetSession>().dump().c_str(), stdout); break;
    case K::NetVanish: rt_.service<NetSession>().vanish(); break;
    case K::Net: {
      NetSession& net = rt_.service<NetSession>();
      bool ok = true;
      if (c.name == "connect") {
        // A nick must be in place before connecting; one already set is kept.
        if (net.nick().empty()) net.setNick(protocol::randomNick(rt_.random()));
        ok = net.connect(protocol::kGameVersion);
      } else if (c.name == "leave") ok = net.leaveRoom();
      else if (c.name == "join") ok = net.joinRoom(c.action);
      else {
        // A net command other than connect, leave or join creates a room named by the action,
        // always with these fixed options.
        RoomOptions o;
        o.playerTtlMs = 5000;
        o.customProperties = {{"MapName", std::string("Hra")}, {"RoundDuration", int32_t{300}}, {"GameMode", std::string("DM")}};
        o.lobbyProperties = {"MapName"};
        ok = net.createRoom(c.action, o);
      }
      if (!ok) fail(c, "net " + c.name + " is not possible now (" + std::string(toString(net.clientState())) + ")");
      break;
    }
    case K::Screenshot:
      // The renderer says itself when it cannot take one.
      if (!hooks_.screenshot) Log::info("screenshot is not available headless");
      else hooks_.screenshot(c.name);
      break;
    case K::Quit: rt_.requestQuit(); break;
  }
  // Flushed after each command so that dumps reach a pipe or file at once instead of waiting in
  // the buffer.
  std::fflush(stdout);
}

namespace {
// Climbs the parents and puts each name in front: c under b under a gives "a/b/c".
std::string pathOf(const GameObject& o) {
  std::string p = o.name();
  for (GameObject* a = o.parent(); a; a = a->parent()) p = a->name() + "/" + p;
  return p;
}
}  // namespace

std::string ScriptPlayer::dumpScene(Runtime& rt) {
  std::string out;
  const Scene* active = rt.activeScene();
  for (const Scene* s : rt.loadedScenes()) {
    out += "scene " + std::to_string(s->buildIndex) + " \"" + s->name + "\"" + (s == active ? " active" : "") + "\n";
    // The full object list is walked once per loaded scene, which groups the lines under their
    // scene's heading. An object inside an inactive parent is left out too.
    for (GameObject* o : rt.allObjects()) {
      if (o->scene() != s || !o->activeInHierarchy()) continue;
      const Vec3 p = o->transform().position();
      char buf[96];
      // snprintf cuts very long coordinates to fit the buffer instead of writing past it.
      std::snprintf(buf, sizeof buf, " at %.2f,%.2f,%.2f", p.x, p.y, p.z);
      out += "  " + pathOf(*o) + (o->tag() != "Untagged" ? " [" + o->tag() + "]" : std::string()) + buf + "\n";
    }
  }
  return out;
}

}  // namespace stomp
