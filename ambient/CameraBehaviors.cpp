#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "ambient/CameraBehaviors.h"

#include <algorithm>

#include "platform/input/Input.h"

namespace stomp {

void CameraBehaviors::registerFields(FieldBuilder<CameraBehaviors>& fields) {
  fields.add("speedX", &CameraBehaviors::speedX)
      .add("speedZ", &CameraBehaviors::speedZ)
      .add("dest_speedX", &CameraBehaviors::dest_speedX)
      .add("dest_speedZ", &CameraBehaviors::dest_speedZ);
}

void CameraBehaviors::update() {
  const Input& in = runtime().input();
  pan(in.getAxis("Horizontal"), in.getAxis("Vertical"));
}

void CameraBehaviors::pan(float horizontal, float vertical) {
  dest_speedX = horizontal;
  dest_speedZ = vertical;
  speedX = std::clamp(speedX + (dest_speedX - speedX) * breakSpeed, -maxSpeed, maxSpeed);
  speedZ = std::clamp(speedZ + (dest_speedZ - speedZ) * breakSpeed, -maxSpeed, maxSpeed);
  Vec3 p = transform().position();
  // Raise, then lower, each with its own bound: equal bounds pin the axis.
  if (!InvertX) {
    p.x += speedX;
    if (p.x < BoundLeft) p.x = BoundLeft;
    if (p.x > BoundRight) p.x = BoundRight;
  } else {
    p.x -= speedX;
    if (p.x > BoundLeft) p.x = BoundLeft;
    if (p.x < BoundRight) p.x = BoundRight;
  }
  if (!InvertZ) {
    p.z += speedZ;
    if (p.z < BoundTop) p.z = BoundTop;
    if (p.z > BoundBottom) p.z = BoundBottom;
  } else {
    p.z -= speedZ;
    if (p.z > BoundTop) p.z = BoundTop;
    if (p.z < BoundBottom) p.z = BoundBottom;
  }
  transform().setPosition(p);
}

}  // namespace stomp
