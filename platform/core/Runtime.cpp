#include "platform/core/Runtime.h"

#include <algorithm>

#include "platform/core/Assert.h"
#include "platform/core/Log.h"

namespace stomp {

// [SECTION] construction

Runtime::Runtime(PrefsStore* prefs) {
  // Without one, the first prefs() call makes an in-memory store.
  if (prefs) provide(*prefs);
  auto persistent = std::make_unique<Scene>();
  persistent->buildIndex = -1;
  persistent->name = "DontDestroyOnLoad";
  persistent->id = nextSceneId_++;
  persistent_ = persistent.get();
  scenes_.push_back(std::move(persistent));
  logClock_ = std::make_shared<const Log::ClockFn>([this](double& t, long long& f) {
    t = time_.time;
    f = time_.frameCount;
  });
  Log::setClock(logClock_);
}

Runtime::~Runtime() {
  for (auto& s : scenes_) s->unloading = true;
  std::vector<GameObject*> roots;
  for (GameObject* o : order_)
    if (o && !o->destroyed_ && !o->parent_) roots.push_back(o);
  for (GameObject* o : roots) runDestroy(o);
  systems_.clear();
}

// [SECTION] frame

template <class Fn>
void Runtime::walk(Walk w, Fn&& fn) {
  static_assert(kCallbackFixedUpdate == 1u << kWalkFixed && kCallbackUpdate == 1u << kWalkUpdate &&
                    kCallbackLateUpdate == 1u << kWalkLate && kCallbackGui == 1u << kWalkGui,
                "a walk's list holds the components whose callback bit is 1 << walk");
  joinLists();
  const std::vector<Component*>& list = lists_[w];
  const size_t n = list.size();
  const bool suspended = time_.suspended;
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (c->ticking_ && (!suspended || c->runsWhileSuspended())) fn(*c);
  }
  STOMP_ASSERT(list.size() == n, "a walk's list does not move while it is walked (joins wait)");
}

// Must run after a change to any of the four conditions below; the walks trust ticking_ and do not
// test them again.
void Runtime::refreshTicking(Component& c) {
  const bool now = c.started_ && c.enabled_ && !c.destroyed_ && c.object_->activeInHierarchy_;
  if (now == c.ticking_) return;
  c.ticking_ = now;
  if (!now) {
    // The entry stays in the lists until compactLists, because a walk may be in progress. If the
    // component ticks again before that, listed_ is still set and no second entry is made.
    if (c.listed_) listsStale_ = true;
  } else if (!c.listed_ && c.callbacks_) {
    c.listed_ = 1;
    joining_.push_back(&c);
  }
}

void Runtime::joinLists() {
  if (joining_.empty()) return;
  const auto byId = [](const Component* a, const Component* b) { return a->id_ < b->id_; };
  std::sort(joining_.begin(), joining_.end(), byId);
  // The merge below keeps each list in creation (id) order, which walks rely on.
  for (int w = 0; w < kWalkCount; ++w) {
    joinScratch_.clear();
    for (Component* c : joining_)
      if (c->callbacks_ & (1u << w)) joinScratch_.push_back(c);
    if (joinScratch_.empty()) continue;
    std::vector<Component*>& list = lists_[w];
    size_t i = list.size(), j = joinScratch_.size();
    list.resize(i + j);
    // Merge from the back: newcomers are usually the newest, so this is mostly an append.
    for (size_t out = list.size(); j > 0;) {
      if (i > 0 && list[i - 1]->id_ > joinScratch_[j - 1]->id_) list[--out] = list[--i];
      else list[--out] = joinScratch_[--j];
    }
    STOMP_ASSERT(std::is_sorted(list.begin(), list.end(), byId), "a walk's list stays in creation order");
  }
  joining_.clear();
}

void Runtime::compactLists() {
  if (!listsStale_) return;
  for (auto& list : lists_)
    std::erase_if(list, [](Component* c) {
      if (c->ticking_) return false;
      // Lets refreshTicking queue the component again. One that sits in several lists is dropped
      // from them all in this same pass.
      c->listed_ = 0;
      return true;
    });
  listsStale_ = false;
}

void Runtime::runStarts() {
  // Starts may make components of their own; they are in the list and start in turn.
  bool any = false;
  // By index, because start may add components and so reallocate the vector.
  for (size_t i = 0; i < unstarted_.size(); ++i) {
    Component* c = unstarted_[i];
    if (c->destroyed_) {
      // The pointer is still good: endOfFrame purges this list before it frees destroyed
      // components.
      any = true;
    } else if (c->awoken_ && c->enabled_ && c->object_->activeInHierarchy_) {
      // Set before the call, so a state change made inside start already counts the component as
      // started.
      c->started_ = true;
      any = true;
      c->start();
      refreshTicking(*c);
    }
  }
  // Disabled or inactive components stay in the list and are tried again next frame.
  if (any) std::erase_if(unstarted_, [](Component* c) { return c->started_ || c->destroyed_; });
}

void Runtime::frame(float frameSeconds) {
  Log::setClock(logClock_);
  Time& t = time_;
  t.frameCount += 1;
  t.unscaledDeltaTime = frameSeconds;
  t.unscaledTime += frameSeconds;
  const float scale = t.suspended ? 0.0f : t.timeScale;
  t.deltaTime = std::min(frameSeconds, t.maximumDeltaTime) * scale;
  t.time += t.deltaTime;

  // Scene-start callbacks of everything that became live since the last frame.
  runStarts();

  // Fixed steps on scaled time, capped against the spiral of death.
  accumulator_ += t.deltaTime;
  int steps = 0;
  const float step = t.fixedDeltaTime;
  while (scale > 0.0f && accumulator_ + 1e-7 >= step) {
    if (steps == t.maxFixedStepsPerFrame) {
      accumulator_ = 0.0;
      break;
    }
    accumulator_ -= step;
    ++steps;
    t.inFixedStep = true;
    walk(kWalkFixed, [](Component& c) { c.fixedUpdate(); });
    for (auto& s : systems_) s->physicsStep(*this, step);
    t.inFixedStep = false;
  }

  walk(kWalkUpdate, [](Component& c) { c.update(); });
  fireDelayedCalls();
  if (scale > 0.0f) {
    sequences_.step(t.time, t.frameCount, [this](uint64_t owner) {
      Component* c = componentById(owner);
      return !c || !c->object_->activeInHierarchy_;
    });
  }

  for (auto& s : systems_) s->animate(*this, t.deltaTime);
  walk(kWalkLate, [](Component& c) { c.lateUpdate(); });

  for (auto& s : systems_) s->render(*this);
  for (auto& s : systems_) s->beginGui(*this);
  walk(kWalkGui, [this](Component& c) {
    for (auto& s : systems_) s->beforeComponentGui(*this, c);
    c.onGUI();
  });
  for (auto& s : systems_) s->endGui(*this);

  for (auto& s : systems_) s->endFrame(*this);
  endOfFrame();
}

void Runtime::fireDelayedCalls() {
  // Read before the first call fires, which marks off the calls that the operations run here
  // schedule themselves.
  const uint64_t limit = scheduler_.nextSequence();
  Scheduler::Due due;
  while (scheduler_.popDue(time_.time, due, limit)) {
    Component* c = componentById(due.owner);
    // A missing owner is passed over without a message. Being disabled or inactive does not stop a
    // delayed call.
    if (!c || c->destroyed_) continue;
    const CallStatus st = c->call(due.op);
    if (st != CallStatus::Ok)
      Log::error("delayed call " + std::string(c->typeName()) + "." + std::string(due.op) + " failed: " + std::string(toString(st)));
  }
}

// [SECTION] objects

GameObject* Runtime::createObject(std::string name, GameObject* parent) {
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& slot = slots_[index];
  slot.obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* obj = slot.obj.get();
  obj->handle_ = ObjectHandle{index, slot.generation};
  obj->seq_ = nextSeq_++;
  if (parent && !parent->destroyed_) {
    obj->parent_ = parent;
    parent->children_.push_back(obj);
    obj->scene_ = parent->scene_;
    obj->activeInHierarchy_ = parent->activeInHierarchy_;
  } else {
    Scene* target = building_ ? building_ : active_;
    if (!target) {
      auto s = std::make_unique<Scene>();
      s->buildIndex = -2;
      s->name = "Untitled";
      s->id = nextSceneId_++;
      active_ = s.get();
      scenes_.push_back(std::move(s));
      target = active_;
    }
    obj->scene_ = target;
  }
  order_.push_back(obj);
  return obj;
}

GameObject* Runtime::resolve(ObjectHandle h) const {
  if (!h.valid() || h.index >= slots_.size()) return nullptr;
  const Slot& s = slots_[h.index];
  STOMP_ASSERT(!s.obj || s.obj->handle_.index == h.index, "an object sits in the slot its handle names");
  if (s.generation != h.generation || !s.obj || s.obj->destroyed_) return nullptr;
  return s.obj.get();
}

void Runtime::registerComponent(Component* c) {
  c->id_ = nextComponentId_++;
  byId_[c->id_] = c;
  components_.push_back(c);
  unstarted_.push_back(c);
  GameObject& o = *c->object_;
  // Awake waits until the object first becomes active, through activationChanged.
  if (!o.activeInHierarchy_) return;
  if (buildDepth_ > 0) {
    // Queued once per object, since awakeObject goes through all its components. endBuild works
    // the queue off.
    if (std::find(pendingAwake_.begin(), pendingAwake_.end(), &o) == pendingAwake_.end()) pendingAwake_.push_back(&o);
    return;
  }
  c->awoken_ = true;
  c->awake();
  // Tested after awake, which may have disabled the component or deactivated its object.
  if (c->enabled_ && !c->destroyed_ && o.activeInHierarchy_) {
    c->enabledCallbackDone_ = true;
    c->onEnable();
  }
}

void Runtime::endBuild() {
  if (buildDepth_ == 0) return;
  // Builders may nest, as when a scene builder instantiates templates; awakening waits for the
  // outermost one to finish.
  if (--buildDepth_ > 0) return;
  // Awake may create more objects; they join the list and are handled in turn.
  for (size_t i = 0; i < pendingAwake_.size(); ++i) {
    GameObject* o = pendingAwake_[i];
    // An earlier awake may have destroyed or deactivated this object. If it is only inactive,
    // activationChanged awakens it later.
    if (!o->destroyed_ && o->activeInHierarchy_) awakeObject(*o);
  }
  pendingAwake_.clear();
}

// Each component gets awake and then onEnable before the next one has its turn. awoken_ limits
// awake to once in a lifetime, while onEnable comes again after each onDisable, tracked by
// enabledCallbackDone_.
void Runtime::awakeObject(GameObject& obj) {
  obj.everActive_ = true;
  // By index, because awake may add components to this same object.
  for (size_t i = 0; i < obj.components_.size(); ++i) {
    Component* c = obj.components_[i].get();
    if (c->destroyed_) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      c->awake();
    }
    if (c->enabled_ && !c->enabledCallbackDone_ && !c->destroyed_ && obj.activeInHierarchy_) {
      c->enabledCallbackDone_ = true;
      c->onEnable();
    }
  }
}

void Runtime::activationChanged(GameObject& obj, bool nowActive) {
  for (auto& cp : obj.components_) refreshTicking(*cp);
  for (auto& s : systems_) s->objectActiveChanged(*this, obj);
  if (nowActive) {
    if (buildDepth_ > 0) {
      if (std::find(pendingAwake_.begin(), pendingAwake_.end(), &obj) == pendingAwake_.end())
        pendingAwake_.push_back(&obj);
      return;
    }
    awakeObject(obj);
    return;
  }
  // By index: an onDisable may add components to this object.
  for (size_t i = 0; i < obj.components_.size(); ++i) {
    Component* c = obj.components_[i].get();
    sequences_.stopAllOf(c->id_);
    if (c->enabledCallbackDone_) {
      c->enabledCallbackDone_ = false;
      c->onDisable();
    }
  }
}

void Runtime::destroy(GameObject* obj, float delay) {
  if (!obj || obj->destroyed_) return;
  if (delay > 0.0f) {
    // Due in scaled time, so a paused game holds the destruction back. A handle is kept instead of
    // a pointer because the object may be gone by then.
    delayedDestroy_.emplace_back(time_.time + delay, obj->handle_);
    return;
  }
  // Asking twice does no harm: the second handle no longer resolves when endOfFrame gets to it.
  pendingDestroy_.push_back(obj->handle_);
}

void Runtime::destroyImmediate(GameObject* obj) {
  // Callbacks run before this returns, but the memory still stays until the end of the frame.
  if (obj && !obj->destroyed_) runDestroy(obj);
}

void Runtime::destroyComponent(Component* c) {
  if (c && !c->destroyed_) pendingComponentDestroy_.push_back(c);
}

// Lists a parent before its children; dontDestroyOnLoad uses it too, simply to gather a subtree.
void Runtime::collectDestroy(GameObject* obj, std::vector<GameObject*>& out) {
  out.push_back(obj);
  for (GameObject* ch : obj->children_) collectDestroy(ch, out);
}

void Runtime::teardown(Component& c) {
  if (c.enabledCallbackDone_) {
    c.enabledCallbackDone_ = false;
    c.onDisable();
  }
  // A component that was never awake gets no onDestroy.
  if (c.awoken_) c.onDestroy();
  c.destroyed_ = true;
  refreshTicking(c);
  // Cancelled after the callbacks, so anything that onDisable or onDestroy schedules is removed as
  // well.
  scheduler_.cancelAll(c.id_);
  sequences_.stopAllOf(c.id_);
  // Last, so the component can still be found by id while its own callbacks run.
  byId_.erase(c.id_);
}

void Runtime::runDestroy(GameObject* root) {
  std::vector<GameObject*> doomed;
  collectDestroy(root, doomed);
  for (GameObject* o : doomed) {
    if (o->destroyed_) continue;
    for (auto& s : systems_) s->objectDestroyed(*this, *o);
  }
  for (GameObject* o : doomed) {
    if (o->destroyed_) continue;
    o->destroyed_ = true;
    // By index: a last callback may still add a component.
    for (size_t i = 0; i < o->components_.size(); ++i)
      if (!o->components_[i]->destroyed_) teardown(*o->components_[i]);
  }
  if (root->parent_ && !root->parent_->destroyed_) {
    auto& sib = root->parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), root), sib.end());
  }
  // Memory stays in the graveyard until the end of the frame, so walks in progress only see
  // the destroyed flag.
  for (GameObject* o : doomed) {
    const uint32_t idx = o->handle_.index;
    if (idx >= slots_.size() || slots_[idx].obj.get() != o) continue;
    std::erase(pendingAwake_, o);
    graveyard_.push_back(std::move(slots_[idx].obj));
    slots_[idx].generation += 1;
    if (slots_[idx].generation == 0) slots_[idx].generation = 1;
    freeSlots_.push_back(idx);
  }
  compactNeeded_ = true;
}

void Runtime::dontDestroyOnLoad(GameObject* obj) {
  if (!obj || obj->destroyed_) return;
  // A child would still be destroyed along with its parent, so the request is refused.
  if (obj->parent_) {
    Log::warning("dontDestroyOnLoad only works for root objects: " + obj->name());
    return;
  }
  std::vector<GameObject*> all;
  collectDestroy(obj, all);
  // Descendants move too, so that the whole subtree names the same scene.
  for (GameObject* o : all) o->scene_ = persistent_;
}

std::vector<GameObject*> Runtime::allObjects() const {
  std::vector<GameObject*> out;
  for (GameObject* o : order_)
    if (o && !o->destroyed_) out.push_back(o);
  return out;
}

Component* Runtime::componentById(uint64_t id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

// [SECTION] lookups

namespace {
constexpr std::string_view kUntagged = "Untagged";
}  // namespace

void Runtime::retag(GameObject& obj, std::string_view from, std::string_view to) {
  const auto before = [](const GameObject* a, const GameObject* b) { return a->seq_ < b->seq_; };
  if (from != kUntagged) {
    if (auto it = tagged_.find(from); it != tagged_.end()) {
      auto& list = it->second;
      auto at = std::lower_bound(list.begin(), list.end(), &obj, before);
      if (at != list.end() && *at == &obj) list.erase(at);
    }
  }
  if (to == kUntagged) return;
  auto it = tagged_.find(to);
  if (it == tagged_.end()) it = tagged_.emplace(std::string(to), std::vector<GameObject*>()).first;
  auto& list = it->second;
  list.insert(std::upper_bound(list.begin(), list.end(), &obj, before), &obj);
}

const std::vector<GameObject*>* Runtime::tagged(std::string_view tag) const {
  if (tag == kUntagged) return &order_;
  auto it = tagged_.find(tag);
  return it == tagged_.end() ? nullptr : &it->second;
}

GameObject* Runtime::findWithTag(std::string_view tag) const {
  if (const auto* list = tagged(tag))
    for (GameObject* o : *list)
      if (o && !o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) return o;
  return nullptr;
}

std::vector<GameObject*> Runtime::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  findAllWithTag(tag, out);
  return out;
}

void Runtime::findAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
  out.clear();
  if (const auto* list = tagged(tag))
    for (GameObject* o : *list)
      if (o && !o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o);
}

GameObject* Runtime::find(std::string_view name) const {
  for (GameObject* o : order_)
    if (o && !o->destroyed_ && o->activeInHierarchy_ && o->name_ == name) return o;
  return nullptr;
}

Component* Runtime::findComponent(std::string_view typeName) const {
  for (Component* c : components_)
    if (c && !c->destroyed_ && c->isActiveAndEnabled() && c->typeName() == typeName) return c;
  return nullptr;
}

// [SECTION] messages

int Runtime::sendMessage(GameObject& obj, std::string_view op, const Args& args, MessageOptions opt) {
  int receivers = 0;
  if (!obj.destroyed_ && obj.activeInHierarchy_) {
    // By index, since an operation may add components. The activity of the object is tested once,
    // before the first call, and disabled components receive messages too.
    for (size_t i = 0; i < obj.components_.size(); ++i) {
      Component* c = obj.components_[i].get();
      if (c->destroyed_ || !c->operations().find(op)) continue;
      // Counted before the call, so a component that has the operation but rejects the arguments
      // still counts as a receiver.
      ++receivers;
      const CallStatus st = c->call(op, args);
      if (st != CallStatus::Ok)
        Log::error("message " + std::string(op) + " to " + std::string(c->typeName()) + " on " + obj.name() +
                   " failed: " + std::string(toString(st)));
    }
  }
  if (receivers == 0 && opt == MessageOptions::RequireReceiver)
    Log::error("message " + std::string(op) + " to " + obj.name() + " has no receiver");
  return receivers;
}

int Runtime::sendMessageUpwards(GameObject& obj, std::string_view op, const Args& args, MessageOptions opt) {
  int receivers = 0;
  for (GameObject* o = &obj; o; o = o->parent_)
    receivers += sendMessage(*o, op, args, MessageOptions::DontRequireReceiver);
  if (receivers == 0 && opt == MessageOptions::RequireReceiver)
    Log::error("message " + std::string(op) + " upwards from " + obj.name() + " has no receiver");
  return receivers;
}

// [SECTION] templates

void Runtime::registerTemplate(std::string nameOrPath, TemplateBuilder build) {
  // Registering a name again replaces its builder.
  templates_[std::move(nameOrPath)] = std::move(build);
}

bool Runtime::hasTemplate(std::string_view name) const { return templates_.find(name) != templates_.end(); }

GameObject* Runtime::instantiate(std::string_view name, const Vec3& pos, const Quat& rot) {
  auto it = templates_.find(name);
  if (it == templates_.end()) {
    Log::error("no template named " + std::string(name));
    return nullptr;
  }
  // Holds back awake, which would otherwise run before the position, rotation and template name
  // are set.
  beginBuild();
  GameObject* obj = it->second(*this);
  if (obj) {
    obj->transform().setPosition(pos);
    obj->transform().setRotation(rot);
    // A name that the builder has already set is kept, for example when it gets its object from
    // another template.
    if (obj->templateName_.empty()) obj->templateName_ = std::string(name);
  }
  endBuild();
  return obj;
}

GameObject* Runtime::instantiate(const GameObject& obj, const Vec3& pos, const Quat& rot) {
  if (obj.templateName_.empty()) {
    Log::error("cannot copy " + obj.name() + ": it names no template");
    return nullptr;
  }
  // The copy is built afresh from the template; changes made to obj since its creation are not
  // carried over.
  return instantiate(obj.templateName_, pos, rot);
}

// [SECTION] scenes

void Runtime::registerScene(int buildIndex, std::string name, SceneBuilder build) {
  sceneEntries_.push_back(SceneEntry{buildIndex, std::move(name), std::move(build)});
}

const SceneEntry* Runtime::sceneEntry(int buildIndex) const {
  for (auto& e : sceneEntries_)
    if (e.buildIndex == buildIndex) return &e;
  return nullptr;
}

const SceneEntry* Runtime::sceneEntry(std::string_view name) const {
  for (auto& e : sceneEntries_)
    if (e.name == name) return &e;
  return nullptr;
}

std::shared_ptr<AsyncOperation> Runtime::failedOp(const std::string& why) {
  Log::error(why);
  auto op = std::make_shared<AsyncOperation>();
  // Already done, so a caller waiting for the operation does not wait forever; failed tells it
  // apart from success.
  op->isDone = true;
  op->failed = true;
  op->progress = 1.0f;
  return op;
}

std::shared_ptr<AsyncOperation> Runtime::loadSceneAsync(int buildIndex, LoadMode mode) {
  const SceneEntry* e = sceneEntry(buildIndex);
  if (!e) return failedOp("no scene with build index " + std::to_string(buildIndex));
  auto op = std::make_shared<AsyncOperation>();
  // Nothing is built yet. endOfFrame works the queue off from the front.
  loads_.push_back(PendingLoad{e, mode, op, kLoadFrames});
  return op;
}

std::shared_ptr<AsyncOperation> Runtime::loadSceneAsync(std::string_view name, LoadMode mode) {
  const SceneEntry* e = sceneEntry(name);
  if (!e) return failedOp("no scene named \"" + std::string(name) + "\"");
  return loadSceneAsync(e->buildIndex, mode);
}

void Runtime::loadScene(int buildIndex, LoadMode mode) {
  const SceneEntry* e = sceneEntry(buildIndex);
  if (!e) {
    Log::error("no scene with build index " + std::to_string(buildIndex));
    return;
  }
  // Builds at once, in the middle of the frame, unlike the queued loads.
  buildScene(*e, mode);
}

std::shared_ptr<AsyncOperation> Runtime::unloadSceneAsync(int buildIndex) {
  if (!sceneOf(buildIndex)) return failedOp("scene " + std::to_string(buildIndex) + " is not loaded");
  auto op = std::make_shared<AsyncOperation>();
  unloads_.push_back(PendingUnload{buildIndex, op});
  return op;
}

Scene* Runtime::sceneOf(int buildIndex) const {
  // Scenes being unloaded count as gone. If a scene is loaded twice, the older instance is found.
  for (auto& s : scenes_)
    if (s->buildIndex == buildIndex && !s->unloading && s.get() != persistent_) return s.get();
  return nullptr;
}

const Scene* Runtime::activeScene() const { return active_; }

std::vector<const Scene*> Runtime::loadedScenes() const {
  std::vector<const Scene*> out;
  for (auto& s : scenes_)
    if (s.get() != persistent_) out.push_back(s.get());
  return out;
}

bool Runtime::isSceneLoaded(int buildIndex) const { return sceneOf(buildIndex) != nullptr; }

void Runtime::unloadScene(Scene* scene) {
  scene->unloading = true;
  if (scene->buildIndex >= 0) Log::info("scene " + std::to_string(scene->buildIndex) + " \"" + scene->name + "\" unloaded");
  std::vector<GameObject*> roots;
  // Copied first, because callbacks run by runDestroy may create objects and so grow order_.
  for (GameObject* o : order_)
    if (o && !o->destroyed_ && !o->parent_ && o->scene_ == scene) roots.push_back(o);
  for (GameObject* o : roots)
    if (!o->destroyed_) runDestroy(o);
  if (active_ == scene) active_ = nullptr;
  scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(), [scene](auto& s) { return s.get() == scene; }),
                scenes_.end());
  // The oldest remaining scene takes over as the active one.
  if (!active_)
    for (auto& s : scenes_)
      if (s.get() != persistent_) {
        active_ = s.get();
        break;
      }
}

void Runtime::buildScene(const SceneEntry& entry, LoadMode mode) {
  if (mode == LoadMode::Replace) {
    // A separate list, since unloadScene erases from scenes_.
    std::vector<Scene*> old;
    for (auto& s : scenes_)
      if (s.get() != persistent_) old.push_back(s.get());
    for (Scene* s : old) unloadScene(s);
  }
  auto scene = std::make_unique<Scene>();
  scene->buildIndex = entry.buildIndex;
  scene->name = entry.name;
  scene->id = nextSceneId_++;
  Scene* raw = scene.get();
  scenes_.push_back(std::move(scene));
  if (mode == LoadMode::Replace || !active_) active_ = raw;
  // Saved because a builder may load another scene in turn.
  Scene* prevBuilding = building_;
  building_ = raw;
  beginBuild();
  entry.build(*this);
  // Called while building_ still points to this scene, so roots that awake creates land in it.
  endBuild();
  building_ = prevBuilding;
}

void Runtime::endOfFrame() {
  if (!delayedDestroy_.empty()) {
    std::vector<std::pair<double, ObjectHandle>> keep;
    for (auto& [due, h] : delayedDestroy_) {
      if (due <= time_.time) {
        pendingDestroy_.push_back(h);
      } else {
        keep.emplace_back(due, h);
      }
    }
    delayedDestroy_ = std::move(keep);
  }
  while (!pendingDestroy_.empty()) {
    const std::vector<ObjectHandle> handles = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (const ObjectHandle& h : handles)
      if (GameObject* o = resolve(h)) runDestroy(o);
  }
  for (Component* c : pendingComponentDestroy_) {
    if (!byId_.count(c->id_)) continue;
    GameObject* o = c->object_;
    teardown(*c);
    // Its memory stays until the lists that may hold it are compacted below.
    auto& v = o->components_;
    auto it = std::find_if(v.begin(), v.end(), [c](auto& u) { return u.get() == c; });
    STOMP_ASSERT(it != v.end(), "a live component is among its object's components");
    componentGraveyard_.push_back(std::move(*it));
    v.erase(it);
    compactNeeded_ = true;
  }
  pendingComponentDestroy_.clear();

  for (auto& u : unloads_) {
    if (Scene* s = sceneOf(u.buildIndex)) unloadScene(s);
    u.op->progress = 1.0f;
    u.op->isDone = true;
  }
  unloads_.clear();

  if (!loads_.empty()) {
    PendingLoad& l = loads_.front();
    l.framesLeft -= 1;
    if (l.framesLeft > 0) {
      l.op->progress = static_cast<float>(0.9 * (kLoadFrames - l.framesLeft) / (kLoadFrames - 1));
    } else if (l.mode == LoadMode::Replace && !l.op->isDone) {
      // A replacing load reports done one frame before the switch, so the scene that asked
      // for it sees the end of its own load before it is unloaded.
      l.op->progress = 1.0f;
      l.op->isDone = true;
      l.framesLeft = 1;
    } else {
      PendingLoad done = std::move(l);
      loads_.pop_front();
      buildScene(*done.entry, done.mode);
      done.op->progress = 1.0f;
      done.op->isDone = true;
    }
  }

  joinLists();
  compactLists();
  if (compactNeeded_) {
    std::erase_if(components_, [](Component* c) { return c->destroyed_; });
    std::erase_if(unstarted_, [](Component* c) { return c->destroyed_; });
    std::erase_if(order_, [](GameObject* o) { return !o || o->destroyed_; });
    for (auto& [tag, list] : tagged_) std::erase_if(list, [](GameObject* o) { return o->destroyed_; });
    graveyard_.clear();
    componentGraveyard_.clear();
    compactNeeded_ = false;
  }
}

}  // namespace stomp
