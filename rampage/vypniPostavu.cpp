/*
 * vypni takes the pedestrian out of play and schedules zapni, which puts it back 10 seconds later.
 * The AI's health is 0 in between and 2 afterwards. The state machine is looked up once in awake,
 * so the later calls need awake to have run.
 */
#include "rampage/vypniPostavu.h"

#include "platform/ai/AIStateMachine.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"

namespace stomp {

void vypniPostavu::awake() { fsm = gameObject().getComponent<AIStateMachine>(); }

void vypniPostavu::showBody(bool on) {
  GameObject* c = child.get();
  if (!c) return;
  const auto& kids = c->children();
  for (size_t i = 0; i < kids.size() && i < 2; ++i) kids[i]->setActive(on);
}

void vypniPostavu::vypni() {
  if (auto* cap = gameObject().getComponent<CapsuleCollider>()) cap->setEnabled(false);
  if (GameObject* p = gameObject().parent()) transform().setPosition(p->transform().position());
  // A kinematic body isn't moved by gravity, so the pedestrian doesn't fall through the ground
  // while its capsule is off.
  if (auto* rb = gameObject().getComponent<Rigidbody>()) rb->setKinematic(true);
  showBody(false);
  if (AIStateMachine* m = fsm.get()) m->health = 0.0f;
  invoke("zapni", 10.0f);
}

void vypniPostavu::zapni() {
  if (auto* rb = gameObject().getComponent<Rigidbody>()) rb->setKinematic(false);
  if (auto* cap = gameObject().getComponent<CapsuleCollider>()) cap->setEnabled(true);
  if (AIStateMachine* m = fsm.get()) m->health = 2.0f;
  showBody(true);
}

void vypniPostavu::Health() {
  if (AIStateMachine* m = fsm.get()) m->health = 2.0f;
}

}  // namespace stomp
