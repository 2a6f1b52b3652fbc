/*
 * On awake, has the finder of each state machine present cache its transforms for the three listed
 * cache points.
 */
#include "rampage/CachePlayerTagsOnAwake.h"

#include "platform/ai/AIStateMachine.h"

namespace stomp {

void CachePlayerTagsOnAwake::awake() {
  for (AIStateMachine* m : runtime().findComponents<AIStateMachine>())
    for (CachePoint p : {CachePoint::OnCreation, CachePoint::OnStateChange, CachePoint::EveryFrame})
      m->finder->cacheTransforms(runtime(), p);
}

}  // namespace stomp
