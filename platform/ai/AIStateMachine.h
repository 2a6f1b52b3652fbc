#pragma once
// The AI state machine of a town character: the current state ticks and asks its triggers
// each frame. It carries the character's health value (0 knocked down, 2 alive); at 0 the
// machine halts and the character's navigation agent stands still.
#include <memory>

#include "platform/ai/AIState.h"
#include "platform/ai/ObjectFinder.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace stomp {

class NavAgent;

/// Runs a town character's AI states and carries its health.
class AIStateMachine : public Component {
  STOMP_COMPONENT(AIStateMachine)
 public:
  /// Lists health and the count of state changes for scripts and dumps.
  static void registerFields(FieldBuilder<AIStateMachine>& f) {
    f.add("health", &AIStateMachine::health).add("stateChanges", &AIStateMachine::stateChanges);
  }
  /// A machine with a finder of its own.
  AIStateMachine() : finder(std::make_unique<ObjectFinder>()) {}

  /// 2 alive, 0 knocked down (the machine halts).
  float health = 2.0f;
  /// The state it starts in.
  Ref<AIState> initialState;
  /// Finds what the states and triggers look for (the dinosaur).
  std::unique_ptr<ObjectFinder> finder;
  /// How many times the state has changed.
  int stateChanges = 0;

  /// The state running now; null before the start.
  AIState* current() const { return current_.get(); }
  /// The navigation agent on its object; null when there is none.
  NavAgent* agent() const;
  /// Leaves the current state for `next` (nothing when it is already current or null).
  void changeState(AIState* next);

  void start() override;
  void update() override;

 private:
  Ref<AIState> current_;
  bool halted_ = false;
  mutable Ref<NavAgent> agent_;
};

}  // namespace stomp
