// The two effects a collapsing house loads, checked for what a player sees.
#include <gtest/gtest.h>

#include "content/Content.h"
#include "content/EffectsHouses.h"
#include "platform/core/Runtime.h"
#include "platform/render/ParticleSystem.h"
#include "rampage/Destrukce_domu.h"

using namespace stomp;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Sums over the whole hierarchy, since an effect is made of several particle systems.
int liveParticles(GameObject& o) {
  int n = 0;
  for (ParticleSystem* ps : o.getComponentsInChildren<ParticleSystem>(true)) n += ps->particleCount();
  return n;
}

}  // namespace

TEST(HouseEffects, SmallExplosionFlaresAndBurnsOutWithinHalfASecond) {
  Runtime rt;
  registerHouseEffects(rt);
  GameObject* e = rt.instantiate(Destrukce_domu::kExplosionPath, Vec3(3, 2, 1));
  ASSERT_NE(e, nullptr);
  auto systems = e->getComponentsInChildren<ParticleSystem>(true);
  ASSERT_GE(systems.size(), 2u) << "a fireball and sparks";
  // Six frames are 0.1 s, early enough to catch the systems with live particles; the 24 further
  // frames below bring the total to 0.5 s.
  for (int i = 0; i < 6; ++i) rt.frame(kFrame);
  int withParticles = 0;
  bool someAdditive = false, fastSparks = false;
  for (ParticleSystem* ps : systems) {
    if (ps->particleCount() > 0) ++withParticles;
    someAdditive |= ps->settings().blend == ParticleBlend::Additive;
    for (const Particle& p : ps->particles()) fastSparks |= glm::length(p.velocity) > 5.0f;
    // A looping system would start over instead of burning out by the half-second check.
    EXPECT_FALSE(ps->settings().looping);
  }
  EXPECT_GE(withParticles, 2);
  EXPECT_TRUE(someAdditive);
  EXPECT_TRUE(fastSparks);
  // Gone by the time the house destroys it.
  for (int i = 0; i < 24; ++i) rt.frame(kFrame);
  EXPECT_EQ(liveParticles(*e), 0);
  // A count of zero could also be a gap between bursts, so each system must report that it has
  // finished as well.
  for (ParticleSystem* ps : systems) EXPECT_FALSE(ps->isAlive(false));
}

TEST(HouseEffects, DustCoversTheFootprintAndSettlesOnceStopped) {
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE(seed);
    Runtime rt;
    registerHouseEffects(rt);
    GameObject* dust = rt.instantiate(Destrukce_domu::kEmitterPath, Vec3(10, 0, -5), angleAxis(90.0f, Vec3(0, 1, 0)));
    ASSERT_NE(dust, nullptr);
    const auto systems = dust->getComponentsInChildren<ParticleSystem>(true);
    // Gives each system its own fixed seed, for example 300 and 301 for seed 3, so that a failing
    // case can be run again.
    for (size_t i = 0; i < systems.size(); ++i) systems[i]->setRandomSeed(seed * 100 + static_cast<uint32_t>(i));
    const Vec3 footprint(8.05f, 1.0f, 4.05f);
    dust->transform().setLocalScale(footprint);
    for (int i = 0; i < 60; ++i) rt.frame(kFrame);
    ASSERT_GT(liveParticles(*dust), 40);

    // Every quarter of the footprint has dust over it, all of it low and none sunk underground.
    int quarter[4] = {0, 0, 0, 0};
    // Undoes the quarter turn so that x and z line up with the footprint's long and short sides.
    // The scale is left in, so offsets stay in world units and compare directly with half of 8.05
    // and 4.05.
    const Quat inv = glm::inverse(dust->transform().rotation());
    for (ParticleSystem* ps : systems)
      for (const Particle& p : ps->particles()) {
        const Vec3 l = inv * (p.position - dust->transform().position());
        // The x side adds 1 and the z side adds 2, so x = 1, z = -1 lands in quarter 1. Dust
        // outside the footprint is not counted here but must still keep to the height limits
        // below.
        if (std::fabs(l.x) < footprint.x * 0.5f && std::fabs(l.z) < footprint.z * 0.5f)
          ++quarter[(l.x > 0 ? 1 : 0) + (l.z > 0 ? 2 : 0)];
        EXPECT_LT(p.position.y, 6.0f);
        EXPECT_GT(p.position.y, -0.5f);
      }
    for (int q = 0; q < 4; ++q) EXPECT_GT(quarter[q], 3) << q;

    for (ParticleSystem* ps : systems) ps->stop(false);
    for (int i = 0; i < 72; ++i) rt.frame(kFrame);  // the house's 1.2 s
    EXPECT_EQ(liveParticles(*dust), 0);
  }
}
