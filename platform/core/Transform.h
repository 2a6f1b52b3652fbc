#pragma once
#include <string_view>

#include "platform/core/Math.h"

namespace stomp {

class GameObject;

/// Position, rotation and scale of a scene object relative to its parent. The world pose is
/// computed on demand and cached; changing a local value or the parent marks the subtree stale.
class Transform {
 public:
  /// Made by its object, which it never outlives.
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  /// The object it belongs to.
  GameObject& gameObject() const { return *owner_; }
  /// Its parent's transform; null at the root of a scene.
  Transform* parent() const;
  /// How many direct children it has.
  int childCount() const;
  /// Direct child `i` (0 … childCount() - 1).
  Transform* child(int i) const;
  /// Child by slash-separated path of names, e.g. "Carn/root/spine0"; null when missing.
  Transform* find(std::string_view path) const;

  /// Position relative to the parent.
  const Vec3& localPosition() const { return localPosition_; }
  /// Rotation relative to the parent.
  const Quat& localRotation() const { return localRotation_; }
  /// Scale relative to the parent.
  const Vec3& localScale() const { return localScale_; }
  /// Moves it within its parent; its subtree's world poses go stale.
  void setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    changed();
  }
  /// Turns it within its parent (normalised); its subtree's world poses go stale.
  void setLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    changed();
  }
  /// Scales it within its parent; its subtree's world poses go stale.
  void setLocalScale(const Vec3& s) {
    localScale_ = s;
    changed();
  }
  /// Local rotation as Euler angles in degrees.
  Vec3 localEulerAngles() const { return quatToEuler(localRotation_); }
  /// Sets the local rotation from Euler angles in degrees.
  void setLocalEulerAngles(const Vec3& e) {
    localRotation_ = eulerToQuat(e);
    changed();
  }

  /// World position.
  Vec3 position() const { return Vec3(world().matrix[3]); }
  /// World rotation.
  Quat rotation() const { return world().rotation; }
  /// World scale: the scales from the root down multiplied per axis, rotations ignored.
  Vec3 lossyScale() const { return world().scale; }
  /// Moves it to a world position, whatever its parent.
  void setPosition(const Vec3& p);
  /// Turns it to a world rotation, whatever its parent.
  void setRotation(const Quat& q);
  /// World rotation as Euler angles in degrees.
  Vec3 eulerAngles() const { return quatToEuler(rotation()); }
  /// Sets the world rotation from Euler angles in degrees.
  void setEulerAngles(const Vec3& e) { setRotation(eulerToQuat(e)); }

  /// Its local +Z (the way it faces) in world space.
  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  /// Its local +X in world space.
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  /// Its local +Y in world space.
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

  /// Local-to-world matrix.
  Mat4 localToWorld() const { return world().matrix; }
  /// World-to-local matrix, cached until the pose changes.
  Mat4 worldToLocal() const;
  /// A point in its local space, in world space.
  Vec3 transformPoint(const Vec3& p) const;
  /// A world point, in its local space.
  Vec3 inverseTransformPoint(const Vec3& p) const;
  /// A local direction in world space (rotation only).
  Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }
  /// A world direction in its local space (rotation only).
  Vec3 inverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

  /// Moves it by a world-space offset.
  void translate(const Vec3& worldDelta) { setPosition(position() + worldDelta); }
  /// Rotates by Euler degrees about local axes.
  void rotate(const Vec3& eulerDegrees) {
    localRotation_ = glm::normalize(localRotation_ * eulerToQuat(eulerDegrees));
    changed();
  }
  /// Turns it so that forward() points at `target`, keeping `up` as near up as it can.
  void lookAt(const Vec3& target, const Vec3& up = Vec3(0, 1, 0));

  /// Counts the world pose's recomputations: a transform that is not stale and has the count it
  /// had has not moved since (for those who copy poses out, as physics does).
  uint32_t worldVersion() const {
    (void)world();
    return version_;
  }
  /// Whether the world pose is still the one worldVersion() returned `version` for.
  bool unchangedSince(uint32_t version) const { return !stale_ && version_ == version; }

  /// Marks this transform and everything under it stale; called by the owner on re-parenting.
  void parentChanged() { changed(); }

 private:
  struct World {
    Mat4 matrix{1.0f};
    Quat rotation = kIdentityRotation;
    Vec3 scale{1.0f};
  };
  const World& world() const {
    if (stale_) rebuild();
    return world_;
  }
  void rebuild() const;
  // A stale transform has only stale descendants, so the walk stops at the first stale one.
  void changed() {
    if (!stale_) markStale();
  }
  void markStale();

  GameObject* owner_;
  Vec3 localPosition_{0.0f};
  Quat localRotation_ = kIdentityRotation;
  Vec3 localScale_{1.0f};
  mutable bool stale_ = true;
  mutable bool inverseStale_ = true;
  mutable uint32_t version_ = 0;
  mutable World world_;
  mutable Mat4 inverse_{1.0f};
};

}  // namespace stomp
