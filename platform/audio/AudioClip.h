#pragma once
// A sound: mono float PCM, normally at 44100 Hz. Clips are immutable once made and shared
// between sources and voices by pointer.
#include <memory>
#include <string>
#include <vector>

namespace stomp {

/// A sound in memory: mono samples at a sample rate, with a name.
class AudioClip {
 public:
  /// Takes mono `pcm` samples (-1 … 1) at `sampleRate`.
  AudioClip(std::string name, std::vector<float> pcm, int sampleRate = 44100);

  /// The name sources and the sound bank know it by.
  const std::string& name() const { return name_; }
  /// Samples per second.
  int sampleRate() const { return sampleRate_; }
  /// Samples, guard frames not counted.
  size_t frames() const { return frames_; }
  /// Length in seconds.
  float length() const { return sampleRate_ > 0 ? static_cast<float>(frames_) / static_cast<float>(sampleRate_) : 0.0f; }
  /// frames() samples, followed by kGuardFrames silent ones so the mixer can interpolate and
  /// read whole vectors past the last frame without a branch.
  const float* data() const { return pcm_.data(); }
  /// Silent samples after the last frame.
  static constexpr size_t kGuardFrames = 8;

 private:
  std::string name_;
  std::vector<float> pcm_;
  size_t frames_;
  int sampleRate_;
};

/// A clip shared by the sources that play it.
using AudioClipRef = std::shared_ptr<const AudioClip>;

}  // namespace stomp
