#pragma once
// A town character that strolls between random points around its home. It stands in for the
// AI state machine of town characters: it carries the health value other components set
// (0 knocked down, 2 alive), and stops walking while its health is 0.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace stomp {

class Wanderer : public Component {
  STOMP_COMPONENT(Wanderer)
 public:
  float health = 2.0f;
  float speed = 1.6f;        // units per second
  float radius = 12.0f;      // how far from home it strays
  float pauseSeconds = 1.5f;  // rest at each point
  Vec3 home{0.0f};

  void start() override;
  void update() override;
  const Vec3& goal() const { return goal_; }

 private:
  void pickGoal();
  Vec3 goal_{0.0f};
  float rest_ = 0.0f;
};

}  // namespace stomp
