#include "multiplayer/DinoBodies.h"

#include <algorithm>
#include <cmath>

#include "multiplayer/PlayerDamage.h"
#include "multiplayer/skriptnaMP.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/net/NetSession.h"
#include "platform/net/NetworkedObject.h"
#include "platform/physics/CharacterController.h"

namespace stomp {

namespace {

// Closest points of segments p1-q1 and p2-q2.
void closestPoints(Vec2 p1, Vec2 q1, Vec2 p2, Vec2 q2, Vec2& c1, Vec2& c2) {
  const Vec2 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
  constexpr float eps = 1e-8f;
  float s = 0.0f, t = 0.0f;
  if (a <= eps && e <= eps) {
    c1 = p1, c2 = p2;
    return;
  }
  if (a <= eps) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = glm::dot(d1, r);
    if (e <= eps) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = glm::dot(d1, d2), denom = a * e - b * b;
      s = denom > eps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0.0f) {
        t = 0.0f;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1.0f) {
        t = 1.0f;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  c1 = p1 + d1 * s;
  c2 = p2 + d2 * t;
}

}  // namespace

Vec2 separation(const DinoFootprint& a, const DinoFootprint& b) {
  Vec2 ca, cb;
  closestPoints(a.centre - a.heading * a.halfLength, a.centre + a.heading * a.halfLength,
                b.centre - b.heading * b.halfLength, b.centre + b.heading * b.halfLength, ca, cb);
  const float reach = a.radius + b.radius;
  Vec2 d = ca - cb;
  float len = glm::length(d);
  if (len >= reach) return Vec2(0.0f);
  if (len < 1e-5f) {
    // Crossed at a point: out the shorter way, sideways from b's heading on a's side of it.
    d = a.centre - b.centre;
    const Vec2 side(b.heading.y, -b.heading.x);
    return side * (glm::dot(d, side) >= 0.0f ? reach : -reach);
  }
  return d / len * (reach - len);
}

DinoFootprint footprintOf(const Vec3& position, const Vec3& forward, float r) {
  DinoFootprint f;
  f.centre = Vec2(position.x, position.z);
  const Vec2 h(forward.x, forward.z);
  f.heading = glm::length(h) > 1e-4f ? glm::normalize(h) : Vec2(0.0f, 1.0f);
  f.radius = r;
  f.halfLength = r;
  return f;
}

void DinoBodies::registerFields(FieldBuilder<DinoBodies>& f) { f.add("pushes", &DinoBodies::pushes); }

void DinoBodies::lateUpdate() {
  Runtime& rt = runtime();
  const NetSession* net = nullptr;  // looked up once a networked dinosaur is found
  bodies_.clear();
  for (const char* tag : {"Player", "Remote", "Bot"}) {
    rt.findAllWithTag(tag, scratch_);
    for (GameObject* o : scratch_) {
      const auto* mp = o->getComponent<skriptnaMP>();
      auto* cc = o->getComponent<CharacterController>();
      if (!mp || !cc || !cc->isActiveAndEnabled() || !cc->inWorld()) continue;
      // A copy the session has let go of (its owner left) is on its way out, and the bot taken
      // over in its place stands just where it stands.
      const auto* view = o->getComponent<NetworkedObject>();
      if (!view) continue;
      if (!net) net = &rt.service<NetSession>();
      const auto known = net->views().find(view->viewId);
      if (known == net->views().end() || known->second.object != view) continue;
      // A dying dinosaur is a ragdoll already; its body goes a moment later.
      if (const auto* damage = o->getComponent<PlayerDamage>(); damage && damage->weKilled) continue;
      const Transform& t = o->transform();
      const Vec3 s = glm::abs(t.lossyScale());
      const float r = std::abs(cc->radius) * std::max(s.x, s.z);
      const Vec3 p = t.position();
      Body& b = bodies_.emplace_back(Body{o, cc, footprintOf(p, t.forward(), r), p.y, std::abs(cc->height) * s.y, !mp->remote()});
      for (const auto& [h, at] : last_)
        if (h == o->handle()) b.moved = b.foot.centre - at;
    }
  }
  for (size_t i = 0; i < bodies_.size(); ++i)
    for (size_t j = i + 1; j < bodies_.size(); ++j) {
      Body& a = bodies_[i];
      Body& b = bodies_[j];
      if (!a.local && !b.local) continue;
      // One above the other (on a roof, in a fall) is not in the other's way.
      if (std::abs(a.y - b.y) > std::max(a.height, b.height)) continue;
      const Vec2 out = separation(a.foot, b.foot);
      if (out == Vec2(0.0f)) continue;
      float shareA = !b.local ? 1.0f : !a.local ? 0.0f : 0.5f;
      if (a.local && b.local) {
        const Vec2 n = glm::normalize(out);  // the way a goes out
        const float inA = std::max(0.0f, -glm::dot(a.moved, n)), inB = std::max(0.0f, glm::dot(b.moved, n));
        if (inA + inB > 1e-6f) shareA = inA / (inA + inB);
      }
      a.push += out * shareA;
      b.push -= out * (1.0f - shareA);
    }
  for (Body& b : bodies_) {
    if (!b.local || glm::length(b.push) < 1e-5f) continue;
    b.controller->move(Vec3(b.push.x, 0.0f, b.push.y));
    ++pushes;
  }
  last_.clear();
  for (const Body& b : bodies_) {
    const Vec3 p = b.object->transform().position();
    last_.emplace_back(b.object->handle(), Vec2(p.x, p.z));
  }
}

}  // namespace stomp
