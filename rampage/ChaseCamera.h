#pragma once
// Follows the active player dinosaur from behind and above, easing towards its pose.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace stomp {

class ChaseCamera : public Component {
  STOMP_COMPONENT(ChaseCamera)
 public:
  float distance = 14.0f;   // behind the target
  float height = 8.0f;      // above it
  float lookHeight = 2.0f;  // the point looked at, above the target's origin
  float stiffness = 4.0f;   // per second; higher follows more tightly

  void lateUpdate() override;

 private:
  ObjectRef target_;
};

}  // namespace stomp
