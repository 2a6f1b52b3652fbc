#pragma once
// Pans a camera over a bounded rectangle from the two input axes, easing the pan speed. The
// speeds are distances per frame; an inverted axis swaps the roles of its two bounds.
#include "platform/core/Component.h"

namespace stomp {

class CameraBehaviors : public Component {
  STOMP_COMPONENT(CameraBehaviors)
 public:
  static void registerFields(FieldBuilder<CameraBehaviors>& fields);

  float maxSpeed = 1.0f;
  float breakSpeed = 0.1f;
  float BoundTop = 0.0f, BoundBottom = 0.0f;
  float BoundLeft = 0.0f, BoundRight = 0.0f;
  bool InvertX = false, InvertZ = false;
  float dest_speedX = 0.0f, dest_speedZ = 0.0f;
  float speedX = 0.0f, speedZ = 0.0f;

  void update() override;
  // One frame with the given stick.
  void pan(float horizontal, float vertical);
};

}  // namespace stomp
