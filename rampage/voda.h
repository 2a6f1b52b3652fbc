#pragma once
// Marks an object as water (the towns' canal, the menu's pond); it has no behaviour.
#include "platform/core/Component.h"

namespace stomp {

class voda : public Component {
  STOMP_COMPONENT(voda)
};

}  // namespace stomp
