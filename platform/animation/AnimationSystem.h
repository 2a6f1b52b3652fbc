#pragma once
// Steps animation once per frame, after sequences and before lateUpdate: every active
// Animator advances its state machine, poses its bones from rest, applies root motion if
// asked, and then the components of its object get onAnimatorMove. Clip players advance
// after that. Animators and clip players join when they awake, so add this system to the
// runtime before building scenes.
#include <vector>

#include "platform/core/Runtime.h"

namespace stomp {

class Animator;
class LegacyAnimation;

/// Steps a runtime's animators and clip players after the per-frame callbacks.
class AnimationSystem : public RuntimeSystem {
 public:
  void animate(Runtime& rt, float dt) override;
  void objectDestroyed(Runtime& rt, GameObject& obj) override;

  /// Steps `a` from now on (an Animator does this itself as it wakes).
  void add(Animator* a);
  /// Stops stepping `a`.
  void remove(Animator* a);
  /// Steps `a` from now on.
  void add(LegacyAnimation* a);
  /// Stops stepping `a`.
  void remove(LegacyAnimation* a);
  /// Animators stepped.
  size_t animatorCount() const;
  /// Clip players stepped.
  size_t clipPlayerCount() const;

 private:
  std::vector<Animator*> animators_;
  std::vector<LegacyAnimation*> players_;
  bool dirty_ = false;
};

}  // namespace stomp
