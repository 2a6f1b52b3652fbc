#pragma once
// Always fires: a bare transition.
#include "platform/ai/AITrigger.h"

namespace stomp {

class TriggerSkeleton : public AITrigger {
  STOMP_COMPONENT(TriggerSkeleton)
 public:
  std::string displayName() const override { return "Skeleton"; }
  bool evaluate(AIStateMachine&) override { return true; }
};

}  // namespace stomp
