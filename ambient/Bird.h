#pragma once
// One bird of a flock: its own wobble on three axes (only the change is applied, so it adds
// to the flock's bob without drift) and a fresh animation variant each time it enters a
// state tagged "NewAnim".
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace stomp {

class Animator;

class Bird : public Component {
  STOMP_COMPONENT(Bird)
 public:
  static void registerFields(FieldBuilder<Bird>& fields);

  int animCount = 2;
  float speedX = 0.0f, speedY = 0.0f, speedZ = 0.0f;
  float amplitudeX = 0.0f, amplitudeY = 0.0f, amplitudeZ = 0.0f;
  Ref<Animator> anim;
  bool canChangeAnim = false;
  float angleX = 0.0f, angleY = 0.0f, angleZ = 0.0f;
  Vec3 lastPosition{0.0f};

  void start() override;
  void onAnimatorMove() override;
  Vec3 wobble() const;
  // The variant pick of one animation step: on entering a tagged state, once.
  void chooseVariant(bool inTaggedState);
  // The wobble of one step of `dt` seconds.
  void step(float dt);
};

}  // namespace stomp
