/*
 * Spawns, moves, ages and removes particles on the CPU. awake seeds the generator and registers
 * the system, play starts the clock, and update passes the frame time to simulate, which first
 * advances living particles and then works out how many to emit. Emission goes through emit, which
 * enforces the capacity, to emitOne, which draws the random start values. Because movement comes
 * before the check of playing_, a stopped system still lets its particles live out their time.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Registry.h"

namespace stomp {

namespace {
constexpr float kGravity = 9.81f;
// Seeds differ per system but repeat from run to run; each runtime counts its own.
struct ParticleSeeds {
  uint32_t n = 12345;
};
// Adds before returning, so the first system of a runtime gets 12345 + 7919 = 20264. Seeds follow
// the order in which systems wake.
uint32_t nextSeed(Runtime& rt) { return rt.service<ParticleSeeds>().n += 7919; }
}  // namespace

// Keys must be in rising time, as the first one at or past t closes the segment. Keys (0, 1) and
// (1, 0) give 0.75 at t = 0.25; outside the keys the end values hold. No keys gives 1, which
// leaves the multiplied size unchanged.
float Curve::evaluate(float t) const {
  if (keys.empty()) return 1.0f;
  if (t <= keys.front().first) return keys.front().second;
  for (size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].first) {
      const auto& [t0, v0] = keys[i - 1];
      const auto& [t1, v1] = keys[i];
      return t1 > t0 ? v0 + (v1 - v0) * (t - t0) / (t1 - t0) : v1;
    }
  return keys.back().second;
}

Vec4 Gradient::evaluate(float t) const {
  // White is neutral, since colorOf multiplies by the result.
  if (keys.empty()) return Vec4(1.0f);
  if (t <= keys.front().first) return keys.front().second;
  for (size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].first) {
      const auto& [t0, c0] = keys[i - 1];
      const auto& [t1, c1] = keys[i];
      return t1 > t0 ? glm::mix(c0, c1, (t - t0) / (t1 - t0)) : c1;
    }
  return keys.back().second;
}

ParticleSystem::ParticleSystem() = default;
ParticleSystem::ParticleSystem(ParticleSettings s) : settings_(std::move(s)) {}
// Takes out the raw pointer that awake registered, which would otherwise outlive the object.
ParticleSystem::~ParticleSystem() { Registry<ParticleSystem>::of(runtime()).remove(this); }

void ParticleSystem::awake() {
  if (!seeded_) rng_.seed(nextSeed(runtime()));
  seeded_ = true;
  Registry<ParticleSystem>::of(runtime()).add(this);
}

void ParticleSystem::onEnable() {
  // Children are left out because each child system follows its own playOnAwake.
  if (settings_.playOnAwake) play(false);
}

void ParticleSystem::update() { simulate(runtime().time().deltaTime); }

std::vector<ParticleSystem*> ParticleSystem::family(bool withChildren) const {
  if (!withChildren) return {const_cast<ParticleSystem*>(this)};
  auto all = gameObject().getComponentsInChildren<ParticleSystem>(true);
  // Guarantees that the system itself is in the list, whatever the search returned.
  if (std::find(all.begin(), all.end(), this) == all.end()) all.insert(all.begin(), const_cast<ParticleSystem*>(this));
  return all;
}

void ParticleSystem::play(bool withChildren) {
  for (ParticleSystem* ps : family(withChildren)) {
    // A system already playing keeps its clock, so repeated calls do not restart the delay or the
    // bursts.
    if (ps->playing_) continue;
    ps->playing_ = true;
    ps->time_ = 0.0f;
    ps->emitCarry_ = 0.0f;
  }
}

void ParticleSystem::stop(bool withChildren, StopBehavior behavior) {
  for (ParticleSystem* ps : family(withChildren)) {
    ps->playing_ = false;
    if (behavior == StopBehavior::StopEmittingAndClear) ps->particles_.clear();
  }
}

void ParticleSystem::clear(bool withChildren) {
  for (ParticleSystem* ps : family(withChildren)) ps->particles_.clear();
}

// The start delay counts as emitting: with delay 1 and duration 2 this holds until time_ reaches
// 3.
bool ParticleSystem::isEmitting() const {
  if (!playing_) return false;
  return settings_.looping || time_ < settings_.startDelay + settings_.duration;
}

bool ParticleSystem::isAlive(bool withChildren) const {
  for (ParticleSystem* ps : family(withChildren))
    if (!ps->particles_.empty() || ps->isEmitting()) return true;
  return false;
}

// A maximum of 1000 at a budget of 0.5 allows 500. Lowering the budget holds back new particles
// but removes none that are alive.
int ParticleSystem::capacity() const {
  return std::max(0, static_cast<int>(std::lround(settings_.maxParticles * runtime().quality().current().particleBudget)));
}

float ParticleSystem::uniform(float lo, float hi) {
  return lo + (hi - lo) * std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_);
}

Vec3 ParticleSystem::randomUnit() {
  // A uniform height combined with a uniform angle covers the sphere evenly; the height becomes
  // the y component.
  const float z = uniform(-1.0f, 1.0f), a = uniform(0.0f, 6.2831853f);
  const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {r * std::cos(a), z, r * std::sin(a)};
}

void ParticleSystem::emit(int n) {
  const int cap = capacity();
  // Particles over the capacity are dropped, not saved for later.
  for (int i = 0; i < n && particleCount() < cap; ++i) emitOne();
}

void ParticleSystem::emitOne() {
  const ParticleSettings& s = settings_;
  Vec3 pos(0.0f), dir(0, 1, 0);
  // Tilts +Y towards a random azimuth by `tilt` radians.
  auto tilted = [](float tilt, float azimuth) {
    return Vec3(std::sin(tilt) * std::cos(azimuth), std::cos(tilt), std::sin(tilt) * std::sin(azimuth));
  };
  const float maxTilt = glm::radians(std::clamp(s.angle, 0.0f, 180.0f));
  switch (s.shape) {
    case EmitShape::Point:
      dir = randomUnit();
      break;
    case EmitShape::Sphere:
      dir = randomUnit();
      // Volume grows with the cube of the radius, so the cube root spreads points evenly instead
      // of crowding the centre: a draw of 0.125 lands at half the radius.
      pos = dir * s.radius * std::cbrt(uniform(0.0f, 1.0f));
      break;
    case EmitShape::Hemisphere:
      dir = randomUnit();
      dir.y = std::abs(dir.y);
      pos = dir * s.radius * std::cbrt(uniform(0.0f, 1.0f));
      break;
    case EmitShape::Cone: {
      // Points further out on the base lean further out, as a cone of that angle would.
      const float k = std::sqrt(uniform(0.0f, 1.0f)), az = uniform(0.0f, 6.2831853f);
      // k is a square root because area grows with the radius squared. A draw of 0.25 gives k =
      // 0.5: halfway out, leaning at half the angle.
      pos = Vec3(std::cos(az), 0.0f, std::sin(az)) * (s.radius * k);
      dir = tilted(maxTilt * k, az);
      break;
    }
    case EmitShape::Box: {
      // One draw a statement (last one first, as before): argument order is the compiler's.
      const float bz = uniform(-0.5f, 0.5f);
      const float by = uniform(-0.5f, 0.5f);
      const float bx = uniform(-0.5f, 0.5f);
      pos = Vec3(bx, by, bz) * s.boxSize;
      const float azimuth = uniform(0.0f, 6.2831853f);
      const float tilt = maxTilt * uniform(0.0f, 1.0f);
      dir = tilted(tilt, azimuth);
      break;
    }
  }
  Particle p;
  p.lifetime = uniform(s.startLifetime.min, s.startLifetime.max);
  p.startSize = uniform(s.startSize.min, s.startSize.max);
  p.startColor = glm::mix(s.startColor, s.startColor2, uniform(0.0f, 1.0f));
  const float speed = uniform(s.startSpeed.min, s.startSpeed.max);
  if (s.space == SimulationSpace::World) {
    // Placed once at birth, so later movement of the object leaves these particles behind.
    // Velocity is just rotated, which keeps the object's scale out of the speed.
    const Transform& t = transform();
    p.position = t.transformPoint(pos);
    p.velocity = t.rotation() * dir * speed;
  } else {
    p.position = pos;
    p.velocity = dir * speed;
  }
  particles_.push_back(p);
}

void ParticleSystem::simulate(float dt) {
  if (dt < 0.0f) return;
  const ParticleSettings& s = settings_;

  // Move and age what is there.
  Vec3 accel = Vec3(0.0f, -kGravity * s.gravityModifier, 0.0f) + s.acceleration;
  // Gravity and acceleration are world vectors; turning them into the object's space keeps
  // particles falling down when the object is tilted.
  if (s.space == SimulationSpace::Local) accel = glm::inverse(transform().rotation()) * accel;
  // Drag 2 over 0.1 s keeps 0.8 of the velocity; over 0.6 s it would give -0.2, and the clamp
  // stops the particle instead of reversing it.
  const float keep = std::max(0.0f, 1.0f - s.drag * dt);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity = (p.velocity + accel * dt) * keep;
    p.position += p.velocity * dt;
  }
  // Removal before emission frees room under the capacity for this step's new particles.
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());

  if (!playing_) return;
  const float before = time_ - s.startDelay;
  time_ += dt;
  const float now = time_ - s.startDelay;
  const float duration = std::max(s.duration, 1e-3f);
  // Emitting window of this step, in seconds since emission began.
  const float from = std::max(before, 0.0f);
  // With delay 1, a step from 0.9 to 1.1 has before = -0.1 and now = 0.1, so it emits for 0.1 s.
  const float to = s.looping ? std::max(now, 0.0f) : std::clamp(now, 0.0f, duration);

  if (to > from && emissionEnabled_) {
    // Fractions carry over between steps: a rate of 10 at 0.016 s adds 0.16 a step, so the seventh
    // reaches 1.12, emits one and keeps 0.12.
    emitCarry_ += s.rateOverTime * (to - from);
    const int n = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(n);
    emit(n);
    // Bursts whose moment falls in [from, to), cycle by cycle when looping.
    const int firstCycle = static_cast<int>(std::floor(from / duration));
    // The cap of 16 further cycles bounds the work when a long step meets a short duration.
    const int lastCycle = s.looping ? std::min(static_cast<int>(std::floor(to / duration)), firstCycle + 16) : 0;
    for (int k = firstCycle; k <= lastCycle; ++k)
      for (const Burst& b : s.bursts)
        for (int c = 0; c < std::max(b.cycles, 1); ++c) {
          const float at = k * duration + b.time + c * b.interval;
          // The half-open window fires a burst on a step boundary once. Repeats past the cycle's
          // end are dropped: with duration 1, time 0.8 and interval 0.3, the second, at 1.1, is
          // skipped.
          if (b.time + c * b.interval < duration && at >= from && at < to) emit(b.count);
        }
  }
  // Stays playing until the last particle dies, so play has no effect before then.
  if (!s.looping && now >= duration && particles_.empty()) playing_ = false;
}

float ParticleSystem::sizeOf(const Particle& p) const { return p.startSize * settings_.sizeOverLifetime.evaluate(p.life()); }

Vec4 ParticleSystem::colorOf(const Particle& p) const {
  return p.startColor * settings_.colorOverLifetime.evaluate(p.life());
}

}  // namespace stomp
