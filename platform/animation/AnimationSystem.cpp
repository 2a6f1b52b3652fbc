#include "platform/animation/AnimationSystem.h"

#include <algorithm>

#include "platform/animation/Animator.h"
#include "platform/animation/LegacyAnimation.h"
#include "platform/core/GameObject.h"

namespace stomp {

void AnimationSystem::add(Animator* a) {
  if (std::find(animators_.begin(), animators_.end(), a) == animators_.end()) animators_.push_back(a);
}

// Removal leaves a hole, so a walk in progress never skips or repeats an entry.
void AnimationSystem::remove(Animator* a) {
  for (auto& p : animators_)
    if (p == a) {
      p = nullptr;
      dirty_ = true;
    }
}

void AnimationSystem::add(LegacyAnimation* a) {
  if (std::find(players_.begin(), players_.end(), a) == players_.end()) players_.push_back(a);
}

void AnimationSystem::remove(LegacyAnimation* a) {
  for (auto& p : players_)
    if (p == a) {
      p = nullptr;
      dirty_ = true;
    }
}

size_t AnimationSystem::animatorCount() const {
  return static_cast<size_t>(std::count_if(animators_.begin(), animators_.end(), [](auto* p) { return p != nullptr; }));
}

size_t AnimationSystem::clipPlayerCount() const {
  return static_cast<size_t>(std::count_if(players_.begin(), players_.end(), [](auto* p) { return p != nullptr; }));
}

void AnimationSystem::animate(Runtime& rt, float dt) {
  // Entries added during the walk (an onAnimatorMove that spawns a model) start next frame.
  const size_t n = animators_.size();
  for (size_t i = 0; i < n; ++i) {
    Animator* a = animators_[i];
    if (!a || a->destroyed() || !a->isActiveAndEnabled()) continue;
    a->step(dt);
    a->applyPose();
    GameObject& obj = a->gameObject();
    for (size_t k = 0; k < obj.components().size(); ++k) {
      Component* c = obj.components()[k].get();
      if (!c->destroyed() && c->started() && c->isActiveAndEnabled()) c->onAnimatorMove();
      if (animators_[i] != a) break;  // the animator went away in the callback
    }
  }
  const size_t m = players_.size();
  for (size_t i = 0; i < m; ++i) {
    LegacyAnimation* p = players_[i];
    if (p && !p->destroyed() && p->isActiveAndEnabled()) p->advance(dt);
  }
  if (dirty_) {
    std::erase(animators_, nullptr);
    std::erase(players_, nullptr);
    dirty_ = false;
  }
}

void AnimationSystem::objectDestroyed(Runtime&, GameObject& obj) {
  // A bone going away: the animators above it must stop writing to it.
  for (GameObject* up = obj.parent(); up; up = up->parent())
    for (Animator* a : up->getComponents<Animator>()) a->rig().forget(&obj.transform());
}

}  // namespace stomp
