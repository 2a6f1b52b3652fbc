#pragma once
// Destroys its object `cas` whole seconds after it first becomes active; 0 means at the end
// of that frame.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"

namespace stomp {

class Time_destroy : public Component {
  STOMP_COMPONENT(Time_destroy)
 public:
  static void registerFields(FieldBuilder<Time_destroy>& fields) { fields.add("cas", &Time_destroy::cas); }
  int cas = 1;
  void awake() override { runtime().destroy(&gameObject(), static_cast<float>(cas)); }
};

}  // namespace stomp
