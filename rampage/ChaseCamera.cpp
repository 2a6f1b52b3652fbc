#include "rampage/ChaseCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"

namespace stomp {

namespace {

const Vec3 kUp(0.0f, 1.0f, 0.0f);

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

// The right and up axes of a camera looking along f with the world's up (f not vertical).
void basis(const Vec3& f, const Vec3& fallbackRight, Vec3& right, Vec3& up) {
  right = glm::cross(kUp, f);
  right = glm::length(right) > 1e-3f ? glm::normalize(right) : fallbackRight;
  up = glm::cross(f, right);
}

}  // namespace

void ChaseCamera::registerOperations(OperationBuilder<ChaseCamera>& ops) { ops.add("shake", &ChaseCamera::shake); }

void ChaseCamera::registerFields(FieldBuilder<ChaseCamera>& fields) {
  fields.add("distance", &ChaseCamera::distance)
      .add("height", &ChaseCamera::height)
      .add("fieldOfView", &ChaseCamera::fieldOfView)
      .add("hudBand", &ChaseCamera::hudBand)
      .add("sizeScale", &ChaseCamera::sizeScale)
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
void ChaseCamera::gatherNear(const Vec3& pivot, float reach) {
  near_.clear();
  const GameObject* target = target_.get();
  for (const Ref<BoxCollider>& ref : walls_) {
    BoxCollider* box = ref.get();
    if (!box || !box->isActiveAndEnabled()) continue;
    const GameObject& obj = box->gameObject();
    if (&obj == target) continue;
    const Transform& t = obj.transform();
    const Vec3 scale = glm::abs(t.lossyScale());
    const Vec3 centre = Vec3(t.localToWorld() * Vec4(box->center, 1.0f));
    const float radius = glm::length(box->size * 0.5f * scale) + wallMargin;
    if (glm::length(centre - pivot) > reach + radius) continue;
    near_.push_back({box, scale, glm::inverse(t.localToWorld())});
  }
}

Vec3 ChaseCamera::unobstructed(const Vec3& pivot, const Vec3& wanted) const {
  float nearest = 1.0f;
  for (const Near& n : near_) {
    const BoxCollider* box = n.box;
    const Vec3 scale = n.scale;
    const Mat4& toLocal = n.toLocal;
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

void ChaseCamera::acquire(GameObject* target) {
  target_ = target;
  rest_ = Bounds();
  if (!target) return;
  // The rest box is taken around the origin in the dinosaur's own frame, so a turn carries it.
  const Mat4 toLocal = target->transform().worldToLocal();
  bool any = false;
  body_.clear();
  for (Renderer* r : target->getComponentsInChildren<Renderer>()) {
    if (!r->sharedMesh()) continue;
    body_.emplace_back(r);
    const Bounds b = r->bounds().transformed(toLocal);
    if (!any) rest_ = b;
    else rest_.encapsulate(b);
    any = true;
  }
  if (!any) rest_ = Bounds(Vec3(0, 1, 0), Vec3(1.0f));
  const float radius = glm::length(rest_.extents);
  sizeScale = std::clamp(radius / std::max(referenceRadius, 0.1f), 1.0f, std::max(maxSizeScale, 1.0f));
}

void ChaseCamera::measure(const GameObject& target) {
  bounds_ = rest_.transformed(target.transform().localToWorld());
  // The pose of this frame too: a swung tail or a lunge reaches past the rest box.
  for (const Ref<Renderer>& ref : body_)
    if (const Renderer* r = ref.get(); r && r->sharedMesh()) bounds_.encapsulate(r->bounds());
  const Vec3 lo = bounds_.min(), hi = bounds_.max();
  for (int i = 0; i < 8; ++i) corners_[static_cast<size_t>(i)] = Vec3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
}

bool ChaseCamera::insideBody(const Vec3& p) const {
  return inside(p, bounds_.center, bounds_.extents + Vec3(0.3f));
}

ChaseCamera::View ChaseCamera::aimFrom(const Vec3& eye, const Vec3& aim) const {
  View v;
  v.eye = eye;
  v.aim = aim;
  const Camera* cam = gameObject().getComponent<Camera>();
  const float fov = cam ? cam->fieldOfView : fieldOfView;
  const Vec2 screen = runtime().screenSize();
  const float aspect = screen.y > 0.0f ? screen.x / screen.y : 16.0f / 9.0f;
  const float tanV = std::tan(glm::radians(fov) * 0.5f);
  const float top = 1.0f - 2.0f * hudBand / std::max(screen.y, 1.0f);
  const float near = (cam ? cam->nearClipPlane : 0.3f) + 0.05f;
  constexpr float kMargin = 0.03f;
  Vec3 toAim = aim - eye;
  if (glm::length(toAim) < 1e-3f) return v;
  const Vec3 f0 = glm::normalize(toAim);
  Vec3 right0, up0;
  Vec3 flat = aim - eye;
  flat.y = 0.0f;
  const Vec3 side = glm::length(flat) > 1e-3f ? glm::normalize(glm::cross(kUp, flat)) : Vec3(1, 0, 0);
  basis(f0, side, right0, up0);
  // Tilting about the right axis, nearest first, until the box fits between band and bottom.
  for (int step = 0; step <= 30; ++step) {
    const float deg = static_cast<float>((step + 1) / 2) * 2.0f * (step % 2 ? 1.0f : -1.0f);
    const Vec3 f = glm::normalize(angleAxis(deg, right0) * f0);
    if (std::abs(f.y) > 0.995f) continue;
    Vec3 right, up;
    basis(f, side, right, up);
    bool ok = true;
    for (const Vec3& c : corners_) {
      const Vec3 d = c - eye;
      const float z = glm::dot(d, f);
      if (z < near) {
        ok = false;
        break;
      }
      const float x = glm::dot(d, right) / (z * tanV * aspect), y = glm::dot(d, up) / (z * tanV);
      if (std::abs(x) > 1.0f - kMargin || y > top - kMargin || y < -1.0f + kMargin) {
        ok = false;
        break;
      }
    }
    if (ok) {
      v.aim = eye + f * glm::length(toAim);
      v.fits = true;
      return v;
    }
  }
  return v;
}

ChaseCamera::View ChaseCamera::bestView(const Vec3& pivot, const Vec3& ahead, const Vec3& look) const {
  const GameObject* target = target_.get();
  const Vec3 origin = target->transform().position();
  const float back = distance * sizeScale, up = height * sizeScale;
  const float reach = std::sqrt(back * back + up * up);
  const float first = std::atan2(up, back);
  const float last = glm::radians(82.0f);
  View fallback;
  float fallbackReach = -1.0f;
  // Behind the dinosaur from the usual slant up towards overhead, then swung round to either
  // side and at last in front: the first place that clears every wall and frames the whole
  // body. Backed against a house, that is over its shoulder or above it.
  static constexpr float kYaws[] = {0.0f, 40.0f, -40.0f, 90.0f, -90.0f, 140.0f, -140.0f, 180.0f};
  for (const float yaw : kYaws) {
    const Vec3 away = angleAxis(yaw, kUp) * -ahead;
    for (float e = first;; e = std::min(e + glm::radians(8.0f), last)) {
      const Vec3 wanted = origin + (away * std::cos(e) + kUp * std::sin(e)) * reach;
      const Vec3 q = unobstructed(pivot, wanted);
      const float clear = glm::length(q - pivot) / std::max(glm::length(wanted - pivot), 1e-3f);
      if (!insideBody(q)) {
        const View v = aimFrom(q, look);
        if (v.fits && clear > 0.97f) return v;
        if (v.fits && glm::length(q - pivot) > fallbackReach) {
          fallback = v;
          fallbackReach = glm::length(q - pivot);
        }
      }
      if (e >= last) break;
    }
  }
  if (fallbackReach >= 0.0f) return fallback;
  // Nothing frames it: over the body, looking down at it, as high as it takes.
  View v;
  for (const float further : {1.0f, 1.4f, 1.9f, 2.5f}) {
    const Vec3 over = unobstructed(pivot, origin + (-ahead * std::cos(last) + kUp * std::sin(last)) * reach * further);
    v = aimFrom(over, origin);
    if (v.fits) return v;
  }
  v.aim = origin;
  return v;
}

void ChaseCamera::lateUpdate() {
  // The tag search walks every object: do it only when the last target is gone or inactive.
  GameObject* target = target_.get();
  if (!target || !target->activeInHierarchy() || !target->compareTag("Player")) {
    GameObject* found = runtime().findWithTag("Player");
    if (found != target || !found) acquire(found);
    target = found;
  }
  if (!target) return;
  measure(*target);
  const Transform& t = target->transform();
  Vec3 ahead = t.forward();
  ahead.y = 0.0f;
  if (glm::length(ahead) < 1e-4f) ahead = Vec3(0, 0, 1);
  ahead = glm::normalize(ahead);
  const Vec3 look = t.position() + ahead * (lookAhead * sizeScale) + Vec3(0, lookHeight, 0);
  // Above the top of the body and over its origin: nothing stands there, and a line from
  // there that rises never passes through the body.
  const Vec3 pivot(t.position().x, std::max(bounds_.max().y, t.position().y) + 0.5f, t.position().z);
  const float reach = std::sqrt(distance * distance + height * height) * sizeScale;
  gatherNear(pivot, reach + 2.0f);
  const View best = bestView(pivot, ahead, look);

  const float dt = runtime().time().unscaledDeltaTime;
  const float k = 1.0f - std::exp(-stiffness * dt);
  // The lag is on the wanted point only; pulling in past a wall happens at once.
  rig_ = glm::mix(hasRig_ ? rig_ : transform().position(), best.eye, k);
  aim_ = hasRig_ ? glm::mix(aim_, look, std::min(1.0f, 2.0f * k)) : look;
  hasRig_ = true;
  Vec3 jolt(0.0f);
  if (shakeLeft > 0.0f) {
    shakeClock_ += dt;
    // A fixed wobble, not the game's random stream: shaking must not change what happens.
    const float c = shakeClock_;
    jolt = Vec3(std::sin(c * 71.0f), std::sin(c * 53.0f + 1.3f), std::sin(c * 61.0f + 2.1f)) * shakeLeft;
    shakeLeft = std::max(0.0f, shakeStart_ * (1.0f - shakeClock_ / kShakeTime));
  }
  // Shaken before the walls are checked, so a shake never carries the camera into one.
  // The lagging point may be further out than any wanted place (just after a teleport).
  if (const float out = glm::length(rig_ + jolt - pivot); out > reach + 2.0f) gatherNear(pivot, out + 1.0f);
  View now = aimFrom(unobstructed(pivot, rig_ + jolt), aim_);
  if (!now.fits || insideBody(now.eye)) {
    // The lagging point would cut the body off or sit in it: take the best place at once.
    now = best;
    rig_ = best.eye;
  }
  framed_ = now.fits;
  transform().setPosition(now.eye);
  transform().lookAt(now.aim);
  if (auto* rs = runtime().system<RenderSystem>())
    rs->setSightLine(now.eye, bounds_.center, std::max(2.0f, 0.6f * std::max(bounds_.extents.x, bounds_.extents.z)));
}

}  // namespace stomp
