/*
 * A repeating distance check switches the character through show, which records the state in zaply
 * so that later checks act only on a change.
 */
#include "rampage/zapniEnemy.h"

#include "platform/animation/LegacyAnimation.h"

namespace stomp {

void zapniEnemy::start() {
  hrac = runtime().findWithTag("PlayerNinja");
  // Forces the off state first, whatever zaply held, so the check that follows starts from a known
  // state.
  vypni();
  test();
  invokeRepeating("test", 3.0f, 3.0f);
}

void zapniEnemy::test() {
  // The town dinosaurs (and their "PlayerNinja" colliders) appear after the scene starts.
  if (!hrac) hrac = runtime().findWithTag("PlayerNinja");
  GameObject* h = hrac.get();
  if (!h) return;
  const float d = glm::distance(transform().position(), h->transform().position());
  if (d < 15.0f && !zaply) zapni();
  else if (d > 15.0f && zaply) vypni();
}

void zapniEnemy::show(bool on) {
  if (auto* clips = gameObject().getComponent<LegacyAnimation>()) clips->setEnabled(on);
  for (GameObject* c : gameObject().children())
    if (c->name() == "AnimationStates" || c->name() == "States") c->setActive(on);
  zaply = on;
}

void zapniEnemy::zapni() { show(true); }

void zapniEnemy::vypni() { show(false); }

void zapniEnemy::vypni2() {
  // Without this the next check could switch the character on again.
  cancelInvoke("test");
  vypni();
}

}  // namespace stomp
