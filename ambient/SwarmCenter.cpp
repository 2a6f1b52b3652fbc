/*
 * Gives the object a random heading in start, then turns it by speed times the frame time in each
 * update, so the rate does not depend on the frame rate.
 */
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "ambient/SwarmCenter.h"

#include "platform/core/Random.h"
#include "platform/core/Transform.h"

namespace stomp {

void SwarmCenter::start() {
  transform().setRotation(transform().rotation() * angleAxis(runtime().random().range(0.0f, 360.0f), Vec3(0, 1, 0)));
}

void SwarmCenter::update() {
  transform().setRotation(transform().rotation() * angleAxis(speed * runtime().time().deltaTime, Vec3(0, 1, 0)));
}

}  // namespace stomp
