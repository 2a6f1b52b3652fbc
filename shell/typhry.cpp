/*
 * Sets up a town scene and handles its exits. awake covers the scene and holds back the room
 * session and terrain quality; AwakeStart, queued there by its registered operation name, releases
 * them and branches on the stored single flag. start reads the same flag separately and sets
 * zradlo repeating. The chosen species is read afresh from the store through selected(), and the
 * scene lists are indexed through at(), so a bad number yields null and not an out-of-range read.
 */
#include "shell/typhry.h"

#include <array>

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/store/PrefsStore.h"
#include "shell/QualityScript.h"
#include "vocabulary/Roster.h"
#include "vocabulary/StoreKeys.h"

namespace stomp {

namespace {
// The room session belongs to multiplayer: found by type name at the moment of use.
constexpr std::string_view kRoomSession = "RoomMultiplayerMenu";
}  // namespace

// The modulo closes the ring: from the last town, i + 1 equals the list size and the result is
// index 0. An unlisted scene gives an empty string, which dalsiLevel takes as "load nothing".
std::string typhry::nextTown(const std::string& scene) {
  for (size_t i = 0; i < kTownScenes.size(); ++i)
    if (scene == kTownScenes[i]) return kTownScenes[(i + 1) % kTownScenes.size()];
  return {};
}

// Callers must test the result, since a reference within range can be empty too.
GameObject* typhry::at(const std::vector<ObjectRef>& list, int index) const {
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  return list[static_cast<size_t>(index)].get();
}

void typhry::setComponentEnabled(GameObject* obj, std::string_view type, bool on) {
  if (!obj) return;
  if (Component* c = obj->getComponent(type)) c->setEnabled(on);
}

// Stops at the first active carrier found, so one component is switched per call.
void typhry::setQualityEnabled(bool on) {
  // The active terrain's object carries the quality component.
  for (GameObject* o : runtime().allObjects())
    if (o->activeInHierarchy())
      if (auto* q = o->getComponent<QualityScript>()) {
        q->setEnabled(on);
        return;
      }
}

int typhry::selected() const { return runtime().prefs().GetInt(keys::selectedDino); }

void typhry::awake() {
  if (GameObject* l = at(loading, 0)) l->setActive(true);
  setComponentEnabled(at(loading, 2), kRoomSession, false);
  setQualityEnabled(false);
  invoke("AwakeStart", 2.0f);
}

void typhry::AwakeStart() {
  if (GameObject* l = at(loading, 0)) l->setActive(false);
  if (GameObject* l = at(loading, 1)) l->setActive(true);
  setComponentEnabled(at(loading, 2), kRoomSession, true);
  if (auto* a = gameObject().getComponent<AudioSource>()) a->setEnabled(true);
  setQualityEnabled(true);
  // Any stored value other than 1 takes the multiplayer branch.
  if (runtime().prefs().GetInt(keys::single) == 1) {
    Log::info("sp");
    const int i = selected();
    GameObject* u = at(ui, i);
    GameObject* d = at(dino, i);
    if (!u || !d) {
      // A store edited by hand can hold any number; show nothing rather than a wrong species.
      Log::error("selectedDino " + std::to_string(i) + " is not a roster index 0 … " + std::to_string(kRosterSize - 1));
    } else {
      u->setActive(true);
      d->setActive(true);
    }
    if (GameObject* m = at(MPObjekty, 0)) m->setActive(false);
  } else {
    Log::info("mp");
    if (GameObject* m = at(MPObjekty, 0)) m->setActive(true);
    if (GameObject* m = at(MPObjekty, 1)) m->setActive(false);
    // Undoes the enabling above, so this source stays on in single-player only.
    if (auto* a = gameObject().getComponent<AudioSource>()) a->setEnabled(false);
  }
}

void typhry::start() {
  if (runtime().prefs().GetInt(keys::single) != 1) return;
  bodyNaZradlo.clear();
  if (GameObject* g = GrandChild.get())
    for (GameObject* ch : g->children()) bodyNaZradlo.emplace_back(ch);
  // The upper bound is exclusive, as the index draw in zradlo relies on, so the period is 15 to 69
  // whole seconds. The first item still comes after 1 s.
  foodPeriod = runtime().random().range(15, 70);
  invokeRepeating("zradlo", 1.0f, static_cast<float>(foodPeriod));
}

// The mode is read again at each tick, so food stops if the flag changes while the scene runs.
void typhry::zradlo() {
  if (runtime().prefs().GetInt(keys::single) != 1) return;
  if (bodyNaZradlo.empty()) return;
  GameObject* point = bodyNaZradlo[static_cast<size_t>(runtime().random().range(0, static_cast<int>(bodyNaZradlo.size())))].get();
  const int dx = runtime().random().range(-1, 1);
  const int dz = runtime().random().range(-1, 1);
  GameObject* food = CatMealSP.get();
  if (!point || !food) return;
  runtime().instantiate(*food, point->transform().position() + Vec3(dx, 1.5f, dz), kIdentityRotation);
}

// Does nothing when the stored index has no model or the model has no such component.
void typhry::pause() {
  GameObject* d = at(dino, selected());
  if (!d) return;
  if (Component* k = d->getComponent("kozaskript")) k->call("pauza");
}

void typhry::menu() {
  if (GameObject* l = at(loading, 0)) l->setActive(true);
  runtime().loadSceneAsync("menuNovy");
}

void typhry::dalsiLevel() {
  const Scene* s = runtime().activeScene();
  if (!s) return;
  const std::string next = nextTown(s->name);
  if (!next.empty()) runtime().loadSceneAsync(next);
}

}  // namespace stomp
