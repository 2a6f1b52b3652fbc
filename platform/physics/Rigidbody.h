#pragma once
// A simulated body. It takes its shape from the first solid collider on its object (other
// colliders on the object and its children follow it). Dynamic bodies write their pose back to
// the transform after each step; kinematic ones follow the transform.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace stomp {

struct PhysicsEntry;
class PhysicsSystem;

/// How a push becomes motion. A Force or Acceleration added once acts over one fixed step
/// (0.02 s): a force F on a body of mass m changes its speed by F · 0.02 / m. The game's force
/// numbers assume light bodies, so its content picks masses to match (content/Masses.h).
enum class ForceMode {
  Force,           // continuous, mass-dependent, over the next step
  Acceleration,    // continuous, mass-independent
  Impulse,         // instant, mass-dependent
  VelocityChange,  // instant, mass-independent
};

/// Axes a body may not move along or turn about.
enum RigidbodyConstraints : uint32_t {
  ConstraintsNone = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  FreezeAll = FreezePosition | FreezeRotation,
};

/// A body the physics world moves: mass, velocity, forces, damping and constraints.
class Rigidbody final : public Component {
  STOMP_COMPONENT(Rigidbody)
 public:
  Rigidbody() = default;
  ~Rigidbody() override;

  /// Mass in kilograms.
  float mass() const { return mass_; }
  /// Sets the mass.
  void setMass(float m);
  /// Moved by its transform, not by forces; pushes dynamic bodies.
  bool isKinematic() const { return kinematic_; }
  /// Switches between kinematic and dynamic.
  void setKinematic(bool on);
  /// Gravity acts on it.
  bool useGravity() const { return useGravity_; }
  /// Switches gravity on or off for it.
  void setUseGravity(bool on);
  /// Linear and angular damping per second.
  float drag() const { return drag_; }
  /// Sets the linear damping.
  void setDrag(float d);
  /// Angular damping per second.
  float angularDrag() const { return angularDrag_; }
  /// Sets the angular damping.
  void setAngularDrag(float d);
  /// Its RigidbodyConstraints bits.
  uint32_t constraints() const { return constraints_; }
  /// Sets its RigidbodyConstraints bits.
  void setConstraints(uint32_t c);
  /// Every rotation axis is frozen.
  bool freezeRotation() const { return (constraints_ & FreezeRotation) == FreezeRotation; }
  /// Freezes or frees every rotation axis.
  void setFreezeRotation(bool on);

  /// Velocity in world space.
  Vec3 velocity() const;
  /// Sets the velocity (a moving one wakes it; kinematic bodies ignore it).
  void setVelocity(const Vec3& v);
  /// Radians per second about world axes.
  Vec3 angularVelocity() const;
  /// Sets the angular velocity.
  void setAngularVelocity(const Vec3& w);
  /// Centre of mass in world space.
  Vec3 worldCenterOfMass() const;

  /// Applies a force (or, by mode, an acceleration, impulse or velocity change) at the centre of mass.
  void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  /// Applies a torque (or, by mode, its acceleration, impulse or velocity change).
  void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  /// A push away from `position` falling off linearly to zero at `radius` (no falloff when
  /// radius is 0). upwardsModifier moves the apparent centre that far below `position` for the
  /// direction only, so bodies are thrown upwards.
  void addExplosionForce(float power, const Vec3& position, float radius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);

  /// At rest: the world no longer moves it until something wakes it.
  bool isSleeping() const;
  /// Makes it move again.
  void wakeUp();
  /// Takes part in the physics world now.
  bool inWorld() const { return entry_ != nullptr; }

  void onEnable() override;
  void onDisable() override;

 private:
  friend class PhysicsSystem;
  void applyToBody();

  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool kinematic_ = false;
  bool useGravity_ = true;
  uint32_t constraints_ = ConstraintsNone;
  // State kept while no body exists (no physics system yet, or between rebuilds).
  Vec3 velocity_{0.0f};
  Vec3 angularVelocity_{0.0f};
  Vec3 pendingForce_{0.0f};
  Vec3 pendingTorque_{0.0f};
  bool wantsWorld_ = false;
  PhysicsEntry* entry_ = nullptr;
};

}  // namespace stomp
