/*
 * Characters from AiWorld are put through the state machine and its flee, wander and patrol states
 * by running simulated frames at 60 per second. States and triggers are components on the
 * character's "States" child, while the machine and the NavAgent sit on the character itself. Each
 * test sets initialState before the first frame runs, then judges the outcome by positions, tick
 * counts or the current state.
 */
#include "platform/ai/AIStateMachine.h"

#include <gtest/gtest.h>

#include "AiWorld.h"
#include "platform/ai/FleeState.h"
#include "platform/ai/PatrolState.h"
#include "platform/ai/ProximityTrigger.h"
#include "platform/ai/WanderState.h"

using namespace stomp;
using stomp::testing::AiWorld;

namespace {

// Counts ticks and entries of a state.
class CountingState : public AIState {
  STOMP_COMPONENT(CountingState)
 public:
  int ticks = 0, entries = 0;
  void enter(AIStateMachine&) override { ++entries; }
  void tick(AIStateMachine&) override { ++ticks; }
};

}  // namespace

TEST(AIStateMachine, TheFirstFiringTriggerSwitchesStateAndHealthZeroHaltsIt) {
  AiWorld w;
  GameObject* c = w.character(Vec3(-10, 0, -10));
  GameObject* holder = AiWorld::states(c);
  auto* calm = holder->addComponent<CountingState>();
  auto* scared = holder->addComponent<CountingState>();
  auto* near = holder->addComponent<ProximityTrigger>();
  near->finder->tags = {"Player"};
  near->distance = 5.0f;
  near->transition = scared;
  // Only calm carries the trigger, so once the machine is in scared nothing here leads it back.
  calm->triggers = {near};
  auto* fsm = c->getComponent<AIStateMachine>();
  fsm->initialState = calm;
  GameObject* dino = w.rt.createObject("Dino");
  dino->setTag("Player");
  // About 28 units from the character, well outside the trigger distance of 5. The later move to x
  // = -8 leaves a gap of 2.
  dino->transform().setPosition(Vec3(10, 0, 10));
  w.run(0.5f);
  EXPECT_EQ(fsm->current(), calm);
  // Half a second is 30 frames, so more than 20 ticks means about one per frame with some slack.
  EXPECT_GT(calm->ticks, 20);
  dino->transform().setPosition(Vec3(-8, 0, -10));
  w.run(0.1f);
  EXPECT_EQ(fsm->current(), scared);
  EXPECT_EQ(scared->entries, 1);
  fsm->health = 0.0f;
  // Health at zero freezes the current state without leaving it: ticks stand still and the agent
  // stops, and raising health again resumes both.
  const int ticks = scared->ticks;
  w.run(0.5f);
  EXPECT_EQ(scared->ticks, ticks);
  EXPECT_TRUE(c->getComponent<NavAgent>()->isStopped());
  fsm->health = 2.0f;
  w.run(0.1f);
  EXPECT_GT(scared->ticks, ticks);
  EXPECT_FALSE(c->getComponent<NavAgent>()->isStopped());
  holder->setActive(false);
  w.run(0.1f);
  EXPECT_TRUE(c->getComponent<NavAgent>()->isStopped()) << "with its states switched off the character stands";
}

TEST(FleeState, RunsFromTheDinosaur) {
  AiWorld w;
  GameObject* c = w.character(Vec3(-10, 0, -10));
  auto* flee = AiWorld::states(c)->addComponent<FleeState>();
  flee->finder->tags = {"Player"};
  c->getComponent<AIStateMachine>()->initialState = flee;
  GameObject* dino = w.rt.createObject("Dino");
  dino->setTag("Player");
  dino->transform().setPosition(Vec3(-6, 0, -10));
  w.run(0.2f);
  // The starting gap is taken after 0.2 seconds, once fleeing has had time to begin, so the 3
  // units must be gained in the two seconds that follow.
  const float before = glm::distance(c->transform().position(), dino->transform().position());
  w.run(2.0f);
  EXPECT_GT(glm::distance(c->transform().position(), dino->transform().position()), before + 3.0f);
}

TEST(WanderState, StrollsToPointsOnTheSurface) {
  AiWorld w;
  GameObject* c = w.character(Vec3(-10, 0, -10));
  auto* walk = AiWorld::states(c)->addComponent<WanderState>();
  // Equal limits fix the rest at 0.2 seconds, which leaves most of the 15 seconds for walking.
  walk->restMin = walk->restMax = 0.2f;
  c->getComponent<AIStateMachine>()->initialState = walk;
  const Vec3 start = c->transform().position();
  float farthest = 0.0f;
  // The callback returns false to use up the whole time, so the house check runs on every frame
  // and not just at the end.
  w.runUntil(15.0f, [&] {
    farthest = std::max(farthest, glm::distance(start, c->transform().position()));
    EXPECT_FALSE(stomp::testing::insideHouse(c->transform().position()));
    return false;
  });
  EXPECT_GT(farthest, 4.0f);
}

TEST(PatrolState, WalksItsPointsInOrderAndLoops) {
  AiWorld w;
  GameObject* c = w.character(Vec3(-10, 0, -10));
  auto* patrol = AiWorld::states(c)->addComponent<PatrolState>();
  patrol->points = {Vec3(10, 0, -10), Vec3(10, 0, 10)};
  c->getComponent<AIStateMachine>()->initialState = patrol;
  std::vector<int> visited;
  w.runUntil(40.0f, [&] {
    // Only changes of the target index are recorded. Seeing 0, 1, 0, 1 proves the wrap from the
    // last point back to the first, and a patrol that stalls leaves a shorter list, which fails
    // the comparison.
    if (visited.empty() || visited.back() != patrol->current) visited.push_back(patrol->current);
    return visited.size() >= 4;
  });
  EXPECT_EQ(visited, (std::vector<int>{0, 1, 0, 1}));
}
