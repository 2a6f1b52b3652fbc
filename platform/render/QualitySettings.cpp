/*
 * Holds the fixed table of quality levels and guards the two values a runtime can change, the
 * level and the texture limit. The setters let only valid values through, which is what allows
 * current() to index the table unchecked.
 */
#include "platform/render/QualitySettings.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace stomp {

// Rows run from lowest to highest and their position is the level number, so the default level of
// 4 needs the fifth row. Rows without a last value keep a renderScale of 1.
const std::vector<QualityLevel>& QualitySettings::levels() {
  static const std::vector<QualityLevel> table = {
      // The lowest level draws the scene at 60 % of the window's width and height (36 % of the
      // pixels), stretched over it; the GUI stays sharp.
      {"VeryLow", 0.4f, 0.25f, ShadowMode::Blob, 0, 0.0f, 1, false, 0.6f},
      {"Low", 0.6f, 0.5f, ShadowMode::Blob, 0, 0.0f, 1, false},
      {"Medium", 0.8f, 0.75f, ShadowMode::Map, 512, 50.0f, 2, false},
      {"High", 1.0f, 1.0f, ShadowMode::Map, 1024, 60.0f, 2, false},
      {"VeryHigh", 1.5f, 1.0f, ShadowMode::Map, 1024, 70.0f, 2, true},
  };
  return table;
}

std::vector<std::string> QualitySettings::names() {
  std::vector<std::string> out;
  for (const auto& l : levels()) out.push_back(l.name);
  return out;
}

bool QualitySettings::setQualityLevel(int level, bool) {
  if (level < 0 || level >= levelCount()) {
    Log::error("quality level " + std::to_string(level) + " does not exist (0 … " + std::to_string(levelCount() - 1) +
               ")");
    return false;
  }
  level_ = level;
  return true;
}

void QualitySettings::setMasterTextureLimit(int limit) {
  if (limit < 0 || limit > kMaxTextureLimit)
    Log::error("texture limit " + std::to_string(limit) + " is outside 0 … " + std::to_string(kMaxTextureLimit));
  // Unlike a bad level, a bad limit still takes effect, as the nearest valid one: 5 becomes 3.
  textureLimit_ = std::clamp(limit, 0, kMaxTextureLimit);
}

}  // namespace stomp
