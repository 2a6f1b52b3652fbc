#pragma once
// The main menu. For now it carries the town load that the six town buttons start; the
// menu's pages, carousel and lobby entry join it later.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/gui/Widgets.h"

namespace stomp {

class menuskript : public Component {
  STOMP_COMPONENT(menuskript)
 public:
  static void registerOperations(OperationBuilder<menuskript>& ops) { ops.add("LoadLevel", &menuskript::LoadLevel); }

  ObjectRef loadingobject;  // shown during a town load
  Ref<Sprite> loadingUI;    // its progress sprite

  void start() override;
  // Loads a town with the progress shown; started by the town buttons.
  Sequence LoadLevel(std::string name);
};

}  // namespace stomp
