/*
 * Turns play, stop and enable events into voices of the runtime's AudioSystem, tagging them with
 * this component's id so they can be found again. Only the voice started by play() is also
 * remembered by its own number, in mainVoice_; one-shots are reached through the id alone. Without
 * an AudioSystem nothing sounds and isPlaying() is false.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace stomp {

void AudioSource::registerOperations(OperationBuilder<AudioSource>& ops) {
  ops.add("play", &AudioSource::play).add("stop", &AudioSource::stop);
}

AudioSystem* AudioSource::system() const { return runtime().system<AudioSystem>(); }

void AudioSource::awake() {
  if (!system())
    Log::warning("audio source on '" + gameObject().name() + "': the runtime has no AudioSystem, so it stays silent");
}

void AudioSource::play() {
  AudioSystem* sys = system();
  if (!sys) return;
  if (!isActiveAndEnabled()) {
    Log::warning("audio source on '" + gameObject().name() + "' is disabled; play ignored");
    return;
  }
  if (!clip) {
    Log::warning("audio source on '" + gameObject().name() + "' has no clip; play ignored");
    return;
  }
  // Only the previous main voice goes; one-shots under the same id keep sounding.
  sys->stopVoice(mainVoice_);
  // The scale is 1 because the source's own volume enters through the gains set in
  // AudioSystem::refresh().
  mainVoice_ = sys->playClip(clip, 1.0f, pitch, loop, id(), false);
}

void AudioSource::stop() {
  // Unlike play(), this removes every voice carrying the id, one-shots included.
  if (AudioSystem* sys = system()) sys->stopSource(id());
  mainVoice_ = 0;
}

void AudioSource::playOneShot(const AudioClipRef& oneShot, float volumeScale) {
  AudioSystem* sys = system();
  if (!sys) return;
  if (!isActiveAndEnabled()) {
    Log::warning("audio source on '" + gameObject().name() + "' is disabled; playOneShot ignored");
    return;
  }
  if (!oneShot) {
    Log::warning("audio source on '" + gameObject().name() + "': playOneShot without a clip ignored");
    return;
  }
  sys->playClip(oneShot, volumeScale, pitch, false, id(), true);
}

bool AudioSource::isPlaying() const {
  AudioSystem* sys = system();
  return sys && sys->sourcePlaying(id());
}

float AudioSource::time() const {
  AudioSystem* sys = system();
  return sys ? sys->voiceTime(mainVoice_) : 0.0f;
}

void AudioSource::onEnable() {
  if (playOnAwake && clip) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() { stop(); }

}  // namespace stomp
