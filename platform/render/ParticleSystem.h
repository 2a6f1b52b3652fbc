#pragma once
// CPU particles: emitted by a rate and timed bursts from a simple shape, moved by their start
// velocity, gravity, a constant acceleration and drag, and shaded by size and colour curves
// over their life. Drawn by RenderSystem as camera-facing quads. Each system has its own
// random generator so effects never disturb the game's seeded sequence.
#include <cstdint>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Texture.h"

namespace stomp {

/// A constant, or a range each particle draws its value from.
struct MinMax {
  /// The range's ends (equal for a constant).
  float min = 0.0f, max = 0.0f;
  MinMax() = default;
  MinMax(float v) : min(v), max(v) {}  ///< NOLINT: a constant reads naturally as one number
  /// Drawn uniformly from lo … hi.
  MinMax(float lo, float hi) : min(lo), max(hi) {}
};

/// Piecewise-linear curve over 0 … 1; no keys means 1 everywhere.
struct Curve {
  /// (t, value) pairs in increasing t.
  std::vector<std::pair<float, float>> keys;
  /// The value at t, held flat before the first and after the last key.
  float evaluate(float t) const;
  /// A straight line from `from` at 0 to `to` at 1.
  static Curve linear(float from, float to) { return {{{0.0f, from}, {1.0f, to}}}; }
};

/// Piecewise-linear colour ramp over 0 … 1; no keys means white.
struct Gradient {
  /// (t, colour) pairs in increasing t.
  std::vector<std::pair<float, Vec4>> keys;
  /// The colour at t, held flat before the first and after the last key.
  Vec4 evaluate(float t) const;
  /// A straight ramp from `from` at 0 to `to` at 1.
  static Gradient linear(const Vec4& from, const Vec4& to) { return {{{0.0f, from}, {1.0f, to}}}; }
};

/// Particles emitted at once at a set time of the cycle, possibly repeated.
struct Burst {
  float time = 0.0f;  ///< seconds into the cycle
  /// Particles per burst.
  int count = 10;
  /// How many times it fires in a cycle.
  int cycles = 1;
  /// Seconds between its repeats.
  float interval = 0.1f;
};

/// Cone and Hemisphere open along local +Y; Box emits upwards spread by `angle`; Sphere and
/// Point emit in every direction.
enum class EmitShape { Point, Sphere, Hemisphere, Cone, Box };
/// Whether particles move with the object (Local) or stay where they were emitted (World).
enum class SimulationSpace { Local, World };
/// How particles are blended over what is behind them.
enum class ParticleBlend { Alpha, Additive };
/// What stop() does to particles already alive.
enum class StopBehavior { StopEmitting, StopEmittingAndClear };

/// Everything a particle system emits and how its particles live.
struct ParticleSettings {
  /// Length of one cycle in seconds.
  float duration = 5.0f;
  /// Starts a new cycle after each one.
  bool looping = true;
  /// Plays when its object wakes.
  bool playOnAwake = true;
  /// Seconds before the first emission.
  float startDelay = 0.0f;
  /// Lifetime in seconds of each particle.
  MinMax startLifetime{5.0f};
  /// Speed of each particle as it leaves the shape.
  MinMax startSpeed{5.0f};
  /// Size of each particle at birth.
  MinMax startSize{1.0f};
  /// One end of the start colour mix.
  Vec4 startColor{1.0f};
  Vec4 startColor2{1.0f};  ///< each particle takes a random mix of the two
  /// Share of world gravity acting on the particles.
  float gravityModifier = 0.0f;
  Vec3 acceleration{0.0f};  ///< world units / s², e.g. the rise of hot smoke
  float drag = 0.0f;        ///< share of speed lost per second
  /// Most particles alive at once, before the quality's particle budget scales it.
  int maxParticles = 1000;
  /// Where particle positions live.
  SimulationSpace space = SimulationSpace::World;

  /// Particles emitted per second.
  float rateOverTime = 10.0f;
  /// Bursts of each cycle.
  std::vector<Burst> bursts;

  /// The shape particles leave from.
  EmitShape shape = EmitShape::Cone;
  /// Radius of the sphere, hemisphere and cone.
  float radius = 1.0f;
  float angle = 25.0f;  ///< degrees
  /// Size of the box shape.
  Vec3 boxSize{1.0f};

  /// Factor on the start size over each particle's life.
  Curve sizeOverLifetime;
  Gradient colorOverLifetime;  ///< multiplies the start colour

  /// Alpha or additive blending.
  ParticleBlend blend = ParticleBlend::Alpha;
  std::shared_ptr<Texture> texture;  ///< null: a soft round dot
};

/// One live particle.
struct Particle {
  Vec3 position{0.0f};  ///< in the system's simulation space
  /// Velocity in the simulation space.
  Vec3 velocity{0.0f};
  /// Seconds since it was emitted.
  float age = 0.0f;
  /// Seconds it lives.
  float lifetime = 1.0f;
  /// Size at birth.
  float startSize = 1.0f;
  /// Colour at birth.
  Vec4 startColor{1.0f};
  /// Share of its life gone, 0 … 1.
  float life() const { return lifetime > 0.0f ? age / lifetime : 1.0f; }
};

/// Emits, moves and draws particles as camera-facing quads.
class ParticleSystem : public Component {
  STOMP_COMPONENT(ParticleSystem)
 public:
  /// A system with the default settings.
  ParticleSystem();
  /// A system with these settings.
  explicit ParticleSystem(ParticleSettings s);
  ~ParticleSystem() override;
  void awake() override;
  void onEnable() override;
  void update() override;

  /// What it emits and how, to change in place.
  ParticleSettings& settings() { return settings_; }
  /// Its settings.
  const ParticleSettings& settings() const { return settings_; }

  /// Starts emitting from the start of a cycle (and its child systems too).
  void play(bool withChildren = true);
  /// Stops emitting (and, by `behavior`, clears its particles), its children too.
  void stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
  /// Removes every live particle, its children's too.
  void clear(bool withChildren = true);
  /// Emits n particles at once, playing or not.
  void emit(int n);
  /// Advances by dt seconds (the runtime calls this with the frame time).
  void simulate(float dt);

  /// Emission is switched on.
  bool emissionEnabled() const { return emissionEnabled_; }
  /// Switches emission on or off without stopping the cycle.
  void setEmissionEnabled(bool on) { emissionEnabled_ = on; }

  /// Playing (emitting or waiting to).
  bool isPlaying() const { return playing_; }
  /// Playing and still within its emitting time (always, while looping).
  bool isEmitting() const;
  /// Has live particles or will emit more; withChildren also asks every child system.
  bool isAlive(bool withChildren = true) const;
  /// Particles alive.
  int particleCount() const { return static_cast<int>(particles_.size()); }
  /// The live particles.
  const std::vector<Particle>& particles() const { return particles_; }
  /// Seconds into the current cycle.
  float time() const { return time_; }
  /// Whether particle positions are relative to the object.
  bool localSpace() const { return settings_.space == SimulationSpace::Local; }

  /// Size and colour of a particle now (start values shaped by the curves).
  float sizeOf(const Particle& p) const;
  /// A particle's colour now (start colour times colorOverLifetime).
  Vec4 colorOf(const Particle& p) const;

  /// Seeds its generator, so its particles are the same on every run.
  void setRandomSeed(uint32_t seed) {
    rng_.seed(seed);
    seeded_ = true;
  }

 private:
  std::vector<ParticleSystem*> family(bool withChildren) const;
  void emitOne();
  float uniform(float lo, float hi);
  Vec3 randomUnit();
  int capacity() const;

  ParticleSettings settings_;
  std::vector<Particle> particles_;
  std::mt19937 rng_;
  bool seeded_ = false;  // else awake takes the runtime's next seed
  float time_ = 0.0f;
  float emitCarry_ = 0.0f;
  bool playing_ = false;
  bool emissionEnabled_ = true;
};

}  // namespace stomp
