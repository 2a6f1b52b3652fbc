/*
 * Checks delayed calls at two levels. Through components, invoke takes an operation name and a
 * delay, and frame fires what has fallen due in scaled time. On a bare Scheduler the test gives
 * owner, operation, due time and period itself, then takes out the due calls and compares them as
 * "owner:op". The second group looks for trouble with reused slots, cancelled entries and ties,
 * which the component tests would hardly reach.
 */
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
  // 24 frames end at 0.48, before the call is due; two more reach 0.52.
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
  // Rounds to 101 frames, or 2.02 seconds, which leaves a frame of margin after the call due at
  // 2.0. The next would come at 2.25.
  runFor(rt, 2.01);
  ASSERT_EQ(c->ticks, 5);  // 1.0, 1.25, 1.5, 1.75, 2.0
  // A call fires in the first frame that reaches its time, so it can be up to one frame of 0.02
  // late.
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
  // The call due at 0.6 is still waiting under the same name after the one at 0.2 has fired.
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
  // Removes both calls named tick, the repeating and the single one. ApplyDamage stays pending,
  // which is why isInvoking without a name is still true.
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
  // The name is looked up when the call is scheduled, so a wrong one shows up here and not when it
  // would fall due.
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
  // The calls are removed with their owner, not merely skipped when due.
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
  // Schedules its own next run, so n counts the frames in which it was called.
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

// [SECTION] the scheduler on its own

namespace {
// Everything due by `now`, as "owner:op" in firing order.
std::vector<std::string> drain(Scheduler& s, double now) {
  std::vector<std::string> fired;
  // Each popDue overwrites this, so op is copied into a string before the next call.
  Scheduler::Due due;
  while (s.popDue(now, due)) fired.push_back(std::to_string(due.owner) + ":" + std::string(due.op));
  return fired;
}
}  // namespace

TEST(Scheduler, ACallInAReusedSlotFiresAtItsOwnTimeNotAtTheCancelledOnes) {
  Scheduler s;
  // The last argument is the period; zero makes the call fire once.
  s.schedule(1, "early", 1.0, 0.0f);
  s.cancel(1, "early");
  s.schedule(2, "late", 5.0, 0.0f);  // takes the freed slot; the old heap entry is still there
  // 2.0 lies between the cancelled time and the new one. If the old entry were matched by its slot
  // alone, "late" would fire here, three seconds early.
  EXPECT_TRUE(drain(s, 2.0).empty());
  EXPECT_EQ(drain(s, 5.0), std::vector<std::string>{"2:late"});
  EXPECT_TRUE(drain(s, 100.0).empty());
  EXPECT_EQ(s.size(), 0u);
}

TEST(Scheduler, ARepeatingCallCancelledWhileItsSlotIsReusedStaysCancelled) {
  Scheduler s;
  s.schedule(1, "rep", 1.0, 1.0f);
  EXPECT_EQ(drain(s, 1.0), std::vector<std::string>{"1:rep"});  // rescheduled for 2.0
  s.cancelAll(1);
  s.schedule(1, "once", 3.0, 0.0f);
  // 2.5 is past the cancelled repeat at 2.0 but before the new call at 3.0, so nothing may fire.
  EXPECT_TRUE(drain(s, 2.5).empty());
  EXPECT_EQ(drain(s, 10.0), std::vector<std::string>{"1:once"});
  EXPECT_FALSE(s.pending(1));
}

TEST(Scheduler, CancellingSomeOwnersLeavesEveryOtherOwnerFindable) {
  // Enough owners that their table buckets collide and erasing shifts others back.
  Scheduler s;
  const uint64_t n = 3000;
  for (uint64_t o = 0; o < n; ++o) {
    s.schedule(o, "a", static_cast<double>(o), 0.0f);
    s.schedule(o, "b", static_cast<double>(o) + 0.5, 0.0f);
  }
  // Owners fall into three groups by o % 3: 0 loses both calls, 1 loses only "a", and 2 keeps
  // both. The checks below follow from this.
  for (uint64_t o = 0; o < n; o += 3) s.cancelAll(o);
  for (uint64_t o = 1; o < n; o += 3) s.cancel(o, "a");
  for (uint64_t o = 0; o < n; ++o) {
    SCOPED_TRACE(o);
    ASSERT_EQ(s.pending(o), o % 3 != 0);
    ASSERT_EQ(s.pending(o, "a"), o % 3 == 2);
    ASSERT_EQ(s.pending(o, "b"), o % 3 != 0);
  }
  std::vector<std::string> expected;
  // Times rise with the owner, and "a" at o comes before "b" at o + 0.5, so the expected order is
  // simply owner by owner. The last time is 2999.5, within the 3000 drained.
  for (uint64_t o = 0; o < n; ++o) {
    if (o % 3 == 2) expected.push_back(std::to_string(o) + ":a");
    if (o % 3 != 0) expected.push_back(std::to_string(o) + ":b");
  }
  EXPECT_EQ(drain(s, static_cast<double>(n)), expected);
  EXPECT_EQ(s.size(), 0u);
}

TEST(Scheduler, CallsOfTheSameTimeFireInTheOrderTheyWereScheduledAfterManyCancels) {
  // Cancelling most calls sweeps the heap; the survivors keep their order.
  Scheduler s;
  // Blocks of ten owners alternate: 0 to 9 are due at 2.0, 10 to 19 at 1.0, and so on. Owners
  // scheduled first are therefore not the first to fire.
  for (uint64_t o = 0; o < 400; ++o) s.schedule(o, "x", (o / 10) % 2 == 0 ? 2.0 : 1.0, 0.0f);
  for (uint64_t o = 0; o < 400; ++o)
    if (o % 10 != 0) s.cancelAll(o);
  std::vector<std::string> expected;
  // Only multiples of ten survive. 10, 30, up to 390 are due at 1.0 and fire first, then 0, 20, up
  // to 380 at 2.0, each group in the order it was scheduled.
  for (uint64_t o = 10; o < 400; o += 20) expected.push_back(std::to_string(o) + ":x");
  for (uint64_t o = 0; o < 400; o += 20) expected.push_back(std::to_string(o) + ":x");
  EXPECT_EQ(drain(s, 2.0), expected);
}
