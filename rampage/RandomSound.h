#pragma once
// Plays one clip of its list, chosen at random, when the scene starts.
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace stomp {

class AudioSource;

class RandomSound : public Component {
  STOMP_COMPONENT(RandomSound)
 public:
  std::vector<AudioClipRef> zvuky;
  Ref<AudioSource> audio;
  void start() override;
};

}  // namespace stomp
