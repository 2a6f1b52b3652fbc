#pragma once
// Starting points for the game's particle effects.
#include "platform/render/ParticleSystem.h"

namespace stomp {

// A one-off effect: a single burst of `count` particles, no steady rate, over `duration` s.
inline ParticleSettings oneShotBurst(float duration, int count) {
  ParticleSettings s;
  s.duration = duration;
  s.looping = false;
  s.rateOverTime = 0.0f;
  s.bursts = {Burst{0.0f, count, 1, 0.1f}};
  return s;
}

}  // namespace stomp
