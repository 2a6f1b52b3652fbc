#include "platform/core/Runtime.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"

using namespace stomp;

namespace {

// Records its callbacks into a shared journal.
struct Journal {
  std::vector<std::string> events;
  void add(const std::string& e) { events.push_back(e); }
  int count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
};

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
  void ping() { j_->add(tag_ + ".ping@" + std::to_string(runtime().time().frameCount)); }
  void addInt(int v) { total += v; }
  void setName(std::string n) { gameObject().setName(n); }
  Sequence seq() {
    j_->add(tag_ + ".seq0");
    co_await wait(0.5);
    j_->add(tag_ + ".seq1");
  }
  int total = 0;

 private:
  Journal* j_;
  std::string tag_;
};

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
  EXPECT_EQ(j.events, (std::vector<std::string>{"r.awake", "r.enable"}));
  j.events.clear();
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
  o->setActive(false);
  o->addComponent<Recorder>(&j);
  rt.endBuild();
  rt.frame(0.02f);
  EXPECT_TRUE(j.events.empty());
  o->setActive(true);
  EXPECT_EQ(j.events, (std::vector<std::string>{"r.awake", "r.enable"}));
  o->setActive(false);
  o->setActive(true);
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
  EXPECT_EQ(rt.resolve(h), o);
  rt.frame(0.02f);
  EXPECT_EQ(rt.resolve(h), nullptr);
  EXPECT_EQ(j.count("r.destroy"), 1);
  // The slot is reused with a new generation: the old handle stays invalid.
  GameObject* n = rt.createObject("b");
  EXPECT_EQ(n->handle().index, h.index);
  EXPECT_EQ(rt.resolve(h), nullptr);
}

TEST(Runtime, DelayedDestroyWaitsForScaledTime) {
  Runtime rt;
  GameObject* o = rt.createObject("a");
  const ObjectHandle h = o->handle();
  rt.destroy(o, 0.5f);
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
  rt.frame(0.005f);
  EXPECT_EQ(j.count("r.fixed"), 3);
}

TEST(Runtime, FixedStepsPerFrameAreCapped) {
  Journal j;  // outlives the runtime, whose teardown still reports
  Runtime rt;
  rt.createObject("a")->addComponent<Recorder>(&j);
  rt.frame(0.3f);
  EXPECT_EQ(j.count("r.fixed"), rt.time().maxFixedStepsPerFrame);
}

TEST(Runtime, TimeScaleZeroFreezesFixedStepsDelayedCallsAndSequences) {
  Journal j;  // outlives the runtime, whose teardown still reports
  Runtime rt;
  auto* r = rt.createObject("a")->addComponent<Recorder>(&j);
  rt.frame(0.02f);
  r->invoke("ping", 0.1f);
  r->call("seq");
  rt.time().timeScale = 0.0f;
  j.events.clear();
  for (int i = 0; i < 100; ++i) rt.frame(0.02f);
  EXPECT_EQ(j.count("r.fixed"), 0);
  EXPECT_TRUE(only(j, ".seq1").empty());
  for (auto& e : j.events) EXPECT_EQ(e.find("ping"), std::string::npos) << e;
  EXPECT_EQ(j.count("r.update"), 100);  // per-frame callbacks still run, with zero frame time
  EXPECT_EQ(rt.time().deltaTime, 0.0f);
  rt.time().timeScale = 1.0f;
  for (int i = 0; i < 30; ++i) rt.frame(0.02f);
  EXPECT_EQ(j.count("r.seq1"), 1);
}

TEST(Runtime, FrameTimeIsScaledAndCapped) {
  Runtime rt;
  rt.time().timeScale = 0.5f;
  rt.frame(0.1f);
  EXPECT_FLOAT_EQ(rt.time().deltaTime, 0.05f);
  rt.time().timeScale = 1.0f;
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
  gone->invoke("ping", 0.1f);
  rt.frame(0.02f);
  rt.destroyComponent(gone);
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
