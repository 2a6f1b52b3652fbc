/*
 * Compares the character's layer with that of each transform found, stopping at the first match;
 * none found gives false.
 */
#include "rampage/InSameLayerTrigger.h"

#include "platform/ai/AIStateMachine.h"

namespace stomp {

bool InSameLayerTrigger::evaluate(AIStateMachine& m) {
  const int layer = m.gameObject().layer();
  for (const Transform* t : finder->transforms(runtime()))
    if (t->gameObject().layer() == layer) return true;
  return false;
}

}  // namespace stomp
