#pragma once
// Runs from the nearest object its finder finds (the dinosaur): toward a point of the surface
// away from it, chosen again every moment so the character turns as the threat moves.
#include <memory>

#include "platform/ai/AIState.h"
#include "platform/ai/ObjectFinder.h"

namespace stomp {

/// Runs from the nearest object its finder finds, choosing a goal away from it again and again.
class FleeState : public AIState {
  STOMP_COMPONENT(FleeState)
 public:
  /// A state with a finder of its own.
  FleeState() : finder(std::make_unique<ObjectFinder>()) {}

  /// Finds what to run from.
  std::unique_ptr<ObjectFinder> finder;
  /// Running speed of the agent.
  float speed = 4.5f;
  /// How far ahead each goal is chosen.
  float runLength = 10.0f;
  /// Seconds between new goals.
  float replanSeconds = 0.5f;

  void enter(AIStateMachine& m) override;
  void tick(AIStateMachine& m) override;

 private:
  float replan_ = 0.0f;
};

}  // namespace stomp
