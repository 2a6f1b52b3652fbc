#include "content/Sounds.h"

namespace stomp {

const SoundBank& gameSounds() {
  static const SoundBank bank(1);
  return bank;
}

}  // namespace stomp
