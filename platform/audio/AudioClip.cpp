/*
 * Stores a clip's samples, either at once from given PCM or later through a recipe, with silent
 * guard frames appended.
 */
#include "platform/audio/AudioClip.h"

namespace stomp {

AudioClip::AudioClip(std::string name, std::vector<float> pcm, int sampleRate)
    : name_(std::move(name)), sampleRate_(sampleRate) {
  fill(std::move(pcm));
}

AudioClip::AudioClip(std::string name, std::function<std::vector<float>()> recipe, int sampleRate)
    : name_(std::move(name)), recipe_(std::move(recipe)), sampleRate_(sampleRate) {}

void AudioClip::fill(std::vector<float> pcm) const {
  pcm_ = std::move(pcm);
  // Counted before the resize, which adds the guard frames.
  frames_ = pcm_.size();
  pcm_.resize(frames_ + kGuardFrames, 0.0f);
  made_.store(true, std::memory_order_release);
}

}  // namespace stomp
