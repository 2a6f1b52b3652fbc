#pragma once
// A sound emitter on a scene object. play() starts the assigned clip (replacing what the
// source itself was playing), playOneShot() layers a clip on top without interrupting
// anything. Volume, pitch and loop are read live every frame, so changing the pitch also
// changes sounds already playing. Disabling or destroying the source silences it.
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace stomp {

class AudioSystem;

class AudioSource : public Component {
  STOMP_COMPONENT(AudioSource)
 public:
  static void registerOperations(OperationBuilder<AudioSource>& ops);

  AudioClipRef clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool mute = false;
  /// Plays the clip each time the source becomes active and enabled.
  bool playOnAwake = false;
  /// 0: flat in both ears; 1: fades with distance from the listener and pans.
  float spatialBlend = 0.0f;
  float minDistance = 1.0f;
  float maxDistance = 500.0f;

  void play();
  void stop();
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
