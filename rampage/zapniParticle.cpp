/*
 * Entry of a collider with the hit tag starts emission and playback, and an exit ends both through
 * ParticleStop, which awake also calls so that the system begins stopped.
 */
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "rampage/zapniParticle.h"

#include "platform/physics/Collider.h"
#include "platform/render/ParticleSystem.h"

namespace stomp {

void zapniParticle::awake() {
  Particle = gameObject().getComponent<ParticleSystem>();
  ParticleStop();
}

void zapniParticle::ParticleStop() {
  if (ParticleSystem* p = Particle.get()) {
    p->setEmissionEnabled(false);
    p->stop();
  }
}

void zapniParticle::onTriggerEnter(Collider& other) {
  if (!other.gameObject().compareTag(hitTag)) return;
  if (ParticleSystem* p = Particle.get()) {
    p->setEmissionEnabled(true);
    p->play();
  }
  // Cancels a delayed stop still pending under this name, which would otherwise end the newly
  // started effect.
  cancelInvoke("ParticleStop");
}

void zapniParticle::onTriggerExit(Collider& other) {
  if (other.gameObject().compareTag(hitTag)) ParticleStop();
}

}  // namespace stomp
