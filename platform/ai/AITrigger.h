#pragma once
// A trigger: asked by the current state, on each evaluation, whether to switch to its
// transition state. Each trigger has an object finder of its own.
#include <memory>
#include <string>

#include "platform/ai/AIState.h"
#include "platform/ai/ObjectFinder.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace stomp {

class AIStateMachine;

/// Base of a trigger: when evaluate() fires, the machine switches to `transition`.
class AITrigger : public Component {
 public:
  /// A trigger with a finder of its own.
  AITrigger() : finder(std::make_unique<ObjectFinder>()) {}

  /// The state the machine switches to when this fires.
  Ref<AIState> transition;
  /// Finds what the trigger looks for.
  std::unique_ptr<ObjectFinder> finder;

  /// A readable name of the kind of trigger.
  virtual std::string displayName() const = 0;
  /// Once, when the machine starts.
  virtual void initialise(AIStateMachine&) {}
  /// True to fire.
  virtual bool evaluate(AIStateMachine&) = 0;
};

}  // namespace stomp
