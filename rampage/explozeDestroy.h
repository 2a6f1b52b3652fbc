#pragma once
// Hides its effect object 20 s after it first becomes active (hidden, not destroyed).
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace stomp {

class explozeDestroy : public Component {
  STOMP_COMPONENT(explozeDestroy)
 public:
  static void registerOperations(OperationBuilder<explozeDestroy>& ops) { ops.add("hide", &explozeDestroy::hide); }
  static constexpr float kLifetime = 20.0f;
  void awake() override { invoke("hide", kLifetime); }
  void hide() { gameObject().setActive(false); }
};

}  // namespace stomp
