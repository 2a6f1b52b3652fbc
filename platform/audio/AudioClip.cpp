/*
 * Takes over the samples and counts them before padding, so frames() excludes the silent guard
 * frames.
 */
#include "platform/audio/AudioClip.h"

namespace stomp {

AudioClip::AudioClip(std::string name, std::vector<float> pcm, int sampleRate)
    : name_(std::move(name)), pcm_(std::move(pcm)), frames_(pcm_.size()), sampleRate_(sampleRate) {
  pcm_.resize(frames_ + kGuardFrames, 0.0f);
}

}  // namespace stomp
