#pragma once
// Fires when an object its finder finds comes within `distance` of the character (or, with
// whenNear false, once none is within it).
#include "platform/ai/AITrigger.h"

namespace stomp {

/// Fires when something its finder finds is within `distance` (or, with whenNear false, once nothing is).
class ProximityTrigger : public AITrigger {
  STOMP_COMPONENT(ProximityTrigger)
 public:
  /// Radius it looks within.
  float distance = 8.0f;
  /// Fires when something is near; false: when nothing is.
  bool whenNear = true;

  std::string displayName() const override { return whenNear ? "Near" : "Far"; }
  bool evaluate(AIStateMachine& m) override;
};

}  // namespace stomp
