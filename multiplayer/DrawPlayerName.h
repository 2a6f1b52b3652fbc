#pragma once
// The nick of another player above its object, drawn in the GUI pass on remote copies only.
// The label's top edge sits 5 + min(3 x distance, 50) px above the anchor's screen point.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/gui/Gui.h"

namespace stomp {

class PlayerDamage;

// The label's rectangle for an anchor at screen point (x, y from the top) at `depth` metres.
Rect nameLabelRect(const Vec3& screenPoint);

class DrawPlayerName : public Component {
  STOMP_COMPONENT(DrawPlayerName)
 public:
  static void registerFields(FieldBuilder<DrawPlayerName>& fields);

  ObjectRef positionDisplay;  // the label's anchor; the own object when unset
  std::string playerName;
  Ref<PlayerDamage> pd;
  GuiStyle hpStyle;

  void start() override;
  void update() override;
  void onGUI() override;

 private:
  bool remote_ = false;
};

}  // namespace stomp
