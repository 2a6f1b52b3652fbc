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

struct MinMax {
  float min = 0.0f, max = 0.0f;
  MinMax() = default;
  MinMax(float v) : min(v), max(v) {}  ///< NOLINT: a constant reads naturally as one number
  MinMax(float lo, float hi) : min(lo), max(hi) {}
};

/// Piecewise-linear curve over 0 … 1; no keys means 1 everywhere.
struct Curve {
  std::vector<std::pair<float, float>> keys;
  float evaluate(float t) const;
  static Curve linear(float from, float to) { return {{{0.0f, from}, {1.0f, to}}}; }
};

/// Piecewise-linear colour ramp over 0 … 1; no keys means white.
struct Gradient {
  std::vector<std::pair<float, Vec4>> keys;
  Vec4 evaluate(float t) const;
  static Gradient linear(const Vec4& from, const Vec4& to) { return {{{0.0f, from}, {1.0f, to}}}; }
};

struct Burst {
  float time = 0.0f;  ///< seconds into the cycle
  int count = 10;
  int cycles = 1;
  float interval = 0.1f;
};

/// Cone and Hemisphere open along local +Y; Box emits upwards spread by `angle`; Sphere and
/// Point emit in every direction.
enum class EmitShape { Point, Sphere, Hemisphere, Cone, Box };
enum class SimulationSpace { Local, World };
enum class ParticleBlend { Alpha, Additive };
enum class StopBehavior { StopEmitting, StopEmittingAndClear };

struct ParticleSettings {
  float duration = 5.0f;
  bool looping = true;
  bool playOnAwake = true;
  float startDelay = 0.0f;
  MinMax startLifetime{5.0f};
  MinMax startSpeed{5.0f};
  MinMax startSize{1.0f};
  Vec4 startColor{1.0f};
  Vec4 startColor2{1.0f};  ///< each particle takes a random mix of the two
  float gravityModifier = 0.0f;
  Vec3 acceleration{0.0f};  ///< world units / s², e.g. the rise of hot smoke
  float drag = 0.0f;        ///< share of speed lost per second
  int maxParticles = 1000;
  SimulationSpace space = SimulationSpace::World;

  float rateOverTime = 10.0f;
  std::vector<Burst> bursts;

  EmitShape shape = EmitShape::Cone;
  float radius = 1.0f;
  float angle = 25.0f;  ///< degrees
  Vec3 boxSize{1.0f};

  Curve sizeOverLifetime;
  Gradient colorOverLifetime;  ///< multiplies the start colour

  ParticleBlend blend = ParticleBlend::Alpha;
  std::shared_ptr<Texture> texture;  ///< null: a soft round dot
};

struct Particle {
  Vec3 position{0.0f};  ///< in the system's simulation space
  Vec3 velocity{0.0f};
  float age = 0.0f;
  float lifetime = 1.0f;
  float startSize = 1.0f;
  Vec4 startColor{1.0f};
  float life() const { return lifetime > 0.0f ? age / lifetime : 1.0f; }
};

class ParticleSystem : public Component {
  STOMP_COMPONENT(ParticleSystem)
 public:
  ParticleSystem();
  explicit ParticleSystem(ParticleSettings s);
  ~ParticleSystem() override;
  void awake() override;
  void onEnable() override;
  void update() override;

  ParticleSettings& settings() { return settings_; }
  const ParticleSettings& settings() const { return settings_; }

  void play(bool withChildren = true);
  void stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
  void clear(bool withChildren = true);
  /// Emits n particles at once, playing or not.
  void emit(int n);
  /// Advances by dt seconds (the runtime calls this with the frame time).
  void simulate(float dt);

  bool emissionEnabled() const { return emissionEnabled_; }
  void setEmissionEnabled(bool on) { emissionEnabled_ = on; }

  bool isPlaying() const { return playing_; }
  /// Playing and still within its emitting time (always, while looping).
  bool isEmitting() const;
  /// Has live particles or will emit more; withChildren also asks every child system.
  bool isAlive(bool withChildren = true) const;
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  /// Seconds into the current cycle.
  float time() const { return time_; }
  /// Whether particle positions are relative to the object.
  bool localSpace() const { return settings_.space == SimulationSpace::Local; }

  /// Size and colour of a particle now (start values shaped by the curves).
  float sizeOf(const Particle& p) const;
  Vec4 colorOf(const Particle& p) const;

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
