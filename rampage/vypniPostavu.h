#pragma once
// A pedestrian that a dinosaur knocks down: hidden, frozen and harmless for 10 s, then back on
// its feet at its parent's position.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace stomp {

class AIStateMachine;

class vypniPostavu : public Component {
  STOMP_COMPONENT(vypniPostavu)
 public:
  static void registerOperations(OperationBuilder<vypniPostavu>& ops) {
    ops.add("vypni", &vypniPostavu::vypni).add("zapni", &vypniPostavu::zapni).add("Health", &vypniPostavu::Health);
  }

  ObjectRef child;          // its first two children are hidden while the pedestrian is down
  Ref<AIStateMachine> fsm;  // the pedestrian's AI state machine, whose health is set

  void awake() override;
  void vypni();
  void zapni();
  void Health();

 private:
  void showBody(bool on);
};

}  // namespace stomp
