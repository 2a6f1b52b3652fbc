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

/// Base of an AI state; the machine calls enter, tick and exit.
class AIState : public Component {
 public:
  /// Asked in order each evaluation; the first that fires switches to its transition.
  std::vector<Ref<AITrigger>> triggers;

  /// When the machine switches to this state.
  virtual void enter(AIStateMachine&) {}
  /// Each frame while this state is current.
  virtual void tick(AIStateMachine&) {}
  /// When the machine leaves this state.
  virtual void exit(AIStateMachine&) {}
};

}  // namespace stomp
