#pragma once
// The plain loader: when its scene starts it loads the menu (build index 1), replacing the
// current scene, with the progress on a sprite.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/gui/Widgets.h"

namespace stomp {

class Loading : public Component {
  STOMP_COMPONENT(Loading)
 public:
  Ref<Sprite> loadingUI;
  void start() override;
};

}  // namespace stomp
