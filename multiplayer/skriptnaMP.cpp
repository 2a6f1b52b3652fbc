#include "multiplayer/skriptnaMP.h"

#include <chrono>
#include <string>
#include <string_view>
#include <variant>

#include "multiplayer/Replication.h"
#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace stomp {

namespace {

double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A bool field of the controller; false when there is none or it has no such field.
bool flag(const Component* c, std::string_view name) {
  if (!c) return false;
  const Field* f = c->fields().find(name);
  if (!f) return false;
  const Value v = f->read(*c);
  const bool* b = std::get_if<bool>(&v);
  return b && *b;
}

}  // namespace

void skriptnaMP::registerFields(FieldBuilder<skriptnaMP>& f) {
  f.add("kozaskript", &skriptnaMP::kozaskript_)
      .add("anim", &skriptnaMP::anim)
      .add("player", &skriptnaMP::player)
      .add("position", &skriptnaMP::position)
      .add("rotation", &skriptnaMP::rotation)
      .add("smoothing", &skriptnaMP::smoothing)
      .add("remote", &skriptnaMP::remote_)
      .add("animRun", &skriptnaMP::animRun)
      .add("animAttack", &skriptnaMP::animAttack)
      .add("controllerOn", &skriptnaMP::controllerOn)
      .add("stalled", &skriptnaMP::stalled);
}

// Runs before the controller's own start (the template adds this component first), so a
// remote copy's controller never starts its loops.
void skriptnaMP::start() {
  if (ownedHere(gameObject())) return;
  remote_ = true;
  // Entries 0 … 2 are the owner's interface; any further ones are owner-only too.
  for (ObjectRef& entry : obj)
    if (GameObject* o = entry.get()) o->setActive(false);
  if (Component* k = kozaskript_.get()) {
    const CallStatus status = k->call("remoteCopy");
    if (status != CallStatus::Ok)
      Log::error("skriptnaMP: the controller " + std::string(k->typeName()) + " refused remoteCopy (" +
                 std::string(toString(status)) + ")");
  }
  // The copy is another player's: the camera, the town's characters and the houses follow
  // the local dinosaur alone.
  gameObject().setTag("Remote");
}

void skriptnaMP::update() {
  if (!remote_) return;
  // Running on the spot for seconds looks broken; a dinosaur that stands looks merely idle.
  if (!stalled && lastStream_ >= 0.0 && wallSeconds() - lastStream_ > kStallSeconds) {
    stalled = true;
    if (Animator* a = anim.get()) {
      if (a->hasParameter("run")) a->setBool("run", false);
      if (a->hasParameter("attack")) a->setBool("attack", false);
    }
  }
  if (const Animator* a = anim.get()) {
    animRun = a->hasParameter("run") && a->getBool("run");
    animAttack = a->hasParameter("attack") && a->getBool("attack");
  }
  const Component* k = kozaskript_.get();
  controllerOn = k && k->enabled();
  GameObject* p = player.get();
  if (!p) return;
  const float t = runtime().time().deltaTime * smoothing;
  Transform& tr = p->transform();
  tr.setPosition(easePosition(tr.position(), position, t));
  tr.setRotation(easeRotation(tr.rotation(), rotation, t));
}

void skriptnaMP::onSerializeView(NetStream& s) {
  if (s.writing()) {
    const GameObject* p = player.get();
    const Component* k = kozaskript_.get();
    s.values_.emplace_back(std::in_place_type<Vec3>, p ? p->transform().position() : Vec3(0.0f));
    s.values_.emplace_back(std::in_place_type<Quat>, p ? p->transform().rotation() : kIdentityRotation);
    s.values_.emplace_back(std::in_place_type<bool>, flag(k, "hejbeSe"));
    s.values_.emplace_back(std::in_place_type<bool>, flag(k, "attackk"));
    return;
  }
  Vec3 pos;
  Quat rot;
  bool run = false, attack = false;
  if (!s.read(pos) || !s.read(rot) || !s.read(run) || !s.read(attack)) return;
  if (!finite(pos) || !finite(rot) || glm::dot(rot, rot) < 1e-6f) {
    Log::warning("skriptnaMP: a stream with a position or rotation that is not a number was ignored");
    return;
  }
  position = pos;
  rotation = glm::normalize(rot);
  lastStream_ = wallSeconds();
  stalled = false;
  if (Animator* a = anim.get()) {
    if (a->hasParameter("run")) a->setBool("run", run);
    if (a->hasParameter("attack")) a->setBool("attack", attack);
  }
}

}  // namespace stomp
