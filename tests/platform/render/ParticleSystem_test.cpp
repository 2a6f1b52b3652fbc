/*
 * Drives particle systems through a Runtime in fixed steps and checks what is left after a known
 * stretch of time. The usual path is to fill in settings, add the system to an object, run a first
 * frame so that the burst at time zero fires, then run on past a lifetime or duration and count.
 * The shape and seed tests call emit without running a frame, so they see particles as they were
 * born.
 */
#include "platform/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include "platform/core/Runtime.h"

using namespace stomp;

namespace {

constexpr float kStep = 0.02f;

struct ParticleFixture {
  Runtime rt;
  ParticleSystem* make(ParticleSettings s, GameObject* parent = nullptr) {
    GameObject* o = rt.createObject("fx", parent);
    return o->addComponent<ParticleSystem>(std::move(s));
  }
  // Rounds to the nearest whole number of steps, because a quotient such as 0.3 / 0.02 can land
  // just under 15 in floating point and a plain cast would lose a frame.
  void run(float seconds) {
    for (int i = 0, n = static_cast<int>(seconds / kStep + 0.5f); i < n; ++i) rt.frame(kStep);
  }
};

// A one-second, non-looping system whose only source of its own is a burst at time zero. With the
// rate at zero, the count changes only through that burst, deaths, clearing and direct emit calls.
ParticleSettings burstOnly(int count, float lifetime) {
  ParticleSettings s;
  s.looping = false;
  s.duration = 1.0f;
  s.rateOverTime = 0.0f;
  s.bursts = {{0.0f, count}};
  s.startLifetime = lifetime;
  s.startSpeed = 0.0f;
  return s;
}

}  // namespace

TEST(ParticleSystem, EmitsAtItsRateWhileLooping) {
  ParticleFixture f;
  ParticleSettings s;
  s.rateOverTime = 100.0f;
  s.startLifetime = 10.0f;
  s.duration = 0.3f;  // several loops; the rate does not care
  auto* ps = f.make(s);
  f.run(1.0f);
  EXPECT_NEAR(ps->particleCount(), 100, 1);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_TRUE(ps->isEmitting());
}

TEST(ParticleSystem, BurstParticlesDieAfterTheirLifetimeAndTheSystemEnds) {
  ParticleFixture f;
  auto* ps = f.make(burstOnly(30, 0.5f));
  f.rt.frame(kStep);
  EXPECT_EQ(ps->particleCount(), 30);
  EXPECT_TRUE(ps->isAlive());
  // The burst is about 0.4 s old after this run and 0.6 s after the next, either side of its 0.5 s
  // lifetime.
  f.run(0.4f);
  EXPECT_EQ(ps->particleCount(), 30);
  f.run(0.2f);
  EXPECT_EQ(ps->particleCount(), 0);
  // Still inside its one-second duration: alive though empty, as more could come.
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_TRUE(ps->isAlive());
  f.run(0.5f);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->isAlive());
}

TEST(ParticleSystem, LoopingBurstsFireOncePerCycle) {
  ParticleFixture f;
  // The long lifetime keeps every particle, so the final count is the sum of all emissions: three
  // cycles of 9 plus 5 is 32.
  ParticleSettings s = burstOnly(5, 100.0f);
  s.looping = true;
  s.bursts = {{0.0f, 5}, {0.5f, 2, 2, 0.1f}};  // 5 at the start, then 2 at 0.5 and 2 at 0.6
  auto* ps = f.make(s);
  f.run(3.1f);  // cycles starting at 0, 1, 2 and 3 (only its start burst so far)
  EXPECT_EQ(ps->particleCount(), 3 * (5 + 4) + 5);
}

TEST(ParticleSystem, StopWithChildrenEndsEmissionButLetsParticlesLiveOn) {
  ParticleFixture f;
  ParticleSettings s;
  s.rateOverTime = 50.0f;
  s.startLifetime = 1.0f;
  auto* parent = f.make(s);
  auto* child = f.make(s, &parent->gameObject());
  f.run(0.5f);
  ASSERT_GT(child->particleCount(), 0);

  parent->stop(true);
  EXPECT_FALSE(parent->isPlaying());
  EXPECT_FALSE(child->isPlaying());
  const int left = parent->particleCount() + child->particleCount();
  f.run(0.2f);
  EXPECT_LE(parent->particleCount() + child->particleCount(), left);  // none new
  EXPECT_TRUE(parent->isAlive());
  // Now 1.2 s since the stop, longer than the one-second lifetime, so even the youngest particle
  // is gone.
  f.run(1.0f);
  EXPECT_EQ(parent->particleCount() + child->particleCount(), 0);
  EXPECT_FALSE(parent->isAlive());
}

TEST(ParticleSystem, StopWithoutChildrenLeavesChildrenPlaying) {
  ParticleFixture f;
  ParticleSettings s;
  s.startLifetime = 0.1f;
  auto* parent = f.make(s);
  auto* child = f.make(s, &parent->gameObject());
  f.rt.frame(kStep);
  parent->stop(false);
  // Long enough for the parent's 0.1 s particles to die, so being alive can then only come from
  // the child.
  f.run(0.5f);
  EXPECT_EQ(parent->particleCount(), 0);
  EXPECT_FALSE(parent->isAlive(false));
  EXPECT_TRUE(child->isPlaying());
  // Asked with children, the parent is alive through its child.
  EXPECT_TRUE(parent->isAlive(true));
}

TEST(ParticleSystem, StopAndClearRemovesParticlesAtOnce) {
  ParticleFixture f;
  auto* ps = f.make(burstOnly(10, 5.0f));
  f.rt.frame(kStep);
  // No frame runs before the checks: clearing takes effect inside the call, and the system is over
  // although its duration has not passed.
  ps->stop(true, StopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isAlive());
}

TEST(ParticleSystem, DisabledEmissionKeepsPlayingWithoutNewParticles) {
  ParticleFixture f;
  ParticleSettings s;
  s.rateOverTime = 100.0f;
  s.startLifetime = 0.2f;
  auto* ps = f.make(s);
  f.run(0.5f);
  ASSERT_GT(ps->particleCount(), 0);
  ps->setEmissionEnabled(false);
  f.run(0.3f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isPlaying());
  ps->setEmissionEnabled(true);
  f.run(0.1f);
  EXPECT_GT(ps->particleCount(), 0);
}

TEST(ParticleSystem, GravityDragAndCurvesShapeEachParticle) {
  ParticleFixture f;
  ParticleSettings s = burstOnly(1, 2.0f);
  s.gravityModifier = 1.0f;
  s.startSize = 2.0f;
  s.sizeOverLifetime = Curve::linear(1.0f, 3.0f);
  s.colorOverLifetime = Gradient::linear(Vec4(1, 1, 1, 1), Vec4(1, 0, 0, 0));
  auto* ps = f.make(s);
  ps->gameObject().transform().setPosition({0, 10, 0});
  f.rt.frame(kStep);  // emitted at the end of this frame's step
  // Fifty steps bring the particle to age 1 of 2, so the size curve and the gradient are both read
  // at their midpoints.
  f.run(1.0f);
  ASSERT_EQ(ps->particleCount(), 1);
  const Particle& p = ps->particles()[0];
  EXPECT_NEAR(p.age, 1.0f, 1e-3f);
  // Semi-implicit Euler at 0.02 s lands within a few cm of 0.5 g t².
  EXPECT_NEAR(p.position.y, 10.0f - 0.5f * 9.81f, 0.15f);
  EXPECT_NEAR(p.velocity.y, -9.81f, 1e-2f);
  EXPECT_NEAR(ps->sizeOf(p), 2.0f * 2.0f, 1e-3f);  // halfway from 1x to 3x
  EXPECT_NEAR(ps->colorOf(p).g, 0.5f, 1e-3f);
  EXPECT_NEAR(ps->colorOf(p).a, 0.5f, 1e-3f);

  ParticleSettings d = burstOnly(1, 5.0f);
  d.startSpeed = 10.0f;
  d.drag = 1.0f;
  auto* slowed = f.make(d);
  f.rt.frame(kStep);
  f.run(2.0f);
  // Exponential decay at a rate of 1 for two seconds would leave about 1.35 of the starting 10,
  // under the limit of 2.
  EXPECT_LT(glm::length(slowed->particles()[0].velocity), 10.0f * 0.2f);
}

TEST(ParticleSystem, CountNeverExceedsTheMaximum) {
  ParticleFixture f;
  ParticleSettings s = burstOnly(500, 5.0f);
  s.maxParticles = 40;
  auto* ps = f.make(s);
  f.rt.frame(kStep);
  EXPECT_EQ(ps->particleCount(), 40);
  ps->emit(10);
  EXPECT_EQ(ps->particleCount(), 40);
}

TEST(ParticleSystem, PlaysOnAwakeWhenItsObjectIsActivated) {
  ParticleFixture f;
  GameObject* o = f.rt.createObject("explosion");
  // Deactivated before the component is added, so the system cannot start yet and the 0.1 s run
  // uses up none of the burst.
  o->setActive(false);
  auto* ps = o->addComponent<ParticleSystem>(burstOnly(12, 1.0f));
  f.run(0.1f);
  EXPECT_FALSE(ps->isPlaying());
  o->setActive(true);
  f.rt.frame(kStep);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 12);
}

TEST(ParticleSystem, WorldParticlesStayWhereEmittedAndLocalOnesFollow) {
  ParticleFixture f;
  ParticleSettings s = burstOnly(1, 5.0f);
  s.shape = EmitShape::Point;
  auto* world = f.make(s);
  // Changing s here leaves the first system in its own space, since make takes the settings by
  // value.
  s.space = SimulationSpace::Local;
  auto* local = f.make(s);
  f.rt.frame(kStep);
  world->gameObject().transform().setPosition({5, 0, 0});
  local->gameObject().transform().setPosition({5, 0, 0});
  f.rt.frame(kStep);
  EXPECT_NEAR(world->particles()[0].position.x, 0.0f, 1e-5f);
  EXPECT_TRUE(local->localSpace());
  const Vec3 drawnAt = local->gameObject().transform().transformPoint(local->particles()[0].position);
  EXPECT_NEAR(drawnAt.x, 5.0f, 1e-5f);
}

TEST(ParticleSystem, ShapesPlaceParticlesInsideThemAndSpeedAlongTheirDirections) {
  struct Case {
    EmitShape shape;
    float maxDistance;
    bool upward;
  };
  for (const Case& c : {Case{EmitShape::Sphere, 2.0f, false}, Case{EmitShape::Hemisphere, 2.0f, true},
                        Case{EmitShape::Cone, 2.0f, true}, Case{EmitShape::Point, 0.0f, false},
                        Case{EmitShape::Box, std::sqrt(3.0f) * 0.5f, true}}) {
    SCOPED_TRACE(static_cast<int>(c.shape));
    ParticleFixture f;
    ParticleSettings s = burstOnly(200, 5.0f);
    s.shape = c.shape;
    s.radius = 2.0f;
    s.angle = 30.0f;
    s.startSpeed = 1.0f;
    auto* ps = f.make(s);
    // Without a frame the positions are still birth positions and can be held to the shape's size;
    // for the box that is the half diagonal of a unit cube, 0.866.
    ps->emit(200);
    bool anyDown = false;
    for (const Particle& p : ps->particles()) {
      ASSERT_LE(glm::length(p.position), c.maxDistance + 1e-4f);
      ASSERT_NEAR(glm::length(p.velocity), 1.0f, 1e-4f);
      if (c.upward) {
        ASSERT_GE(p.velocity.y, 0.0f);
      }
      anyDown = anyDown || p.velocity.y < 0.0f;
      // At speed 1 the Y velocity is the cosine of the angle from straight up, so staying within
      // 30 degrees means at least 0.866.
      if (c.shape == EmitShape::Cone || c.shape == EmitShape::Box) {
        ASSERT_GE(p.velocity.y, std::cos(glm::radians(30.0f)) - 1e-4f);
      }
    }
    EXPECT_EQ(anyDown, !c.upward);
  }
}

TEST(ParticleSystem, SameSeedGivesTheSameParticles) {
  ParticleFixture f;
  ParticleSettings s = burstOnly(20, 5.0f);
  s.shape = EmitShape::Sphere;
  s.startSpeed = {1.0f, 4.0f};
  auto* a = f.make(s);
  auto* b = f.make(s);
  // Both seeds are set before the explicit emits. Speeds range from 1 to 4 and the sphere scatters
  // directions, so equal velocities need the same random draws in the same order.
  a->setRandomSeed(7);
  b->setRandomSeed(7);
  a->emit(20);
  b->emit(20);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(a->particles()[i].velocity, b->particles()[i].velocity);
}

TEST(ParticleSystem, FrozenTimeFreezesParticles) {
  ParticleFixture f;
  auto* ps = f.make(burstOnly(3, 0.1f));
  f.rt.frame(kStep);
  f.rt.time().timeScale = 0.0f;
  // Frames worth ten lifetimes pass, but at time scale 0 the particles do not age.
  f.run(1.0f);
  EXPECT_EQ(ps->particleCount(), 3);
}
