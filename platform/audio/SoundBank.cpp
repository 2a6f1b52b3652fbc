/*
 * Makes sound effects from arithmetic and random numbers instead of loading them. A clip name
 * chooses a recipe in build, and recipes layer small generators (thumps, filtered noise, voiced
 * calls, struck partials) into one buffer. The seed and the name alone start the random stream, so
 * a clip sounds the same whatever else was made before it, but the order of draws inside a recipe
 * is part of the result. The bank lists its names when constructed, creates a clip object on the
 * first get, and leaves the samples to that clip's first reader. The mutex covers creating and
 * counting those clips.
 */
#include "platform/audio/SoundBank.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

#include "platform/core/Log.h"

namespace stomp {

namespace {

constexpr float kRate = 44100.0f;
constexpr float kTwoPi = 6.28318531f;

// [SECTION] tiny synthesis kit

struct Rng {
  // The engine's numbers are fixed by the C++ standard but the distributions' are not, so the same
  // seed can sound different with another standard library.
  std::mt19937_64 g;
  explicit Rng(uint64_t s) : g(s) {}
  float uni(float a, float b) { return std::uniform_real_distribution<float>(a, b)(g); }
  float noise() { return uni(-1.0f, 1.0f); }
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(g); }
};

// Two-pole state-variable filter; stable for cut-offs well below a sixth of the rate.
struct Svf {
  // lp and bp are the filter's memory and survive set, so the cut-off can change on each sample
  // without restarting the filter.
  float lp = 0.0f, bp = 0.0f, f = 0.1f, q = 1.0f;
  void set(float cutoff, float damping) {
    // At 7000 Hz f is about 0.96; it would reach 1 at a sixth of the rate, 7350 Hz, so the clamp
    // keeps it below that.
    f = 2.0f * std::sin(3.14159265f * std::clamp(cutoff, 20.0f, 7000.0f) / kRate);
    q = damping;
  }
  // low and band each advance the filter, so call just one of them per sample.
  float low(float x) { step(x); return lp; }
  float band(float x) { step(x); return bp; }
  void step(float x) {
    const float hp = x - lp - q * bp;
    bp += f * hp;
    lp += f * bp;
  }
};

using Buf = std::vector<float>;

// At least 0.01 s, so a recipe does not return an empty buffer and build can use an empty one to
// mean an unknown name.
Buf make(float seconds) { return Buf(static_cast<size_t>(std::max(0.01f, seconds) * kRate), 0.0f); }
float at(size_t i) { return static_cast<float>(i) / kRate; }
// Linear rise to 1, then exponential fall: with attack 0.003 and decay 0.04 it is down to 0.37 at
// 0.043 s. An attack of 0 skips the division.
float env(float t, float attack, float decay) {
  return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}

void normalize(Buf& b, float peak) {
  float m = 0.0f;
  for (float x : b) m = std::max(m, std::abs(x));
  if (m > 1e-6f)
    for (float& x : b) x *= peak / m;
  // Short fades at both ends keep clips from clicking.
  const size_t fade = std::min<size_t>(b.size() / 2, 64);
  // The fade runs after scaling, 64 samples or about 1.5 ms a side, and takes the first and last
  // sample to exactly 0. In a short buffer it stops at half, so the two fades do not overlap.
  for (size_t i = 0; i < fade; ++i) {
    const float w = static_cast<float>(i) / static_cast<float>(fade);
    b[i] *= w;
    b[b.size() - 1 - i] *= w;
  }
}

// Whatever runs past the end of dst is cut off; dst does not grow. The offset must not be
// negative, since it is cast to an unsigned index.
void mixInto(Buf& dst, const Buf& src, float gain, float offsetSeconds) {
  const size_t off = static_cast<size_t>(offsetSeconds * kRate);
  for (size_t i = 0; i < src.size() && off + i < dst.size(); ++i) dst[off + i] += src[i] * gain;
}

// A footfall: a falling sine thump under a short burst of ground noise.
Buf thump(Rng& r, float f0, float decay, float seconds) {
  Buf b = make(seconds);
  Svf lp;
  lp.set(f0 * 6.0f, 1.2f);
  float ph = 0.0f;
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = at(i);
    // Starts at 1.8 times f0 and settles within a few hundredths of a second: for 70 Hz, 126 Hz at
    // first and about 91 Hz after 20 ms.
    const float f = f0 * (1.0f + 0.8f * std::exp(-t / 0.02f));
    // The phase is summed step by step because the frequency moves; multiplying the current
    // frequency by t would give a different pitch.
    ph += kTwoPi * f / kRate;
    b[i] = std::sin(ph) * env(t, 0.003f, decay) + 0.5f * lp.low(r.noise()) * env(t, 0.002f, decay * 0.4f);
  }
  return b;
}

// Water: band-passed noise with a few droplets.
Buf splash(Rng& r, float centre, float seconds) {
  Buf b = make(seconds);
  Svf bp;
  bp.set(centre, 0.7f);
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = at(i);
    b[i] = bp.band(r.noise()) * env(t, 0.015f, seconds * 0.3f);
  }
  for (int d = 0; d < 6; ++d) {
    Buf drop = make(0.04f);
    const float f = r.uni(centre * 0.8f, centre * 2.0f);
    float ph = 0.0f;
    for (size_t i = 0; i < drop.size(); ++i) {
      ph += kTwoPi * f * (1.0f + 2.0f * at(i)) / kRate;
      drop[i] = std::sin(ph) * env(at(i), 0.002f, 0.01f);
    }
    mixInto(b, drop, 0.3f, r.uni(0.02f, seconds * 0.6f));
  }
  return b;
}

// A voiced call: a buzzy source with a pitch contour, growl flutter and a moving formant.
struct VoiceShape {
  float f0 = 100.0f;
  float seconds = 1.0f;
  float rise = 0.2f;      // pitch lift in the middle, as a fraction of f0
  float fall = 0.2f;      // pitch drop towards the end
  float rasp = 0.3f;      // noise in the source
  float flutter = 0.3f;   // depth of the growl's amplitude flutter
  float flutterRate = 30.0f;
  float vibrato = 0.0f;   // fraction of f0
  float formant = 800.0f;
  float attack = 0.05f;
};

Buf voice(Rng& r, const VoiceShape& s) {
  Buf b = make(s.seconds);
  Svf formant, body;
  float ph = 0.0f;
  const float vibRate = r.uni(4.5f, 7.0f);
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = at(i);
    const float u = t / s.seconds;
    // With rise 0.3 and fall 0.4 the pitch is 1.2 times f0 halfway (0.3 up, 0.1 down) and 0.6
    // times at the end.
    const float contour = 1.0f + s.rise * std::sin(3.14159265f * u) - s.fall * u * u;
    const float f = s.f0 * contour * (1.0f + s.vibrato * std::sin(kTwoPi * vibRate * t));
    ph += f / kRate;
    ph -= std::floor(ph);
    const float saw = 2.0f * ph - 1.0f;
    const float src = saw * (1.0f - s.rasp) + r.noise() * s.rasp;
    formant.set(s.formant * (0.8f + 0.4f * std::sin(3.14159265f * u)), 0.5f);
    body.set(s.formant * 0.35f, 0.9f);
    const float flutter = 1.0f - s.flutter * (0.5f + 0.5f * std::sin(kTwoPi * s.flutterRate * t + r.uni(0.0f, 0.3f)));
    // Fades in over the attack and out over the last 35%: a 1.6 s call starts fading at 1.04 s.
    const float amp = std::min(1.0f, t / s.attack) * std::min(1.0f, (s.seconds - t) / (0.35f * s.seconds));
    b[i] = (formant.band(src) + 0.6f * body.low(src)) * flutter * std::max(0.0f, amp);
  }
  return b;
}

// A struck object: decaying inharmonic partials over a noise burst.
Buf impact(Rng& r, std::initializer_list<float> partials, float decay, float noise, float seconds) {
  Buf b = make(seconds);
  Svf lp;
  lp.set(3000.0f, 1.0f);
  std::vector<float> ph(partials.size(), 0.0f), fr(partials);
  for (float& f : fr) f *= r.uni(0.93f, 1.07f);
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = at(i);
    float x = 0.0f;
    for (size_t k = 0; k < fr.size(); ++k) {
      ph[k] += kTwoPi * fr[k] / kRate;
      // Higher partials die sooner: with decay 0.15 the fourth (k = 3) has 0.15 / 2.5 = 0.06 s.
      x += std::sin(ph[k]) * std::exp(-t / (decay / (1.0f + 0.5f * static_cast<float>(k))));
    }
    b[i] = x / static_cast<float>(fr.size()) + noise * lp.low(r.noise()) * env(t, 0.001f, 0.03f);
  }
  return b;
}

// Noise through a filter whose cut-off glides from one value to another.
Buf sweep(Rng& r, float from, float to, float seconds, float attack, float decay, bool band) {
  Buf b = make(seconds);
  Svf f;
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = at(i);
    const float u = t / seconds;
    // Glides by ratio, not by difference: halfway from 5000 to 120 Hz it is at about 775 Hz. Both
    // ends must be above 0.
    f.set(from * std::pow(to / from, u), band ? 0.6f : 1.0f);
    const float x = r.noise();
    b[i] = (band ? f.band(x) : f.low(x)) * env(t, attack, decay);
  }
  return b;
}

// A click, a falling hiss and a low thud, overlapping. Each layer draws from r in turn, so
// reordering the lines changes the sound.
Buf bite(Rng& r) {
  Buf b = make(0.3f);
  mixInto(b, impact(r, {900.0f, 1700.0f}, 0.02f, 1.0f, 0.08f), 1.0f, 0.0f);
  mixInto(b, sweep(r, 2500.0f, 1200.0f, 0.15f, 0.002f, 0.05f, true), 0.8f, 0.05f);
  mixInto(b, thump(r, 140.0f, 0.04f, 0.12f), 0.5f, 0.01f);
  return b;
}

Buf gulp(Rng& r, float seconds) {
  Buf b = make(seconds);
  float ph = 0.0f;
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = at(i);
    const float f = 320.0f * std::exp(-t * 4.0f) + 110.0f;
    ph += kTwoPi * f / kRate;
    b[i] = std::sin(ph) * env(t, 0.02f, seconds * 0.35f) + 0.1f * r.noise() * env(t, 0.01f, 0.05f);
  }
  return b;
}

Buf chew(Rng& r, int bites, float seconds) {
  Buf b = make(seconds);
  for (int k = 0; k < bites; ++k) {
    // The gain is drawn before the sweep's own draws, as the arguments always ran here; one
    // draw a statement, as their order is the compiler's.
    const float gain = r.uni(0.6f, 1.0f);
    mixInto(b, sweep(r, 3000.0f, 1500.0f, 0.1f, 0.003f, 0.03f, true), gain,
            seconds * static_cast<float>(k) / static_cast<float>(bites));
  }
  return b;
}

Buf sniffs(Rng& r, int count, float centre) {
  Buf b = make(0.2f * static_cast<float>(count) + 0.1f);
  for (int k = 0; k < count; ++k) {
    const float gain = r.uni(0.7f, 1.0f);
    mixInto(b, sweep(r, centre, centre * 1.3f, 0.12f, 0.03f, 0.04f, true), gain, 0.2f * static_cast<float>(k));
  }
  return b;
}

// Filtered noise over a low rumble that trembles nine times a second. The squared half sine starts
// and ends the breath at zero, so it needs no attack or decay.
Buf breath(Rng& r, float rumble, float cutoff, float seconds) {
  Buf b = make(seconds);
  Svf lp;
  lp.set(cutoff, 0.8f);
  float ph = 0.0f;
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = at(i);
    const float swell = std::sin(3.14159265f * t / seconds);
    ph += kTwoPi * rumble / kRate;
    b[i] = (lp.low(r.noise()) + 0.3f * std::sin(ph) * (0.6f + 0.4f * std::sin(kTwoPi * 9.0f * t))) * swell * swell;
  }
  return b;
}

// One slow gust wave drives both the filter, 300 to 1200 Hz, and the level, 0.3 to 1, so the
// loudest wind is also the brightest.
Buf wind(Rng& r, float seconds) {
  Buf b = make(seconds);
  Svf f;
  const float rate = r.uni(0.4f, 0.8f);
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = at(i);
    const float gust = 0.5f + 0.5f * std::sin(kTwoPi * rate * t);
    f.set(300.0f + 900.0f * gust, 0.4f);
    b[i] = f.band(r.noise()) * (0.3f + 0.7f * gust) * std::sin(3.14159265f * t / seconds);
  }
  return b;
}

Buf explosion(Rng& r, float seconds) {
  Buf b = sweep(r, 5000.0f, 120.0f, seconds, 0.004f, seconds * 0.3f, false);
  Buf sub = make(seconds);
  float ph = 0.0f;
  for (size_t i = 0; i < sub.size(); ++i) {
    const float t = at(i);
    ph += kTwoPi * (40.0f + 30.0f * std::exp(-t * 6.0f)) / kRate;
    sub[i] = std::sin(ph) * env(t, 0.005f, 0.4f);
  }
  mixInto(b, sub, 0.9f, 0.0f);
  // One draw a statement (last argument first, as before): argument order is the compiler's.
  for (int k = 0; k < 20; ++k) {
    const float start = r.uni(0.05f, seconds * 0.7f);
    const float gain = r.uni(0.1f, 0.3f);
    const float partial = r.uni(800.0f, 3000.0f);
    mixInto(b, impact(r, {partial}, 0.01f, 0.5f, 0.03f), gain, start);
  }
  return b;
}

// Lays 25 knocks over a low breath. They start within the first 85% and last 0.2 s, so at 2.5 s
// the latest ends by 2.33 s, inside the buffer.
Buf collapse(Rng& r, float seconds) {
  Buf b = breath(r, 35.0f, 250.0f, seconds);
  for (int k = 0; k < 25; ++k) {
    const float start = r.uni(0.0f, seconds * 0.85f);
    const float gain = r.uni(0.2f, 0.6f);
    const float low = r.uni(150.0f, 600.0f);  // a braced list runs left to right
    const float high = r.uni(700.0f, 1500.0f);
    mixInto(b, impact(r, {low, high}, 0.05f, 0.8f, 0.2f), gain, start);
  }
  return b;
}

// The formant follows the nominal f0 rather than the randomised pitch, so 300 always gives 900 Hz
// while the voice itself varies by 10%.
Buf scream(Rng& r, float f0, float seconds) {
  VoiceShape s;
  s.f0 = f0 * r.uni(0.9f, 1.1f);
  s.seconds = seconds;
  s.rise = r.uni(0.2f, 0.4f);
  s.fall = r.uni(0.2f, 0.5f);
  s.rasp = 0.15f;
  s.flutter = 0.05f;
  s.vibrato = 0.04f;
  s.formant = f0 * 3.0f;
  s.attack = 0.03f;
  return voice(r, s);
}

Buf bleat(Rng& r) {
  VoiceShape s;
  s.f0 = r.uni(420.0f, 560.0f);
  s.seconds = r.uni(0.6f, 0.9f);
  s.rise = 0.05f;
  s.fall = 0.15f;
  s.rasp = 0.1f;
  s.flutter = 0.85f;  // the goat's bleating tremolo
  s.flutterRate = r.uni(18.0f, 26.0f);
  s.formant = 1500.0f;
  return voice(r, s);
}

Buf birds(Rng& r, float seconds) {
  Buf b = make(seconds);
  for (int k = 0; k < 10; ++k) {
    Buf c = make(0.08f);
    const float f = r.uni(2500.0f, 5000.0f);
    float ph = 0.0f;
    for (size_t i = 0; i < c.size(); ++i) {
      const float t = at(i);
      ph += kTwoPi * f * (1.0f + 0.5f * std::sin(kTwoPi * 25.0f * t)) / kRate;
      c[i] = std::sin(ph) * std::sin(3.14159265f * t / 0.08f);
    }
    // The 0.1 s margin leaves room for a whole chirp; seconds must be above that.
    const float start = r.uni(0.0f, seconds - 0.1f);
    const float gain = r.uni(0.4f, 1.0f);
    mixInto(b, c, gain, start);
  }
  return b;
}

// [SECTION] the catalogue

Buf speciesCall(Rng& r, const Voice& sp, int n) {
  VoiceShape s;
  // Even-numbered calls sit 15% higher than odd ones. With sp.f0 at 60, call 1 lies between 51 and
  // 72 Hz and call 2 between about 59 and 83 Hz.
  s.f0 = sp.f0 * r.uni(0.85f, 1.2f) * (n % 2 ? 1.0f : 1.15f);
  s.seconds = r.uni(0.7f, 1.5f) * (sp.f0 < 70.0f ? 1.4f : 1.0f);
  s.rise = r.uni(0.05f, 0.45f);
  s.fall = r.uni(0.1f, 0.5f);
  s.rasp = sp.rasp * r.uni(0.8f, 1.3f);
  s.flutter = r.uni(0.1f, 0.5f);
  s.flutterRate = r.uni(18.0f, 40.0f);
  s.vibrato = r.uni(0.0f, 0.03f);
  s.formant = sp.formant * r.uni(0.85f, 1.15f);
  s.attack = r.uni(0.03f, 0.12f);
  return voice(r, s);
}

Buf roar(Rng& r, float f0, float seconds) {
  VoiceShape s;
  s.f0 = f0 * r.uni(0.9f, 1.1f);
  s.seconds = seconds;
  s.rise = 0.3f;
  s.fall = 0.4f;
  s.rasp = 0.4f;
  s.flutter = 0.45f;
  s.flutterRate = r.uni(22.0f, 32.0f);
  s.formant = 600.0f;
  s.attack = 0.06f;
  return voice(r, s);
}

// Tries the fixed names first, then the species prefixes, so a species whose call name equals a
// fixed one gets the fixed recipe. Names matched by prefix share a recipe but not a sound: roar1
// and roar2 reach here with differently seeded streams. An unknown name gives an empty buffer.
Buf build(std::string_view name, Rng& r, const std::vector<Voice>& voices) {
  auto is = [&](std::string_view n) { return name == n; };
  if (is("Smallstep")) return thump(r, 170.0f, 0.04f, 0.2f);
  if (is("Medstep")) return thump(r, 110.0f, 0.07f, 0.3f);
  if (is("Largestep")) return thump(r, 70.0f, 0.12f, 0.5f);
  if (is("Bigstep")) return thump(r, 48.0f, 0.18f, 0.7f);
  if (is("Smallsplash")) return splash(r, 1800.0f, 0.35f);
  if (is("Medsplash")) return splash(r, 1200.0f, 0.5f);
  if (is("Largesplash") || is("splash")) return splash(r, 700.0f, 0.8f);
  if (is("Bite")) return bite(r);
  if (is("Swallow")) return gulp(r, 0.45f);
  if (is("Chew")) return chew(r, 4, 0.8f);
  if (is("Sniff1")) return sniffs(r, 3, 3500.0f);
  if (is("Sniff2")) return sniffs(r, 2, 2500.0f);
  if (is("Idlecarn")) return breath(r, 55.0f, 500.0f, 1.8f);
  if (is("Idleherb")) return breath(r, 80.0f, 800.0f, 1.5f);
  if (is("Slip")) return sweep(r, 3000.0f, 400.0f, 0.5f, 0.02f, 0.2f, true);
  if (is("Wind")) return wind(r, 2.0f);
  if (is("Carngrowl1") || is("Carngrowl2")) return roar(r, 50.0f, is("Carngrowl1") ? 1.6f : 1.2f);
  if (name.starts_with("footstep")) return thump(r, r.uni(60.0f, 80.0f), 0.12f, 0.45f);
  if (name.starts_with("bleat")) return bleat(r);
  if (is("eat")) {
    Buf b = make(0.9f);
    mixInto(b, bite(r), 1.0f, 0.0f);
    mixInto(b, gulp(r, 0.45f), 0.8f, 0.35f);
    return b;
  }
  if (is("munch")) return chew(r, 3, 0.5f);
  if (name.starts_with("attack")) return roar(r, r.uni(65.0f, 90.0f), 0.8f);
  if (name.starts_with("roar")) return roar(r, r.uni(45.0f, 60.0f), 1.6f);
  if (name.starts_with("houseHit")) return impact(r, {120.0f, 260.0f, 410.0f, 730.0f}, 0.15f, 1.2f, 0.5f);
  if (is("woodHit")) return impact(r, {240.0f, 610.0f}, 0.06f, 0.8f, 0.25f);
  if (is("collapse")) return collapse(r, 2.5f);
  if (name.starts_with("carHit")) return impact(r, {520.0f, 1310.0f, 2230.0f, 3150.0f}, 0.25f, 0.9f, 0.6f);
  if (is("carCrash")) {
    Buf b = impact(r, {430.0f, 1120.0f, 1980.0f, 2900.0f}, 0.35f, 1.0f, 1.2f);
    for (int k = 0; k < 12; ++k) {
      const float start = r.uni(0.05f, 0.8f);
      mixInto(b, sweep(r, 6000.0f, 4000.0f, 0.05f, 0.001f, 0.015f, true), 0.4f, start);
    }
    return b;
  }
  if (name.starts_with("explosion")) return explosion(r, r.uni(1.5f, 2.2f));
  if (name.starts_with("screamMale")) return scream(r, 300.0f, 0.9f);
  if (name.starts_with("screamFemale")) return scream(r, 560.0f, 0.9f);
  if (is("crowdScream")) {
    Buf b = make(2.0f);
    // Seven overlapping screams alternate two pitches; the latest start plus the longest length,
    // 1.0 + 1.0 s, just fits the 2 s buffer.
    for (int k = 0; k < 7; ++k) {
      const float start = r.uni(0.0f, 1.0f);
      const float gain = r.uni(0.4f, 0.8f);
      const float length = r.uni(0.6f, 1.0f);
      mixInto(b, scream(r, k % 2 ? 300.0f : 560.0f, length), gain, start);
    }
    return b;
  }
  if (is("menuClick")) {
    Buf b = make(0.05f);
    float ph = 0.0f;
    for (size_t i = 0; i < b.size(); ++i) {
      ph += kTwoPi * 1500.0f / kRate;
      b[i] = std::sin(ph) * env(at(i), 0.001f, 0.008f) + (i < 40 ? r.noise() * 0.5f : 0.0f);
    }
    return b;
  }
  if (is("birds")) return birds(r, 2.0f);
  for (const Voice& sp : voices) {
    const std::string_view p = sp.prefix;
    if (name.size() > p.size() && name.substr(0, p.size()) == p) {
      const std::string_view rest = name.substr(p.size());
      // Accepts one digit from 1 to sp.calls: with 3 calls, '1' to '3', as '1' + 3 is '4' and is
      // excluded.
      if (rest.size() == 1 && rest[0] >= '1' && rest[0] < '1' + sp.calls) return speciesCall(r, sp, rest[0] - '0');
    }
  }
  return {};
}

// Hashes the name byte by byte, adds the seed and scrambles the sum. Unsigned overflow wraps by
// definition and is relied on. Changing a constant here changes the random stream of every clip.
uint64_t mixSeed(uint64_t seed, std::string_view name) {
  uint64_t h = 1469598103934665603ull;
  for (char c : name) {
    // The cast keeps bytes above 127 from being sign-extended, so the hash is the same whether
    // char is signed or not.
    h ^= static_cast<uint8_t>(c);
    h *= 1099511628211ull;
  }
  // splitmix64 finaliser, so nearby seeds give unrelated streams.
  uint64_t z = seed + 0x9e3779b97f4a7c15ull + h;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// The names the bank answers to. A recipe added to build stays out of reach of get until its name
// is listed here too.
std::vector<std::string> makeNames(const std::vector<Voice>& voices) {
  std::vector<std::string> n = {"Smallstep", "Medstep", "Largestep", "Bigstep", "Smallsplash", "Medsplash",
                                "Largesplash", "Bite", "Swallow", "Chew", "Sniff1", "Sniff2", "Idlecarn",
                                "Idleherb", "Slip", "Wind", "Carngrowl1", "Carngrowl2"};
  for (const Voice& sp : voices)
    for (int k = 1; k <= sp.calls; ++k) n.push_back(sp.prefix + std::to_string(k));
  for (const char* g : {"footstep1", "footstep2", "footstep3", "footstep4", "bleat1", "bleat2", "eat", "munch",
                        "attack1", "attack2", "roar1", "roar2", "houseHit1", "houseHit2", "houseHit3", "woodHit",
                        "collapse", "carHit1", "carHit2", "carHit3", "carCrash", "explosion1", "explosion2",
                        "explosion3", "splash", "screamMale1", "screamMale2", "screamFemale1", "screamFemale2",
                        "crowdScream", "menuClick", "birds"})
    n.emplace_back(g);
  return n;
}

}  // namespace

// [SECTION] bank

std::vector<std::string> SoundBank::clipNames(const std::vector<Voice>& voices) { return makeNames(voices); }

namespace {
Buf samplesOf(std::string_view name, uint64_t seed, const std::vector<Voice>& voices) {
  Rng r(mixSeed(seed, name));
  Buf b = build(name, r, voices);
  if (!b.empty()) normalize(b, 0.9f);
  return b;
}
}  // namespace

// Makes the samples at once, unlike get, and returns null for a name build does not know. The same
// arguments give the same samples that get's clip would produce.
AudioClipRef SoundBank::synthesize(std::string_view name, uint64_t seed, const std::vector<Voice>& voices) {
  Buf b = samplesOf(name, seed, voices);
  if (b.empty()) return nullptr;
  return std::make_shared<AudioClip>(std::string(name), std::move(b), static_cast<int>(kRate));
}

SoundBank::SoundBank(uint64_t seed, std::vector<Voice> voices) : seed_(seed), voices_(std::move(voices)) {
  for (std::string& n : clipNames(voices_)) clips_.emplace(std::move(n), nullptr);
}

// The lock covers both the null check and the creation, so two threads asking for one name share
// one clip object. An unknown name logs an error and adds no entry.
AudioClipRef SoundBank::get(std::string_view name) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  auto it = clips_.find(name);
  if (it == clips_.end()) {
    Log::error("sound bank: no clip '" + std::string(name) + "'");
    return nullptr;
  }
  // The samples wait for the first reader: most clips a run is handed are never played.
  if (!it->second)
    it->second = std::make_shared<AudioClip>(
        it->first, std::function<std::vector<float>()>([n = it->first, seed = seed_, voices = voices_] {
          // The captures are copies, so the clip can make its samples after the bank is gone.
          return samplesOf(n, seed, voices);
        }),
        static_cast<int>(kRate));
  return it->second;
}

// Counts clips whose samples exist; one handed out but not yet read does not count.
size_t SoundBank::synthesized() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<size_t>(
      std::count_if(clips_.begin(), clips_.end(), [](const auto& c) { return c.second && c.second->made(); }));
}

bool SoundBank::has(std::string_view name) const { return clips_.find(name) != clips_.end(); }

std::vector<std::string> SoundBank::names() const {
  std::vector<std::string> out;
  for (const auto& [n, c] : clips_) out.push_back(n);
  return out;
}

}  // namespace stomp
