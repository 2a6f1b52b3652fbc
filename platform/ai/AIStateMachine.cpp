/*
 * Each frame settles whether the character is halted, ticks the current state and then lets at
 * most one trigger move it on. After start(), switches go through changeState, which fixes the
 * order of exit, switch, finder refresh and enter.
 */
#include "platform/ai/AIStateMachine.h"

#include "platform/ai/AIState.h"
#include "platform/ai/AITrigger.h"
#include "platform/ai/NavAgent.h"

namespace stomp {

NavAgent* AIStateMachine::agent() const {
  if (!agent_) agent_ = gameObject().getComponent<NavAgent>();
  return agent_.get();
}

void AIStateMachine::start() {
  for (AIState* s : gameObject().getComponentsInChildren<AIState>(true))
    for (auto& t : s->triggers)
      if (AITrigger* trig = t.get()) trig->initialise(*this);
  if (AIState* first = initialState.get()) {
    current_ = first;
    first->enter(*this);
  }
}

void AIStateMachine::changeState(AIState* next) {
  AIState* was = current_.get();
  if (!next || next == was) return;
  if (was) was->exit(*this);
  // Set before enter runs, so the new state already finds itself as current().
  current_ = next;
  ++stateChanges;
  finder->cacheTransforms(runtime(), CachePoint::OnStateChange);
  next->enter(*this);
}

void AIStateMachine::update() {
  NavAgent* nav = agent();
  AIState* s = current_.get();
  // Knocked down, or its states switched off from afar: the character stands still.
  const bool halted = health <= 0.0f || (s && !s->gameObject().activeInHierarchy());
  // Only on a change, so that others may stop the agent too.
  if (nav && halted != halted_) nav->setStopped(halted);
  halted_ = halted;
  if (halted || !s) return;
  finder->cacheTransforms(runtime(), CachePoint::EveryFrame);
  s->tick(*this);
  // The tick may have switched states itself; the old state's triggers must not then fire.
  if (current_.get() != s) return;
  for (auto& t : s->triggers) {
    AITrigger* trig = t.get();
    if (!trig || !trig->enabled() || !trig->evaluate(*this)) continue;
    // The first trigger to fire ends the round, even when its transition is null or the current
    // state and nothing changes.
    changeState(trig->transition.get());
    break;
  }
}

}  // namespace stomp
