#pragma once
// A sound emitter on a scene object. play() starts the assigned clip (replacing what the
// source itself was playing), playOneShot() layers a clip on top without interrupting
// anything. Volume, pitch and loop are read live every frame, so changing the pitch also
// changes sounds already playing. Disabling or destroying the source silences it.
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace stomp {

class AudioSystem;

/// Plays clips on its object through the runtime's AudioSystem, flat or placed in the world.
class AudioSource : public Component {
  STOMP_COMPONENT(AudioSource)
 public:
  /// "play" and "stop", for bindings and scripts.
  static void registerOperations(OperationBuilder<AudioSource>& ops);

  /// The clip play() starts.
  AudioClipRef clip;
  /// Loudness, 0 … 1.
  float volume = 1.0f;
  /// Speed and pitch factor (2 plays an octave up and twice as fast).
  float pitch = 1.0f;
  /// play() repeats the clip until stopped.
  bool loop = false;
  /// Plays silently (the voice keeps time).
  bool mute = false;
  /// Plays the clip each time the source becomes active and enabled.
  bool playOnAwake = false;
  /// 0: flat in both ears; 1: fades with distance from the listener and pans.
  float spatialBlend = 0.0f;
  /// Full loudness up to this distance from the listener.
  float minDistance = 1.0f;
  /// Silent from this distance on.
  float maxDistance = 500.0f;

  /// Starts the clip from its beginning, replacing what play() started before; one-shots go on.
  void play();
  /// Stops the clip and every one-shot of this source.
  void stop();
  /// Plays `oneShot` once on top of whatever sounds, at volume * volumeScale.
  void playOneShot(const AudioClipRef& oneShot, float volumeScale = 1.0f);
  /// True while the clip or any one-shot of this source still sounds.
  bool isPlaying() const;
  /// Seconds into the clip started by play() (0 when it is not playing).
  float time() const;

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  AudioSystem* system() const;
  uint64_t mainVoice_ = 0;
};

}  // namespace stomp
