#pragma once
// The dinosaur's tail collider: whatever it swipes, whatever the dinosaur's speed. A
// pedestrian falls as a ragdoll and is knocked down; a driving car loses its path, is thrown
// up and counts as wood from then on. Scores nothing by itself.
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace stomp {

class ocas : public Component {
  STOMP_COMPONENT(ocas)
 public:
  std::vector<std::string> ragdoly;  // templates: [0] female, [1] male

  // The towns' tail is a trigger, so the dinosaur's own controller never stands on it; a
  // solid tail collider reports the same swipes as collisions.
  void onTriggerEnter(Collider& other) override;
  void onCollisionEnter(Collision& c) override;
  void swipe(GameObject& other);
};

}  // namespace stomp
