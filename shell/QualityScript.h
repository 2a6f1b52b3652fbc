#pragma once
// The terrain's quality presets of a town: when enabled it finds the active terrain and, half
// a second later, applies the preset of the global quality level (terrain settings, objects
// hidden at that level, the main camera's far clip plane).
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace stomp {

class Terrain;

// One level's terrain settings. Defaults come from the level; scenes may override them.
struct QualityPreset {
  int BaseMapDist = 300;
  int PixelErrorResolution = 20;
  int DetailDistanceGrassStones = 80;
  float DetailDensityGrassStones = 1.0f;
  int TreeDistance = 250;
  int BillboardStart = 50;
  bool DrawVegetation = true;
  std::vector<ObjectRef> HideObjects = std::vector<ObjectRef>(20);

  // The defaults of level 0 (VeryLow) … 4 (VeryHigh); other levels get VeryHigh's.
  static QualityPreset forLevel(int level);
};

class QualityScript : public Component {
  STOMP_COMPONENT(QualityScript)
 public:
  static void registerOperations(OperationBuilder<QualityScript>& ops) { ops.add("Quality", &QualityScript::Quality); }

  Ref<Terrain> teren;
  QualityPreset verylow = QualityPreset::forLevel(0);
  QualityPreset low = QualityPreset::forLevel(1);
  QualityPreset medium = QualityPreset::forLevel(2);
  QualityPreset high = QualityPreset::forLevel(3);
  QualityPreset veryhigh = QualityPreset::forLevel(4);

  // Main camera far clip plane set with a level (48, 50, 55, 55, 55).
  static float farClipFor(int level);
  // The preset of a level, null outside 0 … 4.
  QualityPreset* preset(int level);

  void start() override;
  // Applies the preset of the current global quality level to `teren`.
  void Quality();
};

}  // namespace stomp
