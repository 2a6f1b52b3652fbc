#include "rampage/ChaseCamera.h"

#include <cmath>

#include "platform/core/Runtime.h"

namespace stomp {

void ChaseCamera::lateUpdate() {
  // The tag search walks every object: do it only when the last target is gone or inactive.
  GameObject* target = target_.get();
  if (!target || !target->activeInHierarchy() || !target->compareTag("Player")) {
    target = runtime().findWithTag("Player");
    target_ = target;
  }
  if (!target) return;
  const Transform& t = target->transform();
  Vec3 back = -t.forward();
  back.y = 0.0f;
  if (glm::length(back) < 1e-4f) back = Vec3(0, 0, -1);
  back = glm::normalize(back);
  const Vec3 wanted = t.position() + back * distance + Vec3(0, height, 0);
  const float dt = runtime().time().unscaledDeltaTime;
  const float k = 1.0f - std::exp(-stiffness * dt);
  transform().setPosition(glm::mix(transform().position(), wanted, k));
  transform().lookAt(t.position() + Vec3(0, lookHeight, 0));
}

}  // namespace stomp
