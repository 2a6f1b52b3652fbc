#pragma once
// Base of every collider. A collider takes its object's layer and follows its object's
// transform; enabling or disabling it adds it to or removes it from the physics world. Its
// contacts are delivered to every component of its object (and of its rigid body's object).
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Aabb.h"

namespace stomp {

class Rigidbody;
class PhysicsSystem;
struct PhysicsEntry;

/// A collider's shape as the world builds it, already scaled by the object's scale.
struct ShapeDesc {
  /// The kind of shape.
  enum class Type { Box, Sphere, Capsule, Mesh };
  /// Which shape this is.
  Type type = Type::Box;
  Vec3 center{0.0f};       ///< offset from the object's origin, in its rotated frame
  Vec3 halfExtents{0.0f};  ///< box
  float radius = 0.0f;     ///< sphere, capsule
  float height = 0.0f;     ///< capsule, end to end
  int axis = 1;            ///< capsule: 0 x, 1 y, 2 z
  bool upright = false;    ///< ignores the object's rotation (character controller)
  /// Scale applied to a mesh's vertices.
  Vec3 meshScale{1.0f};
  /// A mesh's vertices (the collider's own, not copied).
  const std::vector<Vec3>* vertices = nullptr;
  /// A mesh's triangle indices.
  const std::vector<uint32_t>* indices = nullptr;
  /// Changes whenever the mesh does, so a rebuilt shape is told from an old one.
  uint64_t meshVersion = 0;
  bool operator==(const ShapeDesc&) const = default;
};

/// Base of every collider: a shape in the physics world, solid or a trigger.
class Collider : public Component {
 public:
  ~Collider() override;

  /// Reports overlaps as trigger callbacks instead of pushing bodies apart.
  bool isTrigger = false;
  /// Offset of the shape from the object's origin, in its rotated frame.
  Vec3 center{0.0f};

  /// World-space bounds of the shape.
  Aabb bounds() const;
  /// The point of bounds() nearest to p.
  Vec3 closestPoint(const Vec3& p) const { return bounds().closestPoint(p); }
  /// The rigid body on this object or the nearest parent that has one.
  Rigidbody* attachedRigidbody() const;
  /// True while the collider takes part in the physics world.
  bool inWorld() const { return entry_ != nullptr; }

  /// The shape to build, scaled by `scale`.
  virtual ShapeDesc shapeDesc(const Vec3& scale) const = 0;

  void onEnable() override;
  void onDisable() override;

 protected:
  Collider() = default;

 private:
  friend class PhysicsSystem;
  friend class CharacterController;
  bool wantsWorld_ = false;
  PhysicsEntry* entry_ = nullptr;
};

}  // namespace stomp
