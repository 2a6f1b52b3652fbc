#pragma once
// Runs from the nearest object its finder finds (the dinosaur): toward a point of the surface
// away from it, chosen again every moment so the character turns as the threat moves.
#include <memory>

#include "platform/ai/AIState.h"
#include "platform/ai/ObjectFinder.h"

namespace stomp {

class FleeState : public AIState {
  STOMP_COMPONENT(FleeState)
 public:
  FleeState() : finder(std::make_unique<ObjectFinder>()) {}

  std::unique_ptr<ObjectFinder> finder;
  float speed = 4.5f;
  float runLength = 10.0f;
  float replanSeconds = 0.5f;

  void enter(AIStateMachine& m) override;
  void tick(AIStateMachine& m) override;

 private:
  float replan_ = 0.0f;
};

}  // namespace stomp
