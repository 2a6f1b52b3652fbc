#pragma once
// Levels of detail: level 0 is the finest. Each level lists its renderers and the on-screen
// height (a share of the screen, 0 … 1) above which it is used; below the last level's
// threshold the whole group is culled. forceLOD pins one level, -1 hands the choice back.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace stomp {

class Renderer;
class Camera;

/// One level of detail: the renderers it shows and the screen height it switches at.
struct LOD {
  /// Drawn while the group covers more than this share of the screen's height.
  float screenRelativeTransitionHeight = 0.0f;
  /// The renderers of this level.
  std::vector<Renderer*> renderers;
};

/// Shows one level of detail of its renderers by the group's size on screen.
class LODGroup : public Component {
  STOMP_COMPONENT(LODGroup)
 public:
  ~LODGroup() override;
  void awake() override;

  /// Levels must have falling thresholds; a list that does not is logged and ignored.
  bool setLODs(std::vector<LOD> lods);
  /// Levels it has.
  int lodCount() const { return static_cast<int>(levels_.size()); }
  /// Screen-height share at which `level` gives way to the next.
  float threshold(int level) const { return levels_[level].threshold; }

  /// -1 chooses by screen size; a level past the last is logged and ignored.
  void forceLOD(int level);
  /// The forced level; -1 when the level is chosen by screen size.
  int forcedLOD() const { return forced_; }
  /// Level chosen in the last render (-1: culled or never rendered).
  int currentLOD() const { return current_; }

  /// World-space size of the group's largest dimension, from the renderers' bounds when
  /// setLODs runs; may be overridden.
  float size = 1.0f;
  /// Centre of the renderers' bounds in the object's space; distances are measured from it.
  Vec3 localReferencePoint{0.0f};
  /// Recomputes size and the reference point from the renderers' bounds.
  void recalculateBounds();

  /// Share of the screen height the group covers seen from this camera.
  float screenRelativeHeight(const Camera& cam) const;
  /// The level for an on-screen height, -1 when below every threshold. Applies no bias.
  int levelForHeight(float relativeHeight) const;
  /// Chooses the level for this camera (forced level, or by height × the quality level's LOD
  /// bias) and records it as currentLOD.
  int select(const Camera& cam);
  /// Whether r belongs to any level, and whether it belongs to level `level`.
  bool contains(const Renderer* r) const;
  /// r belongs to `level`.
  bool inLevel(const Renderer* r, int level) const;
  /// The renderers of `level`.
  const std::vector<Renderer*>& levelRenderers(int level) const { return levels_[level].renderers; }

 private:
  struct Level {
    float threshold;
    std::vector<Renderer*> renderers;
    std::vector<ObjectHandle> owners;  // to drop renderers whose objects are gone
  };
  void prune();
  std::vector<Level> levels_;
  int forced_ = -1;
  int current_ = -1;
};

}  // namespace stomp
