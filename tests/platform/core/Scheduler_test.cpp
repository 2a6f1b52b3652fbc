#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "tests/platform/core/TestComponents.h"

using namespace stomp;
using stomp::testing::Counter;

namespace {
void runFor(Runtime& rt, double seconds, float dt = 0.02f) {
  const int frames = static_cast<int>(seconds / dt + 0.5);
  for (int i = 0; i < frames; ++i) rt.frame(dt);
}
}  // namespace

TEST(DelayedCalls, OnceFiresAfterItsDelayOnly) {
  Runtime rt;
  auto* c = rt.createObject("a")->addComponent<Counter>();
  c->invoke("tick", 0.5f);
  EXPECT_TRUE(c->isInvoking("tick"));
  runFor(rt, 0.48);
  EXPECT_EQ(c->ticks, 0);
  runFor(rt, 0.04);
  EXPECT_EQ(c->ticks, 1);
  EXPECT_FALSE(c->isInvoking("tick"));
  runFor(rt, 1.0);
  EXPECT_EQ(c->ticks, 1);
}

TEST(DelayedCalls, RepeatingFiresAtTheFirstDelayThenEveryPeriod) {
  Runtime rt;
  auto* c = rt.createObject("a")->addComponent<Counter>();
  c->invokeRepeating("tick", 1.0f, 0.25f);
  runFor(rt, 2.01);
  ASSERT_EQ(c->ticks, 5);  // 1.0, 1.25, 1.5, 1.75, 2.0
  EXPECT_NEAR(c->tickTimes[0], 1.0, 0.021);
  EXPECT_NEAR(c->tickTimes[4], 2.0, 0.021);
}

TEST(DelayedCalls, ALaterScheduleOfTheSameNameDoesNotReplaceTheEarlierOne) {
  Runtime rt;
  auto* c = rt.createObject("a")->addComponent<Counter>();
  c->invoke("tick", 0.2f);
  c->invoke("tick", 0.6f);
  runFor(rt, 0.3);
  EXPECT_EQ(c->ticks, 1);
  EXPECT_TRUE(c->isInvoking("tick"));
  runFor(rt, 0.4);
  EXPECT_EQ(c->ticks, 2);
}

TEST(DelayedCalls, CancelOneNameLeavesTheOthers) {
  Runtime rt;
  auto* c = rt.createObject("a")->addComponent<Counter>();
  c->invokeRepeating("tick", 0.1f, 0.1f);
  c->invoke("tick", 0.5f);
  auto* other = rt.createObject("b")->addComponent<Counter>();
  other->invoke("tick", 0.1f);
  c->invokeRepeating("ApplyDamage", 0.1f, 0.1f);  // wrong arity: logged, not called
  c->cancelInvoke("tick");
  EXPECT_FALSE(c->isInvoking("tick"));
  EXPECT_TRUE(c->isInvoking());
  c->cancelInvoke();
  EXPECT_FALSE(c->isInvoking());
  runFor(rt, 1.0);
  EXPECT_EQ(c->ticks, 0);
  EXPECT_EQ(other->ticks, 1);
}

TEST(DelayedCalls, UnknownOperationIsLoggedAndNotScheduled) {
  Runtime rt;
  LogCapture log;
  auto* c = rt.createObject("a")->addComponent<Counter>();
  c->invoke("nosuch", 0.1f);
  EXPECT_FALSE(c->isInvoking());
  EXPECT_TRUE(log.contains("Counter.nosuch"));
}

TEST(DelayedCalls, EndWithTheirObject) {
  Runtime rt;
  GameObject* o = rt.createObject("a");
  auto* c = o->addComponent<Counter>();
  c->invokeRepeating("tick", 0.1f, 0.1f);
  rt.destroy(o);
  runFor(rt, 1.0);
  EXPECT_EQ(rt.scheduler().size(), 0u);
}

TEST(DelayedCalls, KeepRunningOnADisabledComponent) {
  Runtime rt;
  auto* c = rt.createObject("a")->addComponent<Counter>();
  c->setEnabled(false);
  c->invoke("tick", 0.1f);
  runFor(rt, 0.2);
  EXPECT_EQ(c->ticks, 1);
}


namespace {
class Again : public Component {
  STOMP_COMPONENT(Again)
 public:
  static void registerOperations(OperationBuilder<Again>& ops) { ops.add("again", &Again::again); }
  void again() {
    ++n;
    invoke("again", 0.0f);
  }
  int n = 0;
};
}  // namespace

TEST(DelayedCalls, ACallScheduledWithNoDelayFromADelayedCallWaitsForTheNextFrame) {
  // Rescheduling itself with no delay must not spin within one frame.
  Runtime rt;
  auto* a = rt.createObject("a")->addComponent<Again>();
  a->invoke("again", 0.0f);
  rt.frame(0.02f);
  rt.frame(0.02f);
  rt.frame(0.02f);
  EXPECT_EQ(a->n, 3);
}
