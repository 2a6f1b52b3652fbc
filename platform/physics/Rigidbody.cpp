/*
 * Keeps a body's settings and motion in plain fields and passes them to a Bullet body when there
 * is one. Property setters store the value first, then call applyToBody, which has the physics
 * system configure the entry from this object. Velocity calls go straight to the live body and use
 * the stored copies while there is none. Forces given without a body collect in the pending
 * fields, while instant changes go into the stored velocities. Kinematic bodies drop velocity,
 * force and torque requests without a log message.
 */
#include "platform/physics/Rigidbody.h"

#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsSystem.h"

namespace stomp {

namespace {
bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

// The entry names its own system, so removal needs no lookup through the runtime.
Rigidbody::~Rigidbody() {
  if (entry_) entry_->system->removeEntry(entry_, false);
}

void Rigidbody::onEnable() {
  // The flag is set before refreshTree, so the system, a friend of this class, finds the new wish
  // during the refresh. With no physics system, only the flag changes.
  wantsWorld_ = true;
  if (auto* ps = PhysicsSystem::of(runtime())) ps->refreshTree(gameObject());
}

void Rigidbody::onDisable() {
  wantsWorld_ = false;
  if (auto* ps = PhysicsSystem::of(runtime())) ps->refreshTree(gameObject());
}

// Does nothing without an entry; the fields then simply hold the settings.
void Rigidbody::applyToBody() {
  if (entry_) entry_->system->configureRigidbody(*entry_);
}

void Rigidbody::setMass(float m) {
  // Written as !(m > 0) so that NaN fails too; infinity needs the second test. A rejected mass
  // leaves the old one, which matters because addForce divides by it.
  if (!(m > 0.0f) || !std::isfinite(m)) {
    Log::error("Rigidbody on " + gameObject().name() + ": mass must be positive, got " + std::to_string(m));
    return;
  }
  mass_ = m;
  applyToBody();
}

void Rigidbody::setKinematic(bool on) {
  if (kinematic_ == on) return;
  // The live velocities are read before the mode changes, since the stored copies may be older
  // than the last step. Becoming kinematic then zeroes both, so no earlier motion returns when the
  // mode is switched off.
  if (entry_ && entry_->body) {
    velocity_ = fromBt(entry_->body->getLinearVelocity());
    angularVelocity_ = fromBt(entry_->body->getAngularVelocity());
  }
  kinematic_ = on;
  if (on) velocity_ = angularVelocity_ = Vec3(0.0f);
  applyToBody();
}

void Rigidbody::setUseGravity(bool on) {
  useGravity_ = on;
  applyToBody();
}

void Rigidbody::setDrag(float d) {
  // With 0 as the first argument, std::max turns NaN as well as negative values into 0.
  drag_ = std::max(0.0f, d);
  applyToBody();
}

void Rigidbody::setAngularDrag(float d) {
  angularDrag_ = std::max(0.0f, d);
  applyToBody();
}

void Rigidbody::setConstraints(uint32_t c) {
  // Bits outside the six axis flags are dropped: 0xFF becomes 0x7E.
  constraints_ = c & FreezeAll;
  applyToBody();
}

void Rigidbody::setFreezeRotation(bool on) {
  // Position freezes survive either way, as only the three rotation bits are set or cleared.
  setConstraints(on ? (constraints_ | FreezeRotation) : (constraints_ & ~uint32_t(FreezeRotation)));
}

Vec3 Rigidbody::velocity() const {
  return entry_ && entry_->body ? fromBt(entry_->body->getLinearVelocity()) : velocity_;
}

void Rigidbody::setVelocity(const Vec3& v) {
  if (!finite(v)) {
    Log::error("Rigidbody on " + gameObject().name() + ": velocity is not finite");
    return;
  }
  if (kinematic_) return;
  velocity_ = v;
  if (entry_ && entry_->body) {
    entry_->body->setLinearVelocity(toBt(v));
    // Bullet does not wake a body on a velocity change alone. A zero velocity wakes nothing, so
    // stopping a sleeping body leaves it asleep.
    if (v != Vec3(0.0f)) entry_->body->activate(true);
  }
}

Vec3 Rigidbody::angularVelocity() const {
  return entry_ && entry_->body ? fromBt(entry_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
  if (!finite(w)) {
    Log::error("Rigidbody on " + gameObject().name() + ": angular velocity is not finite");
    return;
  }
  if (kinematic_) return;
  angularVelocity_ = w;
  if (entry_ && entry_->body) {
    entry_->body->setAngularVelocity(toBt(w));
    if (w != Vec3(0.0f)) entry_->body->activate(true);
  }
}

Vec3 Rigidbody::worldCenterOfMass() const {
  if (entry_ && entry_->body) return fromBt(entry_->body->getCenterOfMassPosition());
  return transform().position();
}

void Rigidbody::addForce(const Vec3& force, ForceMode mode) {
  if (!finite(force)) {
    Log::error("Rigidbody on " + gameObject().name() + ": force is not finite");
    return;
  }
  if (kinematic_) return;  // kinematic bodies only follow their transform
  btRigidBody* b = entry_ ? entry_->body.get() : nullptr;
  switch (mode) {
    case ForceMode::Force:
    case ForceMode::Acceleration: {
      // Scaling by mass cancels the solver's division: an acceleration of 3 on mass 2 becomes a
      // force of 6.
      const Vec3 f = mode == ForceMode::Force ? force : force * mass_;
      if (b) {
        b->applyCentralForce(toBt(f));
        b->activate(true);
      } else {
        pendingForce_ += f;
      }
      break;
    }
    case ForceMode::Impulse:
    case ForceMode::VelocityChange: {
      // An impulse of 10 on mass 4 changes the velocity by 2.5; VelocityChange is used as given.
      const Vec3 dv = mode == ForceMode::Impulse ? force / mass_ : force;
      if (b) {
        // Respect frozen axes the way the solver does.
        b->setLinearVelocity(b->getLinearVelocity() + toBt(dv) * b->getLinearFactor());
        b->activate(true);
      } else {
        velocity_ += dv;
      }
      break;
    }
  }
}

void Rigidbody::addTorque(const Vec3& torque, ForceMode mode) {
  if (!finite(torque)) {
    Log::error("Rigidbody on " + gameObject().name() + ": torque is not finite");
    return;
  }
  if (kinematic_) return;
  btRigidBody* b = entry_ ? entry_->body.get() : nullptr;
  const bool instant = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
  const bool massFree = mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange;
  if (!b) {
    if (instant) angularVelocity_ += torque;  // no inertia known yet; treat as a unit body
    else pendingTorque_ += torque;
    return;
  }
  btVector3 t = toBt(torque);
  if (massFree) {
    // Scale by the inertia so the change in angular velocity does not depend on it.
    const btVector3 inv = b->getInvInertiaDiagLocal();
    // The inverse inertia is inverted per local axis. A zero entry means the axis cannot turn, and
    // it stays 0 rather than dividing by zero.
    const btVector3 inertia(inv.x() > 0 ? 1 / inv.x() : 0, inv.y() > 0 ? 1 / inv.y() : 0, inv.z() > 0 ? 1 / inv.z() : 0);
    const btMatrix3x3& basis = b->getWorldTransform().getBasis();
    // Inertia is diagonal only in the body's own frame, so the torque is rotated into it, scaled
    // and rotated back. With inverse inertia 0.5 a request of 3 becomes 6, which Bullet turns back
    // into a change of 3.
    t = basis * (inertia * (basis.transpose() * t));
  }
  if (instant) b->applyTorqueImpulse(t);
  else b->applyTorque(t);
  b->activate(true);
}

void Rigidbody::addExplosionForce(float power, const Vec3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
  if (!std::isfinite(power) || !std::isfinite(radius) || !std::isfinite(upwardsModifier) || !finite(position)) {
    Log::error("Rigidbody on " + gameObject().name() + ": explosion force arguments are not finite");
    return;
  }
  const Vec3 body = worldCenterOfMass();
  const float dist = glm::length(body - position);
  if (radius > 0.0f && dist > radius) return;
  // At distance 4 of radius 10 the falloff is 0.6, so power 100 pushes with 60. Distance is taken
  // from the real centre, not the lowered one; a radius of 0 or less means no limit and no
  // falloff.
  const float falloff = radius > 0.0f ? 1.0f - dist / radius : 1.0f;
  // The apparent centre sits below the real one, so the push tilts upwards.
  const Vec3 apparent = position - Vec3(0.0f, upwardsModifier, 0.0f);
  Vec3 dir = body - apparent;
  const float len = glm::length(dir);
  // A body right at the apparent centre has no direction to normalise, so it is pushed straight
  // up.
  dir = len > 1e-6f ? dir / len : Vec3(0.0f, 1.0f, 0.0f);
  addForce(dir * (power * falloff), mode);
}

bool Rigidbody::isSleeping() const {
  return entry_ && entry_->body && entry_->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::wakeUp() {
  if (entry_ && entry_->body) entry_->body->activate(true);
}

}  // namespace stomp
