/*
 * Builds the particle effects for a collapsing house as small object trees, with one particle
 * system per layer. The explosion is a one-shot whose root carries the fire and the sound, with
 * sparks and smoke as children. The dust effect loops, and its root is only a holder for two
 * emitters. Both functions return the root, through which the caller places, scales or destroys
 * the whole effect.
 */
#include "content/EffectsHouses.h"

#include "content/Particles.h"
#include "content/Sounds.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/ParticleSystem.h"

namespace stomp {

namespace {

// Each layer sits on its own child, so it can be offset separately yet still follows the parent.
// The child is returned for callers that need to move it.
GameObject* child(Runtime& rt, const char* name, GameObject* parent, const ParticleSettings& s) {
  GameObject* o = rt.createObject(name, parent);
  o->addComponent<ParticleSystem>(s);
  return o;
}

}  // namespace

GameObject* buildHouseExplosion(Runtime& rt) {
  GameObject* root = rt.createObject("ExplosionDefault_Prefab");

  ParticleSettings fire = oneShotBurst(0.15f, 26);
  fire.startLifetime = MinMax(0.22f, 0.42f);
  fire.startSpeed = MinMax(1.5f, 4.5f);
  fire.startSize = MinMax(0.9f, 1.7f);
  fire.startColor = Vec4(1.0f, 0.92f, 0.45f, 1.0f);
  fire.startColor2 = Vec4(1.0f, 0.45f, 0.08f, 1.0f);
  fire.acceleration = Vec3(0, 3.0f, 0);
  fire.drag = 3.0f;
  fire.shape = EmitShape::Sphere;
  fire.radius = 0.4f;
  fire.blend = ParticleBlend::Additive;
  // The curve scales the start size: a particle of size 1.0 begins at 0.5, swells to 1.2 at 30% of
  // its life and ends at 1.5.
  fire.sizeOverLifetime = Curve{{{0.0f, 0.5f}, {0.3f, 1.2f}, {1.0f, 1.5f}}};
  fire.colorOverLifetime = Gradient{{{0.0f, Vec4(1)}, {0.5f, Vec4(1, 0.6f, 0.3f, 0.8f)}, {1.0f, Vec4(0.5f, 0.1f, 0.05f, 0)}}};
  root->addComponent<ParticleSystem>(fire);

  ParticleSettings sparks = oneShotBurst(0.1f, 34);
  sparks.startLifetime = MinMax(0.2f, 0.45f);
  sparks.startSpeed = MinMax(7.0f, 14.0f);
  sparks.startSize = MinMax(0.08f, 0.16f);
  sparks.startColor = Vec4(1.0f, 1.0f, 0.8f, 1.0f);
  sparks.startColor2 = Vec4(1.0f, 0.7f, 0.2f, 1.0f);
  sparks.gravityModifier = 1.5f;
  sparks.drag = 1.0f;
  sparks.shape = EmitShape::Hemisphere;
  sparks.radius = 0.2f;
  sparks.blend = ParticleBlend::Additive;
  sparks.colorOverLifetime = Gradient::linear(Vec4(1), Vec4(1, 0.4f, 0.1f, 0));
  child(rt, "Sparks", root, sparks);

  ParticleSettings smoke = oneShotBurst(0.2f, 8);
  // The delay plus the longest life gives 0.05 + 0.45 = 0.5 s, just as long as the explosion
  // exists. Raising either would cut the last puffs off before they fade.
  smoke.startDelay = 0.05f;
  smoke.startLifetime = MinMax(0.35f, 0.45f);
  smoke.startSpeed = MinMax(0.5f, 1.5f);
  smoke.startSize = MinMax(1.0f, 1.8f);
  smoke.startColor = Vec4(0.25f, 0.23f, 0.22f, 0.7f);
  smoke.startColor2 = Vec4(0.4f, 0.37f, 0.35f, 0.6f);
  smoke.acceleration = Vec3(0, 2.5f, 0);
  smoke.shape = EmitShape::Sphere;
  smoke.radius = 0.5f;
  smoke.sizeOverLifetime = Curve::linear(0.8f, 1.6f);
  smoke.colorOverLifetime = Gradient::linear(Vec4(1), Vec4(1, 1, 1, 0));
  child(rt, "Smoke", root, smoke);

  // Many of these go off during a collapse: quiet, and heard only nearby.
  auto* boom = root->addComponent<AudioSource>();
  boom->clip = gameSounds().get("explosion2");
  boom->volume = 0.35f;
  boom->spatialBlend = 1.0f;
  boom->maxDistance = 60.0f;
  // The sound starts with the object, so whoever spawns the explosion has no separate play call to
  // make.
  boom->playOnAwake = true;
  return root;
}

GameObject* buildBuildingDust(Runtime& rt) {
  GameObject* root = rt.createObject("BuildingDestructionEmitter_Prefab");

  // Billowing dust over the whole footprint: thrown up, slowed by the air, sinking again.
  ParticleSettings dust;
  dust.duration = 1.0f;
  dust.looping = true;
  dust.rateOverTime = 130.0f;
  // At 130 particles a second living at most 1.15 s, about 150 are alive at once, so this cap
  // leaves room and does not thin the cloud.
  dust.maxParticles = 400;
  dust.startLifetime = MinMax(0.8f, 1.15f);
  dust.startSpeed = MinMax(2.5f, 6.0f);
  dust.startSize = MinMax(2.2f, 4.0f);
  dust.startColor = Vec4(0.55f, 0.50f, 0.43f, 0.95f);
  dust.startColor2 = Vec4(0.74f, 0.70f, 0.62f, 0.9f);
  dust.gravityModifier = 0.12f;
  dust.drag = 2.5f;
  dust.shape = EmitShape::Box;
  // A unit box lets the root's x and z scale equal the house's footprint directly; other sizes
  // here would make the dust miss the walls.
  dust.boxSize = Vec3(1.0f, 1.0f, 1.0f);
  dust.angle = 70.0f;  // billows out over the walls as well as up
  dust.sizeOverLifetime = Curve::linear(0.7f, 1.6f);
  dust.colorOverLifetime = Gradient{{{0.0f, Vec4(1, 1, 1, 0.2f)}, {0.2f, Vec4(1)}, {1.0f, Vec4(1, 1, 1, 0)}}};
  // The box is centred on its object: lift it so the dust starts at the ground.
  child(rt, "Dust", root, dust)->transform().setLocalPosition(Vec3(0, 0.5f, 0));

  // Chunks of rubble kicked up round the edges and falling back.
  ParticleSettings rubble;
  rubble.duration = 1.0f;
  rubble.looping = true;
  rubble.rateOverTime = 25.0f;
  rubble.maxParticles = 80;
  // Lives about as long as its flight, so it vanishes as it lands.
  rubble.startLifetime = MinMax(0.35f, 0.5f);
  rubble.startSpeed = MinMax(4.0f, 6.0f);
  rubble.startSize = MinMax(0.15f, 0.35f);
  rubble.startColor = Vec4(0.45f, 0.38f, 0.32f, 1.0f);
  rubble.startColor2 = Vec4(0.6f, 0.55f, 0.5f, 1.0f);
  rubble.gravityModifier = 1.6f;
  rubble.shape = EmitShape::Box;
  rubble.boxSize = Vec3(1.0f, 0.2f, 1.0f);
  rubble.angle = 30.0f;
  // The box is 0.2 high, so lifting it by 0.1 makes it span 0 to 0.2 above the ground.
  child(rt, "Rubble", root, rubble)->transform().setLocalPosition(Vec3(0, 0.1f, 0));
  return root;
}

}  // namespace stomp
