#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "ambient/CameraBehaviors.h"

#include <algorithm>

#include "platform/input/Input.h"

namespace stomp {

namespace {
// One axis: moved by `speed` (against it when inverted), then held at the first bound, then
// at the second, each on its own side: equal bounds pin the axis. Inverted, the sides swap.
void moveWithin(float& v, float speed, bool invert, float first, float second) {
  v += invert ? -speed : speed;
  if (invert ? v > first : v < first) v = first;
  if (invert ? v < second : v > second) v = second;
}
}  // namespace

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
  moveWithin(p.x, speedX, InvertX, BoundLeft, BoundRight);
  moveWithin(p.z, speedZ, InvertZ, BoundTop, BoundBottom);
  transform().setPosition(p);
}

}  // namespace stomp
