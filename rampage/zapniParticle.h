#pragma once
// Plays its particle system while a collider tagged `hitTag` is inside its trigger volume.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace stomp {

class ParticleSystem;

class zapniParticle : public Component {
  STOMP_COMPONENT(zapniParticle)
 public:
  static void registerOperations(OperationBuilder<zapniParticle>& ops) {
    ops.add("ParticleStop", &zapniParticle::ParticleStop);
  }

  std::string hitTag = "PlayerNinja";
  Ref<ParticleSystem> Particle;

  void awake() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;
  void ParticleStop();
};

}  // namespace stomp
