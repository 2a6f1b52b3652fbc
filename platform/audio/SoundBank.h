#pragma once
// Every sound of the game, synthesised at start-up from a seed: footsteps and splashes in
// four sizes, bites, gulps, chewing, sniffs, snores, wind, the calls of every species, and
// the town's sounds (house and car hits, crashes, explosions, collapses, screams, bleats,
// eating, menu clicks). Each clip has its own generator seeded from the bank's seed and the
// clip's name, so a clip is the same whatever else is made and in whatever order.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace stomp {

class SoundBank {
 public:
  explicit SoundBank(uint64_t seed = 1);

  // The named clip; null (with a logged error naming the clip) when the bank has none.
  AudioClipRef get(std::string_view name) const;
  bool has(std::string_view name) const;
  std::vector<std::string> names() const;
  size_t size() const { return clips_.size(); }
  uint64_t seed() const { return seed_; }

  // Every name the bank makes.
  static const std::vector<std::string>& clipNames();
  // Makes one clip; null for a name the bank does not know.
  static AudioClipRef synthesize(std::string_view name, uint64_t seed);

 private:
  uint64_t seed_;
  std::map<std::string, AudioClipRef, std::less<>> clips_;
};

}  // namespace stomp
