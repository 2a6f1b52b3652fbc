#pragma once
// A kill volume: whatever enters its trigger is destroyed at once (at the end of the frame).
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"

namespace stomp {

class Destroy : public Component {
  STOMP_COMPONENT(Destroy)
 public:
  void onTriggerEnter(Collider& other) override { runtime().destroy(&other.gameObject()); }
};

}  // namespace stomp
