#pragma once
// Turns its object about the vertical axis, so a flock placed off-centre under it circles.
#include "platform/core/Component.h"

namespace stomp {

class SwarmCenter : public Component {
  STOMP_COMPONENT(SwarmCenter)
 public:
  float speed = 0.0f;  // degrees per second
  void start() override;
  void update() override;
};

}  // namespace stomp
