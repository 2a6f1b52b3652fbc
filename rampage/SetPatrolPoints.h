#pragma once
// Hands the patrol state of the object's AI state machine its patrol points: the children of
// `patrolPoints`.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace stomp {

class SetPatrolPoints : public Component {
  STOMP_COMPONENT(SetPatrolPoints)
 public:
  ObjectRef patrolPoints;

  void awake() override;
};

}  // namespace stomp
