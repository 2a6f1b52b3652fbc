#include "rampage/ChaseCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Runtime.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"

namespace stomp {

namespace {

// Where the segment from a to b (in the box's own frame) first enters the box of half size h
// around c: 0 … 1 along it, or -1 when it misses or starts inside.
float entry(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& h) {
  const Vec3 d = b - a;
  float t0 = 0.0f, t1 = 1.0f;
  for (int i = 0; i < 3; ++i) {
    const float lo = c[i] - h[i] - a[i], hi = c[i] + h[i] - a[i];
    if (std::abs(d[i]) < 1e-6f) {
      if (lo > 0.0f || hi < 0.0f) return -1.0f;
      continue;
    }
    float ta = lo / d[i], tb = hi / d[i];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return -1.0f;
  }
  return t0 > 0.0f ? t0 : -1.0f;
}

bool inside(const Vec3& p, const Vec3& c, const Vec3& h) {
  const Vec3 d = glm::abs(p - c);
  return d.x < h.x && d.y < h.y && d.z < h.z;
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
  gatherWalls();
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

void ChaseCamera::gatherWalls() {
  walls_.clear();
  // Fixed boxes only (houses, the town wall): loose props and pedestrians may pass in front.
  for (BoxCollider* box : runtime().findComponents<BoxCollider>()) {
    if (box->isTrigger) continue;
    if (const Rigidbody* rb = box->attachedRigidbody(); rb && !rb->isKinematic()) continue;
    walls_.emplace_back(box);
  }
}

// Pure geometry against the gathered boxes: a physics query here would sync the physics world
// at another moment than the game does, and that alone changes how a rampage plays out.
Vec3 ChaseCamera::unobstructed(const Vec3& pivot, const Vec3& wanted) const {
  float nearest = 1.0f;
  const GameObject* target = target_.get();
  for (const Ref<BoxCollider>& ref : walls_) {
    const BoxCollider* box = ref.get();
    if (!box || !box->isActiveAndEnabled()) continue;
    const GameObject& obj = box->gameObject();
    if (&obj == target) continue;
    const Transform& t = obj.transform();
    const Vec3 scale = glm::abs(t.lossyScale());
    const Mat4 toLocal = glm::inverse(t.localToWorld());
    const Vec3 a = Vec3(toLocal * Vec4(pivot, 1.0f)), b = Vec3(toLocal * Vec4(wanted, 1.0f));
    const Vec3 half = box->size * 0.5f;
    // The box grown by the margin, in its own units; a pivot already within the margin uses
    // the bare box, and one inside the box cannot be helped.
    const Vec3 grown = half + Vec3(wallMargin) / glm::max(scale, Vec3(1e-4f));
    if (inside(a, box->center, half)) continue;
    const float at = entry(a, b, box->center, inside(a, box->center, grown) ? half : grown);
    if (at >= 0.0f) nearest = std::min(nearest, at);
  }
  return glm::mix(pivot, wanted, nearest);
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
  Vec3 jolt(0.0f);
  if (shakeLeft > 0.0f) {
    shakeClock_ += dt;
    // A fixed wobble, not the game's random stream: shaking must not change what happens.
    const float c = shakeClock_;
    jolt = Vec3(std::sin(c * 71.0f), std::sin(c * 53.0f + 1.3f), std::sin(c * 61.0f + 2.1f)) * shakeLeft;
    shakeLeft = std::max(0.0f, shakeStart_ * (1.0f - shakeClock_ / kShakeTime));
  }
  // Shaken before the walls are checked, so a shake never carries the camera into one.
  transform().setPosition(unobstructed(pivot, rig_ + jolt));
  transform().lookAt(aim_);
}

}  // namespace stomp
