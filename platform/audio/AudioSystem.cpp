/*
 * Keeps a list of playing voices and, once per game frame, turns them into stereo samples for
 * SDL's queue. endFrame drives it: refresh copies settings from the sources, the frame's duration
 * becomes a sample count, then mix or advance runs render over the voices and reap drops the
 * finished ones. Both routes share render's position arithmetic, so a voice ends at the same
 * moment with or without a device. Voices stay in the order they were started, which playClip
 * relies on when it has to drop one.
 */
#include "platform/audio/AudioSystem.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <SDL.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace stomp {

namespace {
// Never queue more than this much ahead of the device, so a stalled or faster-than-real-time
// game loop does not build up seconds of lag.
constexpr double kMaxQueuedSeconds = 0.15;
constexpr int kPrefillFrames = 2048;
}  // namespace

AudioSystem::~AudioSystem() { closeDevice(); }

// [SECTION] device

bool AudioSystem::openDevice() {
  if (device_) return true;
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Log::info(std::string("audio: no audio system (") + SDL_GetError() + "); playing silently");
      return false;
    }
    // Set only when this object started the subsystem, so closing does not shut down audio that
    // other code had already initialised.
    ownsSubsystem_ = true;
  }
  // Zeroed, so the callback stays null; that puts SDL in queue mode, which SDL_QueueAudio needs.
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = kChannels;
  want.samples = 1024;
  SDL_AudioSpec have{};
  // No changes are allowed (the last 0), so SDL converts to the device's own format itself and
  // `have` needs no checking.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    Log::info(std::string("audio: no audio device (") + SDL_GetError() + "); playing silently");
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsSubsystem_ = false;
    return false;
  }
  // A little silence up front absorbs frame-time jitter.
  std::vector<float> silence(static_cast<size_t>(kPrefillFrames * kChannels), 0.0f);
  SDL_QueueAudio(device_, silence.data(), static_cast<Uint32>(silence.size() * sizeof(float)));
  SDL_PauseAudioDevice(device_, 0);
  Log::info(std::string("audio: device open (") + SDL_GetCurrentAudioDriver() + ")");
  return true;
}

// The device goes before the subsystem it belongs to. Both members are reset, so a second call, or
// the destructor after an explicit close, does nothing.
void AudioSystem::closeDevice() {
  if (device_) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  if (ownsSubsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsSubsystem_ = false;
  }
}

// [SECTION] voices

uint64_t AudioSystem::playClip(const AudioClipRef& clip, float volume, float pitch, bool loop, uint64_t sourceId,
                               bool oneShot) {
  if (!clip) return 0;
  // A clip made from a recipe is made here, not on the device's thread in the middle of a mix.
  (void)clip->frames();
  // At the limit (at least 1) one voice makes room: the oldest one-shot, or the oldest voice of
  // all when there is no one-shot. New voices go to the back, so the first match is the oldest.
  if (static_cast<int>(voices_.size()) >= std::max(1, maxVoices)) {
    auto victim = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.oneShot; });
    voices_.erase(victim != voices_.end() ? victim : voices_.begin());
  }
  Voice v;
  v.clip = clip;
  v.id = nextVoice_++;
  v.source = sourceId;
  v.volume = volume;
  v.pitch = pitch;
  v.loop = loop;
  v.oneShot = oneShot;
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void AudioSystem::stopVoice(uint64_t voice) {
  std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

void AudioSystem::stopSource(uint64_t sourceId) {
  // 0 marks voices without a source; without this check they would all be stopped together.
  if (sourceId == 0) return;
  std::erase_if(voices_, [sourceId](const Voice& v) { return v.source == sourceId; });
}

bool AudioSystem::voicePlaying(uint64_t voice) const {
  return voice != 0 && std::any_of(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
}

bool AudioSystem::sourcePlaying(uint64_t sourceId) const {
  return sourceId != 0 &&
         std::any_of(voices_.begin(), voices_.end(), [sourceId](const Voice& v) { return v.source == sourceId; });
}

float AudioSystem::voiceTime(uint64_t voice) const {
  // Position counts clip frames, so the clip's rate converts it: frame 22050 of a 44100 Hz clip
  // gives 0.5 s, whatever the pitch.
  for (const Voice& v : voices_)
    if (v.id == voice) return static_cast<float>(v.position / v.clip->sampleRate());
  return 0.0f;
}

void AudioSystem::setListener(const GameObject* listener) { listener_ = listener ? listener->handle() : ObjectHandle{}; }

// [SECTION] mixing

namespace {

// Adds mono samples x[0..count) into interleaved stereo out with two gains.
void addStereo(float* __restrict o, const float* __restrict x, int count, float gl, float gr) {
  int k = 0;
#if defined(__SSE2__)
  const __m128 l = _mm_set1_ps(gl), r = _mm_set1_ps(gr);
  for (; k + 4 <= count; k += 4) {
    const __m128 v = _mm_loadu_ps(x + k);
    const __m128 a = _mm_mul_ps(v, l), b = _mm_mul_ps(v, r);
    float* d = o + 2 * k;
    // Interleaves to l0 r0 l1 r1, then the high halves to l2 r2 l3 r3.
    _mm_storeu_ps(d, _mm_add_ps(_mm_loadu_ps(d), _mm_unpacklo_ps(a, b)));
    _mm_storeu_ps(d + 4, _mm_add_ps(_mm_loadu_ps(d + 4), _mm_unpackhi_ps(a, b)));
  }
#endif
  for (; k < count; ++k) {
    o[2 * k] += x[k] * gl;
    o[2 * k + 1] += x[k] * gr;
  }
}

// Linear resampling of src from fractional start `frac` (0..1) by `step` per output frame,
// added into stereo out. Positions run in 16.16 fixed point relative to src, exact enough
// for one block and free of float-to-int conversions; callers keep blocks short enough not
// to overflow.
#if defined(__x86_64__)
// Eight frames at a time for steps up to 2: each four of them read samples lying within eight
// in a row, so two unaligned loads and in-register permutes replace sixteen scalar loads.
// Checked for at run time, so the build needs no extra flags. Returns the frames done.
__attribute__((target("avx2,fma"))) int resampleAddNear(float* __restrict o, const float* __restrict src, int32_t p0,
                                                        int32_t inc, int count, float gl, float gr) {
  const __m256i mask = _mm256_set1_epi32(0xffff);
  const __m256 scale = _mm256_set1_ps(1.0f / 65536.0f);
  const __m256 l = _mm256_set1_ps(gl), r = _mm256_set1_ps(gr);
  const __m256i lanes = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(inc));
  const __m256i one = _mm256_set1_epi32(1);
  int k = 0;
  for (; k + 8 <= count; k += 8) {
    const int32_t q = p0 + k * inc;
    const __m256i p = _mm256_add_epi32(_mm256_set1_epi32(q), lanes);
    const __m256i idx = _mm256_srli_epi32(p, 16);
    // Frames 0-3 read from the window at the first one's sample, frames 4-7 from frame 4's.
    const int32_t first0 = q >> 16;
    const int32_t first1 = (q + 4 * inc) >> 16;
    // At step 2 with a fraction just under 1, frame 3 is at most 6 samples past the first and its
    // right neighbour 7, the last lane of the window. A larger step would need lane 8, which the
    // permute wraps to lane 0.
    const __m256i rel = _mm256_sub_epi32(idx, _mm256_setr_epi32(first0, first0, first0, first0, first1, first1, first1, first1));
    const __m256 w0 = _mm256_loadu_ps(src + first0);
    const __m256 w1 = _mm256_loadu_ps(src + first1);
    const __m256i relHi = _mm256_permute2x128_si256(rel, rel, 0x11);  // frames 4-7 in the low half
    const __m256i rel1 = _mm256_add_epi32(rel, one), relHi1 = _mm256_add_epi32(relHi, one);
    const __m256 a = _mm256_insertf128_ps(_mm256_permutevar8x32_ps(w0, rel),
                                          _mm256_castps256_ps128(_mm256_permutevar8x32_ps(w1, relHi)), 1);
    const __m256 b = _mm256_insertf128_ps(_mm256_permutevar8x32_ps(w0, rel1),
                                          _mm256_castps256_ps128(_mm256_permutevar8x32_ps(w1, relHi1)), 1);
    const __m256 f = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(p, mask)), scale);
    const __m256 x = _mm256_fmadd_ps(_mm256_sub_ps(b, a), f, a);
    const __m256 xl = _mm256_mul_ps(x, l), xr = _mm256_mul_ps(x, r);
    const __m256 lo = _mm256_unpacklo_ps(xl, xr);  // frames 0 1 | 4 5
    const __m256 hi = _mm256_unpackhi_ps(xl, xr);  // frames 2 3 | 6 7
    float* d = o + 2 * k;
    // The unpacks work within each 128-bit half, so the halves are regrouped into frames 0-3 and
    // 4-7.
    _mm256_storeu_ps(d, _mm256_add_ps(_mm256_loadu_ps(d), _mm256_permute2f128_ps(lo, hi, 0x20)));
    _mm256_storeu_ps(d + 8, _mm256_add_ps(_mm256_loadu_ps(d + 8), _mm256_permute2f128_ps(lo, hi, 0x31)));
  }
  return k;
}

bool haveAvx2() {
  static const bool yes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return yes;
}
#endif

void resampleAdd(float* __restrict o, const float* __restrict src, double frac, double step, int count, float gl,
                 float gr) {
  // 0.25 becomes 16384 and a step of 1.5 becomes 98304. Truncation loses under 1/65536 sample per
  // frame, at most about 0.03 over a block, and does not build up because render keeps the true
  // position in a double.
  const int32_t p0 = static_cast<int32_t>(frac * 65536.0);
  const int32_t inc = static_cast<int32_t>(step * 65536.0);
  int k = 0;
#if defined(__x86_64__)
  if (step <= 2.0 && haveAvx2()) k = resampleAddNear(o, src, p0, inc, count, gl, gr);
#endif
#if defined(__SSE2__)
  alignas(16) int32_t idx[4];
  const __m128i mask = _mm_set1_epi32(0xffff);
  const __m128 scale = _mm_set1_ps(1.0f / 65536.0f);
  const __m128 l = _mm_set1_ps(gl), r = _mm_set1_ps(gr);
  const int32_t q0 = p0 + k * inc;
  __m128i p = _mm_set_epi32(q0 + 3 * inc, q0 + 2 * inc, q0 + inc, q0);
  const __m128i inc4 = _mm_set1_epi32(4 * inc);
  for (; k + 4 <= count; k += 4) {
    _mm_store_si128(reinterpret_cast<__m128i*>(idx), _mm_srli_epi32(p, 16));
    const __m128 a = _mm_set_ps(src[idx[3]], src[idx[2]], src[idx[1]], src[idx[0]]);
    const __m128 b = _mm_set_ps(src[idx[3] + 1], src[idx[2] + 1], src[idx[1] + 1], src[idx[0] + 1]);
    const __m128 f = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(p, mask)), scale);
    const __m128 x = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), f));
    const __m128 xl = _mm_mul_ps(x, l), xr = _mm_mul_ps(x, r);
    float* d = o + 2 * k;
    _mm_storeu_ps(d, _mm_add_ps(_mm_loadu_ps(d), _mm_unpacklo_ps(xl, xr)));
    _mm_storeu_ps(d + 4, _mm_add_ps(_mm_loadu_ps(d + 4), _mm_unpackhi_ps(xl, xr)));
    p = _mm_add_epi32(p, inc4);
  }
#endif
  for (; k < count; ++k) {
    const int32_t q = p0 + k * inc;
    const int32_t i = q >> 16;
    const float f = static_cast<float>(q & 0xffff) * (1.0f / 65536.0f);
    const float x = src[i] + (src[i + 1] - src[i]) * f;
    o[2 * k] += x * gl;
    o[2 * k + 1] += x * gr;
  }
}

constexpr int kBlockFrames = 2048;  // 2048 frames at the highest pitch stay inside 16.16
// 8 samples a frame over 2048 frames is 16384 samples, or 2^30 in 16.16, below the 2^31 limit of
// int32_t. Raising either constant means checking this product.
constexpr double kMaxStep = 8.0;

}  // namespace

bool AudioSystem::render(Voice& v, float* out, int frames) {
  const double n = static_cast<double>(v.clip->frames());
  if (n <= 0.0) return false;
  // A 22050 Hz clip at pitch 1 moves 0.5 clip frames per output frame. Pitches that would exceed 8
  // are held at 8.
  const double step = std::min(kMaxStep, static_cast<double>(v.pitch) * v.clip->sampleRate() / kSampleRate);
  if (!(step > 0.0)) return true;  // pitch 0 holds the voice where it is
  const float* s = v.clip->data();
  const float gl = v.volume * v.gainLeft * masterVolume;
  const float gr = v.volume * v.gainRight * masterVolume;
  int i = 0;
  while (i < frames) {
    if (v.position >= n) {
      if (!v.loop) return false;
      // The overshoot is kept, so loops stay in time: position 101.5 in a 100-frame clip goes on
      // at 1.5.
      v.position = std::fmod(v.position, n);
    }
    const int left = std::min(frames - i, kBlockFrames);
    // Output frames until the clip's end: from 97 of 100 at step 1.5 it is 2, reading 97 and 98.5.
    // Compared as a double first, since a tiny step can give a count too large for int.
    const double fit = std::ceil((n - v.position) / step);
    const int count = fit < left ? std::max(1, static_cast<int>(fit)) : left;
    if (out) {
      float* o = out + static_cast<ptrdiff_t>(i) * kChannels;
      const double base = std::floor(v.position);
      const float* src = s + static_cast<size_t>(base);
      if (step == 1.0 && base == v.position) {
        addStereo(o, src, count, gl, gr);
      } else {
        resampleAdd(o, src, v.position - base, step, count, gl, gr);
      }
    }
    v.position += count * step;
    i += count;
  }
  return v.loop || v.position < n;
}

void AudioSystem::reap() {
  std::erase_if(voices_, [](const Voice& v) { return v.done; });
}

void AudioSystem::mix(float* out, int frames) {
  if (frames <= 0) return;
  std::fill(out, out + static_cast<ptrdiff_t>(frames) * kChannels, 0.0f);
  // Finished voices are only flagged here; erasing inside the loop would invalidate its iterator.
  for (Voice& v : voices_) v.done = !render(v, out, frames);
  reap();
  // Voices add up unbounded, so two at 0.7 make 1.4 and are cut to 1.
  for (ptrdiff_t k = 0; k < static_cast<ptrdiff_t>(frames) * kChannels; ++k) out[k] = std::clamp(out[k], -1.0f, 1.0f);
}

void AudioSystem::advance(int frames) {
  if (frames <= 0) return;
  for (Voice& v : voices_) v.done = !render(v, nullptr, frames);
  reap();
}

// [SECTION] frame

void AudioSystem::refresh(Runtime& rt) {
  const GameObject* listener = rt.resolve(listener_);
  for (Voice& v : voices_) {
    // Voices without a source keep the settings playClip gave them.
    if (v.source == 0) continue;
    // Looked up by id each frame, so a source that is gone ends its voices instead of leaving a
    // dangling pointer.
    Component* c = rt.componentById(v.source);
    auto* src = c ? dynamic_cast<AudioSource*>(c) : nullptr;
    if (!src || src->destroyed()) {
      v.done = true;
      continue;
    }
    v.pitch = src->pitch;
    if (!v.oneShot) v.loop = src->loop;
    float gain = src->mute ? 0.0f : src->volume;
    float left = gain, right = gain;
    if (listener && src->spatialBlend > 0.0f) {
      const Vec3 d = src->transform().position() - listener->transform().position();
      const float dist = glm::length(d);
      float att = 1.0f;
      // With minDistance 1, a source 4 away plays at 0.25. maxDistance is tested first and cuts
      // straight to silence.
      if (dist >= src->maxDistance) att = 0.0f;
      else if (dist > src->minDistance) att = src->minDistance / dist;
      // -1 is fully left, 1 fully right. Too close to have a direction counts as centre, which
      // also avoids dividing by zero.
      const float pan = dist > 1e-4f ? std::clamp(glm::dot(d / dist, listener->transform().right()), -1.0f, 1.0f) : 0.0f;
      const float sb = std::clamp(src->spatialBlend, 0.0f, 1.0f);
      // Panning only lowers the far ear: pan 0.5 gives left 0.5 and right 1 before distance and
      // blend.
      left = gain * ((1.0f - sb) + sb * att * std::min(1.0f, 1.0f - pan));
      right = gain * ((1.0f - sb) + sb * att * std::min(1.0f, 1.0f + pan));
    }
    v.gainLeft = left;
    v.gainRight = right;
  }
  reap();
}

void AudioSystem::endFrame(Runtime& rt) {
  refresh(rt);
  const double want = rt.time().unscaledDeltaTime * static_cast<double>(kSampleRate) + carry_;
  const int frames = static_cast<int>(std::floor(want));
  // The fraction of a frame is carried over: 736.47 wanted gives 736 now and 0.47 next time, so
  // sound does not drift from the clock.
  carry_ = want - frames;
  if (frames <= 0) return;
  if (!device_) {
    advance(frames);
    return;
  }
  scratch_.resize(static_cast<size_t>(frames) * kChannels);
  mix(scratch_.data(), frames);
  const Uint32 queued = SDL_GetQueuedAudioSize(device_);
  // 0.15 s is 52920 bytes. From there on this frame's samples are dropped, though the voices have
  // already moved on.
  if (queued < kMaxQueuedSeconds * kSampleRate * kChannels * sizeof(float))
    SDL_QueueAudio(device_, scratch_.data(), static_cast<Uint32>(scratch_.size() * sizeof(float)));
}

}  // namespace stomp
