/*
 * Checks how coroutine sequences run inside the runtime: a sequence advances to its first wait
 * when it is started, and after that moves on only as frames are stepped. Two small components
 * supply the coroutines, and the tests follow them from outside through a log, a flag and the
 * count of live sequences. Waiting time adds up from the step given to each frame call, so results
 * don't depend on the real clock. The compile-time checks in between settle which closures a
 * conditional wait accepts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/Runtime.h"

using namespace stomp;

namespace {

class Steps : public Component {
  STOMP_COMPONENT(Steps)
 public:
  std::vector<std::string> log;
  bool gate = false;

  Sequence inner() {
    log.push_back("inner0");
    co_await wait(0.1);
    log.push_back("inner1");
  }
  // Each entry is logged between two suspensions, so the last one tells where the coroutine is
  // parked.
  Sequence outer() {
    log.push_back("a@" + std::to_string(runtime().time().frameCount));
    co_await nextFrame();
    log.push_back("b@" + std::to_string(runtime().time().frameCount));
    co_await wait(0.5);
    log.push_back("c");
    co_await until([this] { return gate; });
    log.push_back("d");
    co_await inner();
    log.push_back("e");
  }
};

// Waits on a predicate that owns a share of the state it watches.
class OwningWait : public Component {
  STOMP_COMPONENT(OwningWait)
 public:
  // Weak, so that watching the flag adds no lasting share to the count checked at the end.
  std::weak_ptr<bool> watched;
  bool resumed = false;
  Sequence run() {
    auto done = std::make_shared<bool>(false);
    watched = done;
    // The local and this copy each hold a share, and both must go when the coroutine ends or is
    // destroyed.
    auto isDone = [done] { return *done; };
    co_await until(isDone);
    resumed = true;
  }
};

}  // namespace

// A temporary closure that owns something would be destroyed twice inside co_await (g++ 12):
// `until` takes it only named; temporaries with nothing to destroy are fine.
namespace {
auto owningClosure = [s = std::string("x")] { return s.empty(); };
[[maybe_unused]] auto plainClosure = [p = static_cast<int*>(nullptr)] { return p == nullptr; };
// A bare decltype stands for passing a temporary, the added & for passing a named closure.
static_assert(!UntilPredicate<decltype(owningClosure)>);
static_assert(UntilPredicate<decltype(owningClosure)&>);
static_assert(UntilPredicate<decltype(plainClosure)>);
}  // namespace

TEST(Sequences, AnOwningPredicateIsReleasedOnceWhenResumedOrDestroyed) {
  for (bool destroyWhileWaiting : {false, true}) {
    SCOPED_TRACE(destroyWhileWaiting ? "destroyed while waiting" : "resumed");
    Runtime rt;
    GameObject* o = rt.createObject("a");
    auto* w = o->addComponent<OwningWait>();
    rt.frame(0.02f);
    w->startSequence(w->run());
    rt.frame(0.02f);
    std::shared_ptr<bool> done = w->watched.lock();
    ASSERT_TRUE(done);
    const long waitingShares = done.use_count();
    if (destroyWhileWaiting) {
      // The component goes with its object, so this branch must not read w afterwards.
      rt.destroy(o);
      rt.frame(0.02f);
    } else {
      *done = true;
      rt.frame(0.02f);
      EXPECT_TRUE(w->resumed);
    }
    EXPECT_EQ(rt.sequences().count(), 0u);
    // The one share left is the test's own `done`.
    EXPECT_EQ(done.use_count(), 1) << "shares while waiting: " << waitingShares;
  }
}

TEST(Sequences, RunToTheFirstWaitAtOnceThenResumeFrameByFrame) {
  Runtime rt;
  auto* s = rt.createObject("a")->addComponent<Steps>();
  rt.frame(0.02f);
  s->startSequence(s->outer());
  EXPECT_EQ(s->log, (std::vector<std::string>{"a@1"}));
  rt.frame(0.02f);
  EXPECT_EQ(s->log.back(), "b@2");
  // 24 frames of 0.02 s make 0.48 s, just short of the 0.5 s wait; the 25th completes it.
  for (int i = 0; i < 24; ++i) rt.frame(0.02f);
  EXPECT_EQ(s->log.back(), "b@2");
  rt.frame(0.02f);
  EXPECT_EQ(s->log.back(), "c");
  for (int i = 0; i < 10; ++i) rt.frame(0.02f);
  EXPECT_EQ(s->log.back(), "c");
  s->gate = true;
  rt.frame(0.02f);
  EXPECT_EQ(s->log.back(), "inner0");  // the nested sequence starts in the same resume
  // Six frames make 0.12 s, past the 0.1 s wait in inner, after which outer runs to its end.
  for (int i = 0; i < 6; ++i) rt.frame(0.02f);
  EXPECT_EQ(s->log.back(), "e");
  EXPECT_EQ(rt.sequences().count(), 0u);
}

TEST(Sequences, EndWithTheirObject) {
  Runtime rt;
  GameObject* o = rt.createObject("a");
  auto* s = o->addComponent<Steps>();
  s->startSequence(s->outer());
  EXPECT_EQ(rt.sequences().count(), 1u);
  rt.destroy(o);
  rt.frame(0.02f);
  EXPECT_EQ(rt.sequences().count(), 0u);
  for (int i = 0; i < 50; ++i) rt.frame(0.02f);  // nothing resumes a destroyed frame
}

TEST(Sequences, StopWhenTheirObjectIsDeactivated) {
  Runtime rt;
  GameObject* o = rt.createObject("a");
  auto* s = o->addComponent<Steps>();
  s->startSequence(s->outer());
  o->setActive(false);
  EXPECT_EQ(rt.sequences().count(), 0u);
  o->setActive(true);
  // One second of frames: a sequence revived by reactivation would have logged its next entry by
  // now.
  for (int i = 0; i < 50; ++i) rt.frame(0.02f);
  EXPECT_EQ(s->log, (std::vector<std::string>{"a@0"}));
}

TEST(Sequences, CannotStartOnAnInactiveObject) {
  Runtime rt;
  GameObject* o = rt.createObject("a");
  auto* s = o->addComponent<Steps>();
  o->setActive(false);
  // outer() is still called here, so the empty log also shows that creating a sequence runs none
  // of its body.
  EXPECT_EQ(s->startSequence(s->outer()), 0u);
  EXPECT_TRUE(s->log.empty());
}

TEST(Sequences, AnOperationReturningASequenceStartsIt) {
  Runtime rt;
  auto* s = rt.createObject("a")->addComponent<Steps>();
  OperationTable table;
  OperationBuilder<Steps>(table).add("outer", &Steps::outer);
  EXPECT_EQ(table.call(*s, "outer", {}), CallStatus::Ok);
  EXPECT_EQ(rt.sequences().count(), 1u);
  EXPECT_EQ(s->log.size(), 1u);
}
