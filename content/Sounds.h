#pragma once
#include <vector>

#include "platform/audio/SoundBank.h"

namespace stomp {
// The game's synthesised sounds, made once on first use, with a voice for every species row.
const SoundBank& gameSounds();
// One voice per species row: its calls are the row's clip fields named prefix + digit.
const std::vector<Voice>& speciesVoices();
}  // namespace stomp
