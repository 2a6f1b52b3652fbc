#pragma once
// Static batching: the mesh renderers under some objects that share a material become one
// mesh per material, drawn by a new child of the root, so the frame draws one batch where it
// drew one per distinct mesh. The originals keep their colliders and stop drawing. Only for
// geometry that never moves: a merged piece stays where it was merged.
#include <vector>

namespace stomp {

class GameObject;
class Runtime;

/// What mergeStatic did.
struct StaticMergeResult {
  int renderersMerged = 0;  ///< renderers that stopped drawing
  int meshesMade = 0;       ///< combined meshes (one per material)
};

/// Merges the single-material mesh renderers of `objects` and their descendants (active,
/// enabled ones) under `root`. Renderers with several materials are left as they are.
StaticMergeResult mergeStatic(Runtime& rt, GameObject& root, const std::vector<GameObject*>& objects);

}  // namespace stomp
