#pragma once
// The ground of a town, carrying the terrain render settings the quality presets write. Trees
// and small details (grass, stones) are ordinary renderers registered here so that the
// settings act on them: vegetation off hides both, trees vanish beyond treeDistance, details
// beyond detailObjectDistance, and detailObjectDensity keeps that share of the details.
#include "platform/core/Component.h"
#include "platform/render/Renderer.h"

namespace stomp {

struct TerrainSettings {
  float basemapDistance = 1000.0f;
  float heightmapPixelError = 5.0f;
  float detailObjectDistance = 80.0f;
  float detailObjectDensity = 1.0f;
  float treeDistance = 5000.0f;
  float treeBillboardDistance = 50.0f;
  bool drawTreesAndFoliage = true;
};

class Terrain : public Component {
  STOMP_COMPONENT(Terrain)
 public:
  ~Terrain() override;
  void awake() override;

  TerrainSettings settings;

  /// The first active, enabled terrain of rt, or null.
  static Terrain* activeTerrain(Runtime& rt);

  /// Marks a renderer as a tree or a detail object of this terrain.
  void addTree(Renderer& r);
  void addDetail(Renderer& r);
  /// Whether a renderer passes the settings at this distance from the camera; renderers that
  /// are neither trees nor details always pass.
  bool allows(const Renderer& r, float distance) const;

 private:
  int details_ = 0;
};

}  // namespace stomp
