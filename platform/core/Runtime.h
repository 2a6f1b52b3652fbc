#pragma once
// The runtime: owns scene objects, scenes, the clock, delayed calls and sequences, and
// steps one frame in the documented order:
//   1. input is polled (the caller fills input() before frame())
//   2. fixed steps: fixedUpdate, then systems' physicsStep (world step and contacts)
//   3. update, then due delayed calls, then sequences
//   4. systems' animate (state machines, motion callbacks), then lateUpdate
//   5. systems' render, then the GUI pass (onGUI between the systems' beginGui and endGui)
//   6. end of frame: deferred destroys, scene load and unload steps
// Changes to the object tree made during a walk are safe: new components join the next
// walk, destroyed ones are skipped and removed at the end of the frame.
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Scheduler.h"
#include "platform/core/SequenceRunner.h"
#include "platform/core/Time.h"

namespace stomp {

/// Services of the layers above core, reached through the runtime by name below; core only
/// declares them, so it depends on none of them.
class Input;
class PrefsStore;
class QualitySettings;
class Settings;

/// A platform service stepped by the runtime (physics, animation, audio, renderer, GUI).
class RuntimeSystem {
 public:
  virtual ~RuntimeSystem() = default;
  /// Once per fixed step, after the fixedUpdate walk.
  virtual void physicsStep(Runtime&, float dt) {}
  /// Once per frame, after delayed calls and sequences, before lateUpdate.
  virtual void animate(Runtime&, float dt) {}
  /// Once per frame, after lateUpdate.
  virtual void render(Runtime&) {}
  /// Before the onGUI walk.
  virtual void beginGui(Runtime&) {}
  /// After the onGUI walk.
  virtual void endGui(Runtime&) {}
  /// Before each component's onGUI, so GUI state set by one component does not leak into the next.
  virtual void beforeComponentGui(Runtime&, Component&) {}
  /// Last in the frame, before the runtime's own end-of-frame work.
  virtual void endFrame(Runtime&) {}
  /// An object about to be destroyed (its components still exist).
  virtual void objectDestroyed(Runtime&, GameObject&) {}
  /// An object became active or inactive in the hierarchy.
  virtual void objectActiveChanged(Runtime&, GameObject&) {}
};

/// Whether a message without a receiver is logged as an error.
enum class MessageOptions { RequireReceiver, DontRequireReceiver };

/// One game world: objects, scenes, clock, services and systems, stepped frame by frame.
class Runtime {
 public:
  /// Uses `prefs` as its store when given (it must outlive the runtime), else an in-memory one.
  explicit Runtime(PrefsStore* prefs = nullptr);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // [SECTION] frame
  /// Steps one frame of `frameSeconds` of unscaled time.
  void frame(float frameSeconds);
  /// Its clock: scaled and unscaled time, frame time, fixed step, frame count, time scale.
  Time& time() { return time_; }
  /// The same, read-only.
  const Time& time() const { return time_; }
  /// Suspends the game (see Time::suspended) from the next frame on, or lets it run again.
  void setSuspended(bool on) { time_.suspended = on; }
  /// Whether the game is suspended.
  bool suspended() const { return time_.suspended; }
  /// Its one random generator (seeded by --seed).
  Random& random() { return random_; }
  /// The accessors below are templates only so that core needs no more than a declaration of
  /// each type; a caller includes the service's own header.
  /// Keys, mouse, axes and touches of this frame.
  template <class T = Input>
  T& input() { return service<T>(); }
  /// The persistent store.
  template <class T = PrefsStore>
  T& prefs() { return service<T>(); }
  /// The quality levels and the current one.
  template <class T = QualitySettings>
  T& quality() { return service<T>(); }
  /// The settings file's values.
  template <class T = Settings>
  T& settings() { return service<T>(); }
  /// Runs without a window (the default; the windowed program turns it off).
  bool headless() const { return headless_; }
  /// Sets whether it runs without a window.
  void setHeadless(bool h) { headless_ = h; }
  /// Someone asked the program to end.
  bool quitRequested() const { return quit_; }
  /// Asks the program to end after this frame.
  void requestQuit() { quit_ = true; }
  /// Screen size in pixels, set by the window (or the headless default 1280 x 720).
  Vec2 screenSize() const { return screen_; }
  /// Sets the screen size (the window does, on open and resize).
  void setScreenSize(Vec2 s) { screen_ = s; }

  // [SECTION] services
  /// One instance of T per runtime, made by its default constructor on first use unless one was
  /// provided, and destroyed after the runtime's objects. This is where process-wide state would
  /// otherwise live: two runtimes in one process share none of it.
  template <class T>
  T& service() {
    Service& s = serviceSlot(serviceIndex<T>());
    if (!s.ptr) {
      auto made = std::make_shared<T>();
      s.ptr = made.get();
      s.owned = std::move(made);
    }
    return *static_cast<T*>(s.ptr);
  }
  /// Uses an instance owned elsewhere (it must outlive the runtime) in place of a made one.
  template <class T>
  void provide(T& external) {
    Service& s = serviceSlot(serviceIndex<T>());
    s.owned.reset();
    s.ptr = &external;
  }

  // [SECTION] systems
  /// Adds a system, stepped after those added before it.
  template <class T, class... A>
  T* addSystem(A&&... args) {
    auto s = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = s.get();
    systems_.push_back(std::move(s));
    return raw;
  }
  /// Its first system that is a T, or null.
  template <class T>
  T* system() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  // [SECTION] objects
  /// Creates an active object in the scene being built (or the active scene).
  GameObject* createObject(std::string name, GameObject* parent = nullptr);
  /// The live object a handle names, or null once it is destroyed.
  GameObject* resolve(ObjectHandle h) const;
  /// Destroys at the end of this frame, or after `delay` seconds of scaled time.
  void destroy(GameObject* obj, float delay = 0.0f);
  /// Destroys now, with its children (tests and teardown; walks in progress stay safe).
  void destroyImmediate(GameObject* obj);
  /// Destroys one component at the end of this frame; its object stays.
  void destroyComponent(Component* c);
  /// Moves a root object into the scene that survives loads.
  void dontDestroyOnLoad(GameObject* obj);
  /// Every live object, in creation order.
  std::vector<GameObject*> allObjects() const;

  // [SECTION] lookups
  /// The first active object with this tag, in creation order; null when there is none.
  GameObject* findWithTag(std::string_view tag) const;
  /// Every active object with this tag, in creation order.
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  /// The same into `out` (cleared first), which keeps its storage from call to call.
  void findAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
  /// First active object with this name.
  GameObject* find(std::string_view name) const;
  /// First active, enabled component of type T (or with this type name).
  template <class T>
  T* findComponent() const {
    for (Component* c : components_)
      if (c && !c->destroyed_ && c->isActiveAndEnabled())
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }
  /// The first active and enabled component whose class is named `typeName`; null when none.
  Component* findComponent(std::string_view typeName) const;
  /// Every live T whose object is active, in creation order (disabled ones included).
  template <class T>
  std::vector<T*> findComponents() const {
    std::vector<T*> out;
    for (Component* c : components_)
      if (c && !c->destroyed_ && c->gameObject().activeInHierarchy())
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
  }

  // [SECTION] messages
  /// Calls `op` on every component of obj that has it. A required receiver that is missing is
  /// logged as an error. Returns the number of receivers.
  int sendMessage(GameObject& obj, std::string_view op, const Args& args = {},
                  MessageOptions opt = MessageOptions::RequireReceiver);
  /// Like sendMessage, on obj and then each of its parents.
  int sendMessageUpwards(GameObject& obj, std::string_view op, const Args& args = {},
                         MessageOptions opt = MessageOptions::RequireReceiver);

  // [SECTION] templates
  /// Builds a template's object; returns it (or null on failure).
  using TemplateBuilder = std::function<GameObject*(Runtime&)>;
  /// Registers a builder under a name or path ("CatMeal", "Effects/ExplosionDefault_Prefab").
  void registerTemplate(std::string nameOrPath, TemplateBuilder build);
  /// A template of this name is registered.
  bool hasTemplate(std::string_view name) const;
  /// Builds a template at a pose; null (with a logged error) when the name is unknown.
  GameObject* instantiate(std::string_view name, const Vec3& pos = Vec3(0.0f), const Quat& rot = kIdentityRotation);
  /// Builds a copy of obj through the template it names.
  GameObject* instantiate(const GameObject& obj, const Vec3& pos, const Quat& rot);

  // [SECTION] scenes
  /// Registers a scene builder under a build index and a name.
  void registerScene(int buildIndex, std::string name, SceneBuilder build);
  /// The registered scene with this build index, or null.
  const SceneEntry* sceneEntry(int buildIndex) const;
  /// The registered scene with this name, or null.
  const SceneEntry* sceneEntry(std::string_view name) const;
  /// Loads over kLoadFrames frames, replacing or adding to the loaded scenes; an unknown index fails, logged.
  std::shared_ptr<AsyncOperation> loadSceneAsync(int buildIndex, LoadMode mode = LoadMode::Replace);
  /// The same by name.
  std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name, LoadMode mode = LoadMode::Replace);
  /// Loads at once (used at start-up and by tests).
  void loadScene(int buildIndex, LoadMode mode = LoadMode::Replace);
  /// Unloads a loaded scene at the end of this frame.
  std::shared_ptr<AsyncOperation> unloadSceneAsync(int buildIndex);
  /// The scene new root objects go to, or null.
  const Scene* activeScene() const;
  /// Every loaded scene but the one kept across loads.
  std::vector<const Scene*> loadedScenes() const;
  /// A scene of this build index is loaded and not unloading.
  bool isSceneLoaded(int buildIndex) const;
  /// Frames a load takes before the scene is built.
  static constexpr int kLoadFrames = 4;

  // [SECTION] delayed calls and sequences (normally used through Component)
  /// Its delayed calls.
  Scheduler& scheduler() { return scheduler_; }
  /// Its timed sequences.
  SequenceRunner& sequences() { return sequences_; }
  /// The live component with this id, or null.
  Component* componentById(uint64_t id) const;

  /// Begins/ends a build: objects made meanwhile get their creation callbacks when the
  /// outermost build ends, after their fields are set.
  void beginBuild() { ++buildDepth_; }
  /// Ends a build; the outermost end delivers the creation callbacks.
  void endBuild();

 private:
  friend class GameObject;
  friend class Component;
  struct Slot {
    std::unique_ptr<GameObject> obj;
    uint32_t generation = 1;
  };
  struct PendingLoad {
    const SceneEntry* entry;
    LoadMode mode;
    std::shared_ptr<AsyncOperation> op;
    int framesLeft;
  };
  struct PendingUnload {
    int buildIndex;
    std::shared_ptr<AsyncOperation> op;
  };
  struct Service {
    void* ptr = nullptr;
    std::shared_ptr<void> owned;  // empty when provided from outside
  };
  // A dense index per service type, shared by all runtimes (it names a type, holds no state).
  template <class T>
  static size_t serviceIndex() {
    static const size_t index = nextServiceIndex_++;
    return index;
  }
  Service& serviceSlot(size_t index) {
    if (index >= services_.size()) services_.resize(index + 1);
    return services_[index];
  }

  void registerComponent(Component* c);
  void awakeObject(GameObject& obj);
  void activationChanged(GameObject& obj, bool nowActive);
  // Last callbacks of a component, then it leaves the timers, sequences and id table.
  void teardown(Component& c);
  void runDestroy(GameObject* obj);
  void collectDestroy(GameObject* obj, std::vector<GameObject*>& out);
  void endOfFrame();
  void fireDelayedCalls();
  void buildScene(const SceneEntry& entry, LoadMode mode);
  void unloadScene(Scene* scene);
  Scene* sceneOf(int buildIndex) const;
  std::shared_ptr<AsyncOperation> failedOp(const std::string& why);
  // [SECTION] per-frame lists
  // Each per-frame callback walks only the components whose class overrides it, in creation
  // order. A component joins when it starts ticking (started, enabled, active, alive); one that
  // stops is skipped by its flag and leaves at the end of the frame, so a walk never sees the
  // list move. Joins wait for the next walk.
  enum Walk { kWalkFixed, kWalkUpdate, kWalkLate, kWalkGui, kWalkCount };
  void refreshTicking(Component& c);
  void joinLists();
  void compactLists();
  void runStarts();
  // Calls fn on every ticking component of one list (a template, so the walks inline it).
  template <class Fn>
  void walk(Walk w, Fn&& fn);

  Time time_;
  // This runtime's clock as the log reads it; the log holds it weakly.
  std::shared_ptr<const std::function<void(double&, long long&)>> logClock_;
  Random random_;
  // Declared before the objects so that components still reach their services while they go.
  std::vector<Service> services_;
  bool headless_ = true;
  bool quit_ = false;
  Vec2 screen_{1280.0f, 720.0f};
  double accumulator_ = 0.0;

  std::vector<std::unique_ptr<RuntimeSystem>> systems_;
  std::vector<Slot> slots_;
  std::vector<std::unique_ptr<GameObject>> graveyard_;
  std::vector<uint32_t> freeSlots_;
  std::vector<GameObject*> order_;  // creation order; nulls compacted at end of frame
  // Objects by tag ("Untagged" is not kept), each list in creation order like order_; the
  // destroyed leave at the end-of-frame compaction.
  std::map<std::string, std::vector<GameObject*>, std::less<>> tagged_;
  uint64_t nextSeq_ = 0;
  friend class GameObject;
  void retag(GameObject& obj, std::string_view from, std::string_view to);
  const std::vector<GameObject*>* tagged(std::string_view tag) const;
  std::vector<Component*> components_;
  std::vector<Component*> unstarted_;      // creation order
  std::vector<Component*> lists_[kWalkCount];
  std::vector<Component*> joining_;
  std::vector<Component*> joinScratch_;
  bool listsStale_ = false;                // some listed component stopped ticking
  std::vector<std::unique_ptr<Component>> componentGraveyard_;
  std::unordered_map<uint64_t, Component*> byId_;
  uint64_t nextComponentId_ = 1;
  std::vector<GameObject*> pendingAwake_;
  std::vector<ObjectHandle> pendingDestroy_;  // handles: an object may go before its turn
  std::vector<std::pair<double, ObjectHandle>> delayedDestroy_;
  std::vector<Component*> pendingComponentDestroy_;
  int buildDepth_ = 0;
  bool compactNeeded_ = false;

  std::vector<SceneEntry> sceneEntries_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* persistent_ = nullptr;
  Scene* active_ = nullptr;
  Scene* building_ = nullptr;
  uint32_t nextSceneId_ = 1;
  std::deque<PendingLoad> loads_;
  std::vector<PendingUnload> unloads_;

  std::map<std::string, TemplateBuilder, std::less<>> templates_;
  Scheduler scheduler_;
  SequenceRunner sequences_;
  static inline std::atomic<size_t> nextServiceIndex_{0};
};

}  // namespace stomp
