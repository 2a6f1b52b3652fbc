/*
 * Keeps an object's tag, components and place in the tree in step with its Runtime, which is told
 * of retags, new components and activation changes. setActive and setParent both finish in
 * refreshActive, which carries the cached activeInHierarchy_ flag down the subtree. Callbacks can
 * run in the middle of that walk, so state is read again after each step.
 */
#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/Assert.h"
#include "platform/core/Runtime.h"

namespace stomp {

GameObject::GameObject(Runtime& rt, std::string name) : runtime_(&rt), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::setTag(std::string t) {
  if (t == tag_) return;
  // Runs before the assignment, while tag_ still holds the old tag to pass on.
  runtime_->retag(*this, tag_, t);
  tag_ = std::move(t);
}

void GameObject::attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  STOMP_ASSERT(raw->object_ == nullptr, "a component is attached to one object, once");
  raw->object_ = this;
  raw->runtime_ = runtime_;
  components_.push_back(std::move(c));
  // Registered last, once the component knows its owner and runtime and sits in components_.
  runtime_->registerComponent(raw);
}

Component* GameObject::getComponent(std::string_view typeName) const {
  for (auto& c : components_)
    if (!c->destroyed_ && c->typeName() == typeName) return c.get();
  return nullptr;
}

void GameObject::setActive(bool on) {
  if (destroyed_ || activeSelf_ == on) return;
  activeSelf_ = on;
  refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::refreshActive(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  const bool changed = now != activeInHierarchy_;
  activeInHierarchy_ = now;
  if (changed && now) runtime_->activationChanged(*this, true);
  // Callbacks below may add, detach or destroy children, or switch this object again: walk a
  // copy, skip children that left, and pass each the state this object has by then.
  if (!children_.empty()) {
    const std::vector<GameObject*> walk = children_;
    for (GameObject* ch : walk)
      if (ch->parent_ == this && !ch->destroyed_) ch->refreshActive(activeInHierarchy_);
  }
  // Deactivation is reported after the children, activation before them. The second flag test
  // drops the report if a callback below switched this object back on.
  if (changed && !now && !activeInHierarchy_) runtime_->activationChanged(*this, false);
  STOMP_ASSERT(!activeInHierarchy_ || !parent_ || parent_->activeInHierarchy_, "no active object under an inactive parent");
}

void GameObject::setParent(GameObject* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  for (GameObject* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // The world pose has to be read before relinking, since it depends on the old parent.
  const Vec3 wp = transform_.position();
  const Quat wr = transform_.rotation();
  const Vec3 ws = transform_.lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    scene_ = parent_->scene_;
  }
  transform_.parentChanged();
  if (worldPositionStays) {
    transform_.setPosition(wp);
    transform_.setRotation(wr);
    const Vec3 ps = parent_ ? parent_->transform_.lossyScale() : Vec3(1.0f);
    // World scale 2 under a parent of scale 4 becomes local 0.5; the 1e-6 floor avoids dividing by
    // a zero scale.
    transform_.setLocalScale(ws / glm::max(ps, Vec3(1e-6f)));
  }
  refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

}  // namespace stomp
