#pragma once
// The ground of a town, carrying the terrain render settings the quality presets write. Trees
// and small details (grass, stones) are ordinary renderers registered here so that the
// settings act on them: vegetation off hides both, trees vanish beyond treeDistance, details
// beyond detailObjectDistance, and detailObjectDensity keeps that share of the details.
#include "platform/core/Component.h"
#include "platform/render/Renderer.h"

namespace stomp {

/// The terrain render settings the quality presets write.
struct TerrainSettings {
  /// Kept for the presets; the towns' flat ground does not use it.
  float basemapDistance = 1000.0f;
  /// Kept for the presets; the towns' flat ground does not use it.
  float heightmapPixelError = 5.0f;
  /// Details are hidden beyond this distance from the camera.
  float detailObjectDistance = 80.0f;
  /// Share of the details drawn, 0 … 1.
  float detailObjectDensity = 1.0f;
  /// Trees are hidden beyond this distance from the camera.
  float treeDistance = 5000.0f;
  /// Kept for the presets; trees are not drawn as billboards.
  float treeBillboardDistance = 50.0f;
  /// Off hides every tree and detail.
  bool drawTreesAndFoliage = true;
};

/// The ground of a town: its render settings act on the trees and details registered with it.
class Terrain : public Component {
  STOMP_COMPONENT(Terrain)
 public:
  ~Terrain() override;
  void awake() override;

  /// What the quality preset set.
  TerrainSettings settings;

  /// The first active, enabled terrain of rt, or null.
  static Terrain* activeTerrain(Runtime& rt);

  /// Marks a renderer as a tree or a detail object of this terrain.
  void addTree(Renderer& r);
  /// Marks a renderer as a detail object (grass, stones) of this terrain.
  void addDetail(Renderer& r);
  /// Whether a renderer passes the settings at this distance from the camera; renderers that
  /// are neither trees nor details always pass.
  bool allows(const Renderer& r, float distance) const;

 private:
  int details_ = 0;
};

}  // namespace stomp
