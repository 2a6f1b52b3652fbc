#pragma once
// Strolls between random points of one area of the surface near the character (pavements for
// pedestrians), resting a moment at each; paths may cross other areas (roads) on the way.
#include "platform/ai/AIState.h"
#include "platform/ai/NavMesh.h"

namespace stomp {

/// Strolls between random points of one area near the character, resting at each.
class WanderState : public AIState {
  STOMP_COMPONENT(WanderState)
 public:
  /// Walking speed of the agent.
  float speed = 1.6f;
  /// How far from where it stands a new point may be.
  float radius = 25.0f;
  /// Rest at each point, drawn between restMin and restMax seconds.
  float restMin = 0.5f, restMax = 3.0f;
  /// The area its points are in (pavements).
  uint8_t area = kNavAreaGround;

  void enter(AIStateMachine& m) override;
  void tick(AIStateMachine& m) override;

 private:
  float rest_ = 0.0f;
};

}  // namespace stomp
