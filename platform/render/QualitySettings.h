#pragma once
// Graphics quality: five levels 0 … 4 and the texture limit. Each runtime has its own
// (Runtime::quality()).
#include <string>
#include <vector>

namespace stomp {

/// How the sun's shadows are drawn at a level: maps need a second pass over the scene, blobs
/// are one soft disc under each BlobShadow carrier.
enum class ShadowMode { Blob, Map };

/// One quality preset: level-of-detail bias, particle budget, shadows and render scale.
struct QualityLevel {
  /// Its name ("VeryLow" … "VeryHigh").
  std::string name;
  /// Multiplies a LOD group's on-screen size before choosing its level: lower levels switch
  /// to coarser models sooner.
  float lodBias = 1.0f;
  /// Scales every particle system's maximum particle count.
  float particleBudget = 1.0f;
  /// A blob under each carrier, or a sun shadow map.
  ShadowMode shadows = ShadowMode::Map;
  /// Side of the square shadow map in texels, and how far around the camera's view it reaches.
  int shadowMapSize = 1024;
  /// How far around the camera's view the shadow map reaches, in metres.
  float shadowDistance = 60.0f;
  /// The map is drawn again every this many frames; soft maps filter their edges.
  int shadowEvery = 1;
  /// Filters the shadow map's edges.
  bool shadowSoft = false;
  /// The scene is drawn at this fraction of the window's width and height and stretched over
  /// it; the GUI is always drawn at full size.
  float renderScale = 1.0f;
};

/// The quality presets and the runtime's current one (rt.quality()).
class QualitySettings {
 public:
  /// Every preset, lowest first.
  static const std::vector<QualityLevel>& levels();
  /// The presets' names, lowest first.
  static std::vector<std::string> names();
  /// How many presets there are.
  static int levelCount() { return static_cast<int>(levels().size()); }

  /// Index of the current preset.
  int qualityLevel() const { return level_; }
  /// A level outside 0 … 4 is logged and leaves the level unchanged. applyExpensiveChanges is
  /// accepted for callers that pass it; every change here is cheap and applies at once.
  bool setQualityLevel(int level, bool applyExpensiveChanges = true);
  /// The current preset.
  const QualityLevel& current() const { return levels()[level_]; }

  /// 0 full resolution, 1 half, 2 quarter, 3 eighth. Out of range is logged and clamped.
  int masterTextureLimit() const { return textureLimit_; }
  /// Sets the texture limit (logged and clamped when out of range).
  void setMasterTextureLimit(int limit);
  /// The largest texture limit: an eighth of full resolution.
  static constexpr int kMaxTextureLimit = 3;

  /// Back to the highest level and full textures.
  void reset() { *this = QualitySettings(); }

 private:
  int level_ = 4;
  int textureLimit_ = 0;
};

}  // namespace stomp
