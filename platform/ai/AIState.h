#pragma once
// A state of an AI state machine (walk, patrol, flee …). States live on the machine's object or
// on its children (a "States" holder); while a state's object is inactive the machine halts.
// Each evaluation the current state asks its triggers in order; the first that fires switches
// the machine to that trigger's transition state.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace stomp {

class AIStateMachine;
class AITrigger;

class AIState : public Component {
 public:
  std::vector<Ref<AITrigger>> triggers;

  virtual void enter(AIStateMachine&) {}
  virtual void tick(AIStateMachine&) {}
  virtual void exit(AIStateMachine&) {}
};

}  // namespace stomp
