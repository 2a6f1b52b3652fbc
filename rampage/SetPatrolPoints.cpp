/*
 * Gives the patrol state below this object its points, but only when the points' parent and an
 * AIStateMachine both exist.
 */
#include "rampage/SetPatrolPoints.h"

#include "platform/ai/AIStateMachine.h"
#include "platform/ai/PatrolState.h"

namespace stomp {

void SetPatrolPoints::awake() {
  GameObject* parent = patrolPoints.get();
  if (!parent || !gameObject().getComponent<AIStateMachine>()) return;
  if (auto* patrol = gameObject().getComponentInChildren<PatrolState>(true)) patrol->setPatrolPoints(parent->transform());
}

}  // namespace stomp
