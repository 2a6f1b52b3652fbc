/*
 * Picks one clip at start and plays it on the object's own audio source; without a source or with
 * an empty list nothing happens.
 */
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "rampage/RandomSound.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Random.h"

namespace stomp {

void RandomSound::start() {
  audio = gameObject().getComponent<AudioSource>();
  AudioSource* a = audio.get();
  if (!a || zvuky.empty()) return;
  a->clip = zvuky[static_cast<size_t>(runtime().random().range(0, static_cast<int>(zvuky.size())))];
  a->play();
}

}  // namespace stomp
