#pragma once
// A food item's lifetime: 50 s, then it goes (for everyone, through its owner, online).
#include "platform/core/Component.h"

namespace stomp {

class destroyMP : public Component {
  STOMP_COMPONENT(destroyMP)
 public:
  static void registerOperations(OperationBuilder<destroyMP>& ops);
  static constexpr float kLifetime = 50.0f;
  void start() override;
  void konec();
};

}  // namespace stomp
