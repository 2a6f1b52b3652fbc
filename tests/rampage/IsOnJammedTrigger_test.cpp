/*
 * Checks when a stuck character's trigger fires, by stepping a small simulated world and watching
 * the trigger's flags, the state machine, the patrol index and the captured log. The first three
 * tests use walkTo, where a jam leads out of the walking state. The last two use patrolling, where
 * a jam moves the guard on to its next point. Both helpers finish the wiring of states and trigger
 * before the test advances time.
 */
#include "rampage/IsOnJammedTrigger.h"

#include <gtest/gtest.h>

#include "platform/ai/PatrolState.h"
#include "platform/ai/AiWorld.h"
#include "platform/core/Log.h"
#include "rampage/SetPatrolPoints.h"

using namespace stomp;
using stomp::testing::AiWorld;

namespace {

// Walks to one point and stays there.
class GoTo : public AIState {
  STOMP_COMPONENT(GoTo)
 public:
  Vec3 target{0.0f};
  void enter(AIStateMachine& m) override {
    // The destination is set only on entry, so nothing renews it once the walker stops. The null
    // check serves walkTo with withAgent false.
    if (NavAgent* a = m.agent()) a->setDestination(target);
  }
};

class Idle : public AIState {
  STOMP_COMPONENT(Idle)
};

struct Walker {
  GameObject* obj;
  AIStateMachine* fsm;
  IsOnJammedTrigger* jam;
};

// A character walking from (-10, -10) to `target`, its jam trigger leading to an idle state.
Walker walkTo(AiWorld& w, const Vec3& target, bool withAgent = true) {
  GameObject* c = w.character(Vec3(-10, 0, -10), "Walker", withAgent);
  GameObject* holder = AiWorld::states(c);
  auto* go = holder->addComponent<GoTo>();
  go->target = target;
  // Idle is given no triggers, so the machine has no transition out of it and stateChanges above
  // zero means the jam fired.
  auto* idle = holder->addComponent<Idle>();
  auto* jam = holder->addComponent<IsOnJammedTrigger>();
  jam->transition = idle;
  go->triggers = {jam};
  auto* fsm = c->getComponent<AIStateMachine>();
  fsm->initialState = go;
  return {c, fsm, jam};
}

// A patrolling character; its points are children of a "Points" object.
struct Patroller {
  GameObject* obj;
  PatrolState* patrol;
  IsOnJammedTrigger* jam;
};
Patroller patrolling(AiWorld& w, const std::vector<Vec3>& points) {
  GameObject* parent = w.rt.createObject("Points");
  for (const Vec3& p : points) w.rt.createObject("Point", parent)->transform().setPosition(p);
  w.rt.beginBuild();
  GameObject* c = w.character(Vec3(-10, 0, -10), "Guard");
  GameObject* holder = AiWorld::states(c);
  auto* patrol = holder->addComponent<PatrolState>();
  auto* jam = holder->addComponent<IsOnJammedTrigger>();
  jam->IsPatrol = true;
  // The transition leads back to the patrol state itself, so firing does not take the guard off
  // patrol.
  jam->transition = patrol;
  patrol->triggers = {jam};
  c->getComponent<AIStateMachine>()->initialState = patrol;
  c->addComponent<SetPatrolPoints>()->patrolPoints = parent;
  w.rt.endBuild();
  return {c, patrol, jam};
}

}  // namespace

TEST(IsOnJammedTrigger, SaysNothingAndNeverFiresInTheFirstSecond) {
  AiWorld w;
  LogCapture log;
  // Already at its destination: stuck from the first frame.
  Walker c = walkTo(w, Vec3(-10, 0, -10));
  // Returning false makes the run last the full 0.95 s; the further 0.2 s below brings it to 1.15
  // s, past the one-second mark.
  w.runUntil(0.95f, [&] {
    EXPECT_FALSE(c.jam->evaluate(*c.fsm));
    return false;
  });
  EXPECT_TRUE(c.jam->start);
  EXPECT_EQ(log.count("zaseknuti"), 0);
  EXPECT_EQ(c.fsm->stateChanges, 0);
  w.run(0.2f);
  EXPECT_FALSE(c.jam->start);
  EXPECT_EQ(log.count("] zaseknuti"), 1);
}

TEST(IsOnJammedTrigger, ACharacterThatArrivesOffPatrolLogsStuckOnceAndFiresFromThenOn) {
  AiWorld w;
  LogCapture log;
  Walker c = walkTo(w, Vec3(10, 0, -10));
  const bool fired = w.runUntil(20.0f, [&] { return c.fsm->stateChanges > 0; });
  ASSERT_TRUE(fired);
  EXPECT_LT(glm::distance(c.obj->transform().position(), Vec3(10, 0, -10)), 0.6f) << "fired before arriving";
  EXPECT_TRUE(c.jam->jammed);
  EXPECT_TRUE(c.jam->hasNavMeshAgent);
  // It keeps firing on every evaluation, but the episode is logged once.
  for (int i = 0; i < 120; ++i) {
    EXPECT_TRUE(c.jam->evaluate(*c.fsm));
    w.run(1.0f / 60.0f);
  }
  EXPECT_EQ(log.count("] zaseknuti"), 1);
  EXPECT_EQ(log.count("bod vedle"), 0);
}

TEST(IsOnJammedTrigger, WithoutANavigationAgentItNeverFires) {
  AiWorld w;
  LogCapture log;
  Walker c = walkTo(w, Vec3(10, 0, -10), false);
  // Three seconds is well past the silent first second, so the missing agent is what keeps the
  // trigger quiet here.
  w.run(3.0f);
  EXPECT_FALSE(c.jam->hasNavMeshAgent);
  EXPECT_FALSE(c.jam->evaluate(*c.fsm));
  EXPECT_EQ(log.lines().size(), 0u);
}

TEST(IsOnJammedTrigger, APatrolSkipsAPointInsideAHouseOnceAndGoesOnToTheNext) {
  AiWorld w;
  LogCapture log;
  // The second point is inside the house in the middle of the yard.
  Patroller g = patrolling(w, {Vec3(-10, 0, 10), Vec3(0, 0, 0), Vec3(10, 0, 10), Vec3(10, 0, -10)});
  ASSERT_EQ(g.patrol->points.size(), 4u);
  std::vector<int> walked;
  w.runUntil(60.0f, [&] {
    // Records the index only when it changes, giving the order of points headed for. The run ends
    // once index 3 is appended, the moment the guard gives up index 2, which is why its distance
    // to the third point is measured below.
    if (walked.empty() || walked.back() != g.patrol->current) walked.push_back(g.patrol->current);
    return walked.size() >= 4;
  });
  EXPECT_EQ(walked, (std::vector<int>{0, 1, 2, 3})) << "a point was skipped or the patrol stalled";
  EXPECT_EQ(log.count("bod vedle patrol"), 1);
  EXPECT_FALSE(g.jam->jammed);
  EXPECT_LT(glm::distance(g.obj->transform().position(), Vec3(10, 0, 10)), 1.0f) << "left the third point early";
}

TEST(IsOnJammedTrigger, AnotherCheckWhileTheNextPathIsPlannedDoesNotSkipIt) {
  AiWorld w;
  LogCapture log;
  Patroller g = patrolling(w, {Vec3(0, 0, 0), Vec3(10, 0, 10), Vec3(10, 0, -10)});
  // The unreachable point comes first here, so the run stops as soon as its skip is logged, with
  // the index just moved from 0 to 1.
  ASSERT_TRUE(w.runUntil(10.0f, [&] { return log.count("bod vedle patrol") == 1; }));
  ASSERT_EQ(g.patrol->current, 1);
  // The two direct calls below prove something only while the new path is still pending, so this
  // is asserted first.
  ASSERT_TRUE(g.obj->getComponent<NavAgent>()->pathPending());
  // The old path's partial status is still what the agent reports while it plans.
  g.jam->CheckJamming();
  g.jam->CheckJamming();
  EXPECT_EQ(g.patrol->current, 1);
  EXPECT_EQ(log.count("bod vedle patrol"), 1);
}
