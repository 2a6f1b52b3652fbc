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

class AIStateMachine : public Component {
  STOMP_COMPONENT(AIStateMachine)
 public:
  static void registerFields(FieldBuilder<AIStateMachine>& f) {
    f.add("health", &AIStateMachine::health).add("stateChanges", &AIStateMachine::stateChanges);
  }
  AIStateMachine() : finder(std::make_unique<ObjectFinder>()) {}

  float health = 2.0f;
  Ref<AIState> initialState;
  std::unique_ptr<ObjectFinder> finder;
  int stateChanges = 0;

  AIState* current() const { return current_.get(); }
  NavAgent* agent() const;
  void changeState(AIState* next);

  void start() override;
  void update() override;

 private:
  Ref<AIState> current_;
  bool halted_ = false;
  mutable Ref<NavAgent> agent_;
};

}  // namespace stomp
