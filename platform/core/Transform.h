#pragma once
#include <string_view>

#include "platform/core/Math.h"

namespace stomp {

class GameObject;

/// Position, rotation and scale of a scene object relative to its parent. The world pose is
/// computed on demand and cached; changing a local value or the parent marks the subtree stale.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  GameObject& gameObject() const { return *owner_; }
  Transform* parent() const;
  int childCount() const;
  Transform* child(int i) const;
  /// Child by slash-separated path of names, e.g. "Carn/root/spine0"; null when missing.
  Transform* find(std::string_view path) const;

  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    changed();
  }
  void setLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    changed();
  }
  void setLocalScale(const Vec3& s) {
    localScale_ = s;
    changed();
  }
  Vec3 localEulerAngles() const { return quatToEuler(localRotation_); }
  void setLocalEulerAngles(const Vec3& e) {
    localRotation_ = eulerToQuat(e);
    changed();
  }

  Vec3 position() const { return Vec3(world().matrix[3]); }
  Quat rotation() const { return world().rotation; }
  Vec3 lossyScale() const { return world().scale; }
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  Vec3 eulerAngles() const { return quatToEuler(rotation()); }
  void setEulerAngles(const Vec3& e) { setRotation(eulerToQuat(e)); }

  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

  Mat4 localToWorld() const { return world().matrix; }
  Mat4 worldToLocal() const;
  Vec3 transformPoint(const Vec3& p) const;
  Vec3 inverseTransformPoint(const Vec3& p) const;
  Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 inverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

  void translate(const Vec3& worldDelta) { setPosition(position() + worldDelta); }
  /// Rotates by Euler degrees about local axes.
  void rotate(const Vec3& eulerDegrees) {
    localRotation_ = glm::normalize(localRotation_ * eulerToQuat(eulerDegrees));
    changed();
  }
  void lookAt(const Vec3& target, const Vec3& up = Vec3(0, 1, 0));

  /// Counts the world pose's recomputations: a transform that is not stale and has the count it
  /// had has not moved since (for those who copy poses out, as physics does).
  uint32_t worldVersion() const {
    (void)world();
    return version_;
  }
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
