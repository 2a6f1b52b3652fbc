/*
 * Cycles an agent through stored positions, advancing on entry, on arrival or by message. Since
 * current survives leaving the state, re-entry heads for the following point.
 */
#include "platform/ai/PatrolState.h"

#include "platform/ai/AIStateMachine.h"
#include "platform/ai/NavAgent.h"

namespace stomp {

void PatrolState::setPatrolPoints(const Transform& parent) {
  points.clear();
  for (int i = 0; i < parent.childCount(); ++i) points.push_back(parent.child(i)->position());
  current = -1;
}

NavAgent* PatrolState::agent() {
  AIStateMachine* m = gameObject().getComponentInParent<AIStateMachine>();
  return m ? m->agent() : nullptr;
}

void PatrolState::GetNextPatrolPoint() {
  NavAgent* a = agent();
  if (!a || points.empty()) return;
  // From -1 this gives 0; with 3 points, 2 wraps to 0.
  current = (current + 1) % static_cast<int>(points.size());
  a->setDestination(points[static_cast<size_t>(current)]);
}

void PatrolState::enter(AIStateMachine& m) {
  if (NavAgent* a = m.agent()) a->speed = speed;
  GetNextPatrolPoint();
}

// A Partial or Invalid path does not count as arrival, so the patrol waits there for a message or
// re-entry.
void PatrolState::tick(AIStateMachine& m) {
  NavAgent* a = m.agent();
  // Arrived (the agent drops its path within its stopping distance): on to the next point.
  if (a && current >= 0 && !a->pathPending() && !a->hasPath() && a->pathStatus() == PathStatus::Complete)
    GetNextPatrolPoint();
}

}  // namespace stomp
