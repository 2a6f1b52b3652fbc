#pragma once
// A flock: spawns its birds in a cube on the positive side of its origin and bobs the whole
// flock up and down, applying only the change of the bob so nothing drifts.
#include <string>

#include "platform/core/Component.h"

namespace stomp {

class Swarm : public Component {
  STOMP_COMPONENT(Swarm)
 public:
  static void registerFields(FieldBuilder<Swarm>& fields);

  std::string bird;  // template
  int birdsCount = 0;
  float swarmRadius = 0.0f;
  float birdsDistance = 0.0f;
  float amplitude = 0.0f;
  float speed = 0.0f;  // degrees of phase per second
  float angle = 0.0f;
  Vec3 lastPosition{0.0f};

  void start() override;
  void fixedUpdate() override;
  Vec3 bob() const;
};

}  // namespace stomp
