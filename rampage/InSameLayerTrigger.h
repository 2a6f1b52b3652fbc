#pragma once
// Fires when any object its finder finds is on the character's layer.
#include "platform/ai/AITrigger.h"

namespace stomp {

class InSameLayerTrigger : public AITrigger {
  STOMP_COMPONENT(InSameLayerTrigger)
 public:
  std::string displayName() const override { return "In Same Layer"; }
  bool evaluate(AIStateMachine& m) override;
};

}  // namespace stomp
