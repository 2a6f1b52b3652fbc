#pragma once
// Follows the active player dinosaur from above and behind, looking down at it and the street
// ahead, with a little lag. It pulls in when a house stands between it and the dinosaur, so
// it never ends inside a wall, and shakes briefly on a collapse or an explosion.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace stomp {

class BoxCollider;

class ChaseCamera : public Component {
  STOMP_COMPONENT(ChaseCamera)
 public:
  float distance = 15.0f;     // behind the target
  float height = 11.0f;       // above it
  float lookHeight = 1.0f;    // the point looked at, above the target's origin
  float lookAhead = 8.0f;     // and this far ahead of it, so the street ahead shows
  float stiffness = 3.5f;     // per second; higher follows more tightly
  float fieldOfView = 45.0f;  // given to the camera on this object at start
  // Kept between the camera and any fixed box collider (a house, the town wall).
  float wallMargin = 0.6f;

  static void registerOperations(OperationBuilder<ChaseCamera>& ops);
  static void registerFields(FieldBuilder<ChaseCamera>& fields);

  void start() override;
  void lateUpdate() override;
  // A short shake of the given strength in metres; a stronger one replaces a weaker one.
  void shake(float strength);
  // Shakes the active chase camera of rt, if there is one.
  static void shakeActive(Runtime& rt, float strength);

  float shakeLeft = 0.0f;  // current shake amplitude, metres; dies away in kShakeTime

  static constexpr float kShakeTime = 0.45f;

 private:
  // The farthest point from pivot towards wanted that keeps wallMargin from the walls.
  Vec3 unobstructed(const Vec3& pivot, const Vec3& wanted) const;
  void gatherWalls();

  ObjectRef target_;
  std::vector<Ref<BoxCollider>> walls_;  // fixed boxes of the scene, gathered at start
  Vec3 rig_{0.0f}, aim_{0.0f};  // the lagging camera point and look point
  bool hasRig_ = false;
  float shakeClock_ = 0.0f, shakeStart_ = 0.0f;
};

}  // namespace stomp
