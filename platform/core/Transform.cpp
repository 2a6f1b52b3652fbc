/*
 * Keeps only local values as the source of truth and derives world poses from them on demand. A
 * change marks the subtree stale; the next world read runs the rebuild, which first brings stale
 * ancestors up to date through the parent. The hierarchy itself is held by the owning objects, so
 * every walk up or down goes through them.
 */
#include "platform/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"

namespace stomp {

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

int Transform::childCount() const { return static_cast<int>(owner_->children().size()); }

Transform* Transform::child(int i) const {
  const auto& ch = owner_->children();
  if (i < 0 || i >= static_cast<int>(ch.size())) return nullptr;
  return &ch[static_cast<size_t>(i)]->transform();
}

// Takes the first live child matching each part and never backtracks to a later sibling of the
// same name. An empty path returns this transform.
Transform* Transform::find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Leading, trailing and doubled slashes are skipped, so "a//b" finds the same as "a/b".
    if (part.empty()) continue;
    const Transform* next = nullptr;
    for (GameObject* ch : at->owner_->children())
      if (!ch->destroyed() && ch->name() == part) {
        next = &ch->transform();
        break;
      }
    if (!next) return nullptr;
    at = next;
  }
  return const_cast<Transform*>(at);
}

void Transform::rebuild() const {
  // Scale applies first, then rotation, then translation: unrotated, x = 1 with scale 2 and
  // position 5 lands at 7.
  const Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                     glm::scale(Mat4(1.0f), localScale_);
  if (const Transform* p = parent()) {
    const World& pw = p->world();
    world_.matrix = pw.matrix * local;
    world_.rotation = glm::normalize(pw.rotation * localRotation_);
    world_.scale = pw.scale * localScale_;
  } else {
    world_.matrix = local;
    world_.rotation = localRotation_;
    world_.scale = localScale_;
  }
  stale_ = false;
  inverseStale_ = true;
  ++version_;
}

Mat4 Transform::worldToLocal() const {
  // Must come before the flag test, since a rebuild here sets inverseStale_.
  const Mat4& m = world().matrix;
  if (inverseStale_) {
    inverse_ = glm::inverse(m);
    inverseStale_ = false;
  }
  return inverse_;
}

void Transform::markStale() {
  stale_ = true;
  for (GameObject* ch : owner_->children()) ch->transform().changed();
}

void Transform::setPosition(const Vec3& p) {
  if (Transform* par = parent()) localPosition_ = par->inverseTransformPoint(p);
  else localPosition_ = p;
  changed();
}

void Transform::setRotation(const Quat& q) {
  // World rotation is parent * local, so the parent's inverse goes on the left.
  if (Transform* par = parent()) localRotation_ = glm::normalize(glm::inverse(par->rotation()) * q);
  else localRotation_ = glm::normalize(q);
  changed();
}

Vec3 Transform::transformPoint(const Vec3& p) const { return Vec3(localToWorld() * Vec4(p, 1.0f)); }
Vec3 Transform::inverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocal() * Vec4(p, 1.0f)); }

void Transform::lookAt(const Vec3& target, const Vec3& up) {
  const Vec3 d = target - position();
  // A target at its own position gives no direction, so the rotation stays.
  if (glm::length(d) < 1e-6f) return;
  setRotation(lookRotation(d, up));
}

}  // namespace stomp
