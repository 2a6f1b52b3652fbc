#pragma once
// Graphics quality: five levels 0 … 4 and the texture limit. Each runtime has its own
// (Runtime::quality()).
#include <string>
#include <vector>

namespace stomp {

/// How the sun's shadows are drawn at a level: maps need a second pass over the scene, blobs
/// are one soft disc under each BlobShadow carrier.
enum class ShadowMode { Blob, Map };

struct QualityLevel {
  std::string name;
  /// Multiplies a LOD group's on-screen size before choosing its level: lower levels switch
  /// to coarser models sooner.
  float lodBias = 1.0f;
  /// Scales every particle system's maximum particle count.
  float particleBudget = 1.0f;
  ShadowMode shadows = ShadowMode::Map;
  /// Side of the square shadow map in texels, and how far around the camera's view it reaches.
  int shadowMapSize = 1024;
  float shadowDistance = 60.0f;
  /// The map is drawn again every this many frames; soft maps filter their edges.
  int shadowEvery = 1;
  bool shadowSoft = false;
  /// The scene is drawn at this fraction of the window's width and height and stretched over
  /// it; the GUI is always drawn at full size.
  float renderScale = 1.0f;
};

class QualitySettings {
 public:
  static const std::vector<QualityLevel>& levels();
  static std::vector<std::string> names();
  static int levelCount() { return static_cast<int>(levels().size()); }

  int qualityLevel() const { return level_; }
  /// A level outside 0 … 4 is logged and leaves the level unchanged. applyExpensiveChanges is
  /// accepted for callers that pass it; every change here is cheap and applies at once.
  bool setQualityLevel(int level, bool applyExpensiveChanges = true);
  const QualityLevel& current() const { return levels()[level_]; }

  /// 0 full resolution, 1 half, 2 quarter, 3 eighth. Out of range is logged and clamped.
  int masterTextureLimit() const { return textureLimit_; }
  void setMasterTextureLimit(int limit);
  static constexpr int kMaxTextureLimit = 3;

  /// Back to the highest level and full textures.
  void reset() { *this = QualitySettings(); }

 private:
  int level_ = 4;
  int textureLimit_ = 0;
};

}  // namespace stomp
