#pragma once
// An explosion effect that goes off when its object first becomes active: the area blast,
// then its particles stop emitting after 0.5 s and the object goes `explosionTimeout` later.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace stomp {

class ParticleSystem;

class ExplosionDamage : public Component {
  STOMP_COMPONENT(ExplosionDamage)
 public:
  static void registerFields(FieldBuilder<ExplosionDamage>& fields);

  static constexpr float kEmitTime = 0.5f;

  float explosionRadius = 5.0f;
  float explosionPower = 10.0f;
  float explosionDamage = 100.0f;
  float explosionTimeout = 2.0f;
  ObjectRef player1;
  bool isRemote = false;
  Ref<ParticleSystem> ps;

  void awake() override;

 private:
  Sequence run();
};

}  // namespace stomp
