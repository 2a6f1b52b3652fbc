/*
 * Takes colliders in and out of the physics world and computes their world bounds. The enable and
 * disable hooks only record the wish in wantsWorld_; PhysicsSystem::refresh acts on it and manages
 * entry_.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

namespace stomp {

Collider::~Collider() {
  // Normally gone through onDisable; this covers a collider torn down some other way.
  if (entry_) entry_->system->removeEntry(entry_, false);
}

void Collider::onEnable() {
  // Set before the refresh, which passes over colliders without it. It stays set when there is no
  // system yet, so a later attach finds this collider.
  wantsWorld_ = true;
  if (auto* ps = PhysicsSystem::of(runtime())) ps->refresh(gameObject());
}

void Collider::onDisable() {
  wantsWorld_ = false;
  if (entry_) entry_->system->refresh(gameObject());
}

Rigidbody* Collider::attachedRigidbody() const { return gameObject().getComponentInParent<Rigidbody>(); }

void colliderPose(const Collider& c, const ShapeDesc& d, Vec3& position, Quat& rotation) {
  const Transform& t = c.transform();
  const Quat r = t.rotation();
  position = t.position() + r * d.center;
  rotation = d.upright ? kIdentityRotation : r;
}

Aabb Collider::bounds() const {
  const Transform& t = transform();
  const ShapeDesc d = shapeDesc(t.lossyScale());
  Vec3 c;
  Quat r;
  colliderPose(*this, d, c, r);
  Aabb out{c, c};
  switch (d.type) {
    case ShapeDesc::Type::Box: {
      const glm::mat3 m = glm::mat3_cast(r);
      Vec3 ext(0.0f);
      // The columns of m are the box's axes in world space. A half extent of 0.5 on each axis,
      // turned 45 degrees about y, reaches about 0.707 along x.
      for (int i = 0; i < 3; ++i) ext += glm::abs(m[i]) * d.halfExtents[i];
      out = Aabb{c - ext, c + ext};
      break;
    }
    case ShapeDesc::Type::Sphere:
      out = Aabb{c - Vec3(d.radius), c + Vec3(d.radius)};
      break;
    case ShapeDesc::Type::Capsule: {
      Vec3 axis(0.0f);
      axis[d.axis] = 1.0f;
      // Height 2 and radius 0.5 put the cap centres 0.5 from the middle.
      const Vec3 half = r * axis * std::max(0.0f, d.height * 0.5f - d.radius);
      out = Aabb{glm::min(c - half, c + half) - Vec3(d.radius), glm::max(c - half, c + half) + Vec3(d.radius)};
      break;
    }
    case ShapeDesc::Type::Mesh: {
      if (!d.vertices || d.vertices->empty()) break;
      out = Aabb{t.transformPoint((*d.vertices)[0]), t.transformPoint((*d.vertices)[0])};
      for (const Vec3& v : *d.vertices) out.encapsulate(t.transformPoint(v));
      break;
    }
  }
  return out;
}

}  // namespace stomp
