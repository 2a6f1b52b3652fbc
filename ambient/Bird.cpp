/*
 * Shifts an object along a three-axis sine path and picks animation variants for it. start gives
 * each axis its own random phase and primes lastPosition; after that onAnimatorMove drives both
 * jobs, first chooseVariant and then step. canChangeAnim and lastPosition carry state from one
 * call to the next.
 */
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "ambient/Bird.h"

#include <cmath>

#include "platform/animation/Animator.h"
#include "platform/core/Random.h"

namespace stomp {

namespace {
constexpr float kDegToRad = 0.0174533f;
}

void Bird::registerFields(FieldBuilder<Bird>& fields) {
  fields.add("animCount", &Bird::animCount)
      .add("canChangeAnim", &Bird::canChangeAnim)
      .add("angleX", &Bird::angleX)
      .add("angleY", &Bird::angleY)
      .add("angleZ", &Bird::angleZ)
      .add("lastPosition", &Bird::lastPosition);
}

Vec3 Bird::wobble() const {
  return Vec3(std::sin(angleX * kDegToRad) * amplitudeX, std::sin(angleY * kDegToRad) * amplitudeY,
              std::sin(angleZ * kDegToRad) * amplitudeZ);
}

void Bird::start() {
  anim = gameObject().getComponent<Animator>();
  Random& r = runtime().random();
  angleX = static_cast<float>(r.range(0, 360));
  angleY = static_cast<float>(r.range(0, 360));
  angleZ = static_cast<float>(r.range(0, 360));
  // Without this the first step would jump by the whole starting offset.
  lastPosition = wobble();
}

// canChangeAnim works as a latch: a call outside the tagged state arms it, and the first call
// inside spends it, so the variant is not rolled again on later frames.
void Bird::chooseVariant(bool inTaggedState) {
  if (!inTaggedState) {
    canChangeAnim = true;
    return;
  }
  if (!canChangeAnim) return;
  if (Animator* a = anim.get()) a->setInteger("AnimNum", runtime().random().range(0, animCount + 1));
  canChangeAnim = false;
}

void Bird::step(float dt) {
  const Vec3 offset = wobble();
  transform().setPosition(transform().position() + offset - lastPosition);
  lastPosition = offset;
  angleX += std::fabs(speedX) * dt;
  angleY += std::fabs(speedY) * dt;
  angleZ += std::fabs(speedZ) * dt;
}

void Bird::onAnimatorMove() {
  const Animator* a = anim.get();
  chooseVariant(a && a->currentStateInfo(0).isTag("NewAnim"));
  step(runtime().time().deltaTime);
}

}  // namespace stomp
