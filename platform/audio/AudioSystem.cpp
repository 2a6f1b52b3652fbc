#include "platform/audio/AudioSystem.h"

#include <SDL.h>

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
    ownsSubsystem_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = kChannels;
  want.samples = 1024;
  SDL_AudioSpec have{};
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
  for (const Voice& v : voices_)
    if (v.id == voice) return static_cast<float>(v.position / v.clip->sampleRate());
  return 0.0f;
}

void AudioSystem::setListener(const GameObject* listener) { listener_ = listener ? listener->handle() : ObjectHandle{}; }

// [SECTION] mixing

bool AudioSystem::render(Voice& v, float* out, int frames) {
  const double n = static_cast<double>(v.clip->frames());
  if (n <= 0.0) return false;
  const double step = static_cast<double>(v.pitch) * v.clip->sampleRate() / kSampleRate;
  if (!(step > 0.0)) return true;  // pitch 0 holds the voice where it is
  const float* s = v.clip->data();
  const float gl = v.volume * v.gainLeft * masterVolume;
  const float gr = v.volume * v.gainRight * masterVolume;
  int i = 0;
  while (i < frames) {
    if (v.position >= n) {
      if (!v.loop) return false;
      v.position = std::fmod(v.position, n);
    }
    const int left = frames - i;
    const double fit = std::ceil((n - v.position) / step);
    const int count = fit < left ? std::max(1, static_cast<int>(fit)) : left;
    if (out) {
      float* o = out + static_cast<ptrdiff_t>(i) * kChannels;
      const double base = std::floor(v.position);
      const size_t b = static_cast<size_t>(base);
      if (step == 1.0 && base == v.position) {
        const float* src = s + b;
        for (int k = 0; k < count; ++k) {
          const float x = src[k];
          o[2 * k] += x * gl;
          o[2 * k + 1] += x * gr;
        }
      } else {
        // 32.32 fixed point keeps the inner loop free of float-to-int conversions.
        uint64_t acc = static_cast<uint64_t>((v.position - base) * 4294967296.0);
        const uint64_t inc = static_cast<uint64_t>(step * 4294967296.0);
        const float* src = s + b;
        for (int k = 0; k < count; ++k) {
          const size_t idx = static_cast<size_t>(acc >> 32);
          const float f = static_cast<float>(acc & 0xffffffffu) * (1.0f / 4294967296.0f);
          const float x = src[idx] + (src[idx + 1] - src[idx]) * f;
          o[2 * k] += x * gl;
          o[2 * k + 1] += x * gr;
          acc += inc;
        }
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
  for (Voice& v : voices_) v.done = !render(v, out, frames);
  reap();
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
    if (v.source == 0) continue;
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
      if (dist >= src->maxDistance) att = 0.0f;
      else if (dist > src->minDistance) att = src->minDistance / dist;
      const float pan = dist > 1e-4f ? std::clamp(glm::dot(d / dist, listener->transform().right()), -1.0f, 1.0f) : 0.0f;
      const float sb = std::clamp(src->spatialBlend, 0.0f, 1.0f);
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
  carry_ = want - frames;
  if (frames <= 0) return;
  if (!device_) {
    advance(frames);
    return;
  }
  scratch_.resize(static_cast<size_t>(frames) * kChannels);
  mix(scratch_.data(), frames);
  const Uint32 queued = SDL_GetQueuedAudioSize(device_);
  if (queued < kMaxQueuedSeconds * kSampleRate * kChannels * sizeof(float))
    SDL_QueueAudio(device_, scratch_.data(), static_cast<Uint32>(scratch_.size() * sizeof(float)));
}

}  // namespace stomp
