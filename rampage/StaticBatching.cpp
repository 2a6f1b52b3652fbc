/*
 * Gathers the objects to merge, then keeps and logs the counts that the merge returns.
 */
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "rampage/StaticBatching.h"

#include "platform/core/Log.h"
#include "platform/render/StaticMerge.h"

namespace stomp {

void StaticBatching::start() {
  std::vector<GameObject*> objects;
  for (const ObjectRef& r : gos)
    if (GameObject* o = r.get()) objects.push_back(o);
  // Tests the list itself: if it has entries but they are all null, the children are not used
  // instead.
  if (gos.empty()) objects = gameObject().children();
  const StaticMergeResult r = mergeStatic(runtime(), gameObject(), objects);
  renderersMerged = r.renderersMerged;
  meshesMade = r.meshesMade;
  Log::info("static batching: " + std::to_string(renderersMerged) + " renderers into " + std::to_string(meshesMade));
}

}  // namespace stomp
