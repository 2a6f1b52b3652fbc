/*
 * Applies one of five terrain presets half a second after the component starts. start() finds the
 * terrain and schedules Quality(), which reads the global level, picks the matching preset and
 * copies it into the terrain settings and the camera. A later change of level takes effect here
 * when Quality() is called again.
 */
#include "shell/QualityScript.h"

#include "platform/core/Runtime.h"
#include "platform/render/Camera.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Terrain.h"

namespace stomp {

QualityPreset QualityPreset::forLevel(int level) {
  QualityPreset p;
  switch (level) {
    case 0:
      p.BaseMapDist = 50, p.PixelErrorResolution = 55, p.DetailDistanceGrassStones = 0;
      p.DetailDensityGrassStones = 0.0f, p.TreeDistance = 0, p.BillboardStart = 0, p.DrawVegetation = false;
      break;
    case 1:
      p.BaseMapDist = 150, p.PixelErrorResolution = 50, p.DetailDistanceGrassStones = 20;
      p.DetailDensityGrassStones = 0.15f, p.TreeDistance = 200, p.BillboardStart = 15;
      break;
    case 2:
      p.BaseMapDist = 250, p.PixelErrorResolution = 45, p.DetailDistanceGrassStones = 40;
      p.DetailDensityGrassStones = 0.25f, p.TreeDistance = 200, p.BillboardStart = 30;
      break;
    case 3:
      p.BaseMapDist = 250, p.PixelErrorResolution = 40, p.DetailDistanceGrassStones = 55;
      p.DetailDensityGrassStones = 0.5f, p.TreeDistance = 200, p.BillboardStart = 40;
      break;
    default:
      break;  // VeryHigh: the member defaults
  }
  return p;
}

// Levels below 0 count as 0 and levels above 2 as 2, so each int gets a distance.
float QualityScript::farClipFor(int level) { return level <= 0 ? 48.0f : level == 1 ? 50.0f : 55.0f; }

// Returns a pointer to this component's own member, so values the scene has overridden are the
// ones applied. It is valid as long as the component lives.
QualityPreset* QualityScript::preset(int level) {
  switch (level) {
    case 0: return &verylow;
    case 1: return &low;
    case 2: return &medium;
    case 3: return &high;
    case 4: return &veryhigh;
    default: return nullptr;
  }
}

void QualityScript::start() {
  teren = Terrain::activeTerrain(runtime());
  // The delayed call is made by name, so the string must match the one in registerOperations.
  invoke("Quality", 0.5f);
}

void QualityScript::Quality() {
  Terrain* t = teren.get();
  // Without a terrain, the camera's far clip plane stays as it was too.
  if (!t) return;
  const int level = runtime().quality().qualityLevel();
  QualityPreset* p = preset(level);
  // A level outside 0 … 4 changes nothing.
  if (!p) return;
  TerrainSettings& s = t->settings;
  s.basemapDistance = static_cast<float>(p->BaseMapDist);
  s.heightmapPixelError = static_cast<float>(p->PixelErrorResolution);
  s.detailObjectDistance = static_cast<float>(p->DetailDistanceGrassStones);
  s.detailObjectDensity = p->DetailDensityGrassStones;
  s.treeDistance = static_cast<float>(p->TreeDistance);
  s.treeBillboardDistance = static_cast<float>(p->BillboardStart);
  s.drawTreesAndFoliage = p->DrawVegetation;
  // Hidden for good: choosing a higher level later does not bring them back.
  for (const ObjectRef& r : p->HideObjects)
    if (GameObject* o = r.get()) o->setActive(false);
  if (Camera* cam = Camera::main(runtime())) cam->farClipPlane = farClipFor(level);
}

}  // namespace stomp
