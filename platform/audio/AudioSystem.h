#pragma once
// The mixer. Voices are advanced on the runtime's unscaled frame time at the end of every
// frame, so what is playing and when it ends is the same with or without a sound card.
// With a device open (openDevice, windowed runs) the frame's samples are mixed and queued
// to SDL; without one the voices are only moved on, which costs next to nothing.
// mix() is public so a benchmark or a test can pull samples directly.
//
// Output is interleaved stereo float at 44100 Hz. Voice parameters (volume, pitch, loop,
// position for spatial sources) are refreshed from their AudioSource once per frame.
#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Runtime.h"

namespace stomp {

class AudioSource;

/// The mixer: every voice of every source, mixed on SDL's audio thread (or silently headless).
class AudioSystem : public RuntimeSystem {
 public:
  /// Output samples per second.
  static constexpr int kSampleRate = 44100;
  /// Output channels (stereo).
  static constexpr int kChannels = 2;

  AudioSystem() = default;
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  /// Opens the default SDL audio device. Returns false, with a logged note, when there is
  /// none; the mixer then keeps running silently.
  bool openDevice();
  /// Closes the device; mixing goes on silently.
  void closeDevice();
  /// An SDL device is open.
  bool deviceOpen() const { return device_ != 0; }

  /// Starts a voice; returns its id (never 0). sourceId ties it to an AudioSource
  /// component (0 for none); oneShot voices survive the source's next play().
  uint64_t playClip(const AudioClipRef& clip, float volume = 1.0f, float pitch = 1.0f, bool loop = false,
                    uint64_t sourceId = 0, bool oneShot = true);
  /// Stops one voice.
  void stopVoice(uint64_t voice);
  /// Stops every voice a source started.
  void stopSource(uint64_t sourceId);
  /// The voice still sounds.
  bool voicePlaying(uint64_t voice) const;
  /// Some voice of the source still sounds.
  bool sourcePlaying(uint64_t sourceId) const;
  /// Seconds into a voice's clip.
  float voiceTime(uint64_t voice) const;
  /// Voices sounding now.
  int voiceCount() const { return static_cast<int>(voices_.size()); }
  /// Oldest one-shots are dropped beyond this many voices.
  int maxVoices = 128;
  /// Factor on every voice, 0 … 1.
  float masterVolume = 1.0f;

  /// Spatial sources are heard from this object (usually the camera).
  void setListener(const GameObject* listener);

  /// Adds `frames` stereo frames of every voice into out (2 * frames floats, cleared here)
  /// and moves the voices on.
  void mix(float* out, int frames);
  /// Moves the voices on by `frames` without producing sound.
  void advance(int frames);

  void endFrame(Runtime& rt) override;

 private:
  struct Voice {
    AudioClipRef clip;
    uint64_t id = 0;
    uint64_t source = 0;
    double position = 0.0;  // in clip frames
    float gainLeft = 1.0f, gainRight = 1.0f;
    float volume = 1.0f;    // volume scale of a one-shot, or the source volume
    float pitch = 1.0f;
    bool loop = false;
    bool oneShot = true;
    bool done = false;
  };
  void refresh(Runtime& rt);
  using RuntimeSystem::render;  // the per-frame hook stays visible beside the voice's
  // Moves one voice on; writes into out when it is not null. Returns false when it ended.
  bool render(Voice& v, float* out, int frames);
  void reap();

  std::vector<Voice> voices_;
  std::vector<float> scratch_;
  uint64_t nextVoice_ = 1;
  double carry_ = 0.0;
  uint32_t device_ = 0;
  bool ownsSubsystem_ = false;
  ObjectHandle listener_;
};

}  // namespace stomp
