/*
 * Walks an object over the ground plane to random goals in a square around its starting point;
 * pickGoal() sets a goal together with its rest, and update() spends that rest only after arrival.
 */
#include "platform/ai/Wanderer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Rigidbody.h"

namespace stomp {

void Wanderer::start() {
  home = transform().position();
  pickGoal();
}

void Wanderer::pickGoal() {
  goal_ = home + Vec3(runtime().random().range(-radius, radius), 0.0f, runtime().random().range(-radius, radius));
  rest_ = pauseSeconds;
}

void Wanderer::update() {
  if (health <= 0.0f) return;
  const float dt = runtime().time().deltaTime;
  Vec3 pos = transform().position();
  Vec3 to = goal_ - pos;
  to.y = 0.0f;
  const float dist = glm::length(to);
  Rigidbody* body = gameObject().getComponent<Rigidbody>();
  const bool pushed = body && !body->isKinematic();
  if (dist < 0.2f) {
    if (pushed) body->setVelocity(Vec3(0, body->velocity().y, 0));
    rest_ -= dt;
    if (rest_ <= 0.0f) pickGoal();
    return;
  }
  const Vec3 dir = to / dist;
  transform().setRotation(lookRotation(dir));
  if (pushed) {
    // A body in the physics world walks by velocity, so it still gets knocked about.
    body->setVelocity(Vec3(dir.x * speed, body->velocity().y, dir.z * speed));
  } else {
    // The min() stops a long frame from overshooting: at speed 1.6 and dt 0.5 the step would be
    // 0.8, but with 0.3 left it is 0.3.
    pos += dir * std::min(dist, speed * dt);
    transform().setPosition(pos);
  }
}

}  // namespace stomp
