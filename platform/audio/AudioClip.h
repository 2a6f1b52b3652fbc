#pragma once
// A sound: mono float PCM, normally at 44100 Hz. Clips are immutable once made and shared
// between sources and voices by pointer. A clip may be made from a recipe instead, whose
// samples are worked out the first time anything reads them (its length included), once,
// whichever thread asks.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace stomp {

/// A sound in memory: mono samples at a sample rate, with a name.
class AudioClip {
 public:
  /// Takes mono `pcm` samples (-1 … 1) at `sampleRate`.
  AudioClip(std::string name, std::vector<float> pcm, int sampleRate = 44100);
  /// Makes its samples with `recipe` the first time they are read.
  AudioClip(std::string name, std::function<std::vector<float>()> recipe, int sampleRate = 44100);

  /// The name sources and the sound bank know it by.
  const std::string& name() const { return name_; }
  /// Samples per second.
  int sampleRate() const { return sampleRate_; }
  /// Samples, guard frames not counted (a recipe's clip makes them first).
  size_t frames() const {
    make();
    return frames_;
  }
  /// Length in seconds.
  float length() const {
    return sampleRate_ > 0 ? static_cast<float>(frames()) / static_cast<float>(sampleRate_) : 0.0f;
  }
  /// frames() samples, followed by kGuardFrames silent ones so the mixer can interpolate and
  /// read whole vectors past the last frame without a branch.
  const float* data() const {
    make();
    return pcm_.data();
  }
  /// Silent samples after the last frame.
  static constexpr size_t kGuardFrames = 8;
  /// Whether the samples exist yet (a recipe's clip before anything read it: false).
  bool made() const { return made_.load(std::memory_order_acquire); }

 private:
  void make() const {
    if (recipe_) std::call_once(once_, [this] { fill(recipe_()); });
  }
  void fill(std::vector<float> pcm) const;

  std::string name_;
  std::function<std::vector<float>()> recipe_;
  mutable std::once_flag once_;
  mutable std::vector<float> pcm_;
  mutable size_t frames_ = 0;
  mutable std::atomic<bool> made_{false};
  int sampleRate_;
};

/// A clip shared by the sources that play it.
using AudioClipRef = std::shared_ptr<const AudioClip>;

}  // namespace stomp
