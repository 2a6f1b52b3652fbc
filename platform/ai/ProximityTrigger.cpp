/*
 * Tests whether some found object is strictly nearer than distance, ignoring height, and compares
 * that with whenNear; finding nothing counts as not near.
 */
#include "platform/ai/ProximityTrigger.h"

#include "platform/ai/AIStateMachine.h"

namespace stomp {

bool ProximityTrigger::evaluate(AIStateMachine& m) {
  const Vec3 at = m.transform().position();
  bool near = false;
  for (const Transform* t : finder->transforms(runtime())) {
    const Vec3 d = t->position() - at;
    if (d.x * d.x + d.z * d.z < distance * distance) {
      near = true;
      break;
    }
  }
  return near == whenNear;
}

}  // namespace stomp
