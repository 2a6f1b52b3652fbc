#pragma once
// Fires when an object its finder finds comes within `distance` of the character (or, with
// whenNear false, once none is within it).
#include "platform/ai/AITrigger.h"

namespace stomp {

class ProximityTrigger : public AITrigger {
  STOMP_COMPONENT(ProximityTrigger)
 public:
  float distance = 8.0f;
  bool whenNear = true;

  std::string displayName() const override { return whenNear ? "Near" : "Far"; }
  bool evaluate(AIStateMachine& m) override;
};

}  // namespace stomp
