/*
 * Runs an explosion as one sequence started in awake: the blast comes first, then the wait for the
 * particles, and last the delayed removal of the object.
 */
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "rampage/ExplosionDamage.h"

#include "platform/render/ParticleSystem.h"
#include "rampage/Blast.h"

namespace stomp {

void ExplosionDamage::registerFields(FieldBuilder<ExplosionDamage>& fields) {
  fields.add("explosionRadius", &ExplosionDamage::explosionRadius)
      .add("explosionPower", &ExplosionDamage::explosionPower)
      .add("explosionDamage", &ExplosionDamage::explosionDamage)
      .add("explosionTimeout", &ExplosionDamage::explosionTimeout)
      .add("isRemote", &ExplosionDamage::isRemote);
}

void ExplosionDamage::awake() { startSequence(run()); }

Sequence ExplosionDamage::run() {
  ps = gameObject().getComponent<ParticleSystem>();
  blast(runtime(), transform().position(), BlastSettings{explosionRadius, explosionPower, explosionDamage, isRemote});
  if (ps.get()) {
    co_await wait(kEmitTime);
    // Fetched again because the particle system may have gone during the wait.
    if (ParticleSystem* still = ps.get()) still->stop(true);
  }
  // With the defaults the object goes 0.5 + 2 = 2.5 s after the blast, or 2 s without particles.
  runtime().destroy(&gameObject(), explosionTimeout);
}

}  // namespace stomp
