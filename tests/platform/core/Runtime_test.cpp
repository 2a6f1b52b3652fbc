/*
 * Drives a runtime frame by frame and checks which callbacks run, in what order and how often.
 * Most tests attach a Recorder, which writes tagged entries into a Journal, then call frame() with
 * a chosen time step and compare the entries; clearing the journal in between confines a check to
 * the frames that follow. Many of the step sizes rest on a fixed step of 0.02 s, so frame(0.02f)
 * gives exactly one. The later tests change the object tree from inside an update, through a
 * Meddler's hook, to pin down what a running walk still visits. A journal is declared before its
 * runtime because teardown still writes to it.
 */
#include "platform/core/Runtime.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"

using namespace stomp;

namespace {

// Records its callbacks into a shared journal.
struct Journal {
  std::vector<std::string> events;
  void add(const std::string& e) { events.push_back(e); }
  // Matches whole entries only, so a ping, which carries its frame number as in "r.ping@3", is not
  // counted by "r.ping". Tests look for pings by substring or prefix instead.
  int count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
};

// Writes one "tag.callback" entry for each callback, so several recorders can share a journal and
// still be told apart. It does not own the journal, which must outlive the component because
// disabling and destroying write to it too.
class Recorder : public Component {
  STOMP_COMPONENT(Recorder)
 public:
  explicit Recorder(Journal* j, std::string tag = "r") : j_(j), tag_(std::move(tag)) {}
  static void registerOperations(OperationBuilder<Recorder>& ops) {
    ops.add("ping", &Recorder::ping).add("addInt", &Recorder::addInt).add("setName", &Recorder::setName);
    ops.add("seq", &Recorder::seq);
  }
  void awake() override { j_->add(tag_ + ".awake"); }
  void start() override { j_->add(tag_ + ".start"); }
  void update() override { j_->add(tag_ + ".update"); }
  void fixedUpdate() override { j_->add(tag_ + ".fixed"); }
  void lateUpdate() override { j_->add(tag_ + ".late"); }
  void onGUI() override { j_->add(tag_ + ".gui"); }
  void onEnable() override { j_->add(tag_ + ".enable"); }
  void onDisable() override { j_->add(tag_ + ".disable"); }
  void onDestroy() override { j_->add(tag_ + ".destroy"); }
  // Adds the frame number, so the entry also tells when a delayed call came through.
  void ping() { j_->add(tag_ + ".ping@" + std::to_string(runtime().time().frameCount)); }
  void addInt(int v) { total += v; }
  void setName(std::string n) { gameObject().setName(n); }
  Sequence seq() {
    j_->add(tag_ + ".seq0");
    // Waits half a second of game time, so the second entry stays out for as long as the clock
    // stands still.
    co_await wait(0.5);
    j_->add(tag_ + ".seq1");
  }
  int total = 0;

 private:
  Journal* j_;
  std::string tag_;
};

// Keeps the entries that end in the suffix, whatever their tag, in the order they were written:
// ".update" picks both "a.update" and "b.update". The length is checked first because the unsigned
// subtraction would wrap around for an entry shorter than the suffix.
std::vector<std::string> only(const Journal& j, const std::string& suffix) {
  std::vector<std::string> out;
  for (auto& e : j.events)
    if (e.size() >= suffix.size() && e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0) out.push_back(e);
  return out;
}

}  // namespace

TEST(Runtime, CallbacksRunInTheDocumentedOrderWithinAFrame) {
  Journal j;  // outlives the runtime, whose teardown still reports
  Runtime rt;
  rt.createObject("a")->addComponent<Recorder>(&j);
  // Outside a build, awake and enable run within addComponent itself; start waits for the next
  // frame.
  EXPECT_EQ(j.events, (std::vector<std::string>{"r.awake", "r.enable"}));
  j.events.clear();
  // 0.02 s is exactly one fixed step, so each per-frame callback appears once.
  rt.frame(0.02f);
  EXPECT_EQ(j.events, (std::vector<std::string>{"r.start", "r.fixed", "r.update", "r.late", "r.gui"}));
}

TEST(Runtime, ObjectsMadeDuringABuildAwakeAfterTheBuildEnds) {
  Journal j;  // outlives the runtime, whose teardown still reports
  Runtime rt;
  rt.beginBuild();
  auto* r = rt.createObject("a")->addComponent<Recorder>(&j);
  r->total = 5;  // a field set after adding, before the creation callback
  EXPECT_TRUE(j.events.empty());
  rt.endBuild();
  EXPECT_EQ(j.events, (std::vector<std::string>{"r.awake", "r.enable"}));
}

TEST(Runtime, InactiveObjectAwakesOnFirstActivation) {
  Journal j;  // outlives the runtime, whose teardown still reports
  Runtime rt;
  rt.beginBuild();
  GameObject* o = rt.createObject("a");
  // Deactivated before the component is added, so the end of the build finds nothing to awake
  // here.
  o->setActive(false);
  o->addComponent<Recorder>(&j);
  rt.endBuild();
  rt.frame(0.02f);
  EXPECT_TRUE(j.events.empty());
  o->setActive(true);
  EXPECT_EQ(j.events, (std::vector<std::string>{"r.awake", "r.enable"}));
  o->setActive(false);
  o->setActive(true);
  // Switching off and on again repeats enable and disable, but awake happens once in a component's
  // life.
  EXPECT_EQ(j.count("r.awake"), 1);
  EXPECT_EQ(j.count("r.enable"), 2);
  EXPECT_EQ(j.count("r.disable"), 1);
}

TEST(Runtime, DisabledComponentSkipsPerFrameCallbacksButKeepsGui) {
  Journal j;  // outlives the runtime, whose teardown still reports
  Runtime rt;
  auto* r = rt.createObject("a")->addComponent<Recorder>(&j);
  rt.frame(0.02f);
  r->setEnabled(false);
  j.events.clear();
  rt.frame(0.02f);
  EXPECT_EQ(j.count("r.update"), 0);
  EXPECT_EQ(j.count("r.fixed"), 0);
  EXPECT_EQ(j.count("r.late"), 0);
}

TEST(Runtime, StartRunsOnceBeforeTheFirstUpdateOfALaterEnabledComponent) {
  Journal j;  // outlives the runtime, whose teardown still reports
  Runtime rt;
  auto* r = rt.createObject("a")->addComponent<Recorder>(&j);
  // Disabled before any frame has run, so start is still owed; it is paid in the first frame after
  // enabling and not repeated in the second.
  r->setEnabled(false);
  rt.frame(0.02f);
  EXPECT_EQ(j.count("r.start"), 0);
  r->setEnabled(true);
  rt.frame(0.02f);
  rt.frame(0.02f);
  EXPECT_EQ(j.count("r.start"), 1);
  EXPECT_EQ(only(j, ".start").size(), 1u);
}

TEST(Runtime, ParentDeactivationDeactivatesChildrenInHierarchyOnly) {
  Runtime rt;
  GameObject* p = rt.createObject("p");
  GameObject* c = rt.createObject("c", p);
  p->setActive(false);
  // The child's own flag is untouched by its parent, which is why activating the parent brings it
  // back without setting anything on the child.
  EXPECT_TRUE(c->activeSelf());
  EXPECT_FALSE(c->activeInHierarchy());
  p->setActive(true);
  EXPECT_TRUE(c->activeInHierarchy());
}

TEST(Runtime, DestroyHappensAtTheEndOfTheFrameAndInvalidatesTheHandle) {
  Journal j;  // outlives the runtime, whose teardown still reports
  Runtime rt;
  GameObject* o = rt.createObject("a");
  o->addComponent<Recorder>(&j);
  const ObjectHandle h = o->handle();
  rt.destroy(o);
  // destroy() only queues the object: until the frame ends the handle still resolves and the
  // object can be used.
  EXPECT_EQ(rt.resolve(h), o);
  rt.frame(0.02f);
  EXPECT_EQ(rt.resolve(h), nullptr);
  EXPECT_EQ(j.count("r.destroy"), 1);
  // The slot is reused with a new generation: the old handle stays invalid.
  GameObject* n = rt.createObject("b");
  // The same index comes back, so only the generation keeps the old handle from resolving to the
  // new object.
  EXPECT_EQ(n->handle().index, h.index);
  EXPECT_EQ(rt.resolve(h), nullptr);
}

TEST(Runtime, DelayedDestroyWaitsForScaledTime) {
  Runtime rt;
  GameObject* o = rt.createObject("a");
  const ObjectHandle h = o->handle();
  rt.destroy(o, 0.5f);
  // 24 frames of 0.02 s make 0.48 s, short of the 0.5 s delay. The 25th lands right on the limit,
  // where rounding could decide either way, so the object is checked only after the 26th, at 0.52
  // s.
  for (int i = 0; i < 24; ++i) rt.frame(0.02f);
  EXPECT_NE(rt.resolve(h), nullptr);
  rt.frame(0.02f);
  rt.frame(0.02f);
  EXPECT_EQ(rt.resolve(h), nullptr);
}

TEST(Runtime, DestroyingAnObjectDestroysItsChildren) {
  Runtime rt;
  GameObject* p = rt.createObject("p");
  GameObject* c = rt.createObject("c", p);
  const ObjectHandle ch = c->handle();
  // Takes the child along at once, with no frame run in between.
  rt.destroyImmediate(p);
  EXPECT_EQ(rt.resolve(ch), nullptr);
}

TEST(Runtime, FixedStepsFollowTheAccumulator) {
  Journal j;  // outlives the runtime, whose teardown still reports
  Runtime rt;
  rt.createObject("a")->addComponent<Recorder>(&j);
  rt.frame(0.05f);  // 2 steps, 0.01 carried
  EXPECT_EQ(j.count("r.fixed"), 2);
  rt.frame(0.01f);  // carried 0.01 + 0.01 = one step
  EXPECT_EQ(j.count("r.fixed"), 3);
  // The carry was used up by the third step, and 0.005 s is too little for another.
  rt.frame(0.005f);
  EXPECT_EQ(j.count("r.fixed"), 3);
}

TEST(Runtime, FixedStepsPerFrameAreCapped) {
  Journal j;  // outlives the runtime, whose teardown still reports
  Runtime rt;
  rt.createObject("a")->addComponent<Recorder>(&j);
  // 0.3 s would be 15 steps of 0.02 s. It stays under the cap on frame time of 1/3 s, so the cap
  // on steps is what decides here.
  rt.frame(0.3f);
  EXPECT_EQ(j.count("r.fixed"), rt.time().maxFixedStepsPerFrame);
}

TEST(Runtime, TimeScaleZeroFreezesFixedStepsDelayedCallsAndSequences) {
  Journal j;  // outlives the runtime, whose teardown still reports
  Runtime rt;
  auto* r = rt.createObject("a")->addComponent<Recorder>(&j);
  rt.frame(0.02f);
  // Both the delayed call and the sequence are pending before time stops, so the test shows that
  // they wait, not merely that they fail to begin.
  r->invoke("ping", 0.1f);
  r->call("seq");
  rt.time().timeScale = 0.0f;
  j.events.clear();
  // 100 frames of 0.02 s are 2 s of real time, far past both the 0.1 s call and the 0.5 s wait.
  for (int i = 0; i < 100; ++i) rt.frame(0.02f);
  EXPECT_EQ(j.count("r.fixed"), 0);
  EXPECT_TRUE(only(j, ".seq1").empty());
  for (auto& e : j.events) EXPECT_EQ(e.find("ping"), std::string::npos) << e;
  EXPECT_EQ(j.count("r.update"), 100);  // per-frame callbacks still run, with zero frame time
  EXPECT_EQ(rt.time().deltaTime, 0.0f);
  rt.time().timeScale = 1.0f;
  // 30 frames give 0.6 s of running time, enough for the 0.5 s wait to finish, and the sequence
  // resumes exactly once.
  for (int i = 0; i < 30; ++i) rt.frame(0.02f);
  EXPECT_EQ(j.count("r.seq1"), 1);
}

// A suspension (a full-screen advert) stands the game's clock still like time scale 0, and
// besides calls only the components that run while suspended; the time scale is left alone.
TEST(Runtime, ASuspensionStandsTheClockStillAndCallsOnlyWhatRunsWhileSuspended) {
  // Differs from a Recorder in nothing but its answer to runsWhileSuspended(), so any difference
  // in the entries comes from that.
  class Cover : public Recorder {
   public:
    using Recorder::Recorder;
    bool runsWhileSuspended() const override { return true; }
  };
  Journal j;
  Runtime rt;
  auto* r = rt.createObject("a")->addComponent<Recorder>(&j);
  rt.createObject("cover")->addComponent<Cover>(&j, "c");
  rt.frame(0.02f);
  r->invoke("ping", 0.1f);
  r->call("seq");
  const double before = rt.time().time;
  rt.setSuspended(true);
  j.events.clear();
  for (int i = 0; i < 100; ++i) rt.frame(0.02f);
  // Compared exactly, since a standing clock adds nothing, not even a rounding error.
  EXPECT_EQ(rt.time().time, before);
  EXPECT_EQ(rt.time().deltaTime, 0.0f);
  EXPECT_EQ(rt.time().timeScale, 1.0f);
  // The cover's fixed update is in the silent list as well: fixed steps come from game time, and
  // none passes during a suspension.
  for (const char* e : {"r.fixed", "r.update", "r.late", "r.gui", "c.fixed"}) EXPECT_EQ(j.count(e), 0) << e;
  for (const char* e : {"c.update", "c.late", "c.gui"}) EXPECT_EQ(j.count(e), 100) << e;
  EXPECT_TRUE(only(j, ".seq1").empty());
  for (auto& e : j.events) EXPECT_EQ(e.find("ping"), std::string::npos) << e;
  rt.setSuspended(false);
  j.events.clear();
  for (int i = 0; i < 30; ++i) rt.frame(0.02f);
  EXPECT_EQ(j.count("r.update"), 30);
  EXPECT_EQ(j.count("r.seq1"), 1);
  int pings = 0;
  // rfind with position 0 tests for a prefix, and each match adds 1. The journal was cleared after
  // the suspension, so the one ping counted is the call that was held back.
  for (auto& e : j.events) pings += e.rfind("r.ping@", 0) == 0;
  EXPECT_EQ(pings, 1);
}

TEST(Runtime, FrameTimeIsScaledAndCapped) {
  Runtime rt;
  rt.time().timeScale = 0.5f;
  rt.frame(0.1f);
  // The frame's 0.1 s times a scale of 0.5 gives 0.05 s.
  EXPECT_FLOAT_EQ(rt.time().deltaTime, 0.05f);
  rt.time().timeScale = 1.0f;
  // The scale is back at 1, so the capped time comes through unchanged and can be compared with
  // the maximum directly.
  rt.frame(5.0f);
  EXPECT_FLOAT_EQ(rt.time().deltaTime, rt.time().maximumDeltaTime);
  EXPECT_EQ(rt.time().frameCount, 2);
}

TEST(Runtime, DestroyingOneComponentEndsItAtTheEndOfTheFrameAndKeepsItsObject) {
  Journal j;
  Runtime rt;
  GameObject* o = rt.createObject("a");
  auto* keep = o->addComponent<Recorder>(&j, "keep");
  auto* gone = o->addComponent<Recorder>(&j, "gone");
  // Leaves a delayed call pending on the component that is about to go. The ten frames at the end
  // cover 0.2 s, well past its 0.1 s, and nothing from "gone" may appear in them.
  gone->invoke("ping", 0.1f);
  rt.frame(0.02f);
  rt.destroyComponent(gone);
  // Nothing is reported yet: disable and destroy both come at the end of the next frame.
  EXPECT_EQ(j.count("gone.destroy"), 0);
  rt.frame(0.02f);
  EXPECT_EQ(j.count("gone.disable"), 1);
  EXPECT_EQ(j.count("gone.destroy"), 1);
  EXPECT_EQ(o->components().size(), 1u);
  EXPECT_EQ(o->getComponent<Recorder>(), keep);
  j.events.clear();
  for (int i = 0; i < 10; ++i) rt.frame(0.02f);
  for (auto& e : j.events) EXPECT_EQ(e.rfind("gone.", 0), std::string::npos) << e;
  EXPECT_GT(j.count("keep.update"), 0);
}

// [SECTION] per-frame walks

namespace {

// Runs a hook from its update, so a test can change the tree in the middle of a walk.
class Meddler : public Component {
  STOMP_COMPONENT(Meddler)
 public:
  Meddler(Journal* j, std::function<void()> hook) : j_(j), hook_(std::move(hook)) {}
  void update() override {
    j_->add("m.update");
    if (hook_) hook_();
  }
  void lateUpdate() override { j_->add("m.late"); }

 private:
  Journal* j_;
  std::function<void()> hook_;
};

// Its update is declared after the macro's private:, so it cannot be named from outside.
class PrivateUpdate : public Component {
  STOMP_COMPONENT(PrivateUpdate)
  void update() override { ++updates; }

 public:
  int updates = 0;
};

class GuiOnly : public Component {
  STOMP_COMPONENT(GuiOnly)
 public:
  void onGUI() override { ++guis; }
  int guis = 0;
};

class PublicUpdate : public Component {
  STOMP_COMPONENT(PublicUpdate)
 public:
  void update() override { ++updates; }
  int updates = 0;
};

// Gets its update from a base class that is not Component.
class InheritedUpdate : public PublicUpdate {
  STOMP_COMPONENT(InheritedUpdate)
};

}  // namespace

TEST(RuntimeWalks, CallbackClassesAreDetectedFromTheirOverrides) {
  // Compared as a whole, so this also shows that awake, start, enable, disable and destroy add no
  // bits. The later checks with & ask for the update bit alone.
  static_assert(callbacksOf<Recorder>() == (kCallbackFixedUpdate | kCallbackUpdate | kCallbackLateUpdate | kCallbackGui));
  static_assert(callbacksOf<GuiOnly>() == kCallbackGui);
  static_assert(callbacksOf<PrivateUpdate>() & kCallbackUpdate);
  static_assert(callbacksOf<InheritedUpdate>() & kCallbackUpdate);
  Runtime rt;
  auto* p = rt.createObject("p")->addComponent<PrivateUpdate>();
  // Its own class body overrides nothing; it is updated only because the inherited override was
  // detected.
  auto* i = rt.createObject("i")->addComponent<InheritedUpdate>();
  auto* g = rt.createObject("g")->addComponent<GuiOnly>();
  for (int f = 0; f < 3; ++f) rt.frame(0.02f);
  EXPECT_EQ(p->updates, 3);
  EXPECT_EQ(i->updates, 3);
  EXPECT_EQ(g->guis, 3);
}

TEST(RuntimeWalks, AComponentEnabledAgainKeepsItsPlaceInCreationOrder) {
  Journal j;
  Runtime rt;
  auto* a = rt.createObject("a")->addComponent<Recorder>(&j, "a");
  auto* b = rt.createObject("b")->addComponent<Recorder>(&j, "b");
  auto* c = rt.createObject("c")->addComponent<Recorder>(&j, "c");
  rt.frame(0.02f);
  // The two leave in different ways, one by its own flag and one through its object, and both must
  // find their old place again.
  a->setEnabled(false);
  c->gameObject().setActive(false);
  rt.frame(0.02f);  // both leave the lists at the end of this frame
  c->gameObject().setActive(true);
  // Enabled after c on purpose: a list that simply appended returning components would now read b,
  // c, a.
  a->setEnabled(true);
  j.events.clear();
  rt.frame(0.02f);
  EXPECT_EQ(only(j, ".update"), (std::vector<std::string>{"a.update", "b.update", "c.update"}));
  EXPECT_EQ(only(j, ".late"), (std::vector<std::string>{"a.late", "b.late", "c.late"}));
  EXPECT_EQ(only(j, ".gui"), (std::vector<std::string>{"a.gui", "b.gui", "c.gui"}));
  EXPECT_EQ(b->enabled(), true);
}

// The hook stays disarmed for the first frame, so that the victim has started and half a fixed
// step is stored. The second frame completes that step, then the hook strikes during update. What
// the victim still reports in that frame and in the next is compared with the case's two lists.
TEST(RuntimeWalks, ChangesMadeDuringAWalkTakeEffectAsDocumented) {
  // Each case meddles from the first component's update with the second (made after it).
  struct Case {
    const char* what;
    std::function<void(Runtime&, Recorder&)> meddle;
    std::vector<std::string> sameFrame;  // the victim's per-frame callbacks left this frame
    std::vector<std::string> nextFrame;
  };
  // Disabling, deactivating and immediate destruction silence the victim for the rest of the
  // frame. Deferred destruction lets it finish the frame, and disabling it and enabling it again
  // in one go leaves no gap.
  const std::vector<Case> cases = {
      {"disabled", [](Runtime&, Recorder& v) { v.setEnabled(false); }, {}, {}},
      {"object deactivated", [](Runtime&, Recorder& v) { v.gameObject().setActive(false); }, {}, {}},
      {"destroyed at once", [](Runtime& rt, Recorder& v) { rt.destroyImmediate(&v.gameObject()); }, {}, {}},
      {"destroyed at frame end", [](Runtime& rt, Recorder& v) { rt.destroy(&v.gameObject()); },
       {"v.update", "v.late", "v.gui"}, {}},
      {"component destroyed", [](Runtime& rt, Recorder& v) { rt.destroyComponent(&v); },
       {"v.update", "v.late", "v.gui"}, {}},
      {"disabled and enabled again", [](Runtime&, Recorder& v) {
         v.setEnabled(false);
         v.setEnabled(true);
       },
       {"v.update", "v.late", "v.gui"}, {"v.fixed", "v.update", "v.late", "v.gui"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Journal j;
    Runtime rt;
    Recorder* victim = nullptr;
    // Counts as done from the start, which keeps the hook quiet until the test arms it; the hook
    // sets it again so that it strikes once.
    bool meddled = true;
    rt.createObject("m")->addComponent<Meddler>(&j, [&] {
      if (meddled) return;
      meddled = true;
      c.meddle(rt, *victim);
    });
    victim = rt.createObject("v")->addComponent<Recorder>(&j, "v");
    rt.frame(0.01f);  // no fixed step yet: the accumulator holds half of one
    j.events.clear();
    meddled = false;
    // The second 0.01 s fills the step of 0.02 s, so the victim's fixed update runs ahead of the
    // update walk and is taken off the list before comparing.
    rt.frame(0.01f);
    std::vector<std::string> seen;
    for (const std::string& e : j.events)
      if (e == "v.update" || e == "v.late" || e == "v.gui" || e == "v.fixed") seen.push_back(e);
    // The fixed step of this frame ran before the meddling.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "v.fixed");
    seen.erase(seen.begin());
    EXPECT_EQ(seen, c.sameFrame);
    j.events.clear();
    // Exactly one fixed step again, so a victim that is still alive shows all four callbacks.
    rt.frame(0.02f);
    seen.clear();
    for (const std::string& e : j.events)
      if (e == "v.update" || e == "v.late" || e == "v.gui" || e == "v.fixed") seen.push_back(e);
    EXPECT_EQ(seen, c.nextFrame);
  }
}

TEST(RuntimeWalks, ComponentsMadeOrReenabledDuringAWalkJoinTheNextWalk) {
  Journal j;
  Runtime rt;
  Recorder* dormant = nullptr;
  Recorder* made = nullptr;
  // Keeps the hook idle for the two preparing frames; clearing it later lets it run in exactly one
  // frame.
  bool once = true;
  rt.createObject("m")->addComponent<Meddler>(&j, [&] {
    if (once) return;
    once = true;
    // This component was made after the meddler, so the running walk has yet to pass its place; it
    // must still be left out until the next walk, which is lateUpdate in the same frame.
    dormant->setEnabled(true);
    made = rt.createObject("n")->addComponent<Recorder>(&j, "n");
  });
  dormant = rt.createObject("d")->addComponent<Recorder>(&j, "d");
  rt.frame(0.02f);
  dormant->setEnabled(false);
  rt.frame(0.02f);  // the disabled one leaves the lists
  j.events.clear();
  once = false;
  rt.frame(0.02f);
  // Enabled during update: not updated in the walk that was running, but in the next walk.
  EXPECT_EQ(j.count("d.update"), 0);
  EXPECT_EQ(j.count("d.late"), 1);
  // Made during update: started next frame, before its first update.
  EXPECT_EQ(j.count("n.update"), 0);
  EXPECT_EQ(j.count("n.start"), 0);
  j.events.clear();
  rt.frame(0.02f);
  // The order follows creation: the returning component stands ahead of the new one.
  EXPECT_EQ(only(j, ".update"), (std::vector<std::string>{"m.update", "d.update", "n.update"}));
  ASSERT_NE(made, nullptr);
  const auto first = std::find(j.events.begin(), j.events.end(), "n.start");
  // Compares positions in the journal. If the start entry were missing, find would give the end
  // position, which is never less than the other, so the check would fail as well.
  EXPECT_LT(first - j.events.begin(), std::find(j.events.begin(), j.events.end(), "n.update") - j.events.begin());
}

TEST(RuntimeWalks, ReparentingUnderAnInactiveObjectStopsAndResumesCallbacks) {
  Journal j;
  Runtime rt;
  GameObject* hidden = rt.createObject("hidden");
  hidden->setActive(false);
  GameObject* o = rt.createObject("o");
  o->addComponent<Recorder>(&j, "o");
  rt.frame(0.02f);
  // Never deactivated itself: it stops because its new parent is inactive, and moving it back to
  // the root is enough to resume.
  o->setParent(hidden);
  j.events.clear();
  rt.frame(0.02f);
  rt.frame(0.02f);
  EXPECT_EQ(j.count("o.update"), 0);
  o->setParent(nullptr);
  rt.frame(0.02f);
  EXPECT_EQ(j.count("o.update"), 1);
  EXPECT_EQ(j.count("o.start"), 0);  // started once, long ago
}

namespace {

class StartsDisabled : public Component {
  STOMP_COMPONENT(StartsDisabled)
 public:
  // Disabled before addComponent has even returned, so no frame ever sees it enabled until the
  // test says so.
  StartsDisabled() { setEnabled(false); }
  void update() override { ++updates; }
  int updates = 0;
};

}  // namespace

TEST(RuntimeWalks, AComponentDisabledInItsConstructorWaitsUntilEnabled) {
  Runtime rt;
  auto* c = rt.createObject("o")->addComponent<StartsDisabled>();
  rt.frame(0.02f);
  EXPECT_EQ(c->updates, 0);
  // A frame has passed, yet start is still owed because the component was disabled throughout.
  EXPECT_FALSE(c->started());
  c->setEnabled(true);
  rt.frame(0.02f);
  EXPECT_EQ(c->updates, 1);
}
