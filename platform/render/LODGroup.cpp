/*
 * Picks which level of a renderer group suits a camera, from the share of the view height the
 * group fills. setLODs checks and stores the levels, then measures the group's size and reference
 * point. select drops renderers that are gone, applies a forced level or the biased height, and
 * records the result. The renderer pointers are raw, so owner handles tell whether they still
 * point to something.
 */
#include "platform/render/LODGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/render/Camera.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Registry.h"
#include "platform/render/Renderer.h"

namespace stomp {

LODGroup::~LODGroup() { Registry<LODGroup>::of(runtime()).remove(this); }
void LODGroup::awake() { Registry<LODGroup>::of(runtime()).add(this); }

bool LODGroup::setLODs(std::vector<LOD> lods) {
  // Checked before anything is cleared, so a refused list leaves the old levels in place. Equal
  // thresholds are refused as well, since the later level could never be chosen.
  for (size_t i = 1; i < lods.size(); ++i)
    if (lods[i].screenRelativeTransitionHeight >= lods[i - 1].screenRelativeTransitionHeight) {
      Log::error("LOD group on " + gameObject().name() + ": level " + std::to_string(i) +
                 " needs a lower threshold than level " + std::to_string(i - 1));
      return false;
    }
  levels_.clear();
  for (LOD& l : lods) {
    Level lv{l.screenRelativeTransitionHeight, {}, {}};
    for (Renderer* r : l.renderers)
      if (r) {
        lv.renderers.push_back(r);
        // Null renderers are skipped, and owners gets one entry per renderer, so both vectors
        // share an index.
        lv.owners.push_back(r->gameObject().handle());
      }
    levels_.push_back(std::move(lv));
  }
  // A forced level that the new list lacks goes back to automatic choice.
  if (forced_ >= lodCount()) forced_ = -1;
  recalculateBounds();
  return true;
}

void LODGroup::forceLOD(int level) {
  if (level < -1 || level >= lodCount()) {
    Log::error("LOD group on " + gameObject().name() + " has no level " + std::to_string(level));
    return;
  }
  forced_ = level;
}

void LODGroup::prune() {
  Runtime& rt = runtime();
  for (Level& l : levels_)
    for (size_t i = 0; i < l.renderers.size();) {
      // The stored renderer may be dangling, so it is only compared by address with the components
      // of its owner, found through the handle, and never dereferenced.
      GameObject* o = rt.resolve(l.owners[i]);
      bool live = false;
      if (o)
        for (auto& c : o->components())
          if (c.get() == l.renderers[i] && !c->destroyed()) live = true;
      if (live) {
        ++i;
      } else {
        // Both vectors lose the same index, and i stays put because the next entry has moved into
        // its place.
        l.renderers.erase(l.renderers.begin() + static_cast<long>(i));
        l.owners.erase(l.owners.begin() + static_cast<long>(i));
      }
    }
}

void LODGroup::recalculateBounds() {
  bool any = false;
  Bounds all;
  for (const Level& l : levels_)
    for (Renderer* r : l.renderers) {
      const Bounds b = r->bounds();
      if (!any) all = b;
      else all.encapsulate(b);
      any = true;
    }
  // With no renderers, size and reference point keep their values.
  if (!any) return;
  const Vec3 s = all.size();
  size = std::max({s.x, s.y, s.z, 1e-3f});
  // Stored in local space, so the point follows the object as it moves.
  localReferencePoint = transform().inverseTransformPoint(all.center);
}

float LODGroup::screenRelativeHeight(const Camera& cam) const {
  const Vec3 scale = glm::abs(transform().lossyScale());
  const float worldSize = size * std::max({scale.x, scale.y, scale.z});
  const float dist = glm::length(transform().transformPoint(localReferencePoint) - cam.transform().position());
  const float halfFov = glm::radians(std::clamp(cam.fieldOfView, 1e-3f, 179.0f)) * 0.5f;
  // The height visible at the group's distance. At distance 10 with a 60 degree view it is about
  // 11.55, so a group 2 units tall covers about 0.17. The lower bound on distance avoids dividing
  // by zero.
  const float visible = 2.0f * std::max(dist, 1e-4f) * std::tan(halfFov);
  return worldSize / visible;
}

int LODGroup::levelForHeight(float h) const {
  for (int i = 0; i < lodCount(); ++i)
    if (h >= levels_[i].threshold) return i;
  return -1;
}

int LODGroup::select(const Camera& cam) {
  prune();
  // A forced level skips the size test, so the group is not culled by distance.
  if (forced_ >= 0) current_ = forced_;
  else current_ = levelForHeight(screenRelativeHeight(cam) * runtime().quality().current().lodBias);
  return current_;
}

bool LODGroup::contains(const Renderer* r) const {
  for (const Level& l : levels_)
    if (std::find(l.renderers.begin(), l.renderers.end(), r) != l.renderers.end()) return true;
  return false;
}

bool LODGroup::inLevel(const Renderer* r, int level) const {
  // A culled group's level of -1 contains nothing.
  if (level < 0 || level >= lodCount()) return false;
  const auto& rs = levels_[level].renderers;
  return std::find(rs.begin(), rs.end(), r) != rs.end();
}

}  // namespace stomp
