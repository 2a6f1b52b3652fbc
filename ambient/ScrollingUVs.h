#pragma once
// Scrolls a material's texture offsets (water, clouds). The offset keeps accumulating while
// the renderer is off and is applied once it is on again.
#include <string>

#include "platform/core/Component.h"

namespace stomp {

class ScrollingUVs : public Component {
  STOMP_COMPONENT(ScrollingUVs)
 public:
  static void registerFields(FieldBuilder<ScrollingUVs>& fields);

  int materialIndex = 0;
  Vec2 uvAnimationRate{1.0f, 0.0f};
  std::string textureName = "_MainTex";
  bool ScrollBump = true;
  std::string bumpName = "_BumpMap";
  Vec2 uvOffset{0.0f};

  void lateUpdate() override;

 private:
  bool reportedBadIndex_ = false;
};

}  // namespace stomp
