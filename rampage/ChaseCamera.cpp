#include "rampage/ChaseCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"

namespace stomp {

namespace {

// Whether a hit should stop the camera: fixed and kinematic bodies (houses, walls) do; loose
// props, pedestrians and the dinosaur itself do not.
bool blocksView(const RaycastHit& hit, const GameObject* target) {
  for (const GameObject* o = hit.gameObject(); o; o = o->parent())
    if (o == target) return false;
  const Rigidbody* rb = hit.rigidbody;
  return !rb || rb->isKinematic();
}

}  // namespace

void ChaseCamera::registerOperations(OperationBuilder<ChaseCamera>& ops) { ops.add("shake", &ChaseCamera::shake); }

void ChaseCamera::registerFields(FieldBuilder<ChaseCamera>& fields) {
  fields.add("distance", &ChaseCamera::distance)
      .add("height", &ChaseCamera::height)
      .add("fieldOfView", &ChaseCamera::fieldOfView)
      .add("shakeLeft", &ChaseCamera::shakeLeft);
}

void ChaseCamera::start() {
  if (auto* cam = gameObject().getComponent<Camera>()) cam->fieldOfView = fieldOfView;
}

void ChaseCamera::shake(float strength) {
  if (strength <= shakeLeft) return;
  shakeLeft = shakeStart_ = strength;
  shakeClock_ = 0.0f;
}

void ChaseCamera::shakeActive(Runtime& rt, float strength) {
  for (ChaseCamera* c : rt.findComponents<ChaseCamera>())
    if (c->isActiveAndEnabled()) c->shake(strength);
}

Vec3 ChaseCamera::unobstructed(const Vec3& pivot, const Vec3& wanted) const {
  PhysicsSystem* physics = PhysicsSystem::of(const_cast<Runtime&>(runtime()));
  const Vec3 span = wanted - pivot;
  const float length = glm::length(span);
  if (!physics || length < 1e-3f) return wanted;
  const Vec3 dir = span / length;
  const GameObject* target = target_.get();
  float from = 0.0f;
  // Steps past what does not block (the dinosaur, props) to the first thing that does.
  for (int i = 0; i < 8; ++i) {
    RaycastHit hit;
    const float reach = length + wallMargin - from;
    if (reach <= 0.0f || !physics->raycast(pivot + dir * from, dir, reach, ~0u, &hit, TriggerQuery::Ignore)) break;
    const float at = from + hit.distance;
    if (blocksView(hit, target)) return pivot + dir * std::max(at - wallMargin, 0.0f);
    from = at + 0.05f;
  }
  return wanted;
}

void ChaseCamera::lateUpdate() {
  // The tag search walks every object: do it only when the last target is gone or inactive.
  GameObject* target = target_.get();
  if (!target || !target->activeInHierarchy() || !target->compareTag("Player")) {
    target = runtime().findWithTag("Player");
    target_ = target;
  }
  if (!target) return;
  const Transform& t = target->transform();
  Vec3 ahead = t.forward();
  ahead.y = 0.0f;
  if (glm::length(ahead) < 1e-4f) ahead = Vec3(0, 0, 1);
  ahead = glm::normalize(ahead);
  const Vec3 wanted = t.position() - ahead * distance + Vec3(0, height, 0);
  const Vec3 look = t.position() + ahead * lookAhead + Vec3(0, lookHeight, 0);
  const float dt = runtime().time().unscaledDeltaTime;
  const float k = 1.0f - std::exp(-stiffness * dt);
  // The lag is on the wanted point only; pulling in past a wall happens at once.
  rig_ = glm::mix(hasRig_ ? rig_ : transform().position(), wanted, k);
  aim_ = hasRig_ ? glm::mix(aim_, look, std::min(1.0f, 2.0f * k)) : look;
  hasRig_ = true;
  const Vec3 pivot = t.position() + Vec3(0, lookHeight + 1.5f, 0);
  Vec3 at = unobstructed(pivot, rig_);

  if (shakeLeft > 0.0f) {
    shakeClock_ += dt;
    // A fixed wobble, not the game's random stream: shaking must not change what happens.
    const float s = std::min(shakeLeft, wallMargin * 0.5f);
    at += Vec3(std::sin(shakeClock_ * 71.0f), std::sin(shakeClock_ * 53.0f + 1.3f), std::sin(shakeClock_ * 61.0f + 2.1f)) * s;
    shakeLeft = std::max(0.0f, shakeStart_ * (1.0f - shakeClock_ / kShakeTime));
  }
  transform().setPosition(at);
  transform().lookAt(aim_);
}

}  // namespace stomp
