#pragma once
#include "platform/audio/SoundBank.h"

namespace stomp {
// The game's synthesised sounds, made once on first use.
const SoundBank& gameSounds();
}  // namespace stomp
