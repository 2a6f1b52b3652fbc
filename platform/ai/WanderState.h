#pragma once
// Strolls between random points of one area of the surface near the character (pavements for
// pedestrians), resting a moment at each; paths may cross other areas (roads) on the way.
#include "platform/ai/AIState.h"
#include "platform/ai/NavMesh.h"

namespace stomp {

class WanderState : public AIState {
  STOMP_COMPONENT(WanderState)
 public:
  float speed = 1.6f;
  float radius = 25.0f;
  float restMin = 0.5f, restMax = 3.0f;
  uint8_t area = kNavAreaGround;

  void enter(AIStateMachine& m) override;
  void tick(AIStateMachine& m) override;

 private:
  float rest_ = 0.0f;
};

}  // namespace stomp
