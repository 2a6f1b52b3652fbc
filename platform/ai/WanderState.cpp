/*
 * Keeps an agent strolling: enter() sets its speed and drops the old path, and tick() waits until
 * no path is left, rests, then picks a new point.
 */
#include "platform/ai/WanderState.h"

#include "platform/ai/AIStateMachine.h"
#include "platform/ai/NavAgent.h"
#include "platform/ai/NavCrowd.h"

namespace stomp {

void WanderState::enter(AIStateMachine& m) {
  if (NavAgent* a = m.agent()) {
    a->speed = speed;
    a->resetPath();
  }
  rest_ = 0.0f;
}

void WanderState::tick(AIStateMachine& m) {
  NavAgent* a = m.agent();
  if (!a || a->pathPending() || a->hasPath()) return;
  rest_ -= runtime().time().deltaTime;
  if (rest_ > 0.0f) return;
  NavCrowd* crowd = a->crowd();
  if (!crowd || !crowd->mesh()) return;
  Vec3 goal;
  if (crowd->mesh()->randomPointAround(runtime().random(), a->surfacePosition(), radius, area, &goal))
    a->setDestination(goal);
  // Drawn even when no point was found, so the search is not repeated every frame.
  rest_ = runtime().random().range(restMin, restMax);
}

}  // namespace stomp
